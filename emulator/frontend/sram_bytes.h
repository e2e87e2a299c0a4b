// What the front end's stored blocks share. Byte-wise reads and writes: SRAM
// sits on an 8-bit bus, so every access is one byte, through volatile so
// that the compiler never merges them; blocks that may lie in EWRAM take the
// same path. Multi-byte values are little-endian. And the packer's table.
#ifndef TAMBERLIN_FRONTEND_SRAM_BYTES_H
#define TAMBERLIN_FRONTEND_SRAM_BYTES_H

#include <stdint.h>

#include "gba/memory.h"
#include "system/memory_map.h"

namespace tmb {
namespace sram {

inline uint8_t readByte(uint32_t address) { return *gba::at<volatile uint8_t>(address); }
inline void writeByte(uint32_t address, uint8_t value) { *gba::at<volatile uint8_t>(address) = value; }
inline uint32_t read16(uint32_t address) { return readByte(address) | uint32_t(readByte(address + 1)) << 8; }
inline uint32_t read32(uint32_t address) { return read16(address) | read16(address + 2) << 16; }
inline void write16(uint32_t address, uint32_t value) {
  writeByte(address, static_cast<uint8_t>(value));
  writeByte(address + 1, static_cast<uint8_t>(value >> 8));
}
inline void write32(uint32_t address, uint32_t value) {
  write16(address, value);
  write16(address + 2, value >> 16);
}
// Whether the `count` bytes at `address` are those of `bytes` (a signature, a game's name).
inline bool bytesAre(uint32_t address, const void* bytes, uint32_t count) {
  const uint8_t* b = static_cast<const uint8_t*>(bytes);
  for (uint32_t i = 0; i < count; ++i)
    if (readByte(address + i) != b[i]) return false;
  return true;
}
inline void writeBytes(uint32_t address, const void* bytes, uint32_t count) {
  const uint8_t* b = static_cast<const uint8_t*>(bytes);
  for (uint32_t i = 0; i < count; ++i) writeByte(address + i, b[i]);
}
inline void readBytes(uint32_t address, void* bytes, uint32_t count) {
  uint8_t* b = static_cast<uint8_t*>(bytes);
  for (uint32_t i = 0; i < count; ++i) b[i] = readByte(address + i);
}

// Fletcher's two running sums, so swapped or shifted bytes show as well as
// changed ones: the stored states' checksum.
struct Fletcher {
  uint32_t a = 1, b = 0;
  void add(uint8_t v) {
    a += v;
    b += a;
  }
  uint32_t value() const { return (a & 0xFFFF) | b << 16; }
};

}  // namespace sram

// The packer's match table while a state is written (2 << kStateTableBits
// bytes): the text renderer's scratch, idle meanwhile.
constexpr uint32_t kStateTableBits = 11;
static_assert(kTextScratch + (2u << kStateTableBits) <= kStateSlot1, "the match table fits the text scratch");
inline uint16_t* stateMatchTable() { return gba::at<uint16_t>(kTextScratch); }

}  // namespace tmb

#endif  // TAMBERLIN_FRONTEND_SRAM_BYTES_H
