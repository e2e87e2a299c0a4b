; Edge loop counting B down with DJNZ: LD A,7F / IN A,(FE) / AND 40 / CP C / JR NZ / DJNZ.
; The tape benchmark's loader of this shape: shape_load.inc says what it loads.
        include "shape_load.inc"

edge_init:
        ld      a, 0x7F
        in      a, (0xFE)
        and     0x40
        ld      c, a
        ret
edge:   ld      a, b
        neg
        ld      b, a            ; B counts down from -B: 0 where it would wrap
edge1:  ld      a, 0x7F
        in      a, (0xFE)
        and     0x40
        cp      c
        jr      nz, edge_found
        djnz    edge1
        and     a               ; B is 0: carry clear
        ret
edge_found:
        ld      c, a
        ld      a, b
        neg
        ld      b, a
        scf
        ret
