// The menu text renderer on the host twin, and checks of the font and the
// menu artwork that the menu engine, the status line, the game selector and
// the virtual keyboard rely on.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "data/menu_art.h"
#include "frontend/text_renderer.h"
#include "gba/host/host_twin.h"
#include "gba/memory.h"
#include "input/virtual_keyboard.h"
#include "system/memory_map.h"

namespace tmb::test {
namespace {

constexpr uint32_t kStrip = kMenuTileBase + 200 * 32;  // the title strip
constexpr uint32_t kStripTiles = 20;                   // looked at by the tests
constexpr uint8_t kUntouched = 0xF;                    // a colour no text writes

uint8_t glyphPixel(uint8_t code, uint32_t x, uint32_t y) { return kMenuFont[64 * code + x + 8 * y]; }

// Pixel colour in column x, row y of the strip.
uint8_t pixel(uint32_t x, uint32_t y) {
  const uint8_t* tile = gba::host::bytes(kStrip + 32 * (x / 8), 32);
  const uint8_t b = tile[4 * y + (x % 8) / 2];
  return x % 2 ? b >> 4 : b & 0xF;
}

// Whether every pixel of strip tile t has colour c.
bool tileIs(uint32_t t, uint8_t c) {
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x)
      if (pixel(8 * t + x, y) != c) return false;
  return true;
}

// The text's columns laid out from the font, as the screen should show them.
std::vector<std::vector<uint8_t>> expectedColumns(const std::string& text) {
  std::vector<std::vector<uint8_t>> columns;
  for (unsigned char c : text) {
    const uint32_t width = c < kMenuFontWidthEntries ? kMenuFontWidths[c] : 0;
    for (uint32_t x = 0; x < width; ++x) {
      std::vector<uint8_t> column(8);
      for (uint32_t y = 0; y < 8; ++y) column[y] = glyphPixel(c, x, y);
      columns.push_back(column);
    }
  }
  return columns;
}

class TextRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gba::host::resetTwin();
    std::memset(gba::host::bytes(kStrip, 32 * kStripTiles), kUntouched * 0x11, 32 * kStripTiles);
    // Stale scratch from an earlier, longer text must not show.
    std::memset(gba::host::bytes(kTextScratch, 64 * 16), 2, 64 * 16);
  }

  // Tiles the last draw wrote, counted as the leading tiles not left untouched.
  static uint32_t tilesWritten() {
    uint32_t t = 0;
    while (t < kStripTiles && !tileIs(t, kUntouched)) ++t;
    return t;
  }

  // Checks text columns, then background up to the end of `tiles`.
  static void expectText(const std::string& text, uint32_t colour, uint32_t tiles) {
    const auto columns = expectedColumns(text);
    for (uint32_t x = 0; x < 8 * tiles; ++x)
      for (uint32_t y = 0; y < 8; ++y) {
        const uint8_t value = x < columns.size() ? columns[x][y] : 0;
        ASSERT_EQ(pixel(x, y), colour + value) << "column " << x << " row " << y;
      }
  }
};

TEST_F(TextRendererTest, WritesTheTextThenBackgroundToTheTileAfterIt) {
  struct Case {
    const char* text;
    uint32_t tilesToClear;
    uint32_t textColumns;
    uint32_t tiles;  // tiles written in all
  } cases[] = {
      {"ROM:", 3, 22, 3},          // 6 + 6 + 8 + 2: 22 columns of text, 2 of background
      {"AA", 1, 16, 3},            // ends on a tile boundary: a whole background tile follows
      {" ", 15, 4, 15},            // a blank clears the row: cleared tiles and one converted tile
      {"Load New ROM", 15, 65, 15},
      {"Redefine Controls", 2, 77, 10},  // wider than the cleared tiles: written in full
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    drawText(c.text, kStrip, c.tilesToClear, kTextColour);
    EXPECT_EQ(expectedColumns(c.text).size(), c.textColumns);
    EXPECT_EQ(tilesWritten(), c.tiles);
    expectText(c.text, kTextColour, c.textColumns / 8 + 1);
    for (uint32_t t = c.textColumns / 8 + 1; t < c.tiles; ++t) EXPECT_TRUE(tileIs(t, kTextColour)) << t;
  }
}

