// Our sample tapes load on a Spectrum: libz80ex's Z80, the cartridge's ROM and 48 KB of RAM,
// the EAR bit driven by our edge generator over the converted tape, LOAD "" typed at the
// keyboard. Every block plays as pulses at its real speed (no instant load here), so this
// checks the tapes, our turbo loader and the generator's timing together.
#include <gtest/gtest.h>
#include <z80ex/z80ex.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/tape_convert.h"
#include "layout/tape_signal.h"

namespace tmb {
namespace {

constexpr std::uint64_t kFrame = 69888;
constexpr std::uint64_t kSecond = 3500000;

Bytes readAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

struct Spectrum {
  std::uint8_t mem[0x10000] = {};
  std::uint8_t rows[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};  // A8 .. A15
  Bytes tape;
  TapeCursor cursor{};
  std::uint64_t now = 0;        // T-states since reset, at the start of the current instruction
  std::uint64_t nextEdge = 0;   // on the tape's clock
  std::uint64_t stopped = 0;    // T-states the tape stood still
  std::uint64_t lastRead = 0;   // the end of the last frame in which the tape was read
  unsigned readsThisFrame = 0;
  bool playing = false, ended = false;
  std::optional<std::uint64_t> stoppedAt;  // by a stop block, until a loader reads again
  std::uint8_t ear = 0, border = 7;
  Z80EX_CONTEXT* cpu = nullptr;

  Spectrum() {
    // The default ROM whichever ROM the build carries: this simple deck is checked against it;
    // the original ROMs' loads are the emulator's own tests' (RomTapes, TapeStart).
    const Bytes rom = readAll(TMB_DEFAULT_SPECTRUM_ROM);
    EXPECT_EQ(rom.size(), 16384u);
    std::memcpy(mem, rom.data(), std::min<std::size_t>(rom.size(), 16384));
    cpu = z80ex_create(read, this, write, this, in, this, out, this, intRead, this);
  }
  ~Spectrum() { z80ex_destroy(cpu); }

  // The tape's deck: it plays while a loader reads port 0xFE (more often than the keyboard
  // scan does, eight times a frame) and stands still once two seconds pass without that, or
  // at a stop block until a loader reads again, so a multi-load program finds its next block.
  void advanceTape(std::uint64_t t) {
    if (!playing || ended) return;
    ++readsThisFrame;
    if (stoppedAt) return;
    if (t - lastRead > 2 * kSecond) {
      stopped += t - lastRead - 2 * kSecond;
      lastRead = t - 2 * kSecond;
    }
    const std::uint64_t tapeTime = t - stopped;
    while (!ended && tapeTime >= nextEdge) {
      const TapeEdge e = tapeNextEdge(cursor, tape.data());
      ear = e.level;
      nextEdge += e.tstates;
      if (e.flags & kTapeEdgeEnd) ended = true;
      if ((e.flags & kTapeEdgeStop) && !ended) {
        stoppedAt = t;
        break;
      }
    }
  }

  static Z80EX_BYTE read(Z80EX_CONTEXT*, Z80EX_WORD a, int, void* s) { return static_cast<Spectrum*>(s)->mem[a]; }
  static void write(Z80EX_CONTEXT*, Z80EX_WORD a, Z80EX_BYTE v, void* s) {
    if (a >= 0x4000) static_cast<Spectrum*>(s)->mem[a] = v;
  }
  static Z80EX_BYTE in(Z80EX_CONTEXT* cpu, Z80EX_WORD port, void* p) {
    auto* s = static_cast<Spectrum*>(p);
    if (port & 1) return 0xFF;
    s->advanceTape(s->now + static_cast<std::uint64_t>(z80ex_op_tstate(cpu)));
    std::uint8_t v = 0xBF;  // bit 6 is EAR
    for (int i = 0; i < 8; ++i)
      if (!(port & (0x100 << i))) v &= s->rows[i];
    return static_cast<std::uint8_t>(v | (s->ear ? 0x40 : 0));
  }
  static void out(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE v, void* s) {
    if (!(port & 1)) static_cast<Spectrum*>(s)->border = v & 7;
  }
  static Z80EX_BYTE intRead(Z80EX_CONTEXT*, void*) { return 0xFF; }

