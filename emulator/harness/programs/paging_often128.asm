; A Spectrum 128 that spends a third of each frame with page 1 at 0xC000 for
; 40 frames, then stays on page 0. Each frame fills 256 bytes of the page
; at 0xC000 with a count from a seed, reads them back, and first checks that
; page 1 still holds the last frame's bytes (page 0's writes, in between,
; must not reach it). Run as a 48K snapshot sent to a 128 (48K ROM).
; Results at 0x9000 (page 2):
;   0x9000  frames run
;   0x9001  errors: bytes read back other than written
;   0x9002  1 once the paging is over
;   0x9004  at the 20th frame, LD A,R twice: the second less the first (4)
; It begins when something else writes a byte other than 0 to 0x9003.
frames  equ 0x9000
errors  equ 0x9001
done    equ 0x9002
go      equ 0x9003
rdiff   equ 0x9004

        org 0x8000
start:  di
        ld sp, 0xBF00
        ld iy, 0x5C3A           ; the ROM's interrupt keeps its variables here
        im 1
        xor a
        ld (frames), a
        ld (errors), a
        ld (done), a
        ei
wait:   halt
        ld a, (go)
        or a
        jr z, wait
paging: halt
        ld a, 0x11              ; page 1, 48K ROM
        call select
        ld a, (frames)
        or a
        jr z, first
        dec a
        call check              ; last frame's bytes, still there
first:  ld a, (frames)
        call fill
        ld a, 0x10              ; page 0
        call select
        ld a, (frames)
        cpl
        call fill
        ld hl, frames
        inc (hl)
        ld a, (hl)
        cp 20
        call z, use_r
        ld a, (frames)
        cp 40
        jr c, paging
        ld a, 1
        ld (done), a
quiet:  halt                    ; page 0 stays
        ld a, (frames)
        call fill
        ld hl, frames
        inc (hl)
        jr quiet

use_r:  ld a, r                 ; the first read: any value, counted from here
        ld b, a
        nop
        ld a, r
        sub b
        ld (rdiff), a
        ret

select: ld bc, 0x7FFD
        out (c), a
        ret

; 0xC000-0xC0FF: a, a + 1, ... written, then checked.
fill:   ld d, a
        ld e, a
        ld hl, 0xC000
        ld b, 0
fillw:  ld (hl), e
        inc e
        inc hl
        djnz fillw
        ld a, d
; Counts in errors each byte of 0xC000-0xC0FF that is not a, a + 1, ...
check:  ld e, a
        ld hl, 0xC000
        ld b, 0
checkr: ld a, (hl)
        cp e
        jr z, same
        ld a, (errors)
        inc a
        ld (errors), a
same:   inc e
        inc hl
        djnz checkr
        ret