TEST_F(TextRendererTest, EmptyStringOnlyClears) {
  drawText("", kStrip, 4, kTextColour);
  EXPECT_EQ(tilesWritten(), 4u);
  for (uint32_t t = 0; t < 4; ++t) EXPECT_TRUE(tileIs(t, kTextColour));
  EXPECT_TRUE(tileIs(4, kUntouched));
}

TEST_F(TextRendererTest, CodesWithoutWidthDrawNothingAndTakeNoSpace) {
  drawText("AA", kStrip, 4, kTextColour);
  std::vector<uint8_t> plain;
  for (uint32_t x = 0; x < 32; ++x)
    for (uint32_t y = 0; y < 8; ++y) plain.push_back(pixel(x, y));

  // Control codes, the two codes without glyphs and codes past the table.
  for (const char* text : {"A\x01\x1F" "A", "\x1F" "AA\x01", "A\xCE\xCF" "A", "A\xD0\xFF" "A"}) {
    SCOPED_TRACE(testing::PrintToString(text));
    SetUp();
    drawText(text, kStrip, 4, kTextColour);
    std::vector<uint8_t> drawn;
    for (uint32_t x = 0; x < 32; ++x)
      for (uint32_t y = 0; y < 8; ++y) drawn.push_back(pixel(x, y));
    EXPECT_EQ(drawn, plain);
  }
}

TEST_F(TextRendererTest, ColourIsAddedToBackgroundLetterAndShadow) {
  for (uint32_t colour : {6u, 3u, 0u}) {
    SCOPED_TRACE(colour);
    SetUp();
    drawText("Wg", kStrip, 2, colour);
    std::set<uint8_t> seen;
    for (uint32_t x = 0; x < 16; ++x)
      for (uint32_t y = 0; y < 8; ++y) seen.insert(pixel(x, y));
    EXPECT_EQ(seen, (std::set<uint8_t>{static_cast<uint8_t>(colour), static_cast<uint8_t>(colour + 1),
                                       static_cast<uint8_t>(colour + 2)}));
    expectText("Wg", colour, 2);
  }
}

TEST_F(TextRendererTest, ValueGlyphsFormOneBoxedNumber) {
  // -8 as the menu builds it: minus, narrow 0, narrow 0, wide 8.
  const char value[] = {'\xCD', '\xC1', '\xC1', '\xC9', 0};
  drawText(value, kStrip, 4, kTextColour);
  EXPECT_EQ(expectedColumns(value).size(), 24u);
  expectText(value, kTextColour, 4);
  // The box's top edge runs unbroken between its rounded corners.
  for (uint32_t x = 1; x < 22; ++x) EXPECT_NE(pixel(x, 0), kTextColour) << x;
}

TEST_F(TextRendererTest, AnUnterminatedRunStopsBeforeTheStateSlot) {
  std::memset(gba::host::bytes(kStateSlot1, 64), 0x5A, 64);
  const std::string endless(600, 'W');  // 4,800 columns
  const uint32_t vramTiles = 80;
  std::memset(gba::host::bytes(kStrip, 32 * vramTiles), kUntouched * 0x11, 32 * vramTiles);
  drawText(endless.c_str(), kStrip, 1, kTextColour);
  const uint8_t* slot = gba::host::bytes(kStateSlot1, 64);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(slot[i], 0x5A) << i;
  uint32_t written = 0;
  while (written < vramTiles && !tileIs(written, kUntouched)) ++written;
  EXPECT_EQ(written, (kStateSlot1 - kTextScratch) / 64);
}

// --- The font ---------------------------------------------------------------

