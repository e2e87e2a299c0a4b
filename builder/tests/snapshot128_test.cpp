// The Spectrum 128 snapshot reader against Debian's libspectrum and fuse-emulator-utils'
// snapconv: .SNA 128 in both sizes, .Z80 written by libspectrum for every machine it knows and
// by snapconv from our .SNA, and damaged files refused with their reason.
#include "core/snapshot128.h"

#include <gtest/gtest.h>
#include <libspectrum.h>

#include "snap128_writer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

namespace tmb {
namespace {

using snap128::Snap;

class Snapshot128Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { libspectrum_init(); }
};

Bytes page(unsigned n, uint32_t seed) {
  std::mt19937 rng(seed * 8 + n);
  Bytes p(kRamPageSize);
  // Runs and noise, so .Z80 writers compress some of it.
  for (size_t i = 0; i < p.size(); ++i) p[i] = (i / 512) % 2 ? uint8_t(n * 17) : uint8_t(rng());
  return p;
}

// A .SNA 128 the way the format lays it out: pages 5, 2 and the top page after the 48K
// header, then PC, 0x7FFD, the TR-DOS flag and the other pages in order.
Bytes sna128(uint8_t port7ffd, uint16_t pc, uint32_t seed) {
  Bytes f(27, 0);
  f[23] = 0x00;  // SP low
  f[24] = 0xFF;
  f[25] = 1;  // IM 1
  const unsigned top = port7ffd & 7;
  for (unsigned n : {5u, 2u, top}) {
    const Bytes p = page(n, seed);
    f.insert(f.end(), p.begin(), p.end());
  }
  f.push_back(uint8_t(pc));
  f.push_back(uint8_t(pc >> 8));
  f.push_back(port7ffd);
  f.push_back(0);
  for (unsigned n = 0; n < 8; ++n) {
    if (n == 5 || n == 2 || n == top) continue;
    const Bytes p = page(n, seed);
    f.insert(f.end(), p.begin(), p.end());
  }
  return f;
}

Snap readWithLibspectrum(const Bytes& file, libspectrum_id_t type) {
  Snap snap(libspectrum_snap_alloc());
  EXPECT_EQ(libspectrum_snap_read(snap.get(), file.data(), file.size(), type, nullptr), LIBSPECTRUM_ERROR_NONE);
  return snap;
}

void expectSame(const Snapshot128& ours, libspectrum_snap* ref, const char* what) {
  for (int n = 0; n < 8; ++n) {
    ASSERT_NE(libspectrum_snap_pages(ref, n), nullptr) << what << " page " << n;
    EXPECT_TRUE(std::equal(ours.ram[n].begin(), ours.ram[n].end(), libspectrum_snap_pages(ref, n))) << what << " page " << n;
  }
  EXPECT_EQ(ours.port7ffd, libspectrum_snap_out_128_memoryport(ref)) << what;
  EXPECT_EQ(ours.pc, libspectrum_snap_pc(ref)) << what;
}

TEST_F(Snapshot128Test, SnaOfBothSizesAsLibspectrumReadsThem) {
  struct Case {
    uint8_t port;
    size_t size;
  };
  for (const Case c : {Case{0x03, kSna128Size}, Case{0x1D, kSna128LongSize}, Case{0x12, kSna128LongSize}, Case{0x0F, kSna128Size}}) {
    const Bytes file = sna128(c.port, 0x8123, c.port);
    ASSERT_EQ(file.size(), c.size);
    ASSERT_TRUE(isSnapshot128(file, true));
    const Snapshot128Read read = readSnapshot128(file, true);
    ASSERT_TRUE(read.snapshot) << read.problem;
    // (libspectrum takes a .SNA 128 for a Pentagon's: the format names no machine.)
    Snap ref = readWithLibspectrum(file, LIBSPECTRUM_ID_SNAPSHOT_SNA);
    expectSame(*read.snapshot, ref.get(), "sna");
    EXPECT_EQ(read.snapshot->shownScreenPage(), (c.port & 8) ? 7u : 5u);
  }
}

// A .Z80 (version 3) that libspectrum writes for the machine given: the test pages, 0x0E in
// 0x7FFD (page 6 on top, screen page 7), register 11 selected, PC 0xBEEF.
Bytes writtenByLibspectrum(libspectrum_machine machine) {
  snap128::Machine128 m;
  for (unsigned n = 0; n < 8; ++n) m.pages[n] = page(n, 9);
  m.port = 0x0E;
  return snap128::z80ByLibspectrum(machine, m);
}

// Ours must read the 128s libspectrum writes and name the other machines.
TEST_F(Snapshot128Test, Z80WrittenByLibspectrumForEachMachine) {
  struct Case {
    libspectrum_machine machine;
    const char* refusal;  // nullptr: a 128 we read
  };
  const Case cases[] = {
      {LIBSPECTRUM_MACHINE_128, nullptr},
      {LIBSPECTRUM_MACHINE_PLUS2, nullptr},
      {LIBSPECTRUM_MACHINE_PLUS3, "is a snapshot of a Spectrum +3, not of a Spectrum 128"},
      {LIBSPECTRUM_MACHINE_PLUS2A, "is a snapshot of a Spectrum +2A, not of a Spectrum 128"},
      {LIBSPECTRUM_MACHINE_PENT, "is a snapshot of a Pentagon 128, not of a Spectrum 128"},
      {LIBSPECTRUM_MACHINE_SCORP, "is a snapshot of a Scorpion 256, not of a Spectrum 128"},
      {LIBSPECTRUM_MACHINE_TC2048, "is a snapshot of a Timex TC2048, not of a Spectrum 128"},
      {LIBSPECTRUM_MACHINE_TC2068, "is a snapshot of a Timex TC2068, not of a Spectrum 128"},
      {LIBSPECTRUM_MACHINE_48, "is a snapshot of a Spectrum 48K, not of a Spectrum 128"},
  };
  for (const Case& c : cases) {
    const Bytes file = writtenByLibspectrum(c.machine);
    const Snapshot128Read read = readSnapshot128(file, false);
    EXPECT_EQ(isSnapshot128(file, false), c.refusal == nullptr) << c.machine;
    if (c.refusal) {
      EXPECT_FALSE(read.snapshot) << c.machine;
      EXPECT_EQ(read.problem, c.refusal);
      continue;
    }
    ASSERT_TRUE(read.snapshot) << read.problem;
    Snap ref = readWithLibspectrum(file, LIBSPECTRUM_ID_SNAPSHOT_Z80);
    expectSame(*read.snapshot, ref.get(), "z80");
    EXPECT_EQ(read.snapshot->aySelected, 0x0B);
    for (int r = 0; r < 16; ++r) EXPECT_EQ(read.snapshot->ay[r], libspectrum_snap_ay_registers(ref.get(), r)) << r;
    EXPECT_EQ(read.snapshot->shownScreenPage(), 7u);
  }
}

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// snapconv converts with the file names' extensions; returns the converted file.
Bytes snapconv(const Bytes& from, const std::string& fromName, const std::string& toName) {
  const std::string in = ::testing::TempDir() + "/" + fromName, out = ::testing::TempDir() + "/" + toName;
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(from.data()), std::streamsize(from.size()));
  std::remove(out.c_str());
  EXPECT_EQ(std::system(("snapconv '" + in + "' '" + out + "' >/dev/null 2>&1").c_str()), 0);
  return readFile(out);
}

