; A title screen waiting for a key the way most programs do: a tight loop of
; IN A,(0FEh) over every half-row and IN A,(C) on one of them, thousands of
; reads a frame, while at every frame (IM 2) a few cells change colour.
; A key seen is counted at KEYS.
        org     0x8000

start:  di
        ld      sp, 0xFF00
        call    sync_init
        ei

wait:   xor     a               ; every half-row at once
        in      a, (0xFE)
        cpl
        and     0x1F
        jr      nz, pressed
        ld      bc, 0x7FFE      ; SPACE's half-row
        in      a, (c)
        cpl
        and     0x1F
        jr      nz, pressed
        ld      a, (FRAME)
        or      a
        jr      z, wait
        xor     a
        ld      (FRAME), a
        call    animate
        jr      wait

pressed:
        ld      hl, KEYS
        inc     (hl)
        jr      wait

; Eight cells of row 12 take the next colour.
animate:
        ld      hl, 0x5800 + 12 * 32 + 12
        ld      b, 8
        ld      a, (SHADE)
        inc     a
        ld      (SHADE), a
anim_cell:
        and     0x3F
        ld      (hl), a
        add     a, 9
        inc     hl
        djnz    anim_cell
        ret

SHADE:  db      0
KEYS:   db      0

        include "frame_sync.inc"
