// mkmenuart: turns the pixel pictures of font.txt and tiles.txt into the
// front end's graphics as one C++ source (palette, tiles, maps, font).
//
//   mkmenuart FONT.txt TILES.txt OUT.cpp
//
// The layout of the maps lives here; the pictures live in the two text files.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "mkmenuart: %s\n", what.c_str());
  std::exit(1);
}

// ---------------------------------------------------------------------------
// Sizes and fixed places the engine relies on.

constexpr int kGlyphs = 206;
constexpr int kWidthEntries = 208;
constexpr int kPaletteColours = 80;
constexpr int kTiles = 200;
constexpr int kPanelRows = 15;
constexpr int kTitleStripTile = 200;
constexpr int kRowStripTile = 216;
constexpr int kStatusTextTile = 384;
constexpr int kPreviewTile = 513;
constexpr int kIconTopTile = 72;
constexpr int kIconBottomTile = 104;
constexpr int kKeyCapTile = 152;

// Banks of the background palette.
constexpr int kPanelBank = 0;
constexpr int kIconBank = 2;
constexpr int kTitleBank = 3;
constexpr int kKeyboardBank = 4;
constexpr int kPreviewBank = 8;

// Widths of the printable characters 32-126, shadow column included.
constexpr int kPrintableWidths[95] = {
    4, 2, 4, 5, 6, 7, 7, 2, 3, 3, 4, 3, 2, 4, 2, 4, 5, 3, 5, 5, 6, 5, 5, 5, 5, 5, 2, 2, 4, 5, 4, 5,
    8, 8, 5, 6, 6, 6, 5, 6, 6, 2, 5, 6, 5, 8, 6, 6, 5, 6, 6, 5, 6, 6, 8, 8, 6, 6, 7, 3, 4, 3, 4, 6,
    3, 5, 5, 5, 5, 5, 4, 5, 5, 2, 3, 5, 2, 6, 5, 5, 5, 5, 4, 5, 4, 5, 6, 6, 5, 6, 4, 4, 2, 4, 5};

int widthOf(int code) {
  if (code >= 32 && code <= 126) return kPrintableWidths[code - 32];
  if (code >= 127 && code <= 183) return 8;
  if (code >= 184 && code <= 193) return 6;
  if (code >= 194 && code <= 203) return 8;
  if (code == 204 || code == 205) return 4;
  return 0;
}

// ---------------------------------------------------------------------------
// Reading the picture files: a directive line, then picture rows up to a
// blank line. Lines starting with '#' between blocks are comments.

struct Block {
  std::vector<std::string> words;
  std::vector<std::string> rows;
  int line = 0;
};

std::vector<std::string> split(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::vector<Block> readBlocks(const std::string& path, bool (*hasPicture)(const std::string&)) {
  std::ifstream in(path);
  if (!in) fail("cannot read " + path);
  std::vector<Block> blocks;
  std::string line;
  int number = 0;
  bool inPicture = false;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
      inPicture = false;
      continue;
    }
    if (inPicture) {
      blocks.back().rows.push_back(line);
      continue;
    }
    if (line[0] == '#') continue;
    Block b;
    b.words = split(line);
    b.line = number;
    blocks.push_back(b);
    inPicture = hasPicture(b.words[0]);
  }
  return blocks;
}

std::string where(const std::string& path, const Block& b) {
  return path + ":" + std::to_string(b.line) + ": ";
}

// A glyph or character operand: one character stands for itself, else a number.
int codeOf(const std::string& word) {
  if (word.size() == 1) return static_cast<unsigned char>(word[0]);
  return std::stoi(word, nullptr, 0);
}

// ---------------------------------------------------------------------------
// The font.

using Glyph = std::array<uint8_t, 64>;

struct Picture {
  int width = 0;
  std::vector<std::string> rows;
};

struct Font {
  std::array<Glyph, kGlyphs> glyphs{};
  std::array<bool, kGlyphs> defined{};
};

