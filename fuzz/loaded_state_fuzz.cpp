// Any bytes as the loaded state behind a tape image, and any offset and length in the image's
// header: the cartridge's loaded start reads nothing outside the cartridge and writes only the
// machine's memory, the tape deck, the registers and the buttons' actions of the state's controls. The first byte chooses the 48K form's
// signature (so the fuzzer reaches what lies behind it) or none; the next eight are the header's
// offset and length; the rest is the state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "cartridge_twin.h"
#include "frontend/tape_game.h"
#include "gba/host/host_twin.h"
#include "layout/tape_image.h"
#include "machine/paging.h"
#include "machine/screen.h"
#include "machine/tape/tape_deck.h"
#include "system/globals.h"
#include "system/image_layout.h"
#include "system/memory_map.h"
#include "system/settings.h"

namespace {

constexpr uint8_t kGuard = 0xA5;
constexpr uint32_t kTapeAt = 0x9000;  // in the cartridge, behind the ROMs

uint8_t* ewram() { return gba::host::regions().ewram; }
constexpr size_t kEwramSize = sizeof gba::host::regions().ewram;

bool machineMemory(uint32_t address) {
  using namespace tmb;
  struct Block {
    uint32_t from, to;
  };
  const Block blocks[] = {{kZ80Memory, kZ80Memory + 0x10000},
                          {kGuardMirror, kGuardMirror + kGuardMirrorSize},
                          {kPageStore, kPageStore + kPageStoreSize},
                          {kPagingTime, kPagingTime + kPagingTimeSize},
                          {kScreenMarks, kScreenMarks + 0x400},
                          {kAyChipState, kAyChipState + kAyChipStateSize},
                          {kTapeDeckState, kTapeDeckState + kTapeDeckStateSize},
                          {kButtonActions, kButtonActions + kButtonActionsSize},  // the state's controls
                          {kNameBuffer, kNameBuffer + kNameBufferSize},
                          {kTextScratch, kStateSlot1}};
  for (const Block& b : blocks) {
    if (address >= b.from && address < b.to) return true;
  }
  return false;
}

void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  startCartridgeTwin();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tmb;
  if (size < 9) return 0;
  std::vector<uint8_t>& rom = gba::host::regions().rom;
  // A tape image of one empty data block, 64 bytes, then the state.
  uint8_t* tape = rom.data() + kTapeAt;
  std::memset(tape, 0, 64);
  std::memcpy(tape, kTapeMagic, 4);
  tape[4] = kTapeVersion;
  put32(tape + 8, 1);
  put32(tape + 12, 32);
  tape[32] = kTapeData;
  put32(tape + 20, 64);
  std::memcpy(tape + 24, data + 1, 8);
  size_t stateSize = size - 9 < 0x20000 ? size - 9 : 0x20000;
  uint8_t* state = tape + 64;
  std::memcpy(state, data + 9, stateSize);
  if (data[0] & 1) {
    std::memcpy(state, kSettingsSignature, kSettingsSignatureSize);
    if (stateSize < kSettingsSignatureSize) stateSize = kSettingsSignatureSize;
  }

  std::memset(ewram(), kGuard, kEwramSize);
  std::memset(&globals(), 0, sizeof(GlobalsBlock));
  ejectTape();
  std::memset(ewram(), kGuard, kEwramSize);
  const bool loaded = startLoadedTape(gba::ROM_BASE + kTapeAt);
  if (loaded && tapeDeck().image != 0 && tapeDeck().cursor.block > 1) std::abort();
  for (size_t i = 0; i < kEwramSize; ++i) {
    if (ewram()[i] != kGuard && !machineMemory(gba::EWRAM_BASE + static_cast<uint32_t>(i))) {
      std::fprintf(stderr, "EWRAM written at 0x%08X\n", static_cast<unsigned>(gba::EWRAM_BASE + i));
      std::abort();
    }
  }
  // The cartridge beyond the state is as it was.
  for (size_t i = kTapeAt + 64 + stateSize; i < kTapeAt + 64 + 0x20000 + 64; ++i) {
    if (rom[i] != 0xFF) std::abort();
  }
  std::memset(state, 0xFF, stateSize);
  return 0;
}
