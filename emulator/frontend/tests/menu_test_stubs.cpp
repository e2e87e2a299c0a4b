#include "menu_test_stubs.h"

#include <cstring>

#include "boot/boot.h"
#include "frontend/game_selector.h"
#include "frontend/state_slots.h"
#include "frontend/text_renderer.h"
#include "gba/bios.h"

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

void openSelector() { menuCalls().selectorOpens++; }

void slotName(uint32_t slot, char out[32]) {
  const auto found = menuCalls().slotNames.find(slot);
  const std::string name = found == menuCalls().slotNames.end() ? "* Empty *" : found->second;
  std::strncpy(out, name.c_str(), 31);
  out[31] = 0;
}

void saveSlotRoutine(uint32_t slot) { menuCalls().slotSaves.push_back(slot); }
void loadSlotRoutine(uint32_t slot) { menuCalls().slotLoads.push_back(slot); }

void restartEmulator() {
  menuCalls().restarts++;
  gba::softReset();
}

}  // namespace tmb
