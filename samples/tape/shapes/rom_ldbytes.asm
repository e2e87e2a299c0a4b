; The ROM's own edge loop (LD-EDGE-1, with its delay before each edge) entered past the trap on
; LD-BYTES, as loaders do that set LD-BYTES up themselves and jump into it: the tape benchmark's
; loader that reads a standard block of 4,096 bytes to 0x8000 through the ROM, leaves 0x5A at
; 0x7FFF and starts what it loaded.
        org     30000

DEST    equ     0x8000
LENGTH  equ     4096
MARK    equ     0x7FFF
LD_BREAK equ    0x056B          ; LD-BYTES on from its set-up
SA_LD_RET equ   0x053F

        call    load
        jr      nc, failed
        ld      a, 0x5A
        ld      (MARK), a
        jp      DEST
failed: ld      a, 2
        out     (0xFE), a
        jr      failed

; LD-BYTES's own first steps, then on into it past them.
load:   ld      ix, DEST
        ld      de, LENGTH
        ld      a, 0xFF         ; the flag
        scf                     ; LOAD, not VERIFY
        inc     d
        ex      af, af'
        dec     d
        di
        ld      a, 0x0F
        out     (0xFE), a
        ld      hl, SA_LD_RET
        push    hl
        in      a, (0xFE)
        rra
        and     0x20
        or      0x02
        ld      c, a
        cp      a
        jp      LD_BREAK
