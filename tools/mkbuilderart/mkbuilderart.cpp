// mkbuilderart: draws the Windows builder's artwork from a readable picture description.
//
//   mkbuilderart ART.txt FONT.txt OUTDIR
//
// ART.txt holds one block per picture, started by "image NAME W H"; the name's extension picks
// the format (.bmp 24-bit, .jpg, .ico with the 32 x 32 picture and a 16 x 16 reduction of it).
// Commands, coordinates in pixels, colours as RRGGBB:
//   fill C                      the whole picture
//   rect X Y W H C              a filled rectangle
//   frame X Y W H C             a one-pixel outline
//   round X Y W H R C           a filled rectangle with corners of radius R
//   circle X Y R C              a filled circle around X, Y
//   stripes X Y W H             the Spectrum's four rainbow bands, slanted, W wide in all
//   text X Y S C TEXT           TEXT in the menu font (FONT.txt), each pixel S x S
// Lines starting with "#" are comments.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "common/bmp.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "mkbuilderart: %s\n", what.c_str());
  std::exit(1);
}

struct Picture {
  std::string name;
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;  // 0xRRGGBB, rows top down
  void set(int x, int y, std::uint32_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<std::size_t>(y * w + x)] = c;
  }
  std::uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y * w + x)]; }
};

using Glyph = std::vector<std::string>;

std::map<char, Glyph> loadFont(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail("cannot read " + path);
  std::map<char, Glyph> font;
  std::string line;
  Glyph* current = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("glyph ", 0) == 0) {
      const std::string c = line.substr(6);
      const char ch = c.size() == 1 ? c[0] : static_cast<char>(std::atoi(c.c_str()));
      current = &font[ch];
    } else if (current && !line.empty() && line.find_first_not_of(".#o") == std::string::npos) {
      current->push_back(line);  // a pixel row: '#' letter, '.' and 'o' (shadow) background
    } else {
      current = nullptr;  // a blank line, a comment or another kind of picture ends the glyph
    }
  }
  return font;
}

int glyphWidth(const Glyph& g) {
  std::size_t w = 0;
  for (const auto& row : g) w = std::max(w, row.size());
  return static_cast<int>(w);
}

void drawText(Picture& p, int x, int y, int scale, std::uint32_t colour, const std::string& text,
              const std::map<char, Glyph>& font) {
  for (char ch : text) {
    const auto it = font.find(ch);
    if (it == font.end()) fail(std::string("no glyph for '") + ch + "'");
    const Glyph& g = it->second;
    const int w = ch == ' ' ? 3 : glyphWidth(g);
    for (std::size_t r = 0; r < g.size(); ++r)
      for (std::size_t c = 0; c < g[r].size(); ++c)
        if (g[r][c] == '#')
          for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx)
              p.set(x + static_cast<int>(c) * scale + dx, y + static_cast<int>(r) * scale + dy, colour);
    x += (w + 1) * scale;
  }
}

void fillRound(Picture& p, int x, int y, int w, int h, int r, std::uint32_t c) {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      // Distance from the nearest corner centre, for pixels inside a corner square.
      const int cx = i < r ? r - i : (i >= w - r ? i - (w - r - 1) : 0);
      const int cy = j < r ? r - j : (j >= h - r ? j - (h - r - 1) : 0);
      if (cx * cx + cy * cy <= r * r) p.set(x + i, y + j, c);
    }
}

void stripes(Picture& p, int x, int y, int w, int h) {
  const std::uint32_t band[4] = {0xD80000, 0xD8D800, 0x00C000, 0x00C0C0};
  const int bw = w / 4;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < bw * 4; ++i) {
      // Slanted 45 degrees: each row moves one pixel right going up.
      const int xi = x + i + (h - 1 - j);
      p.set(xi, y + j, band[i / bw]);
    }
}

void writeBmp(const Picture& p, const std::string& path) {
  const auto bytes = tools::bmp24(p.w, p.h, 3780 /* 96 DPI */, [&](int x, int y) { return p.at(x, y); });
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!f) fail("cannot write " + path);
}

std::vector<std::uint8_t> rgb(const Picture& p) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t c : p.px) {
    out.push_back(static_cast<std::uint8_t>(c >> 16));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
    out.push_back(static_cast<std::uint8_t>(c));
  }
  return out;
}

// The 32 x 32 picture, halved by averaging 2 x 2 blocks.
Picture half(const Picture& p) {
  Picture h{p.name, p.w / 2, p.h / 2, {}};
  h.px.resize(static_cast<std::size_t>(h.w * h.h));
  for (int y = 0; y < h.h; ++y)
    for (int x = 0; x < h.w; ++x) {
      std::uint32_t sum[3] = {};
      for (int k = 0; k < 4; ++k) {
        const std::uint32_t c = p.at(2 * x + k % 2, 2 * y + k / 2);
        for (int b = 0; b < 3; ++b) sum[b] += (c >> (8 * b)) & 0xFF;
      }
      h.set(x, y, (sum[2] / 4) << 16 | (sum[1] / 4) << 8 | sum[0] / 4);
    }
  return h;
}