void setGlyph(Font& font, int code, const Glyph& g, const std::string& at) {
  if (code < 0 || code >= kGlyphs) fail(at + "code out of range");
  if (font.defined[code]) fail(at + "glyph " + std::to_string(code) + " drawn twice");
  font.glyphs[code] = g;
  font.defined[code] = true;
}

// Letter pixels plus a shadow one pixel right and below, cut to the width.
Glyph shadowed(const std::vector<std::string>& rows, int width, const std::string& at) {
  if (rows.size() > 8) fail(at + "more than 8 rows");
  Glyph g{};
  for (size_t y = 0; y < rows.size(); ++y) {
    for (size_t x = 0; x < rows[y].size(); ++x) {
      const char c = rows[y][x];
      if (c != '#' && c != '.') fail(at + "unexpected '" + std::string(1, c) + "'");
      if (c != '#') continue;
      if (static_cast<int>(x) >= width) fail(at + "letter wider than the character's width");
      g[x + 8 * y] = 1;
    }
  }
  for (int y = 7; y >= 1; --y) {
    for (int x = 7; x >= 1; --x) {
      if (x < width && g[x + 8 * y] == 0 && g[(x - 1) + 8 * (y - 1)] == 1) g[x + 8 * y] = 2;
    }
  }
  return g;
}

// An explicit picture: '.' background, '#' letter colour, 'o' shadow colour.
std::vector<uint8_t> explicitPixels(const std::vector<std::string>& rows, int columns, const std::string& at) {
  if (rows.size() != 8) fail(at + "needs 8 rows");
  std::vector<uint8_t> px(columns * 8);
  for (int y = 0; y < 8; ++y) {
    if (static_cast<int>(rows[y].size()) != columns) fail(at + "needs " + std::to_string(columns) + " columns");
    for (int x = 0; x < columns; ++x) {
      const char c = rows[y][x];
      px[x + columns * y] = c == '#' ? 1 : c == 'o' ? 2 : c == '.' ? 0 : 255;
      if (px[x + columns * y] == 255) fail(at + "unexpected '" + std::string(1, c) + "'");
    }
  }
  return px;
}

// A key cap K glyphs wide: a body of the letter colour over rows 0-6 with
// rounded corners, a gap column at the right, the label in the shadow colour.
std::vector<uint8_t> keyCap(int glyphs, const Picture* label, int labelX) {
  const int columns = 8 * glyphs;
  const int right = columns - 2;
  std::vector<uint8_t> px(columns * 8);
  for (int y = 0; y <= 6; ++y) {
    for (int x = 0; x <= right; ++x) {
      const bool corner = (y == 0 || y == 6) && (x == 0 || x == right);
      px[x + columns * y] = corner ? 0 : 1;
    }
  }
  if (label) {
    for (size_t y = 0; y < label->rows.size(); ++y) {
      for (int x = 0; x < label->width; ++x) {
        if (label->rows[y][x] == '#') px[(labelX + x) + columns * (1 + y)] = 2;
      }
    }
  }
  return px;
}

void setGlyphs(Font& font, int first, int glyphs, const std::vector<uint8_t>& px, const std::string& at) {
  const int columns = 8 * glyphs;
  for (int k = 0; k < glyphs; ++k) {
    Glyph g{};
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) g[x + 8 * y] = px[(8 * k + x) + columns * y];
    }
    setGlyph(font, first + k, g, at);
  }
}

bool fontHasPicture(const std::string& directive) { return directive != "widekey"; }

