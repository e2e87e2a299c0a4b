// Keys as the programs that poll them see them, and the pace of "Auto":
// the real image in mGBA with the Throttle on.
#include <algorithm>
#include <cmath>

#include "cartridge.h"

namespace tmb::test {
namespace {

constexpr uint32_t kDrawCounter = kGlobals + 0x8D;
constexpr uint8_t kSpace = 5;  // the builder's key code of SPACE
constexpr uint8_t kFrameskipAuto = 4;

// A game with A on SPACE, from boot to running, Throttle on.
void boot(Gba& gba, Bytes sna, std::map<uint32_t, uint8_t> settings = {}) {
  settings[kSramShowIntro] = 0;
  Game game{"Test", std::move(sna)};
  game.controls[0] = kSpace;
  start(gba, cartridge({game}), settingsSram(settings));
  runToGame(gba);
}

uint16_t counter(const Gba& gba) { return static_cast<uint16_t>(z80Byte(gba, 0x9000) | z80Byte(gba, 0x9001) << 8); }

// DI; loop: HALT; LD A,7Fh; IN A,(0FEh); AND 1; JR NZ,loop; LD HL,9000h;
// INC (HL); JR loop. The HALT ends each frame, so the keys are read once a
// frame, right at its start.
const Bytes kPollOncePerFrame = {0xF3, 0x76, 0x3E, 0x7F, 0xDB, 0xFE, 0xE6, 0x01, 0x20, 0xF7,
                                 0x21, 0x00, 0x90, 0x34, 0x18, 0xF1};

// A press of one GBA frame (16.7 ms) is shorter than a Spectrum frame
// (20 ms), so it may fall between two reads; the program still sees it, at
// whatever phase of the frame it comes.
TEST(Keys, APressOfOneGbaFrameIsSeenByAProgramThatReadsOnceAFrame) {
  Gba gba;
  boot(gba, snapshot(kPollOncePerFrame));
  gba.runFrames(10);
  ASSERT_EQ(z80Byte(gba, 0x9000), 0) << "no key yet";
  for (int phase = 0; phase < 12; ++phase) {
    gba.runFrames(1 + phase % 5);  // the press starts somewhere else in the Spectrum frame each time
    const uint8_t before = z80Byte(gba, 0x9000);
    gba.setKeys(harness::kKeyA);
    gba.runFrames(1);
    gba.setKeys(0);
    gba.runFrames(5);
    const int seen = static_cast<uint8_t>(z80Byte(gba, 0x9000) - before);
    EXPECT_GE(seen, 1) << "press " << phase << " missed";
    EXPECT_LE(seen, 3) << "press " << phase << " held on too long";
  }
}

// loop: LD A,7Fh; IN A,(0FEh); AND 1; JR NZ,loop; LD HL,(9000h); INC HL;
// LD (9000h),HL; JR loop: thousands of reads a frame.
const Bytes kTightPoll = {0xF3, 0x3E, 0x7F, 0xDB, 0xFE, 0xE6, 0x01, 0x20, 0xF8, 0x2A,
                          0x00, 0x90, 0x23, 0x22, 0x00, 0x90, 0x18, 0xEF};

TEST(Keys, AHeldKeyIsSeenByATightPollingLoopAndGoneSoonAfterRelease) {
  Gba gba;
  boot(gba, snapshot(kTightPoll));
  gba.runFrames(10);
  ASSERT_EQ(counter(gba), 0) << "no key yet";
  gba.setKeys(harness::kKeyA);
  gba.runFrames(3);
  gba.setKeys(0);
  // 82 T-states a turn: 3 GBA frames hold some 2,000 turns.
  EXPECT_GT(counter(gba), 1000);
  gba.runFrames(4);  // kept at most to the end of the next Spectrum frame
  const uint16_t released = counter(gba);
  gba.runFrames(10);
  EXPECT_EQ(counter(gba), released) << "SPACE still read after its release";
}

// Once the test sets 9000h: the ROM's BEEPER for 2 s at middle C (DE =
// f * t = 523 cycles, HL = 437500 / f - 30.125 = 1642), then HALT for good.
const Bytes kBeepMiddleC = {0xF3, 0x31, 0x00, 0xFF, 0x3A, 0x00, 0x90, 0xB7, 0x28, 0xFA, 0x21, 0x6A,
                            0x06, 0x11, 0x0B, 0x02, 0xCD, 0xB5, 0x03, 0x76, 0x18, 0xFD};

// Times (in captured samples) at which the left channel crosses its middle.
std::vector<size_t> edges(const std::vector<int16_t>& audio) {
  int lo = 0, hi = 0;
  for (size_t i = 0; i < audio.size(); i += 2) {
    lo = std::min<int>(lo, audio[i]);
    hi = std::max<int>(hi, audio[i]);
  }
  const int middle = (lo + hi) / 2;
  std::vector<size_t> at;
  for (size_t i = 2; i < audio.size(); i += 2) {
    if ((audio[i - 2] < middle) != (audio[i] < middle)) at.push_back(i / 2);
  }
  return at;
}

// Every cell changed every frame from outside (the BEEPER keeps the Z80 busy
// with interrupts off, so no Z80 program can scroll meanwhile): each drawn
// frame converts all 768 cells, a draw as heavy as a whole-screen scroll's.
// With "Auto" the Spectrum keeps 50 frames a second, and the beeper's
// samples, late frames included, reach the speaker whole.
TEST(Auto, TheRomsBeepKeepsItsLengthAndEveryHalfPeriodWhileTheWholeScreenChanges) {
  Bytes sna = snapshot(kBeepMiddleC);
  std::fill(sna.begin() + 27, sna.begin() + 27 + 0x1800, 0xA5);
  for (int i = 0; i < 768; ++i) sna[27 + 0x1800 + i] = static_cast<uint8_t>((i * 0x1D) & 0x7F);
  Gba gba;
  boot(gba, sna, {{kSramFrameskip, kFrameskipAuto}});
  gba.clearAudio();
  gba.write(kZ80 + 0x9000, {1});  // go
  const uint8_t drawsBefore = gba.read8(kDrawCounter), framesBefore = gba.read8(kFrameCounter);
  int draws = 0, frames = 0;
  for (int i = 0; i < 170; ++i) {  // 2.85 s
    gba.write(0x02012A00, Bytes(768 + 96, 0x00));  // every screen mark: written
    gba.runFrames(1);
    if (i == 59) {  // one second in, mid-beep
      draws = static_cast<uint8_t>(gba.read8(kDrawCounter) - drawsBefore);
      frames = static_cast<uint8_t>(gba.read8(kFrameCounter) - framesBefore);
    }
  }
  EXPECT_NEAR(frames, 50, 2) << "Spectrum frames in the first GBA second";
  RecordProperty("drawn_in_first_second", draws);
  std::printf("first second: %d Spectrum frames, %d drawn\n", frames, draws);

  const std::vector<size_t> at = edges(gba.audio());
  ASSERT_GT(at.size(), 500u) << "the beep is missing";
  const double seconds = static_cast<double>(at.back() - at.front()) / harness::kAudioRate;
  EXPECT_NEAR(seconds, 2.0, 0.06);
  std::vector<size_t> half;
  for (size_t i = 1; i < at.size(); ++i) half.push_back(at[i] - at[i - 1]);
  std::vector<size_t> sorted = half;
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  const double median = static_cast<double>(sorted[sorted.size() / 2]);
  // 261.6 Hz: 62.6 captured samples a half-period; one line (64 us) is 2.1.
  EXPECT_NEAR(median, 32768 / 261.63 / 2, 2.5);
  int broken = 0;
  for (size_t i = 0; i < half.size(); ++i) {
    if (std::fabs(static_cast<double>(half[i]) - median) > 5) {
      if (++broken <= 5) ADD_FAILURE() << "half-period " << i << " of " << half[i] << " samples (median " << median << ")";
    }
  }
  EXPECT_EQ(broken, 0);
}

}  // namespace
}  // namespace tmb::test
