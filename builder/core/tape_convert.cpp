/*
 * Turns a TAP or TZX file into the cartridge's tape image: a header, one fixed-size record per
 * tape block, then a data area holding block bytes and lists. `convertTape` picks the reader by
 * extension; `TzxReader` or `readTap` parse blocks into an `ImageWriter`, which keeps records and
 * data offsets relative to the data area. For TZX, jump, call and choice targets are first kept as
 * file block numbers and are remapped to record numbers by `resolveTargets` once the whole tape is
 * read, since glue blocks make no record. The checked `ImageWriter` is then packed by `assemble`,
 * and `endlessBlock` plays the finished image from every block to refuse tapes whose control flow
 * could loop without producing a signal.
 */
#include "core/tape_convert.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "core/cartridge.h"
#include "core/csw_recording.h"
#include "core/path.h"
#include "core/snapshot_check.h"
#include "layout/tape_format.h"
#include "layout/tape_image.h"
#include "layout/tape_signal.h"

namespace tmb {
namespace {

// T-states per second of the Spectrum's clock, used to turn CSW sample times into T-states.
constexpr std::uint32_t kSpectrumHz = 3500000;

struct Problem {
  std::string reason;
};

// A record with its data, the offsets still relative to the data area; targets are file block
// numbers until the tape is read whole.
struct Block {
  // Its `dataOffset` counts from the data area's start until `assemble` adds the base.
  TapeBlockRecord record{};
  // When false, `assemble` writes 0 in place of a data offset, whatever `dataOffset` holds.
  bool hasData = false;
  // The 0-based block number in the file (glue counted), used in messages and as the jump origin.
  std::size_t fileIndex = 0;
};

// Two upper-case hex digits with a 0x prefix, only the low byte shown: 0x2A gives "0x2A".
std::string hex2(unsigned v) {
  static const char digits[] = "0123456789ABCDEF";
  return std::string("0x") + digits[(v >> 4) & 15] + digits[v & 15];
}

// An empty name marks an id that is no TZX block type; `TzxReader::read` refuses such a block with
// it.
std::string blockName(unsigned id) {
  switch (id) {
    case 0x10: return "standard speed data";
    case 0x11: return "turbo speed data";
    case 0x12: return "pure tone";
    case 0x13: return "pulse sequence";
    case 0x14: return "pure data";
    case 0x15: return "direct recording";
    case 0x18: return "CSW recording";
    case 0x19: return "generalized data";
    case 0x20: return "pause";
    case 0x21: return "group start";
    case 0x22: return "group end";
    case 0x23: return "jump";
    case 0x24: return "loop start";
    case 0x25: return "loop end";
    case 0x26: return "call sequence";
    case 0x27: return "return";
    case 0x28: return "select block";
    case 0x2A: return "stop the tape if in 48K mode";
    case 0x2B: return "set signal level";
    case 0x30: return "text description";
    case 0x31: return "message";
    case 0x32: return "archive info";
    case 0x33: return "hardware type";
    case 0x34: return "emulation info";
    case 0x35: return "custom info";
    case 0x5A: return "glue";
    default: return "";
  }
}

// Builds the image: records in tape order, then the data area.
class ImageWriter {
 public:
  std::vector<Block> blocks;
  Bytes data;
  std::uint8_t machine = kTapeMachineUnknown;
  // Set by `noteScreen` to the first byte after a data block's flag byte.
  std::optional<std::uint32_t> screen;      // offset in the data area
  bool headerAnnouncesScreen = false;       // the last header was SCREEN$ (6,912 bytes to 0x4000)