TEST_F(Snapshot128Test, FilesSnapconvWrites) {
  // A 128 .Z80 made a .SNA by snapconv reads as the .Z80 does.
  const Bytes z80 = writtenByLibspectrum(LIBSPECTRUM_MACHINE_128);
  const Bytes sna = snapconv(z80, "from128.z80", "from128.sna");
  ASSERT_EQ(sna.size(), kSna128Size);
  const Snapshot128Read fromZ80 = readSnapshot128(z80, false), fromSna = readSnapshot128(sna, true);
  ASSERT_TRUE(fromSna.snapshot) << fromSna.problem;
  EXPECT_EQ(fromSna.snapshot->ram, fromZ80.snapshot->ram);
  EXPECT_EQ(fromSna.snapshot->port7ffd, 0x0E);
  EXPECT_EQ(fromSna.snapshot->pc, 0xBEEF);

  // The other way a .SNA 128 becomes a Pentagon's .Z80 (the .SNA names no machine, and the
  // tools take it for the Pentagon's own format): refused as such.
  const Bytes pentagon = snapconv(sna128(0x01, 0x6000, 4), "to128.sna", "to128.z80");
  EXPECT_EQ(readSnapshot128(pentagon, false).problem, "is a snapshot of a Pentagon 128, not of a Spectrum 128");
}

