// Any bytes through the builder's Spectrum 128 snapshot reader, as a .Z80 or (first byte odd)
// as a .SNA: it reads only the bytes given and either gives eight whole pages or a reason.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/snapshot128.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool sna = data[0] & 1;
  // A copy of exactly the file's size, so that a read past its end is caught.
  const std::vector<uint8_t> file(data + 1, data + size);
  const tmb::ByteView view(file.data(), file.size());
  (void)tmb::isSnapshot128(view, sna);
  const tmb::Snapshot128Read read = tmb::readSnapshot128(view, sna);
  if (read.snapshot) {
    for (const tmb::Bytes& page : read.snapshot->ram)
      if (page.size() != tmb::kRamPageSize) __builtin_trap();
  } else if (read.problem.empty()) {
    __builtin_trap();
  }
  return 0;
}
