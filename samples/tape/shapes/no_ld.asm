; Edge loop without LD A,n before the IN: INC B / RET Z / IN A,(FE) / RRA / RET NC / XOR C / AND 20 / JR Z.
; The tape benchmark's loader of this shape: shape_load.inc says what it loads.
        include "shape_load.inc"

edge_init:
        ld      a, 0x7F
        in      a, (0xFE)
        rra
        and     0x20
        ld      c, a            ; C: the level last seen, in bit 5 as RRA leaves it
        ret
edge:   inc     b
        ret     z               ; carry clear: the AND before cleared it
        in      a, (0xFE)       ; the port's high byte: what A holds (0 once the loop turns)
        rra
        ret     nc              ; SPACE
        xor     c
        and     0x20
        jr      z, edge
        ld      a, c
        xor     0x20
        ld      c, a
        scf
        ret
