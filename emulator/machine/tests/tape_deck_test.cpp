// The deck plays the tape edge for edge as the generator gives it (the deck
// makes data blocks' pilots and bits itself), stops where the tape says, and
// a program's IN sees the level at its own T-state.
#include <gtest/gtest.h>

#include <cstring>
#include <variant>

#include "core/tape_convert.h"
#include "machine/frame_loop.h"
#include "machine/paging.h"
#include "machine/tape/tape_deck.h"
#include "machine_fixture.h"
#include "tape_writer.h"

namespace tmb {
namespace {

constexpr uint32_t kTapeAt = 0x02030000;

class TapeDeckTest : public test::MachineTest {
 protected:
  void insert(const tapewriter::Bytes& tzx) {
    const auto image = convertTape(tzx, "t.tzx");
    ASSERT_TRUE(std::holds_alternative<Bytes>(image)) << std::get<std::string>(image);
    bytes = std::get<Bytes>(image);
    std::memcpy(gba::host::bytes(kTapeAt, bytes.size()), bytes.data(), bytes.size());
    tapeInsert(kTapeAt);
    tapeDeck().typing = kTypingDone;
  }
  Bytes bytes;
};

tapewriter::Bytes someData(size_t n, uint8_t seed) {
  tapewriter::Bytes d(n);
  for (size_t i = 0; i < n; ++i) d[i] = static_cast<uint8_t>(seed + i * 37);
  return d;
}

TEST_F(TapeDeckTest, PlaysEveryEdgeTheGeneratorGivesAndStopsAtAStopBlock) {
  tapewriter::Tzx tzx;
  tzx.standard(tapewriter::romBlock(0xFF, someData(40, 1)), 100)
      .turbo(tapewriter::romBlock(0x00, someData(30, 9)), 1500, 400, 500, 600, 1200, 700, 5, 0)
      .tone(900, 31)
      .pulses({300, 400, 500})
      .pure(someData(20, 3), 700, 1400, 8, 50)
      .stop48()
      .standard(tapewriter::romBlock(0xFF, someData(10, 4)), 0);
  insert(tzx.bytes());
  TapeDeck& d = tapeDeck();
  g.samplePosition = 0;
  g.z80.tStateCounter = kTStatesPerLine;  // the frame's first T-state
  tapePlay();

  TapeCursor c{};
  tapeSeek(c, bytes.data(), 0);
  int32_t at = 0;
  uint32_t edges = 0;
  for (;;) {
    // The reference: the generator's edges up to the next one that takes time.
    TapeEdge e;
    do {
      e = tapeNextEdge(c, bytes.data());
    } while (e.tstates == 0 && !(e.flags & (kTapeEdgeStop | kTapeEdgeStop48)));
    ASSERT_EQ(d.ear, e.level ? kEarBit : 0) << "edge " << edges;
    if (e.flags & (kTapeEdgeStop | kTapeEdgeStop48)) break;
    at += static_cast<int32_t>(e.tstates);
    ASSERT_EQ(d.untilEdge, at) << "edge " << edges;
    ASSERT_TRUE(d.playing);
    tapeAdvanceTo(at);
    ++edges;
  }
  EXPECT_FALSE(d.playing) << "the 48K stop block stops the tape";
  EXPECT_EQ(d.cursor.block, 6u);
  EXPECT_GT(edges, 3223u + 700u + 31u) << "pilots, tone and bits all played";
}

TEST_F(TapeDeckTest, AnInSeesTheLevelAtItsOwnTState) {
  tapewriter::Tzx tzx;
  tzx.tone(1000, 50);
  insert(tzx.bytes());
  g.samplePosition = 0;
  g.z80.tStateCounter = kTStatesPerLine;
  tapePlay();  // the tone's first pulse begins at T-state 0 of the frame
  const uint8_t first = tapeDeck().ear;
  // Line 2 (T-states 436-653): counter 218 - 120 puts the read at T-state 556.
  EXPECT_EQ(tapeEarAt(2, kTStatesPerLine - 120, 0xFF), first | 0xBF) << "within the first pulse";
  // Line 4, 90 T-states in: T-state 962, still the first pulse; 1,090: the second.
  EXPECT_EQ(tapeEarAt(4, kTStatesPerLine - 90, 0xFF), first | 0xBF);
  EXPECT_EQ(tapeEarAt(5, kTStatesPerLine - 0, 0xFF), (first ^ kEarBit) | 0xBF);
  EXPECT_EQ(tapeEarAt(5, kTStatesPerLine - 0, 0xFE) & 0x01, 0) << "the keys as they are";
  tapeStop();
  EXPECT_EQ(tapeEarAt(6, 0, 0xFF), 0xFF) << "a stopped tape reads as no tape";
  EXPECT_EQ(tapeDeck().untilEdge, 2000);
}

// A 128's frame is 70,908 T-states, its first line starting before the frame's
// origin: the tape runs on across the frame end without a jump, so a loader
// timing pulses sees each pulse as long as the tape has it.
TEST_F(TapeDeckTest, OnA128TheTapeRunsOnAcrossItsLongerFrame) {
  constexpr int32_t kPulse = 1000;
  tapewriter::Tzx tzx;
  tzx.tone(kPulse, 200);
  insert(tzx.bytes());
  g.machine = kMachine128;
  g.samplePosition = 0;
  g.z80.tStateCounter = kTStatesPerLine + kFrameExtra128;  // the first T-state of a 128's frame
  tapePlay();
  const uint8_t first = tapeDeck().ear;
  g.samplePosition = kSamplesPerFrame;  // the frame's lines are over
  tapeFrameEnd();
  // The next frame starts 70,908 T-states into the tape: in pulse 70 (the
  // level it began with) for 92 T-states, then in pulse 71 (the frame's
  // origin 69,760 T-states on would stretch pulse 70 to 2,148).
  g.samplePosition = 0;
  const int32_t start = kTStatesPerLine + kFrameExtra128;
  EXPECT_EQ(tapeEarAt(0, start - 80, 0xFF), first | 0xBF) << "pulse 70";
  EXPECT_EQ(tapeEarAt(0, start - 100, 0xFF), (first ^ kEarBit) | 0xBF) << "pulse 71";
}

// Edges that take no time, on and on within one instant: whatever the tape (here a jump put
// back onto itself, and bits of 0 T-states behind a pilot, both of which the builder refuses
// and a damaged cartridge may still hold), the deck ends it there once the run passes any that a tape without circles makes, and the
// frame goes on; Rewind plays it again.
TEST_F(TapeDeckTest, ARunOfEdgesWithinOneInstantStopsTheTapeAsAtItsEnd) {
  struct Case {
    const char* what;
    tapewriter::Tzx tzx;
    uint32_t from;    // the block the tape plays from
    int32_t patchTo;  // where the jump record (block 1) leads instead; -1: as converted
    bool zeroBits;    // block 0's bits patched to 0 T-states
  };
  const tapewriter::Bytes data = tapewriter::romBlock(0xFF, someData(20000, 5));
  const Case cases[] = {
      {"a jump to itself", tapewriter::Tzx().standard(data).jump(1).tone(900, 4), 1, 1, false},
      {"bits of 0 T-states", tapewriter::Tzx().turbo(data, 2168, 667, 735, 855, 1710, 10, 8, 0).tone(900, 4), 0, -1,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    insert(c.tzx.bytes());
    if (c.patchTo >= 0) {
      uint8_t* jump = gba::host::bytes(kTapeAt + 32 + 32 * 1, 32);
      ASSERT_EQ(jump[0], kTapeJump);
      jump[28] = static_cast<uint8_t>(c.patchTo);
    }
    if (c.zeroBits) {
      uint8_t* turbo = gba::host::bytes(kTapeAt + 32, 32);
      ASSERT_EQ(turbo[0], kTapeData);
      for (uint32_t i = 14; i < 18; ++i) turbo[i] = 0;  // the zero and one pulses
    }
    TapeDeck& d = tapeDeck();
    g.samplePosition = 0;
    g.z80.tStateCounter = kTStatesPerLine;
    tapeSeek(c.from);
    tapePlay();
    tapeAdvanceTo(kTStatesPerFrame);
    EXPECT_FALSE(d.playing);
    EXPECT_EQ(d.atEnd, 1);
    EXPECT_LT(d.untilEdge, kTStatesPerFrame) << "stopped within the pilot's time";
    EXPECT_EQ(d.cursor.block, tapeBlockCount(bytes.data())) << "at the end";
    tapePlay();
    EXPECT_FALSE(d.playing) << "a loader's read starts it no more";
    tapeSeek(0);
    tapePlay();
    EXPECT_TRUE(d.playing) << "rewound, it plays";
  }
}

// A state saved while the saved tape (put together in EWRAM by the menu) is in the deck: it comes
// back with the game's own tape in, stopped at its end; a snapshot game's with no tape.
TEST_F(TapeDeckTest, AStateSavedWithTheSavedTapeInComesBackWithTheGamesOwnTape) {
  const auto own = convertTape(tapewriter::tap({tapewriter::romBlock(0x00, someData(17, 1)),
                                                tapewriter::romBlock(0xFF, someData(50, 2))}),
                               "own.tap");
  const auto saved = convertTape(tapewriter::tap({tapewriter::romBlock(0xFF, someData(9, 3))}), "saved.tap");
  ASSERT_TRUE(std::holds_alternative<Bytes>(own) && std::holds_alternative<Bytes>(saved));
  const Bytes& ownBytes = std::get<Bytes>(own);
  const Bytes& savedBytes = std::get<Bytes>(saved);
  std::vector<uint8_t>& rom = gba::host::regions().rom;
  rom.assign(0x1000 + ownBytes.size(), 0);
  std::memcpy(rom.data() + 0x1000, ownBytes.data(), ownBytes.size());
  const uint32_t imageEnd = gba::ROM_BASE + 0x800, ownAt = gba::ROM_BASE + 0x1000;
  std::memcpy(gba::host::bytes(kRawTapeArea, savedBytes.size()), savedBytes.data(), savedBytes.size());

  for (const uint32_t first : {ownAt, 0u}) {
    SCOPED_TRACE(first ? "a tape game" : "a snapshot game");
    TapeDeck& d = tapeDeck();
    tapeInsert(kRawTapeArea);  // as "Saved tape" puts it in
    d.firstImage = first;
    d.typing = kTypingDone;
    tapePlay();
    uint8_t state[kTapeStateSize];
    tapeDeckSave(state, imageEnd);
    tapeEject();
    tapeDeckLoad(state, imageEnd);
    EXPECT_EQ(d.image, first);
    EXPECT_EQ(d.firstImage, first);
    if (first != 0) {
      EXPECT_EQ(d.cursor.block, 2u) << "at the end of the game's tape";
      EXPECT_EQ(d.atEnd, 1);
      EXPECT_EQ(d.playing, 0);
      EXPECT_EQ(d.typing, kTypingDone);
    }
  }
}

}  // namespace
}  // namespace tmb
