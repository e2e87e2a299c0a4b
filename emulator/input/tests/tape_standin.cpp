// The machine's port read asks the tape deck for the EAR bit only while a
// tape game runs, which these tests never start.
#include "machine/tape/tape_deck.h"

namespace tmb {
void tapeAdvanceTo(int32_t) {}
void pressTypedKeys(uint8_t*) {}
}  // namespace tmb
