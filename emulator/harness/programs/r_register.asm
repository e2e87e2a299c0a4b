; R as a program sees it: nothing reads R until something else writes a byte
; other than 0 to 0x9003; then LD A,R twice, and LD R,A followed by LD A,R.
; Once 0x9003 is 2, LD A,R twice again.
; Results at 0x9000:
;   0x9000  frames run
;   0x9001  the second LD A,R less the first (4: LD B,A, NOP, LD A,R's two)
;   0x9002  LD A,R after LD R,A of 0x37, five NOPs between (0x3E)
;   0x9004  1 once done, 2 once the second pair is done
;   0x9005  the second pair's difference (4)
frames  equ 0x9000
diff    equ 0x9001
rset    equ 0x9002
go      equ 0x9003
done    equ 0x9004
diff2   equ 0x9005

        org 0x8000
start:  di
        ld sp, 0xBF00
        ld iy, 0x5C3A           ; the ROM's interrupt keeps its variables here
        im 1
        xor a
        ld (frames), a
        ld (done), a
        ei
wait:   halt
        ld hl, frames
        inc (hl)
        ld a, (go)
        or a
        jr z, wait
        ld a, r                 ; the first read: any value, counted from here
        ld b, a
        nop
        ld a, r
        sub b
        ld (diff), a
        ld a, 0x37
        ld r, a
        nop
        nop
        nop
        nop
        nop
        ld a, r
        ld (rset), a
        ld a, 1
        ld (done), a
after:  halt
        ld hl, frames
        inc (hl)
        ld a, (go)
        cp 2
        jr nz, after
        ld a, r
        ld b, a
        nop
        ld a, r
        sub b
        ld (diff2), a
        ld a, 2
        ld (done), a
idle:   halt
        ld hl, frames
        inc (hl)
        jr idle
