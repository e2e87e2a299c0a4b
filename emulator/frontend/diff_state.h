// The difference form of a SavedState ("DiffState"): each page of the machine
// against the same page of the game's start on the cartridge
// (frontend/game_start.h), which a load puts in place again first
// (system/state_diff.h). Resume's record takes this form, and so does the
// SRAM slot's state of a directory game, so a 128's state fits there.
// Numbers little-endian:
//   0    signature "TamberlinDif"
//   12   the game's name and its NUL (32)             as in every SavedState
//   44   the kept globals (92), the format's version   as in every SavedState
//   136  machine, port 0x7FFD, the sound chip's selected register, 0
//   140  the sound chip's registers 0-15
//   156  the tape part (64)
//   220  1 once the state is whole (written last; 0 while it is written)
//   221  the start's kind (StartKind), 222 the page count (3 or 8), 223 0
//   224  the game's directory index (4)
//   228  its directory entry as the cartridge has it (32)
//   260  checksum of the start's pages (4)
//   264  each page's stream size, 2 bytes each, in kPages48 / kPages128 order
//   280  the state's size (4)
//   284  checksum of bytes 12 to the end but 220 and these four (4)
//   288  the page streams
#ifndef TAMBERLIN_FRONTEND_DIFF_STATE_H
#define TAMBERLIN_FRONTEND_DIFF_STATE_H

#include <stdint.h>

namespace tmb {

constexpr char kDiffSignature[] = "TamberlinDif";
constexpr uint32_t kDiffMachineOffset = 136;
constexpr uint32_t kDiffAyOffset = 140;
constexpr uint32_t kDiffTapeOffset = 156;
constexpr uint32_t kDiffSealedOffset = 220;
constexpr uint32_t kDiffKindOffset = 221;
constexpr uint32_t kDiffPageCountOffset = 222;
constexpr uint32_t kDiffIndexOffset = 224;
constexpr uint32_t kDiffEntryOffset = 228;
constexpr uint32_t kDiffStartSumOffset = 260;
constexpr uint32_t kDiffPageSizesOffset = 264;
constexpr uint32_t kDiffSizeOffset = 280;
constexpr uint32_t kDiffChecksumOffset = 284;
constexpr uint32_t kDiffPagesOffset = 288;

// What the check of a DiffState found.
enum class DiffStateCheck : uint8_t {
  kIntact,
  kNone,        // no signature: nothing was ever written there
  kCutShort,    // its writing did not end (the GBA was switched off)
  kNewer,       // a later build's format
  kDamaged,     // sizes or checksum do not hold, or a page's stream is bad
};


// The whole check of the DiffState at `at`, which must end by `limit`;
// `reason` (40 bytes) gets the words a StatusLine shows for a refusal,
// naming the page and what is wrong with it.
DiffStateCheck checkDiffState(uint32_t at, uint32_t limit, char reason[40]);

bool diffSignatureAt(uint32_t at);
// The state's size as its header gives it (checked or not).
uint32_t diffStateSize(uint32_t at);

// Writes the running machine's DiffState at `at` (at most `capacity` bytes)
// against the start of the directory game `index`. Returns its size; 0 when
// it does not fit (`needed` then gets what it needs, or more than `capacity`
// when it was not measured to the end) or the machine has no buffer to
// compare in. With `measureFirst` nothing at `at` is written unless it fits.
uint32_t saveDiffState(uint32_t at, uint32_t capacity, uint32_t index, bool measureFirst, uint32_t* needed);

// The directory index of the intact state's game when this cartridge holds
// that very game there; else -1.
int32_t diffStateGame(uint32_t at);

// Puts the intact DiffState at `at` into the machine over the start of its
// game (directory index `index`). `keepControls`: the ControlMap in force
// stays (Resume: the game's settings are newer than the state); else the
// state's comes back. False when the start's pages are not those the state
// was saved against: the machine then holds no game and must start one.
bool loadDiffState(uint32_t at, uint32_t index, bool keepControls);

// Marks the state as none (no note, no load).
void forgetDiffState(uint32_t at);

}  // namespace tmb

#endif  // TAMBERLIN_FRONTEND_DIFF_STATE_H
