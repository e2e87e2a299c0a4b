// Any bytes through the builder's snapshot check, as a .SNA and as a .Z80: it reads only
// the bytes given and gives an answer. The first byte picks the name, the rest is the file.
// A Spectrum 128 snapshot it takes is one the 128 reader reads whole (its game gets the 128).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/game_machine.h"
#include "core/snapshot128.h"
#include "core/snapshot_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const kNames[] = {"game.z80", "game.sna", "GAME.Z80", "game.txt"};
  // A copy of exactly the file's size, so that a read past its end is caught.
  const std::vector<uint8_t> file(data + 1, data + size);
  const tmb::ByteView view(file.data(), file.size());
  const char* name = kNames[data[0] % 4];
  const bool taken = !tmb::snapshotProblem(view, name);
  if (taken && tmb::isSnapshot128File(view, name) && !tmb::readSnapshot128(view, name[5] == 's').snapshot)
    __builtin_trap();
  return 0;
}
