; Edge loop comparing with CP: INC B / JR Z / LD A,7F / IN A,(FE) / AND 40 / CP C / JR Z.
; A loader for the tape benchmark: our turbo loader's body (shape_load.inc) around an edge loop of
; this shape; loaded by the ROM to 30000, it reads a turbo block of 4,096 bytes to 0x8000, leaves
; 0x5A at 0x7FFF and starts what it loaded.
        include "shape_load.inc"

edge_init:
        ld      a, 0x7F
        in      a, (0xFE)
        and     0x40
        ld      c, a
        ret
edge:   inc     b
        jr      z, edge_to
        ld      a, 0x7F
        in      a, (0xFE)
        and     0x40
        cp      c
        jr      z, edge
        ld      c, a
        scf
        ret
edge_to:
        and     a
        ret
