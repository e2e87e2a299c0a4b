/*
 * Builds the Tape menu and its block list afresh in one EWRAM buffer each time tapeMenu is asked,
 * from the tape deck, the saved-tape state and the game's tape count, and holds the routines its
 * rows run. A menu is a MenuHeader, then its items in order, then a zero word: startMenu writes
 * the header and the end, setItem and label fill the rows, and Text writes every string. Each
 * routine changes deck or globals state and then calls redrawCurrentMenu, so the menu is rebuilt
 * from the new state. Block rows map to block indices through the deck's menuPage.
 */
#include "frontend/tape_menu.h"

#include "frontend/menu.h"
#include "frontend/saved_tape.h"
#include "frontend/text_renderer.h"
#include "layout/tape_image.h"
#include "machine/tape/tape_deck.h"
#include "system/globals.h"

namespace tmb {

namespace {

// Block rows per page, so row k of page p is block p * kBlocksPerPage + k.
constexpr uint32_t kBlocksPerPage = kMenuRows - 1;  // the last row turns the page
constexpr uint8_t kTapeIcon = 5;

// Appends to a menu text, keeping room for the NUL.
struct Text {
  char* out;
  uint32_t n;
  void put(char c) {
    if (n < kMenuTextBytes - 1) out[n++] = c;
  }
  void put(const char* s) {
    while (*s) put(*s++);
  }
  // appendDecimal fills the ten-byte array, enough for any uint32_t, and returns where the digits
  // end.
  void number(uint32_t v) {
    char digits[10];
    const char* const end = appendDecimal(digits, v);
    for (const char* d = digits; d != end; ++d) put(*d);
  }
  void end() {
    out[n] = 0;
    for (uint32_t i = n + 1; i < kMenuTextBytes; ++i) out[i] = ' ';
  }
};

uint8_t* buffer() { return gba::at<uint8_t>(kTapeMenuBuffer); }

// Writes the title and header for a menu of `items` rows and returns the first item; lastIndex
// holds items - 1, and every caller passes at least one row.
MenuItem* startMenu(const char* title, uint32_t items) {
  MenuHeader* h = gba::at<MenuHeader>(kTapeMenuBuffer);
  Text t{h->title, 0};
  t.put(title);
  t.end();
  h->lastIndex = static_cast<uint8_t>(items - 1);
  h->icon = kTapeIcon;
  MenuItem* item = gba::at<MenuItem>(kTapeMenuBuffer + sizeof(MenuHeader));
  // The word after the last item ends the list.
  uint8_t* end = buffer() + sizeof(MenuHeader) + items * sizeof(MenuItem);
  for (uint32_t i = 0; i < 4; ++i) end[i] = 0;
  return item;
}

// Returns the item so a label can be chained onto it.
MenuItem& setItem(MenuItem& m, uint8_t type, uint32_t target, uint32_t extra = 0) {
  m.zero = 0;
  m.type = type;
  m.target = target;
  m.extra = extra;
  return m;
}

void label(MenuItem& m, const char* text) {
  Text t{m.text, 0};
  t.put(text);
  t.end();
}

// "Saved tape" (or the way back from it) and "Clear saved tape", from `row`: how many rows.
uint32_t savedTapeRows(MenuItem* items, uint32_t row, bool shown) {
  if (!shown) return 0;
  MenuItem& choice = setItem(items[row], kItemAction, kRoutineSavedTape);
  // With the saved tape in, the row offers the way back: the game's own tape, or an eject when the
  // game has none.
  if (savedTapeIn()) {
    label(choice, gameHasOwnTape() ? "Game's own tape" : "Eject saved tape");
  } else {
    Text t{choice.text, 0};
    t.put("Saved tape: ");
    t.number(savedTapeBlocks());
    t.put(savedTapeBlocks() == 1 ? " block" : " blocks");
    t.end();
  }
  label(setItem(items[row + 1], kItemAction, kRoutineClearSavedTape),
        savedTapeClearAsked() ? "Clear: press A again" : "Clear saved tape");
  return 2;
}

const MenuHeader* buildTapeMenu() {
  const TapeDeck& d = tapeDeck();
  const bool saved = savedTapeOffered();
  if (d.image == 0) {  // a snapshot game that has saved blocks: only they can go in
    MenuItem* items = startMenu("Tape Menu", 2);
    savedTapeRows(items, 0, true);
    return gba::at<const MenuHeader>(kTapeMenuBuffer);
  }
  const uint32_t count = tapeBlockCount(gba::at<const uint8_t>(d.image));
  // A game of several tapes has a row that shows which is in and puts in the next.
  const uint32_t tapes = tapeGameTapes();
  const uint32_t swap = tapes > 1 && !savedTapeIn() ? 1 : 0;
  // A snapshot game with its saved tape in has no start of its own to choose.
  const uint32_t start = gameHasOwnTape() ? 1 : 0;
  const uint32_t savedRows = saved ? 2 : 0;
  // Rows are Play/Stop, Rewind, Blocks, the optional tape swap, the two saved-tape rows, the
  // optional start choice and the status row last; with all present that is 4 + 1 + 2 + 1 = 8
  // items.
  MenuItem* items = startMenu("Tape Menu", 4 + swap + savedRows + start);
  label(setItem(items[0], kItemAction, kRoutineTapePlayStop), d.playing ? "Stop" : "Play");
  label(setItem(items[1], kItemAction, kRoutineTapeRewind), "Rewind");
  label(setItem(items[2], kItemSubmenu, kTapeBlocksMenu, kRoutineTapeBlocksEntered), "Blocks");
  if (swap) {
    Text t{setItem(items[3], kItemAction, kRoutineTapeNext).text, 0};
    t.put("Tape ");
    t.number(tapeInDeck() + 1);
    t.put(" of ");
    t.number(tapes);
    t.put(": Next");
    t.end();
  }
  // The first free row after the three fixed rows and the optional swap row.
  uint32_t row = 3 + swap;
  row += savedTapeRows(items, row, saved);
  if (start) {
    label(setItem(items[row++], kItemAction, kRoutineTapeStart),
          globals().tapeFromTheTape ? "Start: From the tape" : "Start: Loaded");
  }
  // The last row runs no routine and shows where the tape stands; a cursor at or past the block
  // count reads as the end.
  Text t{setItem(items[row], kItemAction, kNoRoutine).text, 0};
  if (d.cursor.block >= count) {
    t.put("End of tape");
  } else {
    t.put("Block ");
    t.number(d.cursor.block + 1);
    t.put(" of ");
    t.number(count);
  }
  t.end();
  return gba::at<const MenuHeader>(kTapeMenuBuffer);
}

const MenuHeader* buildBlocksMenu() {
  TapeDeck& d = tapeDeck();
  const uint32_t count = d.image ? tapeBlockCount(gba::at<const uint8_t>(d.image)) : 0;
  // A page past the blocks, after a tape swap or on opening at the end of the tape, falls back to
  // page 0.
  if (d.menuPage * kBlocksPerPage >= count) d.menuPage = 0;
  const uint32_t first = d.menuPage * kBlocksPerPage;
  // With 20 blocks and, say, nine per page, page 2 starts at block 18 and shows 20 - 18 = 2 rows.
  const uint32_t shown = count - first < kBlocksPerPage ? count - first : kBlocksPerPage;
  // Every page of a tape longer than one page carries the More row, the last page included; its
  // More wraps to page 0.
  const bool more = count > kBlocksPerPage;
  MenuItem* items = startMenu("Tape Blocks", shown + (more ? 1 : 0) + (count == 0 ? 1 : 0));
  if (count == 0) {
    label(setItem(items[0], kItemBack, 0), "No blocks");
    return gba::at<const MenuHeader>(kTapeMenuBuffer);
  }
  // Row i shows block first + i, the mapping tapeChooseBlock reverses.
  for (uint32_t i = 0; i < shown; ++i) tapeBlockLabel(d.image, first + i, setItem(items[i], kItemAction, kRoutineTapeBlock).text);
  if (more) label(setItem(items[shown], kItemAction, kRoutineTapeMore), "More blocks");
  return gba::at<const MenuHeader>(kTapeMenuBuffer);
}

// Standard header types 0 to 3; any other byte reads as Bytes.
const char* headerType(uint8_t type) {
  switch (type) {
    case 0: return "Program";
    case 1: return "Numbers";
    case 2: return "Chars";
    default: return "Bytes";
  }
}

const char* kindName(const TapeBlockRecord& b) {
  switch (b.kind) {
    // TZX ids 0x11 and 0x14 get their own names; every other data block reads as Data.
    case kTapeData: return b.tzxId == 0x11 ? "Turbo" : b.tzxId == 0x14 ? "Pure data" : "Data";
    case kTapeTone: return "Tone";
    case kTapePulses: return "Pulses";
    case kTapeRecording: return "Recording";
    case kTapeSamples: return "Direct rec.";
    case kTapeGeneralized: return "Generalized";
    case kTapePause: return "Pause";
    case kTapeStop: return "Stop tape";
    case kTapeStop48: return "Stop if 48K";
    case kTapeSetLevel: return "Level";
    case kTapeGroupStart: return "Group";
    case kTapeGroupEnd: return "Group end";
    case kTapeJump: return "Jump";
    case kTapeLoopStart: return "Loop";
    case kTapeLoopEnd: return "Loop end";
    case kTapeCall: return "Call";
    case kTapeReturn: return "Return";
    case kTapeSelect: return "Select";
    case kTapeText: return "Text";
    default: return "Info";
  }
}

}  // namespace

void tapeBlockLabel(uint32_t image, uint32_t index, char out[kMenuTextBytes]) {
  const uint8_t* tape = gba::at<const uint8_t>(image);
  const TapeBlockRecord b = tapeBlock(tape, index);
  const TapeDeck& d = tapeDeck();
  Text t{out, 0};
  // The block's one-based number, then '>' on the block the cursor is at and a space on the
  // others.
  t.number(index + 1);
  t.put(d.cursor.block == index ? '>' : ' ');
  const uint8_t* data = tape + b.dataOffset;
  // Nineteen data bytes with flag 0 read as a standard header: the type at byte 1 and ten name
  // bytes from byte 2.
  if (b.kind == kTapeData && b.dataLength == 19 && data[0] == 0x00) {
    // A standard header: its type and the name the ROM prints.
    t.put(headerType(data[1]));
    t.put(": ");
    // Non-printable name bytes show as '?'; the next line trims the name's space padding, so an
    // all-space Program name leaves "1 Program:".
    for (uint32_t i = 0; i < 10; ++i) t.put(data[2 + i] >= 32 && data[2 + i] < 127 ? static_cast<char>(data[2 + i]) : '?');
    while (t.n > 0 && out[t.n - 1] == ' ') --t.n;
  } else if ((b.kind == kTapeGroupStart || b.kind == kTapeText) && b.dataLength > 0) {
    // Non-printable group and text bytes show as spaces; Text cuts the line at the row's width.
    for (uint32_t i = 0; i < b.dataLength; ++i) t.put(data[i] >= 32 && data[i] < 127 ? static_cast<char>(data[i]) : ' ');
  } else {
    t.put(kindName(b));
    // Other data blocks show their byte length after the kind, as in "3 Data 6914".
    if (b.kind == kTapeData) {
      t.put(' ');
      t.number(b.dataLength);
    }
  }
  t.end();
}

// Any id but kTapeBlocksMenu builds the main Tape menu.
const MenuHeader* tapeMenu(uint32_t id) { return id == kTapeBlocksMenu ? buildBlocksMenu() : buildTapeMenu(); }

void tapePlayStop(uint32_t) {
  if (tapeDeck().playing) {
    tapeStop();
  } else {
    tapePlay();
  }
  redrawCurrentMenu();
}

void tapeRewind(uint32_t) {
  tapeSeek(0);
  redrawCurrentMenu();
}

void tapeChooseBlock(uint32_t) {
  // Row r of page p is block p * kBlocksPerPage + r, as buildBlocksMenu laid it out; the More row
  // runs tapeMoreBlocks instead.
  tapeSeek(tapeDeck().menuPage * kBlocksPerPage + currentMenuRow());
  redrawCurrentMenu();
}

void tapeMoreBlocks(uint32_t) {
  TapeDeck& d = tapeDeck();
  const uint32_t count = tapeBlockCount(gba::at<const uint8_t>(d.image));
  // Moves to the next page while it holds a block, else back to 0: with 20 blocks and nine per
  // page, pages go 0, 1, 2, 0.
  d.menuPage = static_cast<uint8_t>((d.menuPage + 1) * kBlocksPerPage < count ? d.menuPage + 1 : 0);
  redrawCurrentMenu();
}

void tapeNextTape(uint32_t) {
  const uint32_t tapes = tapeGameTapes();
  // Wraps to the first tape after the last; with one tape only the redraw happens.
  if (tapes > 1) tapeSwap((tapeInDeck() + 1) % tapes);
  redrawCurrentMenu();
}

void tapeStartChoice(uint32_t) {
  uint8_t& choice = globals().tapeFromTheTape;
  // Only flips the flag; the Start row's label reads it on the redraw.
  choice = choice ? 0 : 1;
  redrawCurrentMenu();
}

void tapeBlocksEntered(uint32_t) {
  // The list opens on the page of the block the tape is at.
  TapeDeck& d = tapeDeck();
  // A cursor at the end of the tape can give a page past the last; buildBlocksMenu then shows page
  // 0.
  d.menuPage = static_cast<uint8_t>(d.cursor.block / kBlocksPerPage);
  redrawCurrentMenu();
}

}  // namespace tmb
