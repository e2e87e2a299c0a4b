; A loader protected as the classic commercial ones were: the code that starts our turbo loader is
; stored encrypted, each byte XORed with what LD A,R reads as it decrypts it, so it runs only where
; R counts every opcode fetch as a Z80's does. Loaded by the ROM to 30000, it decrypts that code,
; which leaves 0xA5 at 0x7FFE and starts our turbo loader; that reads Mover from the turbo block
; that follows, leaves 0x5A at 0x7FFF and starts the game.
        org     30000

DEST    equ     0x8000
LENGTH  equ     512             ; the game, padded to this length on the tape
MARK    equ     0x7FFF
DECRYPTED equ   0x7FFE
KEY     equ     0xAB            ; R after LD R,A: bit 7 stays, the low 7 bits count fetches

        di
        ld      a, KEY
        ld      r, a
        ld      hl, body
        ld      b, BODYEND - body
decrypt:
        ld      a, r
        xor     (hl)
        ld      (hl), a
        inc     hl
        djnz    decrypt
; ld a,0xA5 / ld (DECRYPTED),a / jp turbo_load, encrypted. What LD A,R reads for byte k: KEY
; and two fetches (LD HL, LD B) and its own two before the first, then six a turn (LD A,R two,
; XOR, LD, INC, DJNZ one each).
body:   defb    0x3E XOR (((KEY + 4 + 6 * 0) AND 0x7F) OR (KEY AND 0x80))
        defb    0xA5 XOR (((KEY + 4 + 6 * 1) AND 0x7F) OR (KEY AND 0x80))
        defb    0x32 XOR (((KEY + 4 + 6 * 2) AND 0x7F) OR (KEY AND 0x80))
        defb    (DECRYPTED AND 0xFF) XOR (((KEY + 4 + 6 * 3) AND 0x7F) OR (KEY AND 0x80))
        defb    (DECRYPTED SHR 8) XOR (((KEY + 4 + 6 * 4) AND 0x7F) OR (KEY AND 0x80))
        defb    0xC3 XOR (((KEY + 4 + 6 * 5) AND 0x7F) OR (KEY AND 0x80))
        defb    (turbo_load AND 0xFF) XOR (((KEY + 4 + 6 * 6) AND 0x7F) OR (KEY AND 0x80))
        defb    (turbo_load SHR 8) XOR (((KEY + 4 + 6 * 7) AND 0x7F) OR (KEY AND 0x80))
BODYEND:

loaded: ld      a, 0x5A
        ld      (MARK), a
        jp      DEST

        include "turbo_load.inc"
