; Draw cost, every pixel changed: every frame writes a new byte into the
; whole display file (PUSH, sixteen to a turn), the attributes kept, then
; halts until the frame ends.
        org     0x8000

start:  di
        ld      bc, 0
frame:  halt
        ld      a, b            ; a new byte, never empty
        add     a, 0x25
        or      0x01
        ld      b, a
        ld      c, a
        ld      (saved), sp
        ld      sp, 0x5800
        ld      e, 192
fill:   push    bc
        push    bc
        push    bc
        push    bc
        push    bc
        push    bc
        push    bc
        push    bc
        push    bc
        push    bc
        push    bc
        push    bc
        push    bc
        push    bc
        push    bc
        push    bc
        dec     e
        jr      nz, fill
        ld      sp, (saved)
        jr      frame

saved:  dw      0
