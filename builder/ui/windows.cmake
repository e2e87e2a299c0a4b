# The Windows build of the builder folder: the core, the data as resources, tmb.exe, TMB.exe and
# the GUI test driver. The host build passes in what it made: the emulator image, the theme
# icons, the artwork and where the programs go.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(TMB_WARNINGS -Wall -Wextra -Wpedantic)
foreach(var TMB_GBA_IMAGE TMB_HOST_DATA_DIR TMB_ART_DIR TMB_BIN_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "The Windows build needs ${var} from the host build")
  endif()
endforeach()
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${TMB_BIN_DIR})
# stb's headers: only this folder, never /usr/include, which would hide mingw's own headers.
set(TMB_STB_DIR /usr/include/stb)
# zlib linked in, as everything else: the programs need no DLL beside them.
set(ZLIB_USE_STATIC_LIBS ON)

# The emulator's host build, for the builder's load of each tape (emulator/preload): the same
# sources as the host's libraries, on the hardware layer's twin, with the tables the host build
# generated.
set(emulator ${CMAKE_CURRENT_SOURCE_DIR}/../emulator)
add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/../layout layout)
if(TMB_EMULATOR_TABLES)
  include(${emulator}/frontend/sources.cmake)
  include(${emulator}/machine/sources.cmake)
  include(${emulator}/input/sources.cmake)
  include(${emulator}/system/sources.cmake)
  add_library(tmb_preload STATIC
    ${emulator}/preload/tape_preload.cpp ${emulator}/preload/run_machine.cpp
    ${TMB_FRONTEND_SOURCES} ${TMB_MACHINE_SOURCES} ${TMB_INPUT_SOURCES} ${TMB_SYSTEM_SOURCES}
    ${emulator}/system/host/image_layout_host.cpp ${emulator}/gba/host/host_twin.cpp ${emulator}/gba/sleep.cpp
    ${emulator}/z80/z80_control.cpp ${TMB_EMULATOR_TABLES})
  target_include_directories(tmb_preload PUBLIC ${emulator} ${emulator}/z80 ${CMAKE_CURRENT_SOURCE_DIR}/..)
  target_compile_definitions(tmb_preload PRIVATE TMB_HOST=1)
  target_link_libraries(tmb_preload PUBLIC tmb_formats)
endif()

add_subdirectory(core)
add_subdirectory(data)
add_subdirectory(cli)
set_target_properties(tmb PROPERTIES OUTPUT_NAME tmb)
add_subdirectory(ui)
