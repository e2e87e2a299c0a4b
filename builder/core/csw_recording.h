#pragma once
// The pulses of a CSW recording as a TZX block holds it: run lengths in samples, stored as
// RLE (one byte per run, 0 then a 32-bit length for a long one), or that RLE deflated (Z-RLE).
#include <cstdint>
#include <optional>
#include <vector>

#include "core/bytes.h"

namespace tmb {

enum class CswCompression : std::uint8_t { Rle = 1, ZRle = 2 };

// The run lengths, or nullopt when the bytes are not what the compression says (a long run cut
// short, a deflate stream that is broken or ends early).
std::optional<std::vector<std::uint32_t>> cswRuns(ByteView data, CswCompression compression);

}  // namespace tmb
