/*
 * Picks the joystick a game reads from the watch's read counts, then writes that joystick's keys
 * into a control map. chooseScheme first takes the least-read half-row count off every half-row,
 * then scores each candidate scheme and keeps the strictly highest. schemeControlMap copies six
 * keys per scheme into the button slots named by kSchemeButtons.
 */
#include "input/auto_controls.h"

#include "input/spectrum_keys.h"

namespace tmb {

namespace {

uint32_t lesser(uint32_t a, uint32_t b) { return a < b ? a : b; }
uint32_t greater(uint32_t a, uint32_t b) { return a > b ? a : b; }

// A, B, Right, Left, Up, Down of each scheme.
constexpr uint8_t kSchemeKeys[kSchemeCount][6] = {
    {},
    {key::JoyFire, key::Space, key::JoyRight, key::JoyLeft, key::JoyUp, key::JoyDown},
    {key::D0, key::Space, key::D7, key::D6, key::D9, key::D8},
    {key::D5, key::Space, key::D2, key::D1, key::D4, key::D3},
    {key::D0, key::Space, key::D8, key::D5, key::D7, key::D6},
    {key::Space, key::M, key::P, key::O, key::Q, key::A},
};
constexpr uint8_t kSchemeButtons[6] = {kButtonA, kButtonB, kButtonRight, kButtonLeft, kButtonUp, kButtonDown};

}  // namespace

uint8_t chooseScheme(const uint16_t reads[kWatchReadSlots]) {
  const uint16_t* rows = reads + 1;
  uint32_t base = rows[0];
  for (uint32_t r = 1; r < 8; ++r) base = lesser(base, rows[r]);
  const auto row = [&](uint8_t index) { return rows[index] - base; };

  uint8_t best = kSchemeNone;
  // A score must beat kWatchLeastReads - 1 strictly, so at least 16 reads win; on a tie the
  // earlier candidate stays.
  uint32_t score = kWatchLeastReads - 1;
  const auto consider = [&](uint8_t scheme, uint32_t reads) {
    if (reads > score) {
      best = scheme;
      score = reads;
    }
  };
  consider(kSchemeKempston, reads[0]);
  const uint32_t s1 = row(kRowA12), s2 = row(kRowA11);
  // s1=200, s2=180: 2*180=360 >= 200, so Cursor; with s2=40, 80 < 200, so Sinclair 1.
  if (2 * lesser(s1, s2) >= greater(s1, s2))
    consider(kSchemeCursor, greater(s1, s2));
  else
    consider(s1 > s2 ? kSchemeSinclair1 : kSchemeSinclair2, greater(s1, s2));
  // QAOP scores by its least-read row of the three, so each row must be read.
  consider(kSchemeQaop, lesser(row(kRowA10), lesser(row(kRowA9), row(kRowA13))));
  return best;
}

bool schemeControlMap(uint8_t scheme, uint8_t map[10]) {
  if (scheme == kSchemeNone || scheme >= kSchemeCount) return false;
  // Only six slots are written; the other four entries of map are left as they were.
  for (uint32_t i = 0; i < 6; ++i) map[kSchemeButtons[i]] = kSchemeKeys[scheme][i];
  return true;
}

}  // namespace tmb
