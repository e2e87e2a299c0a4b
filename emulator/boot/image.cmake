# Cross build of the cartridge image (configured by the host build with the
# ARM toolchain file). Inputs from the host build:
#   TMB_GBAFIX        host tool that fills the header complement and checks the length
#   TMB_INTRO_SNA     the intro snapshot, a 48K .SNA
#   TMB_SPECTRUM_ROM  the 16,384-byte Spectrum ROM (the 128's ROM 1)
#   TMB_SPECTRUM_ROM0 the 16,384-byte ROM 0 of the Spectrum 128
#   TMB_GBA_OUT       where the finished image goes
#   TMB_Z80_TABLES_CPP, TMB_MACHINE_TABLES_CPP  the generated lookup tables
#   TMB_MENU_ART_CPP  the generated menu artwork and font
foreach(var TMB_GBAFIX TMB_INTRO_SNA TMB_SPECTRUM_ROM TMB_SPECTRUM_ROM0 TMB_GBA_OUT TMB_Z80_TABLES_CPP TMB_MACHINE_TABLES_CPP TMB_MENU_ART_CPP)
  if(NOT ${var})
    message(FATAL_ERROR "the image build needs ${var}")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/spectrum_rom.cmake)
tmb_check_spectrum_rom(${TMB_SPECTRUM_ROM})
tmb_check_rom("${TMB_SPECTRUM_ROM0}" "a Spectrum 128's ROM 0" TMB_SPECTRUM_ROM128)

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(emu ${CMAKE_CURRENT_SOURCE_DIR})

# Binary data enters through .incbin; the generated wrappers name the files.
set(gen ${CMAKE_CURRENT_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${gen})
file(WRITE ${gen}/spectrum_rom.s.in
  "@ The Spectrum 48K ROM, unchanged.\n"
  "        .section .spectrum_rom, \"a\", %progbits\n"
  "        .balign 4\n"
  "        .global SpectrumRom\n"
  "SpectrumRom:\n"
  "        .incbin \"@TMB_SPECTRUM_ROM@\"\n")
file(WRITE ${gen}/spectrum_rom0.s.in
  "@ The Spectrum 128's ROM 0, unchanged, right after ROM 1.\n"
  "        .section .spectrum_rom0, \"a\", %progbits\n"
  "        .balign 4\n"
  "        .global SpectrumRom0\n"
  "SpectrumRom0:\n"
  "        .incbin \"@TMB_SPECTRUM_ROM0@\"\n")
file(WRITE ${gen}/intro_snapshot.s.in
  "@ The intro snapshot and one fill byte: the last bytes of the image.\n"
  "        .section .intro_snapshot, \"a\", %progbits\n"
  "        .balign 4\n"
  "        .global IntroSnapshot\n"
  "IntroSnapshot:\n"
  "        .incbin \"@TMB_INTRO_SNA@\"\n"
  "        .byte 0\n")
configure_file(${gen}/spectrum_rom.s.in ${gen}/spectrum_rom.s @ONLY)
configure_file(${gen}/intro_snapshot.s.in ${gen}/intro_snapshot.s @ONLY)
configure_file(${gen}/spectrum_rom0.s.in ${gen}/spectrum_rom0.s @ONLY)
set_source_files_properties(${gen}/spectrum_rom.s PROPERTIES OBJECT_DEPENDS ${TMB_SPECTRUM_ROM})
set_source_files_properties(${gen}/spectrum_rom0.s PROPERTIES OBJECT_DEPENDS ${TMB_SPECTRUM_ROM0})
set_source_files_properties(${gen}/intro_snapshot.s PROPERTIES OBJECT_DEPENDS ${TMB_INTRO_SNA})

include(${emu}/system/sources.cmake)
include(${emu}/boot/sources.cmake)
include(${emu}/machine/sources.cmake)
include(${emu}/input/sources.cmake)
include(${emu}/frontend/sources.cmake)
include(${emu}/../layout/sources.cmake)
add_executable(tmb_elf
  ${emu}/boot/crt0.s
  ${TMB_SYSTEM_SOURCES}
  ${emu}/system/image_layout.cpp
  ${TMB_BOOT_SOURCES}
  ${emu}/boot/core_entry.cpp
  ${TMB_MENU_ART_CPP}
  ${emu}/gba/bios.cpp
  ${emu}/gba/sleep.cpp
  ${emu}/gba/dma.cpp
  ${emu}/z80/z80_control.cpp
  ${TMB_Z80_TABLES_CPP}
  ${TMB_MACHINE_SOURCES}
  ${emu}/machine/spectrum_core.cpp
  ${emu}/machine/spectrum_core_r_unread.cpp
  ${emu}/machine/spectrum_core128.cpp
  ${emu}/machine/spectrum_core128_slot.cpp
  ${emu}/machine/spectrum_core128_slot_r_unread.cpp
  ${TMB_MACHINE_TABLES_CPP}
  ${TMB_INPUT_SOURCES}
  ${TMB_FRONTEND_SOURCES}
  ${TMB_FORMATS_SOURCES}
  ${gen}/spectrum_rom.s
  ${gen}/spectrum_rom0.s
  ${gen}/intro_snapshot.s)
# The core's unit is ARM code with r4-r11 pinned to the Z80's hot registers.
set_source_files_properties(${emu}/machine/spectrum_core.cpp ${emu}/machine/spectrum_core_r_unread.cpp
  ${emu}/machine/spectrum_core128.cpp ${emu}/machine/spectrum_core128_slot.cpp
  ${emu}/machine/spectrum_core128_slot_r_unread.cpp PROPERTIES COMPILE_OPTIONS "-marm")
# The cores that run from IWRAM dispatch to handlers at fixed offsets.
include(${emu}/../cmake/slot_layout.cmake)
tmb_slot_layout(tmb_elf ${emu}/machine/spectrum_core.cpp ${emu}/machine/spectrum_core_r_unread.cpp
  ${emu}/machine/spectrum_core128.cpp ${emu}/machine/spectrum_core128_slot.cpp
  ${emu}/machine/spectrum_core128_slot_r_unread.cpp)
# The repository's root gives the layouts the builder shares (layout/).
target_include_directories(tmb_elf PRIVATE ${emu} ${emu}/z80 ${emu}/..)
target_compile_options(tmb_elf PRIVATE
  $<$<COMPILE_LANGUAGE:CXX>:-O2 -Wall -Wextra -Werror -ffunction-sections -fdata-sections>)
set(ld_script ${emu}/boot/gba.ld)
target_link_options(tmb_elf PRIVATE
  -nostartfiles -T ${ld_script} -Wl,--gc-sections -Wl,-Map=${CMAKE_CURRENT_BINARY_DIR}/tmb.map)
set_target_properties(tmb_elf PROPERTIES SUFFIX ".elf" LINK_DEPENDS ${ld_script})

# Image, header complement and the length check, then the memory report.
set(raw ${CMAKE_CURRENT_BINARY_DIR}/tmb.gba)
add_custom_command(TARGET tmb_elf POST_BUILD
  COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:tmb_elf> ${raw}
  COMMAND ${TMB_GBAFIX} ${raw}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${raw} ${TMB_GBA_OUT}
  COMMAND ${CMAKE_SIZE} -A $<TARGET_FILE:tmb_elf>
  VERBATIM)
