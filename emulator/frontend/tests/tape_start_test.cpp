// A tape game's start on the host twin with each ROM the image may carry: the
// machine is reset, the ROM starts, LOAD "" goes in as the ROM's keyboard
// handling takes it, and the sample tape's program runs. The original ROMs
// come from ../shared/roms (skipped where that folder is missing); the
// default ROM is the build's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "core/tape_convert.h"
#include "frontend/tape_game.h"
#include "gba/host/host_twin.h"
#include "gba/registers.h"
#include "machine/frame_loop.h"
#include "machine/front_end_hook.h"
#include "machine/paging.h"
#include "machine/ports.h"
#include "machine/screen.h"
#include "machine/spectrum_run.h"
#include "machine/tape/tape_deck.h"
#include "system/globals.h"
#include "system/image_layout.h"
#include "system/memory_map.h"

namespace tmb {

// The game runs: the front end's hook is never reached.
void frontEndFrame(uint8_t) {}
void frontEndBeforeSleep() {}

namespace {

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}
uint8_t z80Byte(uint32_t address) { return *gba::at<const uint8_t>(z80ByteAddress(address)); }

// multiload.tap: its program writes 1 here once it runs (the RAM test leaves
// 0 at the end, and 2 while it runs).
constexpr uint16_t kMultiMark = 0x9000;
constexpr uint16_t kBankM = 0x5B5C;  // the 128's copy of the paging port

struct Rom {
  const char* name;
  const char* rom48;  // the 48K ROM (the 128's ROM 1); in the shared folder unless absolute
  const char* rom0;   // the 128's ROM 0, or null
  uint8_t machine;
  bool letterEntry;    // the ROM takes LOAD letter by letter
};

std::string romPath(const char* name) {
  return name[0] == '/' ? std::string(name) : std::string(TMB_SHARED_ROMS "/") + name;
}

class TapeStart : public ::testing::TestWithParam<Rom> {
 protected:
  // The twin as the boot leaves it for a game, the ROMs in the image, the
  // tape converted by the builder behind them.
  void SetUp() override {
    const Rom& r = GetParam();
    for (const char* file : {r.rom48, r.rom0}) {
      if (file != nullptr && !std::filesystem::exists(romPath(file))) {
        GTEST_SKIP() << romPath(file) << " is missing: the original ROMs are not here";
      }
    }
    gba::host::resetTwin();
    std::memset(&globals(), 0, sizeof(GlobalsBlock));
    g.playBuffer = kSampleBuffer0;
    g.writeBuffer = kSampleBuffer1;
    startLines(g);
    gba::host::setKeyInput(0x03FF);  // no button held
    hostFrameTickSource = [] {
      gba::host::setPendingInterrupts(gba::IRQ_TIMER1);
      frameTickInterrupt();
    };
    hostRunOn = [] { return false; };  // one frame a run
    loadGameScreenRenderer();
    resetButtons();

    std::vector<uint8_t>& cart = gba::host::regions().rom;
    cart = readFile(romPath(r.rom48));
    ASSERT_EQ(cart.size(), kSpectrumRomSize);
    const std::vector<uint8_t> rom0 = r.rom0 ? readFile(romPath(r.rom0)) : std::vector<uint8_t>(kSpectrumRomSize, 0xFF);
    ASSERT_EQ(rom0.size(), kSpectrumRomSize);
    cart.insert(cart.end(), rom0.begin(), rom0.end());
    ImageLayout layout{};
    layout.spectrumRom = gba::ROM_BASE;
    layout.imageEnd = gba::ROM_BASE + static_cast<uint32_t>(cart.size());
    setImageLayout(layout);
    std::memcpy(gba::at<uint8_t>(kZ80Memory), cart.data(), kSpectrumRomSize);  // as the boot copies it

    const auto image = convertTape(readFile(TMB_TAPES_DIR "/multiload.tap"), "multiload.tap");
    ASSERT_TRUE(std::holds_alternative<Bytes>(image)) << std::get<std::string>(image);
    tape = layout.imageEnd;
    cart.insert(cart.end(), std::get<Bytes>(image).begin(), std::get<Bytes>(image).end());
  }

  // Frames until `done`, at most `limit`; false if it never came.
  bool runUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      runSpectrum();
      ++frames;
    }
    return done();
  }

  GlobalsBlock& g = globals();
  uint32_t tape = 0;
  int frames = 0;
};

TEST_P(TapeStart, LoadQuoteGoesInAsTheRomTakesKeysAndTheTapesProgramRuns) {
  const Rom& r = GetParam();
  startTapeGame(tape, r.machine);
  const TapeDeck& d = tapeDeck();
  // The typing waits for the editor: nothing is pressed during the RAM test
  // (the old wait for FRAMES took the test's fill pattern for a count).
  bool pressedEarly = false, keyboardSetUp = false;
  ASSERT_TRUE(runUntil(
      [&] {
        // Both slots of KSTATE free: the ROM has set up its key scan.
        keyboardSetUp = keyboardSetUp || (z80Byte(0x5C00) == 0xFF && z80Byte(0x5C04) == 0xFF);
        pressedEarly = pressedEarly || (!keyboardSetUp && d.typedBits[0] != 0);
        return d.typing == kTypingDone;
      },
      500))
      << "LOAD \"\" never went in; the typing stands at " << int(d.typing);
  EXPECT_FALSE(pressedEarly) << "a key went in before the ROM had set up its keyboard";
  const double seconds = frames / 50.0;
  std::printf("[ figure ] %s: the tape starts %.2f Spectrum seconds after the reset\n", r.name, seconds);
  EXPECT_EQ(d.letterEntry, r.letterEntry ? 1 : 0);
  EXPECT_EQ(d.typedBits[0] | d.typedBits[1], 0) << "no key left held";
  EXPECT_TRUE(d.playing);
  ASSERT_TRUE(runUntil([] { return z80Byte(kMultiMark) == 1; }, 300)) << "the tape's program never ran";
  EXPECT_EQ(g.machine, r.machine);
  EXPECT_EQ(g.paging, kPaging48Mode);
  if (r.machine == kMachine128) {
    EXPECT_EQ(z80Byte(kBankM), kPaging48Mode) << "BANK_M holds the port's value";
  }
}

