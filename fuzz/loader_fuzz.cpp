// Any bytes through one of the emulator's snapshot loaders (TMB_FUZZ_SNA picks the .SNA one):
// no write lands outside Z80 RAM and the screen marks, and no read leaves the cartridge. A .SNA of the size the
// builder takes lies at the very end of the cartridge, so a read past its last byte is caught.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "system/globals.h"
#include "system/memory_map.h"
#include "frontend/snapshot_loaders.h"
#include "gba/host/host_twin.h"
#include "machine/screen.h"

namespace {

constexpr uint32_t kImageSize = 0x100;
// What a loader may read behind a truncated file: the v2/v3 budgets reach about 200 KB.
constexpr uint32_t kReadSlack = 0x40000;
constexpr size_t kSnaSize = 27 + 49152;
constexpr uint8_t kGuard = 0xA5;

uint8_t* ewram() { return gba::host::regions().ewram; }
constexpr size_t kEwramSize = sizeof gba::host::regions().ewram;
const uint32_t kRamFrom = tmb::kZ80Memory + 0x4000 - gba::EWRAM_BASE;
const uint32_t kRamTo = tmb::kZ80Memory + 0x10000 - gba::EWRAM_BASE;

// The load marks the whole screen to be drawn again.
const uint32_t kMarksFrom = tmb::kScreenMarks - gba::EWRAM_BASE;
const uint32_t kMarksTo = kMarksFrom + offsetof(tmb::ScreenMarks, flashing);

// Every EWRAM byte outside Z80 RAM and the screen marks (the ROM copy included) still holds
// the guard.
bool onlyLoaderStateChanged() {
  static const std::vector<uint8_t> guard(kEwramSize, kGuard);
  return std::memcmp(ewram(), guard.data(), kRamFrom) == 0 &&
         std::memcmp(ewram() + kRamTo, guard.data(), kMarksFrom - kRamTo) == 0 &&
         std::memcmp(ewram() + kMarksTo, guard.data(), kEwramSize - kMarksTo) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gba::host::resetTwin();
  std::memset(ewram(), kGuard, kEwramSize);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::memset(ewram() + kRamFrom, kGuard, kRamTo - kRamFrom);
  std::memset(ewram() + kMarksFrom, kGuard, kMarksTo - kMarksFrom);
  std::memset(&tmb::globals(), 0, sizeof(tmb::GlobalsBlock));

  const bool sna = TMB_FUZZ_SNA;
  std::vector<uint8_t>& rom = gba::host::regions().rom;
  rom.assign(kImageSize, 0xFF);
  rom.insert(rom.end(), data, data + size);
  if (sna && size == kSnaSize)
    rom.shrink_to_fit();  // the file's last byte is the last byte there is
  else
    rom.resize(rom.size() + kReadSlack, 0x5A);

  const uint32_t at = gba::ROM_BASE + kImageSize;
  if (sna)
    tmb::loadSna(at);
  else
    tmb::loadZ80(at);
  if (!onlyLoaderStateChanged()) std::abort();
  return 0;
}