  // Returns the offset in the data area where the bytes start, so records can point at them.
  std::uint32_t put(const std::uint8_t* p, std::size_t n) {
    const auto at = static_cast<std::uint32_t>(data.size());
    data.insert(data.end(), p, p + n);
    return at;
  }
  // Little-endian: 0x1234 is pushed as 0x34 then 0x12.
  void put16(std::uint32_t v) {
    data.push_back(static_cast<std::uint8_t>(v));
    data.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  // A pulse list entry (layout/tape_image.h).
  void putPulse(std::uint32_t t) {
    // Short lengths take one word; longer ones take two, the first with bit 15 set and the high 15
    // bits, the second the low 16. For example 0x12345 gives 0x8001 then 0x2345; anything above
    // 0x7FFFFFFF is clamped to it first.
    if (t < 0x8000) return put16(t);
    if (t > 0x7FFFFFFF) t = 0x7FFFFFFF;
    put16(0x8000 | t >> 16);
    put16(t & 0xFFFF);
  }
  Block& add(std::uint8_t kind, std::uint8_t id, std::size_t fileIndex) {
    Block b;
    b.record.kind = kind;
    b.record.tzxId = id;
    b.fileIndex = fileIndex;
    blocks.push_back(b);
    return blocks.back();
  }
  // The kind and id of `timing` are overwritten, so the caller's signal record only has to supply
  // the timings.
  void addData(std::uint8_t id, std::size_t fileIndex, ByteView bytes, TapeBlockRecord timing) {
    Block& b = add(kTapeData, id, fileIndex);
    timing.kind = kTapeData;
    timing.tzxId = id;
    timing.dataOffset = put(bytes.data, bytes.size);
    timing.dataLength = static_cast<std::uint32_t>(bytes.size);
    b.record = timing;
    b.hasData = true;
    noteScreen(bytes, timing.dataOffset);
  }
  // A block whose list (pulses, call targets, choices) the caller puts at the data area's end.
  Block& addList(std::uint8_t kind, std::uint8_t id, std::size_t fileIndex, std::uint32_t entries) {
    Block& b = add(kind, id, fileIndex);
    b.hasData = true;
    // Offset and length are fixed before the caller appends, so the list must follow directly;
    // `dataLength` is the entry count, not bytes.
    b.record.dataOffset = static_cast<std::uint32_t>(data.size());
    b.record.dataLength = entries;
    return b;
  }
  void addText(std::uint8_t kind, std::uint8_t id, std::size_t fileIndex, const std::uint8_t* p, std::size_t n) {
    Block& b = add(kind, id, fileIndex);
    // The text is stored without a length prefix; `dataLength` gives its byte count.
    b.record.dataOffset = put(p, n);
    b.record.dataLength = static_cast<std::uint32_t>(n);
    b.hasData = true;
  }

 private:
  // The loading screen: the block after a SCREEN$ header, else the first block that is a
  // screen's size with its flag and checksum.
  void noteScreen(ByteView bytes, std::uint32_t at) {
    // Any block that follows a header clears the announcement, so only the very next block can be
    // taken as the announced screen.
    const bool wasAnnounced = headerAnnouncesScreen;
    headerAnnouncesScreen = false;
    // A 19-byte block with flag 0x00 and type 3 is a code header; bytes 12 and 14 are its length
    // and load address after the flag, type and ten-byte name.
    if (bytes.size == 19 && bytes.data[0] == 0x00 && bytes.data[1] == 3) {
      const unsigned length = readLe16(bytes.data + 12), start = readLe16(bytes.data + 14);
      headerAnnouncesScreen = length == kTapeScreenSize && start == 0x4000;
      return;
    }
    // A header-announced screen replaces one found by size alone, but the first header-announced
    // screen is kept; the +1 skips the flag byte.
    if (wasAnnounced && bytes.size >= kTapeScreenSize + 1 && (!screen || !screenFromHeader)) {
      screen = at + 1;
      screenFromHeader = true;
    } else if (!screen && bytes.size == kTapeScreenSize + 2) {
      screen = at + 1;
    }
  }
  // Whether `screen` came from a SCREEN$ header, so a later guess by size cannot replace it.
  bool screenFromHeader = false;
};

// Bounds-checked reads over the file: a read past the end gives zeros and marks the reader
// failed, which the caller turns into the "cut short" problem before using what it read.
class Reader {
 public:
  Reader(ByteView f, std::size_t at) : f_(f), at_(at) {}
  std::size_t at() const { return at_; }
  std::size_t left() const { return f_.size - at_; }
  // Each read after a failure also fails, since the flag stays set, so a chain of reads can be
  // checked once at the end.
  std::uint32_t u8() { return take(1)[0]; }
  std::uint32_t u16() { return readLe16(take(2)); }
  std::uint32_t u24() { return readLe24(take(3)); }
  std::uint32_t u32() { return readLe32(take(4)); }
  ByteView bytes(std::size_t n) { return {take(n), n}; }
  bool failed() const { return failed_; }

 private:
  const std::uint8_t* take(std::size_t n) {
    static const std::uint8_t zeros[8] = {};
    // `n > left()` is compared before advancing, so a length read from the file cannot move `at_`
    // past the end.
    if (failed_ || n > left()) {
      failed_ = true;
      return n <= sizeof zeros ? zeros : f_.data;  // the caller checks failed() before use
    }
    const std::uint8_t* p = f_.data + at_;
    at_ += n;
    return p;
  }
  ByteView f_;
  std::size_t at_;
  bool failed_ = false;
};

// The reason for a block that takes the tape image past what a cartridge holds.
std::string tooLarge() {
  // Also compared by text in `TzxReader::read` to tell a size problem from a broken block.
  return "unpacks to more than the " + groupedNumber(kCartridgeSize) + " bytes (32 MiB) a GBA cartridge holds";
}

// The number of bits a generalized block's symbol takes: enough for `symbols` values.
std::uint32_t symbolBits(std::uint32_t symbols) {
  // The smallest bits with 2^bits >= symbols: 1 symbol takes 0 bits, 2 take 1, 3 take 2, 256 take
  // 8.
  std::uint32_t bits = 0;
  while ((1u << bits) < symbols) ++bits;
  return bits;
}

// Walks the TZX blocks once, appending their records to the writer and collecting jumps, call and
// choice targets, glue positions and loop state for `resolveTargets`, which must be called after
// `read` succeeds.
class TzxReader {
 public:
  TzxReader(ByteView f, ImageWriter& w) : f_(f), w_(w) {}

