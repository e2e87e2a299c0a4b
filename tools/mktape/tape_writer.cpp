/*
 * Builds tape images as plain byte vectors. romBlock wraps a body in a flag byte and a checksum,
 * headerBody lays out a header's fields, and basicLine turns a line of BASIC text into its stored
 * form. A Tzx object starts with the signature and appends one block per call, in call order: an
 * ID byte, then fields in little-endian order through the chained u8/u16/u24/u32 helpers, then the
 * payload. bytes() returns what has been appended so far. tap() writes a list of blocks in the
 * simpler .TAP layout instead.
 */
#include "tape_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace tapewriter {

// The checksum is the XOR of the flag and every body byte, so the XOR of the whole block comes to
// zero. Example: flag 0xFF and body {0x01, 0x02} give sum 0xFF^0x01^0x02 = 0xFC, and the block is
// FF 01 02 FC.
Bytes romBlock(std::uint8_t flag, const Bytes& body) {
  Bytes b{flag};
  std::uint8_t sum = flag;
  for (std::uint8_t x : body) {
    b.push_back(x);
    sum ^= x;
  }
  b.push_back(sum);
  return b;
}

Bytes headerBody(std::uint8_t type, const std::string& name, std::uint16_t length, std::uint16_t param1,
                 std::uint16_t param2) {
  Bytes h{type};
  // The name is cut to 10 characters or padded with spaces to 10. With the type byte and three
  // 16-bit fields this makes 1 + 10 + 6 = 17 bytes.
  for (std::size_t i = 0; i < 10; ++i) h.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : ' ');
  for (std::uint16_t v : {length, param1, param2}) {
    h.push_back(static_cast<std::uint8_t>(v));
    h.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  return h;
}

namespace {

struct Keyword {
  const char* word;
  std::uint8_t token;
};
// Longest first where one word begins another.
const Keyword kKeywords[] = {{"RANDOMIZE", 0xF9}, {"SCREEN$", 0xAA}, {"BORDER", 0xE7}, {"CLEAR", 0xFD},
                             {"PAPER", 0xDA},     {"PAUSE", 0xF2},   {"PRINT", 0xF5},  {"LOAD", 0xEF},
                             {"CODE", 0xAF},      {"POKE", 0xF4},    {"USR", 0xC0},    {"INK", 0xD9},
                             {"CLS", 0xFB},       {"VAL", 0xB0}};

// A small integer in the ROM's 5-byte form: 0, sign, low, high, 0.
void number(Bytes& out, const std::string& digits) {
  // Callers pass only runs of digits, so stoul sees no sign and no letters.
  const unsigned long v = std::stoul(digits);
  if (v > 65535) throw std::invalid_argument("number too large for BASIC's short form: " + digits);
  for (char c : digits) out.push_back(static_cast<std::uint8_t>(c));
  // The digits stay visible as text, and the 0x0E marker plus five bytes hold the value. Example
  // "300" gives 33 30 30 0E 00 00 2C 01 00.
  out.insert(out.end(), {0x0E, 0, 0, static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), 0});
}

}  // namespace

// Outside quotes, spaces are dropped and listed punctuation is copied. Digit runs become numbers,
// and anything else must start with a keyword, matched case-sensitively in table order. Any other
// character, such as '-' or a letter that starts no keyword, throws.
Bytes basicLine(std::uint16_t lineNumber, const std::string& text) {
  Bytes body;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    // An opening quote sets quoted and a closing one clears it. Both are still copied because of
    // the c == '"' test below, and everything between them is copied verbatim, spaces included.
    if (c == '"') quoted = !quoted;
    if (quoted || c == '"' || c == ':' || c == ',' || c == ';' || c == '(' || c == ')' || c == '+' || c == '*') {
      body.push_back(static_cast<std::uint8_t>(c));
      ++i;
      continue;
    }
    if (c == ' ') {
      ++i;
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
      std::size_t j = i;
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
      number(body, text.substr(i, j - i));
      i = j;
      continue;
    }
    bool found = false;
    for (const Keyword& k : kKeywords) {
      const std::string w = k.word;
      if (text.compare(i, w.size(), w) == 0) {
        body.push_back(k.token);
        i += w.size();
        found = true;
        break;
      }
    }
    if (!found) throw std::invalid_argument("BASIC word not known at: " + text.substr(i));
  }
  // 0x0D ends the line and counts in its length.
  body.push_back(0x0D);
  // The line number is stored high byte first and the length low byte first. Example: "10 CLS"
  // gives 00 0A 02 00 FB 0D.
  Bytes line{static_cast<std::uint8_t>(lineNumber >> 8), static_cast<std::uint8_t>(lineNumber),
             static_cast<std::uint8_t>(body.size()), static_cast<std::uint8_t>(body.size() >> 8)};
  line.insert(line.end(), body.begin(), body.end());
  return line;
}

