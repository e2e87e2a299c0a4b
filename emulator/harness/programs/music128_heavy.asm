; The 128 game's frame with a player that spends about a tenth of each
; frame (200 turns, 7,000 T-states) in its bank (music128.inc).
PLAYER_WORK equ 200
        include "music128.inc"
