// The music the sound chip's GBA benchmark plays, shared with the host test
// that checks the GBA's ARM loop sample for sample against the host's.
#ifndef TAMBERLIN_MACHINE_BENCH_AY_BENCH_SCRIPT_H
#define TAMBERLIN_MACHINE_BENCH_AY_BENCH_SCRIPT_H

#include <stdint.h>

#include "machine/ay_chip.h"

namespace tmb::aybench {

constexpr uint32_t kSamples = 320;

enum Scenario : uint32_t {
  kTonesSteady,     // three tones, registers left alone
  kTonesPlayer,     // three tones, all 14 registers written at the frame's start
  kEverything,      // tones, noise on one channel, envelope on another, 14 writes
  kVolumePerLine,   // a sample player: one volume write every line
  kNoiseMix,        // noise on A and B (B's tone off), C on the envelope, noise period swept
  kEnvelopeHolds,   // tones, A on an envelope that rises and holds mid-frame, restarted at odd lines
  kEnvelopeSlow,    // A and C on a slow envelope, its period and B's volume written mid-frame
  kScenarioCount,
};

// The frame's samples before the chip's: the beeper's two levels, and with
// the tape's sound on them (EAR) the two between, which the chip's sums
// carry past the byte's top bit.
inline void beeperSamples(uint8_t* samples) {
  for (uint32_t i = 0; i < kSamples; ++i) samples[i] = static_cast<uint8_t>((i * 5) & 0xC0);
}

// One frame of a scenario into `samples` (the beeper's samples already there).
inline void playFrame(AyChip& chip, Scenario scenario, uint32_t frame, uint8_t* samples) {
  const uint8_t note = static_cast<uint8_t>(frame * 7);
  uint8_t regs[14] = {uint8_t(200 + note), 0, uint8_t(44 + note), 1, uint8_t(90 - note), 2, 12, 0x38, 15, 14, 13, 0, 0, 0xFF};
  if (scenario == kEverything) {
    regs[kAyMixer] = 0x1C;  // tones on A, B; noise on C
    regs[kAyVolumeA] = 0x10;
    regs[kAyEnvelopePeriodFine] = uint8_t(30 + (frame & 15));
  }
  // Players write the shape only to restart the envelope (0xFF: left alone).
  regs[kAyEnvelopeShape] = frame == 0 || (scenario == kEverything && (frame & 7) == 0) ? 10 : 0xFF;
  if (scenario == kTonesPlayer || scenario == kEverything || frame == 0) {
    for (uint8_t r = 0; r < 14; ++r) {
      if (regs[r] == 0xFF) continue;
      aySelect(chip, r);
      ayWrite(chip, regs[r], samples, r);  // the player's burst, one write a line
    }
  }
  if (scenario == kNoiseMix) {
    // Writes spread over the frame: runs between them of odd and even lengths, and a
    // switch from the noise loop to the tones loop and back mid-frame.
    const uint8_t writes[][3] = {{kAyMixer, 0x22, 0},       {kAyVolumeA + 2, 0x10, 0},
                                 {kAyEnvelopeShape, 14, 0}, {kAyNoisePeriod, uint8_t(frame & 31), 3},
                                 {kAyVolumeA, uint8_t(frame & 15), 37}, {kAyMixer, 0x3A, 111},
                                 {kAyMixer, 0x22, 205},     {kAyVolumeA + 1, uint8_t(15 - (frame & 7)), 206}};
    for (const auto& w : writes) {
      if (w[0] == kAyEnvelopeShape && frame % 5) continue;
      aySelect(chip, w[0]);
      ayWrite(chip, w[1], samples, w[2]);
    }
  }
  if (scenario == kEnvelopeHolds) {
    // Shape 13 rises for 16 steps of 12 periods (about 28 samples) and holds at 15.
    const uint8_t writes[][3] = {{kAyVolumeA, 0x10, 1}, {kAyEnvelopePeriodFine, 12, 2},
                                 {kAyEnvelopeShape, 13, uint8_t(3 + 2 * (frame & 7))}, {kAyVolumeA + 1, 9, 150}};
    for (const auto& w : writes) {
      aySelect(chip, w[0]);
      ayWrite(chip, w[1], samples, w[2]);
    }
  }
  if (scenario == kEnvelopeSlow) {
    // Triangles of 16 to 150 samples a step, a new period at an odd line and
    // the shape restarted every fourth frame: steps that end anywhere in a word.
    const uint16_t period = static_cast<uint16_t>(111 + (frame * 97) % 900);
    const uint8_t writes[][3] = {{kAyVolumeA, 0x10, 1},
                                 {kAyVolumeA + 2, 0x10, 2},
                                 {kAyEnvelopePeriodFine, uint8_t(period), uint8_t(5 + (frame & 7))},
                                 {kAyEnvelopePeriodCoarse, uint8_t(period >> 8), uint8_t(5 + (frame & 7))},
                                 {kAyEnvelopeShape, 14, uint8_t(frame % 4 ? 0 : 77)},
                                 {kAyVolumeA + 1, uint8_t(frame & 15), 203}};
    for (const auto& w : writes) {
      if (w[0] == kAyEnvelopeShape && w[2] == 0) continue;
      aySelect(chip, w[0]);
      ayWrite(chip, w[1], samples, w[2]);
    }
  }
  if (scenario == kVolumePerLine) {
    aySelect(chip, kAyVolumeA + 2);
    for (uint32_t line = 0; line < kSamples; ++line) ayWrite(chip, uint8_t((line + frame) & 15), samples, line);
  }
  ayEndFrame(chip, samples, kSamples);
}

// FNV-1a over the frames' samples.
inline uint32_t hashSamples(uint32_t hash, const uint8_t* samples) {
  for (uint32_t i = 0; i < kSamples; ++i) hash = (hash ^ samples[i]) * 16777619u;
  return hash;
}
constexpr uint32_t kHashStart = 2166136261u;

}  // namespace tmb::aybench

#endif  // TAMBERLIN_MACHINE_BENCH_AY_BENCH_SCRIPT_H
