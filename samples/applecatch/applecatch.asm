; Apple Catch: the sample cartridge's first game. Apples fall from the top of the screen; move
; the basket under them. Ten apples end a level; each level drops them faster and more at once.
; A missed apple costs one of three lives. Keys O/P or 5/8 (or a Kempston joystick) move,
; SPACE, 0, ENTER or fire start. Beeper sounds on every Spectrum; on a 128 (found by paging)
; a short tune plays on the sound chip as well.
;
; Everything happens in rows 0-19 and columns 1-30: the part of the screen the GBA shows
; whole at its size.
;
; Loaded at 32768 by its BASIC loader (CLEAR 32767) and run there with IM 1 and interrupts on;
; IY stays the ROM's, as its interrupt routine wants it.
;
; The variables below lie at fixed addresses that the tests read:
;   0x8003 state    0 title, 1 playing, 2 a level begins, 3 game over
;   0x8004 score    16 bits
;   0x8006 lives
;   0x8007 level    1, 2, 3 ...
;   0x8008 is128    1 on a Spectrum 128 (the music plays), else 0
;   0x8009 caught   apples caught in this level
;   0x800A basket   the basket's left column (it covers this one and the next)
;   0x800B hiscore  16 bits
;   0x800D apples   4 apples of 4 bytes: active, column, y (pixels), y's fraction

NAPPLES         equ     4
PER_LEVEL       equ     10              ; apples to catch for the next level
TOP_Y           equ     16              ; an apple starts below the leaves (row 1)
LAND_Y          equ     136             ; and lands on the basket's row (18) from here
BASKET_ROW      equ     18
MSG_ROW         equ     8
TEMPO           equ     8               ; frames a step of the tune

ATTR_STATUS     equ     0x4F            ; bright white on blue
ATTR_FIELD      equ     0x42            ; bright red on black: the apples
ATTR_BASKET     equ     0x46            ; bright yellow on black
ATTR_GRASS      equ     0x44            ; bright green on black, as the leaves
ATTR_EARTH      equ     0x20
ATTR_TEXT       equ     0x47
ATTR_TITLE      equ     0x46

FRAMES          equ     23672           ; the ROM's frame counter
BANK_M          equ     23388           ; the 128 ROM's copy of port 0x7FFD

        org     0x8000
        jp      start

state:          db      0
score:          dw      0
lives:          db      0
level:          db      0
is128:          db      0
caught:         db      0
basket:         db      0
hiscore:        dw      0
apples:         ds      NAPPLES * 4

seed:           dw      1
movewait:       db      0
spawnwait:      db      0
speed:          dw      0
maxactive:      db      0
spawngap:       db      0
input:          db      0
mus_ptr:        dw      0
mus_wait:       db      0
mus_vol:        db      0
mus_bvol:       db      0

start:
        ei
        xor     a
        out     (0xFE),a                ; black border
        call    detect128
        call    music_init

title:
        xor     a
        ld      (state),a
        call    draw_title
        call    wait_release
title_wait:
        call    frame
        ld      a,(input)
        and     0x10
        jr      z,title_wait
        call    wait_release

; A new game: three lives, level 1; the moment of the key press seeds the apples.
        ld      hl,0
        ld      (score),hl
        ld      a,3
        ld      (lives),a
        ld      a,1
        ld      (level),a
        ld      hl,(FRAMES)
        ld      a,h
        or      l
        jr      nz,seeded
        inc     hl
seeded: ld      (seed),hl

level_start:
        ld      a,2
        ld      (state),a
        xor     a
        ld      (caught),a
        call    set_level
        call    draw_play
        ld      bc,MSG_ROW * 256 + 12
        ld      hl,msg_level
        call    print_str
        ld      a,(level)
        call    print_num2
        ld      b,MSG_ROW
        ld      a,ATTR_BASKET
        call    fill_attr_row
        call    jingle
        ld      b,80
        call    wait_frames
        ld      b,MSG_ROW
        call    clear_row
        ld      b,MSG_ROW
        ld      a,ATTR_FIELD
        call    fill_attr_row
        ld      a,1
        ld      (state),a

play:
        call    frame
        call    move_basket
        call    spawn
        call    move_apples
        ld      a,(lives)
        or      a
        jr      z,game_over
        ld      a,(caught)
        cp      PER_LEVEL
        jr      c,play
        call    clear_apples
        ld      hl,level
        inc     (hl)
        jr      level_start

