; Tamberlin's own ROM 0 for the Spectrum 128, used when the build is given no
; 128 ROM of the user's: all it does is what the 128's "SPECTRUM" command
; leaves behind, the 48K BASIC of ROM 1 with paging unlocked. A game that
; calls the real ROM 0's routines needs the user's ROM.
;
; Port 0x7FFD: bits 0-2 the RAM page at 0xC000, bit 3 the screen (page 5 or
; 7), bit 4 the ROM (1: ROM 1), bit 5 locks paging until the next reset.
; The switch takes effect at the next fetch, so it runs from RAM: a stub in
; the printer buffer, which ROM 1's start-up clears with the rest of RAM.

PAGING      equ 0x7FFD
ROM1_UNLOCKED equ 0x10          ; ROM 1, RAM page 0, screen page 5, not locked
STUB        equ 0x5B00

        org 0
reset:
        di
        ld sp, STUB + 0x100
        ld hl, stub
        ld de, STUB
        ld bc, stub_end - stub
        ldir
        jp STUB

stub:
        ld bc, PAGING
        ld a, ROM1_UNLOCKED
        out (c), a
        jp 0                    ; ROM 1's own reset: 48K BASIC
stub_end:

        ds 0x38 - $, 0xC7
; IM 1 with this ROM paged in: nothing to scan here.
        ei
        ret

        ds 0x66 - $, 0xC7
; NMI: back where it came from.
        retn

        db "Tamberlin ROM 0: 48K BASIC only; the Spectrum 128's own ROM 0 is the user's to supply"
; Anything else calls a routine of the real ROM 0: RST 0 starts over in 48K BASIC.
        ds 0x4000 - $, 0xC7
