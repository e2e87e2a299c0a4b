// The Spectrum machine's speed in mGBA, counted in emulated GBA cycles:
// frames per emulated second with Throttle off at frameskip 0 and 3, on the
// ROM's idle screen and on a program that never halts, and from those the
// cost of one full-screen draw. Prints figures; never fails on speed.
#include <cstdio>

#include "cartridge.h"

namespace tmb::test {
namespace {

// Never halts: loads, ALU, stores, 16-bit steps and a DJNZ loop over RAM.
const Bytes kBusy = {0xF3, 0x21, 0x00, 0x40, 0x11, 0x00, 0xC0, 0x06, 0x00, 0x7E, 0x80, 0x12, 0x23, 0x13, 0xCB, 0x27,
                     0xB1, 0x4F, 0x10, 0xF5, 0x7C, 0xE6, 0x5F, 0xF6, 0x40, 0x67, 0x7A, 0xF6, 0xC0, 0x57, 0x18, 0xE7};

// Spectrum frames per emulated second over `seconds`, after `warmUp` frames.
double framesPerSecond(const Bytes& program, uint8_t frameskip, double seconds, int warmUp) {
  Gba gba;
  start(gba, cartridge({{"Bench", snapshot(program)}}),
        settingsSram({{kSramShowIntro, 0}, {kSramThrottle, 0}, {kSramFrameskip, frameskip}}));
  runToGame(gba);
  gba.runFrames(warmUp);
  return spectrumFrameRate(gba, seconds);
}

}  // namespace
}  // namespace tmb::test

int main() {
  using namespace tmb::test;
  struct Row {
    const char* name;
    const Bytes* program;
    int warmUp;
  };
  const Row rows[] = {{"halted (frame loop only)", &kHaltedProgram, 10},
                      {"ROM idle screen", &kRomStartProgram, 200},
                      {"busy program, never halts", &kBusy, 10}};
  std::printf("Spectrum frames per emulated second, Throttle off (a real Spectrum makes 50):\n");
  std::printf("  %-28s %12s %12s\n", "program", "frameskip 0", "frameskip 3");
  double halted0 = 0, halted3 = 0;
  for (const Row& r : rows) {
    const double f0 = framesPerSecond(*r.program, 0, 3, r.warmUp);
    const double f3 = framesPerSecond(*r.program, 3, 3, r.warmUp);
    std::printf("  %-28s %12.1f %12.1f\n", r.name, f0, f3);
    if (r.program == &kHaltedProgram) {
      halted0 = f0;
      halted3 = f3;
    }
  }
  // Frameskip 3 draws one frame in four: the saving on the halted program is
  // three quarters of a draw per frame.
  const double perDraw = (kGbaHz / halted0 - kGbaHz / halted3) * 4 / 3;
  std::printf("GBA cycles per full-screen draw of the game screen renderer: %.0f (aim: under 60,000)\n", perDraw);
  return 0;
}
