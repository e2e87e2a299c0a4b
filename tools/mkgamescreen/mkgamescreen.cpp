// mkgamescreen: draws the loading screen of our sample game Apple Catch as a Spectrum screen
// (6,912 bytes: the bitmap in the display file's order, then the attributes).
//   mkgamescreen OUT.scr
// An apple tree, apples falling into a basket under a sun, and the name in large letters.
// Each cell has one ink and one paper: the shapes set the ink of the cells they touch, the
// regions (title band, sky, canopy, trunk, grass) their paper.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kW = 256, kH = 192;
enum Colour { kBlack, kBlue, kRed, kMagenta, kGreen, kCyan, kYellow, kWhite };

struct Screen {
  std::vector<bool> ink = std::vector<bool>(kW * kH, false);
  std::vector<uint8_t> attr = std::vector<uint8_t>(32 * 24, 0);

  void paper(int col, int row, Colour c, bool bright) {
    uint8_t& a = attr[row * 32 + col];
    a = static_cast<uint8_t>((a & 0x07) | c << 3 | (bright ? 0x40 : 0));
  }
  void plot(int x, int y, Colour c) {
    if (x < 0 || y < 0 || x >= kW || y >= kH) return;
    ink[y * kW + x] = true;
    uint8_t& a = attr[(y / 8) * 32 + x / 8];
    a = static_cast<uint8_t>((a & 0xF8) | c);
  }
  void disc(double cx, double cy, double r, Colour c) {
    for (int y = static_cast<int>(cy - r); y <= cy + r; ++y)
      for (int x = static_cast<int>(cx - r); x <= cx + r; ++x)
        if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) plot(x, y, c);
  }
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out(6912, 0);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (ink[y * kW + x]) {
          const int at = (y & 0xC0) << 5 | (y & 7) << 8 | (y & 0x38) << 2 | x >> 3;
          out[at] = static_cast<uint8_t>(out[at] | 0x80 >> (x & 7));
        }
    for (int i = 0; i < 768; ++i) out[6144 + i] = attr[i];
    return out;
  }
};

// Capitals of five by seven pixels, for the name.
const char* glyph(char c) {
  switch (c) {
    case 'A': return ".###.#...##...#######...##...##...#";
    case 'P': return "####.#...##...#####.#....#....#....";
    case 'L': return "#....#....#....#....#....#....#####";
    case 'E': return "######....#....####.#....#....#####";
    case 'C': return ".#####....#....#....#....#.....####";
    case 'T': return "#####..#....#....#....#....#....#..";
    case 'H': return "#...##...##...#######...##...##...#";
    default: return "";
  }
}

void text(Screen& s, int x, int y, int scale, const std::string& t, Colour c) {
  for (char ch : t) {
    const std::string g = glyph(ch);
    for (std::size_t i = 0; i < g.size(); ++i)
      if (g[i] == '#')
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx)
            s.plot(x + static_cast<int>(i % 5) * scale + dx, y + static_cast<int>(i / 5) * scale + dy, c);
    x += 6 * scale;
  }
}

Screen draw() {
  Screen s;
  const double treeX = 64, treeY = 86, treeR = 46;
  auto inCanopy = [&](double x, double y) { return std::hypot(x - treeX, y - treeY) <= treeR; };
  for (int row = 0; row < 24; ++row)
    for (int col = 0; col < 32; ++col) {
      if (row < 5) s.paper(col, row, kBlue, false);
      else if (row < 21) s.paper(col, row, kCyan, true);
      else if (row == 21) s.paper(col, row, kGreen, false);
      else s.paper(col, row, kBlack, false);
    }
  // The canopy: cells wholly inside are green paper (their apples red ink); cells on its
  // edge keep the sky's paper and show the leaves as green ink.
  for (int row = 5; row < 21; ++row)
    for (int col = 0; col < 32; ++col) {
      int inside = 0;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) inside += inCanopy(col * 8 + x + 0.5, row * 8 + y + 0.5);
      if (inside == 64) {
        s.paper(col, row, kGreen, true);
      } else if (inside > 0) {
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x)
            if (inCanopy(col * 8 + x + 0.5, row * 8 + y + 0.5)) s.plot(col * 8 + x, row * 8 + y, kGreen);
      }
    }
  // The trunk, on whole cells under the canopy; its bark in black lines.
  for (int row = 17; row < 21; ++row)
    for (int col = 7; col < 9; ++col) s.paper(col, row, kRed, false);
  for (int y = 136; y < 168; ++y)
    for (int x : {59, 64, 68}) s.plot(x + (y / 6) % 2, y, kBlack);
  // Apples in the tree, in cells wholly inside it.
  const double hanging[][2] = {{44, 60}, {76, 52}, {92, 84}, {60, 92}, {36, 100}, {80, 112}, {52, 76}};
  for (const auto& a : hanging) s.disc(a[0], a[1], 4.5, kRed);
  // The sun, apples falling, and the basket they fall into.
  s.disc(226, 62, 13, kYellow);
  const double falling[][2] = {{188, 76}, {164, 108}, {196, 130}};
  for (const auto& a : falling) {
    s.disc(a[0], a[1], 5, kRed);
    s.plot(static_cast<int>(a[0]), static_cast<int>(a[1]) - 6, kRed);
    s.plot(static_cast<int>(a[0]) + 1, static_cast<int>(a[1]) - 7, kRed);
  }
  for (int y = 148; y < 168; ++y) {
    const int inset = (y - 148) / 3;
    for (int x = 160 + inset; x < 216 - inset; ++x)
      if (y == 148 || y == 149 || (x + y) % 6 == 0 || (x - y + 600) % 6 == 0) s.plot(x, y, kBlack);
  }
  // Grass.
  for (int x = 0; x < kW; ++x)
    for (int y = 168; y < 176; ++y)
      if (y >= 172 || (y >= 170 && x % 3 != 0) || (x % 7 == 2)) s.plot(x, y, kYellow);
  // The name.
  text(s, 30, 9, 3, "APPLE CATCH", kYellow);
  for (int col = 0; col < 32; ++col)
    for (int row = 0; row < 5; ++row) s.attr[row * 32 + col] = 0x4E;  // bright yellow on blue
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkgamescreen OUT.scr\n");
    return 2;
  }
  const std::vector<uint8_t> b = draw().bytes();
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  if (!out) {
    std::fprintf(stderr, "mkgamescreen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
