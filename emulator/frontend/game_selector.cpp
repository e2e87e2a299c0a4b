#include "frontend/game_selector.h"

#include "data/menu_art.h"
#include "frontend/game_directory.h"
#include "frontend/game_settings.h"
#include "frontend/menu.h"
#include "frontend/state_slots.h"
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

// Page in the low half, row in the high half: the word at GlobalsBlock 0x74.
uint32_t position() {
  const GlobalsBlock& g = globals();
  return g.page | static_cast<uint32_t>(g.row) << 16;
}

void setPosition(uint32_t p) {
  GlobalsBlock& g = globals();
  g.page = static_cast<uint16_t>(p);
  g.row = static_cast<uint16_t>(p >> 16);
}

uint32_t entriesOnPage() {
  const GlobalsBlock& g = globals();
  return g.page >= g.lastPage ? g.lastPageEntries : kPanelRows;
}

uint32_t entryAddress(uint32_t index) { return imageLayout().imageEnd + kRomEntrySize * index; }

// Appends n in decimal at `out`; returns the end.
char* appendNumber(char* out, uint32_t n) {
  char digits[10];
  uint32_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (count != 0) *out++ = digits[--count];
  return out;
}

// "Load New ROM", and "Load New ROM 2/3" on the second of three pages: a
// collection's list says it has more.
void drawTitle() {
  const GlobalsBlock& g = globals();
  char title[sizeof kTitle + 12];
  char* end = title;
  for (const char* c = kTitle; *c != 0; ++c) *end++ = *c;
  if (g.lastPage > 0) {
    *end++ = ' ';
    end = appendNumber(end, g.page + 1u);
    *end++ = '/';
    end = appendNumber(end, g.lastPage + 1u);
  }
  *end = 0;
  drawPanelTitle(title, kTitleIcon);
}

