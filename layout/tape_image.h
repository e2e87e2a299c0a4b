// The tape image: the compact form of a .TAP or .TZX file that the builder
// puts on the cartridge behind a game entry of type kRomEntryTypeTape, and
// that the emulator plays edge by edge (layout/tape_signal.h). All values
// are little-endian; every offset counts from the image's first byte. The
// image may start at any byte of the cartridge: read it with readLe16/32
// (layout/little_endian.h).
//
//   0                      32      TapeImageHeader
//   blockTable             32 x n  TapeBlockRecord, one per block in tape order
//                                  (TZX glue blocks are dropped)
//   after the table        ...     the data area: block bytes, pulse lists,
//                                  symbol tables, texts, call lists
//
// TapeImageHeader:
//   0   4  magic "TMBT"             16  4  screen: offset of a loading screen's
//   4   2  version (1)                     6,912 bytes in the data area, or 0
//   6   1  machine: TapeMachine     20  4  total length of the image
//   7   1  further tapes (below)    24  4  loaded: offset of the state the
//   8   4  block count                         builder reached by loading the
//  12   4  blockTable offset                   tape, or 0 (see below)
//                                   28  4  loadedLength: that state's bytes
//
// The loaded state lies behind the image's `length` bytes (so the tape's
// own parts never move): a SavedState as the state slots read it, the 48K
// form (frontend/state_slots.h) or a 128's packed form (frontend/
// packed_state.h, place kPackedInTape), its tape part naming this image.
// The cartridge starts the game from it unless the game's RomEntry says
// "From the tape" (layout/rom_entry.h).
//
// A game's further tapes (side B, a data tape): byte 7 of its first image
// counts the tapes that follow it on the cartridge; 0, as on every cartridge
// made before, is one tape. Each follows the part before it on the next
// 4-byte boundary of the cartridge (tapeFollowingAt):
//
//   first image (length bytes) [0-3] [its loaded state] [0-3]
//   tape 2's image [0-3] tape 3's image ...
//
// A further image is a whole tape image of its own with byte 7, loaded and
// loadedLength 0: the builder loads only the first tape, and the Tape menu
// inserts the others at their start. The game's RomEntry covers them all.
//
// TapeBlockRecord (32 bytes; fields a kind does not name are 0):
//   0   1  kind: TapeBlockKind      14  2  zero-bit pulse
//   1   1  tzxId: the TZX block id  16  2  one-bit pulse
//          (0x10 for a .TAP block)  18  2  0
//   2   1  bits                     20  4  dataOffset
//   3   1  flags: kTapeFlag...      24  4  dataLength
//   4   2  pauseMs                  28  4  extra
//   6   2  pilot
//   8   2  pilotCount
//  10   2  sync1
//  12   2  sync2
//
// What each kind keeps:
//   Data       the bytes as they are (dataOffset, dataLength), pilot and
//              pilotCount, sync1, sync2, zero, one, bits = bits used in the
//              last byte (1-8), pauseMs. kTapeFlagNoPilot: a pure data block,
//              neither pilot nor sync pulses.
//   Tone       pilot = pulse length, pilotCount = pulses.
//   Pulses     a pulse list of dataLength pulses at dataOffset (see below).
//   Recording  an unpacked CSW recording: a pulse list like Pulses, then
//              pauseMs.
//   Samples    a direct recording: dataLength samples, one bit each, most
//              significant bit first, pilot = T-states per sample, pauseMs.
//   Generalized the TZX generalized data block's tables as they are, from
//              dataOffset: pilot symbol table (pilotCount symbols of 1 + 2 x
//              pilot bytes: a level flag, then pulse lengths, 0 ends a symbol
//              early), pilot stream (extra entries of 3 bytes: symbol, u16
//              repeats), data symbol table (sync2 symbols of 1 + 2 x sync1
//              bytes), data stream (dataLength symbols of `bits` bits each,
//              most significant bit first). pilot = pulses per pilot symbol,
//              sync1 = pulses per data symbol, pilotCount and sync2 = symbols
//              in each table (1-256; all four 0 where a stream is empty),
//              bits = ceil(log2(data symbols)), pauseMs.
//   Pause      pauseMs (never 0: a TZX pause of 0 is Stop).
//   Stop, Stop48, GroupEnd, LoopEnd, Return: nothing.
//   SetLevel   bits = the level the block asks for (0 low, 1 high).
//   GroupStart, Text: a name or text of dataLength characters at dataOffset
//              (Text also keeps the archive info's title and messages, with
//              a message's time to show in bits, in seconds).
//   Info       hardware, emulation and custom information, an archive info
//              without a title: nothing (the hardware goes to the header).
//   Jump       extra = the target block's index.
//   LoopStart  extra = repetitions.
//   Call       dataLength u16 block indexes at dataOffset.
//   Select     dataLength entries at dataOffset: u16 block index, u8 length,
//              that many characters.
//
// A pulse list entry is a u16: below 0x8000 the pulse's length in T-states;
// else a long pulse, (entry & 0x7FFF) << 16 | the following u16.
#ifndef TAMBERLIN_LAYOUT_TAPE_IMAGE_H
#define TAMBERLIN_LAYOUT_TAPE_IMAGE_H

