/*
 * Reads a Spectrum 128 snapshot into eight separate RAM pages, or gives the phrase saying why it
 * cannot. readSnapshot128 picks readSna, which takes pages from fixed offsets, or readZ80, which
 * walks the memory blocks and expands compressed ones through expandBlock. isSnapshot128 only
 * decides, from the size or the header's hardware mode, whether a file claims to be a 128
 * snapshot, without reading its pages.
 */
#include "core/snapshot128.h"

#include <algorithm>

#include "core/snapshot_check.h"

namespace tmb {

namespace {

constexpr std::size_t kSna48Size = kSnaFileSize;
constexpr unsigned kFirstRamBlock = 3;  // .Z80 block pages 3-10 are RAM pages 0-7

unsigned word(ByteView b, std::size_t at) { return readLe16(b.data + at); }

Snapshot128Read refused(std::string problem) { return {std::nullopt, std::move(problem)}; }

// The block's bytes must give exactly one page, read to their end or to an end mark.
bool expandBlock(const std::uint8_t* p, std::size_t size, Bytes& page) {
  const Z80Runs r = expandZ80Runs(p, static_cast<std::uint32_t>(size), page.data(), static_cast<std::uint32_t>(page.size()));
  // A stream cut off inside a run fails, and so does one that fills less than the page.
  return r.end != kZ80RunsCut && r.written == page.size();
}

Snapshot128Read readSna(ByteView f) {
  if (f.size != kSna128Size && f.size != kSna128LongSize)
    return refused("is " + groupedNumber(f.size) + " bytes long, not the 131,103 or 147,487 of a Spectrum 128 .SNA");
  Snapshot128 s;
  s.pc = static_cast<std::uint16_t>(word(f, kSna48Size));
  s.port7ffd = f.data[kSna48Size + 2];
  if (f.data[kSna48Size + 3] != 0)
    return refused("was saved with the TR-DOS ROM paged in, for a disc interface no model here has");
  const unsigned top = s.port7ffd & 7;
  // When the page at 0xC000 is 5 or 2, the 48K part already holds it and the file carries it a
  // second time: top 0 gives 49,179 + 4 + 5 pages of 16,384 = 131,103 bytes, while top 5 gives
  // 49,179 + 4 + 6 pages = 147,487.
  const bool twice = top == 2 || top == 5;
  if (twice != (f.size == kSna128LongSize))
    return refused(std::string("is ") + (twice ? "131,103" : "147,487") + " bytes long, but with RAM page " +
                   std::to_string(top) + " at 0xC000 a Spectrum 128 .SNA has " + (twice ? "147,487" : "131,103"));
  const std::uint8_t* p = f.data + kSnaHeaderSize;
  // The 48K image covers 0x4000 to 0xFFFF, so it holds page 5, then page 2, then whichever page is
  // at 0xC000.
  for (unsigned page : {5u, 2u, top}) {
    s.ram[page].assign(p, p + kRamPageSize);
    p += kRamPageSize;
  }
  // The remaining pages follow PC, the port byte and the TR-DOS byte, in ascending order, skipping
  // those already read.
  p = f.data + kSna48Size + 4;
  for (unsigned page = 0; page < 8; ++page) {
    if (page == 5 || page == 2 || page == top) continue;
    s.ram[page].assign(p, p + kRamPageSize);
    p += kRamPageSize;
  }
  return {std::move(s), {}};
}

Snapshot128Read readZ80(ByteView f) {
  // The word at offset 6 is the PC in version 1; zero means a version 2 or 3 file.
  if (f.size < kZ80HeaderSize + 2 || word(f, 6) != 0) return refused("is a version 1 .Z80, which holds a 48K Spectrum only");
  const unsigned extra = word(f, 30);
  if (extra != 23 && extra != 54 && extra != 55)
    return refused("has a second header of an unknown length (" + std::to_string(extra) + " bytes)");
  std::size_t at = kZ80HeaderSize + 2 + extra;
  if (f.size < at) return refused("is cut short in its second header");
  const Z80Hardware hardware = z80Hardware(f.data[34], extra != 23, f.data[37] & 0x80);
  if (hardware.machine != kZ80Machine128K)
    return refused(std::string("is a snapshot of a ") + hardware.name + ", not of a Spectrum 128");
  Snapshot128 s;
  s.pc = static_cast<std::uint16_t>(word(f, 32));
  s.port7ffd = f.data[35];
  s.aySelected = f.data[38];
  std::copy(f.data + 39, f.data + 55, s.ay.begin());
  while (at < f.size) {
    if (f.size - at < 3) return refused("ends inside a memory block's header");
    const unsigned length = word(f, at), page = f.data[at + 2];
    at += 3;
    // The raw length mark stands for an uncompressed 16,384-byte block.
    const std::size_t stored = length == kZ80RawBlockLength ? kRamPageSize : length;
    if (f.size - at < stored) return refused("has a memory block that runs past the end of the file");
    // Pages 0-2 and 11 are ROMs (48K, interface, 128, Multiface): the machine brings its own.
    if (page >= kFirstRamBlock && page < kFirstRamBlock + 8) {
      Bytes& ram = s.ram[page - kFirstRamBlock];
      // An empty page means not yet seen, so a second block for the same page is caught here.
      if (!ram.empty()) return refused("holds RAM page " + std::to_string(page - kFirstRamBlock) + " twice");
      ram.assign(kRamPageSize, 0);
      if (length == kZ80RawBlockLength)
        std::copy(f.data + at, f.data + at + kRamPageSize, ram.begin());
      else if (!expandBlock(f.data + at, stored, ram))
        return refused("has a damaged block for RAM page " + std::to_string(page - kFirstRamBlock) +
                       " (it does not give 16,384 bytes)");
    } else if (page > 11) {
      return refused("has a memory block for page " + std::to_string(page) + ", which a Spectrum 128 does not have");
    }
    at += stored;
  }
  // Each of the eight pages must have come from some block.
  for (unsigned page = 0; page < 8; ++page)
    if (s.ram[page].empty()) return refused("lacks RAM page " + std::to_string(page));
  return {std::move(s), {}};
}

}  // namespace

bool isSnapshot128(ByteView file, bool sna) {
  if (sna) return file.size == kSna128Size || file.size == kSna128LongSize;
  if (file.size < kZ80HeaderSize + 2 || word(file, 6) != 0) return false;
  const unsigned extra = word(file, 30);
  // This test is looser than readZ80's: any second header of 6 bytes or more passes, and bit 7 of
  // byte 37 only counts when it is at least 8 bytes long.
  if (file.size < kZ80HeaderSize + 2 + extra || extra < 6) return false;
  const bool version3 = extra != 23;
  return z80Hardware(file.data[34], version3, extra >= 8 && (file.data[37] & 0x80)).machine == kZ80Machine128K;
}

Snapshot128Read readSnapshot128(ByteView file, bool sna) { return sna ? readSna(file) : readZ80(file); }

}  // namespace tmb
