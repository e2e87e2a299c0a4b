#pragma once
// Pictures the forms show, decoded from the bytes the program carries. Plain C++, so the host
// tests run the same decoder as TMB.exe.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/bytes.h"

namespace tmb::ui {

struct Pixels {
  int width = 0, height = 0;
  std::vector<std::uint32_t> bgrx;  // top-down rows, 0x00RRGGBB (B, G, R, X in memory)
};

// A baseline or progressive JPEG; nothing when the bytes are no JPEG it can read.
std::optional<Pixels> decodeJpeg(ByteView bytes);

}  // namespace tmb::ui
