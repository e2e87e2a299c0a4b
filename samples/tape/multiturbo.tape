# Multi-load through our own loader: the program loads its level 2 later from a turbo block,
# behind a stop block as multi-load tapes have them.
basic multiturbo 10
 10 CLEAR 32767: LOAD ""CODE: RANDOMIZE USR 32768
code multiturbo 32768 multiturbo.bin
pause 0                     # stop the tape: it starts again when the program reads it
turbo level2.bin pilot=1500 sync1=450 sync2=450 zero=500 one=1000 pilots=2000 pause=0
