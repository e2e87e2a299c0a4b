; Reads only Q, A, O, P and SPACE: STICK holds their half-rows as read
; (clear while pressed): FBFEh (Q bit 0), FDFEh (A bit 0), DFFEh (P bit 0,
; O bit 1), 7FFEh (SPACE bit 0).
        include "auto_poll.inc"

read_stick:
        ld      bc, 0xFBFE
        in      a, (c)
        ld      (STICK), a
        ld      b, 0xFD
        in      a, (c)
        ld      (STICK + 1), a
        ld      b, 0xDF
        in      a, (c)
        ld      (STICK + 2), a
        ld      b, 0x7F
        in      a, (c)
        ld      (STICK + 3), a
        ret