Font readFont(const std::string& path) {
  const std::vector<Block> blocks = readBlocks(path, fontHasPicture);
  Font font;
  std::map<std::string, std::map<char, Picture>> sets;  // label, keydigit, boxdigit, mini
  const std::map<std::string, std::pair<int, int>> setSize = {
      {"label", {5, 5}}, {"keydigit", {3, 5}}, {"boxdigit", {4, 5}}, {"mini", {0, 5}}};

  // Pictures first, so the composed glyphs can use them.
  for (const Block& b : blocks) {
    const std::string at = where(path, b);
    const std::string& d = b.words[0];
    if (setSize.count(d)) {
      if (b.words.size() != 2 || b.words[1].size() != 1) fail(at + d + " takes one character");
      const auto [w, h] = setSize.at(d);
      if (static_cast<int>(b.rows.size()) != h) fail(at + "needs " + std::to_string(h) + " rows");
      Picture p;
      p.width = w ? w : static_cast<int>(b.rows[0].size());
      for (const std::string& r : b.rows) {
        if (static_cast<int>(r.size()) != p.width) fail(at + "rows of unequal width");
      }
      p.rows = b.rows;
      sets[d][b.words[1][0]] = p;
    }
  }
  auto picture = [&](const std::string& set, char c, const std::string& at) -> const Picture& {
    auto it = sets[set].find(c);
    if (it == sets[set].end()) fail(at + "no " + set + " '" + std::string(1, c) + "'");
    return it->second;
  };

  for (const Block& b : blocks) {
    const std::string at = where(path, b);
    const std::string& d = b.words[0];
    if (d == "glyph") {
      const int code = codeOf(b.words.at(1));
      setGlyph(font, code, shadowed(b.rows, widthOf(code), at), at);
    } else if (d == "special") {
      const int code = codeOf(b.words.at(1));
      setGlyphs(font, code, 1, explicitPixels(b.rows, 8, at), at);
    } else if (d == "widekey") {
      if (b.words.size() != 4) fail(at + "widekey FIRST GLYPHS TEXT");
      const int first = std::stoi(b.words[1]);
      const int glyphs = std::stoi(b.words[2]);
      const std::string& text = b.words[3];
      // Set the small letters side by side, one column apart, then centre them.
      Picture label;
      label.rows.assign(5, "");
      for (size_t i = 0; i < text.size(); ++i) {
        const Picture& m = picture("mini", text[i], at);
        for (int y = 0; y < 5; ++y) label.rows[y] += (i ? "." : "") + m.rows[y];
      }
      label.width = static_cast<int>(label.rows[0].size());
      const int inside = 8 * glyphs - 1;
      if (label.width > inside - 2) fail(at + "label too wide for the key");
      setGlyphs(font, first, glyphs, keyCap(glyphs, &label, (inside - label.width) / 2), at);
    } else if (!setSize.count(d)) {
      fail(at + "unknown directive " + d);
    }
  }

  // Composed glyphs: the single key caps and the boxed numbers.
  const std::string at = path + ": ";
  setGlyph(font, 127, Glyph{}, at);
  setGlyphs(font, 128, 1, keyCap(1, nullptr, 0), at);
  for (int i = 0; i < 26; ++i) {
    setGlyphs(font, 129 + i, 1, keyCap(1, &picture("label", static_cast<char>('A' + i), at), 1), at);
  }
  const char digits[] = "1234567890";
  for (int i = 0; i < 10; ++i) {
    setGlyphs(font, 155 + i, 1, keyCap(1, &picture("keydigit", digits[i], at), 2), at);
  }
  setGlyphs(font, 177, 1, keyCap(1, &picture("label", 'J', at), 1), at);
  for (int i = 0; i < 10; ++i) {
    const Picture& p = picture("boxdigit", digits[i], at);
    // Narrow: the box runs on to the right. Wide: the box closes after the digit.
    for (int wide = 0; wide < 2; ++wide) {
      Glyph g{};
      const int last = wide ? 6 : 5;
      for (int y = 0; y <= 6; ++y) {
        for (int x = 0; x <= last; ++x) {
          const bool corner = wide && x == last && (y == 0 || y == 6);
          g[x + 8 * y] = corner ? 0 : 1;
        }
      }
      for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 4; ++x) {
          if (p.rows[y][x] == '#') g[(1 + x) + 8 * (1 + y)] = 2;
        }
      }
      setGlyph(font, (wide ? 194 : 184) + i, g, at);
    }
  }

  for (int code = 32; code < kGlyphs; ++code) {
    if (!font.defined[code]) fail(path + ": no glyph for code " + std::to_string(code));
    for (int y = 0; y < 8; ++y) {
      for (int x = widthOf(code); x < 8; ++x) {
        if (font.glyphs[code][x + 8 * y]) fail(path + ": glyph " + std::to_string(code) + " wider than its width");
      }
    }
  }
  return font;
}

