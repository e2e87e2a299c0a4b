#pragma once
// Data the builder carries inside itself: the emulator image, the Pogoshell themes and the
// control dialog's picture.
#include <optional>
#include <string>

#include "core/bytes.h"
#include "core/theme_files.h"

namespace tmb::data {

// The emulator image, exactly as the emulator build wrote it.
ByteView emulatorImage();

// The control dialog's picture of the GBA: a 639 x 320 24-bit Windows bitmap (.bmp file).
ByteView gbaPicture();

// "Original", "Amiga", "PogoXP" or "XPSmall" (exact); nothing for any other value.
std::optional<ThemeFiles> themeFiles(const std::string& theme);

}  // namespace tmb::data
