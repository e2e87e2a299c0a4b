#include "cli/png_file.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace tmb::cli {

bool writePng(const std::string& path, const std::vector<std::uint32_t>& pixels, int width, int height) {
  std::vector<unsigned char> rgb;
  rgb.reserve(pixels.size() * 3);
  for (std::uint32_t p : pixels)
    for (int shift : {16, 8, 0}) rgb.push_back(static_cast<unsigned char>(p >> shift));
  return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

}  // namespace tmb::cli
