// The 128 snapshots our loaders take, against Debian's libspectrum: .SNA 128
// in both sizes and .Z80 written by libspectrum for the 128 and the +2, with
// all eight pages, the paging, PC, SP and the sound chip's registers; and a
// 48K snapshot the directory sends to a 128.
#include <libspectrum.h>

#include <memory>
#include <random>

#include "frontend/snapshot_loaders.h"
#include "frontend_fixture.h"
#include "machine/paging.h"
#include "machine/port_writes.h"
#include "snap128_writer.h"
#include "snapshot_builders.h"

namespace tmb::test {
namespace {

using snap128::Snap;

Bytes page(unsigned n, uint32_t seed) {
  std::mt19937 rng(seed * 8 + n);
  Bytes p(0x4000);
  for (size_t i = 0; i < p.size(); ++i) p[i] = (i / 512) % 2 ? uint8_t(n * 17 + 1) : uint8_t(rng());
  return p;
}

// The .SNA 128 layout: pages 5, 2 and the one at 0xC000 after the header,
// then PC, port 0x7FFD, the TR-DOS flag and the other pages in order.
Bytes sna128(uint8_t port, uint16_t pc, uint16_t sp) {
  Bytes f(27, 0);
  put16(f, 23, sp);
  f[25] = 1;
  const unsigned top = port & 7;
  for (unsigned n : {5u, 2u, top}) f = f + page(n, 1);
  f = f + Bytes{uint8_t(pc), uint8_t(pc >> 8), port, 0};
  for (unsigned n = 0; n < 8; ++n) {
    if (n != 5 && n != 2 && n != top) f = f + page(n, 1);
  }
  return f;
}

Bytes z80ByLibspectrum(libspectrum_machine machine, uint8_t port) {
  snap128::Machine128 m;
  for (unsigned n = 0; n < 8; ++n) m.pages[n] = page(n, 2);
  m.port = port;
  return snap128::z80ByLibspectrum(machine, m);
}

class Loader128Test : public FrontendTest {
 protected:
  static void SetUpTestSuite() { libspectrum_init(); }
  void SetUp() override {
    FrontendTest::SetUp();
    useBothRoms();
  }
  // Every page where the machine keeps it, the paging, PC and SP as libspectrum read them.
  void expectAsLibspectrum(const Bytes& file, uint8_t type) {
    Snap ref(libspectrum_snap_alloc());
    ASSERT_EQ(libspectrum_snap_read(ref.get(), file.data(), file.size(), LIBSPECTRUM_ID_UNKNOWN,
                                    type == 0 ? "x.sna" : "x.z80"),
              LIBSPECTRUM_ERROR_NONE);
    EXPECT_EQ(g.machine, kMachine128);
    EXPECT_EQ(g.paging, libspectrum_snap_out_128_memoryport(ref.get()));
    EXPECT_EQ(z.PC, libspectrum_snap_pc(ref.get()));
    EXPECT_EQ(z.SP, libspectrum_snap_sp(ref.get()));
    for (uint8_t n = 0; n < 8; ++n) {
      const uint8_t* ours = gba::host::bytes(pageAddress(n), 0x4000);
      EXPECT_TRUE(std::equal(ours, ours + 0x4000, libspectrum_snap_pages(ref.get(), n))) << "page " << int(n);
    }
    // 5 and 2 are also at their fixed places.
    EXPECT_EQ(z80Byte(0x4000 + 77), libspectrum_snap_pages(ref.get(), 5)[77]);
    EXPECT_EQ(z80Byte(0x8000 + 77), libspectrum_snap_pages(ref.get(), 2)[77]);
  }
};

TEST_F(Loader128Test, SnaOfBothSizes) {
  // Ports: page 3 (five more pages), page 5 and page 2 (six), with the screen, ROM and lock bits.
  for (uint8_t port : {0x03, 0x1D, 0x2A, 0x08}) {
    SetUp();
    const Bytes file = sna128(port, 0x6123, 0x7F00);
    EXPECT_EQ(file.size(), (port & 7) == 5 || (port & 7) == 2 ? 147487u : 131103u);
    runSnapshotLoader(0, place(file), kMachine128, static_cast<uint32_t>(file.size()));
    expectAsLibspectrum(file, 0);
    if (!(port & kPagingRom48)) {
      EXPECT_EQ(z80Byte(0x0000), 0x80) << "ROM 0 copied in";
    }
  }
}

TEST_F(Loader128Test, Z80OfThe128AndThePlus2WithTheSoundChip) {
  for (libspectrum_machine machine : {LIBSPECTRUM_MACHINE_128, LIBSPECTRUM_MACHINE_PLUS2}) {
    for (uint8_t port : {0x00, 0x17, 0x0D}) {
      SetUp();
      const Bytes file = z80ByLibspectrum(machine, port);
      runSnapshotLoader(1, place(file), kMachine48);  // the header says 128 itself
      expectAsLibspectrum(file, 1);
      const AyChip& chip = ayChip();
      EXPECT_EQ(chip.selected, 0x0B);
      EXPECT_EQ(chip.reg[kAyMixer], 7 * 7 + 1);
      EXPECT_TRUE(g.ayActive);
    }
  }
}

TEST_F(Loader128Test, A48KSnapshotOnA128StartsIn48Mode) {
  const Bytes file = sna(0x8000, 0x3C);
  // No length known: whatever lies behind it, a 48K one.
  runSnapshotLoader(0, place(sna128(0x03, 0x6000, 0x7000)), kMachine128, 0);
  EXPECT_EQ(g.machine, kMachine128);
  EXPECT_EQ(g.paging, kPagingRom48);
  EXPECT_EQ(z.SP, 0x7002u);
  SetUp();
  runSnapshotLoader(0, place(file), kMachine128, 0);
  EXPECT_EQ(z80Byte(0x9000), 0x3C);
  // With its length, a 48K one is never taken for a 128's.
  SetUp();
  runSnapshotLoader(0, place(file), kMachine128, static_cast<uint32_t>(file.size()));
  EXPECT_EQ(g.paging, kPagingRom48);
  SetUp();
  runSnapshotLoader(0, place(file), kMachine48, static_cast<uint32_t>(file.size()));
  EXPECT_EQ(g.machine, kMachine48);
  EXPECT_FALSE(g.ayActive);
}

}  // namespace
}  // namespace tmb::test
