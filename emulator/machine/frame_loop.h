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

// The LineEndRoutine's usual path, inlined into the core: record the line's
// sample (unless HALT has already ended the frame), look at the buttons
// every 16th line, add a line to the counter, and say whether the frame is
// over.
inline bool lineEnd(int32_t& counter) {
  GlobalsBlock& g = coreGlobals();
  counter += kTStatesPerLine;
  uint32_t line = g.samplePosition;
  if (line >= kLinesPerFrame) return true;
  writeSampleBuffer(g)[line] = g.speakerLevel;
  ++line;
  g.samplePosition = static_cast<uint16_t>(line);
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
