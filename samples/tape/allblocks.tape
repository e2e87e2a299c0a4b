# The multi-load program behind blocks the ROM does not read: information, a group, tones,
# pulses, a loop, a pause and a signal level, for tests that play those as pulses.
hardware48
group all blocks
text Tones, pulses and a loop before the program
tone 2168 100
pulses 667 735
pause 100
groupend
loop 2
tone 1000 10
loopend
level 0
basic allblocks 10
 10 CLEAR 32767: LOAD ""CODE: RANDOMIZE USR 32768
code multiload 32768 multiload.bin
data level2.bin
