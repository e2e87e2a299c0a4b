; Edge loop on IN A,(C), counting D up: INC D / JR Z / IN A,(C) / XOR E / AND 40 / JR Z.
; The tape benchmark's loader of this shape: shape_load.inc says what it loads.
        include "shape_load.inc"

edge_init:
        ld      a, 0x7F
        in      a, (0xFE)
        and     0x40
        ld      (level), a
        ret
edge:   push    de
        push    bc
        ld      d, b
        ld      a, (level)
        ld      e, a
        ld      bc, 0x7FFE
edge1:  inc     d
        jr      z, edge_to
        in      a, (c)
        xor     e
        and     0x40
        jr      z, edge1
        ld      a, e
        xor     0x40
        ld      (level), a
        pop     bc
        ld      b, d
        pop     de
        scf
        ret
edge_to:
        pop     bc
        ld      b, d
        pop     de
        and     a
        ret
level:  db      0
