#include "machine/ports.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "machine/port_writes.h"

#include "machine_fixture.h"

namespace tmb {
namespace {

// Rows are indexed A15 first; a held key clears its bit.
struct PortCase {
  const char* what;
  uint32_t port;
  int row;        // -1: no key
  uint8_t rowValue;
  int row2;
  uint8_t row2Value;
  uint8_t kempston;
  uint8_t expected;
};

const PortCase kPortCases[] = {
    {"B on A15 read at 0x7FFE", 0x7FFE, 0, 0xEF, -1, 0, 0, 0xEF},
    {"B seen when every line is low", 0x00FE, 0, 0xEF, -1, 0, 0, 0xEF},
    {"B not seen from the A8 row", 0xFEFE, 0, 0xEF, -1, 0, 0, 0xFF},
    {"Q and SHIFT read together at 0xFAFE", 0xFAFE, 5, 0xFE, 7, 0xFE, 0, 0xFE},
    {"high byte 0xFF reads no row", 0xFFFE, 0, 0x00, 7, 0x00, 0, 0xFF},
    {"low byte beyond bit 0 ignored", 0x7F00, 0, 0xEF, -1, 0, 0, 0xEF},
    {"no key, any even port", 0x1234, -1, 0, -1, 0, 0, 0xFF},
    {"Kempston idle at 0x001F", 0x001F, -1, 0, -1, 0, 0, 0x00},
    {"fire and up at 0x001F", 0x001F, -1, 0, -1, 0, 0x18, 0x18},
    {"fire and up at 0x00FF", 0x00FF, -1, 0, -1, 0, 0x18, 0x18},
    {"fire and up at 0x7F1F", 0x7F1F, 0, 0xEF, -1, 0, 0x18, 0x18},
    {"odd port ignores the keyboard", 0x0001, 0, 0x00, -1, 0, 0x00, 0x00},
};

TEST(PortDecode, HalfRowsAndKempston) {
  for (const PortCase& c : kPortCases) {
    uint8_t rows[8];
    std::memset(rows, 0xFF, sizeof rows);
    if (c.row >= 0) rows[c.row] = c.rowValue;
    if (c.row2 >= 0) rows[c.row2] = c.row2Value;
    EXPECT_EQ(decodePort(c.port, rows, c.kempston), c.expected) << c.what;
  }
}

TEST(PortDecode, EachAddressLineSelectsItsRow) {
  for (int line = 0; line < 8; ++line) {
    uint8_t rows[8];
    for (int i = 0; i < 8; ++i) rows[i] = static_cast<uint8_t>(0xE0 | (3 * i + 1));
    const uint32_t port = (0xFFu ^ (0x80u >> line)) << 8;  // only A(15 - line) low
    EXPECT_EQ(decodePort(port | 0xFE, rows, 0), rows[line]) << "row " << line;
  }
}

// The stand-in mapping of these tests: button n (KEYINPUT bit n) holds bit
// n / 8 of half-row n % 8 and Kempston bit n % 5, so held sets of buttons
// combine rows and bits.
void mapping(uint32_t keyinput) {
  GlobalsBlock& g = globals();
  for (uint32_t n = 0; n < 10; ++n) {
    if (keyinput & (1u << n)) continue;
    g.keyboardRows[n % 8] &= static_cast<uint8_t>(~(1u << (n / 8)));
    g.kempston |= static_cast<uint8_t>(1u << (n % 5));
  }
}

class PortReadTest : public test::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    test::buttonMapping = mapping;
  }
  static void hold(uint32_t buttons) { gba::host::setKeyInput(static_cast<uint16_t>(0x03FF & ~buttons)); }
  // Plays the frame's next n lines: their line ends, one every second line.
  void lines(int n) {
    int32_t counter = 0;
    for (linesRun += n; 2 * lineEndsRun + 2 <= linesRun; ++lineEndsRun) lineEnd(counter);
  }
  void frameEnd() {
    buttonsFrameEnd();
    startLines(g);
    linesRun = lineEndsRun = 0;
  }
  int linesRun = 0, lineEndsRun = 0;
};

// Every port's value is decodePort of the rows the buttons made, whatever
// rows and bits they combine: the KeyTable is built right for every high byte.
TEST_F(PortReadTest, EveryPortReadsAsDecoded) {
  const uint32_t held[] = {0, 1u << 0, 1u << 7, (1u << 3) | (1u << 4), (1u << 0) | (1u << 8), 0x0155, 0x02AA, 0x03FF};
  for (uint32_t buttons : held) {
    hold(buttons);
    resetButtons();
    uint8_t rows[8];
    std::memcpy(rows, g.keyboardRows, sizeof rows);
    const uint8_t kempston = g.kempston;
    for (uint32_t high = 0; high < 256; ++high) {
      for (uint32_t low : {0xFEu, 0x00u, 0x1Fu, 0xFFu}) {
        const uint32_t port = high << 8 | low;
        ASSERT_EQ(portRead(port, 100), decodePort(port, rows, kempston))
            << "buttons 0x" << std::hex << buttons << " port 0x" << port;
      }
    }
    setPortSlowPath(kSlowPathTape, 0);  // a playing tape's path reads the same keys
    EXPECT_EQ(portRead(0x00FE, 100), decodePort(0x00FE, rows, kempston));
    EXPECT_EQ(portRead(0x001F, 100), kempston);
    setPortSlowPath(0, kSlowPathTape);
  }
}

