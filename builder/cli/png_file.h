#pragma once
// A picture of 0x00RRGGBB pixels (rows top to bottom) as the bytes of an RGB PNG file.
#include <cstdint>
#include <vector>

#include "core/bytes.h"

namespace tmb::cli {

Bytes pngBytes(const std::vector<std::uint32_t>& pixels, int width, int height);

// The file starts with PNG's signature.
bool isPng(const Bytes& file);

}  // namespace tmb::cli
