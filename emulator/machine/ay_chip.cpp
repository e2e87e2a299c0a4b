#include "machine/ay_chip.h"

#include "machine/gba_pointer.h"
#include "machine/sound.h"
#include "system/globals.h"

namespace tmb {

namespace {

// Phase steps per output sample. A tone period p toggles the output every
// 8p chip clocks (f = clock / 16p), the noise register moves every 16p, and
// an envelope step lasts 16p: with 2^32 a tone or noise cycle and 2^27 an
// envelope step, each step is a constant over p. The tone's constant is 8
// times too large for a word, so it is divided first and scaled after.
constexpr uint64_t kToneCycleSamples = uint64_t(16) * kAyClock * kAySampleCycles;  // * 2^32 / 2^24 / 16
constexpr uint32_t kToneConstant = uint32_t(kToneCycleSamples >> 3);
static_assert((kToneCycleSamples >> 35) == 0, "the tone constant fits a word after the scaling");
constexpr uint32_t kEnvelopeConstant = uint32_t(uint64_t(kAyClock) * kAySampleCycles / 2);  // * 2^27 / 2^24 / 16
// Below this period the tone is above half the output rate: it cannot be
// sampled, and on the chip it only lifts the channel by half its level.
constexpr uint32_t kLowestSampledTone = 14;
static_assert((uint64_t(kToneConstant / kLowestSampledTone) << 3) < 0x80000000u, "sampled tones stay below Nyquist");
static_assert((uint64_t(kToneConstant / (kLowestSampledTone - 1)) << 3) >= 0x80000000u, "and the one below does not");

// The steps of every 12-bit period, so a write costs a load instead of a
// division (16 KB of cartridge ROM). Noise periods share it; the shortest
// periods saturate, as the noise may move at most once a sample.
struct StepTable {
  uint32_t step[4096];
  constexpr StepTable() : step() {
    for (uint32_t p = 0; p < 4096; ++p) {
      const uint64_t s = uint64_t(kToneConstant / (p == 0 ? 1 : p)) << 3;
      step[p] = s > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(s);
    }
  }
};
constexpr StepTable kSteps;

constexpr uint32_t kPhaseHigh = 0x80000000;
constexpr uint32_t kBytes = 0x01010101;  // a byte times this: the byte in all four lanes

inline uint32_t period(uint32_t value) { return value == 0 ? 1 : value; }

bool holdingShape(uint32_t shape) { return shape < 8 || (shape & 1); }

// The level a holding shape keeps after its first segment.
constexpr uint32_t heldLevel(uint32_t shape) {
  if (shape < 8) return 0;
  return ((shape >> 2) ^ (shape >> 1)) & 1 ? 15 : 0;
}

// The envelope's level 0-15 in step 0-31 of its first two segments.
constexpr uint32_t envelopeLevel(uint32_t shape, uint32_t step) {
  // 0-3 fall once and 4-7 rise once, as 9 and 15 do.
  if (shape < 8) shape = shape < 4 ? 9 : 15;
  const bool attack = shape & 4, alternate = shape & 2, hold = shape & 1;
  const uint32_t segment = (step >> 4) & 1, position = step & 15;
  if (segment && hold) return heldLevel(shape);
  const bool rising = attack != (alternate && segment);
  return rising ? position : 15 - position;
}

// Every shape's row of amplitudes, four steps to a word, and after them the
// rows of the two held levels, 0 and 15.
struct EnvelopeTable {
  uint32_t row[18][8];
  constexpr EnvelopeTable() : row() {
    for (uint32_t shape = 0; shape < 18; ++shape) {
      for (uint32_t step = 0; step < 32; ++step) {
        const uint32_t level = shape < 16 ? envelopeLevel(shape, step) : (shape - 16) * 15;
        row[shape][step / 4] |= uint32_t(ayLevelAmplitude(level)) << (8 * (step % 4));
      }
    }
  }
};
constexpr EnvelopeTable kEnvelopeRows;

bool toneSampled(const AyChip& chip, uint32_t c) {
  return !(chip.reg[kAyMixer] & (1u << c)) &&
         period(chip.reg[2 * c] | (chip.reg[2 * c + 1] << 8)) >= kLowestSampledTone;
}

// While no channel listens to the noise it stands still (nobody can hear
// where it is), and the loop without it is a quarter faster.
inline bool noiseInUse(const AyChip& chip) { return (chip.reg[kAyMixer] & 0x38) != 0x38; }

// Channel c's rows at a fixed volume level, eight stores or sixteen, no
// loop. The second row (noise output 0) is read only while some channel
// listens to the noise, and a mixer write that changes that fills every row
// again: a sample player, which writes a volume every line or two with the
// noise off, then stores half as much to EWRAM.
__attribute__((always_inline)) inline void fillFlatRows(AyChip& chip, uint32_t c, uint32_t volume) {
  const uint32_t halve = (chip.halved >> c) & 1;
  const uint32_t a = (ayLevelAmplitude(volume) >> halve) * kBytes;
  uint32_t* high = chip.amplitude[c];
#pragma GCC unroll 8
  for (uint32_t i = 0; i < 8; ++i) high[i] = a;
  if (!noiseInUse(chip)) return;
  const uint32_t lowMask = (chip.reg[kAyMixer] & (8u << c)) ? 0xFFFFFFFFu : 0;  // noise off: the same row
  uint32_t* low = chip.amplitude[c + 3];
#pragma GCC unroll 8
  for (uint32_t i = 0; i < 8; ++i) low[i] = a & lowMask;
}

// Channel c's two rows from its volume register, the envelope and the mixer.
void fillRows(AyChip& chip, uint32_t c) {
  const uint8_t volume = chip.reg[kAyVolumeA + c];
  if (volume & 0x10) {
    const uint32_t halve = (chip.halved >> c) & 1;
    const uint32_t lowMask = (chip.reg[kAyMixer] & (8u << c)) ? 0xFFFFFFFFu : 0;  // noise off: the same row
    uint32_t* high = chip.amplitude[c];
    uint32_t* low = chip.amplitude[c + 3];
    for (uint32_t i = 0; i < 8; ++i) {
      const uint32_t a = (chip.envelopeRow[i] >> halve) & 0x7F7F7F7F;
      high[i] = a;
      low[i] = a & lowMask;
    }
  } else {
    fillFlatRows(chip, c, volume);
  }
}

// Channel c's step from its period and the mixer; true when its rows must follow (the
// tone went above or below what can be sampled).
bool updateTone(AyChip& chip, uint32_t c) {
  const bool sampled = toneSampled(chip, c);
  if (sampled) {
    chip.toneStep[c] = kSteps.step[chip.reg[2 * c] | (chip.reg[2 * c + 1] << 8)];
  } else {
    // Off or unsampled: the channel's gate stays open.
    chip.toneStep[c] = 0;
    chip.tonePhase[c] |= kPhaseHigh;
  }
  const uint8_t halved = (!sampled && !(chip.reg[kAyMixer] & (1u << c))) ? 1 : 0;
  const bool changed = ((chip.halved >> c) & 1) != halved;
  chip.halved = static_cast<uint8_t>((chip.halved & ~(1u << c)) | (halved << c));
  return changed;
}

// Faster than the output rate, the noise moves once a sample: as white.
void updateNoise(AyChip& chip) { chip.noiseStep = kSteps.step[chip.reg[kAyNoisePeriod]]; }

void updateEnvelopeStep(AyChip& chip) {
  const uint32_t p = period(chip.reg[kAyEnvelopePeriodFine] | (chip.reg[kAyEnvelopePeriodCoarse] << 8));
  // The table's steps are 32 envelope steps' worth where they do not saturate.
  static_assert(kEnvelopeConstant == (kToneCycleSamples >> 5), "one constant for both");
  chip.envelopeStep = chip.envelopeHeld ? 0 : (p >= 7 && p < 4096) ? kSteps.step[p] >> 5 : kEnvelopeConstant / p;
  chip.envelopeInverse = chip.envelopeStep != 0 ? 0xFFFFFFFFu / chip.envelopeStep : 0;
}

// The envelope's row for its shape (or its held level), and the rows of the
// channels that follow it.
void updateEnvelope(AyChip& chip) {
  const uint32_t shape = chip.reg[kAyEnvelopeShape];
  const uint32_t* row = kEnvelopeRows.row[chip.envelopeHeld ? 16 + heldLevel(shape) / 15 : shape];
  for (uint32_t i = 0; i < 8; ++i) chip.envelopeRow[i] = row[i];
  updateEnvelopeStep(chip);
  for (uint32_t c = 0; c < 3; ++c) {
    if (chip.reg[kAyVolumeA + c] & 0x10) fillRows(chip, c);
  }
}

void updateChannels(AyChip& chip) {
  for (uint32_t c = 0; c < 3; ++c) {
    updateTone(chip, c);
    fillRows(chip, c);
  }
}

void updateAll(AyChip& chip) {
  updateNoise(chip);
  updateEnvelope(chip);
  updateChannels(chip);
}

// A new value in register r, with what follows from it.
void store(AyChip& chip, uint32_t r, uint8_t value) {
  chip.reg[r] = value;
  chip.readValue = ayReadOf(chip);
  if (r < 6) {
    if (updateTone(chip, r >> 1)) fillRows(chip, r >> 1);
  } else if (r == kAyNoisePeriod) {
    updateNoise(chip);
  } else if (r == kAyMixer) {
    updateChannels(chip);
  } else if (r <= 10) {
    // A sample player's write, every line or two: no call.
    if (value & 0x10)
      fillRows(chip, r - kAyVolumeA);
    else
      fillFlatRows(chip, r - kAyVolumeA, value);
  } else if (r <= kAyEnvelopePeriodCoarse) {
    updateEnvelopeStep(chip);
  } else if (r == kAyEnvelopeShape) {
    // Any write to the shape restarts the envelope.
    chip.envelopePhase = 0;
    chip.envelopeHeld = 0;
    updateEnvelope(chip);
  }
}

// The inner loop: per sample, move the four phases and the envelope, take
// the three channels' amplitudes from the rows of the envelope's step (the
// noise output picks the set), open each by its tone's top bit and add them
// to the beeper's sample. The GBA runs the same loop written out in ARM code
// below. The chip's state lies in EWRAM, where a word costs six cycles, so
// the steps stay in registers or on the stack (IWRAM), and a channel whose
// tone is low skips its load. About 45 cycles a sample with the noise, 34
// without, half of them the four EWRAM accesses; 15 for tones at fixed
// levels, whose loop (tmbAyMixFlat) touches EWRAM twice for four samples.
#if defined(TMB_HOST) || !defined(__arm__)
void mixSamples(AyChip& chip, uint8_t* out, uint32_t count) {
  uint32_t p0 = chip.tonePhase[0], p1 = chip.tonePhase[1], p2 = chip.tonePhase[2];
  uint32_t noisePhase = chip.noisePhase, envelopePhase = chip.envelopePhase, noise = chip.noise;
  const uint8_t* rows = reinterpret_cast<const uint8_t*>(chip.amplitude[0]);
  const bool noiseHeard = noiseInUse(chip);
  for (uint8_t* end = out + count; out != end; ++out) {
    int32_t sample = static_cast<int8_t>(*out);
    if (noiseHeard) {
      const uint32_t before = noisePhase;
      noisePhase += chip.noiseStep;
      if (noisePhase < before) noise = ayNoiseShift(noise);
    }
    p0 += chip.toneStep[0];
    p1 += chip.toneStep[1];
    p2 += chip.toneStep[2];
    envelopePhase += chip.envelopeStep;
    const uint8_t* a = rows + (envelopePhase >> 27) + (noiseHeard && static_cast<int32_t>(noise) >= 0 ? 96 : 0);
    sample += a[0] & (static_cast<int32_t>(p0) >> 31);
    sample += a[32] & (static_cast<int32_t>(p1) >> 31);
    sample += a[64] & (static_cast<int32_t>(p2) >> 31);
    *out = static_cast<uint8_t>(sample);
  }
  chip.tonePhase[0] = p0;
  chip.tonePhase[1] = p1;
  chip.tonePhase[2] = p2;
  chip.noisePhase = noisePhase;
  chip.envelopePhase = envelopePhase;
  chip.noise = noise;
}
#else
static_assert(offsetof(AyChip, toneStep) == 0 && offsetof(AyChip, envelopeStep) == 16 &&
                  offsetof(AyChip, amplitude) == 20 && offsetof(AyChip, tonePhase) == 212 &&
                  offsetof(AyChip, envelopePhase) == 228 && offsetof(AyChip, noise) == 232 &&
                  kAyNoiseFeedback == 0x48000,
              "the offsets and the feedback the ARM loop uses");
extern "C" TMB_LONG_CALL void tmbAyMixSamples(AyChip* chip, uint8_t* out, uint32_t count);
extern "C" TMB_LONG_CALL void tmbAyMixTones(AyChip* chip, uint8_t* out, uint32_t count);
// `step`: the envelope's step whose amplitudes every sample hears.
extern "C" TMB_LONG_CALL void tmbAyMixFlat(AyChip* chip, uint8_t* out, uint32_t count, uint32_t step);
// Every row flat: no channel on the envelope, or the envelope holding.
inline bool rowsFlat(const AyChip& chip) {
  return chip.envelopeHeld ||
         ((chip.reg[kAyVolumeA] | chip.reg[kAyVolumeA + 1] | chip.reg[kAyVolumeA + 2]) & 0x10) == 0;
}
// An envelope that stays at least this long on a step (16 samples; a decay
// or a swell stays dozens to hundreds, a buzzing bass a few) is mixed a
// step at a time by the word loop.
constexpr uint32_t kSlowEnvelopeStep = (1u << 27) / 16;

// Samples before out's next word.
inline uint32_t headOf(const uint8_t* out) { return (0u - reinterpret_cast<uintptr_t>(out)) & 3; }

// `head` samples through the sample loop to a word, then `words` samples
// (a multiple of 4, at least 4) four to a word at the envelope's `step`;
// the envelope runs on over them.
__attribute__((always_inline)) inline void mixHeadThenWords(AyChip& chip, uint8_t* out, uint32_t head, uint32_t words,
                                                           uint32_t step) {
  tmbAyMixTones(&chip, out, head);
  tmbAyMixFlat(&chip, out + head, words, step);
  chip.envelopePhase += words * chip.envelopeStep;
}

// A channel on a slow envelope: the samples of each of its steps, in whole
// words, go through the word loop at that step's amplitudes, the rest
// through the sample loop.
__attribute__((noinline)) void mixEnvelopeSteps(AyChip& chip, uint8_t* out, uint32_t count) {
  while (count >= 8) {
    const uint32_t next = chip.envelopePhase + chip.envelopeStep;  // the next sample's phase
    // The samples that hear its step, or one fewer (the inverse rounds down).
    const uint32_t toStepEnd = (next | 0x07FFFFFF) - next;
    uint32_t left = static_cast<uint32_t>((uint64_t{toStepEnd} * chip.envelopeInverse) >> 32) + 1;
    if (left > count) left = count;
    const uint32_t head = headOf(out);
    const uint32_t words = left > head ? (left - head) & ~3u : 0;
    if (words == 0) {
      tmbAyMixTones(&chip, out, left);
      out += left;
      count -= left;
      continue;
    }
    mixHeadThenWords(chip, out, head, words, next >> 27);
    out += head + words;
    count -= head + words;
  }
  tmbAyMixTones(&chip, out, count);
}

// Tones at fixed levels, the usual case, go four samples to a word
// (tmbAyMixFlat) from the first whole word of the span to its last, and so
// do the steps of a slow envelope. A span of a few samples (a sample
// player's, one write a line) goes straight to the loop.
inline void mixSamples(AyChip& chip, uint8_t* out, uint32_t count) {
  if (noiseInUse(chip)) {
    tmbAyMixSamples(&chip, out, count);
    return;
  }
  if (count >= 8 && rowsFlat(chip)) {
    // Every row the same at each step: step 0's (the envelope runs on unheard).
    const uint32_t head = headOf(out);
    const uint32_t words = (count - head) & ~3u;
    mixHeadThenWords(chip, out, head, words, 0);
    out += head + words;
    count -= head + words;
  } else if (count >= 8 && chip.envelopeStep - 1 < kSlowEnvelopeStep) {
    mixEnvelopeSteps(chip, out, count);
    return;
  }
  tmbAyMixTones(&chip, out, count);
}
asm(R"(
        .pushsection .iwram.text.tmbAyMixSamples, "ax", %progbits
        .arm
        .balign 4
        .global tmbAyMixSamples
        .type tmbAyMixSamples, %function
@ Adds a channel's amplitude from the rows at r12 to the sum in \acc while
@ its tone is high: the flags' N is the tone phase's top bit, set by the
@ add that moved the phase where a register is free for it. A low tone
@ costs no load.
        .macro tmb_ay_channel offset, acc, tmp
        ldrmib  \tmp, [r12, #\offset]
        addmi   \acc, \acc, \tmp
        .endm
@ r0 chip, r1 out, r2 end; r3-r5 tone phases, r6 noise phase, r7 envelope
@ phase, r8 the noise register, r11 tone C's step, lr the envelope's. The
@ steps of tones A and B and of the noise wait on the stack; they come back
@ into r9, r10 and r12 each sample, which then serve as scratch.
        .macro tmb_ay_sample
        ldmia   sp, {r9, r10, r12}
        adds    r6, r6, r12              @ carry: the noise register moves
        movcss  r8, r8, lsl #1           @ carry: the bit shifted out was 1 ...
        eorcs   r8, r8, #0x48000         @ ... and flips the feedback taps
        add     r7, r7, lr
        add     r12, r0, r7, lsr #27     @ the envelope's step
        cmp     r8, #0
        addge   r12, r12, #96            @ noise output 0: the second set of rows
        add     r4, r4, r10
        ldrsb   r10, [r1]                @ the sum starts from the beeper's sample
        adds    r3, r3, r9
        tmb_ay_channel 20, r10, r9
        cmp     r4, #0
        tmb_ay_channel 52, r10, r9
        adds    r5, r5, r11
        tmb_ay_channel 84, r10, r9
        strb    r10, [r1], #1
        .endm
tmbAyMixSamples:
        cmp     r2, #0
        bxeq    lr
        push    {r4-r11, lr}
        ldmia   r0, {r9-r12, lr}
        push    {r9, r10, r12}
        add     r12, r0, #212
        ldmia   r12, {r3-r8}
        add     r2, r1, r2
1:      tmb_ay_sample
        cmp     r1, r2
        bne     1b
        add     sp, sp, #12
        add     r12, r0, #212
        stmia   r12, {r3-r8}
        pop     {r4-r11, lr}
        bx      lr
        .size tmbAyMixSamples, . - tmbAyMixSamples
        .purgem tmb_ay_sample

@ Without the noise: r3-r5 tone phases, r6 envelope phase, r7-r10 the steps.
        .global tmbAyMixTones
        .type tmbAyMixTones, %function
tmbAyMixTones:
        cmp     r2, #0
        bxeq    lr
        push    {r4-r11, lr}
        add     r2, r1, r2
        ldmia   r0, {r7-r9}
        ldr     r10, [r0, #16]
        add     r12, r0, #212
        ldmia   r12, {r3-r5}
        ldr     r6, [r0, #228]
1:      add     r6, r6, r10
        add     r12, r0, r6, lsr #27     @ the envelope's step
        ldrsb   r11, [r1]
        adds    r3, r3, r7
        tmb_ay_channel 20, r11, lr
        adds    r4, r4, r8
        tmb_ay_channel 52, r11, lr
        adds    r5, r5, r9
        tmb_ay_channel 84, r11, lr
        strb    r11, [r1], #1
        cmp     r1, r2
        bne     1b
        add     r12, r0, #212
        stmia   r12, {r3-r5}
        str     r6, [r0, #228]
        pop     {r4-r11, lr}
        bx      lr
        .size tmbAyMixTones, . - tmbAyMixTones

@ Tones at fixed levels (no noise, every row flat, or the envelope on one
@ step, r3, for the whole span): each channel's
@ amplitude stays in a register and four samples make one word. Each byte
@ of the beeper's word keeps its low seven bits, takes the three channels
@ (at most 126: no byte carries into the next) and gets its top bit back
@ after. The count is a multiple of 4, at least 4, and out a word's address.
@ r0 0x7F7F7F7F, r1 out, r2 end, r3-r5 tone steps, r6-r8 tone phases, r9-r11
@ amplitudes, r12 the sums, lr the top bits.
        .global tmbAyMixFlat
        .type tmbAyMixFlat, %function
tmbAyMixFlat:
        push    {r0, r4-r11, lr}
        add     r2, r1, r2
        add     r12, r0, r3              @ the step's byte of each row
        ldrb    r9, [r12, #20]
        ldrb    r10, [r12, #52]
        ldrb    r11, [r12, #84]
        ldmia   r0, {r3-r5}
        add     r12, r0, #212
        ldmia   r12, {r6-r8}
        mov     r0, #0x7F
        orr     r0, r0, r0, lsl #8
        orr     r0, r0, r0, lsl #16
1:      ldr     lr, [r1]
        and     r12, lr, r0
        eor     lr, lr, r12
        .irp    lane, 0, 8, 16, 24
        adds    r6, r6, r3
        addmi   r12, r12, r9, lsl #\lane
        adds    r7, r7, r4
        addmi   r12, r12, r10, lsl #\lane
        adds    r8, r8, r5
        addmi   r12, r12, r11, lsl #\lane
        .endr
        eor     r12, r12, lr
        str     r12, [r1], #4
        cmp     r1, r2
        bne     1b
        pop     {r0}
        add     r12, r0, #212
        stmia   r12, {r6-r8}
        pop     {r4-r11, lr}
        bx      lr
        .size tmbAyMixFlat, . - tmbAyMixFlat
        .purgem tmb_ay_channel
        .popsection
)");
#endif

}  // namespace

void ayReset(AyChip& chip) {
  const uint8_t zero[kAyRegisterCount] = {};
  ayLoad(chip, zero, 0);
  chip.noise = kAyNoiseSeed;
  chip.noisePhase = 0;
  for (uint32_t& p : chip.tonePhase) p = 0;
  updateAll(chip);
  chip.position = 0;
}

uint8_t ayRead(const AyChip& chip) { return ayReadOf(chip); }

void ayLoad(AyChip& chip, const uint8_t registers[kAyRegisterCount], uint8_t selected) {
  for (uint32_t r = 0; r < kAyRegisterCount; ++r) chip.reg[r] = registers[r] & kAyRegisterMask[r];
  chip.selected = selected;
  chip.readValue = ayReadOf(chip);
  chip.envelopePhase = 0;
  chip.envelopeHeld = 0;
  chip.halved = 0;
  updateAll(chip);
}

namespace {

// A channel's two rows (noise 1 and 0) silenced for one pass, and given back.
struct SilencedChannel {
  AyChip& chip;
  uint32_t channel;
  uint32_t saved[2][8];
  SilencedChannel(AyChip& c, uint32_t ch) : chip(c), channel(ch) {
    for (uint32_t set = 0; set < 2; ++set)
      for (uint32_t w = 0; w < 8; ++w) {
        saved[set][w] = chip.amplitude[3 * set + channel][w];
        chip.amplitude[3 * set + channel][w] = 0;
      }
  }
  ~SilencedChannel() {
    for (uint32_t set = 0; set < 2; ++set)
      for (uint32_t w = 0; w < 8; ++w) chip.amplitude[3 * set + channel][w] = saved[set][w];
  }
};

// "AY Stereo" (machine/sound.h): the span goes to the left buffer without
// the channel heard on the right alone, and again from the same phases to
// the right buffer (the beeper's samples copied there first) without A,
// heard on the left alone. ABC: C right, B in the middle; ACB: B right, C in
// the middle.
// What a pass moves, side by side in the chip: the tones', the noise's and
// the envelope's phases and the noise's shift register.
constexpr size_t kPhasesAt = offsetof(AyChip, tonePhase);
constexpr size_t kPhasesSize = offsetof(AyChip, noise) + sizeof(AyChip::noise) - kPhasesAt;
static_assert(kPhasesSize == 6 * sizeof(uint32_t), "the phases and the shift register in a row");

void mixStereo(AyChip& chip, uint8_t* left, uint8_t* right, uint32_t count, uint32_t mode) {
  __builtin_memcpy(right, left, count);
  void* const phases = __builtin_assume_aligned(reinterpret_cast<uint8_t*>(&chip) + kPhasesAt, 4);
  alignas(4) uint8_t start[kPhasesSize];
  __builtin_memcpy(start, phases, kPhasesSize);
  {
    const SilencedChannel rightAlone(chip, mode == 1 ? 2 : 1);
    mixSamples(chip, left, count);
  }
  __builtin_memcpy(phases, start, kPhasesSize);
  const SilencedChannel leftAlone(chip, 0);
  mixSamples(chip, right, count);
}

// The right side's buffer for a frame's sample buffer while the chip plays
// in stereo; null otherwise (and for any other buffer, such as a test's).
uint8_t* rightSideOf(uint8_t* samples) {
  if (!soundInStereo()) return nullptr;
  if (samples != block<uint8_t>(kSampleBuffer0, kSamplesPerFrame) &&
      samples != block<uint8_t>(kSampleBuffer1, kSamplesPerFrame))
    return nullptr;
  return samples + kRightSideDistance;
}

// A holding envelope whose first cycle has not ended: where it holds, the
// rows change.
__attribute__((always_inline)) inline bool holdAhead(const AyChip& chip) {
  return !chip.envelopeHeld && holdingShape(chip.reg[kAyEnvelopeShape]);
}

// The spans of a render with a hold ahead, or in stereo (`right` the right
// side's buffer, or null).
__attribute__((noinline)) void renderSpans(AyChip& chip, uint8_t* samples, uint8_t* right, uint32_t from,
                                           uint32_t sample) {
  while (from < sample) {
    uint32_t count = sample - from;
    bool holds = false;
    if (holdAhead(chip)) {
      // Samples left before the first cycle ends and the level must hold.
      const uint32_t left = ~chip.envelopePhase / chip.envelopeStep;
      if (left < count) {
        count = left;
        holds = true;
      }
    }
    if (right != nullptr)
      mixStereo(chip, samples + from, right + from, count, globals().ayStereo);
    else
      mixSamples(chip, samples + from, count);
    from += count;
    if (holds) {
      chip.envelopeHeld = 1;
      updateEnvelope(chip);
    }
  }
}

// The render, inlined into the write: a sample player's comes every line or
// two, and the call alone cost a tenth of its write.
__attribute__((always_inline)) inline void renderTo(AyChip& chip, uint8_t* samples, uint32_t sample) {
  const uint32_t from = chip.position;
  if (sample <= from) return;
  chip.position = sample;
  uint8_t* const right = rightSideOf(samples);
  if (right == nullptr && !holdAhead(chip)) {
    mixSamples(chip, samples + from, sample - from);
    return;
  }
  renderSpans(chip, samples, right, from, sample);
}

}  // namespace

void ayRenderTo(AyChip& chip, uint8_t* samples, uint32_t sample) { renderTo(chip, samples, sample); }

void ayWrite(AyChip& chip, uint8_t value, uint8_t* samples, uint32_t sample) {
  const uint32_t r = chip.selected;
  if (r >= kAyRegisterCount) return;
  value &= kAyRegisterMask[r];
  if (value == chip.reg[r] && r != kAyEnvelopeShape) return;
  renderTo(chip, samples, sample);
  store(chip, r, value);
}

void ayEndFrame(AyChip& chip, uint8_t* samples, uint32_t count) {
  ayRenderTo(chip, samples, count);
  chip.position = 0;
}

}  // namespace tmb
