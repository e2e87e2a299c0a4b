; Draw cost, fully changed screen: every frame changes the ink of all 768
; cells, then halts until the frame ends.
        org     0x8000

start:  di
        ld      sp, 0xFF00
frame:  halt
        ld      hl, 0x5800
        ld      bc, 768
ink:    ld      a, (hl)       ; ink + 1, the rest kept
        ld      d, a
        inc     a
        xor     d
        and     7
        xor     d
        ld      (hl), a
        inc     hl
        dec     bc
        ld      a, b
        or      c
        jr      nz, ink
        jr      frame
