// Any bytes as a Spectrum 128's packed state in the SRAM slot, behind its
// signature and with its checksum made to match (so the fuzzer reaches the
// checks behind it): the check reads nothing outside the slot, and a state it
// passes unpacks into the machine's memory only (the view, the ROM's guard
// mirror, the PageStore, the paging times, the screen marks, the sound chip).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "frontend/packed_state.h"
#include "gba/host/host_twin.h"
#include "machine/paging.h"
#include "machine/screen.h"
#include "system/globals.h"
#include "system/image_layout.h"
#include "system/memory_map.h"

namespace {

constexpr uint8_t kGuard = 0xA5;
constexpr uint32_t kSlotSize = tmb::kSramStateSlotEnd - tmb::kSramStateSlot;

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
                          {kScreenMarks, kScreenMarks + offsetof(ScreenMarks, flashing)},
                          {kAyChipState, kAyChipState + kAyChipStateSize}};
  for (const Block& b : blocks) {
    if (address >= b.from && address < b.to) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gba::host::resetTwin();
  gba::host::regions().rom.assign(0x8000, 0xFF);  // the 48K ROM and ROM 0
  tmb::ImageLayout layout{};
  layout.spectrumRom = gba::ROM_BASE;
  tmb::setImageLayout(layout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tmb;
  std::memset(ewram(), kGuard, kEwramSize);
  std::memset(&globals(), 0, sizeof(GlobalsBlock));
  uint8_t* slot = gba::host::regions().sram + (kSramStateSlot - gba::SRAM_BASE);
  std::memset(slot, 0xFF, kSlotSize);
  std::memcpy(slot, kPackedSignature, kPackedNameOffset);
  size = size < kSlotSize - kPackedNameOffset ? size : kSlotSize - kPackedNameOffset;
  std::memcpy(slot + kPackedNameOffset, data, size);

  const uint32_t stateSize = packedStateSize(kSramStateSlot, kSramStateSlotEnd, kPackedInSram);
  if (stateSize == 0) return 0;
  if (stateSize > kSlotSize) std::abort();
  sealPackedState(kSramStateSlot, stateSize);
  if (!packedStateIntact(kSramStateSlot, kSramStateSlotEnd, kPackedInSram)) return 0;
  unpackPages(kSramStateSlot);
  if (globals().machine != kMachine128) std::abort();
  for (size_t i = 0; i < kEwramSize; ++i) {
    if (ewram()[i] != kGuard && !machineMemory(gba::EWRAM_BASE + static_cast<uint32_t>(i))) std::abort();
  }
  return 0;
}
