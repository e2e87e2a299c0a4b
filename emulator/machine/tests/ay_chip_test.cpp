// The sound chip rendered on the host, measured in its output: pitch,
// envelope shapes and period, noise, the mixer, read-back and timing.
#include "machine/ay_chip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gba/memory.h"
#include "machine/sound.h"
#include "system/globals.h"

namespace tmb {
namespace {

constexpr double kSampleRate = double(kGbaClock) / kAySampleCycles;
constexpr uint32_t kFrame = 320;

class AyChipTest : public ::testing::Test {
 protected:
  void SetUp() override { ayReset(chip); }
  void set(uint8_t r, uint8_t value) {
    aySelect(chip, r);
    ayWrite(chip, value, nullptr, 0);
  }
  // A read as the core makes it, from the value every change keeps; it must
  // be what the chip's registers give.
  uint8_t read() {
    EXPECT_EQ(chip.readValue, ayRead(chip)) << "the kept value, register " << int(chip.selected);
    return chip.readValue;
  }
  // `frames` frames of output over a silent beeper, as signed samples.
  std::vector<int> render(int frames) {
    std::vector<int> out;
    uint8_t buffer[kFrame];
    for (int f = 0; f < frames; ++f) {
      for (uint8_t& b : buffer) b = 0;
      ayEndFrame(chip, buffer, kFrame);
      for (uint8_t b : buffer) out.push_back(int8_t(b));
    }
    return out;
  }
  AyChip chip;
};

// Frequency from the rising edges: edges less one over the time between
// the first and the last.
double risingEdgeFrequency(const std::vector<int>& s, int threshold = 0) {
  int edges = 0;
  size_t first = 0, last = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i - 1] <= threshold && s[i] > threshold) {
      if (edges++ == 0) first = i;
      last = i;
    }
  }
  return edges < 2 ? 0 : (edges - 1) * kSampleRate / double(last - first);
}

TEST_F(AyChipTest, ReadsBackEachRegisterWithItsUnusedBitsClear) {
  const uint8_t expected[16] = {0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF,
                                0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF};
  for (uint8_t r = 0; r < 16; ++r) set(r, 0xFF);
  for (uint8_t r = 0; r < 16; ++r) {
    aySelect(chip, r);
    EXPECT_EQ(read(), expected[r]) << "register " << int(r);
  }
  // Port A reads its pulled-up input lines until the mixer makes it an output.
  set(kAyPortA, 0x12);
  set(kAyMixer, 0x3F);
  aySelect(chip, kAyPortA);
  EXPECT_EQ(read(), 0xFF);
  set(kAyMixer, 0x7F);
  aySelect(chip, kAyPortA);
  EXPECT_EQ(read(), 0x12);
  ayWrite(chip, 0x34, nullptr, 0);
  EXPECT_EQ(read(), 0x34) << "a write to the selected register";
  // A selection beyond the 16 registers reads 0xFF and takes no write.
  aySelect(chip, 0x17);
  EXPECT_EQ(read(), 0xFF);
  ayWrite(chip, 0x00, nullptr, 0);
  aySelect(chip, 7);
  EXPECT_EQ(read(), 0x7F);
  uint8_t registers[kAyRegisterCount] = {};
  registers[kAyPortA] = 0x56;
  ayLoad(chip, registers, kAyPortA);
  EXPECT_EQ(read(), 0xFF) << "a loaded state's port A, an input";
  registers[kAyMixer] = 0x40;
  ayLoad(chip, registers, kAyPortA);
  EXPECT_EQ(read(), 0x56) << "a loaded state's port A, an output";
}

TEST_F(AyChipTest, TonesKeepTheirPitchWithinOnePercent) {
  struct Case {
    uint8_t channel;
    uint16_t period;
  };
  for (const Case c : {Case{0, 14}, Case{0, 100}, Case{1, 284}, Case{2, 1000}, Case{0, 4095}}) {
    ayReset(chip);
    set(kAyMixer, uint8_t(0x3F & ~(1u << c.channel)));
    set(uint8_t(2 * c.channel), uint8_t(c.period));
    set(uint8_t(2 * c.channel + 1), uint8_t(c.period >> 8));
    set(uint8_t(kAyVolumeA + c.channel), 15);
    const std::vector<int> s = render(150);
    const double expected = kAyClock / (16.0 * c.period);
    EXPECT_NEAR(risingEdgeFrequency(s), expected, expected * 0.01) << "channel " << int(c.channel) << " period " << c.period;
    int high = 0;
    for (int v : s) high += v == 42;
    EXPECT_NEAR(high / double(s.size()), 0.5, 0.02) << "square: half the time at full level";
  }
}

