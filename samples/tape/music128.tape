# A Spectrum 128 tape: its program pages RAM and loads its tune into page 3 through the ROM, then
# plays it on the sound chip. The hardware block says it uses the 128's own hardware.
hardware128
basic music128 10
 10 CLEAR 32767: LOAD ""CODE: RANDOMIZE USR 32768
code music128 32768 music128.bin
data tune128.bin
