// Our tape player against libspectrum's: each tape converted into our tape image and played by
// our edge generator must give libspectrum's edges from the original file, edge for edge and
// T-state for T-state, with the same level and the same block ends and stops.
#include <gtest/gtest.h>
#include <libspectrum.h>

#include <string>
#include <variant>
#include <vector>

#include "core/tape_convert.h"
#include "layout/tape_signal.h"
#include "tape_writer.h"

namespace tmb {
namespace {

using tapewriter::Bytes;
using tapewriter::Tzx;

// One edge as a player reports it, in a form both players can be mapped to: its T-states, the
// level after it and our flag bits. Equality takes all three, so an edge with the right timing but
// a missing block end or stop still fails the comparison.
struct Edge {
  std::uint32_t tstates;
  int level;
  int flags;  // ours: kTapeEdge...
  bool operator==(const Edge& o) const { return tstates == o.tstates && level == o.level && flags == o.flags; }
};

// Lets gtest print a differing edge readably, with the flags in hex so single kTapeEdge bits can
// be read off.
std::ostream& operator<<(std::ostream& os, const Edge& e) {
  return os << "{" << e.tstates << " T, level " << e.level << ", flags 0x" << std::hex << e.flags << std::dec << "}";
}

// Caps both players' loops, so a tape that never reaches its end flag stops after two million
// edges instead of running on.
constexpr std::size_t kMaxEdges = 2000000;

// libspectrum's edges; its level: every edge but a NO_EDGE one toggles, then LEVEL_LOW or
// LEVEL_HIGH sets it.
std::vector<Edge> theirs(const Bytes& file, const char* name) {
  // The static runs libspectrum_init only on the first call in the process; every later call
  // checks the same stored result.
  static const bool ready = libspectrum_init() == LIBSPECTRUM_ERROR_NONE;
  EXPECT_TRUE(ready);
  libspectrum_tape* tape = libspectrum_tape_alloc();
  std::vector<Edge> edges;
  // LIBSPECTRUM_ID_UNKNOWN has libspectrum identify the format itself. On failure the list comes
  // back empty, which makes expectSameEdges stop on its non-empty assertion.
  if (libspectrum_tape_read(tape, file.data(), file.size(), LIBSPECTRUM_ID_UNKNOWN, name) != LIBSPECTRUM_ERROR_NONE) {
    ADD_FAILURE() << "libspectrum cannot read " << name;
    libspectrum_tape_free(tape);
    return edges;
  }
  // The level is tracked here because libspectrum reports flags, not levels. For example, an edge
  // flagged LEVEL_LOW without NO_EDGE first toggles 1 to 0 and is then set to 0, while NO_EDGE
  // with LEVEL_HIGH leaves the level unchanged and then forces it to 1.
  int level = 0;
  while (edges.size() < kMaxEdges) {
    libspectrum_dword t = 0;
    int f = 0;
    libspectrum_tape_get_next_edge(&t, &f, tape);
    if (!(f & LIBSPECTRUM_TAPE_FLAGS_NO_EDGE)) level ^= 1;
    if (f & LIBSPECTRUM_TAPE_FLAGS_LEVEL_LOW) level = 0;
    if (f & LIBSPECTRUM_TAPE_FLAGS_LEVEL_HIGH) level = 1;
    // Only the five flags that have a counterpart are translated into our bits; any other
    // libspectrum flag is dropped before comparing.
    int ours = 0;
    if (f & LIBSPECTRUM_TAPE_FLAGS_BLOCK) ours |= kTapeEdgeBlockEnd;
    if (f & LIBSPECTRUM_TAPE_FLAGS_STOP) ours |= kTapeEdgeStop;
    if (f & LIBSPECTRUM_TAPE_FLAGS_STOP48) ours |= kTapeEdgeStop48;
    if (f & LIBSPECTRUM_TAPE_FLAGS_NO_EDGE) ours |= kTapeEdgeNoChange;
    if (f & LIBSPECTRUM_TAPE_FLAGS_TAPE) ours |= kTapeEdgeEnd;
    edges.push_back({t, level, ours});
    // The end-of-tape edge is pushed before breaking, so both lists end on the same flagged edge.
    if (f & LIBSPECTRUM_TAPE_FLAGS_TAPE) break;
  }
  libspectrum_tape_free(tape);
  return edges;
}

// A refused conversion fails the test and yields an empty image, which ours turns into an empty
// edge list.
Bytes image(const Bytes& file, const char* name) {
  auto result = convertTape(ByteView(file.data(), file.size()), name);
  if (auto* reason = std::get_if<std::string>(&result)) {
    ADD_FAILURE() << name << " " << *reason;
    return {};
  }
  return std::get<Bytes>(result);
}

// Collects every edge from block 0, including those of 0 T-states, because libspectrum reports
// those too and the lists are compared index by index.
std::vector<Edge> ours(const Bytes& tapeImage) {
  std::vector<Edge> edges;
  if (tapeImage.empty()) return edges;
  TapeCursor c{};
  tapeSeek(c, tapeImage.data(), 0);
  while (edges.size() < kMaxEdges) {
    const TapeEdge e = tapeNextEdge(c, tapeImage.data());
    edges.push_back({e.tstates, e.level, e.flags});
    if (e.flags & kTapeEdgeEnd) break;
  }
  return edges;
}

// Comparing up to the shorter list first reports the earliest differing edge with its index. The
// length check afterwards catches a player that stopped early or went on.
void expectSameEdges(const Bytes& file, const char* name) {
  const std::vector<Edge> a = ours(image(file, name)), b = theirs(file, name);
  ASSERT_FALSE(b.empty());
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    ASSERT_EQ(a[i], b[i]) << name << ": edge " << i << " of " << b.size();
  }
  EXPECT_EQ(a.size(), b.size()) << name;
}

// Deterministic filler that differs per seed; for i = 0 and seed 1 it gives (0 + 101 + 0) ^ 0 =
// 101.
Bytes someBytes(std::size_t n, unsigned seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 37 + seed * 101 + (i >> 3)) ^ (i * i));
  return b;
}

