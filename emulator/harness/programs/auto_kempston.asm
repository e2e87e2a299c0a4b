; Reads only a Kempston joystick: STICK holds port 1Fh (bits 0 right, 1 left,
; 2 down, 3 up, 4 fire; set while pushed).
        include "auto_poll.inc"

read_stick:
        in      a, (0x1F)
        and     0x1F
        ld      (STICK), a
        ret
