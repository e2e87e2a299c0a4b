; Draw cost, partly changed screen: every frame adds one to the pixel bytes
; of 24 cells spread over all rows, then halts until the frame ends.
        org     0x8000

start:  di
        ld      sp, 0xFF00
frame:  halt
        ld      d, 0
cells:  ld      a, d            ; column = 5 * row mod 32
        add     a, a
        add     a, a
        add     a, d
        and     31
        ld      e, a
        call    cell_address
        ld      b, 8
bump:   inc     (hl)
        inc     h
        djnz    bump
        inc     d
        ld      a, d
        cp      24
        jr      nz, cells
        jr      frame

        include "cell_address.inc"
