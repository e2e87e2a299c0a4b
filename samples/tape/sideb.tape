# Side B: the level the program on side A loads through the ROM.
data level2.bin
