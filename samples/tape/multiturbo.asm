; Multi-load through our own turbo loader: as multiload.asm, but level 2 comes from a turbo
; block after the program, read by our loader in a tight loop on port 0xFE (so the tape must
; start again by itself when the program next reads it). Markers at MARK as multiload.asm's:
;   1 running, waiting; 2 level 2 loaded (the screen turns green); MARK + 1 the XOR of the
;   loaded bytes (0x00 for level2.asm's). A failed load leaves 1 and a red border.
        org     0x8000

MARK    equ     0x9000
LEVEL   equ     0xA000
DEST    equ     LEVEL
LENGTH  equ     256

start:  ld      a, 1
        ld      (MARK), a
        ei
        ld      b, 125          ; frames
wait:   halt
        djnz    wait
        jp      turbo_load

loaded: jp      level_loaded

        include "level_loaded.inc"
        include "turbo_load.inc"
