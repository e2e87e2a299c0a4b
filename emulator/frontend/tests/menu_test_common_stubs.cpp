// The text renderer and the restart as recorders, for every menu test.
#include "frontend/text_renderer.h"
#include "gba/bios.h"
#include "menu_test_stubs.h"
#include "system/restart.h"

namespace tmb::test {

MenuCalls& menuCalls() {
  static MenuCalls calls;
  return calls;
}

void resetMenuCalls() { menuCalls() = MenuCalls{}; }

}  // namespace tmb::test

namespace tmb {

using test::menuCalls;

void drawText(const char* text, uint32_t destination, uint32_t tilesToClear, uint32_t colour) {
  menuCalls().texts.push_back({text, destination, tilesToClear, colour});
  menuCalls().strips[destination] = text;
}

void restartEmulator() {
  menuCalls().restarts++;
  gba::softReset();
}

}  // namespace tmb