Bytes header(const std::string& name, std::uint16_t length, std::uint16_t start) {
  return tapewriter::romBlock(0x00, tapewriter::headerBody(3, name, length, start, 32768));
}

// A file and the name the converter and libspectrum are given for it; the extension decides
// whether it is read as TAP or TZX.
struct Case {
  const char* name;
  Bytes file;
};

std::vector<Case> cases() {
  // One data block reused across several tapes, so the standard blocks differ only in their
  // pauses.
  const Bytes code = tapewriter::romBlock(0xFF, someBytes(300, 1));
  std::vector<Case> c;
  // The last block has flag 0x42 and an empty body, an edge case for both players.
  c.push_back({"standard.tap", tapewriter::tap({header("prog", 300, 32768), code, tapewriter::romBlock(0x42, {})})});
  // The second argument is the pause, so the same block plays with no pause and with 7 ms.
  c.push_back({"standard.tzx", Tzx().standard(header("prog", 300, 32768)).standard(code, 0).standard(code, 7).bytes()});
  {
    Tzx t;
    // Every used-bits count of the last byte from 1 to 8; bits 3 and 6 get a pause of 0, the
    // others 5.
    for (std::uint8_t bits = 1; bits <= 8; ++bits)
      t.turbo(someBytes(5, bits), 2000, 600, 700, 800, 1600, 100, bits, bits % 3 ? 5 : 0);
    t.turbo(someBytes(2, 9), 1500, 500, 500, 300, 600, 0, 8, 10);  // no pilot at all
    c.push_back({"turbo.tzx", t.bytes()});
  }
  // The pulse lengths include 65535, the largest 16-bit value.
  c.push_back({"tone-pulses.tzx",
               Tzx().tone(1000, 3).pulses({100, 200, 300, 65535, 32768}).tone(50, 1).pulses({7}).pause(5).bytes()});
  c.push_back({"pure.tzx", Tzx().pure(someBytes(4, 3), 800, 1600, 3, 0).pure(someBytes(9, 4), 500, 900, 8, 20).bytes()});
  c.push_back({"direct.tzx", Tzx()
                                 .direct({0xF0, 0x0F, 0xFF}, 79, 4, 7)
                                 .direct({0x00, 0x00, 0xAA, 0x01}, 158, 8, 0)
                                 .direct({0xFF}, 100, 1, 3)
                                 .bytes()});
  {
    using tapewriter::Symbol;
    // Symbols whose flags run 0 to 3, some of two pulses, used by a pilot stream of (symbol,
    // repeat) pairs.
    const std::vector<Symbol> pilot = {{0, {500, 600}}, {1, {700}}, {2, {800}}, {3, {900, 100}}};
    const std::vector<Symbol> two = {{0, {300, 300}}, {0, {600, 600}}};
    const std::vector<Symbol> four = {{0, {100}}, {1, {200}}, {2, {300}}, {3, {400}}};
    // Three symbols need two bits each in the data stream.
    const std::vector<Symbol> three = {{0, {100, 100}}, {0, {200}}, {3, {300, 50, 60}}};
    c.push_back({"generalized.tzx", Tzx()
                                        .generalized(pilot, {{0, 2}, {1, 1}, {2, 1}, {3, 1}}, two, {1, 0, 1}, 2)
                                        .generalized({}, {}, four, {0, 1, 2, 3, 3, 2, 1, 0, 2}, 0)
                                        .generalized({{0, {2168}}, {0, {667, 735}}}, {{0, 40}, {1, 1}}, three,
                                                     {2, 1, 0, 0, 2}, 1000)
                                        .bytes()});
  }
  // Level blocks, a stop-if-48K, a zero pause and a turbo block of one used bit, so levels and
  // stop flags are checked edge for edge.
  c.push_back({"stops.tzx", Tzx()
                                .level(1)
                                .tone(100, 2)
                                .level(0)
                                .tone(100, 1)
                                .stop48()
                                .pause(0)
                                .turbo(someBytes(1, 5), 2000, 600, 700, 800, 1600, 10, 1, 0)
                                .bytes()});
  // Control blocks that emit no pulses, a loop played three times, and a relative jump of 2 that
  // skips the tone of 300.
  c.push_back({"control.tzx", Tzx()
                                  .groupStart("Side A")
                                  .text("hello")
                                  .tone(100, 1)
                                  .groupEnd()
                                  .loopStart(3)
                                  .tone(200, 2)
                                  .pulses({10, 20})
                                  .loopEnd()
                                  .select({{1, "on"}, {2, "further"}})
                                  .jump(2)
                                  .tone(300, 1)
                                  .tone(400, 1)
                                  .archive("A game")
                                  .message(2, "Stop the tape")
                                  .hardware({0, 1, 0})
                                  .custom("POKEs", {1, 2, 3})
                                  .tone(50, 2)
                                  .bytes()});
  // Both tapes jump back and never reach an end. The glue one's jump of -1 passes over the glue to
  // the second standard block.
  c.push_back({"backwards.tzx", Tzx().tone(100, 2).pause(3).jump(-2).bytes()});
  c.push_back({"glue.tzx", Tzx().standard(code).glue().standard(code, 0).jump(-1).bytes()});
  return c;
}