TEST(MenuFont, WidthsOfThePrintableCharacters) {
  const uint8_t printable[95] = {4, 2, 4, 5, 6, 7, 7, 2, 3, 3, 4, 3, 2, 4, 2, 4, 5, 3, 5, 5, 6, 5, 5, 5,
                                 5, 5, 2, 2, 4, 5, 4, 5, 8, 8, 5, 6, 6, 6, 5, 6, 6, 2, 5, 6, 5, 8, 6, 6,
                                 5, 6, 6, 5, 6, 6, 8, 8, 6, 6, 7, 3, 4, 3, 4, 6, 3, 5, 5, 5, 5, 5, 4, 5,
                                 5, 2, 3, 5, 2, 6, 5, 5, 5, 5, 4, 5, 4, 5, 6, 6, 5, 6, 4, 4, 2, 4, 5};
  for (uint32_t c = 0; c < 32; ++c) EXPECT_EQ(kMenuFontWidths[c], 0) << c;
  for (uint32_t c = 32; c <= 126; ++c) EXPECT_EQ(kMenuFontWidths[c], printable[c - 32]) << c;
}

TEST(MenuFont, WidthsOfTheSpecialGlyphs) {
  struct Range {
    uint32_t first, last, width;
  } ranges[] = {{127, 183, 8}, {184, 193, 6}, {194, 203, 8}, {204, 205, 4}, {206, 207, 0}};
  for (const Range& r : ranges)
    for (uint32_t c = r.first; c <= r.last; ++c) EXPECT_EQ(kMenuFontWidths[c], r.width) << c;
}

TEST(MenuFont, GlyphsFitTheirWidthsAndUseThreeValues) {
  for (uint32_t c = 0; c < kMenuFontGlyphs; ++c) {
    for (uint32_t y = 0; y < 8; ++y)
      for (uint32_t x = 0; x < 8; ++x) {
        const uint8_t v = glyphPixel(static_cast<uint8_t>(c), x, y);
        EXPECT_LE(v, 2) << c;
        if (x >= kMenuFontWidths[c]) {
          EXPECT_EQ(v, 0) << "code " << c << " column " << x;
        }
      }
  }
}

bool hasValue(uint32_t code, uint8_t value) {
  for (uint32_t i = 0; i < 64; ++i)
    if (kMenuFont[64 * code + i] == value) return true;
  return false;
}

TEST(MenuFont, EveryVisibleCodeHasAGlyph) {
  for (uint32_t c = 33; c <= 126; ++c) EXPECT_TRUE(hasValue(c, 1)) << "letter " << c;
  EXPECT_FALSE(hasValue(' ', 1));
  EXPECT_FALSE(hasValue(127, 1));
  // Key caps, arrows, fire mark, boxed digits and the signs.
  for (uint32_t c = 128; c <= 205; ++c) EXPECT_TRUE(hasValue(c, 1)) << c;
  // Letters on the caps and in the boxes are in the shadow colour.
  for (uint32_t c = 129; c <= 177; ++c) EXPECT_TRUE(hasValue(c, 2)) << c;
  for (uint32_t c = 182; c <= 205; ++c) EXPECT_TRUE(hasValue(c, 2)) << c;
  EXPECT_FALSE(hasValue(128, 2));  // the blank key
}

TEST(MenuFont, LabelsOfDifferentKeysDiffer) {
  std::set<std::string> seen;
  for (uint32_t c = 128; c <= 205; ++c) {
    const std::string glyph(reinterpret_cast<const char*>(kMenuFont + 64 * c), 64);
    if (c == 177) continue;  // the joystick's "J" may repeat the key "J"
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph " << c << " repeats an earlier one";
  }
}

TEST(MenuFont, NumberBoxesOpenAndClose) {
  for (uint32_t d = 0; d < 10; ++d) {
    // Narrow digits run on into the next glyph; wide ones close before their last column.
    EXPECT_EQ(glyphPixel(static_cast<uint8_t>(184 + d), 5, 3), 1) << d;
    for (uint32_t y = 0; y < 8; ++y) EXPECT_EQ(glyphPixel(static_cast<uint8_t>(194 + d), 7, y), 0) << d;
    EXPECT_EQ(glyphPixel(static_cast<uint8_t>(194 + d), 6, 3), 1) << d;
  }
}

// --- The artwork --------------------------------------------------------------

uint8_t tilePixel(uint32_t tile, uint32_t x, uint32_t y) {
  const uint8_t b = kMenuTiles[32 * tile + 4 * y + x / 2];
  return x % 2 ? b >> 4 : b & 0xF;
}

