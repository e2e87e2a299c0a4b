; A sample player on a Spectrum 128, as speech and drums are played through
; the sound chip: tones and noise off, channel A's volume written once a
; line (224 T-states) with a new level each time.
        org     0x8000

start:  di
        ld      bc, 0xFFFD      ; the mixer: every tone and the noise off
        ld      a, 7
        out     (c), a
        ld      b, 0xBF
        ld      a, 0x3F
        out     (c), a
        ld      b, 0xFF         ; then channel A's volume
        ld      a, 8
        out     (c), a
        ld      b, 0xBF
        xor     a
loop:   xor     1               ; the level (0 1 0 1 ...)
        out     (c), a
        ld      h, 14
wait:   dec     h
        jr      nz, wait
        nop
        jr      loop
