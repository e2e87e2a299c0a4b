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
        ld      hl, LEVEL       ; XOR of what came in
        ld      b, 0
        xor     a
sum:    xor     (hl)
        inc     hl
        djnz    sum
        ld      (MARK + 1), a
        ld      hl, 0x5800      ; green paper everywhere
        ld      de, 0x5801
        ld      bc, 767
        ld      (hl), 0x20
        ldir
        ld      a, 2
        ld      (MARK), a
        jr      done
failed: ld      a, 0xEE
        ld      (MARK), a
        ld      a, 2
        out     (0xFE), a
done:   ei
        halt
        jr      done
