// Raw tapes that Pogoshell starts: the emulator's own reading of a .TZX or a
// .TAP gives the block records the builder's conversion gives, the file is
// told by its bytes, and the Pogoshell start plays it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <variant>

#include "core/tape_convert.h"
#include "frontend/game_directory.h"
#include "frontend/pogo_machine.h"
#include "frontend/raw_tape.h"
#include "frontend/tape_game.h"
#include "frontend_fixture.h"
#include "machine/paging.h"
#include "machine/port_writes.h"
#include "machine/tape/tape_deck.h"
#include "tape_writer.h"

namespace tmb::test {
namespace {

tapewriter::Bytes someData(size_t n, uint8_t seed) {
  tapewriter::Bytes d(n);
  for (size_t i = 0; i < n; ++i) d[i] = static_cast<uint8_t>(seed + i * 29);
  return d;
}

// The bytes a record points at.
uint32_t recordBytes(const TapeBlockRecord& r) {
  switch (r.kind) {
    case kTapePulses: return 2 * r.dataLength;
    case kTapeSamples: return (r.dataLength + 7) / 8;
    case kTapeData:
    case kTapeText:
    case kTapeGroupStart: return r.dataLength;
    default: return 0;
  }
}

// The image with each record's bytes copied behind its table, for the tape signal to play: on
// the GBA the records point into the cartridge, which the host keeps in another array.
Bytes flatImage(uint32_t image) {
  const uint8_t* p = gba::at<const uint8_t>(image);
  const uint32_t count = tapeBlockCount(p);
  Bytes out(p, p + sizeof(TapeImageHeader) + count * sizeof(TapeBlockRecord));
  for (uint32_t k = 0; k < count; ++k) {
    const TapeBlockRecord r = tapeBlock(p, k);
    const uint32_t size = recordBytes(r);
    if (size == 0) continue;
    const uint32_t offset = static_cast<uint32_t>(out.size());
    const uint8_t* from = gba::at<const uint8_t>(image + r.dataOffset);
    out.insert(out.end(), from, from + size);
    for (int i = 0; i < 4; ++i) out[sizeof(TapeImageHeader) + k * sizeof(TapeBlockRecord) + 20 + i] = static_cast<uint8_t>(offset >> (8 * i));
  }
  return out;
}

class RawTapeTest : public FrontendTest {
 protected:
  // A file in the cartridge as Pogoshell's file system leaves it: erased
  // flash (0xFF) behind it. The reader has no length to go by.
  uint32_t placeFile(const tapewriter::Bytes& file) {
    const uint32_t address = append(file);
    append(Bytes(64, 0xFF));
    return address;
  }
  // Our image's records against the builder's, field by field, with the
  // bytes each points at.
  void expectSameAsBuilder(const tapewriter::Bytes& file, const std::string& name, uint32_t image) {
    const auto converted = convertTape(file, name);
    ASSERT_TRUE(std::holds_alternative<Bytes>(converted)) << std::get<std::string>(converted);
    const Bytes& want = std::get<Bytes>(converted);
    ASSERT_NE(image, 0u);
    const uint8_t* ours = gba::at<const uint8_t>(image);
    ASSERT_EQ(tapeBlockCount(ours), tapeBlockCount(want.data()));
    for (uint32_t k = 0; k < tapeBlockCount(ours); ++k) {
      SCOPED_TRACE("block " + std::to_string(k));
      const TapeBlockRecord a = tapeBlock(ours, k), b = tapeBlock(want.data(), k);
      EXPECT_EQ(a.kind, b.kind);
      EXPECT_EQ(a.bits, b.bits);
      EXPECT_EQ(a.flags, b.flags);
      EXPECT_EQ(a.pauseMs, b.pauseMs);
      EXPECT_EQ(a.pilot, b.pilot);
      EXPECT_EQ(a.pilotCount, b.pilotCount);
      EXPECT_EQ(a.sync1, b.sync1);
      EXPECT_EQ(a.sync2, b.sync2);
      EXPECT_EQ(a.zero, b.zero);
      EXPECT_EQ(a.one, b.one);
      EXPECT_EQ(a.dataLength, b.dataLength);
      EXPECT_EQ(a.extra, b.extra);
      const uint32_t size = recordBytes(a);
      const uint8_t* ourData = gba::at<const uint8_t>(image + a.dataOffset);
      EXPECT_EQ(Bytes(ourData, ourData + size), Bytes(want.data() + b.dataOffset, want.data() + b.dataOffset + size));
    }
  }
};

TEST_F(RawTapeTest, ATzxReadsAsTheBuilderConvertsIt) {
  tapewriter::Tzx tzx;
  tzx.standard(tapewriter::romBlock(0x00, someData(17, 1)), 900)
      .turbo(tapewriter::romBlock(0xFF, someData(60, 2)), 1500, 400, 500, 600, 1200, 700, 6, 300)
      .tone(900, 31)
      .pulses({300, 400, 500})
      .pure(someData(20, 3), 700, 1400, 8, 50)
      .direct(someData(9, 4), 79, 5, 20)
      .groupStart("Level one")
      .text("press play")
      .groupEnd()
      .loopStart(3)
      .tone(500, 2)
      .loopEnd()
      .jump(2)
      .pause(0)
      .level(1)
      .stop48()
      .pause(500)
      .standard(tapewriter::romBlock(0xFF, someData(5, 5)), 0);
  const tapewriter::Bytes file = tzx.bytes();
  expectSameAsBuilder(file, "t.tzx", rawTapeImage(placeFile(file)));
}

TEST_F(RawTapeTest, ATapReadsAsTheBuilderConvertsItAndEndsWhereItsChainBreaks) {
  tapewriter::Bytes bad = tapewriter::romBlock(0xFF, someData(100, 6));
  bad.back() ^= 1;  // a copy protection's wrong parity, followed by a good block
  const tapewriter::Bytes file =
      tapewriter::tap({tapewriter::romBlock(0x00, someData(17, 3)), bad, tapewriter::romBlock(0xFF, someData(3, 8))});
  expectSameAsBuilder(file, "t.tap", rawTapeImage(placeFile(file)));
}

TEST_F(RawTapeTest, OnlyATapeIsTakenForOne) {
  struct Case {
    const char* what;
    tapewriter::Bytes file;
  };
  tapewriter::Bytes headerless = tapewriter::tap({tapewriter::romBlock(0xFF, someData(40, 9))});
  tapewriter::Bytes badHeader = tapewriter::tap({tapewriter::romBlock(0x00, someData(17, 1))});
  badHeader.back() ^= 0x80;
  const Case cases[] = {{"a snapshot", tapewriter::Bytes(49179, 0x3C)},
                        {"a TAP without a header first", headerless},
                        {"a header whose parity fails", badHeader},
                        {"a TZX signature with a block this reader cannot play first",
                         [] {
                           tapewriter::Tzx t;
                           t.csw({10, 20}, 44100, false, 0);
                           return t.bytes();
                         }()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rawTapeImage(place(c.file)), 0u);
  }
}

TEST_F(RawTapeTest, PogoshellStartsARawTapeAsATapeGame) {
  // The plug-in's config table: the default record alone, then its end.
  Bytes table(42, 0);
  const std::string name = "<POGOSHELL>";
  std::copy(name.begin(), name.end(), table.begin());
  table.push_back(0);
  append(table);
  const tapewriter::Bytes file = tapewriter::tap({tapewriter::romBlock(0x00, someData(17, 1))});
  const uint32_t address = placeFile(file);
  *gba::at<uint32_t>(kPogoStartBlock) = address;
  *gba::at<uint32_t>(kPogoMagicAddress) = kPogoMagic;
  const std::string strings = std::string("pogo") + '\0' + "/games/Game.TAP" + '\0';
  std::copy(strings.begin(), strings.end(), gba::at<char>(kPogoStrings));
  startCheck();
  loadCurrentGame();
  EXPECT_EQ(tapeDeck().image, kRawTapeImage);
  EXPECT_EQ(g.z80.PC, 0u) << "the ROM starts";
}

TEST_F(RawTapeTest, ATapeGameStartsIn48ModeOnItsMachineAndTheDeckKeepsToItsOwnSlowPathBit) {
  for (const uint8_t machine : {kMachine48, kMachine128}) {
    SCOPED_TRACE(machine == kMachine128 ? "on a 128" : "on a 48K");
    SetUp();
    // A 128 running from ROM 0 with page 3 in, every page dirty, its sound chip answering.
    useBothRoms();
    setMachine(kMachine128, 0x03);
    for (uint8_t page = 0; page < 8; ++page) std::memset(gba::at<uint8_t>(pageAddress(page)), 0xDD, kPageSize);
    g.ayOn48 = 1;
    updateAyActive(true);
    ASSERT_EQ(z80Byte(0x1000), 0x80);
    const uint32_t image = rawTapeImage(placeFile(tapewriter::tap({tapewriter::romBlock(0x00, someData(17, 1))})));
    ASSERT_NE(image, 0u);

    startTapeGame(image, machine);
    EXPECT_EQ(g.machine, machine);
    EXPECT_EQ(g.paging, kPaging48Mode) << "48 BASIC, paging unlocked";
    EXPECT_EQ(z80Byte(0x1000), 0x48) << "the 48K ROM in place";
    for (uint8_t page = 0; page < (machine == kMachine128 ? 8 : 0); ++page) {
      const uint8_t* p = gba::at<const uint8_t>(pageAddress(page));
      EXPECT_TRUE(std::all_of(p, p + kPageSize, [](uint8_t b) { return b == 0; })) << "page " << int(page) << " cleared";
    }
    for (uint32_t a : {0x4000u, 0xBFFFu, 0xC000u, 0xFFFFu}) EXPECT_EQ(z80Byte(a), 0) << std::hex << a;
    EXPECT_EQ(g.portSlowPath, kSlowPathTape | kSlowPathAy) << "the sound chip and the deck both read every IN";
    ejectTape();
    EXPECT_EQ(g.portSlowPath, kSlowPathAy) << "the deck clears only its own bit";
  }
}

// A custom block's 32-bit length that leads round the address space, below the cartridge, ends
// the tape before that block; what came before it plays.
TEST_F(RawTapeTest, ABlockLengthRoundTheAddressSpaceEndsTheTape) {
  tapewriter::Tzx tzx;
  tzx.standard(tapewriter::romBlock(0x00, someData(17, 1)), 900);
  const uint32_t file = gba::ROM_BASE + static_cast<uint32_t>(gba::host::regions().rom.size());
  const uint32_t custom = file + static_cast<uint32_t>(tzx.bytes().size());
  const uint32_t length = 0x07F00000u - (custom + 1 + 16 + 4);  // the next block's head at 0x07F00000
  tapewriter::Bytes block = {0x35};
  block.resize(1 + 16, ' ');
  for (int i = 0; i < 4; ++i) block.push_back(static_cast<uint8_t>(length >> (8 * i)));
  tzx.raw(block);
  ASSERT_EQ(placeFile(tzx.bytes()), file);
  const uint32_t image = rawTapeImage(file);
  ASSERT_NE(image, 0u);
  EXPECT_EQ(tapeBlockCount(gba::at<const uint8_t>(image)), 1u);
}

// Tapes that would hold the deck within one instant for ever: the reader ends each before the
// block from which it goes round in circles, or that plays thousands of edges of 0 T-states,
// and the signal then runs from every block to a stop or an edge that takes time, and from the
// start to the tape's end, within a bounded number of edges.
TEST_F(RawTapeTest, ATapeThatWouldGoRoundInCirclesEndsBeforeItsEndlessBlock) {
  const tapewriter::Bytes header = tapewriter::romBlock(0x00, someData(17, 1));
  const tapewriter::Bytes data = tapewriter::romBlock(0xFF, someData(40, 2));
  // A turbo block of 0 T-states everywhere whose 24-bit length runs far past the file.
  tapewriter::Bytes zeroTurbo = {0x11};
  zeroTurbo.resize(1 + 15, 0);
  zeroTurbo.insert(zeroTurbo.end(), {8, 0, 0, 0xFF, 0xFF, 0xFF, 0x12, 0x34});
  struct Case {
    const char* what;
    tapewriter::Tzx tzx;
    uint32_t blocks;  // the blocks the reader keeps
  };
  Case cases[] = {
      {"a jump to itself", tapewriter::Tzx().standard(header).jump(0).standard(data), 1},
      {"two jumps to each other", tapewriter::Tzx().standard(header).jump(1).jump(-1).standard(data), 1},
      {"a loop whose body jumps back to its start",
       tapewriter::Tzx().standard(header).loopStart(3).text("again").jump(-2).loopEnd().standard(data), 1},
      {"a circle that a jump before it passes over",
       tapewriter::Tzx().standard(header).jump(2).jump(0).standard(data), 2},
      {"a turbo block of zero timings, longer than the file", tapewriter::Tzx().standard(header).raw(zeroTurbo), 1},
      {"a turbo block whose bits take 0 T-states",
       tapewriter::Tzx().standard(header).turbo(data, 2168, 667, 735, 0, 0, 3223, 8, 0).standard(data), 1},
      {"a tone of 0 T-states", tapewriter::Tzx().standard(header).tone(0, 65535).standard(data), 1},
      {"a direct recording of 0 T-states a sample",
       tapewriter::Tzx().standard(header).direct(someData(400, 3), 0, 8, 0).standard(data), 1},
      {"no circle: a loop of nothing, a thousand times, then data",
       tapewriter::Tzx().standard(header).loopStart(1000).text("nothing").loopEnd().standard(data), 5},
      {"no circle: jumps over one another to data",
       tapewriter::Tzx().jump(3).standard(data).jump(2).jump(-2).standard(header), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t image = rawTapeImage(placeFile(c.tzx.bytes()));
    ASSERT_NE(image, 0u);
    const Bytes flat = flatImage(image);
    const uint8_t* tape = flat.data();
    const uint32_t count = tapeBlockCount(tape);
    EXPECT_EQ(count, c.blocks);
    for (uint32_t k = 0; k < count; ++k) EXPECT_EQ(tapeBlock(tape, k).reserved, 0) << "block " << k;

    for (uint32_t start = 0; start < count; ++start) {
      TapeCursor cursor{};
      tapeSeek(cursor, tape, start);
      // Within the run of edges past which the deck takes a tape for one that goes round.
      const uint32_t most = 8192 + 4 * count;
      uint32_t still = 0;
      TapeEdge e;
      do {
        e = tapeNextEdge(cursor, tape);
      } while (e.tstates == 0 && !(e.flags & (kTapeEdgeStop | kTapeEdgeStop48)) && ++still <= most);
      EXPECT_LE(still, most) << "from block " << start;
    }
    // The blocks' pilots, syncs and bits, pauses and control edges.
    TapeCursor cursor{};
    tapeSeek(cursor, tape, 0);
    uint32_t edges = 1;
    while (!(tapeNextEdge(cursor, tape).flags & kTapeEdgeEnd) && edges < 100000) ++edges;
    EXPECT_LT(edges, 100000u);
  }
}

// A hardware block's computer entries name the tape's machine as the builder reads them.
TEST_F(RawTapeTest, TheHardwareBlockNamesTheMachineAsTheBuilderReadsIt) {
  const std::vector<std::vector<uint8_t>> blocks = {
      {0, 3, 1},           // uses the 128's hardware
      {0, 1, 0},           // runs on a 48K
      {0, 1, 3, 0, 4, 0},  // not on a 48K, on a +2
      {0, 3, 1, 0, 1, 0},  // a 128's and a 48K's: a 48K tape
      {1, 0, 0},           // an external storage entry: no computer named
  };
  for (const auto& entries : blocks) {
    tapewriter::Tzx tzx;
    tzx.hardware(entries).standard(tapewriter::romBlock(0x00, someData(17, 1)), 900);
    const tapewriter::Bytes file = tzx.bytes();
    const auto converted = convertTape(file, "t.tzx");
    ASSERT_TRUE(std::holds_alternative<Bytes>(converted));
    const uint32_t image = rawTapeImage(placeFile(file));
    ASSERT_NE(image, 0u);
    const uint8_t machine = gba::at<const uint8_t>(image)[offsetof(TapeImageHeader, machine)];
    EXPECT_EQ(machine, std::get<Bytes>(converted)[offsetof(TapeImageHeader, machine)]) << int(entries[1]);
    EXPECT_EQ(tapeMachine(image), machine == kTapeMachine128K ? kMachine128 : kMachine48);
  }
}

}  // namespace
}  // namespace tmb::test
