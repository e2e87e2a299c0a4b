# The shared state's sources that build for both targets; the image adds the
# linked layout, the host its layout stand-in.
set(TMB_SYSTEM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/restart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/state_diff.cpp
  ${CMAKE_CURRENT_LIST_DIR}/state_pack.cpp)
