#include "frontend/snapshot_loaders.h"

#include "machine/frame_loop.h"
#include "machine/paging.h"
#include "machine/port_writes.h"
#include "machine/screen.h"
#include "frontend/tape_game.h"
#include "layout/little_endian.h"
#include "system/globals.h"
#include "system/memory_map.h"
#include "z80/z80_tables.h"

namespace tmb {

namespace {

constexpr uint32_t kRamStart = 0x4000;
constexpr uint32_t kAddressSpaceEnd = 0x10000;

uint32_t word(const uint8_t* p) { return readLe16(p); }

uint8_t* z80Memory() { return gba::at<uint8_t>(kZ80Memory); }

uint32_t load32(const uint8_t* aligned) {
  uint32_t w;
  __builtin_memcpy(&w, __builtin_assume_aligned(aligned, 4), 4);
  return w;
}
void store32(uint8_t* aligned, uint32_t w) { __builtin_memcpy(__builtin_assume_aligned(aligned, 4), &w, 4); }

// The cartridge is read a word at a time: from ROM a byte costs as much as a
// word, and the files lie at any alignment. An unaligned source is read as
// aligned words and shifted into place; the first word reaches up to three
// bytes back (into the file's own header), and the words stop where the next
// one would pass the end of the data, so the last bytes go one at a time.
void copyRawTo(const uint8_t* src, uint32_t count, uint8_t* d) {
  for (; count != 0 && (reinterpret_cast<uintptr_t>(d) & 3) != 0; --count) *d++ = *src++;
  const uint32_t skew = reinterpret_cast<uintptr_t>(src) & 3;
  const uint32_t words = skew == 0 ? count / 4 : (count + skew >= 4 ? (count + skew - 4) / 4 : 0);
  if (words != 0) {
    const uint8_t* s = src - skew;
    if (skew == 0) {
      for (uint32_t n = words; n != 0; --n, s += 4, d += 4) store32(d, load32(s));
    } else {
      const uint32_t right = 8 * skew, left = 32 - right;
      uint32_t low = load32(s);
      for (uint32_t n = words; n != 0; --n, d += 4) {
        s += 4;
        const uint32_t high = load32(s);
        store32(d, low >> right | high << left);
        low = high;
      }
    }
    src += 4 * words;
    count -= 4 * words;
  }
  for (; count != 0; --count) *d++ = *src++;
}

void copyRaw(const uint8_t* src, uint32_t count, uint32_t to) {
  if (to >= kAddressSpaceEnd) return;
  if (count > kAddressSpaceEnd - to) count = kAddressSpaceEnd - to;
  copyRawTo(src, count, z80Memory() + to);
}

uint8_t* page128(uint8_t page) { return gba::at<uint8_t>(pageAddress(page)); }

uint32_t pageAddress48(uint8_t page) {
  switch (page) {
    case 8: return 0x4000;
    case 4: return 0x8000;
    case 5: return 0xC000;
    default: return 0;  // a 128K page or another machine's: not ours to load
  }
}

// The machine the snapshot runs on, with its paging, ROM and sound chip. A
// 128's pages outside the view start cleared: a 48K snapshot fills only 5,
// 2 and 0, and what another game left there would come back to it (and
// into its saved states).
void startMachine(uint8_t machine, uint8_t paging) {
  setMachine(machine, paging);
  globals().z80.rUsed = 0;  // a game starts with R left alone until it uses it (machine/paging.h)
  updateAyActive(true);
  if (globals().machine == kMachine128) clearPagesOutsideTheView();
}

void finishLoad(Z80StateRecord& z) {
  screenMemoryChanged();
  z.tStateCounter = kTStatesPerLinePair;
  startLines(globals());
}

}  // namespace

void loadSna(uint32_t snapshot, uint8_t machine, uint32_t length) {
  const uint8_t* f = gba::at<const uint8_t>(snapshot);
  Z80StateRecord& z = globals().z80;
  z.I = static_cast<uint32_t>(f[0]) << 24;
  z.HL_ = word(f + 1) << 16;
  z.DE_ = word(f + 3) << 16;
  z.BC_ = word(f + 5) << 16;
  z.AF_ = static_cast<uint32_t>(f[8]) << 24 | f[7];
  z.HL = word(f + 9) << 16;
  z.DE = word(f + 11) << 16;
  z.BC = word(f + 13) << 16;
  z.IY = word(f + 15) << 16;
  z.IX = word(f + 17) << 16;
  z.IFF1 = z.IFF2 = (f[19] & 0x04) ? kIffEnabled : kIffDisabled;
  z.R = f[20];
  z.F = Z80Tables.FlagsToPackedTable[f[21]];
  z.A = static_cast<uint32_t>(f[22]) << 24;
  z.IM = f[25];
  const uint32_t sp = word(f + 23);
  const uint8_t* more = f + kSnaSize;  // a 128's PC, port 0x7FFD, TR-DOS flag, then its other pages
  // Only the length tells a 128's .SNA from a 48K one sent to a 128: the
  // bytes behind a file may be anything.
  const bool is128 = machine == kMachine128 && length >= kSna128Size;
  startMachine(machine, is128 ? more[2] : kPaging48Mode);
  if (is128) {
    // 5, 2 and the page at 0xC000, which may live apart from the view.
    const uint8_t atC000 = more[2] & kPagingPage;
    copyRaw(f + kSnaHeaderSize, 2 * kPageSize, kRamStart);
    copyRawTo(f + kSnaHeaderSize + 2 * kPageSize, kPageSize, page128(atC000));
    // The pages not yet loaded follow in order: all but 5, 2 and the one at 0xC000.
    const uint8_t* page = more + 4;
    for (uint8_t p = 0; p < 8; ++p) {
      if (p == 5 || p == 2 || p == atC000) continue;
      copyRawTo(page, kPageSize, page128(p));
      page += kPageSize;
    }
    z.PC = word(more);
    z.SP = sp;
    finishLoad(z);
    return;
  }
  copyRaw(f + kSnaHeaderSize, kAddressSpaceEnd - kRamStart, kRamStart);

  // No PC in the file: it was pushed. Pop it as POP would, wrapping at 64K
  // (at SP 0xFFFF the high byte comes from the ROM at 0x0000).
  const uint8_t* mem = z80Memory();
  z.PC = mem[sp] | mem[(sp + 1) & 0xFFFF] << 8;
  z.SP = (sp + 2) & 0xFFFF;
  finishLoad(z);
}

void loadZ80(uint32_t snapshot, uint8_t machine) {
  const uint8_t* f = gba::at<const uint8_t>(snapshot);
  Z80StateRecord& z = globals().z80;
  z.A = static_cast<uint32_t>(f[0]) << 24;
  z.F = Z80Tables.FlagsToPackedTable[f[1]];
  z.BC = word(f + 2) << 16;
  z.HL = word(f + 4) << 16;
  z.PC = word(f + 6);
  z.SP = word(f + 8);
  z.I = static_cast<uint32_t>(f[10]) << 24;
  z.R = f[11];
  z.DE = word(f + 13) << 16;
  z.BC_ = word(f + 15) << 16;
  z.DE_ = word(f + 17) << 16;
  z.HL_ = word(f + 19) << 16;
  z.AF_ = static_cast<uint32_t>(f[21]) << 24 | f[22];
  z.IY = word(f + 23) << 16;
  z.IX = word(f + 25) << 16;
  z.IFF1 = z.IFF2 = f[27] != 0 ? kIffEnabled : kIffDisabled;
  z.IM = f[29] & 3;

  if (z.PC != 0) {  // version 1: one stream from 0x4000
    startMachine(machine, kPaging48Mode);
    // Bit 5 of byte 12 says it is compressed (255 stands for 1, as old writers put it); the
    // bytes of an uncompressed stream are taken as they are, ED ED among them.
    const uint8_t flags = f[12] == 0xFF ? 1 : f[12];
    if (flags & 0x20)
      expandZ80Runs(f + kZ80HeaderSize, kZ80Version1Input, z80Memory() + kRamStart, kAddressSpaceEnd - kRamStart);
    else
      copyRaw(f + kZ80HeaderSize, kAddressSpaceEnd - kRamStart, kRamStart);
    finishLoad(z);
    return;
  }
  z.PC = word(f + 32);
  const bool is128 = isZ80Mode128(f[30], f[34]);
  startMachine(is128 ? static_cast<uint8_t>(kMachine128) : machine, is128 ? f[35] : kPaging48Mode);
  if (is128) ayLoad(ayChip(), f + 39, f[38]);
  const uint8_t* block = f + 32 + f[30];
  for (int i = is128 ? 8 : 3; i > 0; --i) {
    const uint32_t length = word(block);
    uint8_t* to = nullptr;  // nowhere: a page not ours to load
    if (is128) {
      if (block[2] >= 3 && block[2] <= 10) to = page128(block[2] - 3);
    } else if (const uint32_t at = pageAddress48(block[2])) {
      to = z80Memory() + at;
    }
    if (length == kZ80RawBlockLength) {
      if (to != nullptr) copyRawTo(block + 3, kPageSize, to);
      block += 3 + kPageSize;
      continue;
    }
    if (to != nullptr) expandZ80Runs(block + 3, length, to, kPageSize);
    block += 3 + length;
  }
  finishLoad(z);
}

void runSnapshotLoader(uint8_t type, uint32_t snapshot, uint8_t machine, uint32_t length) {
  ejectTape();  // a snapshot game has no tape, and the ROM as it came
  if (type == 0) {
    loadSna(snapshot, machine, length);
  } else {
    loadZ80(snapshot, machine);
  }
}

}  // namespace tmb
