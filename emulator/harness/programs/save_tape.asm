; SAVE and LOAD through the ROM, for the saved tape's test. The test says when: GO at 1 starts
; the saves (a header of 17 bytes, then DATALEN bytes of data, as SAVE "position" CODE writes
; them), after which SAVED reads 1 and REGS holds AF, BC, DE, HL and IX as the first SA-BYTES
; left them; GO at 2 loads the two blocks back through LD-BYTES into HCOPY and DCOPY, after
; which LOADED reads 1 when both came back with carry set, 0xEE when one did not. Just before its
; first save the program pages ROM 0 in and the 48K ROM back (a 128 does; a 48K ignores the
; port), as 128 BASIC does around its SAVE.
READY   equ     0x5B03          ; 0x5A once the program waits for GO
SAVED   equ     0x5B00
GO      equ     0x5B01
LOADED  equ     0x5B02
REGS    equ     0x5B10
DATA    equ     0x9000
DATALEN equ     1000
HCOPY   equ     0xA000
DCOPY   equ     0xA100

        org     0x8000

start:  xor     a
        ld      (SAVED), a
        ld      (LOADED), a
        ld      hl, DATA        ; byte i of the data: i * 7 + 1
        ld      bc, DATALEN
        ld      e, 1
fill:   ld      (hl), e
        ld      a, e
        add     a, 7
        ld      e, a
        inc     hl
        dec     bc
        ld      a, b
        or      c
        jr      nz, fill
        ld      a, 0x5A
        ld      (READY), a
wait1:  ld      a, (GO)
        cp      1
        jr      nz, wait1

        di
        ld      bc, 0x7FFD
        xor     a               ; ROM 0, page 0
        out     (c), a
        ld      a, 0x10         ; the 48K ROM again
        out     (c), a
        ld      ix, header
        ld      de, 17
        xor     a
        call    0x04C2
        push    af
        ld      (REGS + 2), bc
        ld      (REGS + 4), de
        ld      (REGS + 6), hl
        ld      (REGS + 8), ix
        pop     hl
        ld      (REGS), hl
        ld      ix, DATA
        ld      de, DATALEN
        ld      a, 0xFF
        call    0x04C2
        ld      a, 1
        ld      (SAVED), a

wait2:  ld      a, (GO)
        cp      2
        jr      nz, wait2
        ld      ix, HCOPY
        ld      de, 17
        xor     a
        scf
        call    0x0556
        jr      nc, fail
        ld      ix, DCOPY
        ld      de, DATALEN
        ld      a, 0xFF
        scf
        call    0x0556
        jr      nc, fail
        ld      a, 1
        ld      (LOADED), a
        jr      $
fail:   ld      a, 0xEE
        ld      (LOADED), a
        jr      $

header: db      3
        db      "position  "
        dw      DATALEN, DATA, 0x8000

        end     start
