// Test stand-ins for the menu's panel helpers and the StatusLine, which the
// state slots and the game selector call: they record what was asked of them.
#ifndef TAMBERLIN_FRONTEND_TESTS_FRONTEND_STUBS_H
#define TAMBERLIN_FRONTEND_TESTS_FRONTEND_STUBS_H

#include <cstdint>
#include <string>

namespace tmb::test {

struct PanelLog {
  std::string title;
  uint8_t icon = 0xFF;
  std::string rows[10];
  bool highlighted[10] = {};
  int rowDraws = 0;
  int menuRedraws = 0;
  int highlightedRowRedraws = 0;
  int statusLineDraws = 0;
  std::string statusMessage;  // the last drawStatusMessage
  uint16_t heldKeys = 0;  // what menuRepeatKeys reports (before its mask)
};

// Cleared by resetPanelLog().
PanelLog& panelLog();
void resetPanelLog();

}  // namespace tmb::test

#endif  // TAMBERLIN_FRONTEND_TESTS_FRONTEND_STUBS_H
