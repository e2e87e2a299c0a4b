; The Spectrum 128's memory and sound chip, run as a 48K snapshot sent to a
; 128 (48K ROM, paging unlocked). Results at 0x9000 (page 2):
;   0x9000-0x900F  each page's first and last byte, paged in again after all
;                  eight were marked (0xA0 + page)
;   0x9020         1: screen 7 filled and shown
;   0x9021         the byte at 0xFFFF after a write to the locked port
;   0x9022         0x55: channel A plays its tone (period 252, about 440 Hz)
;   0x9023         0x66: four seconds later, the chip is silent again
;   0x9024         0x77: a second later, the tone again and the beeper beside it
        org 0x8000
start:  di
        ld sp, 0xBF00
        ld iy, 0x5C3A           ; the ROM's interrupt keeps its variables here
        im 1
        ld bc, 0x7FFD
        ld e, 0
mark:   ld a, e
        or 0x10
        out (c), a
        ld a, e
        add a, 0xA0
        ld (0xC000), a
        ld (0xFFFF), a
        inc e
        ld a, e
        cp 8
        jr nz, mark
        ld e, 0
        ld hl, 0x9000
check:  ld a, e
        or 0x10
        out (c), a
        ld a, (0xC000)
        ld (hl), a
        inc hl
        ld a, (0xFFFF)
        ld (hl), a
        inc hl
        inc e
        ld a, e
        cp 8
        jr nz, check
; Page 7 at 0xC000: every pixel set, white ink on blue paper; then shown.
        ld hl, 0xC000
        ld de, 0xC001
        ld (hl), 0xFF
        ld bc, 6143
        ldir
        ld hl, 0xD800
        ld de, 0xD801
        ld (hl), 0x0F
        ld bc, 767
        ldir
        ld bc, 0x7FFD
        ld a, 0x1F              ; page 7, screen 7, 48K ROM
        out (c), a
        ld a, 1
        ld (0x9020), a
; Locked with page 7 in: page 0 and screen 5 are refused.
        ld a, 0x3F
        out (c), a
        ld a, 0x10
        out (c), a
        ld a, (0xFFFF)
        ld (0x9021), a
; Channel A alone at full level.
        ld d, 0
        ld e, 252
        call ay
        ld d, 1
        ld e, 0
        call ay
        ld d, 7
        ld e, 0x3E
        call ay
        ld d, 8
        ld e, 15
        call ay
        ld a, 0x55
        ld (0x9022), a
        ei
        ld hl, 0x9030           ; the ROM's interrupt keeps HL and AF only
        ld (hl), 200
wait:   halt
        dec (hl)
        jr nz, wait
        ld d, 8
        ld e, 0
        call ay
        ld a, 0x66
        ld (0x9023), a
        ld hl, 0x9030           ; a second of silence
        ld (hl), 50
quiet:  halt
        dec (hl)
        jr nz, quiet
; The tone again, with the beeper's square wave beside it: 2 x (32 + 13 x 100)
; T-states a period, 1,331 Hz at the 128's 70,908 T-states a frame.
        di
        ld d, 8
        ld e, 15
        call ay
        ld a, 0x77
        ld (0x9024), a
        xor a
beep:   out (0xFE), a
        xor 0x10
        ld b, 100
        djnz $
        jr beep

; Register d of the sound chip gets e.
ay:     ld bc, 0xFFFD
        out (c), d
        ld b, 0xBF
        out (c), e
        ret
