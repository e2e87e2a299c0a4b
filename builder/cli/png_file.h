#pragma once
// Writes a picture of 0x00RRGGBB pixels (rows top to bottom) as an RGB PNG file.
#include <cstdint>
#include <string>
#include <vector>

namespace tmb::cli {

// False when the file could not be written.
bool writePng(const std::string& path, const std::vector<std::uint32_t>& pixels, int width, int height);

}  // namespace tmb::cli
