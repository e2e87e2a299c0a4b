// The front end's own state: the menu's, the game selector's and the
// intro's, in a block of EWRAM of its own (system/memory_map.h,
// kFrontEndState) rather than in the GlobalsBlock beside the core's. The
// boot clears it; no saved state holds it.
#ifndef TAMBERLIN_FRONTEND_FRONT_END_STATE_H
#define TAMBERLIN_FRONTEND_FRONT_END_STATE_H

#include <stddef.h>
#include <stdint.h>

#include "gba/memory.h"
#include "system/memory_map.h"

namespace tmb {

struct FrontEndState {
  // The menu.
  uint32_t menuStack;      // the MenuStack's top entry (frontend/menu.h)
  uint8_t keyRepeat;       // frames until a held key repeats
  uint8_t menuSlideStep;   // the panel's slide, in and out
  uint8_t valueGlyphs[16];  // the value shown in a choice row, as glyphs
  // The game selector.
  uint8_t selectorSlideStep;
  uint8_t backupMachine;   // the machine the selector's backup was saved from; 0xFF: no room
  uint32_t selectorSavedPosition;  // the position (page, row) when it opened
  int32_t selectorLoadedPosition;  // the position of the game A previewed or took; -1: none
  uint16_t page;           // the position: its page in the low half of the word, its row in the
  uint16_t row;            // high half (game_selector.cpp)
  uint16_t entryCount;     // the directory's games (game_directory.h)
  uint16_t lastPage;
  uint16_t lastPageEntries;
  uint8_t resumeNote;      // kResumeNote bits (frontend/resume.h)
  uint8_t reserved;
  // The intro.
  uint32_t introCountdown;  // its frames left; 0 once it has ended
};
static_assert(offsetof(FrontEndState, row) == offsetof(FrontEndState, page) + 2 &&
                  offsetof(FrontEndState, page) % 4 == 0,
              "the position is one word: page, then row");
static_assert(sizeof(FrontEndState) <= kFrontEndStateSize, "the front end's state fits its block");
static_assert(offsetof(FrontEndState, resumeNote) == 0x2A, "Resume's note at EWRAM 0x020129EA (README)");

inline FrontEndState& frontEnd() { return *gba::at<FrontEndState>(kFrontEndState); }

}  // namespace tmb

#endif  // TAMBERLIN_FRONTEND_FRONT_END_STATE_H
