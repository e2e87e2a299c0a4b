// Little-endian values in the files both programs read (snapshots, tapes, the
// cartridge's own layouts): byte reads, so they need no alignment and work on
// the GBA's cartridge as on the host.
#ifndef TAMBERLIN_LAYOUT_LITTLE_ENDIAN_H
#define TAMBERLIN_LAYOUT_LITTLE_ENDIAN_H

#include <stdint.h>

namespace tmb {

inline uint32_t readLe16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
inline uint32_t readLe24(const uint8_t* p) { return readLe16(p) | static_cast<uint32_t>(p[2]) << 16; }
inline uint32_t readLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

inline void writeLe16(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}
inline void writeLe32(uint8_t* p, uint32_t value) {
  writeLe16(p, value & 0xFFFF);
  writeLe16(p + 2, value >> 16);
}

}  // namespace tmb

#endif  // TAMBERLIN_LAYOUT_LITTLE_ENDIAN_H