game_over:
        call    clear_apples
        ld      a,3
        ld      (state),a
        ld      hl,(hiscore)
        ld      de,(score)
        or      a
        sbc     hl,de
        jr      nc,no_record
        ld      (hiscore),de
no_record:
        ld      b,MSG_ROW
        ld      a,ATTR_BASKET
        call    fill_attr_row
        ld      bc,MSG_ROW * 256 + 11
        ld      hl,msg_over
        call    print_str
        call    sad_sound
        ld      b,150
        call    wait_frames
        jp      title

; One frame: wait for the interrupt, play the tune, read the controls.
frame:
        halt
        call    music
        jp      read_input

wait_frames:                            ; B frames
        push    bc
        call    frame
        pop     bc
        djnz    wait_frames
        ret

wait_release:                           ; until no fire is held (a frame at a time: the
        call    frame                   ; keyboard is read a few times a frame, never more)
        ld      a,(input)
        and     0x10
        jr      nz,wait_release
        ret

; input: bit 0 right, bit 1 left, bit 4 fire, as the Kempston joystick gives them.
read_input:
        ld      bc,0xDFFE               ; P O I U Y
        in      a,(c)
        cpl
        and     3                       ; P right, O left
        ld      e,a
        ld      b,0xF7                  ; 1 2 3 4 5
        in      a,(c)
        bit     4,a                     ; 5 left
        jr      nz,ri_1
        set     1,e
ri_1:   ld      b,0xEF                  ; 0 9 8 7 6
        in      a,(c)
        bit     2,a                     ; 8 right
        jr      nz,ri_2
        set     0,e
ri_2:   bit     0,a                     ; 0 fire
        jr      nz,ri_3
        set     4,e
ri_3:   ld      b,0x7F                  ; SPACE SYMBOL M N B
        in      a,(c)
        bit     0,a
        jr      nz,ri_4
        set     4,e
ri_4:   ld      b,0xBF                  ; ENTER L K J H
        in      a,(c)
        bit     0,a
        jr      nz,ri_5
        set     4,e
ri_5:   in      a,(0x1F)                ; Kempston 000FUDLR; without one the top bits read set
        ld      d,a
        and     0xE0
        jr      nz,ri_6
        ld      a,d
        and     0x13
        or      e
        ld      e,a
ri_6:   ld      a,e
        ld      (input),a
        ret

; The level's speed, apples at once and gap between apples; past the table, its last row.
set_level:
        ld      a,(level)
        cp      6
        jr      c,sl_1
        ld      a,5
sl_1:   dec     a
        add     a,a
        add     a,a
        ld      e,a
        ld      d,0
        ld      hl,levels
        add     hl,de
        ld      de,speed
        ldi
        ldi
        ld      a,(hl)
        ld      (maxactive),a
        inc     hl
        ld      a,(hl)
        ld      (spawngap),a
        ld      (spawnwait),a
        xor     a
        ld      (movewait),a
        ld      a,15
        ld      (basket),a
        ret

levels:                                 ; pixels a frame (8.8), apples at once, frames between
        dw      0x0140
        db      1, 20
        dw      0x01A0
        db      2, 40
        dw      0x0200
        db      3, 30
        dw      0x0280
        db      3, 22
        dw      0x0300
        db      4, 16

; The basket moves a column every second frame while left or right is held.
move_basket:
        ld      hl,movewait
        ld      a,(hl)
        or      a
        jr      z,mb_1
        dec     (hl)
        ret
mb_1:   ld      a,(input)
        and     3
        ret     z
        ld      c,a
        ld      a,(basket)
        bit     1,c
        jr      z,mb_right
        cp      2
        ret     c
        dec     a
        jr      mb_2
mb_right:
        cp      29
        ret     nc
        inc     a
mb_2:   push    af
        call    erase_basket
        pop     af
        ld      (basket),a
        call    draw_basket
        ld      a,1
        ld      (movewait),a
        ret

; A new apple once the gap has passed and fewer than the level's number are falling, in a
; column no other apple falls in.
spawn:
        ld      hl,spawnwait
        ld      a,(hl)
        or      a
        jr      z,sp_1
        dec     (hl)
        ret
sp_1:   ld      ix,apples
        ld      b,NAPPLES
        ld      c,0                     ; apples falling
        ld      hl,0                    ; a free slot
sp_2:   ld      a,(ix+0)
        or      a
        jr      z,sp_free
        inc     c
        jr      sp_3
sp_free:
        push    ix
        pop     hl