// Tapes of random blocks with random, often degenerate, parameters (empty blocks, no pilot,
// single pulses, zero pauses) that both players take.
Bytes randomTape(unsigned seed) {
  // An xorshift generator, so each seed always gives the same tape; a state of zero would stay
  // zero.
  std::uint32_t state = seed * 2654435761u + 1;
  auto next = [&](std::uint32_t n) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Gives a value below n and 0 for n = 0 without dividing, though the state still advances.
    return n ? state % n : 0;
  };
  // Pulses of 1 to 3000 T-states, never 0, because tapes with zero-length pulses are refused.
  auto pulse = [&] { return static_cast<std::uint16_t>(1 + next(3000)); };
  auto bytes = [&](std::size_t n) {
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(next(256));
    return b;
  };
  Tzx t;
  // Between 1 and 8 blocks.
  const std::uint32_t blocks = 1 + next(8);
  for (std::uint32_t i = 0; i < blocks; ++i) {
    // About a third of blocks get a pause of 0; the rest get 0 to 49 ms.
    const auto pause = static_cast<std::uint16_t>(next(3) == 0 ? 0 : next(50));
    // Values 0 to 7 pick a block kind; 8 falls to the default and sets a level.
    switch (next(9)) {
      case 0: t.standard(bytes(next(6)), pause); break;
      case 1:
        t.turbo(bytes(next(6)), pulse(), pulse(), pulse(), pulse(), pulse(), static_cast<std::uint16_t>(next(4)),
                static_cast<std::uint8_t>(1 + next(8)), pause);
        break;
      case 2: t.tone(pulse(), static_cast<std::uint16_t>(1 + next(4))); break;  // 0: 65,536 there
      case 3: {
        std::vector<std::uint16_t> p(1 + next(4));  // libspectrum reads past an empty sequence
        for (auto& x : p) x = pulse();
        t.pulses(p);
        break;
      }
      case 4: t.pure(bytes(next(4)), pulse(), pulse(), static_cast<std::uint8_t>(1 + next(8)), pause); break;
      case 5:
        t.direct(bytes(1 + next(4)), static_cast<std::uint16_t>(1 + next(200)), static_cast<std::uint8_t>(1 + next(8)),
                 pause);
        break;
      case 6: {
        using tapewriter::Symbol;
        std::vector<Symbol> table(1 + next(4));
        for (auto& sym : table) {
          sym.flag = static_cast<std::uint8_t>(next(4));
          sym.pulses.resize(1 + next(3));
          for (auto& x : sym.pulses) x = pulse();
        }
        // Zero to two pilot entries, each naming a symbol inside the table and repeated 1 to 3
        // times.
        std::vector<std::pair<std::uint8_t, std::uint16_t>> pilot(next(3));
        for (auto& e : pilot) e = {static_cast<std::uint8_t>(next(static_cast<std::uint32_t>(table.size()))),
                                   static_cast<std::uint16_t>(1 + next(3))};
        std::vector<std::uint8_t> data(1 + next(5));  // libspectrum hangs on a block without data
        for (auto& d : data) d = static_cast<std::uint8_t>(next(static_cast<std::uint32_t>(table.size())));
        // The same table serves for both pilot and data symbols.
        t.generalized(table, pilot, table, data, pause);
        break;
      }
      case 7: t.pause(static_cast<std::uint16_t>(1 + next(20))); break;
      default: t.level(static_cast<std::uint8_t>(next(2))); break;
    }
  }
  return t.bytes();
}

