#pragma once
// A 24-bit Windows bitmap, as the build-time picture tools write them: rows bottom-up, each
// pixel blue, green, red, each row padded to 4 bytes.
#include <cstdint>
#include <vector>

namespace tools {

// `pixel(x, y)` gives 0xRRGGBB with y counted from the top.
template <class Pixel>
std::vector<std::uint8_t> bmp24(int w, int h, std::uint32_t pixelsPerMetre, Pixel pixel) {
  const int stride = (w * 3 + 3) & ~3;
  const std::uint32_t dataSize = static_cast<std::uint32_t>(stride * h), fileSize = 54 + dataSize;
  std::vector<std::uint8_t> out(fileSize, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, fileSize);
  put32(10, 54);  // pixel data offset
  put32(14, 40);  // BITMAPINFOHEADER
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  out[26] = 1;   // planes
  out[28] = 24;  // bits per pixel
  put32(34, dataSize);
  put32(38, pixelsPerMetre);
  put32(42, pixelsPerMetre);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = pixel(x, y);
      const std::size_t at = 54 + static_cast<std::size_t>(h - 1 - y) * stride + static_cast<std::size_t>(x) * 3;
      out[at] = static_cast<std::uint8_t>(c);
      out[at + 1] = static_cast<std::uint8_t>(c >> 8);
      out[at + 2] = static_cast<std::uint8_t>(c >> 16);
    }
  return out;
}

}  // namespace tools
