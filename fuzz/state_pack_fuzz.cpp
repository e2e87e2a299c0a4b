// The state compressor: the unpacker on any input (the first two bytes name
// the size it must give), and every input packed and unpacked again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "system/state_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t n = data[0] | (uint32_t(data[1]) << 8);
  std::vector<uint8_t> out(n);
  tmb::unpack(data + 2, uint32_t(size - 2), out.data(), n);

  if (size > tmb::kPackMaxBlock) return 0;
  std::vector<uint16_t> table(1u << tmb::kPackTableBits);
  std::vector<uint8_t> packed(tmb::packBound(uint32_t(size)));
  const uint32_t packedSize =
      tmb::pack(data, uint32_t(size), packed.data(), uint32_t(packed.size()), table.data(), tmb::kPackTableBits);
  if (packedSize == 0) __builtin_trap();  // the bound always holds
  std::vector<uint8_t> back(size);
  if (!tmb::unpack(packed.data(), packedSize, back.data(), uint32_t(size)) || std::memcmp(back.data(), data, size) != 0)
    __builtin_trap();
  return 0;
}