// ---------------------------------------------------------------------------
// Tiles, palette, icons.

using Tile = std::array<uint8_t, 64>;

struct Art {
  std::array<uint16_t, kPaletteColours> palette{};
  std::array<bool, kPaletteColours> colourSet{};
  std::array<Tile, kTiles> tiles{};
  std::array<bool, kTiles> used{};
  std::map<std::string, int> names;
};

uint16_t parseColour(const std::string& v, const std::string& at) {
  if (v.size() == 7 && v[0] == '#') {
    const unsigned long rgb = std::stoul(v.substr(1), nullptr, 16);
    const unsigned r = (rgb >> 16 & 0xFF) >> 3, g = (rgb >> 8 & 0xFF) >> 3, b = (rgb & 0xFF) >> 3;
    return static_cast<uint16_t>(r | g << 5 | b << 10);
  }
  if (v.size() == 6 && v.compare(0, 2, "0x") == 0) {
    const unsigned long raw = std::stoul(v, nullptr, 16);
    if (raw > 0x7FFF) fail(at + "colour above 0x7FFF");
    return static_cast<uint16_t>(raw);
  }
  fail(at + "colour must be #RRGGBB or 0xNNNN");
}

int claimTile(Art& art, int wanted, const std::string& at) {
  int n = wanted;
  if (n < 0) {
    // The free slots outside the places the engine fixes.
    for (n = 2; n < kTiles && art.used[n]; ++n) {
    }
  }
  if (n >= kTiles) fail(at + "no tile left");
  if (art.used[n]) fail(at + "tile " + std::to_string(n) + " used twice");
  art.used[n] = true;
  return n;
}

bool tilesHavePicture(const std::string& directive) { return directive != "colour"; }

// '.' is the title bar (colour 1); the letters name colours 2-15 of bank 2.
int iconColour(char c, const std::string& at) {
  static const std::string letters = "..kwglGryncbmoRB";
  if (c == '.') return 1;
  const size_t i = letters.find(c);
  if (i == std::string::npos) fail(at + "unknown icon colour '" + std::string(1, c) + "'");
  return static_cast<int>(i);
}

