#include "machine/ports.h"

#include "machine/input_hooks.h"
#include "machine/tape_deck.h"
#include "system/globals.h"

namespace tmb {

TMB_IWRAM_CODE uint8_t portReadAt(uint32_t port, int32_t counter) {
  GlobalsBlock& g = globals();
  if (g.frontEndMode == kModeRunning) sampleButtons();
  // The keys of a LOAD "" being typed (no bits when there are none).
  const TapeDeck& d = tapeDeck();
  g.keyboardRows[d.typedRows[0] & 7] &= static_cast<uint8_t>(~d.typedBits[0]);
  g.keyboardRows[d.typedRows[1] & 7] &= static_cast<uint8_t>(~d.typedBits[1]);
  uint8_t value = decodePort(port, g.keyboardRows, g.kempston);
  for (uint8_t& row : g.keyboardRows) row = 0xFF;
  g.kempston = 0;
  if (!(port & 1) && d.image != 0) value = tapeEarAt(g.samplePosition, counter, value);
  return value;
}

}  // namespace tmb