// The signature bytes are followed by major version 1 and minor version 20.
Tzx::Tzx() : out_{'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20} {}

Tzx& Tzx::id(std::uint8_t v) { return u8(v); }
// Only the low 8 bits of v are kept, so u16, u24 and u32 emit bytes lowest first by shifting and
// chaining.
Tzx& Tzx::u8(std::uint32_t v) {
  out_.push_back(static_cast<std::uint8_t>(v));
  return *this;
}
Tzx& Tzx::u16(std::uint32_t v) { return u8(v).u8(v >> 8); }
Tzx& Tzx::u24(std::uint32_t v) { return u16(v).u8(v >> 16); }
Tzx& Tzx::u32(std::uint32_t v) { return u16(v).u16(v >> 16); }
Tzx& Tzx::put(const Bytes& b) {
  out_.insert(out_.end(), b.begin(), b.end());
  return *this;
}
Tzx& Tzx::raw(const Bytes& b) { return put(b); }

Tzx& Tzx::standard(const Bytes& block, std::uint16_t pauseMs) {
  return id(0x10).u16(pauseMs).u16(static_cast<std::uint32_t>(block.size())).put(block);
}

Tzx& Tzx::turbo(const Bytes& block, std::uint16_t pilot, std::uint16_t sync1, std::uint16_t sync2, std::uint16_t zero,
                std::uint16_t one, std::uint16_t pilots, std::uint8_t lastBits, std::uint16_t pauseMs) {
  // Unlike the standard block, the data length here is a 24-bit field.
  id(0x11).u16(pilot).u16(sync1).u16(sync2).u16(zero).u16(one).u16(pilots).u8(lastBits).u16(pauseMs);
  return u24(static_cast<std::uint32_t>(block.size())).put(block);
}

Tzx& Tzx::tone(std::uint16_t length, std::uint16_t count) { return id(0x12).u16(length).u16(count); }

Tzx& Tzx::pulses(const std::vector<std::uint16_t>& lengths) {
  // The pulse count takes a single byte.
  id(0x13).u8(static_cast<std::uint32_t>(lengths.size()));
  for (std::uint16_t p : lengths) u16(p);
  return *this;
}

Tzx& Tzx::pure(const Bytes& block, std::uint16_t zero, std::uint16_t one, std::uint8_t lastBits,
               std::uint16_t pauseMs) {
  id(0x14).u16(zero).u16(one).u8(lastBits).u16(pauseMs).u24(static_cast<std::uint32_t>(block.size()));
  return put(block);
}

Tzx& Tzx::direct(const Bytes& samples, std::uint16_t tstatesPerSample, std::uint8_t lastBits, std::uint16_t pauseMs) {
  id(0x15).u16(tstatesPerSample).u16(pauseMs).u8(lastBits).u24(static_cast<std::uint32_t>(samples.size()));
  return put(samples);
}

// Each run becomes one byte when it is 1..255; otherwise a 0 byte is followed by the run as 32
// bits. Example: 300 gives 00 2C 01 00 00, and a run of 0 also takes the long form.
Tzx& Tzx::csw(const std::vector<std::uint32_t>& runs, std::uint32_t rate, bool zrle, std::uint16_t pauseMs) {
  Bytes rle;
  for (std::uint32_t r : runs) {
    if (r > 0 && r < 256) {
      rle.push_back(static_cast<std::uint8_t>(r));
      continue;
    }
    rle.push_back(0);
    for (int i = 0; i < 4; ++i) rle.push_back(static_cast<std::uint8_t>(r >> (8 * i)));
  }
  if (zrle) {
    // compress() writes a zlib stream, and packed is trimmed to the size it reports.
    uLongf size = compressBound(static_cast<uLong>(rle.size()));
    Bytes packed(size);
    compress(packed.data(), &size, rle.data(), static_cast<uLong>(rle.size()));
    packed.resize(size);
    rle = packed;
  }
  // The length counts the 10 bytes of pause (2), rate (3), compression (1) and run count (4), plus
  // the encoded data. The count written is the number of runs, not the number of encoded bytes.
  id(0x18).u32(static_cast<std::uint32_t>(10 + rle.size())).u16(pauseMs).u24(rate).u8(zrle ? 2 : 1);
  return u32(static_cast<std::uint32_t>(runs.size())).put(rle);
}

namespace {

std::size_t maxPulses(const std::vector<Symbol>& table) {
  std::size_t n = 0;
  for (const Symbol& s : table) n = std::max(n, s.pulses.size());
  return n;
}

// Every symbol takes 1 + 2 * width bytes, and symbols with fewer pulses are padded with zero
// lengths.
void putTable(Bytes& out, const std::vector<Symbol>& table, std::size_t width) {
  for (const Symbol& s : table) {
    out.push_back(s.flag);
    for (std::size_t i = 0; i < width; ++i) {
      const std::uint16_t p = i < s.pulses.size() ? s.pulses[i] : 0;
      out.push_back(static_cast<std::uint8_t>(p));
      out.push_back(static_cast<std::uint8_t>(p >> 8));
    }
  }
}

}  // namespace

Tzx& Tzx::generalized(const std::vector<Symbol>& pilotTable,
                      const std::vector<std::pair<std::uint8_t, std::uint16_t>>& pilot,
                      const std::vector<Symbol>& dataTable, const std::vector<std::uint8_t>& data,
                      std::uint16_t pauseMs) {
  const std::size_t npp = maxPulses(pilotTable), npd = maxPulses(dataTable);
  std::uint32_t bits = 0;
  while ((1u << bits) < dataTable.size()) ++bits;
  Bytes body;
  auto le = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) body.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  le(pauseMs, 2);
  le(static_cast<std::uint32_t>(pilot.size()), 4);
  le(static_cast<std::uint32_t>(npp), 1);
  le(static_cast<std::uint32_t>(pilotTable.size()), 1);  // 256 wraps to 0, as the format says
  le(static_cast<std::uint32_t>(data.size()), 4);
  le(static_cast<std::uint32_t>(npd), 1);
  le(static_cast<std::uint32_t>(dataTable.size()), 1);
  // The counts above are written either way, but a table and its stream follow only when that
  // stream has entries.
  if (!pilot.empty()) {
    putTable(body, pilotTable, npp);
    for (const auto& [symbol, repeats] : pilot) {
      le(symbol, 1);
      le(repeats, 2);
    }
  }
  if (!data.empty()) {
    putTable(body, dataTable, npd);
    Bytes packed((data.size() * bits + 7) / 8);
    for (std::size_t i = 0; i < data.size(); ++i) {
      for (std::uint32_t k = 0; k < bits; ++k) {
        // Symbols are packed most significant bit first. Example: bits = 2 and data {1, 2, 3} give
        // 01 10 11 00 = 0x6C.
        if ((data[i] >> (bits - 1 - k)) & 1) {
          const std::size_t bit = i * bits + k;
          packed[bit / 8] |= static_cast<std::uint8_t>(0x80 >> (bit % 8));
        }
      }
    }
    body.insert(body.end(), packed.begin(), packed.end());
  }
  // The 32-bit length covers everything after itself.
  return id(0x19).u32(static_cast<std::uint32_t>(body.size())).put(body);
}