void readTiles(const std::string& path, Art& art) {
  const std::vector<Block> blocks = readBlocks(path, tilesHavePicture);
  // Reserve the engine's fixed places before any named tile takes a free one.
  for (int k = 0; k < 16; ++k) {
    for (int t : {kIconTopTile + 2 * k, kIconTopTile + 2 * k + 1, kIconBottomTile + 2 * k, kIconBottomTile + 2 * k + 1}) {
      art.used[t] = true;
    }
  }
  for (int t = kKeyCapTile; t < kTiles; ++t) art.used[t] = true;
  for (const Block& b : blocks) {
    if (b.words[0] == "tile" && b.words.size() == 3) claimTile(art, std::stoi(b.words[2]), where(path, b));
  }

  std::array<std::vector<std::string>, 16> icons;
  for (const Block& b : blocks) {
    const std::string at = where(path, b);
    const std::string& d = b.words[0];
    if (d == "colour") {
      if (b.words.size() != 4) fail(at + "colour BANK INDEX VALUE");
      const int bank = std::stoi(b.words[1]), index = std::stoi(b.words[2]);
      if (bank < 0 || bank > 4 || index < 0 || index > 15) fail(at + "no such colour");
      art.palette[16 * bank + index] = parseColour(b.words[3], at);
      art.colourSet[16 * bank + index] = true;
    } else if (d == "tile") {
      if (b.words.size() < 2) fail(at + "tile NAME [N]");
      const int n = b.words.size() == 3 ? std::stoi(b.words[2]) : claimTile(art, -1, at);
      if (art.names.count(b.words[1])) fail(at + "tile name used twice");
      art.names[b.words[1]] = n;
      if (b.rows.size() != 8) fail(at + "a tile has 8 rows");
      for (int y = 0; y < 8; ++y) {
        if (b.rows[y].size() != 8) fail(at + "a tile row has 8 columns");
        for (int x = 0; x < 8; ++x) {
          const char c = b.rows[y][x];
          int v = c == '.' ? 0 : c >= '1' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
          if (v < 0) fail(at + "unexpected '" + std::string(1, c) + "'");
          art.tiles[n][x + 8 * y] = static_cast<uint8_t>(v);
        }
      }
    } else if (d == "icon") {
      const int k = std::stoi(b.words.at(1));
      if (k < 0 || k > 15) fail(at + "icons are 0-15");
      if (b.rows.size() != 16) fail(at + "an icon has 16 rows");
      for (const std::string& r : b.rows) {
        if (r.size() != 16) fail(at + "an icon row has 16 columns");
        for (char c : r) iconColour(c, at);
      }
      icons[k] = b.rows;
    } else {
      fail(at + "unknown directive " + d);
    }
  }
  if (icons[0].empty()) fail(path + ": icon 0 is missing");
  // Icons nothing draws yet show icon 0.
  for (int k = 0; k < 16; ++k) {
    const std::vector<std::string>& rows = icons[k].empty() ? icons[0] : icons[k];
    const int quarter[4] = {kIconTopTile + 2 * k, kIconTopTile + 2 * k + 1, kIconBottomTile + 2 * k,
                            kIconBottomTile + 2 * k + 1};
    for (int q = 0; q < 4; ++q) {
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          art.tiles[quarter[q]][x + 8 * y] =
              static_cast<uint8_t>(iconColour(rows[8 * (q / 2) + y][8 * (q % 2) + x], path));
        }
      }
    }
  }
}

int tileNamed(const Art& art, const std::string& name) {
  auto it = art.names.find(name);
  if (it == art.names.end()) fail("tiles.txt has no tile " + name);
  return it->second;
}

// Spectrum stripes, red, yellow, green and cyan rising to the right, over the
// title bar colour; `w` x `h` pixels laid out as tiles from `first`.
void drawStripes(Art& art, int first, int w, int h, int offset) {
  static const uint8_t colours[4] = {9, 10, 11, 12};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int d = x + y - offset;
      const uint8_t c = d >= 0 && d < 12 ? colours[d / 3] : 13;
      const int tile = first + (y / 8) * (w / 8) + x / 8;
      art.tiles[tile][(x % 8) + 8 * (y % 8)] = c;
    }
  }
}

// ---------------------------------------------------------------------------
// The virtual keyboard: its keys' places in table order (row, column, tiles)
// and the font glyphs that show them.

struct KeyPlace {
  int row, column, tiles, glyph;
};

