; More than the GBA can draw every frame: register arithmetic in 4 T-state
; instructions without a pause (the dearest work per T-state), and at every
; frame (IM 2) the whole attribute file rolled one cell to the left, so every
; cell changes each frame, on a screen as dear to draw as any.
        org     0x8000

start:  di
        ld      sp, 0xFF00
        ld      hl, 0x4000      ; pixels: no empty byte
        ld      de, 0x4001
        ld      bc, 0x17FF
        ld      (hl), 0xA5
        ldir
        ld      hl, 0x5800      ; colours: no four cells like the four before
        xor     a
attrs:  ld      (hl), a
        add     a, 0x1D
        and     0x3F
        inc     hl
        ld      c, a
        ld      a, h
        cp      0x5B
        ld      a, c
        jr      nz, attrs
        call    sync_init
        ei

main:   ld      hl, 0x9000
work:   exx                     ; twice: nothing changes but the time
        exx
        ld      a, b
        add     a, c
        ld      b, a
        inc     c
        xor     d
        ld      d, a
        dec     e
        ld      a, (hl)
        add     a, e
        ld      (hl), a
        inc     l
        cp      0x40
        jr      nz, work
        ld      a, (FRAME)
        or      a
        jr      z, main
        xor     a
        ld      (FRAME), a
        ld      hl, 0x5801      ; the attribute file one cell to the left
        ld      de, 0x5800
        ld      a, (de)
        ld      bc, 767
        ldir
        ld      (de), a
        jr      main

        include "frame_sync.inc"
