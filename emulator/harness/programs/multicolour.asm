; A multicolour game: game-like work that never halts (loads, adds and
; stores over RAM in a DJNZ loop), and at every frame (IM 2) the whole
; attribute file rewritten from a colour ramp one colour further along, so
; every cell changes each frame, no four cells like the four before; the
; pixels are a fine checkerboard (no empty byte).
        org     0x8000

start:  di
        ld      sp, 0xFF00
        ld      hl, 0x4000      ; pixels: 0xAA on even lines of a cell, 0x55 on odd
fill:   ld      a, h
        and     1
        ld      a, 0xAA
        jr      z, even
        cpl
even:   ld      (hl), a
        inc     hl
        ld      a, h
        cp      0x58
        jr      nz, fill
        ld      hl, RAMP        ; 1,024 colours: ink i, paper i + 5, bright every other eight
        ld      bc, 0
ramp:   ld      a, c
        and     7
        ld      d, a
        add     a, 5
        and     7
        rlca
        rlca
        rlca
        or      d
        bit     3, c
        jr      z, ramp_dim
        or      0x40
ramp_dim:
        ld      (hl), a
        inc     hl
        inc     bc
        ld      a, b
        cp      4
        jr      nz, ramp
        call    sync_init
        ei
        ld      de, 0xC000
        ld      hl, 0x9000

work:   ld      b, 0            ; as the busy program: 256 turns over RAM
turn:   inc     c               ; nothing changes but the time
        dec     c
        ld      a, (hl)
        add     a, b
        ld      (de), a
        inc     hl
        inc     de
        sla     a
        or      c
        ld      c, a
        djnz    turn
        res     5, h            ; stay within 0x8000-0x9FFF and 0xC000-0xDFFF
        set     4, h
        res     5, d
        ld      a, (FRAME)
        or      a
        jr      z, work
        xor     a
        ld      (FRAME), a
        push    hl
        push    de
        ld      hl, (START)     ; the next colour of the ramp
        inc     l
        ld      (START), hl
        ld      de, 0x5800
        ld      bc, 768
        ldir
        pop     de
        pop     hl
        jr      work

START:  dw      RAMP
RAMP    equ     0xA000

        include "frame_sync.inc"
