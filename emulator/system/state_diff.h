// A page of a saved state as its difference from the same page of the game's
// start (the snapshot or the state the builder loaded from the tape, which
// stay on the cartridge): most of a running game's memory is its unchanged
// code, graphics and music, so only the spans that changed are kept, each
// packed (system/state_pack.h).
//
// One page's stream (numbers little-endian, 16-bit):
//   span count
//   then per span: skip (unchanged bytes before it), length (1-16,384),
//                  packed size (1-), the packed bytes of its `length` bytes
// The spans run in order through the page and end within it. A page that did
// not change is a count of 0. Spans closer than kDiffGapMerged bytes are one
// span: a span header costs more than the few bytes between them.
//
// Written and read one byte at a time, so a stream may lie in SRAM.
#ifndef TAMBERLIN_SYSTEM_STATE_DIFF_H
#define TAMBERLIN_SYSTEM_STATE_DIFF_H

#include <stdint.h>

namespace tmb {

constexpr uint32_t kDiffPageSize = 0x4000;
constexpr uint32_t kDiffSpanHeader = 6;
constexpr uint32_t kDiffGapMerged = 24;

// Why a stream was refused (diffCheck); kDiffOk for one that applies.
enum class DiffError : uint8_t {
  kOk,
  kCutShort,      // the stream ends inside a span's header or bytes
  kEmptySpan,     // a span of no bytes, or with no packed bytes
  kPastPage,      // a span runs past the page's end
  kBadPacking,    // a span's packed bytes do not unpack to exactly its length
  kTrailing,      // bytes behind the last span
};

// The words a message gives for each (no more than 20 characters).
const char* diffErrorText(DiffError e);

// `now` against `start` (both kDiffPageSize bytes) into the stream at `dst`,
// which may take `capacity` bytes (dst null: only measures). Returns its
// size, or 0 when it needs more (then nothing past dst[capacity) was
// written). `table`: the packer's match table (1 << tableBits entries).
uint32_t diffPage(const uint8_t* now, const uint8_t* start, uint8_t* dst, uint32_t capacity, uint16_t* table,
                  uint32_t tableBits);

// The stream's whole check, reading nothing outside src[0, size).
DiffError diffCheck(const uint8_t* src, uint32_t size);

// Applies a checked stream to `page`, which holds the start: afterwards it
// holds the page as it was saved.
void diffApply(const uint8_t* src, uint32_t size, uint8_t* page);

}  // namespace tmb

#endif  // TAMBERLIN_SYSTEM_STATE_DIFF_H
