# Side A of a game of two tapes: the multi-load program without its level, which side B holds.
basic sidea 10
 10 CLEAR 32767: LOAD ""CODE: RANDOMIZE USR 32768
code sidea 32768 multiload.bin
