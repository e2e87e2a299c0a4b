; An edge loop the accelerator does not know, for it keeps the level in memory: INC B / JR Z /
; IN A,(FE) / AND 40 / LD C,A / LD A,(level) / CP C / JR Z. Every turn is run, so
; this one measures what any loader costs while the tape plays. shape_load.inc says what it
; loads.
        include "shape_load.inc"

edge_init:
        ld      a, 0x7F
        in      a, (0xFE)
        and     0x40
        ld      (level), a
        ret
edge:   inc     b
        jr      z, edge_to
        in      a, (0xFE)
        and     0x40
        ld      c, a
        ld      a, (level)
        cp      c
        jr      z, edge
        ld      a, c
        ld      (level), a
        scf
        ret
edge_to:
        and     a
        ret
level:  db      0
