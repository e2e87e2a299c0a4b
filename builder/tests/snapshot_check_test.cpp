// Which files the builder takes as games: those the emulator's loaders can run.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/snapshot_check.h"
#include "test_support.h"

namespace tmb {
namespace {

using test::patterned;

// A version 2 or 3 .Z80: the header with PC 0, the second header of `extra` bytes for
// `mode`, and blocks of 16 KB in runs for the pages given (a 48K's 8, 4 and 5 by default).
Bytes z80Version2(std::uint16_t extra, std::uint8_t mode, std::vector<std::uint8_t> pages = {8, 4, 5}) {
  Bytes f = patterned(30, 3);
  f[6] = f[7] = 0;
  f.push_back(static_cast<std::uint8_t>(extra));
  f.push_back(static_cast<std::uint8_t>(extra >> 8));
  Bytes second(extra, 0);
  second[0] = 0x00;
  second[1] = 0x80;  // PC
  second[2] = mode;
  f.insert(f.end(), second.begin(), second.end());
  for (std::uint8_t page : pages) {
    const Bytes runs = test::z80Runs(16384, page);
    f.push_back(static_cast<std::uint8_t>(runs.size()));
    f.push_back(static_cast<std::uint8_t>(runs.size() >> 8));
    f.push_back(page);
    f.insert(f.end(), runs.begin(), runs.end());
  }
  return f;
}

std::size_t firstBlock(const Bytes& f) { return 32 + f[30]; }

// The n-th block's offset in a file made by z80Version2.
std::size_t block(const Bytes& f, int n) {
  std::size_t at = firstBlock(f);
  for (; n > 0; --n) at += 3 + (f[at] | f[at + 1] << 8);
  return at;
}

Bytes edited(Bytes f, const std::function<void(Bytes&)>& edit) {
  edit(f);
  return f;
}

// The page 8 block replaced by `runs`.
Bytes withScreenBlock(const Bytes& v2, const Bytes& runs) {
  const std::size_t at = firstBlock(v2), length = v2[at] | v2[at + 1] << 8;
  Bytes f(v2.begin(), v2.begin() + static_cast<std::ptrdiff_t>(at));
  f.insert(f.end(), {static_cast<std::uint8_t>(runs.size()), static_cast<std::uint8_t>(runs.size() >> 8), 8});
  f.insert(f.end(), runs.begin(), runs.end());
  f.insert(f.end(), v2.begin() + static_cast<std::ptrdiff_t>(at + 3 + length), v2.end());
  return f;
}

// 12 bytes that expand to 765: three runs of 255.
Bytes shortScreenBlock(const Bytes& v2) {
  Bytes runs;
  for (int i = 0; i < 3; ++i) runs.insert(runs.end(), {0xED, 0xED, 0xFF, 0x55});
  return withScreenBlock(v2, runs);
}

// Runs that make 16,384 - `less` bytes of 0x55, then `tail`.
Bytes screenRunsThen(std::size_t less, const Bytes& tail) {
  Bytes runs;
  for (std::size_t left = 16384 - less; left > 0;) {
    const std::size_t n = left < 255 ? left : 255;
    runs.insert(runs.end(), {0xED, 0xED, static_cast<std::uint8_t>(n), 0x55});
    left -= n;
  }
  runs.insert(runs.end(), tail.begin(), tail.end());
  return runs;
}

TEST(SnapshotCheck, WhatLoadsAndWhatNot) {
  const Bytes v1 = test::z80Snapshot(900, 1), v2 = z80Version2(23, 0), v3 = z80Version2(54, 0);
  // A 128's blocks are pages 3-10; its .SNA holds 8 pages after the 48K part and 4 bytes.
  const std::vector<std::uint8_t> k128Pages = {3, 4, 5, 6, 7, 8, 9, 10};
  Bytes sna128 = patterned(131103, 9);
  sna128[49179 + 2] = 0x10;  // 0x7FFD: ROM 1, page 0 at 0xC000
  sna128[49179 + 3] = 0;     // no TR-DOS
  Bytes raw = patterned(30 + 49152, 5);  // version 1 without compression and without an end mark
  raw[6] = 1;
  struct Case {
    const char* name;
    Bytes bytes;
    const char* problem;  // nullptr: loads
  } cases[] = {
      {"cave.sna", test::snaSnapshot(1), nullptr},
      {"CAVE.SNA", test::snaSnapshot(1), nullptr},
      {"empty.sna", {}, "is empty"},
      {"short.sna", patterned(49178, 1), "is 49,178 bytes long; a .SNA snapshot is 49,179"},
      {"long.sna", patterned(49180, 1), "is 49,180 bytes long; a .SNA snapshot is 49,179"},
      {"notes.txt", test::bytesOf("some text"), "is not a snapshot or tape: its name must end in .sna, .z80, .szx, .tap or .tzx"},
      {"TMB.INI", test::bytesOf("[TMB]\r\n"), "is not a snapshot or tape: its name must end in .sna, .z80, .szx, .tap or .tzx"},
      {"noextension", test::snaSnapshot(1), "is not a snapshot or tape: its name must end in .sna, .z80, .szx, .tap or .tzx"},
      {"/out/TMB.GBA", patterned(1000, 1), "is a cartridge image, not a snapshot"},
      {"empty.z80", {}, "is empty"},
      {"tiny.z80", patterned(29, 1), "is 29 bytes long, too short for a .Z80 header (30 bytes)"},
      {"v1.z80", v1, nullptr},
      {"v1.Z80", raw, nullptr},
      {"v1-cut.z80", Bytes(v1.begin(), v1.begin() + 500),
       "holds only 29,835 of the 49,152 bytes of Spectrum memory and has no end mark"},
      {"v1-early-end.z80", edited(v1, [](Bytes& f) { f[30 + 4 * 10 + 2] = 0; }),
       "holds only 2,550 of the 49,152 bytes of Spectrum memory"},
      {"v2.z80", v2, nullptr},
      {"v2-if1.z80", z80Version2(23, 1), nullptr},
      {"v3.z80", v3, nullptr},
      {"v3-55.z80", z80Version2(55, 0), nullptr},
      {"v3-mgt.z80", z80Version2(54, 3), nullptr},
      {"v2-128k.z80", z80Version2(23, 3, k128Pages), nullptr},
      {"v3-128k.z80", z80Version2(54, 4, k128Pages), nullptr},
      {"v3-plus2.z80", z80Version2(54, 12, k128Pages), nullptr},
      {"v3-128k-48k-pages.z80", z80Version2(54, 4), "lacks RAM page 0"},
      {"v3-samram.z80", z80Version2(54, 2),
       "is a snapshot of a 48K Spectrum with SamRam (hardware mode 2), which Tamberlin cannot run"},
      {"v3-16k.z80", edited(v3, [](Bytes& f) { f[37] |= 0x80; }),
       "is a snapshot of a Spectrum 16K (hardware mode 0), which Tamberlin cannot run"},
      {"v3-plus3.z80", z80Version2(54, 7, k128Pages), "is a snapshot of a Spectrum +3 (hardware mode 7), which Tamberlin cannot run"},
      {"v3-plus2a.z80", z80Version2(54, 13, k128Pages),
       "is a snapshot of a Spectrum +2A (hardware mode 13), which Tamberlin cannot run"},
      {"v3-pentagon.z80", z80Version2(54, 9, k128Pages),
       "is a snapshot of a Pentagon 128 (hardware mode 9), which Tamberlin cannot run"},
      {"v3-timex.z80", z80Version2(54, 14), "is a snapshot of a Timex TC2048 (hardware mode 14), which Tamberlin cannot run"},
      {"128k.sna", sna128, nullptr},
      {"128k-trdos.sna", edited(sna128, [](Bytes& f) { f[49179 + 3] = 1; }),
       "was saved with the TR-DOS ROM paged in, for a disc interface no model here has"},
      {"v2-odd-header.z80", edited(v2, [](Bytes& f) { f[30] = 40; }),
       "has a second header of an unknown length (40 bytes)"},
      {"v2-header-cut.z80", Bytes(v2.begin(), v2.begin() + 40), "is cut short in its second header"},
      {"v2-31.z80", Bytes(v2.begin(), v2.begin() + 31), "is cut short in its second header"},
      {"v2-no-blocks.z80", Bytes(v2.begin(), v2.begin() + 55), "ends before its three memory blocks"},
      {"v2-cut.z80", Bytes(v2.begin(), v2.end() - 1), "has a memory block that runs past the end of the file"},
      {"v2-page3.z80", edited(v2, [](Bytes& f) { f[block(f, 1) + 2] = 3; }),
       "has a memory block for page 3, which a 48K Spectrum does not have"},
      {"v2-twice.z80", edited(v2, [](Bytes& f) { f[block(f, 2) + 2] = 8; }), "holds page 8 twice"},
      // The last run of the middle block lost its fill byte: the loader would read on into the next block.
      {"v2-run-cut.z80", edited(v2, [](Bytes& f) { f[block(f, 1)] -= 1; }),
       "has a damaged memory block (its last run is cut off)"},
      // A page whose last byte is ED ends its block with a lone ED, which stands for itself.
      {"v2-lone-ed-end.z80", withScreenBlock(v2, screenRunsThen(1, {0xED})), nullptr},
      {"v2-eded-end.z80", withScreenBlock(v2, screenRunsThen(2, {0xED, 0xED})),
       "has a damaged memory block (its last run is cut off)"},
      {"v2-eded-n-end.z80", withScreenBlock(v2, screenRunsThen(2, {0xED, 0xED, 2})),
       "has a damaged memory block (its last run is cut off)"},
      // The end mark ends the block's data for the loader: what follows it is not memory.
      {"v2-end-mark-inside.z80", withScreenBlock(v2, screenRunsThen(16384 - 10, {0xED, 0xED, 0, 0xED, 0xED, 0xFF, 0x55})),
       "has a memory block for page 8 that expands to 10 bytes, not 16,384"},
      {"v2-end-mark-after.z80", withScreenBlock(v2, screenRunsThen(0, {0xED, 0xED, 0, 1, 2})), nullptr},
      // Modes 5 and 6 are version 3's: a version 2 header has none.
      {"v2-mode5.z80", z80Version2(23, 5, k128Pages),
       "is a snapshot of a machine of an unknown hardware mode (hardware mode 5), which Tamberlin cannot run"},
      // A short block would leave part of its page as it was; a long one spills into the next.
      {"v2-short-block.z80", shortScreenBlock(v2), "has a memory block for page 8 that expands to 765 bytes, not 16,384"},
      {"v2-long-block.z80", edited(v2, [](Bytes& f) { f[firstBlock(f) + 3 + 64 * 4 + 2] += 1; }),
       "has a memory block for page 8 that expands to 16,385 bytes, not 16,384"},
      // The compression flag decides: stored as is, ED ED n b are four bytes of memory.
      {"v1-raw-eded.z80", edited(raw, [](Bytes& f) { f[100] = f[101] = 0xED; }), nullptr},
      {"v1-raw-short.z80", Bytes(raw.begin(), raw.end() - 1),
       "holds only 49,151 of the 49,152 bytes of Spectrum memory (stored without compression)"},
      {"v1-flag-255.z80", edited(raw, [](Bytes& f) { f[12] = 0xFF; }), nullptr},
      {"notes.z80", test::bytesOf(std::string(100, 'x') + "\r\n"), "is not a snapshot: it holds text"},
      {"notes.sna", test::bytesOf(std::string(49179, 'x')), "is not a snapshot: it holds text"},
  };
  for (const auto& c : cases) {
    const auto problem = snapshotProblem(c.bytes, c.name);
    if (c.problem)
      EXPECT_EQ(problem.value_or("(loads)"), c.problem) << c.name;
    else
      EXPECT_FALSE(problem) << c.name << ": " << *problem;
  }
}

TEST(SnapshotCheck, UncompressedVersion3Blocks) {
  Bytes f = patterned(30, 3);
  f[6] = f[7] = 0;
  f.insert(f.end(), {54, 0});
  f.resize(f.size() + 54, 0);
  for (std::uint8_t page : {5, 8, 4}) {
    f.insert(f.end(), {0xFF, 0xFF, page});
    const Bytes data = patterned(16384, page);
    f.insert(f.end(), data.begin(), data.end());
  }
  EXPECT_FALSE(snapshotProblem(f, "raw.z80"));
  f.pop_back();
  EXPECT_EQ(snapshotProblem(f, "raw.z80").value_or(""), "has a memory block that runs past the end of the file");
}

TEST(SnapshotCheck, GroupedNumbers) {
  EXPECT_EQ(groupedNumber(0), "0");
  EXPECT_EQ(groupedNumber(999), "999");
  EXPECT_EQ(groupedNumber(1000), "1,000");
  EXPECT_EQ(groupedNumber(33554432), "33,554,432");
}

}  // namespace
}  // namespace tmb
