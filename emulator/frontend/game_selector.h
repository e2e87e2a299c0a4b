// The GameSelector: a paged list of the directory over the menu panel, with
// a half-size live preview of the game beside it.
#ifndef TAMBERLIN_FRONTEND_GAME_SELECTOR_H
#define TAMBERLIN_FRONTEND_GAME_SELECTOR_H

#include <stdint.h>

namespace tmb {

// A on "Load New ROM" (menu open).
void openSelector();

// Frame-end handler of FrontEndMode 4, 5 and 6.
void selectorFrame(uint8_t mode);

}  // namespace tmb

#endif  // TAMBERLIN_FRONTEND_GAME_SELECTOR_H
