; The multi-load program's level 2: 256 bytes whose XOR is 0 (each value twice over).
        org     0xA000
count   defl    0
        rept    128
        db      count
count   defl    count + 1
        endm
count   defl    0
        rept    128
        db      count
count   defl    count + 1
        endm
