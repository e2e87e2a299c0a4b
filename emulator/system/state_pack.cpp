/*
 * Packs one block into the header's token form and unpacks it with bounds checks. pack keeps, for
 * each hash of three bytes, the last position seen, compares that candidate byte by byte, and for
 * a match of at least kMinTaken bytes emits the pending literals and then a copy through
 * PackOutput; a token that does not fit ends it with 0. unpack checks each token against the bytes
 * left to read and the bytes left to write.
 */
#include "system/state_pack.h"

namespace tmb {

namespace {

constexpr uint32_t kMinCopy = 3;
// The packer takes copies of 4 bytes or more: a copy costs 3 bytes and may
// split a run of literals, so a shorter one never gains.
constexpr uint32_t kMinTaken = 4;
constexpr uint32_t kLongCopy = 130;      // t = 0xFF, plus the extra byte
constexpr uint32_t kMaxCopy = kLongCopy + 255;
constexpr uint32_t kMaxLiterals = 128;

inline uint32_t hash3(const uint8_t* p, uint32_t bits) {
  const uint32_t v = p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
  return (v * 2654435761u) >> (32 - bits);
}

// Splits n into tokens of at most 128 bytes: 300 bytes go out as 128, 128 and 44, behind the bytes
// 0x7F, 0x7F and 0x2B.
bool putLiterals(PackOutput& out, const uint8_t* from, uint32_t n) {
  while (n != 0) {
    const uint32_t run = n < kMaxLiterals ? n : kMaxLiterals;
    if (!out.room(run + 1)) return false;
    out.put(static_cast<uint8_t>(run - 1));
    for (uint32_t i = 0; i < run; ++i) out.put(from[i]);
    from += run;
    n -= run;
  }
  return true;
}

bool putCopy(PackOutput& out, uint32_t length, uint32_t distance) {
  const bool longCopy = length >= kLongCopy;
  if (!out.room(longCopy ? 4 : 3)) return false;
  // Length 129 gives t = 0x80 | 126 = 0xFE, length 130 switches to 0xFF with an extra byte of 0,
  // and length 385 gives an extra byte of 255.
  out.put(static_cast<uint8_t>(longCopy ? 0xFF : 0x80 | (length - kMinCopy)));
  out.put(static_cast<uint8_t>(distance));
  out.put(static_cast<uint8_t>(distance >> 8));
  if (longCopy) out.put(static_cast<uint8_t>(length - kLongCopy));
  return true;
}

}  // namespace

uint32_t pack(const uint8_t* src, uint32_t n, uint8_t* dst, uint32_t capacity, uint16_t* table, uint32_t tableBits) {
  if (n > kPackMaxBlock) return 0;
  for (uint32_t i = 0; i < (1u << tableBits); ++i) table[i] = 0;  // entries are position + 1
  PackOutput out{dst, capacity};
  uint32_t literals = 0, i = 0;
  while (i + kMinTaken <= n) {
    uint16_t& entry = table[hash3(src + i, tableBits)];
    const uint32_t candidate = entry;
    // Each position replaces its bucket, so only the latest position per hash is kept; a colliding
    // hash gives a candidate that the compare loop rejects.
    entry = static_cast<uint16_t>(i + 1);
    uint32_t length = 0;
    if (candidate != 0) {
      const uint8_t* from = src + candidate - 1;
      const uint32_t limit = n - i < kMaxCopy ? n - i : kMaxCopy;
      while (length < limit && from[length] == src[i + length]) ++length;
    }
    if (length < kMinTaken) {
      ++i;
      continue;
    }
    // candidate - 1 is below i, so the distance is at least 1.
    if (!putLiterals(out, src + literals, i - literals) || !putCopy(out, length, i + 1 - candidate)) return 0;
    i += length;
    literals = i;
  }
  if (!putLiterals(out, src + literals, n - literals)) return 0;
  return out.size;
}

bool unpack(const uint8_t* packed, uint32_t size, uint8_t* dst, uint32_t n) {
  // Byte reads only: the packed form may lie in SRAM.
  const volatile uint8_t* src = packed;
  uint32_t s = 0, d = 0;
  while (s < size) {
    const uint32_t t = src[s++];
    if (t < 0x80) {
      const uint32_t run = t + 1;
      if (run > size - s || run > n - d) return false;
      if (!dst) {
        s += run;
        d += run;
        continue;
      }
      for (uint32_t i = 0; i < run; ++i) dst[d++] = src[s++];
      continue;
    }
    if (size - s < (t == 0xFF ? 3u : 2u)) return false;
    const uint32_t distance = src[s] | (uint32_t(src[s + 1]) << 8);
    s += 2;
    uint32_t length = t == 0xFF ? kLongCopy + src[s++] : (t & 0x7F) + kMinCopy;
    if (distance == 0 || distance > d || length > n - d) return false;
    if (!dst) {
      d += length;
      continue;
    }
    // Copies byte by byte so a copy can read what it has just written: distance 1 after a 7 gives
    // 7 7 7.
    for (; length != 0; --length, ++d) dst[d] = dst[d - distance];
  }
  return d == n;
}

}  // namespace tmb
