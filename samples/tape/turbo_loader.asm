; The demo tape's loader: loaded by the ROM to 30000, it reads the Mover game from the turbo
; block that follows, leaves 0x5A at MARK (for the tests) and starts the game.
        org     30000

DEST    equ     0x8000
LENGTH  equ     512             ; the game, padded to this length on the tape
MARK    equ     0x7FFF

        jp      turbo_load
loaded: ld      a, 0x5A
        ld      (MARK), a
        jp      DEST

        include "turbo_load.inc"
