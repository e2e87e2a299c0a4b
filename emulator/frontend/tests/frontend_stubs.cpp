/*
 * Records each panel and status call in one function-local PanelLog, so tests can check what menu
 * code drew or asked for without a screen.
 */
#include "frontend_stubs.h"

#include "frontend/menu.h"

namespace tmb::test {

PanelLog& panelLog() {
  static PanelLog log;
  return log;
}

// Replaces the log with a default-constructed one, clearing its texts and counts.
void resetPanelLog() { panelLog() = PanelLog{}; }

}  // namespace tmb::test

namespace tmb {

using test::panelLog;

// Reports the keys a test set as held, masked; armMenuRepeat keeps nothing.
uint16_t menuRepeatKeys(uint16_t mask) { return panelLog().heldKeys & mask; }
void armMenuRepeat(uint16_t) {}

void drawPanelTitle(const char* text, uint8_t icon) {
  panelLog().title = text;
  panelLog().icon = icon;
}

void drawPanelRow(uint32_t row, const char* text) {
  panelLog().rows[row] = text;
  panelLog().rowDraws++;
}

void setRowHighlight(uint32_t row, bool on) { panelLog().highlighted[row] = on; }
void redrawCurrentMenu() { panelLog().menuRedraws++; }
void redrawHighlightedRow() { panelLog().highlightedRowRedraws++; }
void drawStatusLine() { panelLog().statusLineDraws++; }
void drawStatusMessage(const char* text) { panelLog().statusMessage = text; }

}  // namespace tmb
