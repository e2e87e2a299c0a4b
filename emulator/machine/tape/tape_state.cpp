#include "machine/tape/load_typing.h"
#include "machine/tape/tape_deck.h"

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
};
static_assert(sizeof(TapeState) <= kTapeStateSize, "the tape's part of a SavedState");

}  // namespace

void tapeDeckSave(uint8_t out[kTapeStateSize], uint32_t imageEnd) {
  const TapeDeck& d = tapeDeck();
  TapeState t{};
  if (d.image != 0) {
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
