#pragma once
// The pulses of a CSW recording as a TZX block holds it: run lengths in samples, stored as
// RLE (one byte per run, 0 then a 32-bit length for a long one), or that RLE deflated (Z-RLE).
#include <cstdint>
#include <functional>

#include "core/bytes.h"

namespace tmb {

enum class CswCompression : std::uint8_t { Rle = 1, ZRle = 2 };

enum class CswRead : std::uint8_t {
  Done,     // every run went to the caller
  Damaged,  // a long run cut short, a deflate stream that is broken or ends early
  Stopped,  // the caller said no more
};

// Hands each run length to `run`, in order, as it is unpacked: nothing of the recording is held
// in memory, so what a recording may unpack to is bounded by what the caller takes. `run`
// returns false to stop.
CswRead cswEachRun(ByteView data, CswCompression compression, const std::function<bool(std::uint32_t)>& run);

}  // namespace tmb
