// The watch behind the "Auto" controls: for a few seconds every IN goes
// through portReadSlow (owner bit kSlowPathWatch of PortSlowPath), which
// counts it here by what it reads: the Kempston port or one keyboard
// half-row. While a tape plays it neither counts nor runs down: a loader's
// reads say nothing of the game's controls. At the watch's end the bit is
// cleared, so a game pays nothing outside it, and the front end is told
// (inputWatchEnded) to map the pad to the joystick the game read most
// (input/auto_controls.h).
#ifndef TAMBERLIN_MACHINE_INPUT_WATCH_H
#define TAMBERLIN_MACHINE_INPUT_WATCH_H

#include <stdint.h>

#include "gba/attributes.h"
#include "system/memory_map.h"

namespace tmb {

// reads[0]: Kempston (an odd port with A5 low, as the interface decodes it;
// the sound chip's odd ports have A5 high); reads[1 + r]: a read of
// KeyboardRows index r alone (A15 first). A read of several half-rows at once
// (a "press any key") counts nowhere. Each count stops at 0xFFFF.
struct InputWatch {
  uint16_t reads[9];
  uint16_t framesLeft;  // Spectrum frames the watch still runs
};
static_assert(sizeof(InputWatch) <= kInputWatchSize, "the watch fits its block");

constexpr uint32_t kWatchReadSlots = 9;
// About four seconds of the game: long enough to get past a title screen's
// first look at the keys.
constexpr uint16_t kWatchFrames = 200;

// Counts one IN (from portReadSlow while the watch bit is set).
TMB_LONG_CALL void watchRead(uint32_t port);

// Starts a watch (counts cleared) or stops one without an answer.
void startInputWatch();
void stopInputWatch();
bool inputWatchRunning();

// At every frame end while the watch runs: once its frames are over, the bit
// goes and inputWatchEnded() tells the front end.
void inputWatchFrame();

InputWatch& inputWatch();

}  // namespace tmb

#endif  // TAMBERLIN_MACHINE_INPUT_WATCH_H