TEST_F(Snapshot128Test, RefusesDamagedFilesWithTheReason) {
  const Bytes sna = sna128(0x03, 0x8000, 2);
  Bytes trdos = sna;
  trdos[49179 + 3] = 1;
  Bytes wrongSize = sna128(0x05, 0x8000, 2);
  wrongSize.resize(kSna128Size);  // page 5 on top needs the longer form

  // A small .Z80 version 3 of a 128 with each page a run of one byte (ED ED 00 ... is not
  // used: 64 runs of 255 and one of 64 make 16,384).
  auto z80 = [](std::vector<int> pages, bool damage, Bytes tail = {}) {
    Bytes f(30, 0);
    f[12] = 0;
    f.push_back(54);
    f.push_back(0);
    Bytes extra(54, 0);
    extra[2] = 4;  // hardware mode 4: Spectrum 128
    f.insert(f.end(), extra.begin(), extra.end());
    for (int p : pages) {
      Bytes block;
      for (int i = 0; i < 64; ++i) block.insert(block.end(), {0xED, 0xED, 255, uint8_t(p)});
      block.insert(block.end(), {0xED, 0xED, uint8_t(damage ? 63 : 64), uint8_t(p)});
      if (p == 3) block.insert(block.begin(), tail.begin(), tail.end());
      f.push_back(uint8_t(block.size()));
      f.push_back(uint8_t(block.size() >> 8));
      f.push_back(uint8_t(p));
      f.insert(f.end(), block.begin(), block.end());
    }
    return f;
  };
  const Bytes whole = z80({3, 4, 5, 6, 7, 8, 9, 10}, false);
  ASSERT_TRUE(readSnapshot128(whole, false).snapshot) << readSnapshot128(whole, false).problem;
  Bytes cut = whole;
  cut.resize(cut.size() - 10);

  struct Case {
    const char* name;
    Bytes file;
    bool sna;
    const char* problem;
  };
  const Case cases[] = {
      {"48K size", Bytes(49179, 0), true, "is 49,179 bytes long, not the 131,103 or 147,487 of a Spectrum 128 .SNA"},
      {"TR-DOS", trdos, true, "was saved with the TR-DOS ROM paged in, for a disc interface no model here has"},
      {"size for the top page", wrongSize, true,
       "is 131,103 bytes long, but with RAM page 5 at 0xC000 a Spectrum 128 .SNA has 147,487"},
      {"missing page", z80({3, 4, 5, 6, 7, 8, 9}, false), false, "lacks RAM page 7"},
      {"page twice", z80({3, 4, 5, 6, 7, 8, 9, 10, 4}, false), false, "holds RAM page 1 twice"},
      {"short block", z80({3, 4, 5, 6, 7, 8, 9, 10}, true), false,
       "has a damaged block for RAM page 0 (it does not give 16,384 bytes)"},
      {"cut short", cut, false, "has a memory block that runs past the end of the file"},
      // The loader ends a block's data at an end mark, whatever follows it.
      {"end mark inside", z80({3, 4, 5, 6, 7, 8, 9, 10}, false, {0xED, 0xED, 0x00, 0x00}), false,
       "has a damaged block for RAM page 0 (it does not give 16,384 bytes)"},
      {"unknown page", z80({3, 4, 5, 6, 7, 8, 9, 10, 12}, false), false,
       "has a memory block for page 12, which a Spectrum 128 does not have"},
  };
  for (const Case& c : cases) {
    const Snapshot128Read read = readSnapshot128(c.file, c.sna);
    EXPECT_FALSE(read.snapshot) << c.name;
    EXPECT_EQ(read.problem, c.problem) << c.name;
  }
}

}  // namespace
}  // namespace tmb
