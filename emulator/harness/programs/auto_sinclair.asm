; Reads only a Sinclair 1 joystick, the keys 6-0 (half-row EFFEh): STICK
; holds them set while pressed (bit 0 the 0 (fire), 1 the 9 (up), 2 the 8
; (down), 3 the 7 (right), 4 the 6 (left)).
        include "auto_poll.inc"

read_stick:
        ld      bc, 0xEFFE
        in      a, (c)
        cpl
        and     0x1F
        ld      (STICK), a
        ret
