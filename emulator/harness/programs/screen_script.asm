; For the screen draw test: at the start of each frame (after the HALT that
; ended the last one) it copies the block the test left in the mailbox with
; LDIR, through the core's own stores, then waits for the next frame.
        org     0x8000

MAILBOX equ     0x8100          ; +0 go (not 0), +1 source, +3 destination, +5 length

start:  di
        ld      sp, 0xFF00
frame:  halt
        ld      a, (MAILBOX)
        or      a
        jr      z, frame
        ld      hl, (MAILBOX + 1)
        ld      de, (MAILBOX + 3)
        ld      bc, (MAILBOX + 5)
        ldir
        xor     a
        ld      (MAILBOX), a
        jr      frame