// With the sound chip on (a 128) its ports read its selected register, the
// other ports the keys and the joystick as ever, on the core's fast path as
// through portReadSlow; with a tape in, every port goes through it.
TEST_F(PortReadTest, TheSoundChipsPortsReadItsRegisterAndTheOthersTheKeys) {
  hold(1u << 0);
  resetButtons();
  uint8_t rows[8];
  std::memcpy(rows, g.keyboardRows, sizeof rows);
  g.ayActive = 1;
  AyChip& chip = ayChip();
  ayReset(chip);
  aySelect(chip, kAyVolumeA);
  ayWrite(chip, 0x0C, nullptr, 0);
  struct Case {
    uint32_t port;
    bool chip;
  };
  const Case cases[] = {{0xFFFD, true}, {0xC000, true}, {0xFEFD, true}, {0xBFFD, false}, {0x7FFD, false},
                        {0xFFFF, false}, {0xFFFE, false}, {0x7FFE, false}, {0x001F, false}, {0x00FE, false}};
  for (uint8_t owners : {uint8_t{kSlowPathAy}, uint8_t{kSlowPathAy | kSlowPathTape}}) {
    setPortSlowPath(owners, static_cast<uint8_t>(~owners));
    for (const Case& c : cases) {
      const uint8_t want = c.chip ? 0x0C : decodePort(c.port, rows, g.kempston);
      EXPECT_EQ(portRead(c.port, 100), want) << "owners " << int(owners) << " port 0x" << std::hex << c.port;
    }
  }
  setPortSlowPath(0, kSlowPathAy | kSlowPathTape);
  g.ayActive = 0;
  EXPECT_EQ(portRead(0xFFFD, 100), decodePort(0xFFFD, rows, g.kempston)) << "no chip: the joystick";
}

// The OUTs the IWRAM path takes (a selection, a register written the value
// it holds) leave the chip, its output and the reads exactly as the whole
// path does; it passes on every write that changes something, the envelope
// shape even unchanged, and every port that is not the chip's.
TEST_F(PortReadTest, OutsTakenInIwramLeaveTheChipAsTheWholePathDoes) {
  g.ayActive = 1;
  struct Out {
    uint32_t port, value;
  };
  std::vector<Out> outs;
  uint32_t seed = 7;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  const uint32_t ports[] = {0xFFFD, 0xC000, 0xBFFD, 0x8000, 0xFEFD, 0x00FD, 0x7FFF};
  for (int i = 0; i < 400; ++i) {
    const uint32_t port = ports[next() % std::size(ports)];
    // Registers 0-15 and a few beyond; values that repeat often.
    const uint32_t value = (port & 0x4000) ? next() % 20 : (next() % 3 == 0 ? 0xFF : next() % 4);
    outs.push_back({port, value});
  }
  auto run = [&](bool fastFirst, int& taken) {
    ayReset(ayChip());
    uint8_t* samples = writeSampleBuffer(g);
    std::memset(samples, 0, kLinesPerFrame);
    taken = 0;
    std::vector<uint8_t> reads;
    for (size_t i = 0; i < outs.size(); ++i) {
      g.samplePosition = static_cast<uint16_t>(i * kLinesPerFrame / outs.size() | 1);
      if (fastFirst && tmbPortWriteFast(outs[i].port, outs[i].value))
        ++taken;
      else
        portWriteSlow(outs[i].port, outs[i].value, kTStatesPerLinePair);
      reads.push_back(ayChip().readValue);  // what the core's IN gives
    }
    ayRenderTo(ayChip(), samples, kLinesPerFrame);
    std::vector<uint8_t> state(reinterpret_cast<const uint8_t*>(&ayChip()),
                               reinterpret_cast<const uint8_t*>(&ayChip()) + sizeof(AyChip));
    state.insert(state.end(), samples, samples + kLinesPerFrame);
    state.insert(state.end(), reads.begin(), reads.end());
    return state;
  };
  int taken = 0, none = 0;
  const std::vector<uint8_t> whole = run(false, none);
  EXPECT_EQ(run(true, taken), whole);
  EXPECT_GT(taken, 150) << "most of these OUTs select or rewrite a register";
  EXPECT_FALSE(tmbPortWriteFast(0x7FFD, 0x10)) << "the paging port";
  aySelect(ayChip(), kAyEnvelopeShape);
  EXPECT_FALSE(tmbPortWriteFast(0xBFFD, ayChip().reg[kAyEnvelopeShape])) << "a shape restarts the envelope";
  g.ayActive = 0;
  EXPECT_FALSE(tmbPortWriteFast(0xFFFD, 1)) << "no chip";
}

