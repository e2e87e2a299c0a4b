// The snapshot preview against screens decoded independently: libspectrum reads each form of
// the rings fixture (our .SNA and .Z80 v1/v2/v3, and snapconv's .Z80), and the test draws the
// screen from libspectrum's RAM with its own bit-level address decoding and colour table.
#include <libspectrum.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>

#include "core/memory_file_system.h"
#include "core/snapshot_preview.h"
#include "test_support.h"

namespace tmb {
namespace {

using test::RecordingUi;

Bytes readDisk(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Screen address bits: 0 1 0 y7 y6 y2 y1 y0 | y5 y4 y3 x4 x3 x2 x1 x0.
std::size_t pixelByte(int y, int column) {
  return static_cast<std::size_t>((y & 0xC0) << 5 | (y & 0x07) << 8 | (y & 0x38) << 2 | column);
}

std::uint32_t expectedColour(unsigned index, bool bright) {
  static const std::uint32_t normal[8] = {0x000000, 0x0000C0, 0xC00000, 0xC000C0,
                                          0x00C000, 0x00C0C0, 0xC0C000, 0xC0C0C0};
  static const std::uint32_t shining[8] = {0x000000, 0x0000FF, 0xFF0000, 0xFF00FF,
                                           0x00FF00, 0x00FFFF, 0xFFFF00, 0xFFFFFF};
  return bright ? shining[index] : normal[index];
}

// The picture the 6,912 bytes of `screen` make.
std::vector<std::uint32_t> reference(const std::uint8_t* screen) {
  std::vector<std::uint32_t> out(kScreenWidth * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool set = screen[pixelByte(y, x / 8)] & (0x80 >> (x % 8));
      const std::uint8_t attr = screen[0x1800 + (y / 8) * 32 + x / 8];
      out[static_cast<std::size_t>(y) * kScreenWidth + x] = expectedColour(set ? attr & 7 : (attr >> 3) & 7, attr & 0x40);
    }
  return out;
}

class AgainstLibspectrum : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() { libspectrum_init(); }
};

TEST_P(AgainstLibspectrum, PreviewIsTheScreenInTheSnapshot) {
  const std::string path = std::string(TMB_PREVIEW_FIXTURES) + "/" + GetParam();
  const Bytes file = readDisk(path);
  ASSERT_FALSE(file.empty()) << path;
  std::unique_ptr<libspectrum_snap, decltype(&libspectrum_snap_free)> snap(libspectrum_snap_alloc(),
                                                                          libspectrum_snap_free);
  ASSERT_EQ(libspectrum_snap_read(snap.get(), file.data(), file.size(), LIBSPECTRUM_ID_UNKNOWN, path.c_str()),
            LIBSPECTRUM_ERROR_NONE);
  const auto expected = reference(libspectrum_snap_pages(snap.get(), 5));

  MemoryFileSystem fs;
  fs.addFile("/games/" + std::string(GetParam()), file);
  RecordingUi ui;
  SnapshotPreview preview;
  ASSERT_TRUE(preview.show(fs, "/games/" + std::string(GetParam()), ui));
  EXPECT_TRUE(ui.messages.empty());
  int differ = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) differ += preview.pixels()[i] != expected[i];
  EXPECT_EQ(differ, 0);
  // The fixture really is a picture: all colours, normal and bright.
  EXPECT_EQ(std::set<std::uint32_t>(expected.begin(), expected.end()).size(), 15u);
}

INSTANTIATE_TEST_SUITE_P(Rings, AgainstLibspectrum,
                         ::testing::Values("rings.sna", "rings-v1.z80", "rings-v2.z80", "rings-v3.z80",
                                           "rings-snapconv.z80"));

// Appends by copying into a grown buffer (GCC 12 warns falsely about insert() here).
Bytes operator+(Bytes a, const Bytes& b) {
  const std::size_t old = a.size();
  a.resize(old + b.size());
  std::copy(b.begin(), b.end(), a.begin() + static_cast<std::ptrdiff_t>(old));
  return a;
}

// A .SNA: 27 header bytes, then the memory from 16384.
Bytes sna(const Bytes& screen) {
  Bytes file = Bytes(27, 0) + screen;
  file.resize(27 + 49152, 0);
  return file;
}

// A version 2 .Z80 header (extra header of 23 bytes) followed by `blocks`.
Bytes z80v2(const Bytes& blocks) {
  Bytes header(30 + 2 + 23, 0);
  header[30] = 23;
  return header + blocks;
}

Bytes block(std::uint8_t page, const Bytes& data) {
  return Bytes{static_cast<std::uint8_t>(data.size() & 0xFF), static_cast<std::uint8_t>(data.size() >> 8), page} + data;
}

TEST(SnapshotPreview, GreyPaperBlackInkWhenAttributesAre0x38) {
  Bytes screen(6912, 0);
  screen[pixelByte(5, 3)] = 0x81;  // pixels (24, 5) and (31, 5)
  std::fill(screen.begin() + 6144, screen.end(), 0x38);
  const auto memory = snapshotScreenMemory(sna(screen), true);
  ASSERT_TRUE(memory);
  SnapshotPreview preview;
  preview.draw(*memory);
  EXPECT_EQ(preview.pixel(24, 5), 0x000000u);
  EXPECT_EQ(preview.pixel(31, 5), 0x000000u);
  EXPECT_EQ(preview.pixel(25, 5), 0xC0C0C0u);
  EXPECT_EQ(preview.pixel(24, 4), 0xC0C0C0u);
}

// Hand-made .Z80 files: where the screen memory is found and how runs expand.
TEST(SnapshotPreview, Z80Layouts) {
  const Bytes attrRun = {0xED, 0xED, 0x20, 0x47};  // 32 bytes of bright white ink on black
  struct Case {
    const char* name;
    Bytes file;
    std::optional<std::uint8_t> firstByte;  // memory[0], or no memory at all
    std::uint8_t at6144;
  };
  Bytes v1(30, 0);
  v1[6] = 0x34;     // PC set: version 1
  v1[12] = 0x20;    // compressed
  v1 = v1 + Bytes{0x11, 0xED, 0x05, 0xED, 0xED, 0xFF, 0x00};  // 11, ED 05 (a lone ED), 255 zeros
  Bytes v1raw(30, 0);
  v1raw[6] = 0x34;  // uncompressed: ED ED is data
  v1raw = v1raw + Bytes{0xED, 0xED, 0x02, 0x09};
  const Bytes screenThenAttr = Bytes(6144, 0x55) + attrRun;
  const std::vector<Case> cases = {
      {"version 1, runs", v1, 0x11, 0x00},
      {"version 1 stored as is", v1raw, 0xED, 0x00},
      {"page 8 after pages 4 and 5", z80v2(block(4, {1, 2}) + block(5, {3}) + block(8, screenThenAttr)), 0x55, 0x47},
      {"no page 8 block", z80v2(block(4, {1, 2}) + block(5, {3})), std::nullopt, 0},
      {"block longer than the file", z80v2(Bytes{0x00, 0x40, 0x04, 1, 2, 3}), std::nullopt, 0},
      {"page 8 cut short", z80v2(Bytes{0x00, 0x40, 0x08, 0x77}), 0x77, 0x00},
      {"run cut short at the end", z80v2(Bytes{0x00, 0x40, 0x08, 0x66, 0xED, 0xED, 0x10}), 0x66, 0x00},
      {"stored block (length FFFF)", z80v2(Bytes{0xFF, 0xFF, 0x08, 0xED, 0xED, 0x03, 0x01}), 0xED, 0x00},
      // A short page 8 block: the next block's bytes are not its screen.
      {"short page 8 block", z80v2(block(8, {0x12}) + block(4, Bytes(6200, 0x99))), 0x12, 0x00},
      {"header only", Bytes(10, 0), std::nullopt, 0},
      {"empty", Bytes{}, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto memory = snapshotScreenMemory(c.file, false);
    ASSERT_EQ(memory.has_value(), c.firstByte.has_value());
    if (!memory) continue;
    ASSERT_EQ(memory->size(), kScreenPageSize);
    EXPECT_EQ((*memory)[0], *c.firstByte);
    EXPECT_EQ((*memory)[6144], c.at6144);
  }
  // The runs of the version 1 file, in place; the 255-byte run ends 3 + 255 bytes in.
  const auto memory = snapshotScreenMemory(v1, false);
  EXPECT_EQ((Bytes(memory->begin(), memory->begin() + 4)), (Bytes{0x11, 0xED, 0x05, 0x00}));
  // A run reaching past 16,384 bytes is cut at the end of the buffer.
  Bytes full = {0x00, 0x40, 0x08};
  for (int i = 0; i < 65; ++i) full = full + Bytes{0xED, 0xED, 0xFF, static_cast<std::uint8_t>(i)};
  const auto clipped = snapshotScreenMemory(z80v2(full), false);
  EXPECT_EQ(clipped->back(), 64);
}

TEST(SnapshotPreview, ShortSnaDrawsWhatItHolds) {
  Bytes file(27 + 100, 0xFF);  // only the first 100 bitmap bytes; the attributes read as 0
  const auto memory = snapshotScreenMemory(file, true);
  EXPECT_EQ((*memory)[99], 0xFF);
  EXPECT_EQ((*memory)[100], 0x00);
  EXPECT_EQ(snapshotScreenMemory(Bytes(5, 1), true)->at(0), 0);
}

TEST(SnapshotPreview, UnreadableOrScreenlessFileKeepsThePicture) {
  MemoryFileSystem fs;
  Bytes screen(6912, 0xFF);
  std::fill(screen.begin() + 6144, screen.end(), 0x02);  // red ink everywhere
  fs.addFile("/g/red.SNA", sna(screen));
  fs.addFile("/g/none.z80", z80v2(block(4, {1})));
  fs.addFile("/g/locked.z80", z80v2(block(8, {1})));
  fs.denyReads("/g/locked.z80");
  RecordingUi ui;
  SnapshotPreview preview;
  const std::uint32_t initial = preview.pixel(0, 0);
  EXPECT_FALSE(preview.show(fs, "/g/missing.sna", ui));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("missing.sna"), std::string::npos);
  EXPECT_EQ(preview.pixel(0, 0), initial);

  ASSERT_TRUE(preview.show(fs, "/g/red.SNA", ui));  // extension in any case
  EXPECT_EQ(preview.pixel(100, 100), 0xC00000u);
  EXPECT_FALSE(preview.show(fs, "/g/none.z80", ui));
  EXPECT_FALSE(preview.show(fs, "/g/locked.z80", ui));
  EXPECT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(preview.pixel(100, 100), 0xC00000u);  // still the previous game's screen
}

}  // namespace
}  // namespace tmb
