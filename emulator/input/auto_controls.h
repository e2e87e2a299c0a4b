// The "Auto" controls: which joystick a game reads, from the watch's counts
// (machine/input_watch.h), and the keys the pad then gets.
#ifndef TAMBERLIN_INPUT_AUTO_CONTROLS_H
#define TAMBERLIN_INPUT_AUTO_CONTROLS_H

#include <stdint.h>

#include "machine/input_watch.h"

namespace tmb {

// Fewer reads than this of a joystick mean the game does not read it.
constexpr uint16_t kWatchLeastReads = 16;

// What the watch found.
enum Scheme : uint8_t {
  kSchemeNone,
  kSchemeKempston,
  kSchemeSinclair1,  // 6 left, 7 right, 8 down, 9 up, 0 fire
  kSchemeSinclair2,  // 1 left, 2 right, 3 down, 4 up, 5 fire
  kSchemeCursor,     // 5 left, 6 down, 7 up, 8 right, 0 fire
  kSchemeQaop,       // Q up, A down, O left, P right, SPACE fire, M second fire
  kSchemeCount
};

// The joystick the counts say the game reads most. Every half-row less the
// least-read one: the ROM's keyboard scan (and any full scan) reads all eight
// alike and so counts for none. Ties go to Kempston, then the Sinclair and
// Cursor rows, then QAOP; the rows of Sinclair 1 and 2 read about alike are
// the Cursor keys.
uint8_t chooseScheme(const uint16_t reads[kWatchReadSlots]);

// The scheme's keys for A, B, Right, Left, Up and Down written into a
// ControlMap (the other four buttons keep theirs). False for kSchemeNone.
bool schemeControlMap(uint8_t scheme, uint8_t map[10]);

}  // namespace tmb

#endif  // TAMBERLIN_INPUT_AUTO_CONTROLS_H
