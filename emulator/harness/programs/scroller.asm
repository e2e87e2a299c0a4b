; A scroller that never halts: it rolls every pixel line of the display left
; by one pixel with RL (HL), over and over, and at every frame (IM 2) rolls
; the whole attribute file by one cell, so every cell changes each frame.
        org     0x8000

start:  di
        ld      sp, 0xFF00
        ld      hl, 0x4000      ; pixels: a different byte in every cell
        ld      bc, 0x1800
fill:   ld      a, l
        xor     h
        rlca
        ld      (hl), a
        inc     hl
        dec     bc
        ld      a, b
        or      c
        jr      nz, fill
        ld      hl, 0x5800      ; colours: paper i, ink i + 3, bright by row
        ld      c, 0
attrs:  ld      a, c
        and     7
        rlca
        rlca
        rlca
        ld      b, a
        ld      a, c
        add     a, 3
        and     7
        or      b
        bit     3, c
        jr      z, attr_dim
        or      0x40
attr_dim:
        ld      (hl), a
        inc     hl
        inc     c
        ld      a, h
        cp      0x5B
        jr      nz, attrs
        call    sync_init
        ei

main:   ld      de, 0x401F      ; end of the first line in memory order
        ld      c, 192
line:   ld      h, d            ; carry = the line's leftmost pixel
        ld      a, e
        and     0xE0
        ld      l, a
        ld      a, (hl)
        rla
        ld      l, e
        ld      b, 32
pixels: rl      (hl)
        dec     l
        djnz    pixels
        ld      hl, 32
        add     hl, de
        ex      de, hl
        ld      a, (FRAME)
        or      a
        call    nz, roll
        dec     c
        jr      nz, line
        jr      main

; The attribute file one cell to the left, the first cell to the end.
roll:   push    bc
        push    de
        xor     a
        ld      (FRAME), a
        ld      hl, 0x5801
        ld      de, 0x5800
        ld      a, (de)
        ld      bc, 767
        ldir
        ld      (de), a
        pop     de
        pop     bc
        ret

        include "frame_sync.inc"
