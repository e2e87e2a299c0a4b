# The boot's sources that build for both targets; the image adds its start-up
# code and the core entry.
set(TMB_BOOT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/boot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_setup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/front_end.cpp)
