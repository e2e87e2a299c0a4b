/* The cheats (POKEs) the builder appends to a cartridge and the emulator reads.
 * Plain C layout with <stdint.h> only, for the freestanding emulator and the host builder alike.
 * All values little-endian; every offset is pinned below.
 *
 * Where they are: the directory's terminator entry (the 32 bytes whose first byte 0 ends the
 * game directory) carries in its bytes 16-19 the data end, the offset from the image end L of
 * the byte behind the last game's file, so that the last game's length is known too; with
 * cheats, it is the offset of the CheatTable instead (the data end plus at most 3 bytes of
 * padding) and bytes 24-27 hold the mark "POKE". A terminator without the mark has no cheats
 * (cartridges from before cheats existed are all zero there, and so carry no data end). The
 * table starts on a 4-byte boundary of the cartridge, so every record below is aligned.
 *
 *   CheatTable   magic "CHTS", game count n, then n offsets (from L) of each game's GameCheats,
 *                in directory order; 0 for a game without cheats
 *   GameCheats   cheat count c, poke count p, then c Cheat records, then p Poke records
 *   Cheat        name (NUL-terminated), index of its first poke, number of its pokes
 *   Poke         address, value, original value, flags, bank, saved slot
 */
#ifndef TAMBERLIN_LAYOUT_CHEATS_H
#define TAMBERLIN_LAYOUT_CHEATS_H

#include <stdint.h>

#define TMB_CHEAT_TERMINATOR_OFFSET 16 /* uint32_t, in the directory's terminator entry */
#define TMB_CHEAT_TERMINATOR_MARK 24   /* "POKE" */
#define TMB_CHEAT_NAME_BYTES 20
#define TMB_CHEATS_PER_GAME 10 /* the rows of the menu's "Cheat Database" */
#define TMB_CHEAT_SAVED_SLOTS 128 /* pokes per game whose original value is read before applying */

/* Poke.flags */
#define TMB_POKE_ASKS_VALUE 1   /* the file's value 256: the user's value from "Insert Poke" */
#define TMB_POKE_HAS_ORIGINAL 2 /* unticking writes `original`; else the saved slot's value */

struct TmbCheatTable {
  char magic[4]; /* "CHTS" */
  uint16_t games;
  uint16_t reserved;
  /* uint32_t gameCheats[games] follows */
};

struct TmbGameCheats {
  uint16_t cheats;
  uint16_t pokes;
  /* struct TmbCheat cheat[cheats], then struct TmbPoke poke[pokes] */
};

struct TmbCheat {
  char name[TMB_CHEAT_NAME_BYTES];
  uint16_t firstPoke;
  uint16_t pokes;
};

struct TmbPoke {
  uint16_t address; /* 16384-65535 */
  uint8_t value;
  uint8_t original;
  uint8_t flags;
  uint8_t bank;      /* as the file gave it: 8 and up for "any", 0-7 a 128K page */
  uint8_t savedSlot; /* without TMB_POKE_HAS_ORIGINAL: where the value read before applying goes */
  uint8_t reserved;
};

#ifdef __cplusplus
#define TMB_LAYOUT_ASSERT(c, m) static_assert(c, m)
#else
#define TMB_LAYOUT_ASSERT(c, m) _Static_assert(c, m)
#endif
TMB_LAYOUT_ASSERT(sizeof(struct TmbCheatTable) == 8, "CheatTable header");
TMB_LAYOUT_ASSERT(__builtin_offsetof(struct TmbCheatTable, games) == 4, "CheatTable.games");
TMB_LAYOUT_ASSERT(sizeof(struct TmbGameCheats) == 4, "GameCheats header");
TMB_LAYOUT_ASSERT(__builtin_offsetof(struct TmbGameCheats, pokes) == 2, "GameCheats.pokes");
TMB_LAYOUT_ASSERT(sizeof(struct TmbCheat) == 24, "Cheat");
TMB_LAYOUT_ASSERT(__builtin_offsetof(struct TmbCheat, firstPoke) == 20, "Cheat.firstPoke");
TMB_LAYOUT_ASSERT(__builtin_offsetof(struct TmbCheat, pokes) == 22, "Cheat.pokes");
TMB_LAYOUT_ASSERT(sizeof(struct TmbPoke) == 8, "Poke");
TMB_LAYOUT_ASSERT(__builtin_offsetof(struct TmbPoke, value) == 2, "Poke.value");
TMB_LAYOUT_ASSERT(__builtin_offsetof(struct TmbPoke, original) == 3, "Poke.original");
TMB_LAYOUT_ASSERT(__builtin_offsetof(struct TmbPoke, flags) == 4, "Poke.flags");
TMB_LAYOUT_ASSERT(__builtin_offsetof(struct TmbPoke, bank) == 5, "Poke.bank");
TMB_LAYOUT_ASSERT(__builtin_offsetof(struct TmbPoke, savedSlot) == 6, "Poke.savedSlot");
#undef TMB_LAYOUT_ASSERT

#endif /* TAMBERLIN_LAYOUT_CHEATS_H */
