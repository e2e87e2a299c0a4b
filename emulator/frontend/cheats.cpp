/*
 * Holds the current game's cheat state in a fixed memory block and applies cheats by writing into
 * emulated memory. cheatsForGame finds the game's cheat record in the cartridge image and resets
 * the ticks, buildCheatDatabase turns that record's cheats into toggle rows of a menu, and
 * cheatTicked applies or undoes one cheat's pokes. The other functions read gameCheats, so
 * cheatsForGame runs first; a zero gameCheats means the game has no cheats. Manual pokes are
 * clamped and written by insertPoke, and every store goes through poke so the renderer sees screen
 * changes.
 */
#include "frontend/cheats.h"

#include "frontend/front_end_state.h"
#include "frontend/game_directory.h"
#include "layout/little_endian.h"
#include "machine/paging.h"
#include "machine/screen.h"
#include "system/globals.h"
#include "system/image_layout.h"

namespace tmb {

namespace {

constexpr int16_t kLowestHigh = 0x40;  // 16384: pokes go into RAM only
constexpr uint32_t kCheatIcon = 10;

const uint8_t* cart(uint32_t address) { return gba::at<const uint8_t>(address); }

// A 128's 0xC000 and above: the page selected there.
uint8_t& memory(uint32_t address) { return *gba::at<uint8_t>(z80ByteAddress(address)); }

// A store outside the core: the renderer learns of screen writes.
void poke(uint32_t address, uint8_t value) {
  memory(address) = value;
  noteScreenWrite(address);
}

const TmbCheat* cheats() {
  return reinterpret_cast<const TmbCheat*>(cart(cheatState().gameCheats + sizeof(TmbGameCheats)));
}
// The count is capped at TMB_CHEATS_PER_GAME, so a larger stored count never runs past the ticked
// array or the menu rows.
uint32_t cheatCount() {
  const uint32_t at = cheatState().gameCheats;
  if (at == 0) return 0;
  const uint32_t n = readLe16(cart(at));
  return n < TMB_CHEATS_PER_GAME ? n : TMB_CHEATS_PER_GAME;
}
// The pokes follow the header and all cheats in the stored count, not the capped one: with a
// stored count of 3 they start after the header and 3 TmbCheat entries.
const TmbPoke* pokes() {
  const uint32_t at = cheatState().gameCheats;
  return reinterpret_cast<const TmbPoke*>(cart(at + sizeof(TmbGameCheats) + readLe16(cart(at)) * sizeof(TmbCheat)));
}

// Copies at most size - 1 characters, terminates them and pads the rest with spaces: with size 8,
// "Hi" becomes 'H', 'i', 0 and five spaces.
void setText(char* field, uint32_t size, const char* text) {
  uint32_t i = 0;
  for (; i + 1 < size && text[i] != 0; ++i) field[i] = text[i];
  field[i++] = 0;
  for (; i < size; ++i) field[i] = ' ';
}

int16_t clamp(int16_t v, int16_t low, int16_t high) { return v < low ? low : v > high ? high : v; }

}  // namespace

CheatState& cheatState() { return *gba::at<CheatState>(kCheatState); }

void cheatsForGame(uint32_t index, bool fromDirectory) {
  CheatState& s = cheatState();
  // The old game's cheats and ticks are dropped even when the new game has no table.
  s.gameCheats = 0;
  for (uint8_t& t : s.ticked) t = 0;
  clampPoke();
  if (!fromDirectory) return;
  // The terminator entry ends the directory; its mark says a cheat table follows the games.
  const uint32_t end = imageLayout().imageEnd;
  // The terminator is the entry just after the directory's entryCount entries, which start at
  // imageEnd.
  const uint8_t* terminator = cart(end + kRomEntrySize * frontEnd().entryCount);
  const uint8_t* mark = terminator + TMB_CHEAT_TERMINATOR_MARK;
  if (mark[0] != 'P' || mark[1] != 'O' || mark[2] != 'K' || mark[3] != 'E') return;
  const uint32_t table = end + readLe32(terminator + TMB_CHEAT_TERMINATOR_OFFSET);
  const uint8_t* t = cart(table);
  // Offsets in the table are relative to imageEnd; an index past the table's count or a zero
  // offset leaves the game without cheats.
  if (t[0] != 'C' || t[1] != 'H' || t[2] != 'T' || t[3] != 'S' || index >= readLe16(t + 4)) return;
  const uint32_t game = readLe32(t + sizeof(TmbCheatTable) + 4 * index);
  if (game != 0) s.gameCheats = end + game;
}

void buildCheatDatabase() {
  CheatState& s = cheatState();
  const uint32_t n = cheatCount();
  setText(s.menu.title, kMenuTextBytes, "Cheat Database");
  s.menu.icon = kCheatIcon;
  for (uint32_t i = 0; i < kMenuRows; ++i) {
    MenuItem& row = s.rows[i];
    row.zero = 0;
    row.target = row.extra = 0;
    if (i < n) {
      setText(row.text, kMenuTextBytes, cheats()[i].name);
      row.type = kItemToggle;
      // The toggle's target is the absolute address of ticked[i], the byte that cheatTicked later
      // reads.
      row.target = kCheatState + offsetof(CheatState, ticked) + i;
      row.extra = kRoutineCheatTicked;
    } else if (i == 0) {
      setText(row.text, kMenuTextBytes, "No cheats");
      row.type = kItemBack;
    } else {
      for (char& c : row.text) c = 0;  // the list ends here
      row.type = 0;
    }
  }
  // With no cheats the single "No cheats" row is index 0.
  s.menu.lastIndex = static_cast<uint8_t>(n == 0 ? 0 : n - 1);
  s.end = 0;
}

const MenuHeader* cheatDatabaseMenu() { return &cheatState().menu; }

void cheatTicked(uint32_t row) {
  CheatState& s = cheatState();
  if (row >= cheatCount()) return;
  const TmbCheat& cheat = cheats()[row];
  const TmbPoke* p = pokes() + cheat.firstPoke;
  const uint32_t count = cheat.pokes;
  if (s.ticked[row]) {
    for (uint32_t i = 0; i < count; ++i) {
      const TmbPoke& k = p[i];
      // The byte in memory is kept for undoing only when the poke carries no original value of its
      // own.
      if (!(k.flags & TMB_POKE_HAS_ORIGINAL)) s.saved[k.savedSlot % TMB_CHEAT_SAVED_SLOTS] = memory(k.address);
      poke(k.address, (k.flags & TMB_POKE_ASKS_VALUE) ? static_cast<uint8_t>(s.pokeValue) : k.value);
    }
    return;
  }
  // Backwards, so that two pokes of one address leave the value from before the first.
  for (uint32_t i = count; i-- > 0;) {
    const TmbPoke& k = p[i];
    poke(k.address, (k.flags & TMB_POKE_HAS_ORIGINAL) ? k.original : s.saved[k.savedSlot % TMB_CHEAT_SAVED_SLOTS]);
  }
}

void clampPoke() {
  CheatState& s = cheatState();
  // The high byte is at least 0x40, so the address is never below 0x4000; all three values stay
  // within 0 to 255.
  s.pokeHigh = clamp(s.pokeHigh, kLowestHigh, 255);
  s.pokeLow = clamp(s.pokeLow, 0, 255);
  s.pokeValue = clamp(s.pokeValue, 0, 255);
}

void insertPoke() {
  clampPoke();
  const CheatState& s = cheatState();
  // A high byte of 0x5C and a low byte of 0x08 give address 0x5C08.
  poke(static_cast<uint32_t>(s.pokeHigh) << 8 | static_cast<uint32_t>(s.pokeLow), static_cast<uint8_t>(s.pokeValue));
}

}  // namespace tmb