// On the 128, a program pages as the 128's ROMs do: the port's last value
// from BANK_M, the page changed, written back and sent. ROM 1 stays in and
// the ROM's interrupt goes on (with the 128's ROM 0 paged in instead, its
// interrupt routine would call through code that is not in the printer buffer).
using TapeStart128 = TapeStart;

TEST_P(TapeStart128, AProgramPagingThroughBankMKeepsTheRom) {
  const Rom& r = GetParam();
  startTapeGame(tape, r.machine);
  ASSERT_TRUE(runUntil([] { return z80Byte(kMultiMark) == 1; }, 600));
  tapeStop();
  // DI / LD A,(BANK_M) / AND 0F8h / OR 3 / LD BC,7FFDh / LD (BANK_M),A / OUT (C),A / EI,
  // then INC (9200h) / HALT in a loop.
  const uint8_t code[] = {0xF3, 0x3A, 0x5C, 0x5B, 0xE6, 0xF8, 0xF6, 0x03, 0x01, 0xFD, 0x7F, 0x32,
                          0x5C, 0x5B, 0xED, 0x79, 0xFB, 0x21, 0x00, 0x92, 0x34, 0x76, 0x18, 0xFC};
  uint8_t* m = gba::at<uint8_t>(kZ80Memory);
  std::memcpy(m + 0x9100, code, sizeof code);
  m[0x9200] = 0;
  g.z80.PC = 0x9100;
  g.z80.SP = 0x8F00;
  runUntil([] { return false; }, 50);
  EXPECT_EQ(g.paging, kPaging48Mode | 3) << "page 3 in, ROM 1 kept";
  EXPECT_EQ(m[0x9200], 50) << "a frame's interrupt after another";
}

// The keys follow the ROM, not the clock: while the ROM's interrupt does not
// scan the keyboard, J stays held and nothing more goes in. After a second it
// is let go; the editor's line is still empty, so J is typed again once the
// editor waits, and this time (the key scan back) the line is finished and
// the tape's program runs.
TEST_P(TapeStart, AKeyIsHeldUntilTheRomsKeyScanHasTakenItAndALostJIsTypedAgain) {
  const Rom& r = GetParam();
  startTapeGame(tape, r.machine);
  const TapeDeck& d = tapeDeck();
  ASSERT_TRUE(runUntil([&] { return d.typing != 0; }, 500)) << "J never went in";
  const uint8_t held = d.typing;
  uint8_t* interrupt = gba::at<uint8_t>(kZ80Memory + 0x38);
  const uint8_t routine[2] = {interrupt[0], interrupt[1]};
  interrupt[0] = 0xFB;  // EI / RET: no key scan
  interrupt[1] = 0xC9;
  runUntil([] { return false; }, 30);
  EXPECT_EQ(d.typing, held) << "J is still held";
  EXPECT_NE(d.typedBits[0], 0);
  runUntil([] { return false; }, 30);
  EXPECT_EQ(d.typingTries, 1) << "let go, found lost and typed again";
  interrupt[0] = routine[0];
  interrupt[1] = routine[1];
  ASSERT_TRUE(runUntil([&] { return d.typing == kTypingDone; }, 200));
  EXPECT_EQ(d.typingTries, 1);
  EXPECT_EQ(d.letterEntry, r.letterEntry ? 1 : 0);
  ASSERT_TRUE(runUntil([] { return z80Byte(kMultiMark) == 1; }, 300)) << "the tape's program never ran";
}

INSTANTIATE_TEST_SUITE_P(
    Roms, TapeStart,
    ::testing::Values(Rom{"default ROM", TMB_DEFAULT_SPECTRUM_ROM, nullptr, kMachine48, true},
                      Rom{"48.rom", "48.rom", nullptr, kMachine48, false},
                      Rom{"128-1.rom with 128-0.rom on the 128", "128-1.rom", "128-0.rom", kMachine128, false}),
    [](const ::testing::TestParamInfo<Rom>& info) {
      return std::string(info.index == 0 ? "default_rom" : info.index == 1 ? "rom48" : "rom128");
    });

INSTANTIATE_TEST_SUITE_P(
    Roms, TapeStart128,
    ::testing::Values(Rom{"default ROM with our own ROM 0", TMB_DEFAULT_SPECTRUM_ROM, TMB_OWN_ROM0, kMachine128, true},
                      Rom{"128-1.rom with 128-0.rom", "128-1.rom", "128-0.rom", kMachine128, false}),
    [](const ::testing::TestParamInfo<Rom>& info) { return std::string(info.index == 0 ? "default_rom" : "rom128"); });

}  // namespace
}  // namespace tmb
