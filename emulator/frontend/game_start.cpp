#include "frontend/game_start.h"

#include "frontend/packed_state.h"
#include "frontend/tape_game.h"
#include "gba/dma.h"
#include "layout/little_endian.h"
#include "layout/rom_entry.h"
#include "layout/snapshot_format.h"
#include "layout/tape_image.h"
#include "system/image_layout.h"
#include "system/memory_map.h"
#include "system/settings.h"
#include "system/state_pack.h"

namespace tmb {

namespace {

constexpr uint32_t kPage = 0x4000;
constexpr uint32_t kSavedStateRam = 136;  // a 48K SavedState's RAM (frontend/state_slots.cpp)

void zeros(uint8_t* dst) {
  uint32_t* d = reinterpret_cast<uint32_t*>(dst);
  for (uint32_t i = 0; i < kPage / 4; ++i) d[i] = 0;
}

// The cartridge's words by DMA where the file lies on a word boundary.
void copyFrom(uint32_t from, uint8_t* dst, uint32_t to) {
  if ((from & 3) == 0) {
    gba::dma3Copy32(from, to, kPage);
    return;
  }
  const uint8_t* src = gba::at<const uint8_t>(from);
  for (uint32_t i = 0; i < kPage; ++i) dst[i] = src[i];
}

// The third of a 48K's RAM that holds `page`, or -1.
int third48(uint8_t page) {
  switch (page) {
    case 5: return 0;
    case 2: return 1;
    case 0: return 2;
    default: return -1;
  }
}

void snaPage(const GameStart& s, uint8_t page, uint32_t to) {
  uint8_t* dst = gba::at<uint8_t>(to);
  const uint8_t* f = gba::at<const uint8_t>(s.at);
  const uint32_t ram = s.at + kSnaHeaderSize;
  if (!s.is128) {
    const int third = third48(page);
    third < 0 ? zeros(dst) : copyFrom(ram + third * kPage, dst, to);
    return;
  }
  // As the loader lays it out: 5, 2, the page at 0xC000, then the others in order.
  const uint8_t atC000 = f[kSnaSize + 2] & 7;
  if (page == atC000) return copyFrom(ram + 2 * kPage, dst, to);
  if (page == 5) return copyFrom(ram, dst, to);
  if (page == 2) return copyFrom(ram + kPage, dst, to);
  uint32_t other = s.at + kSnaSize + 4;
  for (uint8_t p = 0; p < page; ++p) {
    if (p != 5 && p != 2 && p != atC000) other += kPage;
  }
  copyFrom(other, dst, to);
}

// Bytes [skip, skip + 16 KB) of a .Z80 run-length stream ("ED ED n b" is n
// times b); what the stream does not reach is zeros.
void z80Runs(const uint8_t* in, uint32_t inSize, uint32_t skip, uint8_t* dst) {
  uint32_t out = 0, i = 0;
  auto put = [&](uint8_t b, uint32_t n) {
    for (; n != 0 && out < skip + kPage; --n, ++out) {
      if (out >= skip) dst[out - skip] = b;
    }
  };
  while (i < inSize && out < skip + kPage) {
    if (in[i] == 0xED && i + 3 < inSize && in[i + 1] == 0xED) {
      put(in[i + 3], in[i + 2]);
      i += 4;
    } else {
      put(in[i++], 1);
    }
  }
  for (; out < skip + kPage; ++out) {
    if (out >= skip) dst[out - skip] = 0;
  }
}

void z80Page(const GameStart& s, uint8_t page, uint32_t to) {
  uint8_t* dst = gba::at<uint8_t>(to);
  const uint8_t* f = gba::at<const uint8_t>(s.at);
  const uint32_t end = s.at + s.length;
  if (readLe16(f + 6) != 0) {  // version 1: one stream of the 48K's RAM
    const int third = third48(page);
    if (third < 0) return zeros(dst);
    const uint8_t flags = f[12] == 0xFF ? 1 : f[12];
    const uint32_t data = s.at + kZ80HeaderSize;
    const uint32_t size = s.length > kZ80HeaderSize ? s.length - kZ80HeaderSize : 0;
    if (flags & 0x20) return z80Runs(gba::at<const uint8_t>(data), size, third * kPage, dst);
    return size >= (third + 1) * kPage ? copyFrom(data + third * kPage, dst, to) : zeros(dst);
  }
  uint32_t block = s.at + 32 + f[30];
  for (int i = s.is128 ? 8 : 3; i > 0; --i) {
    if (block + 3 > end) break;
    const uint8_t* b = gba::at<const uint8_t>(block);
    const uint32_t length = readLe16(b);
    const uint8_t id = b[2];
    const bool ours = s.is128 ? id == page + 3 : (id == 8 && page == 5) || (id == 4 && page == 2) || (id == 5 && page == 0);
    const uint32_t stored = length == kZ80RawBlockLength ? kPage : length;
    if (ours && block + 3 + stored <= end) {
      if (length == kZ80RawBlockLength) return copyFrom(block + 3, dst, to);
      return z80Runs(b + 3, length, 0, dst);
    }
    block += 3 + stored;
  }
  zeros(dst);
}

void tapePage(const GameStart& s, uint8_t page, uint32_t to) {
  uint8_t* dst = gba::at<uint8_t>(to);
  if (s.kind == StartKind::kTape48) {
    const int third = third48(page);
    third < 0 ? zeros(dst) : copyFrom(s.at + kSavedStateRam + third * kPage, dst, to);
    return;
  }
  const uint8_t* state = gba::at<const uint8_t>(s.at);
  uint32_t offset = kPackedPagesOffset;
  for (uint8_t p = 0; p < page; ++p) offset += readLe16(state + kPackedPageSizesOffset + 2 * p);
  const uint32_t size = readLe16(state + kPackedPageSizesOffset + 2 * page);
  if (offset + size > s.length || !unpack(state + offset, size, dst, kPage)) zeros(dst);
}

}  // namespace

GameStart gameStart(uint32_t entry) {
  const uint8_t* e = gba::at<const uint8_t>(entry);
  const uint32_t offset = readLe32(e + kRomEntryOffset);
  const uint32_t data = imageLayout().imageEnd + offset;
  const bool machine128 = (e[kRomEntryMachine] & kRomEntryMachine128) != 0;
  if (e[kRomEntryType] == kRomEntryTypeTape) {
    uint32_t length = 0;
    const uint32_t state = tapeLoadedState(data, &length);
    if (state == 0) return {StartKind::kZeros, false, 0, 0};
    if (signatureAt(state)) return {StartKind::kTape48, false, state, length};
    if (packedSignatureAt(state) && length >= kPackedPagesOffset) return {StartKind::kTape128, true, state, length};
    return {StartKind::kZeros, false, 0, 0};
  }
  // The files lie in the directory's order: the next entry's offset ends this one. A
  // directory whose closing entry has no offset leaves the last file's length unknown: the
  // loader then takes a .SNA for a 48K's, and a .Z80 may reach to the cartridge's end.
  const uint32_t next = readLe32(e + kRomEntrySize + kRomEntryOffset);
  const uint32_t known = next > offset ? next - offset : 0;
  const uint32_t romEnd = gba::ROM_BASE + gba::ROM_SIZE;
  const uint32_t length = known != 0 ? known : (data < romEnd ? romEnd - data : 0);
  const uint8_t* f = gba::at<const uint8_t>(data);
  if (e[kRomEntryType] == kRomEntryTypeSna) {
    if (length < kSnaFileSize) return {StartKind::kZeros, false, 0, 0};
    return {StartKind::kSna, machine128 && known >= kSna128Size, data, length};
  }
  if (length < kZ80HeaderSize + 2 || (readLe16(f + 6) == 0 && length < 32u + f[30] + 6)) {
    return {StartKind::kZeros, false, 0, 0};
  }
  const bool is128 = readLe16(f + 6) == 0 && isZ80Mode128(f[30], f[34]);
  return {StartKind::kZ80, is128, data, length};
}

void startPage(const GameStart& start, uint8_t page, uint32_t to) {
  switch (start.kind) {
    case StartKind::kSna: return snaPage(start, page & 7, to);
    case StartKind::kZ80: return z80Page(start, page & 7, to);
    case StartKind::kTape48:
    case StartKind::kTape128: return tapePage(start, page & 7, to);
    case StartKind::kZeros: break;
  }
  zeros(gba::at<uint8_t>(to));
}

}  // namespace tmb