std::vector<KeyPlace> keyboardKeys() {
  std::vector<KeyPlace> keys;
  const char* digits = "1234567890";
  for (int i = 0; i < 10; ++i) keys.push_back({0, 3 + i, 1, digits[i] == '0' ? 164 : 155 + digits[i] - '1'});
  const char* top = "QWERTYUIOP";
  for (int i = 0; i < 10; ++i) keys.push_back({1, 3 + i, 1, 129 + top[i] - 'A'});
  const char* middle = "ASDFGHJKL";
  for (int i = 0; i < 9; ++i) keys.push_back({2, 3 + i, 1, 129 + middle[i] - 'A'});
  keys.push_back({2, 12, 3, 171});  // ENTER
  keys.push_back({3, 0, 3, 165});   // CAPS SHIFT
  const char* bottom = "ZXCVBNM";
  for (int i = 0; i < 7; ++i) keys.push_back({3, 3 + i, 1, 129 + bottom[i] - 'A'});
  keys.push_back({3, 10, 3, 168});  // SYMBOL SHIFT
  keys.push_back({3, 13, 3, 174});  // SPACE
  return keys;
}

// ---------------------------------------------------------------------------
// Maps.

uint16_t entry(int tile, int bank) { return static_cast<uint16_t>(tile | bank << 12); }

struct Maps {
  std::array<uint16_t, 32 * kPanelRows> panel{};
  std::array<uint16_t, 32 * 3> status{};
  std::array<uint16_t, 32> statusJoined{};
  std::array<uint16_t, 32 * 13> preview{};
  std::array<uint16_t, 32 * 4> keyboard{};
};