TEST_F(AyChipTest, RenderingInPiecesGivesTheSameSamplesAsOneRun) {
  auto play = [](AyChip& chip, std::vector<uint32_t> cuts) {
    ayReset(chip);
    const uint8_t regs[16] = {0x40, 0x01, 0x77, 0x00, 0x35, 0x02, 0x05, 0x30, 0x0F, 0x10, 0x0A, 0x20, 0x00, 0x0E, 0, 0};
    ayLoad(chip, regs, 0);
    std::vector<uint8_t> out(kFrame * 4, 0);
    for (int f = 0; f < 4; ++f) {
      for (uint32_t cut : cuts) ayRenderTo(chip, &out[f * kFrame], cut);
      ayEndFrame(chip, &out[f * kFrame], kFrame);
    }
    return out;
  };
  AyChip a, b;
  EXPECT_EQ(play(a, {}), play(b, {1, 2, 3, 50, 51, 200, 319}));
}

// While no channel hears the noise, a volume write fills only the rows the
// loops read then. Once the mixer lets the noise in on A, C (its tone and
// noise off) must still sound its level whatever the noise's output.
TEST_F(AyChipTest, VolumesWrittenWithTheNoiseOffHoldOnceTheMixerLetsItIn) {
  set(kAyNoisePeriod, 3);
  set(kAyMixer, 0x3F);  // everything off
  for (uint8_t level : {15, 4, 9}) set(kAyVolumeA, level);
  set(kAyVolumeA + 2, 15);
  set(kAyMixer, 0x3F & ~0x08);  // the noise on A
  const int c = ayLevelAmplitude(15), a = ayLevelAmplitude(9);
  int withNoise = 0;
  for (int s : render(2)) {
    ASSERT_TRUE(s == c || s == c + a) << s;
    withNoise += s == c + a;
  }
  EXPECT_GT(withNoise, 0) << "the noise is heard on A";
}

TEST_F(AyChipTest, LowTonePeriodsGiveHalfTheLevelNotAnAliasedTone) {
  set(kAyMixer, 0x3E);
  set(kAyTonePeriodA, 5);
  set(kAyVolumeA, 15);
  for (int v : render(2)) ASSERT_EQ(v, 21);
  // Back to a period it can sample: the full square again.
  set(kAyTonePeriodA, 100);
  const std::vector<int> s = render(2);
  EXPECT_EQ(*std::min_element(s.begin(), s.end()), 0);
  EXPECT_EQ(*std::max_element(s.begin(), s.end()), 42);
}

TEST_F(AyChipTest, AllSixteenEnvelopeShapes) {
  // The level through three segments of 16 steps: D falls 15 to 0, A rises
  // 0 to 15, L stays 0, H stays 15.
  const char* kSegments[16] = {"DLL", "DLL", "DLL", "DLL", "ALL", "ALL", "ALL", "ALL",
                               "DDD", "DLL", "DAD", "DHH", "AAA", "AHH", "ADA", "ALL"};
  const uint16_t envelopePeriod = 1000;  // a step lasts 16,000 chip clocks
  const double stepSamples = 16.0 * envelopePeriod * kSampleRate / kAyClock;
  for (uint8_t shape = 0; shape < 16; ++shape) {
    ayReset(chip);
    set(kAyMixer, 0x3F);  // tone and noise off: the channel shows its level
    set(kAyVolumeA, 0x10);
    set(kAyEnvelopePeriodFine, uint8_t(envelopePeriod));
    set(kAyEnvelopePeriodCoarse, uint8_t(envelopePeriod >> 8));
    set(kAyEnvelopeShape, shape);
    const std::vector<int> s = render(int(64 * stepSamples / kFrame) + 1);
    for (int step = 0; step < 48; ++step) {
      const char segment = kSegments[shape][step / 16];
      const int position = step % 16;
      const int level = segment == 'D' ? 15 - position : segment == 'A' ? position : segment == 'H' ? 15 : 0;
      const size_t at = size_t((step + 0.5) * stepSamples);
      ASSERT_EQ(s[at], ayLevelAmplitude(level)) << "shape " << int(shape) << " step " << step;
    }
  }
}

