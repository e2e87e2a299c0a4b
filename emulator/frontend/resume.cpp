#include "frontend/resume.h"

#include "frontend/front_end_state.h"
#include "frontend/game_directory.h"
#include "frontend/game_settings.h"
#include "frontend/menu.h"
#include "frontend/packed_state.h"
#include "frontend/text_renderer.h"
#include "gba/memory.h"
#include "layout/rom_entry.h"
#include "system/globals.h"
#include "system/image_layout.h"
#include "system/memory_map.h"
#include "system/settings.h"

namespace tmb {

namespace {

// `text` into `out` (40 bytes with the NUL).
void message(char out[40], const char* text) { copyText(out, 40, text); }

RunningGame& running() { return gba::at<GameSettingsState>(kGameSettingsState)->running; }

// What the SRAM slot's state covers from kSramStateSlot, as far as can be told:
// a state whose size is not known covers it all.
uint32_t sramSlotEnd() {
  if (diffSignatureAt(kSramStateSlot)) {
    const uint32_t size = diffStateSize(kSramStateSlot);
    return size <= kSramStateSlotEnd - kSramStateSlot ? kSramStateSlot + size : kSramStateSlotEnd;
  }
  if (packedSignatureAt(kSramStateSlot)) {
    const uint32_t size = packedStateSize(kSramStateSlot, kSramStateSlotEnd, kPackedInSram);
    return size != 0 ? kSramStateSlot + size : kSramStateSlotEnd;
  }
  return signatureAt(kSramStateSlot) ? kSramStateSlotEnd : kSramStateSlot;
}

// Whether the record may be written where it goes, without a byte of what
// the SRAM holds for the slot or the per-game settings.
bool roomForResume(char why[40]) {
  if (diffSignatureAt(resumePlace())) return true;  // ours already
  if (sramIs64K()) {
    if (sramSlotEnd() <= kResume64K) return true;
    message(why, "Resume: SRAM slot is full");
    return false;
  }
  if (!gameRecordsReach(kResume32K)) return true;
  message(why, "Resume: game settings there");
  return false;
}

}  // namespace

uint32_t resumePlace() { return sramIs64K() ? kResume64K : kResume32K; }
uint32_t resumePlaceEnd() { return sramIs64K() ? kResume64KEnd : kResume32KEnd; }

void writeResume() {
  GlobalsBlock& g = globals();
  FrontEndState& f = frontEnd();
  const uint8_t mode = g.frontEndMode;
  // The menu over the first game at power-on: nothing played yet to go on with.
  // Cleared with Resume off too, or turning it on would skip the next opening.
  const bool firstMenu = (f.resumeNote & kResumeNoteFirstMenu) != 0;
  f.resumeNote &= static_cast<uint8_t>(~kResumeNoteFirstMenu);
  if (firstMenu && mode == kModeMenuOpening) return;
  if (!g.resume || g.pogoSnapshot != 0) return;
  if (mode != kModeRunning && mode != kModeMenuOpening && mode != kModeMenu && mode != kModeMenuClosing) return;
  const uint32_t entry = running().entry;
  const uint32_t imageEnd = imageLayout().imageEnd;
  if (entry < imageEnd || (entry - imageEnd) % kRomEntrySize != 0) return;
  if ((entry - imageEnd) / kRomEntrySize >= f.entryCount) return;
  char why[40];
  if (!roomForResume(why)) {
    drawStatusMessage(why);
    return;
  }
  const uint32_t at = resumePlace();
  uint32_t needed = 0;
  if (saveDiffState(at, resumePlaceEnd() - at, (entry - imageEnd) / kRomEntrySize, false, &needed) == 0 && needed != 0) {
    char text[40] = "Too big to resume: ";
    char* end = appendDecimal(text + 19, (needed - 1) / 1024);
    end[0] = '+';
    end[1] = ' ';
    end[2] = 'K';
    end[3] = 'B';
    end[4] = 0;
    drawStatusMessage(text);
  }
}

bool resumeAtBoot() {
  GlobalsBlock& g = globals();
  if (!g.resume || g.pogoSnapshot != 0) return false;
  const uint32_t at = resumePlace();
  char reason[40];
  const DiffStateCheck check = checkDiffState(at, resumePlaceEnd(), reason);
  if (check == DiffStateCheck::kNone) return false;
  if (check != DiffStateCheck::kIntact) {
    frontEnd().resumeNote |= kResumeNoteDamaged;
    return false;
  }
  const int32_t index = diffStateGame(at);
  if (index < 0) return false;  // a record of another cartridge: it starts as ever
  takeDirectoryEntry(static_cast<uint32_t>(index));
  if (!loadDiffState(at, static_cast<uint32_t>(index), true)) return false;
  g.frontEndMode = kModeRunning;
  return true;
}

void showResumeNote() {
  FrontEndState& f = frontEnd();
  if ((f.resumeNote & kResumeNoteDamaged) == 0) return;
  f.resumeNote &= static_cast<uint8_t>(~kResumeNoteDamaged);
  char reason[40];
  checkDiffState(resumePlace(), resumePlaceEnd(), reason);
  drawStatusMessage(reason);
}

void forgetResume() {
  if (!globals().resume) return;  // off: nothing is written
  forgetDiffState(resumePlace());
}

}  // namespace tmb
