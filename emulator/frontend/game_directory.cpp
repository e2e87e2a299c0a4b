#include "frontend/game_directory.h"

#include "frontend/cheats.h"
#include "frontend/front_end_state.h"
#include "frontend/game_settings.h"
#include "frontend/pogo_machine.h"
#include "frontend/raw_tape.h"
#include "frontend/snapshot_loaders.h"
#include "frontend/tape_game.h"
#include "layout/little_endian.h"
#include "layout/tape_image.h"
#include "input/button_actions.h"
#include "machine/paging.h"
#include "system/globals.h"
#include "system/image_layout.h"
#include "system/memory_map.h"

namespace tmb {

namespace {

const uint8_t* cartBytes(uint32_t address) { return gba::at<const uint8_t>(address); }

void takeControlMap(uint32_t from) {
  const uint8_t* src = cartBytes(from);
  uint8_t* map = globals().controlMap;
  for (uint32_t i = 0; i < kButtonCount; ++i) map[i] = src[i];
  applyControlMap();
}

// Lower-cases the key in place and finds its record in the config table; the
// default record (the first) when none matches.
uint32_t findPogoRecord(char* name, uint32_t keyLength) {
  for (uint32_t i = 0; i < keyLength; ++i) {
    if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] - 'A' + 'a');
  }
  const uint32_t table = imageLayout().imageEnd;
  for (uint32_t record = table; *cartBytes(record) != 0; record += kPogoRecordSize) {
    const uint8_t* r = cartBytes(record);
    uint32_t i = 0;
    while (i < keyLength && r[i] == static_cast<uint8_t>(name[i])) ++i;
    if (i == keyLength) return record;
  }
  return table;
}

// The directory position as an entry number.
uint32_t currentIndex() {
  const FrontEndState& f = frontEnd();
  return f.page * kEntriesPerPage + f.row;
}

// The entry at the directory position.
uint32_t currentEntry() { return imageLayout().imageEnd + kRomEntrySize * currentIndex(); }

// The current entry's game taken: its cheats, its name into the NameBuffer, its controls
// applied, then its per-game settings.
void takeEntry(uint32_t entry) {
  cheatsForGame(currentIndex(), true);
  const uint8_t* e = cartBytes(entry);
  char* shown = gba::at<char>(kNameBuffer);
  uint32_t i = 0;
  for (; i < kRomEntryNameLength && e[i] != 0; ++i) shown[i] = static_cast<char>(e[i]);
  shown[i] = 0;
  takeControlMap(entry + kRomEntryControlMap);
  gameLoaded(entry, e[kRomEntryVideoMode] & kRomEntryVideoModeMask);
}

void pogoshellStart() {
  GlobalsBlock& g = globals();
  g.pogoSnapshot = *gba::at<const uint32_t>(kPogoStartBlock);

  // Two strings: pass over the first; the second is the path, "/" between folders.
  char* p = gba::at<char>(kPogoStrings);
  while (*p != 0) ++p;
  char* name = ++p;
  for (; *p != 0; ++p) {
    if (*p == '/') name = p + 1;
  }
  const uint32_t length = static_cast<uint32_t>(p - name);

  char* shown = gba::at<char>(kNameBuffer);
  const uint32_t kept = length < kNameBufferSize - 1 ? length : kNameBufferSize - 1;
  for (uint32_t i = 0; i < kept; ++i) shown[i] = name[i];
  shown[kept] = 0;

  g.pogoType = (length > 0 && name[length - 1] == '0') ? 1 : 0;

  // The key is the name without its four-character extension. A name with no
  // base before the extension still compares one character (its first, or
  // the NUL of an empty name, which no record matches), never a negative count.
  const uint32_t keyLength = length > 4 ? length - 4 : 1;
  g.pogoControlMap = findPogoRecord(name, keyLength) + kPogoRecordControlMap;
}

}  // namespace

void countDirectory() {
  FrontEndState& f = frontEnd();
  uint32_t entry = imageLayout().imageEnd;
  uint32_t count = 0;
  while (count < kMaxEntries && *cartBytes(entry) != 0) {
    ++count;
    entry += kRomEntrySize;
  }
  f.entryCount = static_cast<uint16_t>(count);
  f.lastPage = static_cast<uint16_t>(count == 0 ? 0 : (count - 1) / kEntriesPerPage);
  f.lastPageEntries = static_cast<uint16_t>(count - f.lastPage * kEntriesPerPage);
  f.page = 0;
  f.row = 0;
}

void startCheck() {
  GlobalsBlock& g = globals();
  if (*gba::at<const uint32_t>(kPogoMagicAddress) == kPogoMagic) {
    pogoshellStart();
    return;
  }
  g.pogoSnapshot = 0;
  g.pogoControlMap = 0;
  g.pogoType = 0;
  countDirectory();
}

void takeDirectoryEntry(uint32_t index) {
  FrontEndState& f = frontEnd();
  f.page = static_cast<uint16_t>(index / kEntriesPerPage);
  f.row = static_cast<uint16_t>(index % kEntriesPerPage);
  takeEntry(currentEntry());
}

bool previewCurrentTape() {
  GlobalsBlock& g = globals();
  if (g.pogoSnapshot != 0) return false;
  const uint32_t entry = currentEntry();
  const uint8_t* e = cartBytes(entry);
  if (e[kRomEntryType] != kRomEntryTypeTape) return false;
  takeEntry(entry);
  showTapePreview(imageLayout().imageEnd + readLe32(e + kRomEntryOffset));
  return true;
}

void loadCurrentGame() {
  GlobalsBlock& g = globals();
  if (g.pogoSnapshot != 0) {
    cheatsForGame(0, false);
    takeControlMap(g.pogoControlMap);
    gameLoadedWithoutName();
    // A tape is told by its bytes, whatever its name says. Pogoshell says
    // nothing of the machine or the length: a tape's hardware block names
    // its machine, a .Z80 of a 128 says so itself, and a .SNA is a 128's
    // when the bytes behind its 48K part read as a 128's.
    const uint32_t tape = rawTapeImage(g.pogoSnapshot);
    if (tape != 0) {
      startTapeGame(tape, tapeMachine(tape));
    } else if (g.pogoType == 0 && snaLooks128(g.pogoSnapshot)) {
      runSnapshotLoader(0, g.pogoSnapshot, kMachine128, kSna128Size);
    } else {
      runSnapshotLoader(g.pogoType, g.pogoSnapshot);
    }
    return;
  }
  const uint32_t entry = currentEntry();
  const uint8_t* e = cartBytes(entry);
  takeEntry(entry);
  const uint32_t data = imageLayout().imageEnd + readLe32(e + kRomEntryOffset);
  // The builder wrote the machine a tape names, or else the game's choice.
  const uint8_t machine = (e[kRomEntryMachine] & kRomEntryMachine128) ? kMachine128 : kMachine48;
  if (e[kRomEntryType] == kRomEntryTypeTape) {
    // The builder's loaded state, unless the game is set to start from the tape.
    const bool fromTheTape = (e[kRomEntryOptions] & kRomEntryFromTheTape) || g.tapeFromTheTape;
    if (fromTheTape || !startLoadedTape(data)) startTapeGame(data, machine);
    return;
  }
  // The files lie in the directory's order, so the next entry's offset ends
  // this one's; the closing entry's offset is the data end.
  const uint32_t offset = readLe32(e + kRomEntryOffset);
  const uint32_t next = readLe32(e + kRomEntrySize + kRomEntryOffset);
  const uint32_t length = next > offset ? next - offset : 0;
  runSnapshotLoader(e[kRomEntryType], data, machine, length);
}

}  // namespace tmb
