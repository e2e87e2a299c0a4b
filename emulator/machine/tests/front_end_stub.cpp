// The image defines the front end's frame hook; the tests supply their own.
#include "machine/front_end_hook.h"
#include "machine_fixture.h"

namespace tmb {

void frontEndFrame(uint8_t mode) {
  if (test::frontEndHandler) test::frontEndHandler(mode);
}

void inputWatchEnded() {}
void romSavedBlock(uint8_t flag, uint16_t from, uint16_t length) {
  if (test::savedBlockHandler) test::savedBlockHandler(flag, from, length);
}
void frontEndBeforeSleep() {}

}  // namespace tmb
