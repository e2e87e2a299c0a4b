// Any bytes through one of the emulator's snapshot loaders (TMB_FUZZ_SNA picks the .SNA one),
// once for a 48K and once for a 128 (a .SNA 128 whose length the directory gives): no write
// lands outside the machine's memory (Z80 RAM, the screen marks, the sound chip, the paging
// times; on a 128 also the ROM copy and the PageStore), and no read leaves the cartridge. A .SNA
// of the size the builder takes lies at the very end of the cartridge, so a read past its last
// byte is caught.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "system/globals.h"
#include "system/memory_map.h"
#include "frontend/snapshot_loaders.h"
#include "gba/host/host_twin.h"
#include "machine/paging.h"
#include "machine/screen.h"
#include "system/image_layout.h"

namespace {

constexpr uint32_t kImageSize = 0x8000;  // the 48K ROM and ROM 0: a 128 copies one
// What a loader may read behind a truncated file: the v2/v3 budgets reach about 200 KB.
constexpr uint32_t kReadSlack = 0x40000;
constexpr size_t kSnaSize = 27 + 49152;
constexpr uint8_t kGuard = 0xA5;

uint8_t* ewram() { return gba::host::regions().ewram; }
constexpr size_t kEwramSize = sizeof gba::host::regions().ewram;

struct Block {
  uint32_t from, to;  // GBA addresses
};

// Every EWRAM byte outside the blocks a load may write still holds the guard.
bool onlyLoaderStateChanged(bool on128) {
  std::vector<Block> written = {{tmb::kZ80Memory + 0x4000, tmb::kZ80Memory + 0x10000},
                                {tmb::kScreenMarks, tmb::kScreenMarks + offsetof(tmb::ScreenMarks, flashing)},
                                {tmb::kAyChipState, tmb::kAyChipState + tmb::kAyChipStateSize},
                                {tmb::kPagingTime, tmb::kPagingTime + tmb::kPagingTimeSize}};
  if (on128) {
    written.push_back({tmb::kZ80Memory, tmb::kZ80Memory + 0x4000});
    written.push_back({tmb::kGuardMirror, tmb::kGuardMirror + tmb::kGuardMirrorSize});
    written.push_back({tmb::kPageStore, tmb::kPageStore + tmb::kPageStoreSize});
  }
  std::sort(written.begin(), written.end(), [](const Block& a, const Block& b) { return a.from < b.from; });
  static const std::vector<uint8_t> guard(kEwramSize, kGuard);
  uint32_t at = gba::EWRAM_BASE;
  written.push_back({gba::EWRAM_BASE + kEwramSize, gba::EWRAM_BASE + kEwramSize});
  for (const Block& b : written) {
    if (b.from > at && std::memcmp(ewram() + (at - gba::EWRAM_BASE), guard.data(), b.from - at) != 0) return false;
    at = std::max(at, b.to);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gba::host::resetTwin();
  std::memset(ewram(), kGuard, kEwramSize);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool sna = TMB_FUZZ_SNA;
  std::vector<uint8_t>& rom = gba::host::regions().rom;
  rom.assign(kImageSize, 0xFF);
  rom.insert(rom.end(), data, data + size);
  if (sna && (size == kSnaSize || size == tmb::kSna128Size))
    rom.shrink_to_fit();  // the file's last byte is the last byte there is
  else
    rom.resize(rom.size() + kReadSlack, 0x5A);
  tmb::ImageLayout layout{};
  layout.spectrumRom = gba::ROM_BASE;
  tmb::setImageLayout(layout);

  const uint32_t at = gba::ROM_BASE + kImageSize;
  for (const uint8_t machine : {tmb::kMachine48, tmb::kMachine128}) {
    std::memset(ewram(), kGuard, kEwramSize);
    std::memset(&tmb::globals(), 0, sizeof(tmb::GlobalsBlock));
    if (sna)
      tmb::loadSna(at, machine, static_cast<uint32_t>(size));
    else
      tmb::loadZ80(at, machine);
    if (!onlyLoaderStateChanged(tmb::globals().machine == tmb::kMachine128)) std::abort();
  }
  return 0;
}
