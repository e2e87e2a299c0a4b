; For the screen draw test: at the start of each frame (after the HALT that
; ended the last one) it copies the block the test left in the mailbox,
; through the core's own stores, then waits for the next frame. Go 1 copies
; with LDIR; go 2 copies two bytes at a time through the stack (POP from the
; source, PUSH to the destination), as games blast their screens.
        org     0x8000

MAILBOX equ     0x8100          ; +0 go (not 0), +1 source, +3 destination, +5 length
SAVED   equ     0x8110          ; the program's own SP during a stack copy

start:  di
        ld      sp, 0xFF00
frame:  halt
        ld      a, (MAILBOX)
        or      a
        jr      z, frame
        cp      2
        jr      z, stack
        ld      hl, (MAILBOX + 1)
        ld      de, (MAILBOX + 3)
        ld      bc, (MAILBOX + 5)
        ldir
done:   xor     a
        ld      (MAILBOX), a
        jr      frame

stack:  ld      (SAVED), sp
        ld      bc, (MAILBOX + 5)
        srl     b
        rr      c               ; two bytes a turn
word:   ld      sp, (MAILBOX + 1)
        pop     de
        ld      (MAILBOX + 1), sp
        ld      sp, (MAILBOX + 3)
        inc     sp
        inc     sp
        push    de              ; to the destination's next two bytes
        inc     sp
        inc     sp
        ld      (MAILBOX + 3), sp
        dec     bc
        ld      a, b
        or      c
        jr      nz, word
        ld      sp, (SAVED)
        jr      done
