// A page as its difference from the start: round trips over the shapes a game's changes take
// (none, one byte at either end, spans closer and farther than the merge gap, a whole new
// page), the capacity it is given, and the reasons its reader refuses a stream.
#include "system/state_diff.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "system/state_pack.h"

namespace tmb {
namespace {

using Bytes = std::vector<uint8_t>;

struct Diff {
  Bytes stream;
  uint32_t size;
};

// Copies both pages into static 4-aligned buffers, which hold pages of at most kDiffPageSize
// bytes. diffPage gets a stream 16 bytes longer than capacity, filled with 0xEE so any write past
// the stream shows.
Diff diffOf(const Bytes& now, const Bytes& start, uint32_t capacity = 0x8000) {
  alignas(4) static uint8_t a[kDiffPageSize], b[kDiffPageSize];
  std::copy(now.begin(), now.end(), a);
  std::copy(start.begin(), start.end(), b);
  std::vector<uint16_t> table(1u << 11);
  Diff d{Bytes(capacity + 16, 0xEE), 0};
  d.size = diffPage(a, b, d.stream.data(), capacity, table.data(), 11);
  return d;
}

Bytes randomPage(uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(kDiffPageSize);
  for (uint8_t& v : b) v = uint8_t(rng() % 7);  // code-like: packs a little
  return b;
}

TEST(StateDiff, RoundTripsTheChangesAGameMakes) {
  const Bytes start = randomPage(1);
  struct Case {
    const char* label;
    std::vector<std::pair<uint32_t, uint32_t>> changed;  // from, length
  };
  // The gap cases start the second span kDiffGapMerged - 1 and kDiffGapMerged + 1 bytes after the
  // first one ends, one on each side of the merge gap.
  const Case cases[] = {
      {"nothing changed", {}},
      {"the first byte", {{0, 1}}},
      {"the last byte", {{kDiffPageSize - 1, 1}}},
      {"two spans closer than the gap", {{100, 4}, {100 + 4 + kDiffGapMerged - 1, 3}}},
      {"two spans farther than the gap", {{100, 4}, {100 + 4 + kDiffGapMerged + 1, 3}}},
      {"a screen's worth", {{0, 6912}}},
      {"the whole page", {{0, kDiffPageSize}}},
  };
  std::mt19937 rng(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes now = start;
    // Adding 1 to 200, modulo 256, never gives back the same byte, so every byte in a span differs
    // from start.
    for (auto [from, length] : c.changed)
      for (uint32_t i = from; i < from + length; ++i) now[i] = uint8_t(start[i] + 1 + rng() % 200);
    const Diff d = diffOf(now, start);
    ASSERT_NE(d.size, 0u);
    EXPECT_EQ(d.stream[d.size], 0xEE) << "nothing written past the stream";
    EXPECT_EQ(diffCheck(d.stream.data(), d.size), DiffError::kOk);
    if (c.changed.empty()) {
      EXPECT_EQ(d.size, 2u) << "a count of no spans";
    }
    Bytes page = start;
    diffApply(d.stream.data(), d.size, page.data());
    EXPECT_EQ(page, now);
    std::vector<uint16_t> table(1u << 11);
    EXPECT_EQ(diffPage(now.data(), start.data(), nullptr, 0, table.data(), 11), d.size) << "measured alike";
  }
}

TEST(StateDiff, AStreamThatDoesNotFitWritesNothingPastItsRoom) {
  const Bytes start = randomPage(2);
  const Bytes now = randomPage(3);
  // Takes the stream's full size, then gives a capacity one byte short of it: diffPage must return
  // 0 and leave every byte from whole - 1 on as 0xEE.
  const uint32_t whole = diffOf(now, start).size;
  const Diff d = diffOf(now, start, whole - 1);
  EXPECT_EQ(d.size, 0u);
  for (size_t i = whole - 1; i < d.stream.size(); ++i) ASSERT_EQ(d.stream[i], 0xEE) << i;
}

TEST(StateDiff, TheReaderSaysWhatIsWrong) {
  const Bytes start = randomPage(4);
  Bytes now = start;
  // Makes two one-byte changes, 8,990 bytes apart, to give a short stream to spoil.
  now[10] ^= 1;
  now[9000] ^= 1;
  const Diff good = diffOf(now, start);
  // Trimmed to exactly the written size, so a pushed byte is the only trailing one and pop_back
  // cuts the last real byte.
  const Bytes stream(good.stream.begin(), good.stream.begin() + good.size);
  struct Case {
    const char* label;
    Bytes (*spoil)(Bytes);
    DiffError error;
  };
  // Each spoiler breaks one thing in the good stream and expects diffCheck to name it. Resizing to
  // 1 or 5 bytes cuts inside the two-byte count or the first span's header, and zeroing bytes 4
  // and 5 gives a span of no length.
  const Case cases[] = {
      {"no count", [](Bytes s) { s.resize(1); return s; }, DiffError::kCutShort},
      {"a header cut short", [](Bytes s) { s.resize(5); return s; }, DiffError::kCutShort},
      {"bytes cut short", [](Bytes s) { s.pop_back(); return s; }, DiffError::kCutShort},
      {"an empty span", [](Bytes s) { s[4] = s[5] = 0; return s; }, DiffError::kEmptySpan},
      {"a span past the page", [](Bytes s) { s[2] = 0xFF; s[3] = 0x3F; return s; }, DiffError::kPastPage},
      {"bad packing", [](Bytes s) { s[8] = 0x85; return s; }, DiffError::kBadPacking},
      {"a byte behind", [](Bytes s) { s.push_back(0); return s; }, DiffError::kTrailing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Bytes bad = c.spoil(stream);
    EXPECT_EQ(diffCheck(bad.data(), uint32_t(bad.size())), c.error) << diffErrorText(c.error);
  }
}

}  // namespace
}  // namespace tmb