TEST_F(AyChipTest, HoldingShapesHoldAtTheFastestEnvelopeToo) {
  for (const uint8_t shape : {9, 11, 13, 15}) {
    ayReset(chip);
    set(kAyMixer, 0x3F);
    set(kAyVolumeA, 0x10);
    set(kAyEnvelopePeriodFine, 1);  // about seven steps a sample
    set(kAyEnvelopeShape, shape);
    const std::vector<int> s = render(3);
    const int held = (shape == 11 || shape == 13) ? 42 : 0;
    for (size_t i = 5; i < s.size(); ++i) ASSERT_EQ(s[i], held) << "shape " << int(shape) << " sample " << i;
  }
}

TEST_F(AyChipTest, EnvelopePeriodAndRestartOnAShapeWrite) {
  set(kAyMixer, 0x3F);
  set(kAyVolumeA, 0x10);
  set(kAyEnvelopePeriodFine, 50);
  set(kAyEnvelopeShape, 12);  // //// rises and starts again every 16 steps
  const std::vector<int> s = render(100);
  // A rising saw crosses the middle once a cycle.
  const double expected = kAyClock / (256.0 * 50);
  EXPECT_NEAR(risingEdgeFrequency(s, 10), expected, expected * 0.01);

  // Written again mid-frame, the shape starts over from its first step.
  uint8_t buffer[kFrame] = {};
  aySelect(chip, kAyEnvelopeShape);
  ayWrite(chip, 13, buffer, 100);  // /‾‾‾ from level 0
  ayEndFrame(chip, buffer, kFrame);
  EXPECT_EQ(buffer[100], ayLevelAmplitude(0));
  EXPECT_EQ(buffer[319], ayLevelAmplitude(15));
}

TEST_F(AyChipTest, NoiseRegisterIsTheSeventeenBitShiftRegister) {
  // The plain form from power-on: bit 0 out, bit 0 XOR bit 3 in at bit 16 as
  // it shifts down. The chip's form must give the same bits out, step for step.
  uint32_t plain = 1, noise = chip.noise;
  uint32_t period = 0;
  do {
    ASSERT_EQ(noise >> 31, plain & 1) << "step " << period;
    ASSERT_EQ(noise & 0x7FFF, 0u);
    plain = (plain >> 1) | (((plain ^ (plain >> 3)) & 1) << 16);
    noise = ayNoiseShift(noise);
    ++period;
  } while (plain != 1 && period < 200000);
  EXPECT_EQ(period, 131071u);
  EXPECT_EQ(noise, chip.noise) << "the same cycle";
}

TEST_F(AyChipTest, NoiseIsPresentOnItsChannelsAndFasterForShorterPeriods) {
  auto changes = [&](uint8_t noisePeriod) {
    ayReset(chip);
    set(kAyMixer, 0x37);  // noise on A only, every tone off
    set(kAyNoisePeriod, noisePeriod);
    set(kAyVolumeA, 15);
    const std::vector<int> s = render(50);
    int n = 0, high = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      EXPECT_TRUE(s[i] == 0 || s[i] == 42) << i;
      high += s[i] == 42;
      n += i && s[i] != s[i - 1];
    }
    EXPECT_NEAR(high / double(s.size()), 0.5, 0.05) << "period " << int(noisePeriod);
    return n;
  };
  const int slow = changes(31), fast = changes(8);
  // The register moves at clock / (16 period); its output changes on half the moves.
  const double moves = 50 * kFrame / kSampleRate * kAyClock / (16.0 * 31);
  EXPECT_NEAR(slow, moves / 2, moves * 0.05);
  EXPECT_GT(fast, 3 * slow);
}

TEST_F(AyChipTest, MixerWithEverythingOffHoldsTheLevelSteady) {
  const uint8_t volumes[][3] = {{0, 0, 0}, {15, 15, 15}, {15, 0, 8}};
  for (const auto& v : volumes) {
    ayReset(chip);
    set(kAyMixer, 0x3F);
    set(kAyTonePeriodA, 100);
    set(kAyNoisePeriod, 3);
    for (uint8_t c = 0; c < 3; ++c) set(uint8_t(kAyVolumeA + c), v[c]);
    const int level = ayLevelAmplitude(v[0]) + ayLevelAmplitude(v[1]) + ayLevelAmplitude(v[2]);
    for (int s : render(3)) ASSERT_EQ(s, level);
  }
  // Tones on at level 0 are silent too.
  ayReset(chip);
  set(kAyTonePeriodA, 100);
  for (int s : render(3)) ASSERT_EQ(s, 0);
}

