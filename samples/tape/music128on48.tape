# The Spectrum 128 tape's program behind a hardware block that names the 48K: the tape runs on
# the 48K, where the paging port and the sound chip are not there.
hardware48
basic music128 10
 10 CLEAR 32767: LOAD ""CODE: RANDOMIZE USR 32768
code music128 32768 music128.bin
data tune128.bin
