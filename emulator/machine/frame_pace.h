// The frame loop's pace, decided in one place: whether a frame is drawn and
// whether the loop waits for the 50 Hz tick before the next one. Whatever
// else sets the pace (a tape that plays, run unthrottled and drawn less
// often) belongs in planFrame.
#ifndef TAMBERLIN_MACHINE_FRAME_PACE_H
#define TAMBERLIN_MACHINE_FRAME_PACE_H

#include <stdint.h>

#include "machine/tape/tape_deck.h"
#include "system/globals.h"

namespace tmb {

// Frameskip value of "Auto"; 0-3 draw 4 - n frames of every four.
constexpr uint8_t kFrameskipAuto = 4;
// "Auto" never skips more draws than this in a row.
constexpr uint8_t kAutoMostSkipped = 3;
// DrawsSkipped: the last frame ended after its tick.
constexpr uint8_t kLastFrameLate = 0x80;

struct FramePlan {
  bool draw;
  bool wait;
};

// For the frame just ended (frame: the new FrameCounter).
inline FramePlan planFrame(const GlobalsBlock& g, uint8_t frame, uint8_t mode) {
  // A playing tape runs the game as fast as it goes, one frame in eight drawn.
  if (tapeRunsFast() && mode == kModeRunning) return {(frame & 7u) == 0, false};
  // The front end is always paced by the tick.
  const bool wait = g.throttle || mode != kModeRunning;
  if (g.frameskip != kFrameskipAuto) return {(frame & 3u) >= g.frameskip, wait};
  // Auto: a frame that ended after its tick costs the next draw, so the
  // Spectrum keeps its 50 Hz and the beeper its samples; unthrottled there is
  // no pace to keep, and every frame is drawn.
  const uint8_t state = g.drawsSkipped;
  const bool behind = wait && (state & kLastFrameLate) && (state & ~kLastFrameLate) < kAutoMostSkipped;
  return {!behind, wait};
}

// After the frame's draw: late tells whether its tick had already come.
inline void notePace(GlobalsBlock& g, const FramePlan& plan, bool late) {
  const uint8_t skipped = plan.draw ? 0 : static_cast<uint8_t>((g.drawsSkipped & ~kLastFrameLate) + 1);
  g.drawsSkipped = static_cast<uint8_t>(skipped | (late ? kLastFrameLate : 0));
}

}  // namespace tmb

#endif  // TAMBERLIN_MACHINE_FRAME_PACE_H
