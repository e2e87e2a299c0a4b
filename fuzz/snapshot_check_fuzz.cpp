// Any bytes through the builder's snapshot check, as a .SNA and as a .Z80: it reads only
// the bytes given and gives an answer. The first byte picks the name, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/snapshot_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const kNames[] = {"game.z80", "game.sna", "GAME.Z80", "game.txt"};
  // A copy of exactly the file's size, so that a read past its end is caught.
  const std::vector<uint8_t> file(data + 1, data + size);
  (void)tmb::snapshotProblem(tmb::ByteView(file.data(), file.size()), kNames[data[0] % 4]);
  return 0;
}
