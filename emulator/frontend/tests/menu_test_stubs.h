// Recording stand-ins for what the menu calls but other parts provide: text
// drawing and the restart (menu_test_common_stubs.cpp), the game selector and
// the state slots (menu_test_stubs.cpp), so a test sees every call and the
// strips as they were last drawn.
#ifndef TAMBERLIN_FRONTEND_TESTS_MENU_TEST_STUBS_H
#define TAMBERLIN_FRONTEND_TESTS_MENU_TEST_STUBS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tmb::test {

struct TextCall {
  std::string text;
  uint32_t destination;
  uint32_t tilesToClear;
  uint32_t colour;
};

struct MenuCalls {
  std::vector<TextCall> texts;
  std::map<uint32_t, std::string> strips;  // last text drawn at each destination
  int selectorOpens = 0;
  int restarts = 0;
  std::vector<uint32_t> slotSaves, slotLoads;
  std::map<uint32_t, std::string> slotNames;  // what slotName reports; "* Empty *" when absent
};

MenuCalls& menuCalls();
void resetMenuCalls();

}  // namespace tmb::test

#endif  // TAMBERLIN_FRONTEND_TESTS_MENU_TEST_STUBS_H
