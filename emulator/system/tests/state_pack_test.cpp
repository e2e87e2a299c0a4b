// The state compressor: round trips over the shapes game memory takes and
// the limits of its tokens, the capacity it is given, and malformed input.
#include "system/state_pack.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace tmb {
namespace {

using Bytes = std::vector<uint8_t>;

// Packs into a buffer of the given capacity, or, when capacity is 0, into packBound plus 16 spare
// bytes. It then cuts the result to the packed size, so a refused pack comes back empty.
Bytes packed(const Bytes& in, uint32_t capacity = 0) {
  std::vector<uint16_t> table(1u << kPackTableBits);
  Bytes out(capacity ? capacity : packBound(uint32_t(in.size())) + 16, 0xEE);
  const uint32_t size = pack(in.data(), uint32_t(in.size()), out.data(), capacity ? capacity : uint32_t(out.size()),
                             table.data(), kPackTableBits);
  out.resize(size);
  return out;
}

Bytes randomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (uint8_t& v : b) v = uint8_t(rng());
  return b;
}

TEST(StatePack, RoundTripsTheShapesOfGameMemory) {
  // TMB_SPECTRUM_ROM names the ROM file to load; it must be the 16 KB image.
  std::ifstream rom(TMB_SPECTRUM_ROM, std::ios::binary);
  const Bytes code{std::istreambuf_iterator<char>(rom), std::istreambuf_iterator<char>()};
  ASSERT_EQ(code.size(), 16384u);
  Bytes screen(16384, 0);  // a picture: rows of patterns over a flat attribute area
  // Every seventh 32-byte row is 0xAA, and the other rows count 0 to 4.
  for (size_t i = 0; i < 6144; ++i) screen[i] = uint8_t((i / 32) % 7 == 0 ? 0xAA : i % 5);
  for (size_t i = 6144; i < 6912; ++i) screen[i] = 0x38;
  Bytes runs;  // every copy length around the token limits, each run after one literal
  // The lengths sit on both sides of kMinCopy (3), kMinTaken (4), the last short copy (129), the
  // first long one (130) and the longest copy (385), so 386 and 1000 cannot fit one copy.
  for (uint32_t length : {1u, 2u, 3u, 4u, 128u, 129u, 130u, 131u, 385u, 386u, 1000u}) {
    runs.push_back(uint8_t(length));
    runs.insert(runs.end(), length, uint8_t(length + 1));
  }
  Bytes far = randomBytes(kPackMaxBlock, 7);  // a repeat at the largest distance
  // Copies bytes 1 to 64 into the block's last 64 bytes, 65,470 bytes back.
  for (int i = 0; i < 64; ++i) far[kPackMaxBlock - 64 + i] = far[i + 1];
  struct Case {
    const char* name;
    Bytes data;
    double mostRatio;  // packed size / size at most
  };
  const Case cases[] = {
      {"empty page", Bytes(16384, 0), 0.02},
      {"48K ROM code", code, 1.0},
      {"screen", screen, 0.2},
      {"runs", runs, 0.2},
      {"random page", randomBytes(16384, 1), 1.01},
      {"largest distance", far, 1.01},
      {"nothing", {}, 1},
      {"one byte", {0x42}, 2},
      {"two bytes", {0x42, 0x42}, 1.5},
  };
  for (const Case& c : cases) {
    const Bytes p = packed(c.data);
    // Only empty input may pack to nothing, since a refused pack also comes back empty.
    ASSERT_TRUE(c.data.empty() || !p.empty()) << c.name;
    EXPECT_LE(p.size(), packBound(uint32_t(c.data.size()))) << c.name;
    // The + 1 leaves room for a literal header: one byte packs to 2 bytes, within 1 x 2 + 1.
    EXPECT_LE(p.size(), c.data.size() * c.mostRatio + 1) << c.name;
    Bytes back(c.data.size(), 0x55);
    EXPECT_TRUE(unpack(p.data(), uint32_t(p.size()), nullptr, uint32_t(back.size()))) << c.name << " (check only)";
    EXPECT_TRUE(unpack(p.data(), uint32_t(p.size()), back.data(), uint32_t(back.size()))) << c.name;
    EXPECT_EQ(back, c.data) << c.name;
  }
}

TEST(StatePack, MeasuresWithoutWritingAndStopsAtTheCapacity) {
  const Bytes page = randomBytes(4096, 3);
  std::vector<uint16_t> table(1u << kPackTableBits);
  // Measuring with dst null and capacity 0 must give the same size as writing.
  const uint32_t size = pack(page.data(), uint32_t(page.size()), nullptr, 0, table.data(), kPackTableBits);
  EXPECT_EQ(size, packed(page).size());
  // One byte short: refused, and nothing written past the capacity.
  Bytes out(size + 8, 0xEE);
  EXPECT_EQ(pack(page.data(), uint32_t(page.size()), out.data(), size - 1, table.data(), kPackTableBits), 0u);
  for (uint32_t i = size - 1; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << i;
  EXPECT_EQ(pack(page.data(), uint32_t(page.size()), out.data(), size, table.data(), kPackTableBits), size);
  // One byte over kPackMaxBlock is refused before src is read, so the 4096 bytes of page are
  // enough.
  EXPECT_EQ(pack(page.data(), kPackMaxBlock + 1, out.data(), uint32_t(out.size()), table.data(), kPackTableBits), 0u);
}

TEST(StatePack, RefusesMalformedInput) {
  struct Case {
    const char* name;
    Bytes data;
    uint32_t n;
  };
  // Each case trips one of unpack's checks. In "copy before the start", one literal has been
  // written, so distance 2 exceeds it. In "copy past the end", 0x81 asks for 4 bytes with 3 left.
  // The long copy lacks the third byte after 0xFF.
  const Case cases[] = {
      {"literals cut short", {0x03, 1, 2}, 4},
      {"more literals than room", {0x03, 1, 2, 3, 4}, 3},
      {"copy before the start", {0x00, 7, 0x80, 2, 0}, 4},
      {"copy of distance 0", {0x00, 7, 0x80, 0, 0}, 4},
      {"copy past the end", {0x00, 7, 0x81, 1, 0}, 4},
      {"copy cut short", {0x00, 7, 0x80, 1}, 4},
      {"long copy without its length", {0x00, 7, 0xFF, 1, 0}, 200},
      {"too short a result", {0x00, 7}, 2},
      {"empty input for bytes", {}, 1},
  };
  for (const Case& c : cases) {
    Bytes out(c.n + 4, 0xEE);
    EXPECT_FALSE(unpack(c.data.data(), uint32_t(c.data.size()), nullptr, c.n)) << c.name << " (check only)";
    EXPECT_FALSE(unpack(c.data.data(), uint32_t(c.data.size()), out.data(), c.n)) << c.name;
    // Bytes from n on must keep their fill, however early the refusal came.
    for (size_t i = c.n; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << c.name;
  }
  Bytes out(4);
  const Bytes good = {0x00, 7, 0x80, 1, 0};  // 7, then 7 7 7
  EXPECT_TRUE(unpack(good.data(), uint32_t(good.size()), out.data(), 4));
  EXPECT_EQ(out, (Bytes{7, 7, 7, 7}));
}

}  // namespace
}  // namespace tmb
