#include "core/snapshot_check.h"

#include <algorithm>
#include <cstdint>

#include "core/path.h"
#include "core/snapshot128.h"
#include "core/szx_snapshot.h"
#include "core/tape_convert.h"

namespace tmb {

namespace {

constexpr std::size_t kRamSize = 3 * kRamPageSize;

std::uint16_t word(ByteView b, std::size_t at) { return static_cast<std::uint16_t>(readLe16(b.data + at)); }

// The data's runs as the emulator expands them (layout/snapshot_format.h), counted.
Z80Runs countRuns(const std::uint8_t* in, std::size_t size) {
  return expandZ80Runs(in, static_cast<std::uint32_t>(size), nullptr, 0);
}

std::optional<std::string> version1Problem(ByteView f) {
  // Bit 5 of byte 12 says the memory is compressed (255 stands for 1, as old writers put it);
  // uncompressed, the 48K follow as they are, whatever bytes they hold.
  const std::uint8_t flags = f.data[12] == 0xFF ? 1 : f.data[12];
  if (!(flags & 0x20)) {
    if (f.size - kZ80HeaderSize >= kRamSize) return std::nullopt;
    return "holds only " + groupedNumber(f.size - kZ80HeaderSize) +
           " of the 49,152 bytes of Spectrum memory (stored without compression)";
  }
  // The emulator reads a version 1 stream from at most kZ80Version1Input bytes.
  const std::size_t input = std::min<std::size_t>(f.size - kZ80HeaderSize, kZ80Version1Input);
  const Z80Runs u = countRuns(f.data + kZ80HeaderSize, input);
  if (u.written >= kRamSize) return std::nullopt;
  return "holds only " + groupedNumber(u.written) + " of the 49,152 bytes of Spectrum memory" +
         (u.end == kZ80RunsEndMark ? "" : " and has no end mark");
}

// Text has no place in a snapshot's header: a .SNA starts with I and the alternate registers,
// a .Z80 holds the interrupt flip-flops (0 or 1) at bytes 27 and 28.
bool isText(ByteView b) {
  const std::size_t n = b.size < 64 ? b.size : 64;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t c = b.data[i];
    if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) return false;
  }
  return true;
}

// A Spectrum 128 snapshot is taken when it reads whole; it runs on the cartridge's 128.
std::optional<std::string> spectrum128Problem(ByteView f, bool sna) {
  const Snapshot128Read read = readSnapshot128(f, sna);
  if (!read.snapshot) return read.problem;
  return std::nullopt;
}

std::optional<std::string> version2Problem(ByteView f) {
  if (f.size < 32) return std::string("is cut short in its second header");
  const std::uint16_t extra = word(f, 30);
  if (extra != 23 && extra != 54 && extra != 55)
    return "has a second header of an unknown length (" + std::to_string(extra) + " bytes)";
  std::size_t at = 32 + extra;
  if (f.size < at) return std::string("is cut short in its second header");
  const std::uint8_t mode = f.data[34];
  // The 48K machines: 48K, and 48K with Interface 1 (and, in version 3, with an MGT disc
  // interface). Bit 7 of byte 37 turns them into a 16K one.
  const Z80Hardware hardware = z80Hardware(mode, extra != 23, f.data[37] & 0x80);
  if (hardware.machine == kZ80Machine128K) return spectrum128Problem(f, false);
  if (hardware.machine != kZ80Machine48K)
    return std::string("is a snapshot of a ") + hardware.name + " (hardware mode " + std::to_string(mode) +
           "), which Tamberlin cannot run";

  bool seen[3] = {false, false, false};  // pages 4, 5 and 8
  for (int block = 0; block < 3; ++block) {
    if (f.size - at < 3) return std::string("ends before its three memory blocks");
    const std::uint16_t length = word(f, at);
    const std::uint8_t page = f.data[at + 2];
    const std::size_t stored = length == kZ80RawBlockLength ? kRamPageSize : length;
    at += 3;
    if (f.size - at < stored) return std::string("has a memory block that runs past the end of the file");
    const int slot = page == 4 ? 0 : page == 5 ? 1 : page == 8 ? 2 : -1;
    if (slot < 0) return "has a memory block for page " + std::to_string(page) + ", which a 48K Spectrum does not have";
    if (seen[slot]) return "holds page " + std::to_string(page) + " twice";
    seen[slot] = true;
    if (length != kZ80RawBlockLength) {
      const Z80Runs u = countRuns(f.data + at, stored);
      if (u.end == kZ80RunsCut) return std::string("has a damaged memory block (its last run is cut off)");
      // Anything else leaves part of the page as it was, or spills into the next one.
      if (u.written != kRamPageSize)
        return "has a memory block for page " + std::to_string(page) + " that expands to " + groupedNumber(u.written) +
               " bytes, not 16,384";
    }
    at += stored;
  }
  return std::nullopt;
}

}  // namespace

std::string groupedNumber(std::uint64_t value) {
  std::string digits = std::to_string(value), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

Bytes cartridgeForm(Bytes bytes, const std::string& fileName) {
  if (!isSzxName(fileName)) return bytes;
  std::string problem;
  auto z80 = szxToZ80(bytes, &problem);
  return z80 ? std::move(*z80) : Bytes{};
}

std::optional<std::string> snapshotProblem(ByteView bytes, const std::string& fileName) {
  const std::string name = lowerAscii(fileNameOf(fileName));
  const std::string extension = extensionOf(name);
  if (name == "tmb.gba") return std::string("is a cartridge image, not a snapshot");
  if (isTapeName(name)) return tapeProblem(bytes, name);
  if (extension != ".sna" && extension != ".z80" && extension != ".szx")
    return std::string("is not a snapshot or tape: its name must end in .sna, .z80, .szx, .tap or .tzx");
  if (bytes.size == 0) return std::string("is empty");
  if (isText(bytes)) return std::string("is not a snapshot: it holds text");
  if (extension == ".szx") {
    std::string problem;
    if (szxToZ80(bytes, &problem)) return std::nullopt;
    return problem;
  }
  if (extension == ".sna") {
    if (bytes.size == kSnaFileSize) return std::nullopt;
    if (bytes.size == kSna128Size || bytes.size == kSna128LongSize) return spectrum128Problem(bytes, true);
    return "is " + groupedNumber(bytes.size) + " bytes long; a .SNA snapshot is " + groupedNumber(kSnaFileSize);
  }
  if (bytes.size < kZ80HeaderSize)
    return "is " + groupedNumber(bytes.size) + " bytes long, too short for a .Z80 header (30 bytes)";
  return word(bytes, 6) != 0 ? version1Problem(bytes) : version2Problem(bytes);
}

}  // namespace tmb
