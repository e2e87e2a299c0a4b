# TMB.exe and the GUI test driver, in the Windows build of the builder folder; tmb.exe gets
# its version information here too.

# The version information comes from the builder's own constants, so the programs, their
# windows and TMB.INI agree.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/../core/version.h version_lines REGEX "constexpr const char")
foreach(line ${version_lines})
  if(line MATCHES "(k[A-Za-z]+) = \"([^\"]*)\"")
    set(version_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endif()
endforeach()
set(TMB_INTERNAL_NAME ${version_kInternalName})
set(TMB_FILE_VERSION ${version_kFileVersion})
set(TMB_PRODUCT_NAME ${version_kProductName})
set(TMB_LEGAL_NOTICE ${version_kLegalNotice})
set(TMB_COMMENTS ${version_kComments})
string(REPLACE "." "," TMB_VERSION_COMMAS ${TMB_FILE_VERSION})

function(tmb_version_rc exe description out)
  set(TMB_EXE_NAME ${exe})
  set(TMB_DESCRIPTION ${description})
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/version.rc.in ${out} @ONLY)
endfunction()
tmb_version_rc(TMB.exe "Tamberlin builder" ${CMAKE_CURRENT_BINARY_DIR}/version_TMB.rc)
tmb_version_rc(tmb.exe "Tamberlin builder (command line)" ${CMAKE_CURRENT_BINARY_DIR}/version_tmb.rc)
configure_file(gui.rc.in ${CMAKE_CURRENT_BINARY_DIR}/gui.rc @ONLY)
set(art ${TMB_ART_DIR}/tmb.ico ${TMB_ART_DIR}/banner.bmp ${TMB_ART_DIR}/picture.bmp ${TMB_ART_DIR}/logo.jpg)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/gui.rc PROPERTIES
  OBJECT_DEPENDS "${art};${CMAKE_CURRENT_SOURCE_DIR}/tmb.manifest;${CMAKE_CURRENT_SOURCE_DIR}/help.txt")
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/version_tmb.rc PROPERTIES OBJECT_DEPENDS "${art}")

target_sources(tmb PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/version_tmb.rc)

add_executable(TMB WIN32
  main.cpp
  main_window.cpp
  about_box.cpp
  config_dialog.cpp
  settings_form.cpp
  import_form.cpp
  pickers.cpp
  help_window.cpp
  form.cpp
  gui_interface.cpp
  resources.cpp
  picture.cpp
  text.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/gui.rc)
target_include_directories(TMB PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/.. ${CMAKE_CURRENT_BINARY_DIR})
target_include_directories(TMB SYSTEM PRIVATE ${TMB_STB_DIR})
target_compile_definitions(TMB PRIVATE _WIN32_WINNT=0x0A00)
target_compile_options(TMB PRIVATE ${TMB_WARNINGS})
target_link_options(TMB PRIVATE -municode)
target_link_libraries(TMB PRIVATE tmb_data tmb_core comctl32 comdlg32 shell32 ole32 gdi32 version)
# Create TMB loads each tape game (emulator/preload), as tmb create does.
if(TARGET tmb_preload)
  target_link_libraries(TMB PRIVATE tmb_preload)
  target_compile_definitions(TMB PRIVATE TMB_TAPE_PRELOAD=1)
endif()

add_subdirectory(tests/driver)
