; A game loop on a Kempston joystick: it reads port 1Fh over and over while
; it waits for the frame, and at every frame (IM 2) moves a 2 x 2-cell sprite
; one column (or the way the stick points) and counts the frames in a colour
; bar. The last value read is kept at STICK.
        org     0x8000

start:  di
        ld      sp, 0xFF00
        call    sync_init
        ei

main:   in      a, (0x1F)
        and     0x1F
        ld      (STICK), a
        ld      a, (FRAME)
        or      a
        jr      z, main
        xor     a
        ld      (FRAME), a
        call    move
        jr      main

; Erase the sprite, step it (left with the stick pushed left, else right,
; wrapping a row down), draw it again and advance the bar.
move:   ld      c, 0
        call    sprite
        ld      a, (STICK)
        and     2               ; left
        ld      a, (COL)
        jr      z, move_right
        dec     a
        jp      p, move_col
        ld      a, 30
        jr      move_col
move_right:
        inc     a
        cp      31
        jr      c, move_col
        ld      a, (ROW)
        add     a, 2
        cp      22
        jr      c, move_row
        xor     a
move_row:
        ld      (ROW), a
        xor     a
move_col:
        ld      (COL), a
        ld      c, 0x5A
        call    sprite
        jp      bar

ROW:    db      4
COL:    db      0
COUNT:  db      0
STICK:  db      0

        include "sprite.inc"
        include "frame_sync.inc"
        include "cell_address.inc"
