// The game selector and the state slots as recorders, for the engine's tests.
#include "menu_test_stubs.h"

#include <cstring>

#include "frontend/game_selector.h"
#include "frontend/state_slots.h"

namespace tmb {

using test::menuCalls;

void openSelector() { menuCalls().selectorOpens++; }

void slotName(uint32_t slot, char out[32]) {
  const auto found = menuCalls().slotNames.find(slot);
  const std::string name = found == menuCalls().slotNames.end() ? "* Empty *" : found->second;
  std::strncpy(out, name.c_str(), 31);
  out[31] = 0;
}

void saveState(uint32_t slot) { menuCalls().slotSaves.push_back(slot); }
void loadState(uint32_t slot) { menuCalls().slotLoads.push_back(slot); }
// A tape game's loaded start (frontend/tape_game.cpp) is no slot of the menu's.
bool loadStateAt(uint32_t, uint32_t) { return false; }
uint32_t saveStateAt(uint32_t, uint32_t) { return 0; }
// Resume writes a whole state: the menu tests count on none.
void writeResume() {}
void showResumeNote() {}
void forgetResume() {}

}  // namespace tmb
