// Any bytes as a .SZX snapshot: a converted one always passes the .Z80 check the builder
// applies to every game, and nothing is read outside the bytes given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/snapshot_check.h"
#include "core/szx_snapshot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  std::string problem;
  const auto z80 = tmb::szxToZ80(tmb::ByteView(file.data(), file.size()), &problem);
  if (z80 && tmb::snapshotProblem(*z80, "game.z80")) __builtin_trap();
  if (!z80 && problem.empty()) __builtin_trap();
  return 0;
}
