// Tapes for the tests that run the real image: tape images in the layout the
// builder writes (layout/tape_image.h), made from blocks given here, and
// the small Spectrum programs that go on them.
#ifndef TAMBERLIN_HARNESS_TESTS_TAPE_CARTRIDGE_H
#define TAMBERLIN_HARNESS_TESTS_TAPE_CARTRIDGE_H

#include <string>
#include <vector>

#include "cartridge.h"
#include "layout/tape_image.h"

namespace tmb::test {

struct TapeBlock {
  Bytes bytes;  // flag, data, parity as the loader reads them
  uint16_t pilot = 2168, pilotCount = 3223, sync1 = 667, sync2 = 735, zero = 855, one = 1710;
  uint16_t pauseMs = 1000;
  uint8_t tzxId = 0x10;
  uint8_t kind = kTapeData;
};

inline void put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(Bytes& b, size_t at, uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

// The tape image: header, block table, data; padded to whole words.
inline Bytes tapeImage(const std::vector<TapeBlock>& blocks, uint32_t screenBlock = 0xFFFFFFFF) {
  const size_t table = sizeof(TapeImageHeader);
  Bytes out(table + blocks.size() * sizeof(TapeBlockRecord), 0);
  for (int i = 0; i < 4; ++i) out[i] = kTapeMagic[i];
  put16(out, 4, kTapeVersion);
  put32(out, 8, static_cast<uint32_t>(blocks.size()));
  put32(out, 12, static_cast<uint32_t>(table));
  for (size_t k = 0; k < blocks.size(); ++k) {
    const TapeBlock& b = blocks[k];
    const size_t r = table + k * sizeof(TapeBlockRecord);
    out[r] = b.kind;
    out[r + 1] = b.tzxId;
    out[r + 2] = 8;
    put16(out, r + 4, b.pauseMs);
    put16(out, r + 6, b.pilot);
    put16(out, r + 8, b.pilotCount);
    put16(out, r + 10, b.sync1);
    put16(out, r + 12, b.sync2);
    put16(out, r + 14, b.zero);
    put16(out, r + 16, b.one);
    put32(out, r + 20, static_cast<uint32_t>(out.size()));
    put32(out, r + 24, static_cast<uint32_t>(b.bytes.size()));
    // A 6,912-byte block of flag 0xFF: its data is the loading screen.
    if (k == screenBlock) put32(out, 16, static_cast<uint32_t>(out.size() + 1));
    out.insert(out.end(), b.bytes.begin(), b.bytes.end());
  }
  out.resize((out.size() + 3) & ~size_t{3}, 0);
  put32(out, 20, static_cast<uint32_t>(out.size()));
  return out;
}

// A block as the ROM's SA-BYTES writes it: flag, data, XOR of both.
inline Bytes romBlock(uint8_t flag, const Bytes& data) {
  Bytes b(data.size() + 2, flag);
  uint8_t parity = flag;
  for (size_t i = 0; i < data.size(); ++i) {
    b[1 + i] = data[i];
    parity ^= data[i];
  }
  b.back() = parity;
  return b;
}

// A standard header: type (0 program, 3 bytes), name, length, two parameters.
inline TapeBlock header(uint8_t type, const std::string& name, uint16_t length, uint16_t p1, uint16_t p2) {
  Bytes h(17, ' ');
  h[0] = type;
  for (size_t i = 0; i < name.size() && i < 10; ++i) h[1 + i] = static_cast<uint8_t>(name[i]);
  h[11] = length & 0xFF;
  h[12] = length >> 8;
  h[13] = p1 & 0xFF;
  h[14] = p1 >> 8;
  h[15] = p2 & 0xFF;
  h[16] = p2 >> 8;
  TapeBlock b;
  b.bytes = romBlock(0x00, h);
  b.pilotCount = 8063;
  return b;
}

inline TapeBlock dataBlock(const Bytes& data, uint8_t flag = 0xFF) {
  TapeBlock b;
  b.bytes = romBlock(flag, data);
  return b;
}

// 10 LOAD ""CODE: RANDOMIZE USR start, autostarting at line 10.
inline Bytes basicLoader(uint16_t start) {
  Bytes body = {0xEF, 0x22, 0x22, 0xAF, 0x3A, 0xF9, 0xC0};
  for (char c : std::to_string(start)) body.push_back(static_cast<uint8_t>(c));
  const Bytes number = {0x0E, 0x00, 0x00, static_cast<uint8_t>(start & 0xFF), static_cast<uint8_t>(start >> 8), 0x00,
                        0x0D};
  body.insert(body.end(), number.begin(), number.end());
  Bytes line(4 + body.size(), 0);
  line[1] = 0x0A;
  line[2] = static_cast<uint8_t>(body.size());
  for (size_t i = 0; i < body.size(); ++i) line[4 + i] = body[i];
  return line;
}

// A BASIC loader, then `code` loaded to `start` and run there.
inline std::vector<TapeBlock> basicAndCode(const Bytes& code, uint16_t start) {
  const Bytes basic = basicLoader(start);
  const uint16_t n = static_cast<uint16_t>(basic.size());
  return {header(0, "loader", n, 10, n), dataBlock(basic),
          header(3, "code", static_cast<uint16_t>(code.size()), start, 0x8000), dataBlock(code)};
}

// LD A,0x5A / LD (0x5B00),A / JR $: the marker a test waits for.
const Bytes kMarkerProgram = {0x3E, 0x5A, 0x32, 0x00, 0x5B, 0x18, 0xFE};
constexpr uint16_t kMarkerAddress = 0x5B00;
constexpr uint8_t kMarker = 0x5A;

inline Game tapeGame(const std::string& name, const Bytes& image) {
  Game g;
  g.name = name;
  g.file = image;
  g.type = kRomEntryTypeTape;
  return g;
}

}  // namespace tmb::test

#endif  // TAMBERLIN_HARNESS_TESTS_TAPE_CARTRIDGE_H
