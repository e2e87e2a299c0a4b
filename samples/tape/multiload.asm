; Multi-load test program: runs, waits about 2.5 seconds (long enough for the tape to stop
; by itself), then loads its "level 2" through the ROM's LD-BYTES: a headerless block of
; 256 bytes with flag 0xFF to LEVEL. Markers for the tests at MARK:
;   1 running, waiting; 2 level 2 loaded (the screen turns green); 0xEE the load failed
;   (red border). MARK + 1 holds the XOR of the loaded bytes (0x00 for level2.asm's bytes).
        org     0x8000

MARK    equ     0x9000
LEVEL   equ     0xA000
LD_BYTES equ    0x0556

start:  ld      a, 1
        ld      (MARK), a
        ei
        ld      b, 125          ; frames
wait:   halt
        djnz    wait
        ld      ix, LEVEL
        ld      de, 256
        ld      a, 0xFF         ; the flag of a data block
        scf                     ; load, not verify
        call    LD_BYTES
        jr      nc, failed
        jp      level_loaded

        include "load_failed.inc"

        include "level_loaded.inc"