// The line end looks at the buttons every 16th line; a press then lasts to
// the end of the frame after the one it was seen in, however short it was.
TEST_F(PortReadTest, APressIsSeenAtTheNextSampleAndKeptForAFrame) {
  hold(1u << 6);  // row 6, bit 0
  lines(15);
  EXPECT_EQ(portRead(0xFDFE, 0), 0xFF) << "not sampled before the 16th line";
  lines(1);
  EXPECT_EQ(portRead(0xFDFE, 0), 0xFE);
  EXPECT_EQ(portRead(0x001F, 0), 0x02);
  hold(0);
  lines(16);
  EXPECT_EQ(portRead(0xFDFE, 0), 0xFE) << "released in the frame it was pressed in";
  frameEnd();
  lines(320);
  EXPECT_EQ(portRead(0xFDFE, 0), 0xFE) << "and still during the next frame";
  frameEnd();
  lines(16);
  EXPECT_EQ(portRead(0xFDFE, 0), 0xFF);
  EXPECT_EQ(portRead(0x001F, 0), 0x00);
}

// A line end comes every second line, and a sample player writes a volume
// every line, in either line of a pair, with the speaker moving as well:
// the frame's samples are those a line end at every line would make.
TEST_F(PortReadTest, WritesInEitherLineOfAPairSoundAsALineEndAtEveryLineMakesThem) {
  g.ayActive = 1;
  const auto speakerAt = [](int line) -> uint8_t { return (line / 3) % 2 ? 0x80 : 0; };
  const auto volumeAt = [](int line) -> uint8_t { return static_cast<uint8_t>(line * 7 & 15); };
  const uint8_t setup[][2] = {{0, 0x40}, {1, 0}, {7, 0x3E}};  // tone A heard
  uint8_t* samples = writeSampleBuffer(g);
  // The reference: each line's speaker level in place first, each write
  // rendered up to its own line.
  ayReset(ayChip());
  for (int line = 0; line < 320; ++line) samples[line] = speakerAt(line);
  for (const auto& r : setup) aySelect(ayChip(), r[0]), ayWrite(ayChip(), r[1], samples, 0);
  for (int line = 0; line < 320; ++line) {
    aySelect(ayChip(), 8);
    ayWrite(ayChip(), volumeAt(line), samples, line);
  }
  ayEndFrame(ayChip(), samples, kLinesPerFrame);
  const std::vector<uint8_t> want(samples, samples + kLinesPerFrame);
  // The machine's way, the speaker's OUT before the write in a pair's first
  // line and after it in the second.
  ayReset(ayChip());
  std::memset(samples, 0xAA, kLinesPerFrame);
  g.speakerLevel = speakerAt(0);
  startLines(g);
  for (const auto& r : setup) portWriteSlow(0xFFFD, r[0], kTStatesPerLinePair), portWriteSlow(0xBFFD, r[1], kTStatesPerLinePair);
  int32_t counter = kTStatesPerLinePair;
  for (int line = 0; line < 320; ++line) {
    const bool second = line & 1;
    const int32_t at = second ? 100 : kTStatesPerLine + 100;
    if (!second) speakerOut(speakerAt(line), at);
    portWriteSlow(0xFFFD, 8, at);
    portWriteSlow(0xBFFD, volumeAt(line), at);
    if (second) {
      speakerOut(speakerAt(line), at);
      lineEnd(counter);
    }
  }
  ayEndFrame(ayChip(), samples, kLinesPerFrame);
  EXPECT_EQ(std::vector<uint8_t>(samples, samples + kLinesPerFrame), want);
}

// While the front end has the buttons (menu, selector, intro) the game reads
// no key; back in the game the held buttons count again from the next sample.
TEST_F(PortReadTest, TheFrontEndsFramesReadNoKey) {
  hold(1u << 2);
  g.frontEndMode = kModeMenu;
  frameEnd();
  lines(16);
  EXPECT_EQ(portRead(0x00FE, 0), 0xFF);
  EXPECT_EQ(portRead(0x001F, 0), 0x00);
  g.frontEndMode = kModeRunning;
  frameEnd();
  lines(16);
  EXPECT_EQ(portRead(0x00FE, 0), 0xFE);
}

}  // namespace
}  // namespace tmb