  // Returns nullopt when every block was read; otherwise a phrase that follows the file's name.
  std::optional<std::string> read() {
    if (f_.size < kTzxHeaderSize || !hasTzxSignature(f_.data))
      return std::string("is not a TZX tape: it does not begin with the TZX signature \"ZXTape!\"");
    if (f_.data[8] != 1)
      return "is a TZX tape of version " + std::to_string(f_.data[8]) + "." + std::to_string(f_.data[9]) +
             ", which this builder does not know (it reads version 1)";
    std::size_t at = kTzxHeaderSize;
    // `index` counts every file block, glue included, which is the numbering TZX offsets use.
    for (std::size_t index = 0; at < f_.size; ++index) {
      // The reader starts after the one-byte id; `at` moves on only to where it stopped.
      Reader r(f_, at + 1);
      const std::uint8_t id = f_.data[at];
      const std::string named = "block " + std::to_string(index + 1) + " (" + hex2(id) + ", " + blockName(id) + ")";
      // Unknown ids stop the conversion, since TZX gives no common length by which to skip them.
      if (blockName(id).empty())
        return "has a block of type " + hex2(id) + " (block " + std::to_string(index + 1) +
               ", at byte " + groupedNumber(at) + "), which is not a TZX block type";
      const std::size_t before = w_.blocks.size();
      std::optional<std::string> problem = readBlock(id, index, r);
      if (r.failed()) return "is cut short: " + named + " runs past the end of the file";
      // Only checked when the block added a record; glue adds none.
      if (!problem && w_.blocks.size() > before && tapeBlockStandsStill(w_.blocks.back().record))
        problem = "its pulses last 0 T-states, and the tape would stand still there";
      if (!problem && w_.data.size() > kCartridgeSize) problem = tooLarge();
      // A size problem gets its own wording; any other problem reads as a broken block.
      if (problem && *problem == tooLarge()) return "is too large for a cartridge: " + named + " " + *problem;
      if (problem) return "has a broken " + named + ": " + *problem;
      // Only blocks read without a problem count, so `resolveTargets` checks targets against the
      // blocks actually read.
      fileBlocks_ = index + 1;
      at = r.at();
    }
    return std::nullopt;
  }

 private:
  // Returns a reason only for content that is wrong; a short read returns nullopt and is reported
  // by the caller through `failed()`.
  std::optional<std::string> readBlock(std::uint8_t id, std::size_t index, Reader& r) {
    switch (id) {
      case 0x10:
      case 0x11:
      case 0x12:
      case 0x14:
      case 0x15: return readSignal(id, index, r);
      case 0x13: {
        // The pulse count is one byte, so a pulse sequence holds at most 255 pulses.
        const std::uint32_t n = r.u8();
        const ByteView list = r.bytes(2 * n);
        if (r.failed()) return std::nullopt;
        w_.addList(kTapePulses, id, index, n);
        for (std::uint32_t i = 0; i < n; ++i) w_.putPulse(readLe16(list.data + 2 * i));
        return std::nullopt;
      }
      case 0x18: return readCsw(id, index, r);
      case 0x19: return readGeneralized(id, index, r);
      case 0x20: {
        const std::uint32_t pause = r.u16();
        // A pause of 0 ms means the tape stops here rather than pausing.
        Block& b = w_.add(pause ? kTapePause : kTapeStop, id, index);
        b.record.pauseMs = static_cast<std::uint16_t>(pause);
        return std::nullopt;
      }
      case 0x21:
      case 0x30: {
        // The text is preceded by a one-byte length; on a short read no record is added and the
        // caller reports the cut.
        const ByteView text = r.bytes(r.u8());
        if (!r.failed()) w_.addText(id == 0x21 ? kTapeGroupStart : kTapeText, id, index, text.data, text.size);
        return std::nullopt;
      }
      case 0x22: w_.add(kTapeGroupEnd, id, index); return std::nullopt;
      case 0x23: {
        // The offset is signed and counts file blocks from this one, so -1 means the block before.
        const auto offset = static_cast<std::int16_t>(r.u16());
        if (offset == 0) return std::string("it jumps to itself, and the tape would never go on");
        Block& b = w_.add(kTapeJump, id, index);
        // Holds the file block number for now; `resolveTargets` writes the record number over it.
        b.record.extra = static_cast<std::uint32_t>(static_cast<std::int64_t>(index) + offset);  // remapped later
        jumps_.push_back({w_.blocks.size() - 1, static_cast<std::int64_t>(index) + offset});
        return std::nullopt;
      }
      case 0x24: {
        const std::uint32_t count = r.u16();
        // Only one loop may be open at a time; `loopOpen_` is also checked at the end by
        // `resolveTargets`.
        if (loopOpen_) return std::string("a loop starts inside another loop");
        loopOpen_ = true;
        loopStart_ = index;
        w_.add(kTapeLoopStart, id, index).record.extra = count;
        return std::nullopt;
      }
      case 0x25:
        if (!loopOpen_) return std::string("the loop ends without having started");
        loopOpen_ = false;
        w_.add(kTapeLoopEnd, id, index);
        return std::nullopt;
      case 0x26: {
        const std::uint32_t n = r.u16();
        const ByteView list = r.bytes(2 * n);
        if (r.failed()) return std::nullopt;
        w_.addList(kTapeCall, id, index, n);
        for (std::uint32_t i = 0; i < n; ++i) {
          const auto offset = static_cast<std::int16_t>(readLe16(list.data + 2 * i));
          // Records where the u16 placeholder goes, so `resolveTargets` can patch it once record
          // numbers are known.
          targets_.push_back({w_.data.size(), static_cast<std::int64_t>(index) + offset, index});
          w_.put16(0);
        }
        return std::nullopt;
      }
      case 0x27: w_.add(kTapeReturn, id, index); return std::nullopt;
      case 0x28: {
        // The whole block, u16 length first, is read into its own reader so choices cannot run
        // into the next block.
        Reader body(r.bytes(r.u16()), 0);
        if (r.failed()) return std::nullopt;
        const std::uint32_t n = body.u8();
        w_.addList(kTapeSelect, id, index, n);
        for (std::uint32_t i = 0; i < n && !body.failed(); ++i) {
          const auto offset = static_cast<std::int16_t>(body.u16());
          const ByteView text = body.bytes(body.u8());
          if (body.failed()) break;
          targets_.push_back({w_.data.size(), static_cast<std::int64_t>(index) + offset, index});
          w_.put16(0);
          // Each choice is stored as the u16 target, a length byte, then its text.
          w_.data.push_back(static_cast<std::uint8_t>(text.size));
          w_.put(text.data, text.size);
        }
        if (body.failed()) return std::string("its list of choices is longer than the block");
        return std::nullopt;
      }
      case 0x2A:
        // Its body is skipped; only its place in the tape matters.
        r.bytes(r.u32());
        w_.add(kTapeStop48, id, index);
        return std::nullopt;
      case 0x2B: {
        const ByteView body = r.bytes(r.u32());
        if (r.failed()) return std::nullopt;
        if (body.size < 1) return std::string("it does not say which level");
        // Any nonzero level byte counts as high.
        w_.add(kTapeSetLevel, id, index).record.bits = body.data[0] ? 1 : 0;
        return std::nullopt;
      }
      case 0x31: {
        const std::uint32_t seconds = r.u8();
        const ByteView text = r.bytes(r.u8());
        if (r.failed()) return std::nullopt;
        w_.addText(kTapeText, id, index, text.data, text.size);
        // The message's display time in seconds goes in the record's `bits` field.
        w_.blocks.back().record.bits = static_cast<std::uint8_t>(seconds);
        return std::nullopt;
      }
      case 0x32: return readArchiveInfo(id, index, r);
      case 0x33: {
        const std::uint32_t n = r.u8();
        // Each hardware entry is three bytes; `noteMachine` picks the machine from them.
        const ByteView entries = r.bytes(3 * n);
        if (r.failed()) return std::nullopt;
        noteMachine(entries);
        w_.add(kTapeInfo, id, index);
        return std::nullopt;
      }
      case 0x34: r.bytes(8); w_.add(kTapeInfo, id, index); return std::nullopt;
      case 0x35:
        // A 16-byte id string, then a body whose u32 length comes first; both are skipped.
        r.bytes(16);
        r.bytes(r.u32());
        w_.add(kTapeInfo, id, index);
        return std::nullopt;
      case 0x5A:
        // Glue between two tapes joined into one file: no block of the tape.
        r.bytes(9);
        // No record is added; the file index is kept so `resolveTargets` can skip it in the
        // numbering.
        glue_.push_back(index);
        return std::nullopt;
    }
    return std::nullopt;
  }

