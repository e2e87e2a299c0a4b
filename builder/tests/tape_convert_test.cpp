// The tape readers' checks, what the conversion keeps, and the blocks libspectrum cannot play
// (CSW recordings, call sequences), whose edges are worked out here by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "core/tape_convert.h"
#include "layout/tape_image.h"
#include "layout/tape_signal.h"
#include "tape_writer.h"

namespace tmb {
namespace {

using tapewriter::Bytes;
using tapewriter::Tzx;

std::variant<Bytes, std::string> convert(const Bytes& file, const char* name) {
  return convertTape(ByteView(file.data(), file.size()), name);
}

Bytes image(const Bytes& file, const char* name) {
  auto r = convert(file, name);
  if (auto* reason = std::get_if<std::string>(&r)) ADD_FAILURE() << *reason;
  return std::get_if<Bytes>(&r) ? std::get<Bytes>(r) : Bytes{};
}

// The T-states of every edge that takes time, up to the tape's end.
std::vector<std::uint32_t> timedEdges(const Bytes& img) {
  std::vector<std::uint32_t> out;
  TapeCursor c{};
  tapeSeek(c, img.data(), 0);
  for (int i = 0; i < 100000; ++i) {
    const TapeEdge e = tapeNextEdge(c, img.data());
    if (e.tstates) out.push_back(e.tstates);
    if (e.flags & kTapeEdgeEnd) break;
  }
  return out;
}

Bytes code(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
  return b;
}

TEST(TapeConvert, RefusesWhatCannotPlayAndNamesWhy) {
  const Bytes tone = Tzx().tone(100, 1).bytes();
  Bytes tooNew = tone;
  tooNew[8] = 2;
  Bytes cut = Tzx().standard(tapewriter::romBlock(0xFF, code(100))).bytes();
  cut.resize(cut.size() - 1);
  const Bytes tap = tapewriter::tap({tapewriter::romBlock(0xFF, code(10))});
  Bytes tapLong = tap, tapShort = tap;
  tapLong.push_back(0);
  tapShort.pop_back();
  Bytes badCsw = Tzx().csw({10, 20}, 44100, false, 0).bytes();
  badCsw[10 + 1 + 4 + 5] = 3;  // the compression byte
  Bytes brokenZrle = Tzx().csw({10, 20, 30, 40}, 44100, true, 0).bytes();
  brokenZrle[brokenZrle.size() - 3] ^= 0xFF;
  using tapewriter::Symbol;
  Bytes badSymbol = Tzx().generalized({}, {}, {{0, {100}}, {0, {200}}, {0, {300}}}, {0, 1, 2}, 0).bytes();
  badSymbol.back() |= 0x0C;  // the third symbol becomes 3, which the table does not define

  const struct {
    const char* name;
    Bytes file;
    const char* reason;
  } cases[] = {
      {"a.tzx", {}, "is empty"},
      {"a.tzx", Bytes{'Z', 'X', 'T', 'a', 'p', 'e', '?', 0x1A, 1, 20, 0x12, 1, 0, 1, 0}, "does not begin with the TZX signature"},
      {"a.tzx", tooNew, "version 2.20, which this builder does not know"},
      {"a.tzx", cut, "is cut short: block 1 (0x10, standard speed data) runs past the end of the file"},
      {"a.tzx", Tzx().tone(100, 1).raw({0x16, 0, 0, 0, 0}).bytes(), "has a block of type 0x16 (block 2"},
      {"a.tzx", Tzx().tone(100, 1).raw({0x40}).bytes(), "0x40"},
      {"a.tzx", Tzx().tone(100, 1).jump(5).bytes(), "jump in block 2 that leads outside the tape"},
      {"a.tzx", Tzx().tone(100, 1).jump(-2).bytes(), "leads outside the tape"},
      {"a.tzx", Tzx().tone(100, 1).jump(0).bytes(), "jumps to itself"},
      {"a.tzx", Tzx().text("x").jump(-1).tone(100, 1).bytes(), "goes round in circles from block 1"},
      {"a.tzx", Tzx().loopEnd().tone(100, 1).bytes(), "the loop ends without having started"},
      {"a.tzx", Tzx().loopStart(2).tone(100, 1).bytes(), "loop that starts in block 1 and never ends"},
      {"a.tzx", Tzx().loopStart(2).loopStart(2).tone(100, 1).loopEnd().loopEnd().bytes(), "inside another loop"},
      {"a.tzx", Tzx().call({1, 9}).tone(100, 1).ret().bytes(), "call or choice in block 1 that leads outside"},
      {"a.tzx", Tzx().text("only words").pause(100).bytes(), "holds no data to load"},
      {"a.tzx", Tzx().bytes(), "holds no data to load"},
      {"a.tzx", badCsw, "neither RLE (1) nor Z-RLE (2)"},
      {"a.tzx", brokenZrle, "its recording cannot be unpacked"},
      {"a.tzx", badSymbol, "its data uses symbol 3, which it does not define"},
      {"a.tzx", Tzx().generalized({}, {}, {{0, {100}}, {0, {}}}, {0, 1}, 0).bytes(), "one of its symbols has no pulse"},
      // Pulses of 0 T-states by the thousand would hold the player in one instant.
      {"a.tzx", Tzx().tone(900, 4).turbo(code(20), 2168, 667, 735, 0, 0, 10, 8, 0).bytes(),
       "has a broken block 2 (0x11, turbo speed data): its pulses last 0 T-states"},
      {"a.tzx", Tzx().turbo(code(20), 0, 667, 735, 855, 1710, 3000, 8, 0).bytes(), "its pulses last 0 T-states"},
      {"a.tzx", Tzx().tone(0, 5000).tone(100, 1).bytes(), "block 1 (0x12, pure tone): its pulses last 0 T-states"},
      {"a.tzx", Tzx().pure(code(20), 855, 0, 8, 0).bytes(), "(0x14, pure data): its pulses last 0 T-states"},
      {"a.tap", {}, "is empty"},
      {"a.tap", tapLong, "is not a TAP tape: block 2 (at byte 14) runs past the end of the file"},
      {"a.tap", tapShort, "is not a TAP tape: block 1 (at byte 0) runs past the end of the file"},
  };
  for (const auto& c : cases) {
    auto r = convert(c.file, c.name);
    const auto* reason = std::get_if<std::string>(&r);
    ASSERT_NE(reason, nullptr) << c.reason;
    EXPECT_NE(reason->find(c.reason), std::string::npos) << *reason;
  }
}

TEST(TapeConvert, KeepsWrongChecksumsAndFileNamesInAnyCase) {
  Bytes block = tapewriter::romBlock(0xFF, code(50));
  block.back() ^= 0x5A;  // copy protections rely on this
  for (const char* name : {"game.TAP", "game.tap", "Game.Tap"}) EXPECT_FALSE(image(tapewriter::tap({block}), name).empty());
  EXPECT_FALSE(image(Tzx().standard(block).bytes(), "GAME.TZX").empty());
  EXPECT_TRUE(isTapeName("x.TzX"));
  EXPECT_FALSE(isTapeName("x.sna"));
}

// The cartridge holds a tape of 32 KB of data in little more than its bytes.
TEST(TapeConvert, DataStaysBytesWithItsTimings) {
  const Bytes data = tapewriter::romBlock(0xFF, code(32768));
  const Bytes header = tapewriter::romBlock(0, tapewriter::headerBody(3, "big", 32768, 32768, 32768));
  const Bytes tap = tapewriter::tap({header, data});
  const Bytes img = image(tap, "big.tap");
  EXPECT_LE(img.size(), tap.size() + 2 * sizeof(TapeBlockRecord) + sizeof(TapeImageHeader));
  const TapeBlockRecord b = tapeBlock(img.data(), 1);
  EXPECT_EQ(b.kind, kTapeData);
  EXPECT_EQ(b.pilotCount, 3223);
  EXPECT_EQ(b.pauseMs, 1000);
  EXPECT_EQ(Bytes(img.begin() + b.dataOffset, img.begin() + b.dataOffset + b.dataLength), data);
  EXPECT_EQ(tapeBlock(img.data(), 0).pilotCount, 8063);

  // A recording is unpacked to at most two bytes a pulse.
  std::vector<std::uint32_t> runs(20000, 22);
  const Bytes csw = Tzx().csw(runs, 44100, false, 0).bytes();
  EXPECT_LE(image(csw, "csw.tzx").size(), 2 * csw.size() + 100);
}

TEST(TapeConvert, LoadingScreenMachineAndGlue) {
  const Bytes screen = code(6912);
  const Bytes screenHeader = tapewriter::romBlock(0, tapewriter::headerBody(3, "screen", 6912, 16384, 32768));
  const Bytes loader = tapewriter::romBlock(0, tapewriter::headerBody(0, "loader", 10, 10, 10));
  const Bytes screenBlock = tapewriter::romBlock(0xFF, screen);
  const struct {
    const char* what;
    Bytes file;
    const char* name;
    bool hasScreen;
  } cases[] = {
      {"after a SCREEN$ header",
       tapewriter::tap({loader, tapewriter::romBlock(0xFF, code(10)), screenHeader, screenBlock}), "s.tap", true},
      {"headerless, in a turbo block",
       Tzx().standard(loader).turbo(screenBlock, 2000, 600, 600, 500, 1000, 500, 8, 0).bytes(), "s.tzx", true},
      {"none", tapewriter::tap({loader, tapewriter::romBlock(0xFF, code(6000))}), "n.tap", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes img = image(c.file, c.name);
    const ByteView s = tapeScreen(img);
    EXPECT_EQ(s.size != 0, c.hasScreen);
    const auto memory = tapeScreenMemory(ByteView(c.file.data(), c.file.size()), c.name);
    ASSERT_TRUE(memory);
    ASSERT_EQ(memory->size(), 6912u);
    if (c.hasScreen) EXPECT_EQ(*memory, screen);
    else EXPECT_EQ((*memory)[6144], 0x38) << "white paper, black ink";
  }

  const Bytes tagged = Tzx().hardware({0, 1, 3, 0, 3, 0}).tone(100, 1).bytes();
  EXPECT_EQ(image(tagged, "t.tzx")[6], kTapeMachine128K) << "the 48K entry says it does not run there";
  EXPECT_EQ(image(Tzx().hardware({0, 1, 0}).tone(100, 1).bytes(), "t.tzx")[6], kTapeMachine48K);
  EXPECT_EQ(image(Tzx().tone(100, 1).bytes(), "t.tzx")[6], kTapeMachineUnknown);

  // Glue joins two tapes and is no block; a jump over it lands where it pointed.
  const Bytes joined = Tzx().tone(100, 1).glue().tone(200, 1).jump(-1).bytes();
  const Bytes img = image(joined, "j.tzx");
  ASSERT_EQ(tapeBlockCount(img.data()), 3u);
  EXPECT_EQ(tapeBlock(img.data(), 2).extra, 1u) << "the jump goes to the second tone";
}

// The circle check follows every block once per loop and call under way, and a block that
// reached the signal before on its own once for all: what one call left settled must not hide
// a circle another call makes, and a call-heavy tape costs a few steps per block.
TEST(TapeConvert, CirclesThroughCallsAreFoundWhateverCameBefore) {
  Tzx manyCalls;
  for (int i = 0; i < 300; ++i) manyCalls.call({static_cast<std::int16_t>(300 - i)});
  for (int i = 0; i < 300; ++i) manyCalls.text("x");
  manyCalls.tone(100, 1).ret();
  // Each call comes back to a tone of its own, so nothing of one call's run settles another's.
  Tzx callsAndTones;
  for (int i = 0; i < 300; ++i) callsAndTones.call({static_cast<std::int16_t>(600 - 2 * i)}).tone(100, 1);
  for (int i = 0; i < 300; ++i) callsAndTones.text("x").jump(1);
  callsAndTones.ret();
  // The same run of texts, once reached from outside a call: there the return goes on.
  const Bytes runOutside = Tzx().call({3}).tone(100, 1).jump(2).text("x").ret().tone(200, 1).bytes();
  const struct {
    const char* what;
    Bytes file;
    const char* refusal;  // empty: converts
  } cases[] = {
      {"a return that leads back to the call", Tzx().tone(100, 1).call({2}).jump(-1).text("x").ret().bytes(),
       "goes round in circles from block 2"},
      // 0 call 4; 1 tone; 2 call 4; 3 jump to 2; 4 text; 5 return. From 0 the subroutine comes
      // back to the tone; from 2 it comes back to the jump, round and round.
      {"a subroutine one call leaves well and another in a circle",
       Tzx().call({4}).tone(100, 1).call({2}).jump(-1).text("x").ret().bytes(), "goes round in circles from block 3"},
      {"300 calls into a subroutine of 300 empty blocks", manyCalls.bytes(), ""},
      {"300 calls, each back to a tone, into 600 empty blocks", callsAndTones.bytes(), ""},
      {"a subroutine of texts also run outside a call", runOutside, ""},
      {"a call whose subroutine of texts and jumps goes round",
       Tzx().call({2}).tone(100, 1).text("x").jump(-1).ret().bytes(), "goes round in circles from block 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = convert(c.file, "c.tzx");
    const auto* reason = std::get_if<std::string>(&r);
    if (!*c.refusal) {
      EXPECT_EQ(reason, nullptr) << *reason;
      continue;
    }
    ASSERT_NE(reason, nullptr);
    EXPECT_NE(reason->find(c.refusal), std::string::npos) << *reason;
  }
}

// A generalized block of one data symbol takes no bits a symbol: the stream is empty whatever
// count it states, and the count (here the largest) is not walked through.
TEST(TapeConvert, OneSymbolGeneralizedBlockOfAnyLength) {
  Bytes file = Tzx().generalized({}, {}, {{0, {500, 700}}}, {0}, 0).bytes();
  const std::size_t totd = 10 + 1 + 4 + 2 + 4 + 1 + 1;  // header, id, length, pause, pilot count and table
  file[totd] = file[totd + 1] = file[totd + 2] = file[totd + 3] = 0xFF;
  const Bytes img = image(file, "one.tzx");
  ASSERT_FALSE(img.empty());
  EXPECT_EQ(tapeBlock(img.data(), 0).dataLength, 0xFFFFFFFFu);
  EXPECT_EQ(tapeBlock(img.data(), 0).bits, 0u);
  TapeCursor c{};
  tapeSeek(c, img.data(), 0);
  for (std::uint32_t want : {500u, 700u, 500u, 700u}) EXPECT_EQ(tapeNextEdge(c, img.data()).tstates, want);
}

TEST(TapeSignalOwn, CswRecordingsInBothPackingsTimedToTheSample) {
  const std::vector<std::uint32_t> runs = {10, 20, 300, 1000, 70000};
  for (bool zrle : {false, true}) {
    const Bytes img = image(Tzx().csw(runs, 44100, zrle, 3).tone(77, 1).bytes(), "c.tzx");
    std::vector<std::uint32_t> expected;
    double sum = 0, last = 0;
    for (std::uint32_t r : runs) {
      sum += r;
      const double t = std::floor(sum * 3500000.0 / 44100 + 0.5);
      expected.push_back(static_cast<std::uint32_t>(t - last));
      last = t;
    }
    expected.push_back(3 * 3500);  // the pause
    expected.push_back(77);
    EXPECT_EQ(timedEdges(img), expected) << (zrle ? "Z-RLE" : "RLE");
  }
}

TEST(TapeSignalOwn, CallSequencesReturnAndGoOn) {
  // 0 call (2, 4); 1 tone 999; 2 tone 100; 3 return; 4 tone 200; 5 return; 6 tone 300
  const Bytes img = image(Tzx().call({2, 4}).tone(999, 1).tone(100, 1).ret().tone(200, 1).ret().tone(300, 1).bytes(),
                          "call.tzx");
  EXPECT_EQ(timedEdges(img), (std::vector<std::uint32_t>{100, 200, 999, 100, 200, 300}));
}

// Seeking starts a block afresh; the cursor is plain data a state slot can copy mid-block.
TEST(TapeSignalOwn, SeekAndCopiedCursorsContinueAlike) {
  const Bytes block = tapewriter::romBlock(0xFF, code(40));
  const Bytes img = image(Tzx().tone(500, 3).turbo(block, 1000, 300, 400, 250, 500, 20, 8, 1).bytes(), "s.tzx");
  TapeCursor a{};
  tapeSeek(a, img.data(), 1);
  EXPECT_EQ(tapeNextEdge(a, img.data()).tstates, 1000u);
  for (int i = 0; i < 100; ++i) tapeNextEdge(a, img.data());
  TapeCursor b = a;
  for (int i = 0; i < 1000; ++i) {
    const TapeEdge x = tapeNextEdge(a, img.data()), y = tapeNextEdge(b, img.data());
    ASSERT_EQ(x.tstates, y.tstates);
    ASSERT_EQ(x.level, y.level);
    if (x.flags & kTapeEdgeEnd) break;
  }
  tapeSeek(a, img.data(), 99);
  EXPECT_EQ(tapeNextEdge(a, img.data()).flags & kTapeEdgeEnd, kTapeEdgeEnd);
}

}  // namespace
}  // namespace tmb
