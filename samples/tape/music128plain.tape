# The Spectrum 128 tape's program on a TAP, which cannot name its machine: it runs on the
# machine its game is set to.
basic music128 10
 10 CLEAR 32767: LOAD ""CODE: RANDOMIZE USR 32768
code music128 32768 music128.bin
data tune128.bin