sp_3:   ld      de,4
        add     ix,de
        djnz    sp_2
        ld      a,(maxactive)
        cp      c
        ret     z
        ret     c
        push    hl
        pop     ix
sp_4:   call    rnd
        and     31                      ; columns 1-30
        jr      z,sp_4
        cp      31
        jr      z,sp_4
        ld      c,a
        call    column_used
        jr      c,sp_4
        ld      (ix+0),1
        ld      (ix+1),c
        ld      (ix+2),TOP_Y
        ld      (ix+3),0
        ld      b,TOP_Y
        call    draw_apple
        ld      a,(spawngap)
        ld      (spawnwait),a
        ret

column_used:                            ; carry when a falling apple is in column C
        ld      hl,apples
        ld      b,NAPPLES
cu_1:   ld      a,(hl)
        inc     hl
        or      a
        jr      z,cu_2
        ld      a,(hl)
        cp      c
        scf
        ret     z
cu_2:   inc     hl
        inc     hl
        inc     hl
        djnz    cu_1
        or      a
        ret

move_apples:
        ld      ix,apples
        ld      b,NAPPLES
ma_1:   push    bc
        ld      a,(ix+0)
        or      a
        call    nz,move_apple
        pop     bc
        ld      de,4
        add     ix,de
        djnz    ma_1
        ret

move_apple:
        ld      c,(ix+1)
        ld      b,(ix+2)
        call    draw_apple              ; off its old place
        ld      a,(speed)
        add     a,(ix+3)
        ld      (ix+3),a
        ld      a,(speed+1)
        adc     a,(ix+2)
        ld      (ix+2),a
        cp      LAND_Y
        jr      nc,landed
        ld      b,a
        ld      c,(ix+1)
        jp      draw_apple
landed: ld      (ix+0),0
        ld      a,(basket)
        ld      c,a
        ld      a,(ix+1)
        sub     c
        cp      2                       ; the basket's column or the next one
        jr      nc,missed
        ld      hl,(score)              ; ten points times the level
        ld      de,10
        ld      a,(level)
        ld      b,a
add_10: add     hl,de
        djnz    add_10
        ld      (score),hl
        ld      hl,caught
        inc     (hl)
        call    show_status
        jp      catch_sound
missed: ld      hl,lives
        dec     (hl)
        call    show_status
        jp      miss_sound

clear_apples:
        ld      ix,apples
        ld      b,NAPPLES
ca_1:   push    bc
        ld      a,(ix+0)
        or      a
        jr      z,ca_2
        ld      (ix+0),0
        ld      c,(ix+1)
        ld      b,(ix+2)
        call    draw_apple
ca_2:   pop     bc
        ld      de,4
        add     ix,de
        djnz    ca_1
        ret

; A 16-bit xorshift.
rnd:    ld      hl,(seed)
        ld      a,h
        rra
        ld      a,l
        rra
        xor     h
        ld      h,a
        ld      a,l
        rra
        ld      a,h
        rra
        xor     l
        ld      l,a
        xor     h
        ld      h,a
        ld      (seed),hl
        ret

; ---- Drawing --------------------------------------------------------------------------------

pix_addr:                               ; B = y, C = column -> HL
        ld      a,b
        and     7
        or      0x40
        ld      h,a
        ld      a,b
        rrca
        rrca
        rrca
        and     0x18
        or      h
        ld      h,a
        ld      a,b
        add     a,a
        add     a,a
        and     0xE0
        or      c
        ld      l,a
        ret

down_hl:                                ; HL one pixel row down
        inc     h
        ld      a,h
        and     7
        ret     nz
        ld      a,l
        add     a,32
        ld      l,a
        ret     c
        ld      a,h
        sub     8
        ld      h,a
        ret

cell_addr:                              ; B = row, C = column -> HL, the cell's top row
        ld      a,b
        and     0x18
        or      0x40
        ld      h,a
        ld      a,b
        and     7
        rrca
        rrca
        rrca
        or      c
        ld      l,a
        ret

draw_apple:                             ; B = y, C = column; drawn by XOR, so twice is none
        call    pix_addr
        ld      de,apple_gfx
        ld      b,8
da_1:   ld      a,(de)
        xor     (hl)
        ld      (hl),a
        inc     de
        call    down_hl
        djnz    da_1
        ret

draw_basket:
        ld      de,basket_gfx
        jr      basket_cells
erase_basket:
        ld      de,blank_gfx
basket_cells:
        ld      a,(basket)
        ld      c,a
        ld      b,BASKET_ROW
        call    cell_addr
        ld      b,8
