#include "system/state_diff.h"

#include "system/state_pack.h"

namespace tmb {

namespace {

uint32_t read16(const volatile uint8_t* p) { return p[0] | uint32_t(p[1]) << 8; }

// The next span from `from`: where its changed bytes begin and end (both
// kDiffPageSize when none is left); gaps shorter than kDiffGapMerged inside.
struct Span {
  uint32_t begin, end;
};

// Both pages are word-aligned: equal words are passed over four bytes at a time.
Span nextSpan(const uint8_t* now, const uint8_t* start, uint32_t from) {
  uint32_t i = from;
  while (i < kDiffPageSize && (i & 3) != 0 && now[i] == start[i]) ++i;
  if ((i & 3) == 0) {
    const uint32_t* a = reinterpret_cast<const uint32_t*>(now);
    const uint32_t* b = reinterpret_cast<const uint32_t*>(start);
    while (i < kDiffPageSize && a[i / 4] == b[i / 4]) i += 4;
  }
  while (i < kDiffPageSize && now[i] == start[i]) ++i;
  if (i == kDiffPageSize) return {i, i};
  const uint32_t begin = i;
  uint32_t end = i + 1;
  for (i = end; i < kDiffPageSize; ++i) {
    if (now[i] != start[i]) {
      end = i + 1;
    } else if (i - end >= kDiffGapMerged) {
      break;
    }
  }
  return {begin, end};
}

}  // namespace

const char* diffErrorText(DiffError e) {
  switch (e) {
    case DiffError::kOk: return "intact";
    case DiffError::kCutShort: return "cut short";
    case DiffError::kEmptySpan: return "empty span";
    case DiffError::kPastPage: return "past the page";
    case DiffError::kBadPacking: return "bad packing";
    case DiffError::kTrailing: return "trailing bytes";
  }
  return "damaged";
}

uint32_t diffPage(const uint8_t* now, const uint8_t* start, uint8_t* dst, uint32_t capacity, uint16_t* table,
                  uint32_t tableBits) {
  PackOutput out{dst, capacity};
  if (!out.room(2)) return 0;
  out.put16(0);  // the count, once known
  uint32_t count = 0, position = 0;
  for (;;) {
    const Span span = nextSpan(now, start, position);
    if (span.begin == kDiffPageSize) break;
    const uint32_t length = span.end - span.begin;
    if (!out.room(kDiffSpanHeader)) return 0;
    const uint32_t header = out.size;
    out.size += kDiffSpanHeader;
    uint8_t* packedAt = dst ? dst + out.size : nullptr;
    // A short span needs no large match table (the packer clears all of it each time).
    uint32_t bits = 6;
    while (bits < tableBits && (1u << bits) < length) ++bits;
    const uint32_t packed = pack(now + span.begin, length, packedAt, dst ? capacity - out.size : 0, table, bits);
    if (packed == 0) return 0;
    const uint32_t after = out.size + packed;
    out.size = header;
    out.put16(span.begin - position);
    out.put16(length);
    out.put16(packed);
    out.size = after;
    position = span.end;
    ++count;
  }
  if (dst) {
    dst[0] = static_cast<uint8_t>(count);
    dst[1] = static_cast<uint8_t>(count >> 8);
  }
  return out.size;
}

namespace {

// The spans of a stream, each checked as diffCheck says, and with a page
// unpacked into it as they come.
DiffError walk(const uint8_t* stream, uint32_t size, uint8_t* page) {
  const volatile uint8_t* src = stream;
  if (size < 2) return DiffError::kCutShort;
  const uint32_t count = read16(src);
  uint32_t s = 2, position = 0;
  for (uint32_t n = 0; n < count; ++n) {
    if (size - s < kDiffSpanHeader) return DiffError::kCutShort;
    const uint32_t skip = read16(src + s), length = read16(src + s + 2), packed = read16(src + s + 4);
    s += kDiffSpanHeader;
    if (length == 0 || packed == 0) return DiffError::kEmptySpan;
    if (skip > kDiffPageSize - position || length > kDiffPageSize - position - skip) return DiffError::kPastPage;
    if (packed > size - s) return DiffError::kCutShort;
    position += skip;
    if (!unpack(stream + s, packed, page ? page + position : nullptr, length)) return DiffError::kBadPacking;
    s += packed;
    position += length;
  }
  return s == size ? DiffError::kOk : DiffError::kTrailing;
}

}  // namespace

DiffError diffCheck(const uint8_t* stream, uint32_t size) { return walk(stream, size, nullptr); }

void diffApply(const uint8_t* stream, uint32_t size, uint8_t* page) { walk(stream, size, page); }

}  // namespace tmb