std::set<uint8_t> tileColours(uint32_t tile) {
  std::set<uint8_t> colours;
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x) colours.insert(tilePixel(tile, x, y));
  return colours;
}

uint16_t colour(uint32_t bank, uint32_t index) { return kMenuPalette[16 * bank + index]; }

TEST(MenuArt, PaletteColoursTheOthersRelyOn) {
  EXPECT_EQ(colour(0, 0), 0x6B5A);  // the backdrop
  EXPECT_EQ(colour(2, 5), 0x6F9E);  // the scanlines
  EXPECT_EQ(colour(4, 1), 0x03FF);  // keyboard labels
  EXPECT_EQ(colour(4, 2), 0x001F);  // keyboard keys
  for (uint16_t c : kMenuPalette) EXPECT_LE(c, 0x7FFF);
  // The highlight and the title change the text colours only, so frames and
  // indicators look the same on a highlighted row; the background must change.
  for (uint32_t bank : {1u, 3u}) {
    EXPECT_NE(colour(bank, kTextColour), colour(0, kTextColour)) << bank;
    for (uint32_t i = 0; i < 16; ++i) {
      if (i < kTextColour || i > kTextColour + 2) {
        EXPECT_EQ(colour(bank, i), colour(0, i)) << bank << "/" << i;
      }
    }
  }
  // Text stays readable: letter and shadow stand apart from the background.
  for (uint32_t bank : {0u, 1u, 3u}) {
    EXPECT_NE(colour(bank, 7), colour(bank, 6));
    EXPECT_NE(colour(bank, 8), colour(bank, 6));
  }
}

TEST(MenuArt, FixedTiles) {
  EXPECT_EQ(tileColours(0), std::set<uint8_t>{0});
  EXPECT_EQ(tileColours(kIndicatorBlankTile), std::set<uint8_t>{kTextColour});
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x) EXPECT_EQ(tilePixel(kScanlineTile, x, y), y % 2 ? 0 : 5) << x << "," << y;
  // Row indicators are drawn in the text colours, so the highlight recolours them.
  for (uint32_t tile : {kIndicatorBoxTile, kIndicatorTickedTile}) {
    for (uint8_t c : tileColours(tile)) EXPECT_TRUE(c >= 6 && c <= 8) << tile;
  }
  EXPECT_NE(0, std::memcmp(kMenuTiles + 32 * kIndicatorBoxTile, kMenuTiles + 32 * kIndicatorTickedTile, 32));
}

TEST(MenuArt, IconsAreOpaque) {
  // An icon stands on the title bar; a transparent pixel would show the game.
  for (uint32_t k = 0; k < 16; ++k)
    for (uint32_t tile : {72 + 2 * k, 73 + 2 * k, 104 + 2 * k, 105 + 2 * k}) EXPECT_FALSE(tileColours(tile).count(0)) << k;
}

// Each map entry shows a tile that exists: artwork below 200 in banks 0-4, or
// a tile the text renderer or the preview renderer fills.
void expectEntriesExist(const uint16_t* map, uint32_t entries, const char* name) {
  for (uint32_t i = 0; i < entries; ++i) {
    const uint32_t tile = map[i] & 0x3FF, bank = map[i] >> 12;
    EXPECT_EQ(map[i] & 0x0C00, 0) << name << " " << i << ": no flips";
    if (tile < 200) {
      EXPECT_LE(bank, 4u) << name << " " << i;
    } else if (tile >= 513 && tile < 513 + 192) {
      EXPECT_EQ(bank, 8u) << name << " " << i;
    } else {
      EXPECT_TRUE(tile < 400 && bank <= 4) << name << " " << i << ": tile " << tile;
    }
  }
}

TEST(MenuArt, MapEntriesShowExistingTiles) {
  expectEntriesExist(kMenuPanelMap, kMenuPanelMapEntries, "panel");
  expectEntriesExist(kStatusLineMap, kStatusLineMapEntries, "status line");
  expectEntriesExist(kStatusLineJoinedRow, kStatusLineJoinedRowEntries, "joined status row");
  expectEntriesExist(kPreviewPanelMap, kPreviewPanelMapEntries, "preview panel");
  expectEntriesExist(kVirtualKeyboardMap, kVirtualKeyboardMapEntries, "keyboard");
}

