// The in-game menu: the MenuStack, the panel that slides over the game, the
// StatusLine, and the frame-end handler of the menu modes (opening, open,
// closing). The game selector borrows the panel and the key repeat.
#ifndef TAMBERLIN_FRONTEND_MENU_H
#define TAMBERLIN_FRONTEND_MENU_H

#include <stdint.h>

#include "gba/registers.h"

namespace tmb {

// Boot: the stack with its sentinel and the main menu (standalone or
// Pogoshell), the panel drawn while off screen, the StatusLine.
void initMenuStack();
void drawMenuPanel();
void drawStatusLine();
// A short message in the StatusLine's place (a refused save): it stays until
// drawStatusLine, which a game's load, a save and the menu's opening call.
void drawStatusMessage(const char* text);

// The keys the open menu reads (KEYINPUT bits): A, B, Up, Down.
constexpr uint16_t kMenuKeys = gba::KEY_A | gba::KEY_B | gba::KEY_UP | gba::KEY_DOWN;

// Frame-end handler of FrontEndMode 1, 2 and 3.
void menuFrame(uint8_t mode);

// The pressed keys (KEYINPUT bits, 1 = pressed) among `mask` that act in this
// frame under the menu's auto-repeat: on the first frame of a press, then
// every 24 frames while any of them stays held.
uint16_t menuRepeatKeys(uint16_t mask);

// Called when a mode that reads keys begins (menu or selector open): keys are
// not read during the slides, so a countdown left from the last press would
// swallow the next one. Nothing of `mask` held: the next press acts at once;
// a key still held from before waits for its repeat.
void armMenuRepeat(uint16_t mask);

// The panel, for the game selector: title text and icon, text of row r (0-9),
// the row highlight, and the menu on top of the stack drawn again.
void drawPanelTitle(const char* text, uint8_t icon);
void drawPanelRow(uint32_t row, const char* text);
void setRowHighlight(uint32_t row, bool on);
void redrawCurrentMenu();
// The highlighted row of the menu on screen drawn again (a slot's new name).
void redrawHighlightedRow();
// The highlighted row of the menu on screen.
uint32_t currentMenuRow();

}  // namespace tmb

#endif  // TAMBERLIN_FRONTEND_MENU_H
