// .SZX snapshots written by libspectrum become .Z80 files that libspectrum reads back with every
// register, the interrupt state, the border and the memory; damaged ones are refused.
#include <gtest/gtest.h>
#include <libspectrum.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "core/game_machine.h"
#include "core/snapshot_check.h"
#include "core/snapshot_preview.h"
#include "core/szx_snapshot.h"

namespace tmb {
namespace {

struct SnapDeleter {
  void operator()(libspectrum_snap* s) const { libspectrum_snap_free(s); }
};
using Snap = std::unique_ptr<libspectrum_snap, SnapDeleter>;

// RAM whose pages differ: runs that compress in page 5, a pattern that does not in page 2.
std::uint8_t ramByte(int page, std::size_t i) {
  // Page 5 changes value only every 300 bytes, so it is made of long runs: bytes 0 to 299 are 0,
  // 300 to 599 are 1, and byte 6144, the first attribute byte, is 20 (6144 / 300 = 20.48).
  if (page == 5) return static_cast<std::uint8_t>(i / 300);
  // Other pages multiply the index by a large odd constant and keep bits from 13 up, which
  // scatters the values so runs are rare; adding the page number gives every page a different
  // value at the same index, so a page stored under the wrong number fails the comparison.
  return static_cast<std::uint8_t>((i * 2654435761u >> 13) + page);
}

// A 48K machine with a distinct value in each register, flag and port, so any field dropped or
// swapped on the way through .SZX and .Z80 shows up in the round trip.
Snap machineState() {
  Snap s(libspectrum_snap_alloc());
  libspectrum_snap_set_machine(s.get(), LIBSPECTRUM_MACHINE_48);
  libspectrum_snap_set_a(s.get(), 0x12);
  libspectrum_snap_set_f(s.get(), 0xD7);
  libspectrum_snap_set_bc(s.get(), 0x3456);
  libspectrum_snap_set_de(s.get(), 0x789A);
  libspectrum_snap_set_hl(s.get(), 0xBCDE);
  libspectrum_snap_set_a_(s.get(), 0xF0);
  libspectrum_snap_set_f_(s.get(), 0x0F);
  libspectrum_snap_set_bc_(s.get(), 0x1122);
  libspectrum_snap_set_de_(s.get(), 0x3344);
  libspectrum_snap_set_hl_(s.get(), 0x5566);
  libspectrum_snap_set_ix(s.get(), 0x7788);
  libspectrum_snap_set_iy(s.get(), 0x99AA);
  libspectrum_snap_set_i(s.get(), 0x3F);
  libspectrum_snap_set_r(s.get(), 0xC5);  // bit 7 set: the .Z80 keeps it apart
  libspectrum_snap_set_sp(s.get(), 0xFEDC);
  libspectrum_snap_set_pc(s.get(), 0x8123);
  libspectrum_snap_set_iff1(s.get(), 1);
  libspectrum_snap_set_iff2(s.get(), 0);
  libspectrum_snap_set_im(s.get(), 2);
  libspectrum_snap_set_out_ula(s.get(), 0x03);  // border magenta
  // 5, 2 and 0 are the pages a 48K maps at 16384, 32768 and 49152; each page buffer comes from
  // libspectrum's allocator because it is handed to the snapshot.
  for (int page : {5, 2, 0}) {
    auto* ram = static_cast<libspectrum_byte*>(libspectrum_malloc(0x4000));
    for (std::size_t i = 0; i < 0x4000; ++i) ram[i] = ramByte(page, i);
    libspectrum_snap_set_pages(s.get(), page, ram);
  }
  return s;
}

// A failed write is only a non-fatal expectation, so the copy still runs on whatever buffer and
// length came back; `out` receives libspectrum's report of what the format could not keep, and it
// is ignored.
Bytes write(libspectrum_snap* s, libspectrum_id_t type, int flags) {
  libspectrum_byte* buffer = nullptr;
  size_t length = 0;
  int out = 0;
  EXPECT_EQ(libspectrum_snap_write(&buffer, &length, &out, s, type, nullptr, flags), LIBSPECTRUM_ERROR_NONE);
  Bytes bytes(buffer, buffer + length);
  libspectrum_free(buffer);
  return bytes;
}

// The type is given and no file name, so libspectrum does not guess the format; a failure is
// non-fatal and the returned snapshot may be only partly filled.
Snap read(const Bytes& file, libspectrum_id_t type) {
  Snap s(libspectrum_snap_alloc());
  EXPECT_EQ(libspectrum_snap_read(s.get(), file.data(), file.size(), type, nullptr), LIBSPECTRUM_ERROR_NONE);
  return s;
}

struct Szx : ::testing::Test {
  static void SetUpTestSuite() { libspectrum_init(); }
};

TEST_F(Szx, BecomesAZ80ThatCarriesTheWholeMachineState) {
  // Both forms of the .SZX, compressed pages and stored pages, must become the same kind of .Z80;
  // each pass builds a fresh state.
  for (int flags : {0, LIBSPECTRUM_FLAG_SNAPSHOT_NO_COMPRESSION}) {
    SCOPED_TRACE(flags ? "pages stored" : "pages compressed");
    const Snap original = machineState();
    const Bytes szx = write(original.get(), LIBSPECTRUM_ID_SNAPSHOT_SZX, flags);
    ASSERT_EQ(std::string(szx.begin(), szx.begin() + 4), "ZXST");
    EXPECT_EQ(snapshotProblem(szx, "game.szx"), std::nullopt);
    std::string problem;
    const auto z80 = szxToZ80(szx, &problem);
    ASSERT_TRUE(z80) << problem;
    // 30 + 2 + 54 + 3 * (3 + 16384) = 49247 bytes: base header, length word, a 54-byte extra
    // header, then three pages each with a 3-byte block header and 16384 uncompressed bytes,
    // whichever way the .SZX held them.
    EXPECT_EQ(z80->size(), 30u + 2 + 54 + 3 * (3 + 16384)) << "three blocks stored raw";
    EXPECT_EQ(snapshotProblem(*z80, "game.z80"), std::nullopt) << "the emulator's loader takes it";
    // cartridgeForm picks the .SZX path from an upper-case name too, and yields the same bytes as
    // szxToZ80.
    EXPECT_TRUE(cartridgeForm(szx, "GAME.SZX") == *z80);

    const Snap back = read(*z80, LIBSPECTRUM_ID_SNAPSHOT_Z80);
    libspectrum_snap* o = original.get();
    libspectrum_snap* b = back.get();
    // Each getter is wrapped as a function returning int; the machine getter returns an enum, so
    // it needs a lambda with a cast.
    const std::pair<const char*, std::function<int(libspectrum_snap*)>> fields[] = {
        {"A", libspectrum_snap_a},   {"F", libspectrum_snap_f},       {"BC", libspectrum_snap_bc},
        {"DE", libspectrum_snap_de}, {"HL", libspectrum_snap_hl},     {"A'", libspectrum_snap_a_},
        {"F'", libspectrum_snap_f_}, {"BC'", libspectrum_snap_bc_},   {"DE'", libspectrum_snap_de_},
        {"HL'", libspectrum_snap_hl_}, {"IX", libspectrum_snap_ix},   {"IY", libspectrum_snap_iy},
        {"I", libspectrum_snap_i},   {"R", libspectrum_snap_r},       {"SP", libspectrum_snap_sp},
        {"PC", libspectrum_snap_pc}, {"IFF1", libspectrum_snap_iff1}, {"IFF2", libspectrum_snap_iff2},
        {"IM", libspectrum_snap_im}, {"border", libspectrum_snap_out_ula},
        {"machine", [](libspectrum_snap* s) { return static_cast<int>(libspectrum_snap_machine(s)); }},
    };
    for (const auto& [name, get] : fields) EXPECT_EQ(get(b), get(o)) << name;
    for (int page : {5, 2, 0}) {
      const libspectrum_byte* ram = libspectrum_snap_pages(b, page);
      ASSERT_NE(ram, nullptr);
      // ASSERT stops at the first wrong byte, so a bad page yields one message instead of 16384.
      for (std::size_t i = 0; i < 0x4000; ++i) ASSERT_EQ(ram[i], ramByte(page, i)) << "page " << page << " byte " << i;
    }
    const auto screen = snapshotScreenMemoryOf(szx, "game.szx");
    ASSERT_TRUE(screen);
    // Byte 6144 of page 5 is the first attribute byte, 20 by ramByte; it must come from the .SZX
    // read directly, without conversion.
    EXPECT_EQ((*screen)[6144], ramByte(5, 6144)) << "the preview reads the page at 16384";
  }
}

// A Spectrum 128 (and +2) .SZX: the .Z80 it becomes carries the eight pages, the paging byte and
// the sound chip's registers as libspectrum reads them from both files; the preview shows page 7
// when the paging byte says so.
TEST_F(Szx, ASpectrum128BecomesA128Z80) {
  for (const libspectrum_machine machine : {LIBSPECTRUM_MACHINE_128, LIBSPECTRUM_MACHINE_PLUS2}) {
    SCOPED_TRACE(libspectrum_machine_name(machine));
    const Snap original = machineState();
    libspectrum_snap* o = original.get();
    libspectrum_snap_set_machine(o, machine);
    // machineState gave pages 5, 2 and 0; these five complete the eight pages of a 128.
    for (int page : {1, 3, 4, 6, 7}) {
      auto* ram = static_cast<libspectrum_byte*>(libspectrum_malloc(0x4000));
      for (std::size_t i = 0; i < 0x4000; ++i) ram[i] = ramByte(page, i);
      libspectrum_snap_set_pages(o, page, ram);
    }
    libspectrum_snap_set_out_128_memoryport(o, 0x1B);  // page 3 at 0xC000, screen in page 7, ROM 1
    libspectrum_snap_set_out_ay_registerport(o, 0x0D);
    // AY register r holds r * 9 + 2, giving 2, 11, 20 up to 137, so no two registers match and a
    // shifted register shows.
    for (int r = 0; r < 16; ++r) libspectrum_snap_set_ay_registers(o, r, static_cast<libspectrum_byte>(r * 9 + 2));
    const Bytes szx = write(o, LIBSPECTRUM_ID_SNAPSHOT_SZX, 0);
    EXPECT_EQ(snapshotProblem(szx, "tune.szx"), std::nullopt);
    EXPECT_TRUE(isSnapshot128File(szx, "tune.szx")) << "a 128 game, whatever its section says";
    std::string problem;
    const auto z80 = szxToZ80(szx, &problem);
    ASSERT_TRUE(z80) << problem;
    EXPECT_EQ(snapshotProblem(*z80, "tune.z80"), std::nullopt);
    const Snap back = read(*z80, LIBSPECTRUM_ID_SNAPSHOT_Z80);
    libspectrum_snap* b = back.get();
    EXPECT_EQ(libspectrum_snap_machine(b), machine);
    EXPECT_EQ(libspectrum_snap_pc(b), libspectrum_snap_pc(o));
    EXPECT_EQ(libspectrum_snap_out_128_memoryport(b), 0x1B);
    EXPECT_EQ(libspectrum_snap_out_ay_registerport(b), 0x0D);
    for (int r = 0; r < 16; ++r) EXPECT_EQ(libspectrum_snap_ay_registers(b, r), libspectrum_snap_ay_registers(o, r)) << r;
    for (int page = 0; page < 8; ++page) {
      const libspectrum_byte* ram = libspectrum_snap_pages(b, page);
      ASSERT_NE(ram, nullptr) << page;
      EXPECT_TRUE(std::equal(ram, ram + 0x4000, libspectrum_snap_pages(o, page))) << "page " << page;
    }
    const auto screen = snapshotScreenMemoryOf(szx, "tune.szx");
    ASSERT_TRUE(screen);
    // Bit 3 of 0x1B is set, so the whole screen buffer must equal page 7, not page 5.
    EXPECT_TRUE(std::equal(screen->begin(), screen->end(), libspectrum_snap_pages(o, 7))) << "page 7 is shown";
  }
}

// The offset of the first block with this id in a .SZX.
std::size_t blockAt(const Bytes& szx, const char* id) {
  // Blocks start after the 8-byte file header; each has a 4-byte id and a little-endian length at
  // bytes 4 to 7, of which only the low three bytes are read, and the next block starts 8 + length
  // bytes on, so a block at 8 with length 37 is followed by one at 53.
  for (std::size_t at = 8; at + 8 <= szx.size();) {
    if (std::equal(id, id + 4, szx.begin() + static_cast<std::ptrdiff_t>(at))) return at;
    at += 8 + (szx[at + 4] | szx[at + 5] << 8 | szx[at + 6] << 16);
  }
  // A missing id returns 0, which points into the file header, so the damage in a case then lands
  // there instead of in a block.
  ADD_FAILURE() << "no block " << id;
  return 0;
}

TEST_F(Szx, DamagedOrForeignSnapshotsAreRefusedWithTheReason) {
  const Snap state = machineState();
  const Bytes szx = write(state.get(), LIBSPECTRUM_ID_SNAPSHOT_SZX, 0);
  // The same state is rewritten as a 128, with zero-filled pages for the five it lacked, then as a
  // +3; the 48K `szx` was written before these changes.
  libspectrum_snap_set_machine(state.get(), LIBSPECTRUM_MACHINE_128);
  for (int page : {1, 3, 4, 6, 7}) libspectrum_snap_set_pages(state.get(), page, libspectrum_new0(libspectrum_byte, 0x4000));
  const Bytes szx128 = write(state.get(), LIBSPECTRUM_ID_SNAPSHOT_SZX, 0);
  libspectrum_snap_set_machine(state.get(), LIBSPECTRUM_MACHINE_PLUS3);
  const Bytes szxPlus3 = write(state.get(), LIBSPECTRUM_ID_SNAPSHOT_SZX, 0);
  struct Case {
    const char* what;
    Bytes bytes;
    std::function<void(Bytes&)> damage;
    const char* reason;
  };
  // 49179 bytes is the size of a 48K .SNA (27 + 49152); in the RAMP cases, 8 + 2 skips the block
  // header and two more bytes to reach the byte the cases treat as the page number, and 8 + 3 + 2
  // lands two bytes into the compressed data.
  const Case cases[] = {
      {"another format", Bytes(49179, 0), [](Bytes&) {}, "is not a .szx snapshot"},
      {"a Spectrum +3", szxPlus3, [](Bytes&) {}, "is a snapshot of a Spectrum +3, which Tamberlin cannot run"},
      {"a 128's page twice", szx128, [](Bytes& s) { s[blockAt(s, "RAMP") + 8 + 2] = 6; }, "holds page 6 twice"},
      {"a 128's page 8", szx128, [](Bytes& s) { s[blockAt(s, "RAMP") + 8 + 2] = 8; },
       "has RAM page 8, which a Spectrum 128 does not have"},
      {"cut short", szx, [](Bytes& s) { s.resize(s.size() - 1); }, "runs past the end of the file"},
      {"cut in a block header", szx, [](Bytes& s) { s.insert(s.end(), {'R', 'A', 'M'}); }, "ends inside a block header"},
      {"a damaged page", szx, [](Bytes& s) { s[blockAt(s, "RAMP") + 8 + 3 + 2] ^= 0x5A; }, "has a damaged compressed page"},
      {"no registers", szx, [](Bytes& s) { s[blockAt(s, "Z80R")] = 'X'; }, "has no Z80R block"},
      {"a page missing", szx, [](Bytes& s) { s[blockAt(s, "RAMP")] = 'X'; }, "lacks RAM page"},
      {"a page of a 128", szx, [](Bytes& s) { s[blockAt(s, "RAMP") + 8 + 2] = 7; }, "has RAM page 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages its own copy, so every case starts from an undamaged .SZX.
    Bytes bytes = c.bytes;
    c.damage(bytes);
    const auto problem = snapshotProblem(bytes, "game.szx");
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find(c.reason), std::string::npos) << *problem;
  }
}

}  // namespace
}  // namespace tmb
