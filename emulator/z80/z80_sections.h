// Placement of the core's tables on the GBA: the flag tables in sections of
// their own beside each core in IWRAM (boot/gba.ld), the bigger tables in
// EWRAM. The boot copies these sections from ROM. On the host the macros
// place nothing.
#ifndef TAMBERLIN_Z80_SECTIONS_H
#define TAMBERLIN_Z80_SECTIONS_H

#if defined(__arm__) && !defined(__linux__)
#define Z80_EWRAM_DATA(name) __attribute__((section(".ewram.data." name)))
#define Z80_SECTION_DATA(name) __attribute__((section(name)))
#define Z80_SLOT_FLAG_TABLES 1
#else
#define Z80_EWRAM_DATA(name)
#define Z80_SECTION_DATA(name)
#define Z80_SLOT_FLAG_TABLES 0
#endif

#endif  // TAMBERLIN_Z80_SECTIONS_H
