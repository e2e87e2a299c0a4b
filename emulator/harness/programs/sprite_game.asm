; A busy game that never halts: its main loop works through RAM without a
; pause, and at every frame (IM 2) it moves a 2 x 2-cell sprite one column
; and counts the frames in a colour bar: a few cells change each frame.
        org     0x8000

start:  di
        ld      sp, 0xFF00
        call    sync_init
        ei

main:
        include "game_work.inc"
        ld      a, (FRAME)
        or      a
        jr      z, main
        xor     a
        ld      (FRAME), a
        call    move
        jr      main

        include "move_sprite.inc"

        include "sprite.inc"
        include "frame_sync.inc"
        include "cell_address.inc"