TEST(TapeSignal, RandomTapesAsLibspectrumPlaysThem) {
  // The seed is traced, so a failing tape can be rebuilt from its number.
  for (unsigned seed = 1; seed <= 1000; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Bytes tape = randomTape(seed);
    if (tapeProblem(ByteView(tape.data(), tape.size()), "random.tzx")) continue;  // silent: refused
    expectSameEdges(tape, "random.tzx");
    // Stops at the first failing seed rather than reporting the other thousand.
    if (HasFatalFailure()) return;
  }
}

// Every finite case tape must match libspectrum edge for edge, through to the end flag.
TEST(TapeSignal, EveryEdgeAsLibspectrumGivesIt) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "backwards.tzx" || std::string(c.name) == "glue.tzx") continue;  // endless: below
    expectSameEdges(c.file, c.name);
  }
}

// A tape that jumps back plays for ever: the first 20,000 edges agree.
TEST(TapeSignal, EndlessTapesAgreeAsFarAsTheyArePlayed) {
  // Only the two endless tapes are played here, in lockstep with libspectrum.
  for (const Case& c : cases()) {
    if (std::string(c.name) != "backwards.tzx" && std::string(c.name) != "glue.tzx") continue;
    SCOPED_TRACE(c.name);
    const Bytes img = image(c.file, c.name);
    ASSERT_FALSE(img.empty());
    TapeCursor cur{};
    tapeSeek(cur, img.data(), 0);
    libspectrum_tape* tape = libspectrum_tape_alloc();
    ASSERT_EQ(libspectrum_tape_read(tape, c.file.data(), c.file.size(), LIBSPECTRUM_ID_UNKNOWN, c.name),
              LIBSPECTRUM_ERROR_NONE);
    // Only durations and block ends are compared for the first 20,000 edges; levels and the other
    // flags are not checked here.
    for (int i = 0; i < 20000; ++i) {
      libspectrum_dword t = 0;
      int f = 0;
      libspectrum_tape_get_next_edge(&t, &f, tape);
      const TapeEdge e = tapeNextEdge(cur, img.data());
      ASSERT_EQ(e.tstates, t) << "edge " << i;
      ASSERT_EQ((e.flags & kTapeEdgeBlockEnd) != 0, (f & LIBSPECTRUM_TAPE_FLAGS_BLOCK) != 0) << "edge " << i;
    }
    libspectrum_tape_free(tape);
  }
}

}  // namespace
}  // namespace tmb
