; Edge loop comparing with CP: INC B / JR Z / LD A,7F / IN A,(FE) / AND 40 / CP C / JR Z.
; The tape benchmark's loader of this shape: shape_load.inc says what it loads.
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
