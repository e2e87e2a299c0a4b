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

// Writes `n` in decimal at `out` (at most 10 characters, no NUL); returns the end.
inline char* appendDecimal(char* out, uint32_t n) {
  char digits[10];
  uint32_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (count != 0) *out++ = digits[--count];
  return out;
}

// `text`, then `more` when not null, into `out`: at most `size` - 1
// characters, then a NUL.
inline void copyText(char* out, uint32_t size, const char* text, const char* more = nullptr) {
  uint32_t n = 0;
  for (; text[n] != 0 && n + 1 < size; ++n) out[n] = text[n];
  for (uint32_t i = 0; more != nullptr && more[i] != 0 && n + 1 < size; ++i) out[n++] = more[i];
  out[n] = 0;
}

}  // namespace tmb

#endif  // TAMBERLIN_FRONTEND_TEXT_RENDERER_H
