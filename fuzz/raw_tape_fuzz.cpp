// Any bytes as a file that Pogoshell starts, through the emulator's raw tape
// reader: it writes nothing but its tape image (in its EWRAM room), and every
// record it writes stays inside what the image's header says it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontend/raw_tape.h"
#include "gba/host/host_twin.h"
#include "gba/memory.h"
#include "layout/tape_image.h"

namespace {

constexpr uint8_t kGuard = 0xA5;
constexpr size_t kCartridge = 32u << 20;  // the reader may look anywhere in it

uint8_t* ewram() { return gba::host::regions().ewram; }
constexpr size_t kEwramSize = sizeof gba::host::regions().ewram;
const size_t kImageFrom = tmb::kRawTapeImage - gba::EWRAM_BASE;
const size_t kImageTo = tmb::kRawTapeImageEnd - gba::EWRAM_BASE;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gba::host::resetTwin();
  gba::host::regions().rom.assign(kCartridge, 0xFF);
  std::memset(ewram(), kGuard, kEwramSize);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t>& rom = gba::host::regions().rom;
  size = size < 0x10000 ? size : 0x10000;
  std::memcpy(rom.data(), data, size);
  std::memset(rom.data() + size, 0xFF, 0x100);
  const uint32_t image = tmb::rawTapeImage(gba::ROM_BASE);
  for (size_t i = 0; i < kEwramSize; ++i) {
    if ((i < kImageFrom || i >= kImageTo) && ewram()[i] != kGuard) std::abort();
  }
  if (image != 0) {
    const uint8_t* p = ewram() + kImageFrom;
    const uint32_t count = tmb::tapeBlockCount(p);
    if (count == 0 || sizeof(tmb::TapeImageHeader) + count * sizeof(tmb::TapeBlockRecord) > kImageTo - kImageFrom) {
      std::abort();
    }
  }
  std::memset(rom.data(), 0xFF, size);
  return 0;
}