  // A block that makes its signal from fixed fields (layout/tape_format.h).
  std::optional<std::string> readSignal(std::uint8_t id, std::size_t index, Reader& r) {
    // The fixed fields come first and give the length of the bytes that follow, so the two reads
    // must be in this order.
    const ByteView head = r.bytes(tzxSignalHeadSize(id));
    if (r.failed()) return std::nullopt;
    const ByteView bytes = r.bytes(tzxSignalDataSize(id, head.data));
    if (r.failed()) return std::nullopt;
    const TapeBlockRecord t = tzxSignalRecord(id, head.data, bytes.data);
    if (t.kind == kTapeData) {
      w_.addData(id, index, bytes, t);
      return std::nullopt;
    }
    // For sample blocks the record's `pilot` field holds the time per sample, so 0 would play no
    // time at all.
    if (t.kind == kTapeSamples && t.pilot == 0) return std::string("its samples last 0 T-states");
    Block& b = w_.add(t.kind, id, index);
    b.record = t;
    if (t.kind == kTapeSamples) {
      b.hasData = true;
      // Only sample blocks keep their bytes here; tone and pulse blocks carry everything in their
      // record.
      b.record.dataOffset = w_.put(bytes.data, bytes.size);
    }
    return std::nullopt;
  }

  std::optional<std::string> readCsw(std::uint8_t id, std::size_t index, Reader& r) {
    // The u32 length bounds the block body, so the CSW header and runs cannot be read past it.
    Reader body(r.bytes(r.u32()), 0);
    if (r.failed()) return std::nullopt;
    // The header is 10 bytes: pause (u16), sample rate in Hz (u24), compression (u8) and a stated
    // pulse count (u32).
    const std::uint32_t pause = body.u16(), rate = body.u24(), compression = body.u8();
    body.u32();  // the pulse count the file states; the runs themselves say it
    if (body.failed()) return std::string("its header is longer than the block");
    if (rate == 0) return std::string("its sample rate is 0");
    if (compression != 1 && compression != 2)
      return "its compression " + std::to_string(compression) + " is neither RLE (1) nor Z-RLE (2)";
    // Added with 0 entries; the count is known only after unpacking and is written at the end.
    Block& b = w_.addList(kTapeRecording, id, index, 0);
    b.record.pauseMs = static_cast<std::uint16_t>(pause);
    // Each edge at its sample's time rounded to a T-state, so no rounding error adds up. The
    // runs go into the image as they are unpacked; a recording (or all of them together) that
    // would take the image past a cartridge stops there.
    std::uint64_t samples = 0, last = 0;
    std::uint32_t pulses = 0;
    const CswRead read = cswEachRun(body.bytes(body.left()), static_cast<CswCompression>(compression),
                                    [&](std::uint32_t run) {
                                      samples += run;
                                      // Times are computed from the total sample count, not run by
                                      // run. At 44,100 Hz, a run of 10 gives (35,000,000 + 22,050)
                                      // / 44,100 = 794; a second run of 10 gives 1,587 at 20
                                      // samples, so a pulse of 793, and the error stays under one
                                      // T-state.
                                      const std::uint64_t t = (samples * kSpectrumHz + rate / 2) / rate;
                                      w_.putPulse(static_cast<std::uint32_t>(t - last > 0x7FFFFFFF ? 0x7FFFFFFF : t - last));
                                      last = t;
                                      ++pulses;
                                      // Returning false asks `cswEachRun` to stop, which it
                                      // reports as `CswRead::Stopped`.
                                      return w_.data.size() <= kCartridgeSize;
                                    });
    if (read == CswRead::Damaged) return std::string("its recording cannot be unpacked");
    if (read == CswRead::Stopped) return tooLarge();
    // The callback adds no block, so `back()` is still this recording's record.
    w_.blocks.back().record.dataLength = pulses;
    return std::nullopt;
  }

