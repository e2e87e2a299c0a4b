// The frame end's steps and the tick interrupt, driven directly.
#include "machine/frame_loop.h"

#include <cstring>
#include <string>

#include "machine/frame_pace.h"

#include "gba/bios.h"
#include "gba/registers.h"
#include "machine/sound.h"
#include "machine_fixture.h"

namespace tmb {
namespace {

using FrameLoopTest = test::MachineTest;

// A line end every second line, and still a sample a line: an OUT to the
// speaker while the counter is above a line falls in the pair's first line.
TEST_F(FrameLoopTest, LineEndRecordsOneSamplePerLineAndEndsTheFrameAt320) {
  const struct {
    int line;         // the pair's first line
    int32_t counter;  // where in the pair the OUT comes (T-states to the pair's end)
    uint8_t level;
  } outs[] = {
      {100, kTStatesPerLine + 1, 0x00},  // the first line's last T-state
      {200, kTStatesPerLine, 0x80},      // the second line's first
      {250, 300, 0x00}, {250, 100, 0x80},
  };
  int32_t counter = -3;
  g.speakerLevel = 0x80;
  startLines(g);
  for (int line = 0; line < 318; line += 2) {
    for (const auto& o : outs)
      if (o.line == line) speakerOut(o.level, o.counter);
    ASSERT_FALSE(lineEnd(counter)) << line;
  }
  EXPECT_TRUE(lineEnd(counter));
  EXPECT_EQ(counter, -3 + 160 * kTStatesPerLinePair);
  EXPECT_GE(g.samplePosition, 320);
  const uint8_t* samples = test::writeBuffer();
  std::string levels;
  for (int i : {0, 99, 100, 101, 199, 200, 201, 249, 250, 251, 319}) levels += samples[i] ? '1' : '0';
  EXPECT_EQ(levels, "11000011011");
  // After HALT the line end stores nothing more and still adds its pair. In
  // the pair's first line the rest is silent from it; in the second the
  // first keeps the level its end had.
  for (const int32_t at : {300, 100}) {
    g.speakerLevel = 0x80;
    startLines(g);
    for (int i = 0; i < 10; i += 2) lineEnd(counter);
    std::memset(test::writeBuffer() + 10, 0xAA, 320 - 10);
    silenceRestOfFrame(at);
    EXPECT_EQ(g.samplePosition, 320);
    EXPECT_EQ(samples[9], 0x80);
    EXPECT_EQ(samples[10], at > kTStatesPerLine ? 0 : 0x80) << at;
    for (int i = 11; i < 320; ++i) ASSERT_EQ(samples[i], 0) << i;
    counter = 0;
    EXPECT_TRUE(lineEnd(counter));
    EXPECT_EQ(counter, kTStatesPerLinePair);
    EXPECT_EQ(samples[319], 0);
    EXPECT_EQ(*gba::host::bytes(kSampleBuffer1 + 320, 1), 0);  // never beyond the 320th
  }
}

TEST_F(FrameLoopTest, FrameskipDrawsFourMinusNOfEveryFourFramesAndTheFlashRunsOn) {
  for (uint8_t skip = 0; skip < 4; ++skip) {
    g.frameskip = skip;
    g.frameCounter = 0;
    int drawn = 0;
    for (int frame = 1; frame <= 8; ++frame) {
      test::poke(0x4000, static_cast<uint8_t>(frame));  // top-left cell changes every frame
      test::poke(0x5800, 0xB8);
      frameEndWork();
      EXPECT_EQ(g.frameCounter, frame);
      const bool expectDrawn = (frame & 3) >= skip;
      const uint32_t row = test::tileWord(0, 0);
      // Flash phase 0 here (counter below 16): ink black (8) on white (7).
      uint32_t expected = 0;
      for (int x = 0; x < 8; ++x) expected |= ((frame >> (7 - x)) & 1 ? 8u : 7u) << (4 * x);
      if (expectDrawn) {
        EXPECT_EQ(row, expected) << "frameskip " << int(skip) << " frame " << frame;
        ++drawn;
      } else {
        EXPECT_NE(row, expected) << "frameskip " << int(skip) << " frame " << frame;
      }
    }
    EXPECT_EQ(drawn, 2 * (4 - skip));
  }
  // Counter 15 -> 16 switches the phase: the flashing cell is inverted.
  g.frameskip = 0;
  g.frameCounter = 15;
  test::poke(0x4000, 0xFF);
  frameEndWork();
  EXPECT_EQ(test::tileWord(0, 0), 0x77777777u);
}

// Auto: a frame whose tick came before it ended costs the next draw, never
// more than three in a row; unthrottled every frame is drawn.
TEST_F(FrameLoopTest, AutoSkipsTheDrawAfterALateFrameAtMostThreeInARow) {
  g.frameskip = kFrameskipAuto;
  const char* const late = "0101111100";
  const char* const drawn = "DDSDSSSDSD";
  for (uint8_t throttle : {1, 0}) {
    g.throttle = throttle;
    g.drawsSkipped = 0;
    std::string seen;
    for (int frame = 0; late[frame]; ++frame) {
      const uint8_t before = g.drawCounter;
      if (late[frame] == '1') g.frameTick = 0xFF;  // the tick came during the frame
      frameEndWork();
      seen += g.drawCounter != before ? 'D' : 'S';
    }
    EXPECT_EQ(seen, throttle ? drawn : "DDDDDDDDDD") << "throttle " << int(throttle);
  }
}

TEST_F(FrameLoopTest, ThrottleWaitsForTheTickAndTheFrontEndAlwaysDoes) {
  const struct { uint8_t throttle, mode; int waits; } cases[] = {
      {0, kModeRunning, 0}, {1, kModeRunning, 1}, {0, kModeIntro, 1}, {0, kModeSelector, 1},
  };
  for (const auto& c : cases) {
    g.throttle = c.throttle;
    g.frontEndMode = c.mode;
    g.samplePosition = 320;
    ticks = 0;
    frameEndWork();
    EXPECT_EQ(ticks, c.waits) << "throttle " << int(c.throttle) << " mode " << int(c.mode);
    EXPECT_EQ(g.samplePosition, kFirstPairPosition);
    EXPECT_EQ(g.frameTick, 0);
  }
  // A tick already there is not waited for again.
  g.throttle = 1;
  g.frontEndMode = kModeRunning;
  g.frameTick = 0xFF;
  ticks = 0;
  frameEndWork();
  EXPECT_EQ(ticks, 0);
}

TEST_F(FrameLoopTest, SelectAndStartTogetherOpenTheMenuOnlyWhileRunning) {
  using namespace gba;
  const struct { uint16_t held; uint8_t mode; uint8_t after; } cases[] = {
      {KEY_SELECT, kModeRunning, kModeRunning},
      {KEY_START, kModeRunning, kModeRunning},
      {KEY_SELECT | KEY_START, kModeRunning, kModeMenuOpening},
      {KEY_SELECT | KEY_START | KEY_A, kModeRunning, kModeMenuOpening},
      {KEY_SELECT | KEY_START, kModeIntro, kModeIntro},
  };
  std::vector<uint8_t> handled;
  test::frontEndHandler = [&](uint8_t mode) { handled.push_back(mode); };
  for (const auto& c : cases) {
    host::setKeyInput(static_cast<uint16_t>(0x03FF & ~c.held));
    g.frontEndMode = c.mode;
    handled.clear();
    frameEndWork();
    EXPECT_EQ(g.frontEndMode, c.after) << std::hex << c.held;
    // The menu starts opening from the next frame end on, not this one.
    EXPECT_EQ(handled.size(), c.mode == kModeRunning ? 0u : 1u);
  }
}

TEST_F(FrameLoopTest, PausedMenuKeepsDrawingSilentlyUntilItHasClosed) {
  g.pauseOnMenu = 1;
  g.frontEndMode = kModeMenu;
  uint8_t* samples = test::writeBuffer();
  std::memset(samples, 0x80, 320);
  int served = 0;
  test::frontEndHandler = [&](uint8_t mode) {
    EXPECT_EQ(mode, served < 3 ? kModeMenu : kModeMenuClosing);
    if (++served == 3) g.frontEndMode = kModeMenuClosing;
    if (served == 5) g.frontEndMode = kModeRunning;
  };
  frameEndWork();
  EXPECT_EQ(served, 5);
  EXPECT_EQ(g.frameCounter, 6);  // five served frames and the one that returns
  EXPECT_EQ(ticks, 5);  // the last frame runs the game again, unthrottled
  for (int i = 0; i < 320; ++i) ASSERT_EQ(test::writeBuffer()[i], 0) << i;

  // Not paused: one frame, back to the core, the game's sound left alone.
  g.pauseOnMenu = 0;
  g.frontEndMode = kModeMenu;
  served = 0;
  std::memset(gba::host::bytes(kSampleBuffer0, 320), 0x80, 320);
  std::memset(gba::host::bytes(kSampleBuffer1, 320), 0x80, 320);
  test::frontEndHandler = [&](uint8_t) { ++served; };
  frameEndWork();
  EXPECT_EQ(served, 1);
  EXPECT_EQ(test::writeBuffer()[0], 0x80);
}

TEST_F(FrameLoopTest, TickInterruptPlaysTheWriteBufferAndRestartsDma1) {
  using namespace gba;
  host::setPendingInterrupts(IRQ_TIMER1 | IRQ_VBLANK);
  REG_DMA1CNT_H = DMA_SOUND_FIFO;
  frameTickInterrupt();
  EXPECT_EQ(g.frameTick, 0xFF);
  EXPECT_EQ(g.playBuffer, kSampleBuffer1);
  EXPECT_EQ(g.writeBuffer, kSampleBuffer1) << "a late frame writes on into the buffer now played";
  startSampleBuffer();
  EXPECT_EQ(g.writeBuffer, kSampleBuffer0) << "the next frame writes the other";
  EXPECT_EQ(host::io32(REG_DMA1SAD.address), kSampleBuffer1);
  EXPECT_EQ(host::io16(REG_DMA1CNT_H.address), 0xB640);
  EXPECT_EQ(host::io16(REG_IF.address), IRQ_TIMER1 | IRQ_VBLANK);  // written back: acknowledged

  // Another source alone: nothing but the acknowledgement.
  g.frameTick = 0;
  host::setPendingInterrupts(IRQ_VBLANK);
  frameTickInterrupt();
  EXPECT_EQ(g.frameTick, 0);
  EXPECT_EQ(g.playBuffer, kSampleBuffer1);
}

// A frame still running when its tick comes: the tick plays what it has
// written so far, and the rest of its samples go into that same buffer
// (ahead of the playback), none into the one the next frame writes.
TEST_F(FrameLoopTest, ALateFramesSamplesAllReachTheBufferPlayed) {
  int32_t counter = 0;
  for (int line = 0; line < 320; line += 2) {
    speakerOut(line & 0x80 ? 0x80 : 0, kTStatesPerLinePair);
    if (line == 200) {
      gba::host::setPendingInterrupts(gba::IRQ_TIMER1);
      frameTickInterrupt();
    }
    lineEnd(counter);
  }
  const uint8_t* played = gba::host::bytes(g.playBuffer, 320);
  for (int line = 0; line < 320; ++line) ASSERT_EQ(played[line], line & 0x80 ? 0x80 : 0) << line;
  frameEndWork();  // the tick already came: no wait
  EXPECT_NE(g.writeBuffer, g.playBuffer) << "the next frame writes the other buffer";
}

TEST_F(FrameLoopTest, AudioSettingSwitchesOnlyTheMasterEnable) {
  g.audioEnabled = 1;
  applyAudioSetting();
  EXPECT_EQ(gba::host::io16(gba::REG_SOUNDCNT_X.address), 0x80);
  g.audioEnabled = 0;
  applyAudioSetting();
  EXPECT_EQ(gba::host::io16(gba::REG_SOUNDCNT_X.address), 0);
}

// The stop waits for the keys held together, with only the keypad's
// interrupt on; everything comes back as it was after it.
TEST_F(FrameLoopTest, SleepStopsWithTheKeypadAloneToWakeIt) {
  using namespace gba;
  using host::io16;
  const uint16_t keys = KEY_L | KEY_R | KEY_SELECT;
  REG_KEYINPUT = 0x03FF;  // let go
  REG_DISPCNT = 0x1440;
  REG_SOUNDCNT_X = SOUNDCNT_X_ENABLE;
  REG_IE = IRQ_TIMER1;
  REG_IME = 1;
  int stops = 0;
  host::bios().onStop = [&] {
    ++stops;
    EXPECT_EQ(io16(REG_KEYCNT.address), keys | KEYCNT_IRQ | KEYCNT_ALL);
    EXPECT_EQ(io16(REG_IE.address), IRQ_KEYPAD);
    EXPECT_EQ(io16(REG_IME.address), 1);
    EXPECT_EQ(io16(REG_DISPCNT.address), 0x1440 | DISPCNT_FORCE_BLANK);
    EXPECT_EQ(io16(REG_SOUNDCNT_X.address), 0);
  };
  sleepUntilKeys(keys);
  host::bios().onStop = nullptr;
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(io16(REG_KEYCNT.address), 0);
  EXPECT_EQ(io16(REG_IE.address), IRQ_TIMER1);
  EXPECT_EQ(io16(REG_IME.address), 1);
  EXPECT_EQ(io16(REG_DISPCNT.address), 0x1440);
  EXPECT_EQ(io16(REG_SOUNDCNT_X.address), SOUNDCNT_X_ENABLE);
}

}  // namespace
}  // namespace tmb
