/*
 * Keeps what a program SAVEs in an SRAM log and plays it back through the tape deck. The log is a
 * mark and version, two commit slots (sequence, used bytes, checksum), then records of name, flag,
 * length and data. Every change writes its record bytes first and then commits to the slot not in
 * force with the next sequence, so a write cut short leaves the previous slot in force. The
 * running-game half caches the game's block count and a note on the last SAVE in a SavedTapeState,
 * and builds a tape image at kRawTapeImage from the game's records.
 */
#include "frontend/saved_tape.h"

#include "frontend/game_settings.h"
#include "frontend/menu.h"
#include "frontend/raw_tape.h"
#include "frontend/sram_bytes.h"
#include "frontend/tape_menu.h"
#include "frontend/text_renderer.h"
#include "layout/tape_format.h"
#include "layout/tape_image.h"
#include "machine/front_end_hook.h"
#include "machine/tape/tape_deck.h"
#include "system/settings.h"

namespace tmb {

namespace {

using namespace sram;

// SRAM address of the first record byte; record offsets such as `used` and `SavedRecord::next`
// count from here.
uint32_t records(uint32_t room) { return room + kSavedTapeRecords; }

// The slot's checksum as it should be: its sequence and used words, then the used records.
uint32_t slotChecksum(uint32_t room, uint32_t sequence, uint32_t used) {
  // Covers the sequence and used words byte by byte, low byte first, then exactly `used` record
  // bytes, so a record changed beyond `used` leaves the sum as it was.
  Fletcher f;
  for (uint32_t i = 0; i < 4; ++i) f.add(static_cast<uint8_t>(sequence >> (8 * i)));
  for (uint32_t i = 0; i < 4; ++i) f.add(static_cast<uint8_t>(used >> (8 * i)));
  for (uint32_t i = 0; i < used; ++i) f.add(readByte(records(room) + i));
  return f.value();
}

enum class SlotCheck : uint8_t { kIntact, kLength, kChecksum };

SlotCheck readSlot(uint32_t room, uint32_t slot, SavedTapeLog& out) {
  const uint32_t at = room + slot;
  out.sequence = read32(at + kSavedTapeSlotSequence);
  out.used = read32(at + kSavedTapeSlotUsed);
  out.slot = slot;
  // A `used` past the record room is refused before the checksum, so the sum never reads beyond
  // the room; `out` is filled either way.
  if (out.used > kSavedTapeRecordRoom) return SlotCheck::kLength;
  return read32(at + kSavedTapeSlotChecksum) == slotChecksum(room, out.sequence, out.used) ? SlotCheck::kIntact
                                                                                           : SlotCheck::kChecksum;
}

// The other slot takes the log with `used` bytes of records: written last, so
// until it is whole the slot in force stays what it was.
void commit(uint32_t room, SavedTapeLog& log, uint32_t used) {
  // Always the slot not in force: from A the commit goes to B and from B to A.
  const uint32_t slot = log.slot == kSavedTapeSlotA ? kSavedTapeSlotB : kSavedTapeSlotA;
  const uint32_t sequence = log.sequence + 1;
  const uint32_t sum = slotChecksum(room, sequence, used);
  // The checksum word is written last; until it matches, the new slot reads as kChecksum and the
  // older intact slot keeps winning.
  write32(room + slot + kSavedTapeSlotSequence, sequence);
  write32(room + slot + kSavedTapeSlotUsed, used);
  write32(room + slot + kSavedTapeSlotChecksum, sum);
  log = SavedTapeLog{used, sequence, slot};
}

bool nameIs(uint32_t record, const char* name) { return bytesAre(record + kSavedRecordName, name, kSavedRecordNameLength); }

// A value that can never be printed, standing for "no number" in message.
constexpr uint32_t kNoNumber = 0xFFFFFFFF;

// `text` into `why` (40 bytes with the NUL), then a number and what follows it.
void message(char why[40], const char* text, uint32_t number = kNoNumber, const char* after = "") {
  copyText(why, 40, text);
  if (number == kNoNumber) return;
  uint32_t n = 0;
  while (why[n] != 0) ++n;
  // Room for up to 10 digits and the NUL is needed; otherwise the text stays without its number.
  // For example "Saved tape damaged: rec. " has 25 characters, and 25 + 11 = 36 leaves room.
  if (n + 11 >= 40) return;
  char* end = appendDecimal(why + n, number);
  copyText(end, static_cast<uint32_t>(why + 40 - end), after);
}

}  // namespace

bool savedTapeMarkAt(uint32_t room) {
  return bytesAre(room, kSavedTapeMagic, sizeof kSavedTapeMagic);
}

SavedTapeCheck readSavedTape(uint32_t room, SavedTapeLog& log, char why[40]) {
  log = SavedTapeLog{};
  if (!savedTapeMarkAt(room)) return SavedTapeCheck::kNone;
  const uint8_t version = readByte(room + kSavedTapeVersionOffset);
  // A later version is reported as kNewer, and romSavedBlock then keeps away from the room instead
  // of starting it anew.
  if (version > kSavedTapeVersion) {
    message(why, "Saved tape: a later format");
    return SavedTapeCheck::kNewer;
  }
  if (version == 0) {
    message(why, "Saved tape damaged: version 0");
    return SavedTapeCheck::kDamaged;
  }
  SavedTapeLog a, b;
  const SlotCheck ca = readSlot(room, kSavedTapeSlotA, a), cb = readSlot(room, kSavedTapeSlotB, b);
  if (ca != SlotCheck::kIntact && cb != SlotCheck::kIntact) {
    // "length" only when both slots fail on their used word; any checksum failure reports the
    // checksum.
    message(why, ca == SlotCheck::kLength && cb == SlotCheck::kLength ? "Saved tape damaged: length"
                                                                      : "Saved tape damaged: checksum");
    return SavedTapeCheck::kDamaged;
  }
  // The newer of two intact slots; sequences are compared as a serial number would be.
  const bool useB = cb == SlotCheck::kIntact && (ca != SlotCheck::kIntact || static_cast<int32_t>(b.sequence - a.sequence) > 0);
  const SavedTapeLog found = useB ? b : a;
  // The records tile the used bytes exactly.
  uint32_t at = 0, count = 0;
  while (at < found.used) {
    ++count;
    // Each record needs its whole head and its length within `used`; `count` numbers the records
    // from 1 for the message.
    if (found.used - at < kSavedRecordData ||
        read16(records(room) + at + kSavedRecordLength) > found.used - at - kSavedRecordData) {
      message(why, "Saved tape damaged: rec. ", count);
      return SavedTapeCheck::kDamaged;
    }
    at += kSavedRecordData + read16(records(room) + at + kSavedRecordLength);
  }
  log = found;
  return SavedTapeCheck::kIntact;
}

void startSavedTape(uint32_t room, SavedTapeLog& log) {
  // Both slots unusable first: a start cut short leaves no log that claims old bytes.
  for (uint32_t i = kSavedTapeSlotA; i < kSavedTapeRecords; ++i) writeByte(room + i, 0);
  writeBytes(room, kSavedTapeMagic, sizeof kSavedTapeMagic);
  writeByte(room + kSavedTapeVersionOffset, kSavedTapeVersion);
  for (uint32_t i = kSavedTapeVersionOffset + 1; i < kSavedTapeSlotA; ++i) writeByte(room + i, 0);
  // A log claiming slot B, so this commit goes to slot A with sequence 1 and `used` 0.
  log = SavedTapeLog{0, 0, kSavedTapeSlotB};  // so the first commit goes to slot A
  commit(room, log, 0);
}

uint32_t savedTapeFree(const SavedTapeLog& log) {
  // Clamped to 0 when `used` passes the room; a new record's head is taken off what is left.
  const uint32_t left = log.used < kSavedTapeRecordRoom ? kSavedTapeRecordRoom - log.used : 0;
  return left > kSavedRecordData ? left - kSavedRecordData : 0;
}

bool appendSavedBlock(uint32_t room, SavedTapeLog& log, const char* name, uint8_t flag, const LoadMemory& memory,
                      uint16_t from, uint32_t length) {
  // The head too must fit: with fewer than its bytes left, even an empty block does not.
  if (log.used > kSavedTapeRecordRoom || kSavedRecordData + length > kSavedTapeRecordRoom - log.used) return false;
  const uint32_t at = records(room) + log.used;
  writeBytes(at + kSavedRecordName, name, kSavedRecordNameLength);
  writeByte(at + kSavedRecordFlag, flag);
  write16(at + kSavedRecordLength, length);
  // Z80 addresses wrap: from 0xFFF0 with length 0x20 the bytes come from 0xFFF0 to 0xFFFF, then
  // 0x0000 to 0x000F.
  for (uint32_t i = 0; i < length; ++i) writeByte(at + kSavedRecordData + i, memory[(from + i) & 0xFFFF]);
  // The commit comes after the data, so the record counts only once it is whole.
  commit(room, log, log.used + kSavedRecordData + length);
  return true;
}

bool nextSavedRecord(uint32_t room, const SavedTapeLog& log, const char* name, SavedRecord& r) {
  while (r.next + kSavedRecordData <= log.used) {
    const uint32_t at = records(room) + r.next;
    const uint32_t length = read16(at + kSavedRecordLength);
    // A record whose length runs past `used` ends the walk, so no read goes past the committed
    // bytes.
    if (length > log.used - r.next - kSavedRecordData) return false;  // a log readSavedTape refused
    r.next += kSavedRecordData + length;
    // Records of other games are stepped over; `r.next` has already moved past them.
    if (name != nullptr && !nameIs(at, name)) continue;
    r.data = at + kSavedRecordData;
    r.length = length;
    r.flag = readByte(at + kSavedRecordFlag);
    return true;
  }
  return false;
}

uint32_t savedBlocksOf(uint32_t room, const SavedTapeLog& log, const char* name) {
  uint32_t n = 0;
  for (SavedRecord r; nextSavedRecord(room, log, name, r);) ++n;
  return n;
}

void forgetSavedBlocks(uint32_t room, SavedTapeLog& log, const char* name) {
  uint32_t kept = 0;
  // Compacts in place: `to` never passes `at`, because `kept` only sums records already passed, so
  // the forward byte copy never overwrites a byte it has yet to read.
  for (SavedRecord r; nextSavedRecord(room, log, nullptr, r);) {
    const uint32_t at = r.data - kSavedRecordData, size = kSavedRecordData + r.length;
    if (nameIs(at, name)) continue;
    const uint32_t to = records(room) + kept;
    if (to != at)
      for (uint32_t i = 0; i < size; ++i) writeByte(to + i, readByte(at + i));
    kept += size;
  }
  // The commit happens only when a record went, so a game with nothing saved writes nothing.
  if (kept != log.used) commit(room, log, kept);
}

// ---- the running game ---------------------------------------------------------------

namespace {

// Set when a SAVE is not kept or the log is found damaged; showSavedTapeNote shows and clears it
// when the menu opens.
enum SavedNote : uint8_t {
  kNoteNone,
  kNoteFull,
  kNoteNoGame,
  kNoteSettingsThere,
  kNoteNewer,
  kNoteStartedAnew,
  kNoteDamaged,  // the log is ignored: its reason at the menu's opening
};

static_assert(sizeof(SavedTapeState) <= kSavedTapeStateSize, "the saved tape's state fits its block");

SavedTapeState& state() { return *gba::at<SavedTapeState>(kSavedTapeState); }
const RunningGame& game() { return gba::at<GameSettingsState>(kGameSettingsState)->running; }

// The block count of the running game, once per game (and after each change).
void count() {
  SavedTapeState& s = state();
  // The count is cached until `known` is cleared by an append, a clear or savedTapeGameChanged.
  if (s.known == 1) return;
  s.known = 1;
  s.blocks = 0;
  // A Pogoshell start (entry 0) has no name in the directory and counts 0 blocks.
  if (game().entry == 0) return;
  SavedTapeLog log;
  char why[40];
  const SavedTapeCheck check = readSavedTape(savedTapeRoom(), log, why);
  if (check == SavedTapeCheck::kIntact) {
    s.blocks = static_cast<uint16_t>(savedBlocksOf(savedTapeRoom(), log, game().name));
  } else if (check != SavedTapeCheck::kNone && s.note == kNoteNone) {
    s.note = kNoteDamaged;
  }
}

}  // namespace

uint32_t savedTapeRoom() { return sramIs64K() ? kSavedTape64K : kSavedTape32K; }

void savedTapeGameChanged() { state() = SavedTapeState{}; }

uint32_t savedTapeBlocks() {
  count();
  return state().blocks;
}

// A Pogoshell start's raw tape also sits at kRawTapeImage; `entry != 0` tells the saved tape from
// it.
bool savedTapeIn() { return game().entry != 0 && tapeDeck().image == kRawTapeImage; }

bool gameHasOwnTape() {
  const uint32_t first = tapeDeck().firstImage;
  return first != 0 && first != kRawTapeImage;
}

bool savedTapeOffered() { return savedTapeIn() || (game().entry != 0 && savedTapeBlocks() != 0); }

void romSavedBlock(uint8_t flag, uint16_t from, uint16_t length) {
  SavedTapeState& s = state();
  if (game().entry == 0) {
    s.note = kNoteNoGame;
    return;
  }
  const uint32_t room = savedTapeRoom();
  SavedTapeLog log;
  char why[40];
  const SavedTapeCheck check = readSavedTape(room, log, why);
  if (check == SavedTapeCheck::kNewer) {
    s.note = kNoteNewer;
    return;
  }
  // An unmarked room that per-game records already reach is left alone, so those settings are not
  // overwritten.
  if (check == SavedTapeCheck::kNone && gameRecordsReach(room)) {
    s.note = kNoteSettingsThere;
    return;
  }
  if (check != SavedTapeCheck::kIntact) {
    // A damaged log cannot be read back: a new one takes its place.
    if (check == SavedTapeCheck::kDamaged) s.note = kNoteStartedAnew;
    startSavedTape(room, log);
  }
  if (!appendSavedBlock(room, log, game().name, flag, loadMemory(), from, length)) {
    s.note = kNoteFull;
    s.noteFree = static_cast<uint16_t>(savedTapeFree(log));
    return;
  }
  // The next count reads the log again, with the new block in it.
  s.known = 0;
}

void showSavedTapeNote() {
  SavedTapeState& s = state();
  // A single "Clear" press does not carry over to the next menu opening.
  s.clearAsked = 0;
  count();
  char text[40];
  switch (s.note) {
    case kNoteFull: message(text, "Saved tape full: ", s.noteFree, " B free"); break;
    case kNoteNoGame: message(text, "SAVE not kept: no game"); break;
    case kNoteSettingsThere: message(text, "Saved tape: settings there"); break;
    case kNoteNewer: message(text, "Saved tape: a later format"); break;
    case kNoteStartedAnew: message(text, "Saved tape damaged: new one"); break;
    case kNoteDamaged: {
      SavedTapeLog log;
      // The log is read again for its reason; if it has become intact, nothing is said.
      if (readSavedTape(savedTapeRoom(), log, text) == SavedTapeCheck::kIntact) text[0] = 0;
      break;
    }
    default: text[0] = 0; break;
  }
  s.note = kNoteNone;
  if (text[0] != 0) drawStatusMessage(text);
}

uint32_t savedTapeImage() {
  if (game().entry == 0) return 0;
  const uint32_t room = savedTapeRoom();
  SavedTapeLog log;
  char why[40];
  if (readSavedTape(room, log, why) != SavedTapeCheck::kIntact) return 0;
  // Header, one record per block, then each block as the loader reads it: flag, data, parity.
  uint32_t blocks = 0, bytes = 0;
  for (SavedRecord r; nextSavedRecord(room, log, game().name, r);) {
    // Each block takes its length plus 2 bytes (flag and parity): a 17-byte record fills 19.
    // Counting stops at the first block that would pass kRawTapeImageEnd.
    if (sizeof(TapeImageHeader) + (blocks + 1) * sizeof(TapeBlockRecord) + bytes + r.length + 2 >
        kRawTapeImageEnd - kRawTapeImage)
      break;  // far more blocks than any program saves: the tape ends before them
    ++blocks;
    bytes += r.length + 2;
  }
  if (blocks == 0) return 0;
  uint8_t* image = gba::at<uint8_t>(kRawTapeImage);
  // Block bytes start right behind the header and a table of exactly `blocks` records.
  uint32_t data = sizeof(TapeImageHeader) + blocks * sizeof(TapeBlockRecord);
  SavedRecord r;
  // A fresh walk from record 0, stopped at the count the first pass found room for.
  for (uint32_t k = 0; k < blocks && nextSavedRecord(room, log, game().name, r); ++k) {
    uint8_t* out = image + data;
    // The parity is the XOR of the flag and every data byte, as a TAP block has it.
    uint8_t parity = r.flag;
    out[0] = r.flag;
    for (uint32_t i = 0; i < r.length; ++i) {
      out[1 + i] = readByte(r.data + i);
      parity ^= out[1 + i];
    }
    out[1 + r.length] = parity;
    TapeBlockRecord& record = rawTapeRecord(k);
    record = tapBlockRecord(out, r.length + 2);
    // The record's offset is counted from the image's start, after tapBlockRecord has filled the
    // rest from the bytes.
    record.dataOffset = data;
    data += r.length + 2;
  }
  // The header is written last, with the total length reaching to the end of the last block.
  writeRawTapeHeader(blocks, data, kTapeMachineUnknown);
  return kRawTapeImage;
}

void savedTapeChoice(uint32_t) {
  SavedTapeState& s = state();
  s.clearAsked = 0;
  TapeDeck& d = tapeDeck();
  // Each press toggles between the saved tape and the game's own tape, or an empty deck.
  if (savedTapeIn()) {
    // The game's own tape again, at its start; a snapshot game has none.
    if (gameHasOwnTape()) {
      tapeSwap(0);
    } else {
      tapeEject();
      syncRomTrap();
    }
  } else {
    const uint32_t image = savedTapeImage();
    if (image == 0) {
      drawStatusMessage("Saved tape: no blocks");
    } else {
      const uint32_t first = d.firstImage;
      tapeInsert(image);  // stopped, at its first block
      // `firstImage` is put back as it was, so gameHasOwnTape still finds the game's own tape for
      // the next press.
      d.firstImage = first;
      d.typing = kTypingDone;  // the program that saved runs: no LOAD "" is typed at it
      syncRomTrap();
    }
  }
  redrawCurrentMenu();
}

bool savedTapeClearAsked() { return state().clearAsked != 0; }

void clearSavedTape(uint32_t) {
  SavedTapeState& s = state();
  // The first press only asks: the menu redraws, and the next press clears.
  if (!s.clearAsked) {
    s.clearAsked = 1;
    redrawCurrentMenu();
    return;
  }
  s.clearAsked = 0;
  SavedTapeLog log;
  char why[40];
  const uint32_t room = savedTapeRoom();
  // Only the running game's records go; other games' records move down and stay.
  if (game().entry != 0 && readSavedTape(room, log, why) == SavedTapeCheck::kIntact) forgetSavedBlocks(room, log, game().name);
  s.known = 0;  // counted again
  // If the saved tape is in the deck, savedTapeChoice takes it out before the message is shown.
  if (savedTapeIn()) savedTapeChoice(0);  // out of the deck
  drawStatusMessage("Saved tape cleared");
  redrawCurrentMenu();
}

}  // namespace tmb
