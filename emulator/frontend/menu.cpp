/*
 * Runs the in-game menu as a stack of MenuTree menus kept in memory from kMenuStack up to
 * kNameBuffer, drawn into a tile panel whose map cells carry each row's indicator tile and palette
 * bank. menuFrame dispatches by mode. The opening slide redraws the panel while it is off screen
 * and scrolls three background layers in over 32 frames. The open mode reads A, B, Up and Down
 * through a shared auto-repeat and acts on the highlighted item. The closing slide scrolls the
 * layers back and stores the settings. Each item names a byte or number in memory to change, a
 * menu to push, or a RoutineId whose kRoutines entry runs.
 */
#include "frontend/menu.h"

#include "data/menu_art.h"
#include "frontend/cheats.h"
#include "frontend/exit_to_pogoshell.h"
#include "frontend/front_end_state.h"
#include "frontend/game_directory.h"
#include "frontend/game_selector.h"
#include "frontend/game_settings.h"
#include "frontend/menu_tree.h"
#include "frontend/resume.h"
#include "frontend/saved_tape.h"
#include "frontend/state_slots.h"
#include "frontend/tape_menu.h"
#include "frontend/text_renderer.h"
#include "gba/io.h"
#include "input/button_actions.h"
#include "input/control_menu_data.h"
#include "input/virtual_keyboard.h"
#include "machine/port_writes.h"
#include "machine/sound.h"
#include "machine/tape/tape_deck.h"
#include "machine/video.h"
#include "system/globals.h"
#include "system/memory_map.h"
#include "system/restart.h"
#include "system/settings.h"

