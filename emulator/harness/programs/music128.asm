; The 128 game's frame with a light music player (music128.inc).
PLAYER_WORK equ 0
        include "music128.inc"
