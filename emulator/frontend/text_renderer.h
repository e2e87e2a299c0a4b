// The MenuTextRenderer: every front-end text, in the proportional 8-pixel
// font, written as 4-bit tile data into a strip of consecutive VRAM tiles.
#ifndef TAMBERLIN_FRONTEND_TEXT_RENDERER_H
#define TAMBERLIN_FRONTEND_TEXT_RENDERER_H

#include <stdint.h>

namespace tmb {

// Colour index every front-end text uses: background 6, letter 7, shadow 8.
constexpr uint32_t kTextColour = 6;

// Clears `tilesToClear` tiles at `destination` to `colour`, then writes the
// NUL-terminated `text` there (in full, also past the cleared tiles when it
// is wider). Touches no map.
void drawText(const char* text, uint32_t destination, uint32_t tilesToClear, uint32_t colour);

}  // namespace tmb

#endif  // TAMBERLIN_FRONTEND_TEXT_RENDERER_H
