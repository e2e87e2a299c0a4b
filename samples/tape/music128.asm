; A Spectrum 128 tape program: it pages RAM page 3 in at 0xC000, loads its tune there through
; the ROM's LD-BYTES (the headerless block after it, tune128.asm), pages page 0 back and plays
; the tune's first row on the sound chip every frame, paging page 3 in to read it, as 128
; music players do. Markers for the tests at MARK:
;   MARK      1 playing; 0xEE the load failed (red border)
;   MARK + 1  the byte at 0xC000 with page 0 in (0: the tune is not there)
;   MARK + 2  the byte at 0xC000 with page 3 in again (the tune's first byte)
        org     0x8000

MARK    equ     0x9000
LD_BYTES equ    0x0556
PAGING  equ     0x7FFD
PAGE0   equ     0x10            ; the 48K ROM, screen 5, page 0 at 0xC000
PAGE3   equ     0x13

start:  ld      a, PAGE3
        call    page
        ld      ix, 0xC000
        ld      de, 256
        ld      a, 0xFF         ; the flag of a data block
        scf                     ; load, not verify
        call    LD_BYTES
        jr      nc, failed
        ld      a, PAGE0
        call    page
        ld      a, (0xC000)
        ld      (MARK + 1), a
        ld      a, PAGE3
        call    page
        ld      a, (0xC000)
        ld      (MARK + 2), a
        ld      a, PAGE0
        call    page
        ld      a, 1
        ld      (MARK), a
        ei
play:   halt
        call    music
        jr      play

        include "load_failed.inc"

; Page 3 in, the sound chip's registers 0-13 from the tune's first row, page 0 back.
music:  ld      a, PAGE3
        call    page
        ld      hl, 0xC000
        ld      d, 0
regs:   ld      bc, 0xFFFD
        out     (c), d
        ld      b, 0xBF
        ld      a, (hl)
        out     (c), a
        inc     hl
        inc     d
        ld      a, d
        cp      14
        jr      nz, regs
        ld      a, PAGE0
        ; fall through

page:   ld      bc, PAGING
        out     (c), a
        ret
