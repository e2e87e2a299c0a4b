// menu_art_preview OUT.png: draws the menu artwork the way the GBA shows it
// and writes the screens side by side at three times their size, for a look
// at the art: the open menu, the game selector with its preview, the virtual
// keyboard over a game, and every glyph of the font.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/menu_art.h"
#include "frontend/text_renderer.h"
#include "gba/host/host_twin.h"
#include "gba/memory.h"
#include "input/virtual_keyboard.h"
#include "png_writer.h"
#include "system/memory_map.h"

namespace {

using namespace tmb;

constexpr int kWidth = 240, kHeight = 160;

// Widens a 15-bit GBA colour to 0xRRGGBB by shifting each 5-bit channel left by three, so red
// 0x001F becomes 0xF80000 and the low three bits of each byte stay zero.
uint32_t rgb(uint16_t c) {
  const uint32_t r = (c & 31) << 3, g = (c >> 5 & 31) << 3, b = (c >> 10 & 31) << 3;
  return r << 16 | g << 8 | b;
}

// Entries are two bytes and banks hold sixteen, so bank 2 index 3 is read at PALETTE_BG + 2 * 35 =
// PALETTE_BG + 70.
uint16_t paletteColour(uint32_t bank, uint32_t index) {
  return *gba::at<uint16_t>(gba::PALETTE_BG + 2 * (16 * bank + index));
}

// One text layer: map base, size in tiles, scroll.
struct Layer {
  uint32_t mapBase;
  int columns, rows;
  int hofs, vofs;
  int windowTop = 0, windowBottom = kHeight;  // lines the layer shows on
};

// Colour index and bank of a layer's pixel, or false where it is transparent.
bool layerPixel(const Layer& l, int sx, int sy, uint16_t* out) {
  if (sy < l.windowTop || sy >= l.windowBottom) return false;
  // The masks wrap the scrolled position around the layer, which needs columns and rows to be
  // powers of two: keyboardRight, 32 columns with hofs 144, maps screen x 200 to (344 & 255) = 88.
  const int mx = (sx + l.hofs) & (8 * l.columns - 1), my = (sy + l.vofs) & (8 * l.rows - 1);
  const int col = mx / 8, row = my / 8;
  // Screen blocks of 32 x 32 entries: side by side, then below.
  const int block = (col / 32) + (row / 32) * (l.columns / 32);
  // Each screen block is 0x800 bytes of 32 x 32 two-byte entries, so column 40 of a 64-column
  // layer is column 8 of block 1.
  const uint16_t e = *gba::at<uint16_t>(l.mapBase + 0x800 * block + 2 * (32 * (row % 32) + col % 32));
  // The low ten bits pick the tile and the top four the palette bank used for its colours.
  const uint32_t tile = e & 0x3FF, bank = e >> 12;
  const int x = mx % 8, y = my % 8;
  // 4-bit tiles take 32 bytes, four bytes to a pixel row and two pixels to a byte, the left pixel
  // in the low nibble; tile numbers count from VRAM_BASE.
  const uint8_t b = *gba::at<uint8_t>(gba::VRAM_BASE + 32 * tile + 4 * y + x / 2);
  const uint8_t index = x % 2 ? b >> 4 : b & 0xF;
  // Index 0 is transparent in every bank, so compose moves on to the next layer down or keeps the
  // backdrop.
  if (index == 0) return false;
  *out = paletteColour(bank, index);
  return true;
}

// A stand-in game: Spectrum-like colour bars with a checked band.
uint32_t gameColour(int x, int y) {
  static const uint32_t bars[8] = {0x000000, 0x0000C0, 0xC00000, 0xC000C0, 0x00C000, 0x00C0C0, 0xC0C000, 0xC0C0C0};
  if (((x / 8) + (y / 8)) % 2 == 0 && y > 60 && y < 100) return 0x202020;
  // x * 8 / kWidth gives bars 0 to 7 across, and y / 20 moves them on one every 20 lines: x 0, y
  // 45 gives bar 2, 0xC00000.
  return bars[(x * 8 / kWidth + y / 20) % 8];
}

using Screen = std::vector<uint32_t>;

Screen compose(const std::vector<Layer>& topFirst, bool game) {
  Screen s(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint32_t c = game ? gameColour(x, y) : rgb(paletteColour(0, 0));
      for (const Layer& l : topFirst) {
        uint16_t v;
        if (layerPixel(l, x, y, &v)) {
          c = rgb(v);
          break;
        }
      }
      s[kWidth * y + x] = c;
    }
  return s;
}

// `count` is in 16-bit entries, so the byte count is twice it.
void copy16(const uint16_t* from, uint32_t to, uint32_t count) {
  std::memcpy(gba::host::bytes(to, 2 * count), from, 2 * count);
}

// List rows start at map row 4, columns 2 to 17; the top four bits become bank 1 when on and bank
// 0 when off, keeping the low twelve bits of each entry.
void highlightRow(int row, bool on) {
  uint16_t* map = gba::at<uint16_t>(kMenuPanelMapBase);
  for (int c = 2; c <= 17; ++c) {
    uint16_t& e = map[32 * (4 + row) + c];
    e = static_cast<uint16_t>((e & 0x0FFF) | (on ? 1 : 0) << 12);
  }
}

// Each list row owns 16 tiles of 32 bytes, so row 2 starts 32 * (216 + 32) = 7936 bytes past
// kMenuTileBase.
uint32_t rowTiles(int row) { return kMenuTileBase + 32 * (216 + 16 * row); }

// The icon is 2 x 2 tiles at map columns 3 and 4 of rows 1 and 2 in bank 2; icon 9 takes tiles 90
// and 91 above, 122 and 123 below, the same tiles fontScreen draws.
void setIcon(int k) {
  uint16_t* map = gba::at<uint16_t>(kMenuPanelMapBase);
  map[32 + 3] = static_cast<uint16_t>((72 + 2 * k) | 2 << 12);
  map[32 + 4] = static_cast<uint16_t>((73 + 2 * k) | 2 << 12);
  map[64 + 3] = static_cast<uint16_t>((104 + 2 * k) | 2 << 12);
  map[64 + 4] = static_cast<uint16_t>((105 + 2 * k) | 2 << 12);
}

// Only the tile number of column 4 changes; the top four bits of the entry are kept.
void setIndicator(int row, uint16_t tile) {
  uint16_t* map = gba::at<uint16_t>(kMenuPanelMapBase);
  map[32 * (4 + row) + 4] = static_cast<uint16_t>((map[32 * (4 + row) + 4] & 0xF000) | tile);
}

// Ten rows are always drawn; rows past the list get a single space, as the selector draws for a
// short page.
void drawRows(const std::vector<std::string>& rows) {
  for (int r = 0; r < 10; ++r) drawText(r < static_cast<int>(rows.size()) ? rows[r].c_str() : " ", rowTiles(r), 15, kTextColour);
}

// Each screen starts here from a reset twin, so nothing drawn for one screen is left in the next;
// tiles are copied before the drawText calls write text into them.
void boot() {
  gba::host::resetTwin();
  copy16(kMenuPalette, gba::PALETTE_BG, kMenuPaletteColours);
  // Bank 5 (the keyboard's highlighted key) and bank 8 (the preview) for the look.
  for (uint32_t i = 0; i < 3; ++i) copy16(&kHighlightColours[i], gba::PALETTE_BG + 2 * (16 * 5 + i), 1);
  // Sixteen colours for bank 8, the bank boot's own comment gives to the preview.
  static const uint16_t spectrum[16] = {0, 0x6000, 0x0018, 0x6018, 0x0300, 0x6300, 0x0318, 0x6318,
                                        0, 0x7C00, 0x001F, 0x7C1F, 0x03E0, 0x7FE0, 0x03FF, 0x7FFF};
  copy16(spectrum, gba::PALETTE_BG + 2 * 16 * 8, 16);
  std::memcpy(gba::host::bytes(kMenuTileBase, kMenuTileBytes), kMenuTiles, kMenuTileBytes);
  copy16(kMenuPanelMap, kMenuPanelMapBase, kMenuPanelMapEntries);
  copy16(kStatusLineMap, kStatusLineMapBase, kStatusLineMapEntries);
  copy16(kPreviewPanelMap, kPreviewPanelMapBase, kPreviewPanelMapEntries);
  copy16(kVirtualKeyboardMap, kVirtualKeyboardMapBase, kVirtualKeyboardMapEntries);
  drawText("ROM:", kMenuTileBase + 32 * 384, 3, kTextColour);
  drawText("Manic Miner", kMenuTileBase + 32 * 387, 16, kTextColour);
}

const Layer kPanel{kMenuPanelMapBase, 32, 64, 16, 4};
// 64 columns make its map two screen blocks side by side.
const Layer kStatus{0x0600E000, 64, 32, 0, 0};

Screen menuScreen() {
  boot();
  setIcon(9);
  drawText("Redefine Controls", kMenuTileBase + 32 * 200, 15, kTextColour);
  const std::vector<std::string> rows = {"Up", "Down", "Left", "Right", "A", "B", "Select", "Start",
                                         "R Shoulder", "L Shoulder"};
  drawRows(rows);
  // Key labels 64 pixels into the rows, as the menu draws them.
  const char* labels[10] = {"\xB1\xB5", "\xB1\xB4", "\xB1\xB2", "\xB1\xB3", "\xB1\xB6\xB7",
                            "\xAB\xAC\xAD", "\x9B", "\xA5\xA6\xA7", "\xA8\xA9\xAA", "\xAE\xAF\xB0"};
  for (int r = 0; r < 10; ++r) drawText(labels[r], rowTiles(r) + 8 * 32, 4, kTextColour);
  highlightRow(4, true);
  return compose({kPanel, kStatus}, true);
}

Screen settingsScreen() {
  boot();
  setIcon(6);
  drawText("Custom Mode", kMenuTileBase + 32 * 200, 15, kTextColour);
  drawRows({"X Offset", "Y Offset", "X Length", "Y1 Length", "Black & White", "Fake Scanlines", "Throttle",
            "Show Intro", "Pause on menu", "Back"});
  const char* values[4] = {"\xCD\xC1\xC1\xC9", "\xCC\xC1\xC1\xCB", "\xCC\xB9\xBC\xC6", "\xCC\xC1\xBD\xC5"};
  for (int r = 0; r < 4; ++r) drawText(values[r], rowTiles(r) + 8 * 32, 4, kTextColour);
  // Rows 4 to 8 alternate: 5 and 7 get the ticked tile, 4, 6 and 8 the box.
  for (int r = 4; r < 9; ++r) setIndicator(r, r % 2 ? kIndicatorTickedTile : kIndicatorBoxTile);
  highlightRow(5, true);
  return compose({kPanel, kStatus}, true);
}

Screen selectorScreen() {
  boot();
  setIcon(2);
  drawText("Load New ROM", kMenuTileBase + 32 * 200, 15, kTextColour);
  drawRows({"Atic Atac", "Chuckie Egg", "Jet Set Willy", "Knight Lore", "Lunar Jetman", "Manic Miner",
            "Skool Daze", "Sabre Wulf", "Underwurlde", "Wheelie"});
  highlightRow(5, true);
  // A stand-in half-size game in the preview tiles.
  for (uint32_t t = 0; t < 192; ++t)
    for (uint32_t i = 0; i < 32; ++i) {
      // The 192 preview tiles form a 16 x 12 grid; colour 1 + (u + v) % 7 changes along each
      // diagonal, and of each tile's four-byte pixel rows the odd ones take that colour in both
      // nibbles, the even ones index 8.
      const uint32_t u = t % 16, v = t / 16;
      const uint8_t c = static_cast<uint8_t>(1 + (u + v) % 7);
      *gba::at<uint8_t>(kMenuTileBase + 32 * (513 + t) + i) = static_cast<uint8_t>(i / 4 % 2 ? c | c << 4 : 0x88);
    }
  // Overwrites the status line's top row with the joined row, as the selector tests expect once it
  // opens.
  copy16(kStatusLineJoinedRow, kStatusLineMapBase, kStatusLineJoinedRowEntries);
  Layer preview{kPreviewPanelMapBase, 32, 32, 160, 224, 32, 136};
  return compose({kPanel, kStatus, preview}, true);
}

Screen keyboardScreen() {
  boot();
  // Key "G" highlighted, the keyboard at the bottom left.
  uint16_t* map = gba::at<uint16_t>(kVirtualKeyboardMapBase);
  // mapOffset and width are both halved into map entries; each entry gets bank 5, which boot
  // filled with the highlight colours.
  const VirtualKey& g = VirtualKeyTable[24];
  for (uint32_t i = g.mapOffset / 2u; i < g.mapOffset / 2u + g.width / 2u; ++i)
    map[i] = static_cast<uint16_t>((map[i] & 0x0FFF) | 5 << 12);
  // The same map is scrolled two ways; where the first layer is transparent the second may show
  // through.
  Layer keyboard{kVirtualKeyboardMapBase, 32, 32, 0, 128};
  Layer keyboardRight{kVirtualKeyboardMapBase, 32, 32, 144, 0};
  return compose({keyboard, keyboardRight}, true);
}

// Every glyph 32-205 in rows of 16, in the text colours, each in an 8 x 8 cell
// with its width marked.
Screen fontScreen() {
  boot();
  // Cells sit 12 pixels apart across and 11 down from (10, 4), so glyph 48 starts at (10, 15).
  Screen s(kWidth * kHeight, rgb(paletteColour(0, 3)));
  for (uint32_t code = 32; code < kMenuFontGlyphs; ++code) {
    const int cx = 10 + 12 * ((code - 32) % 16), cy = 4 + 11 * ((code - 32) / 16);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // The font stores one byte per pixel, 64 to a glyph; pixels inside the glyph's width use
        // entry 6 + v, the rest entry 5, which shows the width.
        const uint8_t v = kMenuFont[64 * code + x + 8 * y];
        const bool inside = x < kMenuFontWidths[code];
        s[kWidth * (cy + y) + cx + x] = rgb(paletteColour(0, inside ? 6 + v : 5));
      }
  }
  // The sixteen title icons below.
  for (uint32_t k = 0; k < 16; ++k)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const uint32_t tile = (y < 8 ? 72 : 104) + 2 * k + x / 8;
        const uint8_t b = kMenuTiles[32 * tile + 4 * (y % 8) + (x % 8) / 2];
        s[kWidth * (136 + y) + 15 * k + x] = rgb(paletteColour(2, x % 2 ? b >> 4 : b & 0xF));
      }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  // menu_art_preview OUT.png [N]: all screens, or screen N alone at a larger size.
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: menu_art_preview OUT.png [SCREEN]\n");
    return 2;
  }
  // All five screens are built before the argument is read, each booting afresh.
  std::vector<Screen> screens = {menuScreen(), settingsScreen(), selectorScreen(), keyboardScreen(), fontScreen()};
  int scale = 3;
  if (argc == 3) {
    // A non-number parses as 0 and picks screen 0; an index past the list exits with 2, like a bad
    // command line.
    const size_t n = std::strtoul(argv[2], nullptr, 10);
    if (n >= screens.size()) return 2;
    screens = {screens[n]};
    scale = 5;
  }
  // Two across when there is more than one: five screens make 2 by 3, so at scale 3 the image is 2
  // * 720 + 4 = 1444 by 3 * 480 + 8 = 1448, grey between.
  const int across = screens.size() > 1 ? 2 : 1, down = (static_cast<int>(screens.size()) + across - 1) / across, gap = 4;
  const int w = across * kWidth * scale + (across - 1) * gap, h = down * kHeight * scale + (down - 1) * gap;
  std::vector<uint32_t> out(static_cast<size_t>(w) * h, 0x404040);
  for (size_t i = 0; i < screens.size(); ++i) {
    const int ox = static_cast<int>(i % across) * (kWidth * scale + gap);
    const int oy = static_cast<int>(i / across) * (kHeight * scale + gap);
    for (int y = 0; y < kHeight * scale; ++y)
      for (int x = 0; x < kWidth * scale; ++x)
        out[static_cast<size_t>(oy + y) * w + ox + x] = screens[i][kWidth * (y / scale) + x / scale];
  }
  std::string error;
  // A failed write returns 1 with the writer's message, apart from the 2 used for a bad command
  // line.
  if (!tmb::harness::writeRgbPng(argv[1], out, w, h, &error)) {
    std::fprintf(stderr, "menu_art_preview: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
