#include "frontend/game_selector.h"

#include "data/menu_art.h"
#include "frontend/front_end_state.h"
#include "frontend/game_directory.h"
#include "frontend/game_settings.h"
#include "frontend/menu.h"
#include "frontend/resume.h"
#include "frontend/state_slots.h"
#include "frontend/text_renderer.h"
#include "gba/memory.h"
#include "gba/io.h"
#include "machine/paging.h"
#include "machine/port_writes.h"
#include "machine/screen.h"
#include "system/globals.h"
#include "system/image_layout.h"
#include "system/memory_map.h"

namespace tmb {

using namespace gba;

namespace {

constexpr char kTitle[] = "Load New ROM";
constexpr char kPagedTitle[] = "Load ROM";
constexpr uint8_t kTitleIcon = 2;
constexpr char kBlankRow[] = " ";
constexpr uint32_t kPanelRows = 10;
constexpr int32_t kNoneLoaded = -1;
constexpr uint16_t kSelectorKeys = KEY_A | KEY_B | KEY_RIGHT | KEY_LEFT | KEY_UP | KEY_DOWN | KEY_L | KEY_R;

// BG2 scroll of the preview panel per slide step; window 0 follows its top edge.
constexpr uint32_t kSlideSteps = 32;
constexpr uint8_t kPanelSlide[kSlideSteps] = {120, 125, 130, 135, 140, 145, 150, 155, 159, 164, 169,
                                               173, 177, 181, 185, 189, 193, 196, 200, 203, 206, 208,
                                               211, 213, 215, 217, 219, 220, 221, 222, 223, 224};
constexpr uint32_t kWindowBottom = 136;

constexpr char kNoBackup[] = "Too big to keep: B restarts";
constexpr char kRestarted[] = "Restarted: no room to keep it";

// The StatusLine frame's top row: joined to the preview panel while the
// selector is open, the plain one from the StatusLine map otherwise.
void setStatusLineTopRow(const uint16_t* entries) {
  // VRAM takes no byte writes.
  volatile uint16_t* map = at<volatile uint16_t>(kStatusLineMapBase);
  for (uint32_t i = 0; i < kStatusLineJoinedRowEntries; ++i) map[i] = entries[i];
}

// Page in the low half, row in the high half: the word at FrontEndState::page.
uint32_t position() {
  const FrontEndState& f = frontEnd();
  return f.page | static_cast<uint32_t>(f.row) << 16;
}

void setPosition(uint32_t p) {
  FrontEndState& f = frontEnd();
  f.page = static_cast<uint16_t>(p);
  f.row = static_cast<uint16_t>(p >> 16);
}

uint32_t entriesOnPage() {
  const FrontEndState& f = frontEnd();
  return f.page >= f.lastPage ? f.lastPageEntries : kPanelRows;
}

uint32_t entryAddress(uint32_t index) { return imageLayout().imageEnd + kRomEntrySize * index; }

// "Load New ROM", and "Load ROM 2/3" on the second of three pages: a
// collection's list says it has more (the longer title with its pages would
// run under the panel's stripe).
void drawTitle() {
  const FrontEndState& f = frontEnd();
  if (f.lastPage == 0) {
    drawPanelTitle(kTitle, kTitleIcon);
    return;
  }
  char title[sizeof kPagedTitle + 12];
  char* end = title;
  for (const char* c = kPagedTitle; *c != 0; ++c) *end++ = *c;
  *end++ = ' ';
  end = appendDecimal(end, f.page + 1u);
  *end++ = '/';
  end = appendDecimal(end, f.lastPage + 1u);
  *end = 0;
  drawPanelTitle(title, kTitleIcon);
}

void drawList() {
  const FrontEndState& f = frontEnd();
  drawTitle();
  const uint32_t rows = entriesOnPage();
  uint32_t r = 0;
  for (; r < rows && r < kPanelRows; ++r) {
    const uint32_t entry = entryAddress(f.page * kEntriesPerPage + r);
    const char* name = at<const char>(entry);
    if (*name == 0) break;
    drawPanelRow(r, name);
  }
  for (; r < kPanelRows; ++r) drawPanelRow(r, kBlankRow);
}

void slideTo(uint32_t step) {
  const uint32_t t = kPanelSlide[step];
  setLayerScrollY(2, static_cast<uint16_t>(t));
  setWindow0Vertical(static_cast<uint16_t>((256 - t) * 256 + kWindowBottom));
}

void beginOpening() {
  FrontEndState& f = frontEnd();
  showLayers(DISPCNT_BG2);
  f.selectorSavedPosition = position();
  f.selectorLoadedPosition = kNoneLoaded;
  loadPreviewRenderer();
  setStatusLineTopRow(kStatusLineJoinedRow);
}

// The backup holds the whole machine (a 128's packed): the game goes on
// where it was. When a 128's did not fit beside the two slots, the game
// starts again from its snapshot, as the StatusLine said when the selector
// opened.
void bringBackTheGame() {
  if (frontEnd().backupMachine != kBackupLost && loadStateFrom(kSelectorBackupState)) {
    updateAyActive(false);
    return;
  }
  loadCurrentGame();
  drawStatusMessage(kRestarted);
}

void finishClosing() {
  GlobalsBlock& g = globals();
  FrontEndState& f = frontEnd();
  hideLayers(DISPCNT_BG2);
  loadGameScreenRenderer();
  setStatusLineTopRow(kStatusLineMap);
  g.frontEndMode = kModeMenu;
  armMenuRepeat(kMenuKeys);
  if (f.selectorLoadedPosition == kNoneLoaded) {
    setPosition(f.selectorSavedPosition);
    bringBackTheGame();
    restoreGameSettings();
  }
}

void close() {
  GlobalsBlock& g = globals();
  g.frontEndMode = kModeSelectorClosing;
  setRowHighlight(frontEnd().row, false);
  redrawCurrentMenu();
}

void takeOrPreview() {
  FrontEndState& f = frontEnd();
  // No entry under the cursor (an empty directory): nothing to load.
  if (f.entryCount == 0) return;
  const uint32_t here = position();
  // A tape game shows its loading screen first; the second A starts it.
  const bool take = static_cast<uint32_t>(f.selectorLoadedPosition) == here;
  if (take || !previewCurrentTape()) {
    forgetResume();  // what Resume holds is no longer what runs
    loadCurrentGame();
  }
  drawStatusLine();
  if (static_cast<uint32_t>(f.selectorLoadedPosition) == here) {
    close();
  } else {
    f.selectorLoadedPosition = static_cast<int32_t>(here);
  }
}

// The name's first letter, capitals and small letters alike.
char initialOf(uint32_t index) {
  const char c = *at<const char>(entryAddress(index));
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The first entry of the run of names with the initial of `index`.
uint32_t runStart(uint32_t index) {
  const char c = initialOf(index);
  while (index > 0 && initialOf(index - 1) == c) --index;
  return index;
}

// R: the next name with another initial; L: the first name with this
// initial, or, there already, the first with the initial before it.
uint32_t initialJump(uint32_t index, bool forward) {
  const uint32_t count = frontEnd().entryCount;
  if (forward) {
    const char c = initialOf(index);
    uint32_t next = index + 1;
    while (next < count && initialOf(next) == c) ++next;
    return next < count ? next : index;
  }
  const uint32_t start = runStart(index);
  return start != index || index == 0 ? start : runStart(index - 1);
}

void openFrame() {
  FrontEndState& f = frontEnd();
  const uint16_t keys = menuRepeatKeys(kSelectorKeys);
  if (keys == 0) return;
  if (keys & KEY_A) {
    takeOrPreview();
    return;
  }
  if (keys & KEY_B) {
    f.selectorLoadedPosition = kNoneLoaded;
    close();
    return;
  }

  const uint32_t oldRow = f.row, oldPage = f.page;
  if (keys & (KEY_L | KEY_R)) {
    if (f.entryCount == 0) return;
    const uint32_t to = initialJump(f.page * kEntriesPerPage + f.row, (keys & KEY_R) != 0);
    f.page = static_cast<uint16_t>(to / kEntriesPerPage);
    f.row = static_cast<uint16_t>(to % kEntriesPerPage);
    if (f.page != oldPage) drawList();
  } else if (keys & KEY_UP) {
    if (f.row > 0) {
      --f.row;
    } else if (f.page > 0) {  // on from the previous page's last row
      --f.page;
      f.row = static_cast<uint16_t>(entriesOnPage() - 1);
      drawList();
    }
  } else {
    const uint32_t rows = entriesOnPage();
    if ((keys & KEY_DOWN) && f.row + 1u < rows) {
      ++f.row;
    } else if ((keys & KEY_DOWN) && !(keys & KEY_RIGHT) && f.page < f.lastPage) {  // on to the next page
      ++f.page;
      f.row = 0;
      drawList();
    }
    if (keys & KEY_RIGHT) {
      if (f.page < f.lastPage) {
        ++f.page;
        const uint32_t last = entriesOnPage();
        if (last > 0 && f.row >= last) f.row = static_cast<uint16_t>(last - 1);
        drawList();
      }
    } else if (keys & KEY_LEFT) {
      if (f.page > 0) {
        --f.page;
        drawList();
      }
    }
  }
  if (f.row != oldRow || f.page != oldPage) {
    setRowHighlight(oldRow, false);
    setRowHighlight(f.row, true);
  }
}

}  // namespace

void openSelector() {
  GlobalsBlock& g = globals();
  FrontEndState& f = frontEnd();
  g.frontEndMode = kModeSelectorOpening;
  f.selectorSlideStep = 0;
  // The row selected in the menu on top of the MenuStack: entry = menu, row.
  const uint32_t menuRow = *at<const uint32_t>(f.menuStack + 4);
  setRowHighlight(menuRow, false);
  drawList();
  setRowHighlight(f.row, true);
  if (!saveStateIn(kSelectorBackupState)) drawStatusMessage(kNoBackup);
  keepGameSettings();
}

void selectorFrame(uint8_t mode) {
  GlobalsBlock& g = globals();
  FrontEndState& f = frontEnd();
  switch (mode) {
    case kModeSelectorOpening: {
      const uint32_t step = f.selectorSlideStep;
      if (step == 0) beginOpening();
      slideTo(step < kSlideSteps ? step : kSlideSteps - 1);
      f.selectorSlideStep = static_cast<uint8_t>(step + 1);
      if (f.selectorSlideStep >= kSlideSteps) {
        f.selectorSlideStep = kSlideSteps;
        g.frontEndMode = kModeSelector;
        armMenuRepeat(kSelectorKeys);
      }
      break;
    }
    case kModeSelector:
      openFrame();
      break;
    case kModeSelectorClosing: {
      uint32_t step = f.selectorSlideStep;
      step = step > kSlideSteps ? kSlideSteps - 1 : (step > 0 ? step - 1 : 0);
      f.selectorSlideStep = static_cast<uint8_t>(step);
      slideTo(step);
      if (step == 0) finishClosing();
      break;
    }
    default:
      break;
  }
}

}  // namespace tmb
