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
endfunction()

function(tmb_check_spectrum_rom rom)
  tmb_check_rom("${rom}" "a 48K ROM" TMB_SPECTRUM_ROM)
endfunction()
