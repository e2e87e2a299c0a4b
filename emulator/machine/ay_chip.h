// The Spectrum 128's sound chip, the AY-3-8912: three square-wave tone
// channels, one noise source, a mixer, one envelope generator and a
// logarithmic volume per channel, clocked at 1.7734 MHz.
//
// The chip is rendered in software straight into the machine's sample
// buffer, one sample per line at the output rate (16,008.8 Hz), and added to
// the beeper's sample already there. A write during the frame first renders
// the samples up to its line, so a change lands where the program made it.
//
//   OUT (0xFFFD), r   select register r (A15 = 1, A14 = 1, A1 = 0)
//   IN  (0xFFFD)      read the selected register
//   OUT (0xBFFD), v   write it              (A15 = 1, A14 = 0, A1 = 0)
#ifndef TAMBERLIN_MACHINE_AY_CHIP_H
#define TAMBERLIN_MACHINE_AY_CHIP_H

#include <stddef.h>
#include <stdint.h>

#include "gba/attributes.h"
#include "system/memory_map.h"

namespace tmb {

constexpr uint32_t kAyClock = 1773400;
// GBA cycles per output sample.
constexpr uint32_t kAySampleCycles = kSampleTimerCycles;
constexpr uint32_t kGbaClock = 16777216;

// The 128's partial decoding of the chip's two ports.
inline bool isAyPort(uint32_t port) { return (port & 0x8002) == 0x8000; }
inline bool isAySelectPort(uint32_t port) { return (port & 0xC002) == 0xC000; }

enum : uint8_t {
  kAyTonePeriodA = 0,  // fine 0-1, coarse 0-15 (0 and 1: A, 2 and 3: B, 4 and 5: C)
  kAyNoisePeriod = 6,
  kAyMixer = 7,  // bits 0-2 tone off, 3-5 noise off (A, B, C), 6 port A is an output
  kAyVolumeA = 8,  // bits 0-3 level, bit 4 the envelope instead
  kAyEnvelopePeriodFine = 11,
  kAyEnvelopePeriodCoarse = 12,
  kAyEnvelopeShape = 13,
  kAyPortA = 14,
  kAyPortB = 15,
  kAyRegisterCount = 16,
};

// The chip's state. The render loop reads the steps with one block load,
// then indexes the amplitude rows by the envelope's step, so the two sit
// together in this order.
// Bits each register keeps; the rest read as 0.
inline constexpr uint8_t kAyRegisterMask[kAyRegisterCount] = {0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF,
                                                              0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF};

struct AyChip {
  // Phase steps per output sample; a phase's top bit is the output.
  uint32_t toneStep[3];
  uint32_t noiseStep;  // the shift register moves when this phase wraps
  uint32_t envelopeStep;  // 32 envelope steps per wrap
  // Each channel's amplitude at each of the 32 envelope steps, four to a
  // word: rows A, B, C while the noise output is 1, then A, B, C while it is
  // 0. A channel off the envelope has a flat row; a channel gated by noise
  // has a zero row in the second set.
  uint32_t amplitude[6][8];
  uint32_t tonePhase[3];
  uint32_t noisePhase;
  uint32_t envelopePhase;
  uint32_t noise;  // the 17-bit shift register in bits 31-15, in the form ayNoiseShift steps
  uint32_t envelopeRow[8];  // the envelope's amplitude at each step, four to a word
  uint8_t reg[kAyRegisterCount];
  uint8_t selected;
  uint8_t envelopeHeld;  // a holding shape has ended its first cycle
  uint8_t halved;  // bit c: channel c's tone is on but too high to sample, its rows at half level
  uint8_t readValue;  // what a read gives now (ayReadOf), kept at every change for the core's IN
  uint32_t position;  // the next sample of this frame to render
  uint32_t envelopeInverse;  // 0xFFFFFFFF / envelopeStep (0 while it is 0): samples to the next step
};
static_assert(offsetof(AyChip, amplitude) == offsetof(AyChip, toneStep) + 20, "the loop's block load");

// The shift register's step. The chip's register (bit 0 out, bit 0 XOR bit 3
// in at bit 16 as it shifts down) is kept in its Galois form, which gives
// the same output bits for two ARM instructions a step instead of four:
// bit 31 is the output; it shifts out to the left and, when it was 1, flips
// the two feedback taps (the x^3 and 1 of x^17 + x^3 + 1).
constexpr uint32_t kAyNoiseFeedback = (1u << 15) | (1u << 18);
constexpr uint32_t kAyNoiseSeed = 0x80020000;  // the register's power-on value, 1, in this form
inline uint32_t ayNoiseShift(uint32_t noise) {
  return (noise << 1) ^ (static_cast<int32_t>(noise) < 0 ? kAyNoiseFeedback : 0);
}

// The chip's output amplitude for volume level 0-15, 3 dB a level from 42
// at level 15, on a scale where three channels at full level sum to 126, so
// the beeper's -128 plus the chip never leaves a signed byte. The faintest
// levels round up to 1: no audible level is lost to the byte's resolution.
inline constexpr uint8_t kAyLevelAmplitude[16] = {0, 1, 1, 1, 1, 1, 2, 3, 4, 5, 7, 11, 15, 21, 30, 42};
constexpr uint8_t ayLevelAmplitude(uint32_t level) { return kAyLevelAmplitude[level & 15]; }

// The chip's code lives in the cartridge ROM (only its two inner loops run
// from IWRAM), so every entry is a long call: the core's port handlers in
// IWRAM call these.

// Power-on: all registers 0, register 0 selected, the noise register seeded.
TMB_LONG_CALL void ayReset(AyChip& chip);
// What a read of the chip returns: the selected register with its unused
// bits clear; 0xFF while no register is selected.
inline uint8_t ayReadOf(const AyChip& chip) {
  if (chip.selected >= kAyRegisterCount) return 0xFF;
  // Port A reads its input lines, pulled high, unless it is an output.
  if (chip.selected == kAyPortA && !(chip.reg[kAyMixer] & 0x40)) return 0xFF;
  return chip.reg[chip.selected];
}
inline void aySelect(AyChip& chip, uint8_t value) {
  chip.selected = value;
  chip.readValue = ayReadOf(chip);
}
TMB_LONG_CALL uint8_t ayRead(const AyChip& chip);
// A write to the selected register at output sample `sample` of the frame
// (at most the buffer's length): renders up to that sample into `samples`
// first, unless the write changes nothing (players rewrite every register
// each frame).
TMB_LONG_CALL void ayWrite(AyChip& chip, uint8_t value, uint8_t* samples, uint32_t sample);
// Sets every register at once (a snapshot's), with no rendering.
TMB_LONG_CALL void ayLoad(AyChip& chip, const uint8_t registers[kAyRegisterCount], uint8_t selected);
// Adds the chip's output to samples [position, sample) of the frame's buffer.
TMB_LONG_CALL void ayRenderTo(AyChip& chip, uint8_t* samples, uint32_t sample);
// The frame's end: renders the rest of its `count` samples; the next frame
// starts at sample 0.
TMB_LONG_CALL void ayEndFrame(AyChip& chip, uint8_t* samples, uint32_t count);

}  // namespace tmb

#endif  // TAMBERLIN_MACHINE_AY_CHIP_H
