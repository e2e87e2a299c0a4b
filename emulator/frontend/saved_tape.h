// The saved tape: what a program SAVEs goes into SRAM for the running game
// (layout/saved_tape.h for the log's layout; system/memory_map.h for its
// room), and the Tape menu's "Saved tape" plays those blocks back through the
// deck, as a tape of the cartridge plays.
//
// The log's reader and writer take the room's SRAM address, so the tests run
// them on the host twin's SRAM. A SAVE never writes over a record of the
// per-game table: a table of an older build that already has records in the
// room keeps them, and saving is refused with a message.
#ifndef TAMBERLIN_FRONTEND_SAVED_TAPE_H
#define TAMBERLIN_FRONTEND_SAVED_TAPE_H

#include <stdint.h>

#include "layout/saved_tape.h"
#include "machine/tape/tape_memory.h"

namespace tmb {

// ---- the log ------------------------------------------------------------------

enum class SavedTapeCheck : uint8_t { kNone, kIntact, kDamaged, kNewer };

// The log as its commit slot in force has it.
struct SavedTapeLog {
  uint32_t used = 0;      // bytes of records
  uint32_t sequence = 0;  // the slot's sequence
  uint32_t slot = 0;      // the slot's offset in the room; 0: none yet
};

// The room's mark ("TMBS"), whatever follows it.
bool savedTapeMarkAt(uint32_t room);

// The room's log, checked: kNone (no mark: nothing saved yet), kIntact (`log`
// set), kDamaged (no intact commit slot, or records that do not tile the used
// bytes) or kNewer (a later version's). `why` (40 bytes) gets the reason for
// the last two.
SavedTapeCheck readSavedTape(uint32_t room, SavedTapeLog& log, char why[40]);

// An empty log in the room, over whatever it held.
void startSavedTape(uint32_t room, SavedTapeLog& log);

// Data bytes a new record can take.
uint32_t savedTapeFree(const SavedTapeLog& log);

// Appends a record of `length` bytes read from `from` in `memory` (Z80
// addresses, wrapping at 0xFFFF as the ROM's IX does), for the game `name`
// (its 15 bytes as the directory has them); false, nothing changed, when it
// does not fit.
bool appendSavedBlock(uint32_t room, SavedTapeLog& log, const char* name, uint8_t flag, const LoadMemory& memory,
                      uint16_t from, uint32_t length);

// One record; `next` is the offset of the record after it within the records.
struct SavedRecord {
  uint32_t next = 0;
  uint32_t data = 0;  // SRAM address of its data
  uint32_t length = 0;
  uint8_t flag = 0;
};
// The next record of `name` (of any game when null) from `r.next` on (0 at
// first); false after the last.
bool nextSavedRecord(uint32_t room, const SavedTapeLog& log, const char* name, SavedRecord& r);

uint32_t savedBlocksOf(uint32_t room, const SavedTapeLog& log, const char* name);

// `name`'s records go; the others move down, in order.
void forgetSavedBlocks(uint32_t room, SavedTapeLog& log, const char* name);

// ---- the running game ---------------------------------------------------------

// The room on this cartridge's SRAM.
uint32_t savedTapeRoom();

// What the menu keeps of the running game's saved tape, at kSavedTapeState
// (system/memory_map.h).
struct SavedTapeState {
  uint8_t known;       // blocks counted for the running game
  uint8_t clearAsked;  // "Clear saved tape" pressed once: the next press clears
  uint8_t note;        // SavedNote: what the menu's opening says about the last SAVE
  uint8_t reserved;
  uint16_t blocks;     // the running game's saved blocks
  uint16_t noteFree;   // bytes free, for the "full" note
};

// Another game runs (or none): what was known of the last one goes.
void savedTapeGameChanged();

// The running game's saved blocks (0 for a Pogoshell start).
uint32_t savedTapeBlocks();
// The saved tape is in the deck.
bool savedTapeIn();
// The game has a tape of its own on the cartridge to go back to (a snapshot
// game has none; a Pogoshell start's raw tape lies where the saved tape goes).
bool gameHasOwnTape();
// The Tape menu offers it: a directory game with saved blocks, or it is in.
bool savedTapeOffered();

// The menu opens: why the last SAVE was not kept, or why the log is ignored.
void showSavedTapeNote();

// "Saved tape": its blocks in the deck, stopped at the first (the game's own
// tape comes back at the next press); "Clear saved tape" asks, then forgets them.
void savedTapeChoice(uint32_t);
// "Clear saved tape" has been pressed once.
bool savedTapeClearAsked();
void clearSavedTape(uint32_t);

// The tape image of the running game's saved blocks at kRawTapeImage; 0
// when it has none.
uint32_t savedTapeImage();

}  // namespace tmb

#endif  // TAMBERLIN_FRONTEND_SAVED_TAPE_H