namespace tmb {

using namespace gba;

namespace {

// Panel text strips (tile data) and the panel map's cells.
constexpr uint32_t kTitleTiles = kMenuTileBase + 200 * 32;
// Each row's text strip is 16 tiles of 32 bytes (4 bits a pixel) starting at tile 216, so row 2's
// strip begins at kMenuTileBase + 216*32 + 2*512.
constexpr uint32_t kRowTiles = kMenuTileBase + 216 * 32;
constexpr uint32_t kRowStride = 16 * 32;
constexpr uint32_t kValueTiles = 8 * 32;  // values and key labels start 64 pixels into the row
constexpr uint32_t kTextTiles = 15;
constexpr uint32_t kValueTextTiles = 4;
// A slot row redrawn on its own covers only its first 10 tiles, where a full redraw of the menu
// covers 15.
constexpr uint32_t kSlotRedrawTiles = 10;
// The StatusLine's "ROM:" label takes 3 tiles from tile 384 and the game name 16 tiles from tile
// 387, so kStatusTiles spans both and a status message replaces the label as well.
constexpr uint32_t kStatusLabelTiles = kMenuTileBase + 384 * 32;
constexpr uint32_t kStatusNameTiles = kMenuTileBase + 387 * 32;
constexpr uint32_t kStatusTiles = 3 + 16;

constexpr uint32_t kMapColumns = 32;
constexpr uint32_t kFirstRowLine = 4;
constexpr uint32_t kHighlightColumn = 2;
constexpr uint32_t kHighlightColumns = 16;
constexpr uint32_t kIndicatorColumn = 4;
constexpr uint32_t kIconLine = 1;
constexpr uint32_t kIconColumn = 3;

// Icon n uses tiles 72+2n and 73+2n on its top line and the same tiles 32 further on below, so
// icon 5 gives 82, 83, 114 and 115.
constexpr uint16_t kIconTopTile = 72;
constexpr uint16_t kIconBottomTile = 104;
constexpr uint16_t kHighlightBank = 1;
constexpr uint16_t kIconBank = 2;

// Frames between repeats of a held menu key; number and key rows replace this count with their own
// after each change.
constexpr uint8_t kKeyRepeatFrames = 24;
constexpr uint8_t kValueRepeatFrames = kRedefineRepeatFrames;

constexpr uint32_t kSlideSteps = 32;

// Opening runs these forwards, closing backwards.
constexpr uint8_t kPanelSlide[kSlideSteps] = {164, 157, 148, 140, 132, 126, 118, 110, 102, 96, 88,
                                              82,  76,  68,  62,  56,  50,  46,  40,  36,  30, 26,
                                              22,  20,  16,  14,  10,  8,   8,   6,   4,   4};
// Horizontal scroll of the status layer, from -192 on the first opening step to 0 when open, while
// the panel's vertical scroll goes from 164 to 4.
constexpr int16_t kStatusSlide[kSlideSteps] = {-192, -183, -173, -164, -155, -146, -137, -128, -119, -111, -102,
                                               -94,  -86,  -79,  -71,  -64,  -57,  -51,  -45,  -39,  -34,  -28,
                                               -24,  -19,  -16,  -12,  -9,   -6,   -4,   -3,   -1,   0};
// The keyboard leaves by the nearer edge: up from the top corners; from the
// bottom corners the same distances downwards from 128.
constexpr uint8_t kKeyboardSlide[kSlideSteps] = {0,  2,  3,  5,  6,  8,  9,  11, 12, 14, 15,
                                                 16, 18, 19, 20, 21, 22, 24, 25, 26, 26, 27,
                                                 28, 29, 29, 30, 30, 31, 31, 31, 32, 32};
// A bottom corner's keyboard scrolls from 128 at step 0 to 96 at step 31; any other setting,
// including 0, scrolls from 0 to 32.
constexpr uint16_t kKeyboardBottom = 128;

// One level of the menu stack; frontEnd().menuStack holds the address of the top entry, and
// entries sit 8 bytes apart above the sentinel at kMenuStack.
struct MenuStackEntry {
  uint32_t menu;  // MenuId; 0 in the sentinel
  // The highlighted row of this menu, kept while a submenu is open so that back() returns to it.
  uint32_t row;
};
static_assert(sizeof(MenuStackEntry) == 8, "MenuStack entries are 8 bytes");
// The stack's room ends where the NameBuffer begins.
constexpr uint32_t kMenuStackEnd = kNameBuffer;

// ---- the MenuStack and the tree ---------------------------------------------

MenuStackEntry& top() { return *at<MenuStackEntry>(frontEnd().menuStack); }

// Most menus come straight from MenuTree; the cheat database and both tape menus come from their
// builders, and the two main menus are swapped for their variants with a Tape row when a tape or
// saved tape is present.
const MenuHeader* currentMenu() {
  uint32_t id = top().menu;
  if (id == kCheatDatabaseMenu) return cheatDatabaseMenu();
  if (id == kTapeMenu || id == kTapeBlocksMenu) return tapeMenu(id);
  // A game that SAVEd has the Tape menu for its saved tape, a tape in the deck or not.
  if ((tapeDeck().image != 0 || savedTapeOffered()) && id == kMainMenu) id = kTapeMainMenu;
  if (tapeDeck().image != 0 && id == kPogoshellMainMenu) id = kTapePogoshellMainMenu;
  // kNoMenu and ids at or past kMenuCount fall back to the standalone main menu.
  return MenuTree[id != kNoMenu && id < kMenuCount ? id : uint32_t{kMainMenu}];
}

// First byte of item `row`: 0 past the last item (the terminating word).
uint8_t firstTextByte(const MenuHeader* menu, uint32_t row) {
  // Relies on each menu being laid out as its header, its items and a zero word: for a 3-item
  // menu, row 3 lands on that zero word. An item whose text began with NUL would read as the end
  // of the list.
  return reinterpret_cast<const uint8_t*>(menu)[sizeof(MenuHeader) + row * sizeof(MenuItem)];
}

// Item targets are absolute addresses (a GlobalsBlock field or cheat state), read either as a byte
// or as a signed 16-bit number.
uint8_t& byteVariable(const MenuItem& item) { return *at<uint8_t>(item.target); }
int16_t& numberVariable(const MenuItem& item) { return *at<int16_t>(item.target); }

// ---- routines ---------------------------------------------------------------

void back();

// Routines take one argument; only slot rows pass one, their slot address, and every other caller
// here passes 0.
void resetRom(uint32_t) {
  rememberGameSettings();  // the load applies the game's settings: changes made so far stay
  forgetResume();
  loadCurrentGame();
  // The load may change the game's name, so the StatusLine is drawn again from kNameBuffer
  // afterwards.
  drawStatusLine();
}

void resetEmulator(uint32_t) {
  saveSettings(rememberGameSettings());
  forgetResume();  // a reset asks for a fresh start, now and at the next power-on
  restartEmulator();
}

void leaveForPogoshell(uint32_t) { exitToPogoshell(); }
void videoMode(uint32_t) { applyVideoMode(); }
void customMode(uint32_t) { configureCustom(); }
void customGeometry(uint32_t) { applyCustomGeometry(); }
void colours(uint32_t) { applyGeometry(); }
void scanlines(uint32_t) { applyScanlines(); }
void audio(uint32_t) {
  applyAudioSetting();
  updateAyActive(false);
}

// Copies the preset's kButtonCount control bytes into the control map, then leaves Quick Redefine,
// where back() draws the controls' text for the new mapping.
void quickPreset(const QuickPreset& preset) {
  uint8_t* map = globals().controlMap;
  for (uint32_t i = 0; i < kButtonCount; ++i) map[i] = preset.controlMap[i];
  back();
}
void quickKempston(uint32_t) { quickPreset(QuickPresets[0]); }
void quickCursor(uint32_t) { quickPreset(QuickPresets[1]); }
void quickAuto(uint32_t) {
  chooseAutoControls();
  back();
}
// The Control Menu and its own menus show how the controls were set.
void controlEntered(uint32_t) { drawStatusMessage(controlsText()); }

// The poke rows' routine: adjustNumber has already drawn the unclamped value, so the row is drawn
// again once clamped.
void pokeValues(uint32_t) {
  clampPoke();
  redrawHighlightedRow();
}
void pokeNow(uint32_t) { insertPoke(); }
// Entered before it was built: drawn again now that it holds the running game's cheats.
void openCheatDatabase(uint32_t) {
  buildCheatDatabase();
  redrawCurrentMenu();
}
// The ticked row is the highlighted one, read from the stack because routines are given no row.
void cheatRow(uint32_t) { cheatTicked(top().row); }
void forgetGame(uint32_t) { forgetGameSettings(); }

// In RoutineId order.
void (*const kRoutines[kRoutineCount])(uint32_t) = {
    nullptr,
    resetRom,
    resetEmulator,
    leaveForPogoshell,
    videoMode,
    customMode,
    customGeometry,
    colours,
    scanlines,
    audio,
    quickKempston,
    quickCursor,
    saveState,
    loadState,
    tapePlayStop,
    tapeRewind,
    tapeChooseBlock,
    tapeMoreBlocks,
    tapeBlocksEntered,
    pokeValues,
    pokeNow,
    openCheatDatabase,
    cheatRow,
    forgetGame,
    tapeStartChoice,
    quickAuto,
    controlEntered,
    tapeNextTape,
    savedTapeChoice,
    clearSavedTape,
};

// Ignores kNoRoutine and any id at or past kRoutineCount, so items without a routine need no check
// where they are activated.
void runRoutine(uint32_t id, uint32_t argument) {
  if (id != kNoRoutine && id < kRoutineCount) kRoutines[id](argument);
}

// ---- drawing ----------------------------------------------------------------

volatile uint16_t& mapEntry(uint32_t line, uint32_t column) {
  return *at<volatile uint16_t>(kMenuPanelMapBase + 2 * (line * kMapColumns + column));
}

uint32_t rowTiles(uint32_t row) { return kRowTiles + row * kRowStride; }

void setIndicator(uint32_t row, uint16_t tile, uint16_t bank) {
  // The bank goes into bits 12-15; drawItemRow passes 0 and leaves the highlight to be set
  // afterwards.
  mapEntry(kFirstRowLine + row, kIndicatorColumn) = static_cast<uint16_t>(tile | bank << 12);
}

// A choice row is ticked when its setting equals its row index, which menu_tree.cpp checks for
// every choice menu; a toggle is ticked for any nonzero byte; other rows show a blank cell.
uint16_t indicatorTile(const MenuItem& item, uint32_t row) {
  switch (item.type) {
    case kItemChoice:
      return byteVariable(item) == row ? kIndicatorTickedTile : kIndicatorBoxTile;
    case kItemToggle:
      return byteVariable(item) != 0 ? kIndicatorTickedTile : kIndicatorBoxTile;
    default:
      return kIndicatorBlankTile;
  }
}

const char* valueGlyphText() { return reinterpret_cast<const char*>(frontEnd().valueGlyphs); }

// Slot rows show the slot's name, fetched by the slot address in extra, in place of their own
// text.
void drawSlotName(const MenuItem& item, uint32_t row, uint32_t tiles) {
  char name[32];
  slotName(item.extra, name);
  drawText(name, rowTiles(row), tiles, kTextColour);
}

// Numbers and keys: the value beside the row's text.
void drawValue(const MenuItem& item, uint32_t row) {
  // Both fill frontEnd().valueGlyphs with four glyphs and a NUL, drawn 64 pixels into the row over
  // the end of the text drawn just before.
  if (item.type == kItemNumber) {
    numberGlyphs(static_cast<uint16_t>(numberVariable(item)));
  } else {
    keyGlyphs(byteVariable(item));
  }
  drawText(valueGlyphText(), rowTiles(row) + kValueTiles, kValueTextTiles, kTextColour);
}

void drawItemRow(const MenuItem& item, uint32_t row) {
  setIndicator(row, indicatorTile(item, row), 0);
  if (item.type == kItemSlot) {
    drawSlotName(item, row, kTextTiles);
    return;
  }
  drawText(item.text, rowTiles(row), kTextTiles, kTextColour);
  if (item.type == kItemNumber || item.type == kItemKey) drawValue(item, row);
}

// The selected row after its value changed; it is the highlighted one.
void redrawRow(uint32_t row) {
  // Only the part that changed is redrawn: a toggle's box, kept in the highlight bank because this
  // row is the selected one, a slot's name, or a value. A choice also changes another row's tick,
  // so activate redraws the whole menu for it instead.
  const MenuHeader* menu = currentMenu();
  if (row > menu->lastIndex || row >= kMenuRows) return;
  const MenuItem& item = menuItems(menu)[row];
  switch (item.type) {
    case kItemToggle:
      setIndicator(row, indicatorTile(item, row), kHighlightBank);
      break;
    case kItemSlot:
      drawSlotName(item, row, kSlotRedrawTiles);
      break;
    case kItemNumber:
    case kItemKey:
      drawValue(item, row);
      break;
    default:
      break;
  }
}

// ---- keys -------------------------------------------------------------------

void back() {
  // Above the first real entry, at kMenuStack + 8, there is a submenu to pop; otherwise the main
  // menu is open and the whole menu closes.
  GlobalsBlock& g = globals();
  FrontEndState& f = frontEnd();
  if (f.menuStack > kMenuStack + sizeof(MenuStackEntry)) {
    setRowHighlight(top().row, false);
    const uint32_t left = top().menu;
    f.menuStack -= sizeof(MenuStackEntry);
    redrawCurrentMenu();
    // Leaving a submenu of the Control Menu returns to it, so its controls' text is shown again
    // with any change made in that submenu.
    if (left == kControlMenu) {
      drawStatusLine();  // the controls' line goes with their menu
    } else if (left == kRedefineControlsMenu || left == kQuickRedefineMenu) {
      drawStatusMessage(controlsText());
    }
    return;
  }
  // At the main menu: the menu closes and the keyboard slides back in.
  showVirtualKeyboard();
  g.frontEndMode = kModeMenuClosing;
}

void moveTo(uint32_t row) {
  MenuStackEntry& entry = top();
  setRowHighlight(entry.row, false);
  entry.row = row;
  setRowHighlight(row, true);
}

void previousRow() {
  const uint32_t row = top().row;
  // Up from row 0 wraps to the last item.
  moveTo(row == 0 ? currentMenu()->lastIndex : row - 1);
}

void nextRow() {
  const uint32_t row = top().row + 1;
  // Down wraps to row 0 past the last item or past kMenuRows: on a 3-item menu, row 2 goes to row
  // 0 because row 3's first text byte is the zero end word.
  moveTo(row < kMenuRows && firstTextByte(currentMenu(), row) != 0 ? row : 0);
}

void pushMenu(uint32_t menu) {
  FrontEndState& f = frontEnd();
  // The new entry would fill menuStack+8 to menuStack+16; if that passes kMenuStackEnd the push is
  // dropped and the menu on screen stays as it is.
  if (f.menuStack + 2 * sizeof(MenuStackEntry) > kMenuStackEnd) return;
  f.menuStack += sizeof(MenuStackEntry);
  // A pushed menu always opens on row 0.
  top() = {menu, 0};
  redrawCurrentMenu();
}

void adjustNumber(const MenuItem& item, uint32_t row, uint16_t keys) {
  int16_t& value = numberVariable(item);
  // Bounds come from three bytes of the item's text field: upper and lower as signed multiples of
  // 16, the step unsigned. Addr Hi stores 16 and 4, giving 256 and 64.
  const int32_t upper = static_cast<int8_t>(item.text[kNumberUpper]) * 16;
  const int32_t lower = static_cast<int8_t>(item.text[kNumberLower]) * 16;
  const int32_t step = static_cast<uint8_t>(item.text[kNumberStep]);
  // The value moves only while strictly inside its bound, and Up wins when Up and Down are both
  // held.
  if ((keys & KEY_UP) && value < upper) {
    value = static_cast<int16_t>(value + step);
  } else if ((keys & KEY_DOWN) && value > lower) {
    value = static_cast<int16_t>(value - step);
  }
  // Drawn before the routine in extra runs, so a routine that changes the value again, such as the
  // poke clamp, must draw the row itself.
  redrawRow(row);
  runRoutine(item.extra, 0);
}

void adjustKey(const MenuItem& item, uint32_t row, uint16_t keys) {
  uint8_t& code = byteVariable(item);
  if (keys & KEY_UP) {
    // Up and Down step through the redefinable keys; A without either only redraws.
    code = nextRedefineKey(code);
  } else if (keys & KEY_DOWN) {
    code = previousRedefineKey(code);
  }
  redrawRow(row);
}

// keys are those acting this frame with A among them, so Up or Down held together with A adjusts
// number and key rows.
void activate(uint16_t keys) {
  FrontEndState& f = frontEnd();
  const uint32_t row = top().row;
  const MenuItem& item = menuItems(currentMenu())[row];
  switch (item.type) {
    case kItemSubmenu:
      // The push comes first so that the routine, such as controlEntered or openCheatDatabase,
      // draws over the menu just opened.
      pushMenu(item.target);
      runRoutine(item.extra, 0);
      break;
    case kItemChoice:
      // The row index is the stored value; the whole menu is redrawn to move the tick.
      byteVariable(item) = static_cast<uint8_t>(row);
      redrawCurrentMenu();
      runRoutine(item.extra, 0);
      break;
    case kItemAction:
      // An action's target field holds its RoutineId.
      runRoutine(item.target, 0);
      break;
    case kItemToggle:
      byteVariable(item) ^= 1;
      redrawRow(row);
      runRoutine(item.extra, 0);
      break;
    case kItemGameList:
      rememberGameSettings();  // the next game's load would drop what changed
      openSelector();
      break;
    case kItemBack:
      back();
      break;
    case kItemSlot:
      // Slot rows carry their routine in target and the slot's address in extra, passed as the
      // argument.
      runRoutine(item.target, item.extra);
      break;
    case kItemNumber:
      adjustNumber(item, row, keys);
      // Overrides the 24-frame count menuRepeatKeys has just set, so held value rows repeat at the
      // redefine rate.
      f.keyRepeat = kValueRepeatFrames;
      break;
    case kItemKey:
      adjustKey(item, row, keys);
      f.keyRepeat = kValueRepeatFrames;
      break;
    default:
      break;
  }
}

void menuKeys() {
  // At most one key acts each frame, in the order A, B, Up, Down.
  const uint16_t keys = menuRepeatKeys(kMenuKeys);
  if (keys & KEY_A) {
    activate(keys);
  } else if (keys & KEY_B) {
    back();
  } else if (keys & KEY_UP) {
    previousRow();
  } else if (keys & KEY_DOWN) {
    nextRow();
  }
}

// ---- the slides ---------------------------------------------------------------

void slide(uint32_t step) {
  // Layer 0 holds the panel, layer 1 the status line and layer 2 the virtual keyboard, all three
  // moved by their tables at the same step.
  setLayerScrollY(0, kPanelSlide[step]);
  setLayerScrollX(1, static_cast<uint16_t>(kStatusSlide[step]));
  const uint8_t position = globals().virtualKeyboardPosition;
  // Settings 3 and 4 are the Bottom Left and Bottom Right rows of the Virtual Keyboard menu; 0, 1
  // and 2 move as a top corner.
  const bool bottom = position == 3 || position == 4;
  setLayerScrollY(2, static_cast<uint16_t>(bottom ? kKeyboardBottom - kKeyboardSlide[step] : kKeyboardSlide[step]));
}

void openingStep() {
  GlobalsBlock& g = globals();
  FrontEndState& f = frontEnd();
  // menuSlideStep carries the step between frames; a value past the table restarts the slide at
  // step 0.
  uint32_t step = f.menuSlideStep;
  if (step >= kSlideSteps) step = 0;
  // The game may have changed since the panel was drawn (a tape game's main
  // menu has "Tape"): drawn again while it is still off screen.
  if (step == 0) {
    redrawCurrentMenu();
    drawStatusLine();
    writeResume();  // after the StatusLine: a refusal stays on it
    showResumeNote();  // the menu over the first game: why it did not go on
    showSavedTapeNote();  // why the last SAVE was not kept
  }
  slide(step++);
  f.menuSlideStep = static_cast<uint8_t>(step);
  if (step < kSlideSteps) return;
  // After step 31 the panel is fully in: the keyboard is hidden, keys are read from the next frame
  // on, and a key still held from before waits for its repeat.
  hideVirtualKeyboard();
  g.frontEndMode = kModeMenu;
  armMenuRepeat(kMenuKeys);
}

void closingStep() {
  GlobalsBlock& g = globals();
  FrontEndState& f = frontEnd();
  uint32_t step = f.menuSlideStep;
  // Runs the opening's steps backwards from 31 to 0; opening leaves 32 behind, and 0 or anything
  // past 32 also starts at 32, so the first call shows step 31.
  if (step == 0 || step > kSlideSteps) step = kSlideSteps;
  slide(--step);
  f.menuSlideStep = static_cast<uint8_t>(step);
  if (step != 0) return;
  // Settings are written even when nothing changed; redefined keys act from now. What the
  // running game keeps for itself is no global setting.
  saveSettings(rememberGameSettings());
  // Only once the panel is fully out does the game run again, with the control map applied.
  g.frontEndMode = kModeRunning;
  applyControlMap();
  autoControlsMenuClosed();
}

}  // namespace

// ---- interface ----------------------------------------------------------------

void initMenuStack() {
  // Entry 0 is a sentinel that back() never pops; entry 1 holds the main menu, the Pogoshell one
  // when g.pogoSnapshot is nonzero.
  GlobalsBlock& g = globals();
  MenuStackEntry* stack = at<MenuStackEntry>(kMenuStack);
  stack[0] = {kNoMenu, 0};
  at<MenuStackEntry>(kMenuStack + sizeof(MenuStackEntry))[0] = {
      static_cast<uint32_t>(g.pogoSnapshot != 0 ? kPogoshellMainMenu : kMainMenu), 0};
  frontEnd().menuStack = kMenuStack + sizeof(MenuStackEntry);
}

void drawMenuPanel() { redrawCurrentMenu(); }

uint32_t currentMenuRow() { return top().row; }

// Label and name take 3 and 16 tiles, together the 19 a status message covers.
void drawStatusLine() {
  drawText("ROM:", kStatusLabelTiles, 3, kTextColour);
  drawText(at<const char>(kNameBuffer), kStatusNameTiles, 16, kTextColour);
}

void drawStatusMessage(const char* text) { drawText(text, kStatusLabelTiles, kStatusTiles, kTextColour); }

void menuFrame(uint8_t mode) {
  switch (mode) {
    case kModeMenuOpening:
      openingStep();
      break;
    case kModeMenu:
      menuKeys();
      break;
    case kModeMenuClosing:
      closingStep();
      break;
    default:
      break;
  }
}

uint16_t menuRepeatKeys(uint16_t mask) {
  FrontEndState& f = frontEnd();
  const uint16_t held = keysHeld(mask);
  if (held == 0) {
    f.keyRepeat = 0;
    return 0;
  }
  // From 0 (nothing held before) the press acts at once.
  const int32_t left = f.keyRepeat - 1;
  if (left > 0) {
    f.keyRepeat = static_cast<uint8_t>(left);
    return 0;
  }
  f.keyRepeat = kKeyRepeatFrames;
  return held;
}

void armMenuRepeat(uint16_t mask) {
  frontEnd().keyRepeat = keysHeld(mask) ? kKeyRepeatFrames : 0;
}

void drawPanelTitle(const char* text, uint8_t icon) {
  drawText(text, kTitleTiles, kTextTiles, kTextColour);
  // Only the low four bits of icon are used, selecting one of 16 icons, whose cells are drawn in
  // palette bank 2.
  const uint16_t k = static_cast<uint16_t>(2 * (icon & 15));
  constexpr uint16_t bank = kIconBank << 12;
  mapEntry(kIconLine, kIconColumn) = static_cast<uint16_t>((kIconTopTile + k) | bank);
  mapEntry(kIconLine, kIconColumn + 1) = static_cast<uint16_t>((kIconTopTile + k + 1) | bank);
  mapEntry(kIconLine + 1, kIconColumn) = static_cast<uint16_t>((kIconBottomTile + k) | bank);
  mapEntry(kIconLine + 1, kIconColumn + 1) = static_cast<uint16_t>((kIconBottomTile + k + 1) | bank);
}

void drawPanelRow(uint32_t row, const char* text) {
  if (row >= kMenuRows) return;
  // A list row has no box; keep the highlight the row has.
  volatile uint16_t& cell = mapEntry(kFirstRowLine + row, kIndicatorColumn);
  // Keeps bits 12-15, the palette bank, so a highlighted list row stays highlighted.
  cell = static_cast<uint16_t>((cell & 0xF000) | kIndicatorBlankTile);
  drawText(text, rowTiles(row), kTextTiles, kTextColour);
}

void setRowHighlight(uint32_t row, bool on) {
  if (row >= kMenuRows) return;
  const uint16_t bank = on ? kHighlightBank << 12 : 0;
  // Changes only bits 12-15 of each cell in columns 2-17, keeping the tile number and flip bits in
  // the low 12.
  for (uint32_t c = kHighlightColumn; c < kHighlightColumn + kHighlightColumns; ++c) {
    volatile uint16_t& cell = mapEntry(kFirstRowLine + row, c);
    cell = static_cast<uint16_t>((cell & 0x0FFF) | bank);
  }
}

void redrawCurrentMenu() {
  const MenuHeader* menu = currentMenu();
  const MenuItem* items = menuItems(menu);
  drawPanelTitle(menu->title, menu->icon);
  uint32_t row = 0;
  for (; row < kMenuRows && firstTextByte(menu, row) != 0; ++row) drawItemRow(items[row], row);
  // Rows from the menu's end up to kMenuRows get a blank indicator and blank text, so a shorter
  // menu shows nothing of a longer one drawn before.
  for (; row < kMenuRows; ++row) {
    setIndicator(row, kIndicatorBlankTile, 0);
    drawText(" ", rowTiles(row), kTextTiles, kTextColour);
  }
  const uint32_t selected = top().row;
  // Every row is set, so only the stack's selected row ends up highlighted.
  for (row = 0; row < kMenuRows; ++row) setRowHighlight(row, row == selected);
}

// Used after a routine has changed the selected row's value, such as a slot's new name or a
// clamped poke.
void redrawHighlightedRow() { redrawRow(top().row); }

}  // namespace tmb
