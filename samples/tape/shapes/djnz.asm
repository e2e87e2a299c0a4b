; Edge loop counting B down with DJNZ: LD A,7F / IN A,(FE) / AND 40 / CP C / JR NZ / DJNZ.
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
