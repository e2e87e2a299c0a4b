# The formats library's sources, for the host library (layout/CMakeLists.txt) and the image build.
set(TMB_FORMATS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/snapshot_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tape_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tape_signal.cpp)
