/*
 * Decodes a JPEG held in memory into Pixels. stb_image is built here with only its JPEG reader and
 * no file access, and each pixel is packed as 0x00RRGGBB.
 */
#include "ui/picture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#include <stb_image.h>

namespace tmb::ui {

std::optional<Pixels> decodeJpeg(ByteView bytes) {
  // stb_image takes the length as an int, so empty input, or input longer than INT_MAX, is refused
  // before the cast.
  if (bytes.size == 0 || bytes.size > 0x7FFFFFFF) return std::nullopt;
  int w = 0, h = 0, channels = 0;
  stbi_uc* rgb = stbi_load_from_memory(bytes.data, static_cast<int>(bytes.size), &w, &h, &channels, 3);
  if (!rgb) return std::nullopt;
  Pixels p{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h))};
  // Three channels were requested, so each pixel is an R, G, B triple. Red 0x12, green 0x34 and
  // blue 0x56 pack to 0x00123456.
  for (std::size_t i = 0; i < p.bgrx.size(); ++i)
    p.bgrx[i] = static_cast<std::uint32_t>(rgb[3 * i]) << 16 | static_cast<std::uint32_t>(rgb[3 * i + 1]) << 8 |
                rgb[3 * i + 2];
  stbi_image_free(rgb);
  return p;
}

}  // namespace tmb::ui
