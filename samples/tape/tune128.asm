; The tune music128.asm loads into page 3: a row of the sound chip's registers 0-13 (channel A
; at period 252, 1,773,400 / (16 x 252) = 439.8 Hz, alone and loud), then padding to 256 bytes.
        org     0xC000
        db      0xFC, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3E, 0x0F, 0x00, 0x00, 0x00, 0x00, 0x00
        ds      256 - 14, 0x55
