; Turbo loader: reads one block at our own timings from the EAR bit (port 0xFE, bit 6), not
; through the ROM. The block is a flag byte (0xFF), LENGTH bytes loaded to DEST, and an XOR
; checksum, sent as the tape's turbo block with these pulse lengths (T-states):
;   pilot 1500, sync 450 + 450, bit 0: 2 x 500, bit 1: 2 x 1000.
; The edge loop takes 52 T-states a turn, so a pilot pulse counts about 28, a sync pulse 8,
; a whole 0 bit about 17 and a whole 1 bit about 36. The border shows coloured stripes while
; bytes come in. A good block leaves 0x5A at MARK (for the tests) and starts the game; on a
; load error the border turns red and the loader waits for the block again.

        org     30000

DEST    equ     0x8000
START   equ     0x8000
LENGTH  equ     512             ; the game, padded to this length on the tape
MARK    equ     0x7FFF

load:   di
        ld      a, 0x7F
        in      a, (0xFE)
        and     0x40
        ld      c, a            ; C: the EAR level last seen (0x00 or 0x40)

pilot:  ld      h, 0            ; H counts pilot pulses in a row
pilot1: ld      b, 0
        call    edge
        jr      nc, pilot       ; no edge for a while: start over
        ld      a, b
        cp      20
        jr      c, pilot        ; too short for the pilot
        cp      45
        jr      nc, pilot       ; too long
        inc     h
        jr      nz, pilot1      ; 256 pilot pulses in a row
sync:   ld      b, 0
        call    edge
        jr      nc, pilot
        ld      a, b
        cp      16
        jr      nc, sync        ; still the pilot
        ld      b, 0            ; the second sync pulse
        call    edge
        jr      nc, pilot

        call    getbyte         ; the flag
        jr      nc, failed
        ld      a, l
        cp      0xFF
        jr      nz, failed
        ld      h, l            ; H: the checksum so far
        ld      ix, DEST
        ld      de, LENGTH
nextbyte:
        push    hl
        call    getbyte
        ld      a, l
        pop     hl
        jr      nc, failed
        ld      (ix+0), a
        xor     h
        ld      h, a
        inc     ix
        dec     de
        ld      a, d
        or      e
        jr      nz, nextbyte
        push    hl
        call    getbyte         ; the checksum
        ld      a, l
        pop     hl
        jr      nc, failed
        xor     h
        jr      nz, failed
        xor     a
        out     (0xFE), a
        ld      a, 0x5A
        ld      (MARK), a
        jp      START

failed: ld      a, 2
        out     (0xFE), a
        jr      pilot

; One byte, most significant bit first, into L; carry clear on a timeout.
getbyte:
        ld      l, 1            ; the 1 comes out after eight bits
nextbit:
        ld      b, 0
        call    edge
        ret     nc
        call    edge            ; the second half of the bit
        ret     nc
        ld      a, b
        cp      27              ; carry set: a 0 bit
        ccf
        rl      l
        jr      nc, nextbit
        ld      a, l
        and     7
        out     (0xFE), a       ; the loading stripes
        scf
        ret

; Waits for the EAR level to change, counting B up; carry set at the edge, clear when B
; wraps to 0 first (about 13,000 T-states).
edge:   inc     b               ; 4
        jr      z, timeout      ; 7
        ld      a, 0x7F         ; 7
        in      a, (0xFE)       ; 11
        and     0x40            ; 7
        xor     c               ; 4
        jr      z, edge         ; 12
        xor     c
        ld      c, a            ; the new level
        scf
        ret
timeout: and    a               ; carry clear
        ret