db_1:   ld      a,(de)
        ld      (hl),a
        inc     de
        inc     l
        ld      a,(de)
        ld      (hl),a
        inc     de
        dec     l
        inc     h
        djnz    db_1
        ret

putchar:                                ; A = character at row B, column C; C moves on
        push    hl
        push    de
        push    bc
        ld      l,a
        ld      h,0
        add     hl,hl
        add     hl,hl
        add     hl,hl
        ld      de,0x3C00               ; the ROM's characters
        add     hl,de
        ex      de,hl
        call    cell_addr
        ld      b,8
pc_1:   ld      a,(de)
        ld      (hl),a
        inc     de
        inc     h
        djnz    pc_1
        pop     bc
        pop     de
        pop     hl
        inc     c
        ret

print_str:                              ; HL = text ending in 0, at row B, column C
        ld      a,(hl)
        or      a
        ret     z
        call    putchar
        inc     hl
        jr      print_str

print_tall:                             ; the same in letters two rows high
        ld      a,(hl)
        or      a
        ret     z
        push    hl
        push    bc
        ld      l,a
        ld      h,0
        add     hl,hl
        add     hl,hl
        add     hl,hl
        ld      de,0x3C00
        add     hl,de
        ex      de,hl
        call    cell_addr
        ld      b,8
pt_1:   ld      a,(de)
        ld      (hl),a
        call    down_hl
        ld      a,(de)
        ld      (hl),a
        call    down_hl
        inc     de
        djnz    pt_1
        pop     bc
        pop     hl
        inc     c
        inc     hl
        jr      print_tall

print_num5:                             ; HL as five digits at row B, column C
        ld      de,10000
        call    digit
        ld      de,1000
        call    digit
print_num3:
        ld      de,100
        call    digit
        ld      de,10
        call    digit
        ld      a,l
        add     a,'0'
        jp      putchar

print_num2:                             ; A (below 100) as two digits
        ld      l,a
        ld      h,0
        ld      de,10
        call    digit
        ld      a,l
        add     a,'0'
        jp      putchar

digit:  ld      a,'0' - 1
dg_1:   inc     a
        or      a
        sbc     hl,de
        jr      nc,dg_1
        add     hl,de
        jp      putchar

fill_attr_row:                          ; row B's 32 cells get attribute A
        ld      c,a
        ld      a,b
        rrca
        rrca
        rrca
        ld      l,a
        and     3
        or      0x58
        ld      h,a
        ld      a,l
        and     0xE0
        ld      l,a
        ld      b,32
fa_1:   ld      (hl),c
        inc     l
        djnz    fa_1
        ret

clear_row:                              ; the pixels of row B
        ld      c,0
        call    cell_addr
        ld      c,8
cr_1:   push    hl
        ld      b,32
cr_2:   ld      (hl),0
        inc     l
        djnz    cr_2
        pop     hl
        inc     h
        dec     c
        jr      nz,cr_1
        ret

clear_screen:                           ; A = attribute for every cell
        ld      hl,0x4000
        ld      de,0x4001
        ld      bc,6143
        ld      (hl),0
        ldir
        inc     hl
        inc     de
        ld      (hl),a
        ld      bc,767
        ldir
        ret

draw_play:
        ld      a,ATTR_FIELD
        call    clear_screen
        ld      b,0
        ld      a,ATTR_STATUS
        call    fill_attr_row
        ld      b,BASKET_ROW
        ld      a,ATTR_BASKET
        call    fill_attr_row
        ld      b,19
        ld      a,ATTR_GRASS
        call    fill_attr_row
        ld      b,20
ep_1:   push    bc
        ld      a,ATTR_EARTH
        call    fill_attr_row
        pop     bc
        inc     b
        ld      a,b
        cp      24
        jr      c,ep_1
        ld      b,1
        ld      a,ATTR_GRASS
        call    fill_attr_row
        ld      b,1
        ld      de,leaves_gfx
        call    pattern_row
        ld      b,19
        ld      de,grass_gfx
        call    pattern_row
        ld      bc,0 * 256 + 1
        ld      hl,msg_status
        call    print_str
        call    show_status
        jp      draw_basket

pattern_row:                            ; row B: every cell the 8 bytes at DE
        ld      c,0
        call    cell_addr
        ld      c,8
pr_1:   ld      a,(de)
        ld      b,32
        push    hl