// An icon file of 32-bit entries (BITMAPINFOHEADER, bottom-up, an all-clear AND mask).
void writeIco(const std::vector<Picture>& sizes, const std::string& path) {
  std::vector<std::uint8_t> f;
  auto put16 = [&](std::uint32_t v) { f.push_back(v & 0xFF); f.push_back((v >> 8) & 0xFF); };
  auto put32 = [&](std::uint32_t v) { put16(v & 0xFFFF); put16(v >> 16); };
  put16(0);
  put16(1);
  put16(static_cast<std::uint32_t>(sizes.size()));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(sizes.size());
  for (const Picture& p : sizes) {
    const std::uint32_t mask = static_cast<std::uint32_t>(((p.w + 31) / 32) * 4 * p.h);
    const std::uint32_t bytes = 40 + static_cast<std::uint32_t>(p.w * p.h * 4) + mask;
    f.push_back(static_cast<std::uint8_t>(p.w));
    f.push_back(static_cast<std::uint8_t>(p.h));
    put16(0);
    put16(1);
    put16(32);
    put32(bytes);
    put32(offset);
    offset += bytes;
  }
  for (const Picture& p : sizes) {
    put32(40);
    put32(static_cast<std::uint32_t>(p.w));
    put32(static_cast<std::uint32_t>(p.h * 2));
    put16(1);
    put16(32);
    for (int i = 0; i < 6; ++i) put32(0);
    for (int y = p.h - 1; y >= 0; --y)
      for (int x = 0; x < p.w; ++x) put32(0xFF000000u | p.at(x, y));
    f.insert(f.end(), static_cast<std::size_t>(((p.w + 31) / 32) * 4 * p.h), 0);
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()),
                                              static_cast<std::streamsize>(f.size()));
}

void save(const Picture& p, const std::string& dir) {
  const std::string path = dir + "/" + p.name;
  const std::string ext = p.name.substr(p.name.rfind('.') + 1);
  if (ext == "bmp") {
    writeBmp(p, path);
  } else if (ext == "jpg") {
    const auto bytes = rgb(p);
    if (!stbi_write_jpg(path.c_str(), p.w, p.h, 3, bytes.data(), 92)) fail("cannot write " + path);
  } else if (ext == "ico") {
    writeIco({p, half(p)}, path);
  } else {
    fail("unknown picture format " + p.name);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) fail("usage: mkbuilderart ART.txt FONT.txt OUTDIR");
  const auto font = loadFont(argv[2]);
  std::ifstream in(argv[1]);
  if (!in) fail(std::string("cannot read ") + argv[1]);
  const std::string dir = argv[3];
  std::vector<Picture> pictures;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream ls(line);
    std::string cmd;
    if (!(ls >> cmd) || cmd[0] == '#') continue;
    auto colour = [&]() {
      std::string c;
      ls >> c;
      return static_cast<std::uint32_t>(std::strtoul(c.c_str(), nullptr, 16));
    };
    auto where = [&]() { return "line " + std::to_string(number); };
    if (cmd == "image") {
      Picture p;
      ls >> p.name >> p.w >> p.h;
      if (p.w <= 0 || p.h <= 0) fail(where() + ": bad size");
      p.px.assign(static_cast<std::size_t>(p.w * p.h), 0xFFFFFF);
      pictures.push_back(p);
      continue;
    }
    if (pictures.empty()) fail(where() + ": a command before the first image");
    Picture& p = pictures.back();
    int x = 0, y = 0, w = 0, h = 0, r = 0, s = 0;
    if (cmd == "fill") {
      const auto c = colour();
      std::fill(p.px.begin(), p.px.end(), c);
    } else if (cmd == "rect" || cmd == "frame") {
      ls >> x >> y >> w >> h;
      const auto c = colour();
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
          if (cmd == "rect" || j == 0 || i == 0 || j == h - 1 || i == w - 1) p.set(x + i, y + j, c);
    } else if (cmd == "round") {
      ls >> x >> y >> w >> h >> r;
      fillRound(p, x, y, w, h, r, colour());
    } else if (cmd == "circle") {
      ls >> x >> y >> r;
      const auto c = colour();
      for (int j = -r; j <= r; ++j)
        for (int i = -r; i <= r; ++i)
          if (i * i + j * j <= r * r) p.set(x + i, y + j, c);
    } else if (cmd == "stripes") {
      ls >> x >> y >> w >> h;
      stripes(p, x, y, w, h);
    } else if (cmd == "text") {
      ls >> x >> y >> s;
      const auto c = colour();
      std::string text;
      std::getline(ls >> std::ws, text);
      drawText(p, x, y, s, c, text, font);
    } else {
      fail(where() + ": unknown command " + cmd);
    }
    if (!ls && !ls.eof()) fail(where() + ": bad arguments");
  }
  std::filesystem::create_directories(dir);
  for (const Picture& p : pictures) save(p, dir);
  return 0;
}
