// Sleep, on the cartridge and in the host twin alike (the twin's stop() only
// counts).
#include "gba/bios.h"
#include "gba/registers.h"

namespace gba {

namespace {

bool allHeld(uint16_t keys) { return (REG_KEYINPUT & keys) == 0; }

}  // namespace

void sleepUntilKeys(uint16_t keys, void (*dark)()) {
  const uint16_t display = REG_DISPCNT, sound = REG_SOUNDCNT_X, enabled = REG_IE, master = REG_IME;
  REG_DISPCNT = static_cast<uint16_t>(display | DISPCNT_FORCE_BLANK);
  REG_SOUNDCNT_X = 0;
  if (dark != nullptr) dark();
  // Still held, they would end the stop at once.
  while (allHeld(keys)) {
  }
  REG_IME = 0;
  REG_KEYCNT = static_cast<uint16_t>(keys | KEYCNT_IRQ | KEYCNT_ALL);
  REG_IE = IRQ_KEYPAD;  // the frame's tick stays asleep too
  REG_IF = IRQ_KEYPAD;
  REG_IME = 1;
  stop();
  REG_IME = 0;
  REG_KEYCNT = 0;
  REG_IF = IRQ_KEYPAD;
  REG_IE = enabled;
  while (allHeld(keys)) {
  }
  REG_SOUNDCNT_X = sound;
  REG_DISPCNT = display;
  REG_IME = master;
}

}  // namespace gba
