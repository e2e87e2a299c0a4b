; Edge loops testing the level with RLA: INC B / JR Z / LD A,7F / IN A,(FE) / RLA / RLA / JR NC (or C).
; The tape benchmark's loader of this shape: shape_load.inc says what it loads.
        include "shape_load.inc"

edge_init:
        ld      a, 0x7F
        in      a, (0xFE)
        and     0x40
        ld      (level), a
        ret
edge:   ld      a, (level)
        and     a
        jr      nz, edge_low
edge_high:
        inc     b
        jr      z, edge_to
        ld      a, 0x7F
        in      a, (0xFE)
        rla
        rla                     ; carry: the EAR bit
        jr      nc, edge_high
        jr      edge_found
edge_low:
        inc     b
        jr      z, edge_to
        ld      a, 0x7F
        in      a, (0xFE)
        rla
        rla
        jr      c, edge_low
edge_found:
        ld      a, (level)
        xor     0x40
        ld      (level), a
        scf
        ret
edge_to:
        and     a
        ret
level:  db      0