pr_2:   ld      (hl),a
        inc     l
        djnz    pr_2
        pop     hl
        inc     h
        inc     de
        dec     c
        jr      nz,pr_1
        ret

show_status:
        ld      bc,0 * 256 + 7
        ld      hl,(score)
        call    print_num5
        ld      bc,0 * 256 + 20
        ld      a,(lives)
        add     a,'0'
        call    putchar
        ld      bc,0 * 256 + 29
        ld      a,(level)
        jp      print_num2

draw_title:
        ld      a,ATTR_TEXT
        call    clear_screen
        ld      b,2
        ld      a,ATTR_TITLE
        call    fill_attr_row
        ld      b,3
        ld      a,ATTR_TITLE
        call    fill_attr_row
        ld      bc,2 * 256 + 10
        ld      hl,msg_title
        call    print_tall
        ld      b,20                    ; an apple each side of the name
        ld      c,7
        call    draw_apple
        ld      b,20
        ld      c,24
        call    draw_apple
        ld      hl,0x5800 + 2 * 32 + 7
        ld      (hl),ATTR_FIELD
        ld      l,2 * 32 + 24
        ld      (hl),ATTR_FIELD
        ld      l,3 * 32 + 7
        ld      (hl),ATTR_FIELD
        ld      l,3 * 32 + 24
        ld      (hl),ATTR_FIELD
        ld      hl,title_lines
tl_1:   ld      b,(hl)                  ; row, column, text; a row of 0xFF ends them
        ld      a,b
        inc     a
        jr      z,tl_2
        inc     hl
        ld      c,(hl)
        inc     hl
        call    print_str
        inc     hl
        jr      tl_1
tl_2:   ld      b,15
        ld      a,ATTR_TITLE + 0x80     ; flashing
        call    fill_attr_row
        ld      bc,17 * 256 + 15
        ld      hl,(hiscore)
        call    print_num5
        ld      a,(is128)
        or      a
        ret     z
        ld      bc,19 * 256 + 1
        ld      hl,msg_128
        jp      print_str

; ---- Sound ----------------------------------------------------------------------------------

tone:                                   ; B half-waves of C delay steps on the beeper
        xor     a
tn_1:   xor     0x10
        out     (0xFE),a
        ld      d,c
tn_2:   dec     d
        jr      nz,tn_2
        djnz    tn_1
        ret

catch_sound:
        ld      bc,30 * 256 + 70
        call    tone
        ld      bc,50 * 256 + 45
        jp      tone

miss_sound:
        ld      bc,20 * 256 + 160
        call    tone
        ld      bc,20 * 256 + 200
        call    tone
        ld      bc,25 * 256 + 250
        jp      tone

jingle:
        ld      hl,jingle_notes
        jr      notes
sad_sound:
        ld      hl,sad_notes
notes:  ld      b,(hl)
        inc     hl
        ld      a,b
        or      a
        ret     z
        ld      c,(hl)
        inc     hl
        push    hl
        call    tone
        pop     hl
        halt
        jr      notes

jingle_notes:                           ; half-waves, delay; 0 ends
        db      40, 120, 50, 95, 60, 80, 90, 60, 0
sad_notes:
        db      60, 120, 50, 150, 40, 190, 60, 240, 0

; Detects a 128 by its paging: a byte written to page 0 at 0xC000 is still there after
; page 1 was written there. On a 48K the port does nothing and the byte is overwritten.
detect128:
        ld      bc,0x7FFD
        ld      hl,0xC000
        ld      a,0x10                  ; page 0, the 48K ROM
        out     (c),a
        ld      d,(hl)
        ld      (hl),0xAA
        ld      a,0x11                  ; page 1
        out     (c),a
        ld      (hl),0x55
        ld      a,0x10
        out     (c),a
        ld      a,(hl)
        ld      (hl),d
        cp      0xAA
        ld      a,0
        jr      nz,d128_1
        ld      a,0x10
        ld      (BANK_M),a
        ld      a,1
d128_1: ld      (is128),a
        ret

ay:                                     ; sound chip register A := E
        push    bc
        ld      bc,0xFFFD
        out     (c),a
        ld      b,0xBF
        out     (c),e
        pop     bc
        ret

music_init:
        ld      a,(is128)
        or      a
        ret     z
        ld      hl,tune
        ld      (mus_ptr),hl
        ld      a,1
        ld      (mus_wait),a
        ld      a,7
        ld      e,0x3C                  ; tones A and B, no noise
        call    ay
        ld      a,10
        ld      e,0
        jp      ay

