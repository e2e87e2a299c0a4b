#pragma once
// Byte buffers passed between the builder's layers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tmb {

using Bytes = std::vector<std::uint8_t>;

// A read-only view of bytes owned elsewhere (embedded data, a buffer).
struct ByteView {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;

  ByteView() = default;
  ByteView(const std::uint8_t* d, std::size_t n) : data(d), size(n) {}
  ByteView(const Bytes& b) : data(b.data()), size(b.size()) {}  // NOLINT: views convert freely
  static ByteView of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
  }
  const std::uint8_t* begin() const { return data; }
  const std::uint8_t* end() const { return data + size; }
};

// Little-endian values in the files the builder reads and the records it writes.
inline std::uint16_t readLe16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline std::uint32_t readLe32(const std::uint8_t* p) {
  return readLe16(p) | static_cast<std::uint32_t>(readLe16(p + 2)) << 16;
}
inline void putLe16(Bytes& out, std::size_t at, std::size_t value) {
  out[at] = static_cast<std::uint8_t>(value);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
inline void putLe32(Bytes& out, std::size_t at, std::size_t value) {
  putLe16(out, at, value & 0xFFFF);
  putLe16(out, at + 2, value >> 16);
}

}  // namespace tmb