#include <stdint.h>

#include "layout/little_endian.h"

namespace tmb {

// RomEntry type byte (offset 20) of a tape game; 0 is a .SNA, 1 a .Z80.
constexpr uint8_t kRomEntryTypeTape = 2;

constexpr uint8_t kTapeMagic[4] = {'T', 'M', 'B', 'T'};
constexpr uint16_t kTapeVersion = 1;
constexpr uint32_t kTapeScreenSize = 6912;
constexpr uint32_t kTapeTStatesPerMs = 3500;

// From a TZX hardware type block; a tape without one is Unknown.
enum TapeMachine : uint8_t { kTapeMachineUnknown = 0, kTapeMachine48K = 1, kTapeMachine128K = 2 };

enum TapeBlockKind : uint8_t {
  kTapeData = 1,
  kTapeTone = 2,
  kTapePulses = 3,
  kTapeRecording = 4,
  kTapeSamples = 5,
  kTapeGeneralized = 6,
  kTapePause = 7,
  kTapeStop = 8,
  kTapeStop48 = 9,
  kTapeSetLevel = 10,
  kTapeGroupStart = 11,
  kTapeGroupEnd = 12,
  kTapeJump = 13,
  kTapeLoopStart = 14,
  kTapeLoopEnd = 15,
  kTapeCall = 16,
  kTapeReturn = 17,
  kTapeSelect = 18,
  kTapeText = 19,
  kTapeInfo = 20,
};

constexpr uint8_t kTapeFlagNoPilot = 0x01;

struct TapeImageHeader {
  uint8_t magic[4];
  uint16_t version;
  uint8_t machine;
  uint8_t furtherTapes;
  uint32_t blockCount;
  uint32_t blockTable;
  uint32_t screen;
  uint32_t length;
  uint32_t loaded;
  uint32_t loadedLength;
};

struct TapeBlockRecord {
  uint8_t kind;
  uint8_t tzxId;
  uint8_t bits;
  uint8_t flags;
  uint16_t pauseMs;
  uint16_t pilot;
  uint16_t pilotCount;
  uint16_t sync1;
  uint16_t sync2;
  uint16_t zero;
  uint16_t one;
  uint16_t reserved;
  uint32_t dataOffset;
  uint32_t dataLength;
  uint32_t extra;
};

static_assert(sizeof(TapeImageHeader) == 32, "TapeImageHeader is 32 bytes");
static_assert(__builtin_offsetof(TapeImageHeader, machine) == 6, "TapeImageHeader.machine");
static_assert(__builtin_offsetof(TapeImageHeader, furtherTapes) == 7, "TapeImageHeader.furtherTapes");
static_assert(__builtin_offsetof(TapeImageHeader, blockCount) == 8, "TapeImageHeader.blockCount");
static_assert(__builtin_offsetof(TapeImageHeader, blockTable) == 12, "TapeImageHeader.blockTable");
static_assert(__builtin_offsetof(TapeImageHeader, screen) == 16, "TapeImageHeader.screen");
static_assert(__builtin_offsetof(TapeImageHeader, length) == 20, "TapeImageHeader.length");
static_assert(__builtin_offsetof(TapeImageHeader, loaded) == 24, "TapeImageHeader.loaded");
static_assert(__builtin_offsetof(TapeImageHeader, loadedLength) == 28, "TapeImageHeader.loadedLength");
static_assert(sizeof(TapeBlockRecord) == 32, "TapeBlockRecord is 32 bytes");
static_assert(__builtin_offsetof(TapeBlockRecord, pauseMs) == 4, "TapeBlockRecord.pauseMs");
static_assert(__builtin_offsetof(TapeBlockRecord, pilot) == 6, "TapeBlockRecord.pilot");
static_assert(__builtin_offsetof(TapeBlockRecord, one) == 16, "TapeBlockRecord.one");
static_assert(__builtin_offsetof(TapeBlockRecord, dataOffset) == 20, "TapeBlockRecord.dataOffset");
static_assert(__builtin_offsetof(TapeBlockRecord, dataLength) == 24, "TapeBlockRecord.dataLength");
static_assert(__builtin_offsetof(TapeBlockRecord, extra) == 28, "TapeBlockRecord.extra");

// A record's fields, read from the image whatever the host's alignment.
inline TapeBlockRecord tapeBlock(const uint8_t* image, uint32_t index) {
  const uint8_t* r = image + readLe32(image + 12) + index * sizeof(TapeBlockRecord);
  TapeBlockRecord b;
  b.kind = r[0];
  b.tzxId = r[1];
  b.bits = r[2];
  b.flags = r[3];
  b.pauseMs = static_cast<uint16_t>(readLe16(r + 4));
  b.pilot = static_cast<uint16_t>(readLe16(r + 6));
  b.pilotCount = static_cast<uint16_t>(readLe16(r + 8));
  b.sync1 = static_cast<uint16_t>(readLe16(r + 10));
  b.sync2 = static_cast<uint16_t>(readLe16(r + 12));
  b.zero = static_cast<uint16_t>(readLe16(r + 14));
  b.one = static_cast<uint16_t>(readLe16(r + 16));
  b.reserved = 0;
  b.dataOffset = readLe32(r + 20);
  b.dataLength = readLe32(r + 24);
  b.extra = readLe32(r + 28);
  return b;
}

inline uint32_t tapeBlockCount(const uint8_t* image) { return readLe32(image + 8); }
// Whether a tape image starts at `image` (its magic; the rest is the reader's to check).
inline bool isTapeImage(const uint8_t* image) {
  for (uint32_t i = 0; i < 4; ++i) {
    if (image[i] != kTapeMagic[i]) return false;
  }
  return true;
}

// The tapes that follow the game's first tape image on the cartridge.
inline uint32_t tapeFurtherCount(const uint8_t* image) { return image[7]; }

// Where the tape behind the image at cartridge address (or file offset, the
// cartridge starting on a 4-byte boundary) `at` starts: behind the image's
// own bytes and its loaded state, on the next 4-byte boundary. 0 where the
// header's numbers run past 32 bits or give an image shorter than its header
// (whose follower would be itself).
inline uint32_t tapeFollowingAt(uint32_t at, const uint8_t* image) {
  uint32_t end = readLe32(image + 20);
  if (end < sizeof(TapeImageHeader)) return 0;
  const uint32_t loaded = readLe32(image + 24);
  const uint32_t loadedLength = readLe32(image + 28);
  if (loaded != 0 && loadedLength != 0) {
    if (loaded > 0xFFFFFFFFu - loadedLength) return 0;
    if (loaded + loadedLength > end) end = loaded + loadedLength;
  }
  if (end > 0xFFFFFFFFu - 3 - at) return 0;
  return (at + end + 3) & ~3u;
}

// A block whose many pulses take no time (bits, pilot, tone or samples of 0
// T-states) would hold a player in one instant for thousands of edges: the
// builder refuses such a block, and the raw reader ends a tape before it.
inline bool tapeBlockStandsStill(const TapeBlockRecord& r) {
  switch (r.kind) {
    case kTapeData:
      return (r.dataLength != 0 && (r.zero == 0 || r.one == 0)) ||
             (!(r.flags & kTapeFlagNoPilot) && r.pilotCount != 0 && r.pilot == 0);
    case kTapeTone:
      return r.pilotCount != 0 && r.pilot == 0;
    case kTapeSamples:
      return r.pilot == 0;
    default:
      return false;
  }
}

}  // namespace tmb

#endif  // TAMBERLIN_LAYOUT_TAPE_IMAGE_H
