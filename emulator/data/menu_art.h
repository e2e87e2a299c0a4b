// Front-end graphics: menu palette, menu tiles, the background maps and the
// menu font. The data is generated at build time by tools/mkmenuart from its
// pictures (font.txt, tiles.txt).
#ifndef TAMBERLIN_DATA_MENU_ART_H
#define TAMBERLIN_DATA_MENU_ART_H

#include <stdint.h>

namespace tmb {

constexpr uint32_t kMenuPaletteColours = 80;  // five banks of 16
constexpr uint32_t kMenuTileBytes = 6400;     // tiles 0-199
constexpr uint32_t kMenuPanelMapEntries = 480;
constexpr uint32_t kStatusLineMapEntries = 3 * 32;
constexpr uint32_t kStatusLineJoinedRowEntries = 32;
constexpr uint32_t kPreviewPanelMapEntries = 13 * 32;
constexpr uint32_t kVirtualKeyboardMapEntries = 4 * 32;

// Tiles the menu engine names.
constexpr uint16_t kIndicatorBlankTile = 1;
constexpr uint16_t kIndicatorBoxTile = 0x42;
constexpr uint16_t kIndicatorTickedTile = 0x44;
constexpr uint16_t kScanlineTile = 63;

extern const uint16_t kMenuPalette[kMenuPaletteColours];
extern const uint8_t kMenuTiles[kMenuTileBytes];
extern const uint16_t kMenuPanelMap[kMenuPanelMapEntries];
// BG1 rows 17-19; the text row 18 shows tiles 384-399.
extern const uint16_t kStatusLineMap[kStatusLineMapEntries];
// Row 17 while the game selector's preview panel stands on the status line.
extern const uint16_t kStatusLineJoinedRow[kStatusLineJoinedRowEntries];
extern const uint16_t kPreviewPanelMap[kPreviewPanelMapEntries];
extern const uint16_t kVirtualKeyboardMap[kVirtualKeyboardMapEntries];

// The menu font: glyph c is 64 bytes from kMenuFont + 64 c, byte x + 8 y the
// pixel in column x, row y (0 background, 1 letter, 2 shadow); the width table
// gives the columns each code takes, shadow included.
constexpr uint32_t kMenuFontGlyphs = 206;
constexpr uint32_t kMenuFontGlyphBytes = 64;
constexpr uint32_t kMenuFontBytes = kMenuFontGlyphs * kMenuFontGlyphBytes;
constexpr uint32_t kMenuFontWidthEntries = 208;
extern const uint8_t kMenuFont[kMenuFontBytes];
extern const uint8_t kMenuFontWidths[kMenuFontWidthEntries];

}  // namespace tmb

#endif  // TAMBERLIN_DATA_MENU_ART_H
