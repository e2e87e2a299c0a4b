#include "frontend/raw_tape.h"

#include "gba/memory.h"
#include "layout/tape_format.h"
#include "layout/tape_image.h"
#include "layout/tape_signal.h"

namespace tmb {

TapeBlockRecord& rawTapeRecord(uint32_t block) {
  return *gba::at<TapeBlockRecord>(kRawTapeImage + sizeof(TapeImageHeader) + block * sizeof(TapeBlockRecord));
}

void writeRawTapeHeader(uint32_t blockCount, uint32_t length, uint8_t machine) {
  TapeImageHeader* h = gba::at<TapeImageHeader>(kRawTapeImage);
  *h = TapeImageHeader{};
  for (uint32_t i = 0; i < 4; ++i) h->magic[i] = kTapeMagic[i];
  h->version = kTapeVersion;
  h->blockCount = blockCount;
  h->machine = machine;
  h->blockTable = sizeof(TapeImageHeader);
  h->length = length;
}

namespace {

constexpr uint32_t kRecordSize = sizeof(TapeBlockRecord);
constexpr uint32_t kMaxBlocks = (kRawTapeImageEnd - kRawTapeImage - sizeof(TapeImageHeader)) / kRecordSize;
constexpr uint32_t kMaxTapBlock = 0xFF00;  // longer than any RAM a block can load
// A length that leads past the cartridge ends the walk.
constexpr uint32_t kCartridgeEnd = 0x0A000000;

const uint8_t* bytes(uint32_t address) { return gba::at<const uint8_t>(address); }
uint32_t u16(uint32_t a) { return readLe16(bytes(a)); }

bool parityHolds(uint32_t block, uint32_t length) {
  uint32_t x = 0;
  for (uint32_t i = 0; i < length; ++i) x ^= bytes(block)[i];
  return x == 0;
}

// Writes records one after the other behind the header.
struct Writer {
  uint32_t count = 0;
  uint8_t machine = kTapeMachineUnknown;
  uint8_t* image() { return gba::at<uint8_t>(kRawTapeImage); }
  TapeBlockRecord* next() {
    if (count >= kMaxBlocks) return nullptr;
    TapeBlockRecord* r = &rawTapeRecord(count);
    *r = TapeBlockRecord{};
    ++count;
    return r;
  }
  // An offset from the image to bytes anywhere (the file lies in the cartridge).
  static uint32_t offset(uint32_t address) { return address - kRawTapeImage; }
  void header() { writeRawTapeHeader(count, sizeof(TapeImageHeader) + count * kRecordSize, machine); }
  uint32_t finish();
};

// Whether a block that makes a signal has an edge that takes time; its
// bytes lie in the cartridge, so they are read by address. Timings of 0
// where there are many pulses never come this far (tapeBlockStandsStill).
bool makesTime(const TapeBlockRecord& r) {
  if (r.pauseMs != 0 && r.kind != kTapeTone && r.kind != kTapePulses) return true;
  switch (r.kind) {
    case kTapeData:
      return r.dataLength != 0 ||
             (!(r.flags & kTapeFlagNoPilot) && ((r.pilotCount != 0 && r.pilot != 0) || r.sync1 != 0 || r.sync2 != 0));
    case kTapeTone:
      return r.pilotCount != 0 && r.pilot != 0;
    case kTapePulses:
      for (uint32_t i = 0; i < r.dataLength; ++i) {
        if (u16(kRawTapeImage + r.dataOffset + 2 * i) != 0) return true;
      }
      return false;
    case kTapeSamples:
      return r.dataLength != 0;
    default:
      return false;
  }
}

// The first block from which the tape goes round in circles: its jumps and
// loops come back, again and again, without an edge that takes time or a
// stop (the deck would play such edges for ever within one instant). From
// every block, since the Tape menu may start anywhere, a walk follows the
// blocks until the signal starts or the tape stops, as the builder's check
// does; here the walk knows a circle when it sees one, so a hostile tape
// costs no more to start than a good one:
// - a block reached with no loop under way, and a loop's start, leave the
//   walk in the same state whenever they are reached: reached twice in one
//   walk, they go round for ever; reached in an earlier walk, which ended,
//   they lead to time (a record's reserved field holds the walk that passed
//   it, its first block + 1, and is cleared after);
// - a loop's end that would go back has seen a repetition that takes no
//   time, and the repetitions to come take the same path: the walk goes on
//   as after the last one;
// - what is left, jumps round in circles within a loop, passes the bound of
//   steps; a tape without circles meets each block about once for each loop
//   under way, and passes it only when more than a dozen loops each send
//   the walk through most of the tape.
// Blocks that make a signal are judged here, without reading their bytes
// through the image; the generator moves the cursor through the others.
// `count` when there is none.
uint32_t endlessFrom(uint32_t count) {
  const uint8_t* image = gba::at<const uint8_t>(kRawTapeImage);
  const uint32_t budget = 16 * count + 64;
  uint32_t endless = count;
  for (uint32_t start = 0; start < count && endless == count; ++start) {
    TapeCursor c{};
    tapeSeek(c, image, start);
    const uint16_t walk = static_cast<uint16_t>(start + 1);
    for (uint32_t steps = 0;; ++steps) {
      if (steps == budget) {
        endless = start;
        break;
      }
      if (c.block < count) {
        TapeBlockRecord& r = rawTapeRecord(c.block);
        const bool plain = c.loopLeft == 0 && c.callBlock == kTapeNoCall && c.phase == 0 && c.index == 0;
        if (plain || r.kind == kTapeLoopStart) {
          if (r.reserved == walk) {
            endless = start;
            break;
          }
          if (r.reserved != 0) break;
          r.reserved = walk;
        }
        if (r.kind == kTapeData || r.kind == kTapeTone || r.kind == kTapePulses || r.kind == kTapeSamples) {
          if (makesTime(r)) break;
          c.block += 1;  // its edges take no time: on to the next block, as its last one goes
          continue;
        }
        if (r.kind == kTapeLoopEnd && c.loopLeft > 1) c.loopLeft = 1;
      }
      const TapeEdge e = tapeNextEdge(c, image);
      if (e.tstates != 0 || (e.flags & (kTapeEdgeStop | kTapeEdgeStop48))) break;
    }
  }
  for (uint32_t k = 0; k < count; ++k) rawTapeRecord(k).reserved = 0;
  return endless;
}

// The header; the tape ends before the first block from which it would go
// round in circles (jumps into the blocks left out end it, as a jump past
// the last block does). 0 when no block is left.
uint32_t Writer::finish() {
  if (count == 0) return 0;
  header();
  count = endlessFrom(count);
  if (count == 0) return 0;
  header();
  return kRawTapeImage;
}

// A TAP: blocks of a 16-bit length and that many bytes, to the first that
// does not look like one. A block whose parity fails (a copy protection's)
// counts when a good block follows it.
uint32_t readTap(uint32_t file) {
  Writer w;
  uint32_t at = file;
  while (at < kCartridgeEnd - 2 * (2 + kMaxTapBlock)) {
    const uint32_t length = u16(at);
    if (length < 2 || length > kMaxTapBlock) break;
    if (!parityHolds(at + 2, length)) {
      const uint32_t after = at + 2 + length;
      const uint32_t next = u16(after);
      if (next < 2 || next > kMaxTapBlock || !parityHolds(after + 2, next)) break;
    }
    TapeBlockRecord* r = w.next();
    if (r == nullptr) break;
    *r = tapBlockRecord(bytes(at + 2), length);
    r->dataOffset = Writer::offset(at + 2);
    at += 2 + length;
  }
  return w.finish();
}

bool looksLikeTap(uint32_t file) {
  // A standard header first: 19 bytes, flag 0, a type the ROM knows, parity.
  return u16(file) == 19 && bytes(file)[2] == 0x00 && bytes(file)[3] <= 3 && parityHolds(file + 2, 19);
}

// One TZX block into a record; the block's length, or 0 where the tape ends.
uint32_t tzxBlock(Writer& w, uint32_t at) {
  const uint8_t id = bytes(at)[0];
  const uint32_t b = at + 1;
  TapeBlockRecord* r = w.next();
  if (r == nullptr) return 0;
  if (isTzxSignalBlock(id)) {
    const uint32_t head = tzxSignalHeadSize(id), length = tzxSignalDataSize(id, bytes(b));
    *r = tzxSignalRecord(id, bytes(b), bytes(b + head));
    if (id != 0x12) r->dataOffset = Writer::offset(b + head);
    return 1 + head + length;
  }
  r->tzxId = id;
  switch (id) {
    case 0x13: {
      const uint32_t n = bytes(b)[0];
      for (uint32_t i = 0; i < n; ++i) {
        if (u16(b + 1 + 2 * i) >= 0x8000) return 0;  // the image would mark it long
      }
      r->kind = kTapePulses;
      r->dataOffset = Writer::offset(b + 1);
      r->dataLength = n;
      return 1 + 1 + 2 * n;
    }
    case 0x20:
      r->kind = u16(b) == 0 ? kTapeStop : kTapePause;
      r->pauseMs = static_cast<uint16_t>(u16(b));
      return 1 + 2;
    case 0x21:
    case 0x30:
      r->kind = id == 0x21 ? kTapeGroupStart : kTapeText;
      r->dataOffset = Writer::offset(b + 1);
      r->dataLength = bytes(b)[0];
      return 1 + 1 + bytes(b)[0];
    case 0x22:
      r->kind = kTapeGroupEnd;
      return 1;
    case 0x23:
      r->kind = kTapeJump;
      r->extra = w.count - 1 + static_cast<int16_t>(u16(b));
      return 1 + 2;
    case 0x24:
      r->kind = kTapeLoopStart;
      r->extra = u16(b);
      return 1 + 2;
    case 0x25:
      r->kind = kTapeLoopEnd;
      return 1;
    case 0x27:
      r->kind = kTapeReturn;
      return 1;
    case 0x2A:
      r->kind = kTapeStop48;
      return 1 + 4;
    case 0x2B:
      r->kind = kTapeSetLevel;
      r->bits = bytes(b)[4] ? 1 : 0;
      return 1 + 5;
    case 0x31:
      r->kind = kTapeInfo;
      return 1 + 2 + bytes(b)[1];
    case 0x32:
      r->kind = kTapeInfo;
      return 1 + 2 + u16(b);
    case 0x33:
      r->kind = kTapeInfo;
      if (const uint8_t machine = tzxHardwareMachine(bytes(b + 1), bytes(b)[0])) w.machine = machine;
      return 1 + 1 + 3 * bytes(b)[0];
    case 0x35:
      r->kind = kTapeInfo;
      return 1 + 0x10 + 4 + (u16(b + 0x10) | u16(b + 0x12) << 16);
    case 0x5A:
      r->kind = kTapeInfo;
      return 1 + 9;
    default:  // the file's end, or a block this reader cannot play
      --w.count;
      return 0;
  }
}

uint32_t readTzx(uint32_t file) {
  Writer w;
  uint32_t at = file + kTzxHeaderSize;
  while (at < kCartridgeEnd - 0x1000000) {  // a block's head lies within 16 MB of it
    const uint32_t length = tzxBlock(w, at);
    if (length == 0) break;
    // A block whose length leads past the cartridge (a custom block's 32-bit
    // length may even round the address space back below it), or whose
    // timings of 0 would hold the deck in one instant, is not played: the
    // tape ends before it.
    const TapeBlockRecord& r = *gba::at<const TapeBlockRecord>(kRawTapeImage + sizeof(TapeImageHeader) +
                                                               (w.count - 1) * kRecordSize);
    if (length > kCartridgeEnd - at || tapeBlockStandsStill(r)) {
      --w.count;
      break;
    }
    at += length;
  }
  return w.finish();  // a jump past the blocks read ends the tape (the generator stops there)
}

}  // namespace

uint32_t rawTapeImage(uint32_t file) {
  if (hasTzxSignature(bytes(file))) return readTzx(file);
  if (looksLikeTap(file)) return readTap(file);
  return 0;
}

bool looksLikeTapeFile(uint32_t address) { return hasTzxSignature(bytes(address)) || looksLikeTap(address); }

}  // namespace tmb
