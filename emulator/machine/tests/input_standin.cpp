// Stand-ins until the button mapping exists: no key is held unless a test
// plays the mapping, and the virtual keyboard does not move.
#include <stdint.h>

#include "gba/attributes.h"
#include "machine/input_hooks.h"

namespace tmb {

namespace test {
void (*buttonMapping)(uint32_t keyinput) = nullptr;
}  // namespace test

TMB_IWRAM_CODE void sampleButtons(uint32_t keyinput) {
  if (test::buttonMapping) test::buttonMapping(keyinput);
}
void virtualKeyboardFrame() {}

}  // namespace tmb