Maps buildMaps(Art& art, const Font& font) {
  Maps m;
  auto T = [&](const char* name) { return tileNamed(art, name); };
  const int blank = 1;

  // Two free tiles and four more: Spectrum stripes in the title bar and the status line.
  const int titleStripes = claimTile(art, -1, "stripes");
  for (int i = 1; i < 4; ++i) {
    if (claimTile(art, -1, "stripes") != titleStripes + i) fail("stripe tiles must be consecutive");
  }
  drawStripes(art, titleStripes, 16, 16, 7);
  const int statusStripes = claimTile(art, -1, "stripes");
  for (int i = 1; i < 4; ++i) {
    if (claimTile(art, -1, "stripes") != statusStripes + i) fail("stripe tiles must be consecutive");
  }
  drawStripes(art, statusStripes, 32, 8, 12);

  // Menu panel: BG0 with horizontal offset 16, so map column 2 is the screen's
  // left edge. Rows: 0 top frame, 1-2 title bar (icon at columns 3-4, title on
  // row 2), 3 gap, 4-13 the ten menu rows, 14 bottom frame. The panel spans
  // columns 2-17, the width of a highlighted row.
  auto panel = [&](int row, int col, uint16_t e) { m.panel[32 * row + col] = e; };
  panel(0, 2, entry(T("panel_tl"), kPanelBank));
  panel(14, 2, entry(T("bottom_l"), kPanelBank));
  for (int c = 3; c <= 16; ++c) {
    panel(0, c, entry(T("panel_t"), kPanelBank));
    panel(14, c, entry(T("bottom"), kPanelBank));
  }
  panel(0, 17, entry(T("panel_tr"), kPanelBank));
  panel(14, 17, entry(T("bottom_r"), kPanelBank));
  for (int row = 1; row <= 13; ++row) {
    panel(row, 2, entry(T("edge_l"), kPanelBank));
    panel(row, 17, entry(T("edge_r"), kPanelBank));
  }
  // Title bar: icon 1 until the engine sets the menu's own.
  panel(1, 3, entry(kIconTopTile + 2, kIconBank));
  panel(1, 4, entry(kIconTopTile + 3, kIconBank));
  panel(2, 3, entry(kIconBottomTile + 2, kIconBank));
  panel(2, 4, entry(kIconBottomTile + 3, kIconBank));
  for (int c = 5; c <= 14; ++c) {
    panel(1, c, entry(T("bar"), kPanelBank));
    panel(2, c, entry(kTitleStripTile + c - 5, kTitleBank));
  }
  for (int i = 0; i < 4; ++i) panel(1 + i / 2, 15 + i % 2, entry(titleStripes + i, kPanelBank));
  for (int c = 3; c <= 16; ++c) panel(3, c, entry(T("bg"), kPanelBank));
  for (int r = 0; r < 10; ++r) {
    panel(4 + r, 3, entry(blank, kPanelBank));
    panel(4 + r, 4, entry(blank, kPanelBank));  // indicator cell
    for (int c = 5; c <= 16; ++c) panel(4 + r, c, entry(kRowStripTile + 16 * r + c - 5, kPanelBank));
  }

  // Status line: BG1 rows 17-19, columns 6-29 (screen x 48-239), "ROM:" and
  // the name in columns 7-22. The line waits at a horizontal offset of -193
  // while the menu is closed, where the screen shows map x 319-511 and 0-46:
  // nothing of it may lie left of x 47, or its start would show at the right
  // edge over the game.
  auto status = [&](int row, int col, uint16_t e) { m.status[32 * row + col] = e; };
  status(0, 6, entry(T("status_tl"), kPanelBank));
  status(1, 6, entry(T("edge_l"), kPanelBank));
  status(2, 6, entry(T("status_bl"), kPanelBank));
  for (int c = 7; c <= 28; ++c) {
    status(0, c, entry(T("status_t"), kPanelBank));
    status(2, c, entry(T("status_b"), kPanelBank));
  }
  status(0, 29, entry(T("status_tr"), kPanelBank));
  status(1, 29, entry(T("edge_r"), kPanelBank));
  status(2, 29, entry(T("status_br"), kPanelBank));
  for (int c = 7; c <= 22; ++c) status(1, c, entry(kStatusTextTile + c - 7, kPanelBank));
  for (int c = 23; c <= 24; ++c) status(1, c, entry(T("bg"), kPanelBank));
  for (int i = 0; i < 4; ++i) status(1, 25 + i, entry(statusStripes + i, kPanelBank));

  // The preview panel (BG2, horizontal offset 160, so map column 0 is screen
  // x 96): frame columns 0 and 17, the 16 x 12 preview tiles between, rows 1-12.
  auto preview = [&](int row, int col, uint16_t e) { m.preview[32 * row + col] = e; };
  preview(0, 0, entry(T("frame_tl"), kPanelBank));
  for (int c = 1; c <= 16; ++c) preview(0, c, entry(T("frame_t"), kPanelBank));
  preview(0, 17, entry(T("frame_tr"), kPanelBank));
  for (int v = 0; v < 12; ++v) {
    preview(1 + v, 0, entry(T("edge_l"), kPanelBank));
    for (int u = 0; u < 16; ++u) preview(1 + v, 1 + u, entry(kPreviewTile + 16 * v + u, kPreviewBank));
    preview(1 + v, 17, entry(T("edge_r"), kPanelBank));
  }

  // The status line's top row while the preview stands on it: the preview's
  // frame (screen x 96-239, status columns 12-29) runs down into the line.
  for (int c = 0; c < 32; ++c) m.statusJoined[c] = m.status[c];
  m.statusJoined[12] = entry(T("status_join"), kPanelBank);
  for (int c = 13; c <= 28; ++c) m.statusJoined[c] = entry(T("bg"), kPanelBank);
  m.statusJoined[29] = entry(T("edge_r"), kPanelBank);

  // Virtual keyboard: key caps from tile 152 in table order, yellow on red,
  // which is the font's key cap with its two colours swapped.
  int tile = kKeyCapTile;
  for (const KeyPlace& k : keyboardKeys()) {
    for (int t = 0; t < k.tiles; ++t, ++tile) {
      const Glyph& g = font.glyphs[k.glyph + t];
      for (int i = 0; i < 64; ++i) art.tiles[tile][i] = static_cast<uint8_t>(g[i] == 1 ? 2 : g[i] == 2 ? 1 : 0);
      m.keyboard[32 * k.row + k.column + t] = entry(tile, kKeyboardBank);
    }
  }
  if (tile != kTiles) fail("the keyboard's key caps must end at tile 199");
  return m;
}

