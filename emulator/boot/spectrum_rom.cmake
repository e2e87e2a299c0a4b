# The image carries 16,384-byte Spectrum ROMs unchanged: refuse anything else early.
#   tmb_check_rom(FILE WHAT VARIABLE): WHAT names the ROM in the message,
#   VARIABLE the setting that chooses it.
function(tmb_check_rom rom what variable)
  if(NOT EXISTS "${rom}")
    message(FATAL_ERROR "Spectrum ROM ${rom} does not exist (set ${variable} to ${what} of 16,384 bytes)")
  endif()
  file(SIZE "${rom}" size)
  if(NOT size EQUAL 16384)
    message(FATAL_ERROR "Spectrum ROM ${rom} has ${size} bytes; ${what} has 16,384 (set ${variable})")
  endif()
  # The core's relative jumps do not wrap below address 0 (z80/z80_core.h,
  # Z_JR_FLAT): only code in the ROM's first 128 bytes could, and no
  # Spectrum ROM has such a jump there. Refuse one that has the bytes of it.
  file(READ "${rom}" head LIMIT 130 HEX)
  foreach(a RANGE 0 127)
    math(EXPR at "${a} * 2")
    string(SUBSTRING "${head}" ${at} 2 opcode)
    if(opcode MATCHES "^(10|18|20|28|30|38)$")
      math(EXPR at "${at} + 2")
      string(SUBSTRING "${head}" ${at} 2 byte)
      math(EXPR displacement "0x${byte}")
      if(displacement GREATER 127)
        math(EXPR displacement "${displacement} - 256")
      endif()
      math(EXPR target "${a} + 2 + ${displacement}")
      if(target LESS 0)
        math(EXPR where "${a}" OUTPUT_FORMAT HEXADECIMAL)
        message(FATAL_ERROR "Spectrum ROM ${rom} has a relative jump at ${where} to below address 0, "
                            "which the emulator does not follow (set ${variable} to another ROM)")
      endif()
    endif()
  endforeach()
endfunction()

function(tmb_check_spectrum_rom rom)
  tmb_check_rom("${rom}" "a 48K ROM" TMB_SPECTRUM_ROM)
endfunction()
