#include "machine/load_typing.h"

#include "machine/ports.h"
#include "system/globals.h"
#include "system/memory_map.h"

namespace tmb {

namespace {

// LOAD "" as a user types it. J first: a ROM with keyword entry (the
// Sinclair ROM) makes it LOAD, one that takes words letter by letter (the
// default ROM) a "j", which is deleted and the word typed out. Then SYMBOL
// SHIFT + P (") twice and ENTER. Each key is held for kKeyHeld frames and
// released for the rest of kKeyFrames, long enough for the ROM's key scan
// to let go of it, so the same key twice counts twice.
struct TypedKey {
  uint8_t rows[2];  // half-row indexes: 0 is A15 (SPACE...B), 7 is A8 (CAPS SHIFT...V)
  uint8_t bits[2];
};
constexpr TypedKey kJ = {{1, 0}, {0x08, 0}};
constexpr TypedKey kQuote = {{0, 2}, {0x02, 0x01}};  // SYMBOL SHIFT + P
constexpr TypedKey kEnter = {{1, 0}, {0x01, 0}};
constexpr TypedKey kKeywordTail[] = {kQuote, kQuote, kEnter};
constexpr TypedKey kLetterTail[] = {
    {{7, 3}, {0x01, 0x01}},  // CAPS SHIFT + 0: DELETE
    {{1, 0}, {0x02, 0}},     // L
    {{2, 0}, {0x02, 0}},     // O
    {{6, 0}, {0x01, 0}},     // A
    {{6, 0}, {0x04, 0}},     // D
    kQuote, kQuote, kEnter};
constexpr uint8_t kLoadToken = 0xEF;
constexpr uint32_t kELine = 0x5C59;  // system variable: the line being edited
constexpr uint32_t kKeyFrames = 10;
constexpr uint32_t kKeyHeld = 3;
// The ROM is ready for keys once its interrupt has counted this many frames
// in FRAMES (the start-up clears RAM, so the count starts from 0).
constexpr uint32_t kFramesSysvar = 0x5C78;
constexpr uint32_t kRomReadyFrames = 25;

uint8_t* z80Memory() { return gba::at<uint8_t>(kZ80Memory); }

// The key typed at `step`: J, then the tail the ROM's answer to J chose;
// null past the end.
const TypedKey* typedKey(const TapeDeck& d, uint32_t step) {
  if (step == 0) return &kJ;
  const uint32_t k = step - 1;
  if (d.letterEntry) return k < sizeof kLetterTail / sizeof kLetterTail[0] ? &kLetterTail[k] : nullptr;
  return k < sizeof kKeywordTail / sizeof kKeywordTail[0] ? &kKeywordTail[k] : nullptr;
}

}  // namespace

void typeLoadQuote(TapeDeck& d) {
  if (d.typing == kTypingDone) return;
  const uint8_t* m = z80Memory();
  if (d.typing == 0 && static_cast<uint32_t>(m[kFramesSysvar] | m[kFramesSysvar + 1] << 8) < kRomReadyFrames) return;
  if (d.typing == kKeyFrames) {
    // J has gone in: the ROM's line starts with LOAD or with a letter.
    const uint32_t line = m[kELine] | m[kELine + 1] << 8;
    d.letterEntry = line >= 0x4000 && m[line] != kLoadToken ? 1 : 0;
  }
  const TypedKey* key = typedKey(d, d.typing / kKeyFrames);
  if (key == nullptr) {
    releaseTypedKeys(d);
    d.typing = kTypingDone;
    tapePlay();  // the tape starts with the LOAD
    return;
  }
  if (d.typing % kKeyFrames < kKeyHeld) {
    for (uint32_t i = 0; i < 2; ++i) {
      d.typedRows[i] = key->rows[i];
      d.typedBits[i] = key->bits[i];
    }
    globals().keyInputSampled = kKeyInputUnsampled;
  } else {
    releaseTypedKeys(d);
  }
  ++d.typing;
}

void releaseTypedKeys(TapeDeck& d) {
  d.typedRows[0] = d.typedRows[1] = 0;
  d.typedBits[0] = d.typedBits[1] = 0;
  globals().keyInputSampled = kKeyInputUnsampled;  // the key table is built again
}

void pressTypedKeys(uint8_t rows[8]) {
  const TapeDeck& d = tapeDeck();
  for (uint32_t i = 0; i < 2; ++i) {
    rows[d.typedRows[i] & 7] = static_cast<uint8_t>(rows[d.typedRows[i] & 7] & ~d.typedBits[i]);
  }
}

}  // namespace tmb