Tzx& Tzx::pause(std::uint16_t ms) { return id(0x20).u16(ms); }

Tzx& Tzx::groupStart(const std::string& name) {
  id(0x21).u8(static_cast<std::uint32_t>(name.size()));
  return put(Bytes(name.begin(), name.end()));
}
Tzx& Tzx::groupEnd() { return id(0x22); }
// A negative offset is stored in two's complement, so -1 becomes FF FF.
Tzx& Tzx::jump(std::int16_t offset) { return id(0x23).u16(static_cast<std::uint16_t>(offset)); }
Tzx& Tzx::loopStart(std::uint16_t count) { return id(0x24).u16(count); }
Tzx& Tzx::loopEnd() { return id(0x25); }
Tzx& Tzx::call(const std::vector<std::int16_t>& offsets) {
  id(0x26).u16(static_cast<std::uint32_t>(offsets.size()));
  for (std::int16_t o : offsets) u16(static_cast<std::uint16_t>(o));
  return *this;
}
Tzx& Tzx::ret() { return id(0x27); }
Tzx& Tzx::select(const std::vector<std::pair<std::int16_t, std::string>>& choices) {
  // The body is a count byte, then per choice a 16-bit offset, a length byte and the text. Its
  // total size comes before it.
  Bytes body{static_cast<std::uint8_t>(choices.size())};
  for (const auto& [offset, text] : choices) {
    body.push_back(static_cast<std::uint8_t>(offset));
    body.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(offset) >> 8));
    body.push_back(static_cast<std::uint8_t>(text.size()));
    body.insert(body.end(), text.begin(), text.end());
  }
  return id(0x28).u16(static_cast<std::uint32_t>(body.size())).put(body);
}
// This block carries a length field of 0 and nothing after it.
Tzx& Tzx::stop48() { return id(0x2A).u32(0); }
Tzx& Tzx::level(std::uint8_t high) { return id(0x2B).u32(1).u8(high); }
Tzx& Tzx::text(const std::string& t) {
  id(0x30).u8(static_cast<std::uint32_t>(t.size()));
  return put(Bytes(t.begin(), t.end()));
}
Tzx& Tzx::message(std::uint8_t seconds, const std::string& t) {
  id(0x31).u8(seconds).u8(static_cast<std::uint32_t>(t.size()));
  return put(Bytes(t.begin(), t.end()));
}
Tzx& Tzx::archive(const std::string& title) {
  // The length counts the entry count (1), the text ID (0) and the length byte, plus the title.
  id(0x32).u16(static_cast<std::uint32_t>(3 + title.size())).u8(1).u8(0).u8(static_cast<std::uint32_t>(title.size()));
  return put(Bytes(title.begin(), title.end()));
}
Tzx& Tzx::hardware(const std::vector<std::uint8_t>& triples) {
  // The count is triples.size() / 3, but every byte is written, including any left over.
  id(0x33).u8(static_cast<std::uint32_t>(triples.size() / 3));
  return put(Bytes(triples.begin(), triples.end()));
}
Tzx& Tzx::custom(const std::string& ident, const Bytes& body) {
  id(0x35);
  // The identifier is cut or padded with spaces to exactly 16 bytes.
  for (std::size_t i = 0; i < 16; ++i) u8(i < ident.size() ? static_cast<std::uint8_t>(ident[i]) : ' ');
  return u32(static_cast<std::uint32_t>(body.size())).put(body);
}
// This repeats the file signature after the 0x5A ID, from 'X' onward.
Tzx& Tzx::glue() { return id(0x5A).put({'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20}); }

Bytes tap(const std::vector<Bytes>& blocks) {
  Bytes out;
  for (const Bytes& b : blocks) {
    // The length prefix counts every byte of the block. For romBlock output that includes the flag
    // and the checksum.
    out.push_back(static_cast<std::uint8_t>(b.size()));
    out.push_back(static_cast<std::uint8_t>(b.size() >> 8));
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

}  // namespace tapewriter
