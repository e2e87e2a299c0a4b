// "Resume": when the menu opens and before the GBA sleeps, the running game's
// state goes to SRAM with its identity on this cartridge; at the next
// power-on the cartridge skips the intro and the menu and goes on with it.
//
// The state is kept in the difference form (system/state_diff.h): each page
// of the machine against the same page of the game's start on the cartridge
// (frontend/game_start.h), which a load puts in place again first. The form
// ("DiffState"), numbers little-endian:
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
// It lies at a fixed place: kResume64K or kResume32K (system/memory_map.h).
#ifndef TAMBERLIN_FRONTEND_RESUME_H
#define TAMBERLIN_FRONTEND_RESUME_H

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

// Where the record lies on this SRAM (by its size).
uint32_t resumePlace();
uint32_t resumePlaceEnd();

// The menu opens or the GBA goes to sleep: with "Resume" on, the running
// directory game's state is written (a Pogoshell start has no directory).
// A state that does not fit leaves no record and says so on the StatusLine.
void writeResume();

// At power-on, once the settings and the directory are read: with "Resume"
// on and an intact record of a game on this cartridge, that game goes on
// where it was; true then. A damaged record is ignored and noted for
// showResumeNote.
bool resumeAtBoot();

// FrontEndState::resumeNote: a damaged record was ignored at power-on; the
// menu opening over the first game (which has not been played yet).
constexpr uint8_t kResumeNoteDamaged = 1;
constexpr uint8_t kResumeNoteFirstMenu = 2;

// The note of a damaged record, on the StatusLine of the menu that opens over
// the first game (it stays until drawStatusLine).
void showResumeNote();

// "Reset Emulator", "Reset ROM" or another game taken from the selector: the
// record no longer holds what runs, so the next power-on starts afresh. With
// Resume off nothing is written.
void forgetResume();

}  // namespace tmb

#endif  // TAMBERLIN_FRONTEND_RESUME_H
