#include "machine/tape/load_typing.h"
#include "machine/tape/tape_deck.h"
#include "system/memory_map.h"

namespace tmb {

namespace {

constexpr uint8_t kStateMagic[4] = {'T', 'A', 'P', 'E'};
// The state's tape part: magic, the tape's place behind the image, the deck.
struct TapeState {
  uint8_t magic[4];
  uint32_t imageOffset;
  uint8_t playing, ear, typing, atEnd;
  int32_t untilEdge;
  uint8_t typedRows[2];
  uint8_t typedBits[2];
  uint8_t stopPending;
  uint8_t reserved[3];
  TapeCursor cursor;
  // How far the tape in the deck lies behind the game's first tape: 0 for the first (and in
  // states saved before games had further tapes).
  uint32_t fromFirst;
};
static_assert(__builtin_offsetof(TapeState, fromFirst) == 60, "the state's tape part keeps its older offsets");
static_assert(sizeof(TapeState) <= kTapeStateSize, "the tape's part of a SavedState");

// The tape behind the one at `at` on the cartridge, or 0 where the cartridge holds none.
uint32_t followingTape(uint32_t at) {
  const uint32_t next = tapeFollowingAt(at, gba::at<const uint8_t>(at));
  if (next - gba::ROM_BASE > gba::ROM_SIZE - sizeof(TapeImageHeader)) return 0;
  return isTapeImage(gba::at<const uint8_t>(next)) ? next : 0;
}

bool onCartridge(uint32_t image) { return image - gba::ROM_BASE <= gba::ROM_SIZE - sizeof(TapeImageHeader); }

}  // namespace

uint32_t tapeOfGame(uint32_t k) {
  uint32_t at = tapeDeck().firstImage;
  if (at == 0) return 0;
  if (k == 0) return at;
  if (!onCartridge(at) || k > tapeFurtherCount(gba::at<const uint8_t>(at))) return 0;
  for (uint32_t i = 0; i < k && at != 0; ++i) at = followingTape(at);
  return at;
}

uint32_t tapeGameTapes() {
  const uint32_t first = tapeDeck().firstImage;
  if (first == 0) return 0;
  if (!onCartridge(first)) return 1;
  // As many as the header counts and the cartridge holds.
  const uint32_t further = tapeFurtherCount(gba::at<const uint8_t>(first));
  uint32_t n = 1;
  for (uint32_t at = first; n <= further && (at = followingTape(at)) != 0;) ++n;
  return n;
}

uint32_t tapeInDeck() {
  const TapeDeck& d = tapeDeck();
  const uint32_t n = tapeGameTapes();
  for (uint32_t k = 1; k < n; ++k)
    if (tapeOfGame(k) == d.image) return k;
  return 0;
}

void tapeSwap(uint32_t k) {
  const uint32_t image = tapeOfGame(k);
  if (image == 0) return;
  TapeDeck& d = tapeDeck();
  const uint32_t first = d.firstImage;
  const bool typed = d.typing == kTypingDone;
  tapeInsert(image);  // stopped, at its start
  d.firstImage = first;
  // A program that is running has no LOAD "" typed at it; one still being typed starts again.
  if (typed) d.typing = kTypingDone;
}

void tapeDeckSave(uint8_t out[kTapeStateSize], uint32_t imageEnd) {
  const TapeDeck& d = tapeDeck();
  TapeState t{};
  // The saved tape (frontend/saved_tape.h) is put together in EWRAM when the menu inserts it, and
  // no state finds it there again: a tape game's state keeps its own tape in the deck instead,
  // stopped at its end, and a snapshot game's keeps none. (A tape Pogoshell started lies there too,
  // as the game's first tape.)
  const bool savedTapeIn = d.image == kRawTapeArea && d.firstImage != d.image;
  if (savedTapeIn && d.firstImage != 0 && onCartridge(d.firstImage) &&
      isTapeImage(gba::at<const uint8_t>(d.firstImage))) {
    const uint8_t* own = gba::at<const uint8_t>(d.firstImage);
    for (uint32_t i = 0; i < 4; ++i) t.magic[i] = kStateMagic[i];
    t.imageOffset = d.firstImage - imageEnd;
    t.typing = kTypingDone;
    t.atEnd = 1;
    tapeSeek(t.cursor, own, tapeBlockCount(own));
  } else if (d.image != 0 && !savedTapeIn) {
    for (uint32_t i = 0; i < 4; ++i) t.magic[i] = kStateMagic[i];
    t.imageOffset = d.image - imageEnd;
    t.playing = d.playing;
    t.ear = d.ear;
    t.typing = d.typing;
    t.atEnd = d.atEnd;
    t.untilEdge = d.untilEdge;
    t.stopPending = d.stopPending;
    for (uint32_t i = 0; i < 2; ++i) {
      t.typedRows[i] = d.typedRows[i];
      t.typedBits[i] = d.typedBits[i];
    }
    t.cursor = d.cursor;
    t.fromFirst = d.image - d.firstImage;
  }
  const uint8_t* from = reinterpret_cast<const uint8_t*>(&t);
  for (uint32_t i = 0; i < kTapeStateSize; ++i) out[i] = i < sizeof t ? from[i] : 0;
}

void tapeDeckLoad(const uint8_t in[kTapeStateSize], uint32_t imageEnd) {
  TapeState t;
  __builtin_memcpy(&t, in, sizeof t);
  bool tape = true;
  for (uint32_t i = 0; i < 4; ++i) tape = tape && t.magic[i] == kStateMagic[i];
  // The tape must still be on this cartridge where the state found it (or, for a tape Pogoshell
  // started, in EWRAM): a damaged offset names no other memory.
  const uint32_t image = imageEnd + t.imageOffset;
  const bool inCartridge = image - gba::ROM_BASE <= gba::ROM_SIZE - sizeof(TapeImageHeader);
  const bool inEwram = image - gba::EWRAM_BASE <= gba::EWRAM_SIZE - sizeof(TapeImageHeader);
  tape = tape && (inCartridge || inEwram);
  tape = tape && isTapeImage(gba::at<const uint8_t>(image));
  if (!tape) {
    tapeEject();
    return;
  }
  tapeInsert(image);
  TapeDeck& d = tapeDeck();
  // A further tape of the game: its first tape must lead to it, else the tape in is the first.
  if (t.fromFirst != 0 && t.fromFirst <= image - gba::ROM_BASE) {
    d.firstImage = image - t.fromFirst;
    if (!onCartridge(d.firstImage) || !isTapeImage(gba::at<const uint8_t>(d.firstImage)) || tapeInDeck() == 0)
      d.firstImage = image;
  }
  d.playing = t.playing ? 1 : 0;
  d.ear = t.ear & kEarBit;
  d.typing = t.typing;
  d.atEnd = t.atEnd ? 1 : 0;
  d.untilEdge = t.untilEdge;
  d.stopPending = t.stopPending ? 1 : 0;
  for (uint32_t i = 0; i < 2; ++i) {
    d.typedRows[i] = t.typedRows[i] & 7;
    d.typedBits[i] = t.typedBits[i];
  }
  d.cursor = t.cursor;
  // A damaged cursor must not send the signal outside the tape.
  const uint8_t* bytes = gba::at<const uint8_t>(image);
  if (d.cursor.block > tapeBlockCount(bytes)) tapeSeek(d.cursor, bytes, 0);
}

}  // namespace tmb
