# ctest: the ROM check refuses a ROM whose first 128 bytes hold a relative
# jump to below address 0 and takes one whose jumps stay at 0 or above.
#   cmake -DWORK=<dir> -DCASE=good|bad -P rom_check_test.cmake
# (ctest expects "bad" to fail with the check's message.)
include(${CMAKE_CURRENT_LIST_DIR}/spectrum_rom.cmake)
# 16,384 bytes of 0xFF with a two-byte instruction at address `at`.
function(make_rom path at opcode displacement)
  string(ASCII 255 ff)
  string(ASCII ${opcode} ${displacement} instruction)
  math(EXPR rest "16384 - ${at} - 2")
  string(REPEAT "${ff}" ${at} head)
  string(REPEAT "${ff}" ${rest} tail)
  file(WRITE ${path} "${head}${instruction}${tail}")
endfunction()
if(CASE STREQUAL "good")
  make_rom(${WORK}/good.rom 2 24 252)  # JR -4 at 0x0002: to 0x0000
  tmb_check_rom(${WORK}/good.rom "a test ROM" TEST_ROM)
else()
  make_rom(${WORK}/bad.rom 4 16 240)  # DJNZ -16 at 0x0004: to -10
  tmb_check_rom(${WORK}/bad.rom "a test ROM" TEST_ROM)
endif()