  void run(std::uint64_t tstates) {
    const std::uint64_t end = now + tstates;
    while (now < end) {
      const std::uint64_t frameEnd = (now / kFrame + 1) * kFrame;
      while (now < frameEnd) now += static_cast<std::uint64_t>(z80ex_step(cpu));
      if (readsThisFrame > 64) {
        if (stoppedAt) stopped += now - *stoppedAt;
        stoppedAt.reset();
        lastRead = now;
      }
      readsThisFrame = 0;
      now += static_cast<std::uint64_t>(z80ex_int(cpu));
    }
  }
  // Presses a key (row for address line A8 + row, bit) for a few frames, then lets go.
  void press(std::initializer_list<std::pair<int, int>> keys) {
    for (auto [row, bit] : keys) rows[row] &= static_cast<std::uint8_t>(~(1 << bit));
    run(4 * kFrame);
    for (auto& r : rows) r = 0xFF;
    run(4 * kFrame);
  }
  // LOAD "" and ENTER: J in keyword mode on the 48K ROM; a ROM that takes the letters (as the
  // default one does) gets them after a DELETE.
  void typeLoad() {
    const std::pair<int, int> j{6, 3}, symbol{7, 1}, p{5, 0}, enter{6, 0}, caps{0, 0}, zero{4, 0};
    press({j});
    const unsigned line = mem[0x5C59] | mem[0x5C5A] << 8;  // E_LINE
    if (mem[line] != 0xEF) {  // not the LOAD token
      press({caps, zero});
      for (auto key : {std::pair<int, int>{6, 1}, {5, 1}, {1, 0}, {1, 2}}) press({key});  // L O A D
    }
    press({symbol, p});  // "
    press({symbol, p});
    press({enter});
  }
  void insert(const std::string& path) {
    const Bytes file = readAll(path);
    auto image = convertTape(ByteView(file.data(), file.size()), path);
    ASSERT_TRUE(std::holds_alternative<Bytes>(image)) << std::get<std::string>(image);
    tape = std::get<Bytes>(image);
    tapeSeek(cursor, tape.data(), 0);
  }
  void play() {
    playing = true;
    lastRead = now;
    stopped = now;
    nextEdge = 0;
  }
  // Runs until `done` holds or `seconds` of Spectrum time pass; the seconds it took.
  template <typename Done>
  double runUntil(double seconds, Done done) {
    const std::uint64_t start = now;
    while (!done() && now - start < static_cast<std::uint64_t>(seconds * kSecond)) run(kFrame);
    return static_cast<double>(now - start) / kSecond;
  }
};

TEST(TapeLoad, TheDemoTapeLoadsThroughTheRomAndOurTurboLoader) {
  Spectrum s;
  s.insert(TMB_TAPES_DIR "/tapedemo.tzx");
  s.run(150 * kFrame);  // the ROM starts up
  s.typeLoad();
  s.play();
  const Bytes mover = readAll(TMB_TAPES_DIR "/mover.bin");
  const Bytes screen = readAll(TMB_TAPES_DIR "/loading_screen.bin");
  bool screenSeen = false;
  const double took = s.runUntil(120, [&] {
    screenSeen = screenSeen || std::memcmp(s.mem + 0x4000 + 6144, screen.data() + 6144, 768) == 0;
    return s.mem[0x7FFF] == 0x5A;
  });
  EXPECT_TRUE(screenSeen) << "the loading screen showed";
  ASSERT_EQ(s.mem[0x7FFF], 0x5A) << "the turbo loader read its block; border " << int(s.border);
  EXPECT_EQ(Bytes(s.mem + 0x8000, s.mem + 0x8000 + mover.size()), mover);
  std::printf("tapedemo.tzx loaded by pulses in %.1f s of Spectrum time\n", took);
}

// The protected loader's decryption with LD A,R, on a Z80 that is not ours.
TEST(TapeLoad, TheLoaderThatDecryptsItselfWithLdARLoads) {
  Spectrum s;
  s.insert(TMB_TAPES_DIR "/rdecrypt.tzx");
  s.run(150 * kFrame);
  s.typeLoad();
  s.play();
  s.runUntil(120, [&] { return s.mem[0x7FFF] == 0x5A; });
  EXPECT_EQ(s.mem[0x7FFE], 0xA5) << "decrypted";
  ASSERT_EQ(s.mem[0x7FFF], 0x5A) << "the turbo loader read its block; border " << int(s.border);
}

TEST(TapeLoad, AMultiLoadProgramLoadsItsNextLevelAfterTheTapeStopped) {
  for (const char* tape :
       {TMB_TAPES_DIR "/multiload.tap", TMB_TAPES_DIR "/allblocks.tzx", TMB_TAPES_DIR "/multiturbo.tzx"}) {
    SCOPED_TRACE(tape);
    Spectrum s;
    s.insert(tape);
    s.run(150 * kFrame);
    s.typeLoad();
    s.play();
    s.runUntil(90, [&] { return s.mem[0x9000] == 2 || s.mem[0x9000] == 0xEE; });
    ASSERT_EQ(s.mem[0x9000], 2) << "level 2 loaded";
    EXPECT_EQ(s.mem[0x9001], 0) << "its bytes are whole";
    EXPECT_EQ(s.mem[0xA000 + 200], 200 - 128);
  }
}

}  // namespace
}  // namespace tmb
