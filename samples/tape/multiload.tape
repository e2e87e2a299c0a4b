# Multi-load: the program loads its second level later, from the headerless block after it.
basic multiload 10
 10 CLEAR 32767: LOAD ""CODE: RANDOMIZE USR 32768
code multiload 32768 multiload.bin
data level2.bin