// Banks 1 and 3 start as copies of bank 0 and change only their text colours.
void completePalette(Art& art) {
  for (int bank : {1, 3}) {
    for (int i = 0; i < 16; ++i) {
      if (!art.colourSet[16 * bank + i]) art.palette[16 * bank + i] = art.palette[i];
    }
  }
}

// ---------------------------------------------------------------------------
// Output.

template <class T, size_t N>
void writeArray(std::ostream& out, const char* type, const char* name, const char* size, const std::array<T, N>& a,
                int perLine) {
  out << "alignas(4) const " << type << " " << name << "[" << size << "] = {";
  for (size_t i = 0; i < N; ++i) {
    if (i % perLine == 0) out << "\n   ";
    char buf[16];
    std::snprintf(buf, sizeof buf, sizeof(T) == 1 ? " %u," : " 0x%04X,", static_cast<unsigned>(a[i]));
    out << buf;
  }
  out << "\n};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: mkmenuart FONT.txt TILES.txt OUT.cpp\n");
    return 2;
  }
  const Font font = readFont(argv[1]);
  Art art;
  readTiles(argv[2], art);
  const Maps maps = buildMaps(art, font);
  completePalette(art);

  std::array<uint8_t, kGlyphs * 64> glyphBytes{};
  for (int c = 0; c < kGlyphs; ++c) {
    for (int i = 0; i < 64; ++i) glyphBytes[64 * c + i] = font.glyphs[c][i];
  }
  std::array<uint8_t, kWidthEntries> widths{};
  for (int c = 0; c < kWidthEntries; ++c) widths[c] = static_cast<uint8_t>(widthOf(c));
  // 4-bit tiles: two pixels a byte, the left one in the low nibble.
  std::array<uint8_t, kTiles * 32> tileBytes{};
  for (int t = 0; t < kTiles; ++t) {
    for (int i = 0; i < 32; ++i) {
      tileBytes[32 * t + i] = static_cast<uint8_t>(art.tiles[t][2 * i] | art.tiles[t][2 * i + 1] << 4);
    }
  }

  std::ostringstream out;
  out << "// Generated by mkmenuart from font.txt and tiles.txt. Do not edit.\n"
         "#include \"data/menu_art.h\"\n\nnamespace tmb {\n\n";
  writeArray(out, "uint16_t", "kMenuPalette", "kMenuPaletteColours", art.palette, 8);
  writeArray(out, "uint8_t", "kMenuTiles", "kMenuTileBytes", tileBytes, 32);
  writeArray(out, "uint16_t", "kMenuPanelMap", "kMenuPanelMapEntries", maps.panel, 16);
  writeArray(out, "uint16_t", "kStatusLineMap", "kStatusLineMapEntries", maps.status, 16);
  writeArray(out, "uint16_t", "kStatusLineJoinedRow", "kStatusLineJoinedRowEntries", maps.statusJoined, 16);
  writeArray(out, "uint16_t", "kPreviewPanelMap", "kPreviewPanelMapEntries", maps.preview, 16);
  writeArray(out, "uint16_t", "kVirtualKeyboardMap", "kVirtualKeyboardMapEntries", maps.keyboard, 16);
  writeArray(out, "uint8_t", "kMenuFont", "kMenuFontBytes", glyphBytes, 64);
  writeArray(out, "uint8_t", "kMenuFontWidths", "kMenuFontWidthEntries", widths, 16);
  out << "}  // namespace tmb\n";

  // Rewrite only on change, so the sources that include it are not rebuilt.
  const std::string text = out.str();
  {
    std::ifstream old(argv[3], std::ios::binary);
    std::ostringstream was;
    was << old.rdbuf();
    if (old && was.str() == text) return 0;
  }
  std::ofstream file(argv[3], std::ios::binary);
  file << text;
  if (!file) fail(std::string("cannot write ") + argv[3]);
  return 0;
}
