/*
 * Turns a picture of 0x00RRGGBB pixels into the bytes of a PNG file in memory, using
 * stb_image_write, whose writer hands each chunk of output to appendTo. It also recognises a PNG
 * by its signature.
 */
#include "cli/png_file.h"

#include <algorithm>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace tmb::cli {

namespace {
// stb may call this more than once; each chunk is appended after the one before it.
void appendTo(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

Bytes pngBytes(const std::vector<std::uint32_t>& pixels, int width, int height) {
  std::vector<unsigned char> rgb;
  rgb.reserve(pixels.size() * 3);
  for (std::uint32_t p : pixels)
    for (int shift : {16, 8, 0}) rgb.push_back(static_cast<unsigned char>(p >> shift));
  Bytes png;
  stbi_write_png_to_func(appendTo, &png, width, height, 3, rgb.data(), width * 3);
  return png;
}

bool isPng(const Bytes& file) {
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return file.size() >= 8 && std::equal(kSignature, kSignature + 8, file.begin());
}

}  // namespace tmb::cli
