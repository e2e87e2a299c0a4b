#pragma once
// Writes .TZX and .TAP files block by block: the blocks' bytes as the formats lay them out,
// nothing checked, so tests can also write broken tapes. Used by mktape and by the tests.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tapewriter {

using Bytes = std::vector<std::uint8_t>;

// A block of the ROM's format: the flag, the bytes, their XOR checksum.
Bytes romBlock(std::uint8_t flag, const Bytes& body);

// A 17-byte ROM header body (without flag and checksum): type 0 program (param1 = start line,
// param2 = program length), 3 bytes (param1 = start address, param2 = 32768).
Bytes headerBody(std::uint8_t type, const std::string& name, std::uint16_t length, std::uint16_t param1,
                 std::uint16_t param2);

// A BASIC line of statements written with a small keyword set (CLEAR, LOAD, SCREEN$, CODE,
// RANDOMIZE, USR, BORDER, PAPER, INK, CLS, POKE, PRINT, PAUSE, VAL); numbers get their
// hidden 5-byte form. Throws std::invalid_argument naming an unknown word.
Bytes basicLine(std::uint16_t number, const std::string& text);

struct Symbol {
  std::uint8_t flag;  // 0 toggle, 1 keep, 2 low, 3 high
  std::vector<std::uint16_t> pulses;
};

class Tzx {
 public:
  Tzx();
  Bytes bytes() const { return out_; }

  Tzx& standard(const Bytes& block, std::uint16_t pauseMs = 1000);
  Tzx& turbo(const Bytes& block, std::uint16_t pilot, std::uint16_t sync1, std::uint16_t sync2, std::uint16_t zero,
             std::uint16_t one, std::uint16_t pilots, std::uint8_t lastBits, std::uint16_t pauseMs);
  Tzx& tone(std::uint16_t length, std::uint16_t count);
  Tzx& pulses(const std::vector<std::uint16_t>& lengths);
  Tzx& pure(const Bytes& block, std::uint16_t zero, std::uint16_t one, std::uint8_t lastBits, std::uint16_t pauseMs);
  Tzx& direct(const Bytes& samples, std::uint16_t tstatesPerSample, std::uint8_t lastBits, std::uint16_t pauseMs);
  // runs in samples; zrle deflates them.
  Tzx& csw(const std::vector<std::uint32_t>& runs, std::uint32_t rate, bool zrle, std::uint16_t pauseMs);
  // pilot: (symbol, repeats); data: one symbol per entry, packed by the bits the table needs.
  Tzx& generalized(const std::vector<Symbol>& pilotTable, const std::vector<std::pair<std::uint8_t, std::uint16_t>>& pilot,
                   const std::vector<Symbol>& dataTable, const std::vector<std::uint8_t>& data, std::uint16_t pauseMs);
  Tzx& pause(std::uint16_t ms);
  Tzx& groupStart(const std::string& name);
  Tzx& groupEnd();
  Tzx& jump(std::int16_t offset);
  Tzx& loopStart(std::uint16_t count);
  Tzx& loopEnd();
  Tzx& call(const std::vector<std::int16_t>& offsets);
  Tzx& ret();
  Tzx& select(const std::vector<std::pair<std::int16_t, std::string>>& choices);
  Tzx& stop48();
  Tzx& level(std::uint8_t high);
  Tzx& text(const std::string& text);
  Tzx& message(std::uint8_t seconds, const std::string& text);
  Tzx& archive(const std::string& title);
  Tzx& hardware(const std::vector<std::uint8_t>& triples);
  Tzx& custom(const std::string& id, const Bytes& body);
  Tzx& glue();
  Tzx& raw(const Bytes& bytes);  // anything, for broken tapes

 private:
  Tzx& id(std::uint8_t id);
  Tzx& u8(std::uint32_t v);
  Tzx& u16(std::uint32_t v);
  Tzx& u24(std::uint32_t v);
  Tzx& u32(std::uint32_t v);
  Tzx& put(const Bytes& b);
  Bytes out_;
};

// A .TAP: each block with its 16-bit length.
Bytes tap(const std::vector<Bytes>& blocks);

}  // namespace tapewriter
