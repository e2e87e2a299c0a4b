# Apple Catch on tape: a BASIC loader, the loading screen (drawn by tools/mkgamescreen) and the
# game's code, all in the ROM's format.
basic applecatch 10
 10 BORDER 0: CLEAR 32767: LOAD ""SCREEN$: LOAD ""CODE: RANDOMIZE USR 32768
code screen 16384 applecatch_screen.bin
code applecatch 32768 applecatch.bin
