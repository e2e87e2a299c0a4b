// Any bytes as the saved tape's room (frontend/saved_tape.h) at the top of a 64 KB SRAM, with
// the commit slot A's checksum made to match when the first input byte is odd (so the fuzzer
// reaches the record walk behind it): the checked reader reads nothing past the room (the twin's
// SRAM ends there); a log it takes walks record by record inside its used bytes, becomes a tape
// image written only into its EWRAM room whose records stay inside that image, takes one more
// block (or refuses it without a byte changed) and loses a game's blocks, staying intact.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontend/game_settings.h"
#include "frontend/raw_tape.h"
#include "frontend/saved_tape.h"
#include "frontend/sram_bytes.h"
#include "gba/host/host_twin.h"
#include "gba/memory.h"
#include "layout/tape_image.h"
#include "system/memory_map.h"

namespace {

constexpr uint8_t kGuard = 0xA5;
constexpr uint32_t kRoom = tmb::kSavedTape64K;

uint8_t* sram(uint32_t address) { return gba::host::regions().sram + (address - gba::SRAM_BASE); }
uint8_t* ewram() { return gba::host::regions().ewram; }
constexpr size_t kEwramSize = sizeof gba::host::regions().ewram;
const size_t kImageFrom = tmb::kRawTapeImage - gba::EWRAM_BASE;
const size_t kImageTo = tmb::kRawTapeImageEnd - gba::EWRAM_BASE;

void sealSlotA(uint8_t* r) {
  uint32_t used;
  std::memcpy(&used, r + tmb::kSavedTapeSlotA + 4, 4);
  tmb::sram::Fletcher f;
  for (uint32_t i = 0; i < 8; ++i) f.add(r[tmb::kSavedTapeSlotA + i]);
  for (uint32_t i = 0; i < used && i < tmb::kSavedTapeRecordRoom; ++i) f.add(r[tmb::kSavedTapeRecords + i]);
  const uint32_t sum = f.value();
  std::memcpy(r + tmb::kSavedTapeSlotA + 8, &sum, 4);
}

// The EWRAM the front end may write here: the tape image's room and the running game's state.
bool mayWrite(size_t i) {
  const size_t game = tmb::kGameSettingsState - gba::EWRAM_BASE;
  const size_t menu = tmb::kTapeMenuState - gba::EWRAM_BASE;
  return (i >= kImageFrom && i < kImageTo) || (i >= game && i < game + sizeof(tmb::GameSettingsState)) ||
         (i >= menu && i < menu + tmb::kTapeMenuStateSize);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gba::host::resetTwin();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::memset(ewram(), kGuard, kEwramSize);
  uint8_t* room = sram(kRoom);
  std::memset(room, 0xFF, tmb::kSavedTapeRoomSize);
  std::memcpy(room, data + 1, size - 1 < tmb::kSavedTapeRoomSize ? size - 1 : tmb::kSavedTapeRoomSize);
  if (data[0] & 1) sealSlotA(room);

  tmb::SavedTapeLog log;
  char why[40];
  if (tmb::readSavedTape(kRoom, log, why) != tmb::SavedTapeCheck::kIntact) return 0;
  if (log.used > tmb::kSavedTapeRecordRoom) std::abort();
  uint32_t blocks = 0;
  for (tmb::SavedRecord r; tmb::nextSavedRecord(kRoom, log, nullptr, r); ++blocks) {
    if (r.data < kRoom + tmb::kSavedTapeRecords || r.data + r.length > kRoom + tmb::kSavedTapeRecords + log.used)
      std::abort();
  }

  // The first record's game runs and wants its saved tape.
  tmb::GameSettingsState& game = *gba::at<tmb::GameSettingsState>(tmb::kGameSettingsState);
  game = tmb::GameSettingsState{};
  game.running.entry = 1;
  for (uint32_t i = 0; i < 15; ++i)
    game.running.name[i] = log.used >= 18 ? static_cast<char>(room[tmb::kSavedTapeRecords + i]) : ' ';
  const uint32_t image = tmb::savedTapeImage();
  for (size_t i = 0; i < kEwramSize; ++i)
    if (!mayWrite(i) && ewram()[i] != kGuard) std::abort();
  if (image != 0) {
    const uint8_t* p = ewram() + kImageFrom;
    const uint32_t count = tmb::tapeBlockCount(p);
    if (count == 0 || count > blocks) std::abort();
    for (uint32_t k = 0; k < count; ++k) {
      const tmb::TapeBlockRecord b = tmb::tapeBlock(p, k);
      if (b.dataOffset + b.dataLength > kImageTo - kImageFrom || b.dataLength < 2) std::abort();
    }
  }

  // One more block, then the first game's blocks gone: the log stays intact.
  std::vector<uint8_t> z80(0x10000, 0x3C);
  const tmb::LoadMemory memory{z80.data(), z80.data() + 0xC000};
  const uint32_t length = data[0] * 37u;
  const std::vector<uint8_t> before(room, room + tmb::kSavedTapeRoomSize);
  if (!tmb::appendSavedBlock(kRoom, log, "Fuzz           ", 0xFF, memory, 0x8000, length)) {
    if (std::memcmp(before.data(), room, before.size()) != 0) std::abort();
  }
  tmb::forgetSavedBlocks(kRoom, log, game.running.name);
  tmb::SavedTapeLog after;
  if (tmb::readSavedTape(kRoom, after, why) != tmb::SavedTapeCheck::kIntact || after.used != log.used) std::abort();
  return 0;
}