  std::optional<std::string> readGeneralized(std::uint8_t id, std::size_t index, Reader& r) {
    Reader body(r.bytes(r.u32()), 0);
    if (r.failed()) return std::nullopt;
    // A 14-byte header: pause, pilot symbol total, pulses per pilot symbol and pilot alphabet
    // size, then the same three for data.
    const std::uint32_t pause = body.u16(), totp = body.u32(), npp = body.u8();
    std::uint32_t asp = body.u8();
    const std::uint32_t totd = body.u32(), npd = body.u8();
    std::uint32_t asd = body.u8();
    if (body.failed()) return std::string("its header is longer than the block");
    // An alphabet size of 0 stands for 256 symbols.
    if (asp == 0) asp = 256;
    if (asd == 0) asd = 256;
    const std::uint32_t bits = symbolBits(asd);
    // Each symbol is a flag byte and `npp` (or `npd`) u16 pulse lengths; with no pilot or no data
    // its table is absent. For example asp 2 and npp 2 give 2 * 5 = 10 bytes.
    const std::size_t pilotTable = totp ? asp * (1 + 2 * npp) : 0;
    const std::size_t dataTable = totd ? asd * (1 + 2 * npd) : 0;
    const std::size_t dataStream = (static_cast<std::uint64_t>(totd) * bits + 7) / 8;
    // The pilot stream follows its table at 3 bytes per entry: a symbol byte and a u16 repeat
    // count.
    const ByteView tables = body.bytes(pilotTable + 3 * static_cast<std::size_t>(totp));
    const ByteView data = body.bytes(dataTable + dataStream);
    if (body.failed()) return std::string("its tables and data are longer than the block");
    // A symbol without a pulse would give the player nothing to wait for.
    auto emptySymbol = [](const std::uint8_t* table, std::uint32_t symbols, std::uint32_t pulses) {
      for (std::uint32_t i = 0; i < symbols; ++i) {
        // A symbol's first pulse length sits one byte after its flag byte.
        const std::uint8_t* p = table + i * (1 + 2 * pulses);
        if (pulses == 0 || readLe16(p + 1) == 0) return true;
      }
      return false;
    };
    if ((totp && emptySymbol(tables.data, asp, npp)) || (totd && emptySymbol(data.data, asd, npd)))
      return std::string("one of its symbols has no pulse");
    // The pilot stream starts right after the pilot table within `tables`.
    const std::uint8_t* stream = tables.data + pilotTable;
    for (std::uint32_t i = 0; i < totp; ++i) {
      if (stream[3 * i] >= asp)
        return "its pilot uses symbol " + std::to_string(stream[3 * i]) + ", which it does not define";
    }
    // With one symbol the stream takes no bits, and every symbol is that one; otherwise the
    // stream's bytes bound the loop.
    for (std::uint32_t i = 0; bits > 0 && i < totd; ++i) {
      std::uint32_t s = 0;
      for (std::uint32_t k = 0; k < bits; ++k) {
        const std::uint32_t bit = i * bits + k;
        // Symbols are read most significant bit first: with 2 bits, data byte 0b10110000 gives
        // symbols 2 then 3.
        s = s << 1 | ((data.data[dataTable + bit / 8] >> (7 - bit % 8)) & 1);
      }
      if (s >= asd) return "its data uses symbol " + std::to_string(s) + ", which it does not define";
    }
    Block& b = w_.add(kTapeGeneralized, id, index);
    b.hasData = true;
    b.record.pauseMs = static_cast<std::uint16_t>(pause);
    // Record fields are reused for this kind: `pilot` and `pilotCount` hold the pilot's pulses per
    // symbol and alphabet size, `extra` the pilot stream length, `sync1` and `sync2` the data's
    // pulses per symbol and alphabet size, and `dataLength` the data symbol count.
    b.record.pilot = static_cast<std::uint16_t>(totp ? npp : 0);
    b.record.pilotCount = static_cast<std::uint16_t>(totp ? asp : 0);
    b.record.extra = totp;
    b.record.sync1 = static_cast<std::uint16_t>(totd ? npd : 0);
    b.record.sync2 = static_cast<std::uint16_t>(totd ? asd : 0);
    b.record.bits = static_cast<std::uint8_t>(bits);
    b.record.dataLength = totd;
    // Pilot table, pilot stream, data table and data stream go into the data area back to back, so
    // one offset locates all four.
    b.record.dataOffset = w_.put(tables.data, tables.size);
    w_.put(data.data, data.size);
    return std::nullopt;
  }

  std::optional<std::string> readArchiveInfo(std::uint8_t id, std::size_t index, Reader& r) {
    // The u16 length bounds the text list, so the entries cannot be read past it.
    Reader body(r.bytes(r.u16()), 0);
    if (r.failed()) return std::nullopt;
    const std::uint32_t n = body.u8();
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint32_t kind = body.u8();
      const ByteView text = body.bytes(body.u8());
      if (body.failed()) return std::string("its texts are longer than the block");
      // The first title makes the block a text record and the remaining entries are not read;
      // without one it becomes a plain info record.
      if (kind == 0x00) {  // the title: the name the tape menu shows
        w_.addText(kTapeText, id, index, text.data, text.size);
        return std::nullopt;
      }
    }
    if (body.failed()) return std::string("its texts are longer than the block");
    w_.add(kTapeInfo, id, index);
    return std::nullopt;
  }

