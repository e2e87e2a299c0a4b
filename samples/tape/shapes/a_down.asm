; Edge loops counting down in A, reading with IN L,(C) and testing with BIT 6,L: DEC A / JR Z / IN L,(C) / BIT 6,L / JR Z (or NZ).
; The tape benchmark's loader of this shape: shape_load.inc says what it loads.
        include "shape_load.inc"

edge_init:
        ld      a, 0x7F
        in      a, (0xFE)
        and     0x40
        ld      (level), a
        ret
edge:   push    hl
        push    bc
        ld      a, (level)
        ld      h, a
        ld      a, b
        neg                     ; A counts down from -B: 0 where B would wrap
        ld      bc, 0x7FFE
        bit     6, h
        jr      nz, edge_low
edge_high:
        dec     a
        jr      z, edge_to
        in      l, (c)
        bit     6, l
        jr      z, edge_high
        jr      edge_found
edge_low:
        dec     a
        jr      z, edge_to
        in      l, (c)
        bit     6, l
        jr      nz, edge_low
edge_found:
        neg
        pop     bc
        ld      b, a
        ld      a, h
        xor     0x40
        ld      (level), a
        pop     hl
        scf
        ret
edge_to:
        pop     bc
        ld      b, 0
        pop     hl
        and     a
        ret
level:  db      0
