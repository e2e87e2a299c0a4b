// A directory game's start, page by page, as the cartridge carries it: the
// snapshot, or the state the builder reached by loading the tape. A saved
// state is kept as its difference from these pages (system/state_diff.h),
// so the same function gives them when it is saved and when it is loaded
// again; what a page holds need not be what the game's loader leaves there,
// only the same both times. Pages no start holds (a 48K's 1, 3, 4, 6 and 7,
// a tape game without a loaded state) are zeros.
#ifndef TAMBERLIN_FRONTEND_GAME_START_H
#define TAMBERLIN_FRONTEND_GAME_START_H

#include <stdint.h>

namespace tmb {

enum class StartKind : uint8_t {
  kZeros = 0,
  kSna = 1,
  kZ80 = 2,
  kTape48 = 3,   // a 48K SavedState behind the tape image
  kTape128 = 4,  // a 128's packed state behind the tape image
};

struct GameStart {
  StartKind kind;
  bool is128;       // a .SNA of a 128 (its pages), or a .Z80 in a 128 mode
  uint32_t at;      // the file's or the state's first byte
  uint32_t length;  // its length
};

// The start of the directory entry at `entry` (its RomEntry's address).
GameStart gameStart(uint32_t entry);

// Page 0-7 of that start into the 16,384 bytes at `to` (EWRAM, word-aligned).
void startPage(const GameStart& start, uint8_t page, uint32_t to);

// The saved pages of a machine, in the order a state keeps them: a 48K's
// view at 0x4000, 0x8000 and 0xC000 (pages 5, 2 and 0), a 128's 0-7.
constexpr uint8_t kPages48[3] = {5, 2, 0};
constexpr uint8_t kPages128[8] = {0, 1, 2, 3, 4, 5, 6, 7};

}  // namespace tmb

#endif  // TAMBERLIN_FRONTEND_GAME_START_H
