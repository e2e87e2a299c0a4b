// Stand-ins for the front end's menu, text, slots and selector, for builds
// that do not carry them yet: weak, so the real ones win wherever they are
// linked. Without a menu the menu modes close at once and the game runs on.
#include "boot/globals.h"
#include "frontend/game_selector.h"
#include "frontend/menu.h"
#include "frontend/state_slots.h"
#include "frontend/text_renderer.h"

#define TMB_STAND_IN __attribute__((weak))

namespace tmb {

TMB_STAND_IN void initMenuStack() {}
TMB_STAND_IN void drawMenuPanel() {}
TMB_STAND_IN void drawStatusLine() {}
TMB_STAND_IN void menuFrame(uint8_t) { globals().frontEndMode = kModeRunning; }
TMB_STAND_IN uint16_t menuRepeatKeys(uint16_t) { return 0; }
TMB_STAND_IN void drawPanelTitle(const char*, uint8_t) {}
TMB_STAND_IN void drawPanelRow(uint32_t, const char*) {}
TMB_STAND_IN void setRowHighlight(uint32_t, bool) {}
TMB_STAND_IN void redrawCurrentMenu() {}
TMB_STAND_IN void redrawHighlightedRow() {}
TMB_STAND_IN void drawText(const char*, uint32_t, uint32_t, uint32_t) {}
TMB_STAND_IN void saveState(uint32_t) {}
TMB_STAND_IN void loadState(uint32_t) {}
TMB_STAND_IN void slotName(uint32_t, char out[32]) { out[0] = 0; }
TMB_STAND_IN void saveSlotRoutine(uint32_t) {}
TMB_STAND_IN void loadSlotRoutine(uint32_t) {}
TMB_STAND_IN void openSelector() {}
TMB_STAND_IN void selectorFrame(uint8_t) { globals().frontEndMode = kModeMenu; }

}  // namespace tmb
