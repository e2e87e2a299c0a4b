; Edge loops testing the level with RLA: INC B / JR Z / LD A,7F / IN A,(FE) / RLA / RLA / JR NC (or C).
; A loader for the tape benchmark: our turbo loader's body (shape_load.inc) around an edge loop of
; this shape; loaded by the ROM to 30000, it reads a turbo block of 4,096 bytes to 0x8000, leaves
; 0x5A at 0x7FFF and starts what it loaded.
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
