// Stand-ins for the menu and the game selector, for builds that do not carry
// them: weak, so the real ones win wherever they are linked. Without a menu
// the menu modes close at once and the game runs on.
#include "boot/globals.h"
#include "frontend/game_selector.h"
#include "frontend/menu.h"

namespace tmb {

__attribute__((weak)) void initMenuStack() {}
__attribute__((weak)) void drawMenuPanel() {}
__attribute__((weak)) void drawStatusLine() {}
__attribute__((weak)) void menuFrame(uint8_t) { globals().frontEndMode = kModeRunning; }
__attribute__((weak)) void selectorFrame(uint8_t) { globals().frontEndMode = kModeMenu; }

}  // namespace tmb
