#include "frontend/text_renderer.h"

#include "data/menu_art.h"
#include "gba/memory.h"
#include "system/memory_map.h"

namespace tmb {

using gba::at;

namespace {

constexpr uint32_t kTileBytes = 64;  // one scratch tile: a byte per pixel
constexpr uint32_t kTileWords = 8;   // one 4-bit VRAM tile: a word per row

// The scratch runs up to the first state slot. A string that would pass its
// last tile (room for the background tile after the text) stops there, so a
// missing terminator cannot spill into the slot.
constexpr uint32_t kScratchColumns = 8 * ((kStateSlot1 - kTextScratch) / kTileBytes - 1);

// Codes past the width table take no space and draw nothing, like 0-31.
inline uint32_t widthOf(uint32_t code) { return code < kMenuFontWidthEntries ? kMenuFontWidths[code] : 0; }

// Four pixel bytes (at most 15 each) to four nibbles, the first in bits 0-3.
inline uint32_t packNibbles(uint32_t pixels) {
  const uint32_t pairs = pixels | pixels >> 4;  // bytes 0 and 2 now hold two pixels each
  return (pairs & 0xFF) | (pairs >> 8 & 0xFF00);
}

}  // namespace

void drawText(const char* text, uint32_t destination, uint32_t tilesToClear, uint32_t colour) {
  // Every nibble of a row word gets the colour added; glyph values stay below 3.
  const uint32_t colourWord = colour * 0x11111111u;

  // VRAM takes only 16- and 32-bit writes: whole row words throughout.
  volatile uint32_t* vram = at<volatile uint32_t>(destination);
  for (uint32_t i = 0; i < tilesToClear * kTileWords; ++i) vram[i] = colourWord;

  // Lay the glyphs' columns side by side in the scratch.
  uint8_t* scratch = at<uint8_t>(kTextScratch);
  uint32_t x = 0;
  for (const uint8_t* s = reinterpret_cast<const uint8_t*>(text); *s; ++s) {
    const uint32_t width = widthOf(*s);
    if (width == 0) continue;
    if (x + width > kScratchColumns) break;
    const uint8_t* glyph = kMenuFont + *s * kMenuFontGlyphBytes;
    for (uint32_t column = 0; column < width; ++column, ++x) {
      uint8_t* to = scratch + (x / 8) * kTileBytes + x % 8;
      for (uint32_t y = 0; y < 8; ++y) to[8 * y] = glyph[8 * y + column];
    }
  }
  if (x == 0) return;

  // Background up to the next tile boundary; text ending on one gets a whole
  // background tile after it.
  const uint32_t tiles = x / 8 + 1;
  for (; x < tiles * 8; ++x) {
    uint8_t* to = scratch + (x / 8) * kTileBytes + x % 8;
    for (uint32_t y = 0; y < 8; ++y) to[8 * y] = 0;
  }

  // Scratch rows to 4-bit row words, one after the other from the destination.
  const uint32_t* rows = at<const uint32_t>(kTextScratch);
  for (uint32_t i = 0; i < tiles * kTileWords; ++i, rows += 2) {
    vram[i] = (packNibbles(rows[0]) | packNibbles(rows[1]) << 16) + colourWord;
  }
}

}  // namespace tmb
