#include "core/szx_snapshot.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "core/path.h"
#include "layout/snapshot_format.h"

namespace tmb {

namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kBlockHeader = 8;
constexpr std::size_t kPage = 16384;
constexpr std::size_t kRegistersSize = 37;
constexpr std::size_t kSpectrumRegistersSize = 8;
constexpr std::size_t kAySize = 18;
constexpr std::uint16_t kPageCompressed = 1;
constexpr std::uint8_t kMachine48K = 1, kMachine128 = 2, kMachinePlus2 = 3, kMachineNtsc48K = 15;
// The .Z80 (version 3) hardware modes of the Spectrum 128 and +2.
constexpr std::uint8_t kZ80Mode128 = 4, kZ80ModePlus2 = 12;

// The .Z80 the conversion writes: 30-byte header, 54-byte second header, three blocks (a 128's: eight).
constexpr std::size_t kZ80Extra = 54;
// Pages 5, 2 and 0 of the .SZX hold a 48K's 0x4000, 0x8000 and 0xC000; the .Z80 calls them 8, 4
// and 5. A 128's RAM pages 0-7 are the .Z80's 3-10.
struct PageNumbers {
  std::uint8_t szx, z80;
};
constexpr PageNumbers k48KPages[] = {{5, 8}, {2, 4}, {0, 5}};
constexpr PageNumbers k128Pages[] = {{0, 3}, {1, 4}, {2, 5}, {3, 6}, {4, 7}, {5, 8}, {6, 9}, {7, 10}};

bool isId(const std::uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

std::string machineName(std::uint8_t id) {
  static const char* const names[] = {"16K Spectrum", "48K Spectrum", "Spectrum 128", "Spectrum +2",
                                      "Spectrum +2A", "Spectrum +3", "Spectrum +3e", "Pentagon 128",
                                      "TC2048", "TC2068", "Scorpion", "Spectrum SE", "TS2068",
                                      "Pentagon 512", "Pentagon 1024", "NTSC 48K Spectrum", "Spectrum 128Ke"};
  return id < std::size(names) ? names[id] : "machine " + std::to_string(id);
}

// The 16 KB of one RAMP block into `page`; false with the reason when it is not 16 KB.
bool readPage(const std::uint8_t* data, std::size_t size, std::uint8_t* page, std::string* problem) {
  const std::uint16_t flags = readLe16(data);
  const std::uint8_t* bytes = data + 3;
  const std::size_t stored = size - 3;
  const std::string which = "page " + std::to_string(data[2]);
  if (!(flags & kPageCompressed)) {
    if (stored != kPage) return *problem = "has a " + which + " of " + std::to_string(stored) + " bytes, not 16,384", false;
    std::copy(bytes, bytes + kPage, page);
    return true;
  }
  uLongf length = kPage;
  const int status = uncompress(page, &length, bytes, static_cast<uLong>(stored));
  if (status != Z_OK || length != kPage)
    return *problem = "has a damaged compressed " + which + " (it does not unpack to 16,384 bytes)", false;
  return true;
}

// The registers of a Z80R block (AF..PC as little-endian words, then I, R, IFF1, IFF2, IM)
// and the border into the two .Z80 headers.
void writeHeaders(Bytes& z, const std::uint8_t* r, std::uint8_t border) {
  const auto word = [&](int n) { return readLe16(r + 2 * n); };
  z[0] = static_cast<std::uint8_t>(word(0) >> 8);  // A
  z[1] = static_cast<std::uint8_t>(word(0));       // F
  putLe16(z, 2, word(1));                            // BC
  putLe16(z, 4, word(3));                            // HL
  putLe16(z, 6, 0);                                  // PC 0: the second header follows
  putLe16(z, 8, word(10));                           // SP
  z[10] = r[24];                                   // I
  z[11] = r[25] & 0x7F;                            // R, bit 7 below
  z[12] = static_cast<std::uint8_t>((r[25] >> 7) | (border & 7) << 1);
  putLe16(z, 13, word(2));                           // DE
  putLe16(z, 15, word(5));                           // BC'
  putLe16(z, 17, word(6));                           // DE'
  putLe16(z, 19, word(7));                           // HL'
  z[21] = static_cast<std::uint8_t>(word(4) >> 8);  // A'
  z[22] = static_cast<std::uint8_t>(word(4));       // F'
  putLe16(z, 23, word(9));                            // IY
  putLe16(z, 25, word(8));                            // IX
  z[27] = r[26] ? 1 : 0;                            // IFF1
  z[28] = r[27] ? 1 : 0;                            // IFF2
  z[29] = r[28] & 3;                                // IM
  putLe16(z, 30, kZ80Extra);
  putLe16(z, 32, word(11));  // PC
  // Hardware mode 0 (48K) and the rest of the second header stay 0.
}

}  // namespace

bool isSzxName(const std::string& fileName) { return lowerAscii(extensionOf(fileNameOf(fileName))) == ".szx"; }

std::optional<Bytes> szxToZ80(ByteView f, std::string* problem) {
  auto fail = [&](std::string reason) {
    *problem = std::move(reason);
    return std::nullopt;
  };
  if (f.size < kHeaderSize || !isId(f.data, "ZXST")) return fail("is not a .szx snapshot (it does not start with ZXST)");
  if (f.data[4] != 1) return fail("is a .szx snapshot of format version " + std::to_string(f.data[4]) + ", not 1");
  const std::uint8_t machine = f.data[6];
  const bool is128 = machine == kMachine128 || machine == kMachinePlus2;
  if (machine != kMachine48K && machine != kMachineNtsc48K && !is128)
    return fail("is a snapshot of a " + machineName(machine) + ", which Tamberlin cannot run");
  const PageNumbers* const pages = is128 ? std::begin(k128Pages) : std::begin(k48KPages);
  const PageNumbers* const pagesEnd = is128 ? std::end(k128Pages) : std::end(k48KPages);
  const std::size_t pageCount = static_cast<std::size_t>(pagesEnd - pages);

  Bytes z(kZ80HeaderSize + 2 + kZ80Extra, 0);
  const std::uint8_t* registers = nullptr;
  const std::uint8_t* soundChip = nullptr;
  std::uint8_t border = 7, paging = 0;
  Bytes ram(pageCount * kPage, 0);
  bool seen[8] = {};
  for (std::size_t at = kHeaderSize; at < f.size;) {
    if (f.size - at < kBlockHeader) return fail("ends inside a block header");
    const std::uint8_t* id = f.data + at;
    const std::uint32_t size = readLe32(id + 4);
    const std::uint8_t* data = id + kBlockHeader;
    at += kBlockHeader;
    const std::string name(reinterpret_cast<const char*>(id), 4);
    if (size > f.size - at) return fail("has a block " + name + " that runs past the end of the file");
    at += size;
    if (isId(id, "Z80R")) {
      if (size < kRegistersSize) return fail("has a Z80R block of " + std::to_string(size) + " bytes, too short");
      registers = data;
    } else if (isId(id, "SPCR")) {
      if (size < kSpectrumRegistersSize) return fail("has a SPCR block of " + std::to_string(size) + " bytes, too short");
      border = data[0] & 7;
      paging = data[1];
    } else if (isId(id, "AY\0\0")) {
      if (size < kAySize) return fail("has an AY block of " + std::to_string(size) + " bytes, too short");
      soundChip = data;
    } else if (isId(id, "RAMP")) {
      if (size < 3) return fail("has a RAMP block of " + std::to_string(size) + " bytes, too short");
      const auto slot = std::find_if(pages, pagesEnd, [&](auto p) { return p.szx == data[2]; });
      if (slot == pagesEnd)
        return fail("has RAM page " + std::to_string(data[2]) + ", which a " + machineName(machine) +
                    " does not have");
      const std::size_t n = static_cast<std::size_t>(slot - pages);
      if (seen[n]) return fail("holds page " + std::to_string(data[2]) + " twice");
      seen[n] = true;
      if (!readPage(data, size, ram.data() + n * kPage, problem)) return std::nullopt;
    }
    // Every other block (creator, keyboard, joystick, interfaces) has no use on the cartridge.
  }
  if (!registers) return fail("has no Z80R block with the registers");
  for (std::size_t n = 0; n < pageCount; ++n)
    if (!seen[n]) return fail("lacks RAM page " + std::to_string(pages[n].szx));

  writeHeaders(z, registers, border);
  if (is128) {
    z[34] = machine == kMachinePlus2 ? kZ80ModePlus2 : kZ80Mode128;
    z[35] = paging;  // the last write to 0x7FFD
    if (soundChip) {
      z[38] = soundChip[1] & 0x0F;  // the selected register
      std::copy(soundChip + 2, soundChip + 18, z.begin() + 39);
    }
  }
  for (std::size_t n = 0; n < pageCount; ++n) {
    z.push_back(0xFF);  // length 0xFFFF: 16 KB stored as they are
    z.push_back(0xFF);
    z.push_back(pages[n].z80);
    z.insert(z.end(), ram.begin() + static_cast<std::ptrdiff_t>(n * kPage),
             ram.begin() + static_cast<std::ptrdiff_t>((n + 1) * kPage));
  }
  return z;
}

}  // namespace tmb
