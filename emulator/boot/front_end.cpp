// The frame end hands modes 1-7 to their handlers here; mode 0 never comes.
#include "boot/boot.h"
#include "frontend/game_selector.h"
#include "frontend/menu.h"
#include "frontend/resume.h"
#include "machine/front_end_hook.h"
#include "system/globals.h"

namespace tmb {

void frontEndFrame(uint8_t mode) {
  switch (mode) {
    case kModeMenuOpening:
    case kModeMenu:
    case kModeMenuClosing:
      menuFrame(mode);
      break;
    case kModeSelectorOpening:
    case kModeSelector:
    case kModeSelectorClosing:
      selectorFrame(mode);
      break;
    case kModeIntro:
      introFrame();
      break;
    default:
      break;
  }
}

void frontEndBeforeSleep() { writeResume(); }

}  // namespace tmb
