/*
 * Turns a key code into a ButtonAction and refills all ten actions from the globals' control map.
 */
#include "input/button_actions.h"

#include <stddef.h>

#include "system/globals.h"

namespace tmb {

namespace {
constexpr uint8_t kRowsOffset = offsetof(GlobalsBlock, keyboardRows);
constexpr uint8_t kKempstonOffset = offsetof(GlobalsBlock, kempston);
}  // namespace

ButtonAction actionForKey(uint8_t code) {
  if (code >= 1 && code <= 40) {
    const uint32_t k = code - 1u;
    // Five keys per half-row, the first on bit 4: code 1 gives row 0, bit 0x10; code 6 gives row
    // 1, bit 0x10.
    const uint8_t bit = static_cast<uint8_t>(1u << (4 - k % 5));
    return {static_cast<uint8_t>(kRowsOffset + k / 5), bit, 0, 0};
  }
  if (code >= key::JoyRight && code <= key::JoyFire) {
    return {kKempstonOffset, 0, static_cast<uint8_t>(1u << (code - key::JoyRight)), 0};
  }
  // Any other code aims at the Kempston byte with no bits, so it changes nothing.
  return {kKempstonOffset, 0, 0, 0};
}

void applyControlMap() {
  const GlobalsBlock& g = globals();
  for (uint32_t i = 0; i < kButtonCount; ++i) buttonActions()[i] = actionForKey(g.controlMap[i]);
}

}  // namespace tmb
