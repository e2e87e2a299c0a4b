/*
 * Checks the builder's embedded resources against their sources. The emulator image must equal,
 * byte for byte, the emulator build's file read from disk. For each of four named themes, the
 * filetypes list, the GUI config and the icon bitmap must agree with one another. Small helpers
 * read a whole file, split CR LF text into lines and read little-endian fields. A parameterised
 * suite runs the theme checks once per ThemeCase, and a last test checks that theme lookup accepts
 * only the four exact names.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "data/embedded.h"

namespace tmb {
namespace {

// Reads the whole file in binary mode. A file that cannot be opened reads as an empty vector,
// which the size assertion in the caller then reports together with the path.
Bytes readFile(const char* path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST(EmbeddedData, EmulatorImageIsTheEmulatorBuildsFileByteForByte) {
  const Bytes file = readFile(TMB_GBA_IMAGE);
  // A missing or truncated file stops the test here, naming the path, instead of failing later as
  // a long byte mismatch.
  ASSERT_GE(file.size(), 0xC0u + 4) << TMB_GBA_IMAGE;
  const ByteView image = data::emulatorImage();
  // Comparing whole vectors makes a length difference fail as well as any differing byte.
  EXPECT_EQ(Bytes(image.begin(), image.end()), file);
}

}  // namespace
}  // namespace tmb

namespace tmb {
namespace {

std::string textOf(ByteView b) { return std::string(b.begin(), b.end()); }

// Splits text into the lines that end in CR LF, without the terminators: "5\r\nab\r\n" gives {"5",
// "ab"}, and empty text gives no lines. A last line without CR LF records a test failure and is
// dropped.
std::vector<std::string> crlfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto end = text.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "last line without CR LF";
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Reads an unsigned little-endian value of `bytes` bytes (1 to 4) at `at`. It starts at the
// highest byte and shifts each lower byte in below it, so 0x28 0x00 0x00 0x00 gives 40. There is
// no bounds check: the caller must first check the size.
std::uint32_t le(ByteView b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b.data[at + i];
  return v;
}

// One theme: its name as themeFiles takes it, the icon index its filetypes must bind the plugin
// to, and the pixel height of its icon bitmap.
struct ThemeCase {
  const char* name;
  int tamberlinIcon;
  std::uint32_t iconsHeight;
};

class EmbeddedTheme : public ::testing::TestWithParam<ThemeCase> {};

TEST_P(EmbeddedTheme, FiletypesBindTheSnapshotsToThePlugin) {
  const auto theme = data::themeFiles(GetParam().name);
  ASSERT_TRUE(theme);
  const std::string text = textOf(theme->filetypes);
  // The first LF must come just after the first CR LF, so a bare LF ending the first line fails
  // here.
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "every line ends in CR LF";
  const auto lines = crlfLines(text);
  ASSERT_GE(lines.size(), 5u);
  // The first line is skipped by the extension loop below, which starts at index 1.
  EXPECT_EQ(lines[0], "5");
  const std::string icon = std::to_string(GetParam().tamberlinIcon);
  // The last eight lines must be the eight snapshot and tape extensions, each in lower and upper
  // case, bound to this theme's icon. With icon 13 the first is "sna 13 /.plugins/tmb.gba
  // Tamberlin".
  const std::vector<std::string> tail(lines.end() - 8, lines.end());
  std::vector<std::string> bound;
  for (const char* ext : {"sna", "SNA", "z80", "Z80", "tap", "TAP", "tzx", "TZX"})
    bound.push_back(ext + (" " + icon) + " /.plugins/tmb.gba Tamberlin");
  EXPECT_EQ(tail, bound);
  const std::set<std::string> known = {"txt", "diz", "nfo", "cfg", "sav", "set", "mod", "cw", "cwz", "mdz", "nes",
                                       "zcode", "gba", "bin", "nsf", "mb", "bmp", "font", "gb", "gbc",
                                       "sna", "SNA", "z80", "Z80", "tap", "TAP", "tzx", "TZX"};
  const std::string gui = textOf(theme->gui);
  // std::stoi reads the digits after the first "num_icons=" and stops at the CR.
  const auto numIcons = std::stoi(gui.substr(gui.find("num_icons=") + 10));
  // Every line after the first must name a known extension and an icon index on the sheet. n
  // starts at -1, so a line whose number does not parse fails the range check.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    std::string ext;
    int n = -1;
    in >> ext >> n;
    EXPECT_TRUE(known.count(ext)) << lines[i];
    EXPECT_TRUE(n >= 0 && n < numIcons) << lines[i] << " (the sheet has " << numIcons << " icons)";
  }
}

TEST_P(EmbeddedTheme, GuiConfigAndIconSheetAgree) {
  const auto theme = data::themeFiles(GetParam().name);
  ASSERT_TRUE(theme);
  // Each line is split at its first '='. A line without one stops the test, and a repeated key
  // keeps its last value.
  std::map<std::string, std::string> cfg;
  for (const auto& line : crlfLines(textOf(theme->gui))) {
    const auto eq = line.find('=');
    ASSERT_NE(eq, std::string::npos) << line;
    cfg[line.substr(0, eq)] = line.substr(eq + 1);
  }
  for (const char* key : {"tb_height", "sb_height", "wb_height", "icon_width", "icon_height", "num_icons", "fgcolor",
                          "bgcolor", "icons", "font"})
    EXPECT_TRUE(cfg.count(key)) << key;
  EXPECT_EQ(cfg["icons"], ".shell/icons.bmp");
  EXPECT_EQ(cfg["font"].substr(0, 6), "fonts/");

  // An uncompressed 8-bit Windows bitmap, 240 wide, with room for every icon.
  const ByteView bmp = theme->icons;
  ASSERT_GT(bmp.size, 54u);
  EXPECT_EQ(bmp.data[0], 'B');
  EXPECT_EQ(bmp.data[1], 'M');
  // BMP header fields: file size at 2, pixel data offset at 10, info header size at 14, width at
  // 18, height at 22, planes at 26, bits per pixel at 28, compression at 30.
  EXPECT_EQ(le(bmp, 2, 4), bmp.size);
  EXPECT_EQ(le(bmp, 14, 4), 40u) << "BITMAPINFOHEADER";
  EXPECT_EQ(le(bmp, 18, 4), 240u);
  EXPECT_EQ(le(bmp, 22, 4), GetParam().iconsHeight);
  EXPECT_EQ(le(bmp, 26, 2), 1u);
  EXPECT_EQ(le(bmp, 28, 2), 8u);
  EXPECT_EQ(le(bmp, 30, 4), 0u) << "BI_RGB";
  // At 8 bits per pixel a 240-pixel row takes 240 bytes, already a multiple of 4, so there is no
  // row padding. For Original, the pixel offset plus 240 × 46 must equal the file size exactly.
  EXPECT_EQ(le(bmp, 10, 4) + 240 * GetParam().iconsHeight, bmp.size);
  const int w = std::stoi(cfg["icon_width"]), h = std::stoi(cfg["icon_height"]);
  // The sheet is a grid of 240/w columns and height/h rows, and it must have a cell for every
  // icon. With 16 × 16 icons and a height of 46, 15 columns times 2 rows give 30 cells.
  EXPECT_GE((240 / w) * (static_cast<int>(GetParam().iconsHeight) / h), std::stoi(cfg["num_icons"]));
  // The plugin's icon index must lie below num_icons, so it is on the sheet.
  EXPECT_GT(std::stoi(cfg["num_icons"]), GetParam().tamberlinIcon);
}

// Each instance is named after its theme, so a failure reads as …/Amiga.
INSTANTIATE_TEST_SUITE_P(Themes, EmbeddedTheme,
                         ::testing::Values(ThemeCase{"Original", 13, 46}, ThemeCase{"Amiga", 5, 68},
                                           ThemeCase{"PogoXP", 5, 62}, ThemeCase{"XPSmall", 14, 46}),
                         [](const auto& info) { return std::string(info.param.name); });

// Lookup is exact and case-sensitive: another case, an empty name and an unknown name each give no
// theme.
TEST(EmbeddedThemes, OnlyTheFourExactNames) {
  for (const char* other : {"original", "AMIGA", "", "Classic"}) EXPECT_FALSE(data::themeFiles(other)) << other;
}

}  // namespace
}  // namespace tmb