  // A hardware block that names no machine leaves what an earlier one named.
  void noteMachine(ByteView entries) {
    // The entry count is the byte length over three, as `readBlock` reads exactly three bytes per
    // entry.
    const std::uint8_t machine = tzxHardwareMachine(entries.data, static_cast<std::uint32_t>(entries.size / 3));
    if (machine != kTapeMachineUnknown) w_.machine = machine;
  }

 public:
  // Turns file block numbers into record numbers (glue blocks are not records) and refuses a
  // jump, call or choice that leads outside the tape.
  std::optional<std::string> resolveTargets() {
    // Reported here, after the whole tape, since a loop end may come in any later block.
    if (loopOpen_) return "has a loop that starts in block " + std::to_string(loopStart_ + 1) + " and never ends";
    // One more slot than blocks, so every index up to `fileBlocks_` maps to a record number.
    std::vector<std::uint32_t> recordOf(fileBlocks_ + 1);
    std::size_t g = 0;
    std::uint32_t record = 0;
    // A glue block takes the number of the record after it: with glue at index 2, indices 0 to 4
    // map to 0, 1, 2, 2 and 3.
    for (std::size_t i = 0; i <= fileBlocks_; ++i) {
      recordOf[i] = record;
      if (g < glue_.size() && glue_[g] == i) ++g;
      else ++record;
    }
    // Targets must be among the blocks read; a target equal to `fileBlocks_` is past the last
    // block.
    auto inside = [&](std::int64_t t) { return t >= 0 && t < static_cast<std::int64_t>(fileBlocks_); };
    for (const auto& j : jumps_) {
      if (!inside(j.target))
        return "has a jump in block " + std::to_string(w_.blocks[j.record].fileIndex + 1) +
               " that leads outside the tape";
      // Overwrites the file block number that `readBlock` stored in `extra`.
      w_.blocks[j.record].record.extra = recordOf[static_cast<std::size_t>(j.target)];
    }
    for (const auto& t : targets_) {
      if (!inside(t.target))
        return "has a call or choice in block " + std::to_string(t.block + 1) + " that leads outside the tape";
      const std::uint32_t v = recordOf[static_cast<std::size_t>(t.target)];
      // Fills the placeholder `readBlock` wrote, low byte first.
      w_.data[t.at] = static_cast<std::uint8_t>(v);
      w_.data[t.at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    return std::nullopt;
  }

 private:
  // A jump's index in the writer's block list and its target as a file block number.
  struct Jump {
    std::size_t record;
    std::int64_t target;
  };
  // A call or choice target: where its u16 sits, the file block number it leads to, and the block
  // it is in.
  struct Target {
    std::size_t at;  // of the u16 in the data area
    std::int64_t target;
    std::size_t block;
  };
  ByteView f_;
  ImageWriter& w_;
  // The number of file blocks read without a problem, used as the upper bound for targets.
  std::size_t fileBlocks_ = 0;
  bool loopOpen_ = false;
  std::size_t loopStart_ = 0;
  std::vector<Jump> jumps_;
  std::vector<Target> targets_;
  std::vector<std::size_t> glue_;
};

// A TAP file is a run of blocks, each a u16 length and that many bytes, all stored as standard
// speed data records.
std::optional<std::string> readTap(ByteView f, ImageWriter& w) {
  if (f.size == 0) return std::string("is empty");
  std::size_t at = 0;
  for (std::size_t index = 0; at < f.size; ++index) {
    // Compared as remaining bytes so the length check cannot overflow; a zero-length block is
    // taken as it is.
    if (f.size - at < 2 || f.size - at - 2 < static_cast<std::size_t>(readLe16(f.data + at)))
      return "is not a TAP tape: block " + std::to_string(index + 1) + " (at byte " + groupedNumber(at) +
             ") runs past the end of the file";
    const std::size_t n = readLe16(f.data + at);
    const ByteView bytes(f.data + at + 2, n);
    // Id 0x10 makes TAP blocks look like TZX standard speed blocks to the rest of the image.
    w.addData(0x10, index, bytes, tapBlockRecord(bytes.data, static_cast<std::uint32_t>(bytes.size)));
    at += 2 + n;
  }
  return std::nullopt;
}

// The kinds that produce edges on the tape; all others only steer or describe it.
bool makesSignal(std::uint8_t kind) {
  return kind == kTapeData || kind == kTapeTone || kind == kTapePulses || kind == kTapeRecording ||
         kind == kTapeSamples || kind == kTapeGeneralized;
}

// Lays out the image: the header, `count` records at `table`, then the data area at `base`, with
// every data offset made absolute by adding `base`.
Bytes assemble(const ImageWriter& w) {
  const auto count = static_cast<std::uint32_t>(w.blocks.size());
  const std::uint32_t table = sizeof(TapeImageHeader);
  // With n records the data area starts at the header size plus n record sizes.
  const std::uint32_t base = table + count * static_cast<std::uint32_t>(sizeof(TapeBlockRecord));
  Bytes out(base);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  auto put16 = [&](std::size_t at, std::uint32_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  std::memcpy(out.data(), kTapeMagic, 4);
  put16(4, kTapeVersion);
  out[6] = w.machine;
  put32(8, count);
  put32(12, table);
  // The screen's absolute offset, or 0 when no screen was found; `tapeScreen` reads it back from
  // byte 16.
  put32(16, w.screen ? base + *w.screen : 0);
  put32(20, base + static_cast<std::uint32_t>(w.data.size()));
  for (std::uint32_t i = 0; i < count; ++i) {
    const TapeBlockRecord& r = w.blocks[i].record;
    const std::size_t at = table + i * sizeof(TapeBlockRecord);
    out[at] = r.kind;
    out[at + 1] = r.tzxId;
    out[at + 2] = r.bits;
    out[at + 3] = r.flags;
    put16(at + 4, r.pauseMs);
    put16(at + 6, r.pilot);
    put16(at + 8, r.pilotCount);
    put16(at + 10, r.sync1);
    put16(at + 12, r.sync2);
    put16(at + 14, r.zero);
    put16(at + 16, r.one);
    // Records without data get offset 0, whatever `dataOffset` holds.
    put32(at + 20, w.blocks[i].hasData ? base + r.dataOffset : 0);
    put32(at + 24, r.dataLength);
    put32(at + 28, r.extra);
  }
  out.insert(out.end(), w.data.begin(), w.data.end());
  return out;
}

// A jump, loop or call that plays nothing before it comes round again would hold the player
// forever: from every block (the tape menu may start anywhere), the signal must start or the
// tape stop within a bounded run of empty edges.
//
// What follows a block's start depends only on the block and the loop and call under way, so
// each such state, once seen on a run that reached the signal, need not be followed again. A
// block from which the signal came without a return or a loop end on the way reaches it
// whatever loop or call is under way, so every later run stops there too: a call-heavy tape
// costs a few steps per block, not its calls times its subroutine's length.
struct CursorState {
  // A cursor at a block's start: the block, the open loop's start and count left, and the call
  // under way with its entry.
  std::uint32_t block, loopStart, loopLeft, callBlock, callIndex;
  bool operator==(const CursorState& o) const {
    return block == o.block && loopStart == o.loopStart && loopLeft == o.loopLeft && callBlock == o.callBlock &&
           callIndex == o.callIndex;
  }
};
struct CursorStateHash {
  // Combines the fields by repeated multiply-add; the final shift folds high bits into the low
  // ones.
  std::size_t operator()(const CursorState& s) const {
    std::uint64_t h = s.block;
    for (std::uint32_t v : {s.loopStart, s.loopLeft, s.callBlock, s.callIndex}) h = h * 0x9E3779B97F4A7C15ull + v;
    return static_cast<std::size_t>(h ^ h >> 29);
  }
};

// Blocks that play nothing and leave loops and calls as they are: a run of them is the same
// whatever loop or call is under way.
bool passesThrough(std::uint8_t kind) {
  // A jump is included: it plays nothing and keeps the loop and call as they are.
  return kind == kTapeJump || kind == kTapeGroupStart || kind == kTapeGroupEnd || kind == kTapeText ||
         kind == kTapeInfo || kind == kTapeSetLevel;
}

// For each block, the return that a run of such blocks from it ends at (-1: it ends elsewhere,
// or goes round by itself). Inside a call the run is passed in one step, however many calls
// lead through it.
class ReturnsAhead {
 public:
  // `at_` memoises each block's answer, and `seen_` marks the blocks of the current walk by walk
  // number, so it never needs clearing.
  explicit ReturnsAhead(const Bytes& image)
      : image_(image), count_(tapeBlockCount(image.data())), at_(count_, kUnknown), seen_(count_, 0) {}
  // Follows the pass-through run from `block`, stopping at a known answer, a block met earlier on
  // this walk, a return, another kind or the tape's end.
  std::int64_t from(std::uint32_t block) {
    std::vector<std::uint32_t> path;
    // A new walk number marks this walk's blocks without resetting `seen_`.
    ++walk_;
    std::int64_t result = -1;
    for (std::uint32_t b = block; b < count_;) {
      if (at_[b] != kUnknown) {
        result = at_[b];
        break;
      }
      // A run that comes back to itself stays -1.
      if (seen_[b] == walk_) break;  // round by itself
      seen_[b] = walk_;
      const TapeBlockRecord r = tapeBlock(image_.data(), b);
      // A return block gives its own number, and is memoised with the rest of the path.
      if (r.kind == kTapeReturn) {
        result = b;
        path.push_back(b);
        break;
      }
      if (!passesThrough(r.kind)) break;
      path.push_back(b);
      b = r.kind == kTapeJump ? r.extra : b + 1;
    }
    // Every block on the path shares the run's result, so later walks end on their first known
    // block.
    for (std::uint32_t b : path) at_[b] = result;
    return result;
  }

 private:
  static constexpr std::int64_t kUnknown = -2;
  const Bytes& image_;
  std::uint32_t count_;
  std::vector<std::int64_t> at_;
  std::vector<std::uint32_t> seen_;
  std::uint32_t walk_ = 0;
};

// Plays the image from each block, up to `budget` steps, and reports the first start that neither
// reaches a signal edge nor stops the tape.
std::optional<std::string> endlessBlock(const Bytes& image) {
  const std::uint32_t count = tapeBlockCount(image.data());
  // Four steps per block plus two full 16-bit loop counts and a margin.
  const std::uint64_t budget = 4ull * count + 2 * 65536 + 16;
  ReturnsAhead returns(image);
  std::unordered_set<CursorState, CursorStateHash> settled;
  std::vector<bool> anyContext(count, false);
  std::vector<CursorState> passed;
  for (std::uint32_t start = 0; start < count; ++start) {
    // A block already known to reach the signal under any loop or call needs no run of its own.
    if (anyContext[start]) continue;
    TapeCursor c{};
    tapeSeek(c, image.data(), start);
    passed.clear();
    std::size_t sinceContext = 0;  // passed[sinceContext...] came after the last return or loop end
    bool ends = false, free = false;
    for (std::uint64_t steps = 0; steps < budget && !ends; ++steps) {
      std::uint8_t kind = 0;
      // States are taken only at a block's start, when every position within a block is still 0.
      if (c.block < count && c.phase == 0 && c.index == 0 && c.offset == 0 && c.repeat == 0 && c.pulse == 0) {
        // The loop start and call entry are set to 0 when no loop or call is under way, so
        // equivalent states compare equal.
        const CursorState s{c.block, c.loopLeft ? c.loopStart : 0, c.loopLeft, c.callBlock,
                            c.callBlock == kTapeNoCall ? 0 : c.callIndex};
        if (anyContext[s.block]) {
          ends = free = true;
          break;
        }
        if (settled.count(s)) {
          ends = true;
          break;
        }
        passed.push_back(s);
        kind = tapeBlock(image.data(), c.block).kind;
        // Inside a call a pass-through run is skipped in one step to the return it ends at.
        if (c.callBlock != kTapeNoCall && passesThrough(kind)) {
          const std::int64_t at = returns.from(c.block);
          // When already at that return the normal step is taken, or `continue` would land on the
          // same block again without end.
          if (at >= 0 && at != c.block) {
            c.block = static_cast<std::uint32_t>(at);  // at that block's start, the call as it was
            continue;
          }
        }
      }
      const TapeEdge e = tapeNextEdge(c, image.data());
      // A return or loop end changes the loop or call in use, so states before it depend on where
      // the run came from.
      if (kind == kTapeReturn || kind == kTapeLoopEnd) sinceContext = passed.size();
      // An edge with time or a stop ends the run as having reached the signal.
      ends = free = e.tstates != 0 || (e.flags & (kTapeEdgeStop | kTapeEdgeStop48));
    }
    if (!ends)
      return "goes round in circles from block " + std::to_string(start + 1) +
             ": its jumps, loops or calls come back without playing anything";
    // All states of a run that ended are kept; starting from any of them would end the same way.
    for (const CursorState& s : passed) settled.insert(s);
    // Only blocks after the last return or loop end reached the signal without relying on the loop
    // or call in use.
    if (free)
      for (std::size_t i = sinceContext; i < passed.size(); ++i) anyContext[passed[i].block] = true;
  }
  return std::nullopt;
}

}  // namespace

// Only the extension counts, in any case.
bool isTapeName(const std::string& fileName) {
  const std::string ext = lowerAscii(extensionOf(fileName));
  return ext == ".tap" || ext == ".tzx";
}

// Returns the tape image, or a phrase that follows the file's name.
std::variant<Bytes, std::string> convertTape(ByteView file, const std::string& fileName) {
  ImageWriter w;
  // Any name not ending in .tzx is read as TAP.
  const bool tzx = lowerAscii(extensionOf(fileName)) == ".tzx";
  std::optional<std::string> problem;
  if (tzx) {
    // An empty TZX gets "is empty", as a TAP does, rather than the signature message.
    if (file.size == 0) return std::string("is empty");
    TzxReader reader(file, w);
    problem = reader.read();
    if (!problem) problem = reader.resolveTargets();
  } else {
    problem = readTap(file, w);
  }
  if (problem) return *problem;
  // Calls and choices name their blocks in 16 bits.
  if (w.blocks.size() > 0xFFFF)
    return "has " + groupedNumber(w.blocks.size()) + " blocks, more than the 65,535 a tape may have";
  bool signal = false;
  // A tape made only of control and text blocks would give the player nothing to play.
  for (const Block& b : w.blocks) signal = signal || makesSignal(b.record.kind);
  if (!signal) return std::string("holds no data to load: none of its blocks makes a signal");
  // `endlessBlock` works on the packed image, since it plays it with the same cursor the player
  // uses.
  Bytes image = assemble(w);
  if (auto endless = endlessBlock(image)) return *endless;
  return image;
}

// Runs the full conversion and keeps only the reason when it fails.
std::optional<std::string> tapeProblem(ByteView file, const std::string& fileName) {
  auto result = convertTape(file, fileName);
  if (auto* reason = std::get_if<std::string>(&result)) return *reason;
  return std::nullopt;
}

// An empty view when the image has no screen or the stored offset leaves fewer than 6,912 bytes.
ByteView tapeScreen(ByteView image) {
  if (image.size < sizeof(TapeImageHeader)) return {};
  const std::uint32_t at = readLe32(image.data + 16);
  // `at > image.size` is checked first so the subtraction cannot wrap.
  if (at == 0 || at > image.size || image.size - at < kTapeScreenSize) return {};
  return {image.data + at, kTapeScreenSize};
}

// Screen bytes from the image, or a blank screen: 6,144 zero bitmap bytes and 768 attribute bytes.
Bytes tapeImageScreenMemory(ByteView image) {
  const ByteView screen = tapeScreen(image);
  if (screen.size) return Bytes(screen.begin(), screen.end());
  Bytes empty(kTapeScreenSize, 0);
  std::fill(empty.begin() + 6144, empty.end(), 0x38);  // white paper, black ink
  return empty;
}

// nullopt when the file does not convert; a tape without a screen still gives the blank one.
std::optional<Bytes> tapeScreenMemory(ByteView file, const std::string& fileName) {
  auto result = convertTape(file, fileName);
  const Bytes* image = std::get_if<Bytes>(&result);
  if (!image) return std::nullopt;
  return tapeImageScreenMemory(*image);
}

}  // namespace tmb
