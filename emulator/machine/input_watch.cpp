#include "machine/input_watch.h"

#include "machine/front_end_hook.h"
#include "machine/gba_pointer.h"
#include "machine/ports.h"
#include "machine/tape/tape_deck.h"
#include "system/globals.h"

namespace tmb {

InputWatch& inputWatch() { return *block<InputWatch>(kInputWatch, sizeof(InputWatch)); }

void watchRead(uint32_t port) {
  uint32_t slot;
  if (port & 1) {
    if (port & 0x20) return;
    slot = 0;
  } else {
    const uint32_t low = ~(port >> 8) & 0xFF;  // the address lines A8-A15 that are low
    if (low == 0 || (low & (low - 1)) != 0) return;
    // The one low line's slot (A8 is KeyboardRows index 7, so slot 8): the
    // multiply gives each single bit its own three bits, where a count of
    // trailing zeros would call libgcc's (the ARM7 has no CLZ) on every IN.
    static constexpr uint8_t kSlotOfLine[8] = {1, 8, 7, 5, 2, 6, 3, 4};
    slot = kSlotOfLine[((low * 0x17) >> 4) & 7];
  }
  uint16_t& count = inputWatch().reads[slot];
  if (count != 0xFFFF) ++count;
}

void startInputWatch() {
  InputWatch& w = inputWatch();
  for (uint16_t& count : w.reads) count = 0;
  w.framesLeft = kWatchFrames;
  setPortSlowPath(kSlowPathWatch, 0);
}

void stopInputWatch() {
  inputWatch().framesLeft = 0;
  setPortSlowPath(0, kSlowPathWatch);
}

bool inputWatchRunning() { return (globals().portSlowPath & kSlowPathWatch) != 0; }

void inputWatchFrame() {
  InputWatch& w = inputWatch();
  if (tapeDeck().playing) return;  // the watch is for the game, which comes after its load
  if (w.framesLeft > 1) {
    --w.framesLeft;
    return;
  }
  stopInputWatch();
  inputWatchEnded();
}

}  // namespace tmb