TEST_F(AyChipTest, WriteLandsAtItsSampleAndAddsToTheBeeper) {
  set(kAyMixer, 0x3F);
  set(kAyVolumeA, 15);
  uint8_t buffer[kFrame];
  for (uint32_t i = 0; i < kFrame; ++i) buffer[i] = i < 200 ? 0x80 : 0x00;  // the beeper's two levels
  aySelect(chip, kAyVolumeA);
  ayWrite(chip, 0, buffer, 100);
  ayWrite(chip, 14, buffer, 250);
  ayEndFrame(chip, buffer, kFrame);
  EXPECT_EQ(int8_t(buffer[0]), -128 + 42);
  EXPECT_EQ(int8_t(buffer[99]), -128 + 42);
  EXPECT_EQ(int8_t(buffer[100]), -128);
  EXPECT_EQ(int8_t(buffer[249]), 0);
  EXPECT_EQ(int8_t(buffer[250]), 30);
  // The next frame starts from its first sample.
  EXPECT_EQ(chip.position, 0u);
}

// "AY Stereo": each channel on its side or both, the beeper on both, and
// the chip moving on as one mono frame would.
TEST_F(AyChipTest, StereoPutsEachChannelOnItsSidesAndTheBeeperOnBoth) {
  GlobalsBlock& g = globals();
  struct Case {
    uint8_t mode, channel;
    bool left, right;
  } cases[] = {
      {1, 0, true, false}, {1, 1, true, true}, {1, 2, false, true},  // ABC
      {2, 0, true, false}, {2, 1, false, true}, {2, 2, true, true},  // ACB
      {0, 2, true, false},                                            // Mono: the right side is not written
  };
  uint8_t* left = gba::at<uint8_t>(kSampleBuffer0);
  uint8_t* right = left + kRightSideDistance;
  for (const Case& c : cases) {
    ayReset(chip);
    g.ayActive = 1;
    g.ayStereo = c.mode;
    set(kAyMixer, 0x3F);  // no tone, no noise: each channel's level stands
    set(static_cast<uint8_t>(kAyVolumeA + c.channel), 15);
    for (uint32_t i = 0; i < kFrame; ++i) {
      left[i] = 0x80;  // the beeper low
      right[i] = 0x80;
    }
    ayEndFrame(chip, left, kFrame);
    for (uint32_t i : {0u, kFrame - 1}) {
      EXPECT_EQ(int8_t(left[i]), -128 + (c.left ? 42 : 0)) << int(c.mode) << " channel " << int(c.channel);
      EXPECT_EQ(int8_t(right[i]), -128 + (c.right ? 42 : 0)) << int(c.mode) << " channel " << int(c.channel);
    }
  }
  // Tones and noise on all three: the phases after a stereo frame are a mono frame's.
  AyChip mono;
  for (uint8_t mode : {0, 1}) {
    ayReset(chip);
    g.ayStereo = mode;
    set(kAyMixer, 0x30);
    for (uint8_t r = 0; r < 6; r += 2) set(r, static_cast<uint8_t>(37 + 11 * r));
    set(kAyNoisePeriod, 5);
    for (uint8_t c = 0; c < 3; ++c) set(static_cast<uint8_t>(kAyVolumeA + c), 0x10);  // the envelope
    set(kAyEnvelopePeriodFine, 40);
    set(kAyEnvelopeShape, 10);
    for (int frame = 0; frame < 3; ++frame) ayEndFrame(chip, left, kFrame);
    if (mode == 0) {
      mono = chip;
      continue;
    }
    for (uint32_t c = 0; c < 3; ++c) EXPECT_EQ(chip.tonePhase[c], mono.tonePhase[c]) << "tone " << c;
    EXPECT_EQ(chip.noisePhase, mono.noisePhase);
    EXPECT_EQ(chip.noise, mono.noise);
    EXPECT_EQ(chip.envelopePhase, mono.envelopePhase);
    EXPECT_EQ(std::memcmp(chip.amplitude, mono.amplitude, sizeof chip.amplitude), 0) << "the rows given back";
  }
  g.ayStereo = 0;
  g.ayActive = 0;
}

TEST(AyLevels, FallThreeDecibelsALevel) {
  EXPECT_EQ(ayLevelAmplitude(0), 0);
  EXPECT_EQ(ayLevelAmplitude(15), 42);
  for (uint32_t level = 1; level < 16; ++level) EXPECT_LE(ayLevelAmplitude(level - 1), ayLevelAmplitude(level));
  for (uint32_t level = 12; level < 16; ++level)
    EXPECT_NEAR(20 * std::log10(double(ayLevelAmplitude(level)) / ayLevelAmplitude(level - 1)), 3.0, 0.8) << level;
}

}  // namespace
}  // namespace tmb
