; A tape loader's edge search: IN A,(0FEh) in a loop of 54 T-states that
; waits for bit 6 (EAR) to change, giving up after 256 turns and starting
; again; at every frame (IM 2) one cell changes colour. Edges found are
; counted at EDGES.
        org     0x8000

start:  di
        ld      sp, 0xFF00
        call    sync_init
        ei
        ld      c, 0x40         ; the level last seen

search: ld      b, 0
edge:   inc     b               ; 4
        jr      z, timeout      ; 7
        ld      a, 0x7F         ; 7
        in      a, (0xFE)       ; 11
        xor     c               ; 4
        and     0x40            ; 7
        jr      z, edge         ; 12
        ld      a, c            ; an edge: the new level
        xor     0x40
        ld      c, a
        ld      hl, EDGES
        inc     (hl)
        jr      search

timeout:
        ld      a, (FRAME)
        or      a
        jr      z, search
        xor     a
        ld      (FRAME), a
        ld      hl, 0x5800 + 12 * 32 + 16
        ld      a, (hl)
        add     a, 8
        and     0x3F
        ld      (hl), a
        jr      search

EDGES:  db      0

        include "frame_sync.inc"
