/*
 * Exposes byte arrays compiled into the program as ByteViews. The macro declares each generated
 * array together with its size, and each accessor pairs the two so callers get a pointer and a
 * length without knowing the generated symbol names. themeFiles turns a theme setting into the
 * three arrays that share one prefix, and returns nullopt for any value it does not recognise.
 */
#include "data/embedded.h"

#include <cstddef>

// Defined by the sources that the embed tool generates at build time.
#define TMB_EMBEDDED(name)                     \
  namespace tmb::data {                        \
  extern const unsigned char name[];           \
  extern const std::size_t name##_size;        \
  }
// Each use declares name[] and name_size in tmb::data. Because the size name is formed by token
// pasting, themeFiles can build it from the same prefix as the array.
TMB_EMBEDDED(emulator_image)
TMB_EMBEDDED(original_filetypes)
TMB_EMBEDDED(original_gui)
TMB_EMBEDDED(original_icons)
TMB_EMBEDDED(amiga_filetypes)
TMB_EMBEDDED(amiga_gui)
TMB_EMBEDDED(amiga_icons)
TMB_EMBEDDED(pogoxp_filetypes)
TMB_EMBEDDED(pogoxp_gui)
TMB_EMBEDDED(pogoxp_icons)
TMB_EMBEDDED(xpsmall_filetypes)
TMB_EMBEDDED(xpsmall_gui)
TMB_EMBEDDED(xpsmall_icons)
TMB_EMBEDDED(gba_picture)
#undef TMB_EMBEDDED

namespace tmb::data {

ByteView emulatorImage() { return {emulator_image, emulator_image_size}; }

ByteView gbaPicture() { return {gba_picture, gba_picture_size}; }

std::optional<ThemeFiles> themeFiles(const std::string& theme) {
// Expands to one exact-match test per theme. For "Amiga" it returns {amiga_filetypes,
// amiga_filetypes_size}, then gui and icons in the same way, so every theme listed needs all three
// arrays declared above.
#define TMB_THEME(value, name)                                                                    \
  if (theme == value)                                                                             \
    return ThemeFiles{{name##_filetypes, name##_filetypes_size}, {name##_gui, name##_gui_size}, \
                      {name##_icons, name##_icons_size}};
  // The settings' values, compared exactly.
  TMB_THEME("Original", original)
  TMB_THEME("Amiga", amiga)
  TMB_THEME("PogoXP", pogoxp)
  TMB_THEME("XPSmall", xpsmall)
#undef TMB_THEME
  return std::nullopt;
}

}  // namespace tmb::data