void drawList() {
  const GlobalsBlock& g = globals();
  drawTitle();
  const uint32_t rows = entriesOnPage();
  uint32_t r = 0;
  for (; r < rows && r < kPanelRows; ++r) {
    const uint32_t entry = entryAddress(g.page * kEntriesPerPage + r);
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
  GlobalsBlock& g = globals();
  showLayers(DISPCNT_BG2);
  g.selectorSavedPosition = position();
  g.selectorLoadedPosition = kNoneLoaded;
  loadPreviewRenderer();
  setStatusLineTopRow(kStatusLineJoinedRow);
}

// The backup holds the whole machine (a 128's packed): the game goes on
// where it was. When a 128's did not fit beside the two slots, the game
// starts again from its snapshot, as the StatusLine said when the selector
// opened.
void bringBackTheGame() {
  if (globals().backupMachine != kBackupLost && loadStateFrom(kSelectorBackupState)) {
    updateAyActive(false);
    return;
  }
  loadCurrentGame();
  drawStatusMessage(kRestarted);
}

void finishClosing() {
  GlobalsBlock& g = globals();
  hideLayers(DISPCNT_BG2);
  loadGameScreenRenderer();
  setStatusLineTopRow(kStatusLineMap);
  g.frontEndMode = kModeMenu;
  armMenuRepeat(kMenuKeys);
  if (g.selectorLoadedPosition == kNoneLoaded) {
    setPosition(g.selectorSavedPosition);
    bringBackTheGame();
    restoreGameSettings();
  }
}

void close() {
  GlobalsBlock& g = globals();
  g.frontEndMode = kModeSelectorClosing;
  setRowHighlight(g.row, false);
  redrawCurrentMenu();
}

void takeOrPreview() {
  GlobalsBlock& g = globals();
  // No entry under the cursor (an empty directory): nothing to load.
  if (g.entryCount == 0) return;
  const uint32_t here = position();
  // A tape game shows its loading screen first; the second A starts it.
  const bool take = static_cast<uint32_t>(g.selectorLoadedPosition) == here;
  if (take || !previewCurrentTape()) loadCurrentGame();
  drawStatusLine();
  if (static_cast<uint32_t>(g.selectorLoadedPosition) == here) {
    close();
  } else {
    g.selectorLoadedPosition = static_cast<int32_t>(here);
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
  const uint32_t count = globals().entryCount;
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
  GlobalsBlock& g = globals();
  const uint16_t keys = menuRepeatKeys(kSelectorKeys);
  if (keys == 0) return;
  if (keys & KEY_A) {
    takeOrPreview();
    return;
  }
  if (keys & KEY_B) {
    g.selectorLoadedPosition = kNoneLoaded;
    close();
    return;
  }

  const uint32_t oldRow = g.row, oldPage = g.page;
  if (keys & (KEY_L | KEY_R)) {
    if (g.entryCount == 0) return;
    const uint32_t to = initialJump(g.page * kEntriesPerPage + g.row, (keys & KEY_R) != 0);
    g.page = static_cast<uint16_t>(to / kEntriesPerPage);
    g.row = static_cast<uint16_t>(to % kEntriesPerPage);
    if (g.page != oldPage) drawList();
  } else if (keys & KEY_UP) {
    if (g.row > 0) {
      --g.row;
    } else if (g.page > 0) {  // on from the previous page's last row
      --g.page;
      g.row = static_cast<uint16_t>(entriesOnPage() - 1);
      drawList();
    }
  } else {
    const uint32_t rows = entriesOnPage();
    if ((keys & KEY_DOWN) && g.row + 1u < rows) {
      ++g.row;
    } else if ((keys & KEY_DOWN) && !(keys & KEY_RIGHT) && g.page < g.lastPage) {  // on to the next page
      ++g.page;
      g.row = 0;
      drawList();
    }
    if (keys & KEY_RIGHT) {
      if (g.page < g.lastPage) {
        ++g.page;
        const uint32_t last = entriesOnPage();
        if (last > 0 && g.row >= last) g.row = static_cast<uint16_t>(last - 1);
        drawList();
      }
    } else if (keys & KEY_LEFT) {
      if (g.page > 0) {
        --g.page;
        drawList();
      }
    }
  }
  if (g.row != oldRow || g.page != oldPage) {
    setRowHighlight(oldRow, false);
    setRowHighlight(g.row, true);
  }
}

}  // namespace

void openSelector() {
  GlobalsBlock& g = globals();
  g.frontEndMode = kModeSelectorOpening;
  g.selectorSlideStep = 0;
  // The row selected in the menu on top of the MenuStack: entry = menu, row.
  const uint32_t menuRow = *at<const uint32_t>(g.menuStack + 4);
  setRowHighlight(menuRow, false);
  drawList();
  setRowHighlight(g.row, true);
  if (!saveStateIn(kSelectorBackupState)) drawStatusMessage(kNoBackup);
  keepGameSettings();
}

void selectorFrame(uint8_t mode) {
  GlobalsBlock& g = globals();
  switch (mode) {
    case kModeSelectorOpening: {
      const uint32_t step = g.selectorSlideStep;
      if (step == 0) beginOpening();
      slideTo(step < kSlideSteps ? step : kSlideSteps - 1);
      g.selectorSlideStep = static_cast<uint8_t>(step + 1);
      if (g.selectorSlideStep >= kSlideSteps) {
        g.selectorSlideStep = kSlideSteps;
        g.frontEndMode = kModeSelector;
        armMenuRepeat(kSelectorKeys);
      }
      break;
    }
    case kModeSelector:
      openFrame();
      break;
    case kModeSelectorClosing: {
      uint32_t step = g.selectorSlideStep;
      step = step > kSlideSteps ? kSlideSteps - 1 : (step > 0 ? step - 1 : 0);
      g.selectorSlideStep = static_cast<uint8_t>(step);
      slideTo(step);
      if (step == 0) finishClosing();
      break;
    }
    default:
      break;
  }
}

}  // namespace tmb
