// The frame loop: the Z80's time cut into 320 lines of 218 T-states, one
// beeper sample per line, and at each frame end the interrupt, the screen,
// the pace and the front end.
#ifndef TAMBERLIN_MACHINE_FRAME_LOOP_H
#define TAMBERLIN_MACHINE_FRAME_LOOP_H

#include <stdint.h>

#include "gba/attributes.h"
#include "gba/registers.h"
#include "machine/ports.h"
#include "machine/sound.h"
#include "machine/tape/tape_deck.h"
#include "system/globals.h"
#include "system/memory_map.h"
#include "z80/z80.h"
#include "z80/z80_state.h"

namespace tmb {

constexpr uint32_t kLinesPerFrame = kSamplesPerFrame;
// T-states of a frame: 320 lines of 218 on the 48K here, 70,908 on a 128
// (311 lines of 228).
constexpr int32_t kFrameTStates48 = kLinesPerFrame * kTStatesPerLine;
constexpr int32_t kFrameTStates128 = 311 * 228;
constexpr int32_t kFrameExtra128 = kFrameTStates128 - kFrameTStates48;

// The line end comes after every second line, for it costs the core a
// few dozen cycles: the counter counts to the end of the pair's second line,
// samplePosition, which is odd while the frame runs, and T-states since the
// frame began are (samplePosition + 1) * kTStatesPerLine - counter as they
// were with a line end a line. An OUT to the speaker while the counter is
// above kTStatesPerLine falls in the pair's first line and sets
// firstLineLevel too (speakerOut), so both samples are as exact as before.
static_assert(kLinesPerFrame % 2 == 0, "the frame is whole pairs of lines");
constexpr uint16_t kFirstPairPosition = 1;

// A frame's lines begin: the first pair runs, its first line at the level
// the speaker has.
inline void startLines(GlobalsBlock& g) {
  g.samplePosition = kFirstPairPosition;
  g.firstLineLevel = g.speakerLevel;
}

// Whether the core, at `counter`, runs the pair's first line.
constexpr bool inFirstLineOfPair(int32_t counter) { return counter > kTStatesPerLine; }

// OUT (0xFE): the speaker's level from now on; `counter` the core's before
// the OUT is charged.
__attribute__((always_inline)) inline void speakerOut(uint32_t level, int32_t counter) {
  GlobalsBlock& g = coreGlobals();
  g.speakerLevel = static_cast<uint8_t>(level);
  if (inFirstLineOfPair(counter)) g.firstLineLevel = static_cast<uint8_t>(level);
}

// The samples of the frame that are settled at `counter`: those before the
// pair while its first line runs; in its second, the first line's too, put
// in now with the level its line end will write. After a HALT, all of them.
__attribute__((always_inline)) inline uint32_t samplesSettled(GlobalsBlock& g, uint8_t* samples, int32_t counter) {
  const uint32_t line = g.samplePosition;
  if (line >= kLinesPerFrame) return line;
  if (inFirstLineOfPair(counter)) return line - 1;
  samples[line - 1] = g.firstLineLevel;
  return line;
}

// The samples of `lineEnds` line ends from the pair whose second line is
// `line`, the speaker as it is now (no OUT between them); the new
// samplePosition.
__attribute__((always_inline)) inline uint32_t recordLineEnds(GlobalsBlock& g, uint32_t line, uint32_t lineEnds) {
  uint8_t* const samples = writeSampleBuffer(g);
  const uint8_t level = g.speakerLevel;
  samples[line - 1] = g.firstLineLevel;
  const uint32_t end = line + 2 * lineEnds;
  for (; line < end - 1; ++line) samples[line] = level;
  g.firstLineLevel = level;
  g.samplePosition = static_cast<uint16_t>(end);
  return end;
}

// The LineEndRoutine's usual path, inlined into the core: record the pair's
// two samples (unless HALT has already ended the frame), look at the buttons
// every 16th line, add the pair to the counter, and say whether the frame is
// over.
inline bool lineEnd(int32_t& counter) {
  GlobalsBlock& g = coreGlobals();
  counter += kTStatesPerLinePair;
  uint32_t line = g.samplePosition;
  if (line >= kLinesPerFrame) return true;
#if defined(__arm__) && !defined(TMB_HOST)
  // Two scratch registers: GCC's own order loads all three values first,
  // and the register that takes costs the core its memory base everywhere.
  uint32_t at, level;
  asm volatile(
      "ldr %0, [%2, %4]\n\t"
      "add %0, %0, %3\n\t"
      "ldrb %1, [%2, %5]\n\t"
      "strb %1, [%0, #-1]\n\t"
      "ldrb %1, [%2, %6]\n\t"
      "strb %1, [%0]\n\t"
      "strb %1, [%2, %5]"
      : "=&r"(at), "=&r"(level)
      : "r"(&g), "r"(line), "i"(offsetof(GlobalsBlock, writeBuffer)), "i"(offsetof(GlobalsBlock, firstLineLevel)),
        "i"(offsetof(GlobalsBlock, speakerLevel))
      : "memory");
  line += 2;
  g.samplePosition = static_cast<uint16_t>(line);
#else
  line = recordLineEnds(g, line, 1);
#endif
  sampleButtonsAtLineEnd(line);
  // Compared after the step: 320 is an ARM immediate, the 319 GCC would
  // compare the old value with is a literal load.
  asm("" : "+r"(line));
  return line >= kLinesPerFrame;
}

// The core stopped, with its registers parked in the Z80StateRecord: at a
// frame end, accepts the interrupt and runs steps 5 to 10; at the ED trap,
// the tape's (tapeTrap). Returns whether this core goes on: false when the
// other core should take over (the core's LeaveCore asked, or a game
// loaded at the frame end wants it), or on the host when hostRunOn says stop.
// Once a frame: in ROM.
TMB_LONG_CALL bool coreParked(Z80Exit why);
// The frame end itself.
TMB_LONG_CALL bool frameEnd();

// From step 5 on: screen, virtual keyboard, pace, Select + Start, front end.
// The menu's paused loop also runs here. In ROM.
TMB_LONG_CALL void frameEndWork();

// Step 7's busy wait for the timer's FrameTick.
void waitForFrameTick();

#if defined(TMB_HOST)
// The host has no timer: a wait for a tick that has not come calls this
// instead (by default the tick interrupt itself, as if it fired just then).
extern void (*hostFrameTickSource)();
// Whether the core goes on after a frame end (the GBA always does); by
// default a host run stops after one frame.
extern bool (*hostRunOn)();
// Set by the last frame end: hostRunOn() said stop.
extern bool hostStopped;
#endif

}  // namespace tmb

#endif  // TAMBERLIN_MACHINE_FRAME_LOOP_H
