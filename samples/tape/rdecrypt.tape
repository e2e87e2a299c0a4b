# A protected tape: a BASIC loader, then a loader that decrypts its start with LD A,R (rdecrypt.asm)
# through the ROM, then Mover as a turbo block that our loader reads.
basic rdecrypt 10
 10 CLEAR 29999: LOAD ""CODE: RANDOMIZE USR 30000
code rdecrypt 30000 rdecrypt.bin
turbo mover.bin size=512 pilot=1500 sync1=450 sync2=450 zero=500 one=1000 pilots=2000 pause=0