; A step of the tune every TEMPO frames: a melody note on channel A (0 rests) and a bass note
; on B (0 lets the last one fade); both fade out a little each frame.
music:
        ld      a,(is128)
        or      a
        ret     z
        ld      hl,mus_wait
        dec     (hl)
        jr      nz,mu_fade
        ld      (hl),TEMPO
        ld      hl,(mus_ptr)
        ld      a,(hl)
        inc     hl
        and     (hl)
        dec     hl
        inc     a                       ; 0xFFFF ends the tune: from the start again
        jr      nz,mu_1
        ld      hl,tune
mu_1:   ld      e,(hl)
        inc     hl
        ld      d,(hl)
        inc     hl
        ld      c,(hl)
        inc     hl
        ld      b,(hl)
        inc     hl
        ld      (mus_ptr),hl
        ld      a,d
        or      e
        ld      (mus_vol),a             ; 0 for a rest
        jr      z,mu_2
        ld      a,14
        ld      (mus_vol),a
        ld      a,0
        call    ay
        ld      e,d
        ld      a,1
        call    ay
mu_2:   ld      a,b
        or      c
        jr      z,mu_out
        ld      a,12
        ld      (mus_bvol),a
        ld      e,c
        ld      a,2
        call    ay
        ld      e,b
        ld      a,3
        call    ay
        jr      mu_out
mu_fade:
        ld      hl,mus_vol
        ld      a,(hl)
        cp      8
        jr      c,mu_3
        dec     (hl)
mu_3:   ld      hl,mus_bvol
        ld      a,(hl)
        or      a
        jr      z,mu_out
        dec     (hl)
mu_out: ld      a,(mus_vol)
        ld      e,a
        ld      a,8
        call    ay
        ld      a,(mus_bvol)
        ld      e,a
        ld      a,9
        jp      ay

; Tone periods for the 128's sound chip clock (1.7734 MHz / 16 / frequency).
C3      equ     847
E3      equ     672
F3      equ     635
G3      equ     565
A3      equ     504
C5      equ     212
D5      equ     189
E5      equ     168
F5      equ     159
G5      equ     141
A5      equ     126
C6      equ     106

tune:                                   ; melody, bass
        dw      C5, C3,  E5, 0,   G5, G3,  E5, 0
        dw      F5, F3,  A5, 0,   G5, C3,  0, 0
        dw      E5, A3,  D5, 0,   C5, E3,  D5, 0
        dw      E5, F3,  G5, 0,   C6, G3,  0, 0
        dw      A5, F3,  G5, 0,   F5, A3,  A5, 0
        dw      G5, C3,  E5, 0,   C5, G3,  E5, 0
        dw      D5, G3,  E5, 0,   F5, G3,  D5, 0
        dw      C5, C3,  0, 0,    C5, C3,  0, 0
        dw      0xFFFF

; ---- Pictures and texts ---------------------------------------------------------------------

apple_gfx:
        db      0x08, 0x10, 0x6C, 0xFE, 0xFA, 0xFE, 0x7C, 0x38
basket_gfx:                             ; two cells wide
        db      0xFF, 0xFF
        db      0xDB, 0x6D
        db      0x6D, 0xB6
        db      0x5B, 0x6A
        db      0x2D, 0xB4
        db      0x3F, 0xFC
        db      0x1F, 0xF8
        db      0x00, 0x00
blank_gfx:
        ds      16
leaves_gfx:
        db      0x6C, 0xFE, 0xFF, 0x7F, 0xFE, 0x7C, 0x38, 0x10
grass_gfx:
        db      0x22, 0x77, 0xFF, 0xFF, 0xDD, 0xFF, 0x77, 0xFF

msg_status:     db      "SCORE 00000  LIVES 3  LEVEL 01", 0
msg_level:      db      "LEVEL ", 0
msg_over:       db      "GAME OVER", 0
msg_title:      db      "APPLE CATCH", 0
msg_128:        db      "Spectrum 128: music by the AY", 0
title_lines:                            ; row, column, text
        db      6, 2, "Catch the falling apples in", 0
        db      7, 1, "your basket. Miss one and you", 0
        db      8, 1, "lose one of your three lives.", 0
        db      10, 2, "Ten apples end a level, and", 0
        db      11, 2, "then they fall faster.", 0
        db      13, 2, "O P or 5 8 or joystick: move", 0
        db      15, 4, "SPACE or FIRE to start", 0
        db      17, 10, "HIGH ", 0
        db      0xFF

        end