TEST(MenuArt, PanelShowsTheTextStripsWhereTheEngineDrawsThem) {
  std::set<uint32_t> titleTiles;
  for (uint32_t r = 0; r < 10; ++r) {
    std::set<uint32_t> rowTiles;
    for (uint32_t c = 2; c <= 17; ++c) {
      const uint16_t e = kMenuPanelMap[32 * (4 + r) + c];
      EXPECT_EQ(e >> 12, 0) << "row " << r << ": the highlight swaps bank 0 for 1";
      rowTiles.insert(e & 0x3FF);
    }
    EXPECT_EQ(kMenuPanelMap[32 * (4 + r) + 4], kIndicatorBlankTile) << r;
    // The row's text from its start to past the value glyphs (tiles 8-11).
    for (uint32_t k = 0; k < 12; ++k) EXPECT_TRUE(rowTiles.count(216 + 16 * r + k)) << r << "/" << k;
  }
  for (uint32_t i = 0; i < kMenuPanelMapEntries; ++i) {
    const uint32_t tile = kMenuPanelMap[i] & 0x3FF;
    if (tile >= 200 && tile < 216) titleTiles.insert(tile);
  }
  for (uint32_t k = 0; k < 10; ++k) EXPECT_TRUE(titleTiles.count(200 + k)) << k;
  // The icon's place holds an icon in bank 2.
  for (uint32_t i : {32 * 1 + 3, 32 * 1 + 4, 32 * 2 + 3, 32 * 2 + 4}) {
    EXPECT_EQ(kMenuPanelMap[i] >> 12, 2);
    EXPECT_TRUE((kMenuPanelMap[i] & 0x3FF) >= 72 && (kMenuPanelMap[i] & 0x3FF) < 136);
  }
}

TEST(MenuArt, StatusLineShowsTiles384To399OnItsMiddleRow) {
  std::vector<uint32_t> text;
  for (uint32_t c = 0; c < 32; ++c) {
    const uint32_t tile = kStatusLineMap[32 + c] & 0x3FF;
    if (tile >= 384 && tile < 400) text.push_back(tile);
  }
  ASSERT_EQ(text.size(), 16u);
  for (uint32_t k = 0; k < 16; ++k) EXPECT_EQ(text[k], 384 + k);  // left to right
  // Parked at a horizontal offset of -193 the line shows its map x 0-46 at the
  // screen's right edge: those columns stay empty in both forms of the line.
  for (uint32_t row = 0; row < 3; ++row) {
    for (uint32_t c = 0; c < 6; ++c) EXPECT_EQ(kStatusLineMap[32 * row + c], 0) << row << "/" << c;
  }
  for (uint32_t c = 0; c < 6; ++c) EXPECT_EQ(kStatusLineJoinedRow[c], 0) << c;
}

TEST(MenuArt, PreviewPanelFramesTheSixteenByTwelvePreviewTiles) {
  std::vector<uint32_t> tiles;
  for (uint32_t row = 0; row < 13; ++row)
    for (uint32_t c = 0; c < 32; ++c) {
      const uint16_t e = kPreviewPanelMap[32 * row + c];
      if ((e & 0x3FF) >= 513) tiles.push_back(e & 0x3FF);
    }
  ASSERT_EQ(tiles.size(), 192u);
  for (uint32_t i = 0; i < 192; ++i) EXPECT_EQ(tiles[i], 513 + i);  // row by row, as the renderer writes them
}

TEST(MenuArt, VirtualKeyboardMapIsThePicture) {
  for (uint32_t i = 0; i < kVirtualKeyboardMapEntries; ++i) EXPECT_EQ(kVirtualKeyboardMap[i], KeyboardPictureMap[i]) << i;
  // Bank 5, the highlight, has only colours 0-2.
  for (uint32_t tile = kKeyCapFirstTile; tile < 200; ++tile)
    for (uint8_t c : tileColours(tile)) EXPECT_LE(c, 2) << tile;
}

}  // namespace
}  // namespace tmb::test
