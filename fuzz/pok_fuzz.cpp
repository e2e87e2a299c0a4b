// Any bytes as a .POK file: an answer every time, a reason with a line number for a refusal,
// and for accepted cheats a cartridge record whose pokes all lie in RAM.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/pok_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  std::string problem;
  const auto cheats = tmb::readPokFile(tmb::ByteView(file.data(), file.size()), &problem);
  if (!cheats) {
    if (problem.rfind("line ", 0) != 0) __builtin_trap();
    return 0;
  }
  for (const tmb::Cheat& c : *cheats)
    for (const tmb::Poke& p : c.pokes)
      if (p.address < 16384 || p.value > 256) __builtin_trap();
  (void)tmb::gameCheatsRecord(*cheats);
  return 0;
}
