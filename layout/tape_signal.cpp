// Edges from the tape image. One call does a few byte reads of the current
// block's record and its data; nothing is unrolled, so a 32 KB block costs no
// more memory than its bytes.
//
// Where the TZX format leaves room for more than one reading, this follows
// libspectrum: a set-signal-level block sets the level opposite to the one
// asked for, so that the next pulse, which begins with an edge, has that
// level; and the end of the tape is an edge. Where a count of 0 makes
// libspectrum play 65,536 of something (a pure tone of 0 pulses, a generalized
// block's pilot entry of 0 repetitions), or read past the block (a pulse
// sequence of 0 pulses), or never come back (a generalized block without data
// symbols), the block here plays what it holds (nothing, for a count of 0)
// and then its pause.
#include "layout/tape_signal.h"

namespace tmb {
namespace {

// A block's record where it lies: each field is read when it is needed, so an
// edge costs a few byte reads, not the whole record's.
struct Record {
  const uint8_t* p;
#define TAPE_FIELD16(name) \
  uint32_t name() const { return readLe16(p + __builtin_offsetof(TapeBlockRecord, name)); }
#define TAPE_FIELD32(name) \
  uint32_t name() const { return readLe32(p + __builtin_offsetof(TapeBlockRecord, name)); }
  uint32_t kind() const { return p[0]; }
  uint32_t bits() const { return p[2]; }
  uint32_t flags() const { return p[3]; }
  TAPE_FIELD16(pauseMs)
  TAPE_FIELD16(pilot)
  TAPE_FIELD16(pilotCount)
  TAPE_FIELD16(sync1)
  TAPE_FIELD16(sync2)
  TAPE_FIELD16(zero)
  TAPE_FIELD16(one)
  TAPE_FIELD32(dataOffset)
  TAPE_FIELD32(dataLength)
  TAPE_FIELD32(extra)
#undef TAPE_FIELD16
#undef TAPE_FIELD32
};

Record record(const uint8_t* image, uint32_t block) {
  return Record{image + readLe32(image + __builtin_offsetof(TapeImageHeader, blockTable)) +
                block * sizeof(TapeBlockRecord)};
}

// Generalized blocks: the pilot stream in kPhasePilot, the data stream here.
constexpr uint8_t kPhaseSymbols = kPhaseBits;

TapeEdge toggle(TapeCursor& c, uint32_t tstates) {
  c.level ^= 1;
  return TapeEdge{tstates, c.level, 0};
}

TapeEdge noChange(const TapeCursor& c) { return TapeEdge{0, c.level, kTapeEdgeNoChange}; }

void startBlock(TapeCursor& c, uint32_t block) {
  c.block = block;
  c.index = 0;
  c.offset = 0;
  c.repeat = 0;
  c.phase = kPhasePilot;
  c.pulse = 0;
}

// Moves to block `next` and marks the edge as the block's last.
TapeEdge finish(TapeCursor& c, const uint8_t* image, uint32_t next, TapeEdge e) {
  const uint32_t count = tapeBlockCount(image);
  if (next > count) next = count;
  startBlock(c, next);
  e.flags |= kTapeEdgeBlockEnd;
  if (next == count) {
    // The tape's end is an edge, so that the last pulse of a block without a pause ends too.
    if (e.flags & kTapeEdgeNoChange) {
      c.level ^= 1;
      e.level = c.level;
      e.flags &= static_cast<uint8_t>(~kTapeEdgeNoChange);
    }
    e.flags |= kTapeEdgeStop | kTapeEdgeEnd;
  }
  return e;
}

// The pause that ends a block with a pause: one edge, then the silence.
TapeEdge tail(TapeCursor& c, const uint8_t* image, const Record& b) {
  const TapeEdge e = b.pauseMs() ? toggle(c, b.pauseMs() * kTapeTStatesPerMs) : noChange(c);
  return finish(c, image, c.block + 1, e);
}

TapeEdge dataEdge(TapeCursor& c, const uint8_t* image, const Record& b) {
  switch (c.phase) {
    case kPhasePilot:
      if (!(b.flags() & kTapeFlagNoPilot)) {
        if (c.index < b.pilotCount()) {
          ++c.index;
          return toggle(c, b.pilot());
        }
        c.phase = kPhaseSync2;
        return toggle(c, b.sync1());
      }
      c.phase = kPhaseBits;
      c.index = 0;
      return dataEdge(c, image, b);
    case kPhaseSync2:
      c.phase = kPhaseBits;
      c.index = 0;
      return toggle(c, b.sync2());
    case kPhaseBits: {
      const uint32_t bits = b.dataLength() ? (b.dataLength() - 1) * 8 + b.bits() : 0;
      if (c.index < 2 * bits) {
        const uint32_t bit = c.index >> 1;
        ++c.index;
        const uint8_t byte = image[b.dataOffset() + (bit >> 3)];
        return toggle(c, (byte >> (7 - (bit & 7))) & 1 ? b.one() : b.zero());
      }
      return tail(c, image, b);
    }
    default:
      return tail(c, image, b);
  }
}

// Tone, Pulses and Recording: one edge per pulse; a recording then pauses.
TapeEdge pulseEdge(TapeCursor& c, const uint8_t* image, const Record& b) {
  const uint32_t count = b.kind() == kTapeTone ? b.pilotCount() : b.dataLength();
  if (c.index >= count) {
    if (b.kind() == kTapeRecording) return tail(c, image, b);
    return finish(c, image, c.block + 1, noChange(c));
  }
  uint32_t length = b.pilot();
  if (b.kind() != kTapeTone) {
    const uint8_t* p = image + b.dataOffset() + c.offset;
    length = readLe16(p);
    c.offset += 2;
    if (length & 0x8000) {
      length = (length & 0x7FFF) << 16 | readLe16(p + 2);
      c.offset += 2;
    }
  }
  ++c.index;
  const TapeEdge e = toggle(c, length);
  if (c.index == count && b.kind() != kTapeRecording) return finish(c, image, c.block + 1, e);
  return e;
}

uint32_t sampleAt(const uint8_t* data, uint32_t i) { return (data[i >> 3] >> (7 - (i & 7))) & 1; }

// A direct recording: one edge per run of equal samples, the level set to
// the run's value for the run's length.
TapeEdge samplesEdge(TapeCursor& c, const uint8_t* image, const Record& b) {
  const uint32_t samples = b.dataLength();
  if (c.index >= samples) return tail(c, image, b);
  const uint8_t* data = image + b.dataOffset();
  const uint32_t value = sampleAt(data, c.index);
  const uint32_t start = c.index;
  while (c.index < samples && sampleAt(data, c.index) == value) ++c.index;
  c.level = static_cast<uint8_t>(value);
  return TapeEdge{(c.index - start) * b.pilot(), c.level, 0};
}

// One pulse of a generalized symbol; the first takes the symbol's level flag.
TapeEdge symbolPulse(TapeCursor& c, const uint8_t* symbol, uint32_t length) {
  if (c.pulse != 0) return toggle(c, length);
  switch (symbol[0] & 3) {
    case 1:
      return TapeEdge{length, c.level, kTapeEdgeNoChange};
    case 2:
      c.level = 0;
      return TapeEdge{length, c.level, 0};
    case 3:
      c.level = 1;
      return TapeEdge{length, c.level, 0};
    default:
      return toggle(c, length);
  }
}

TapeEdge generalizedEdge(TapeCursor& c, const uint8_t* image, const Record& b) {
  const uint32_t pilotSize = 1 + 2u * b.pilot();
  const uint32_t dataSize = 1 + 2u * b.sync1();
  const uint8_t* pilotTable = image + b.dataOffset();
  const uint8_t* pilotStream = pilotTable + b.pilotCount() * pilotSize;
  const uint8_t* dataTable = pilotStream + 3 * b.extra();
  const uint8_t* dataStream = dataTable + b.sync2() * dataSize;
  for (;;) {
    const uint8_t* symbol;
    uint32_t pulses;
    if (c.phase == kPhasePilot) {
      if (c.index >= b.extra()) {
        c.phase = kPhaseSymbols;
        c.index = 0;
        continue;
      }
      const uint8_t* entry = pilotStream + 3 * c.index;
      if (c.repeat >= readLe16(entry + 1)) {
        c.repeat = 0;
        ++c.index;
        continue;
      }
      uint32_t s = entry[0];
      if (s >= b.pilotCount()) s = b.pilotCount() - 1u;
      symbol = pilotTable + s * pilotSize;
      pulses = b.pilot();
    } else {
      if (c.index >= b.dataLength()) return tail(c, image, b);
      const uint32_t first = c.index * b.bits();
      uint32_t s = 0;
      for (uint32_t i = 0; i < b.bits(); ++i) s = s << 1 | sampleAt(dataStream, first + i);
      if (s >= b.sync2()) s = b.sync2() - 1u;
      symbol = dataTable + s * dataSize;
      pulses = b.sync1();
    }
    const uint32_t length = c.pulse < pulses ? readLe16(symbol + 1 + 2 * c.pulse) : 0;
    if (length != 0) {
      const TapeEdge e = symbolPulse(c, symbol, length);
      ++c.pulse;
      return e;
    }
    // The symbol is done: the next one of the stream.
    c.pulse = 0;
    if (c.phase == kPhasePilot) {
      ++c.repeat;
    } else {
      ++c.index;
    }
  }
}

TapeEdge callEdge(TapeCursor& c, const uint8_t* image, const Record& b) {
  if (b.dataLength() == 0) return finish(c, image, c.block + 1, noChange(c));
  c.callBlock = c.block;
  c.callIndex = 0;
  return finish(c, image, readLe16(image + b.dataOffset()), noChange(c));
}

TapeEdge returnEdge(TapeCursor& c, const uint8_t* image) {
  if (c.callBlock == kTapeNoCall) return finish(c, image, c.block + 1, noChange(c));
  const Record call = record(image, c.callBlock);
  if (++c.callIndex < call.dataLength()) {
    return finish(c, image, readLe16(image + call.dataOffset() + 2 * c.callIndex), noChange(c));
  }
  const uint32_t next = c.callBlock + 1;
  c.callBlock = kTapeNoCall;
  return finish(c, image, next, noChange(c));
}

}  // namespace

void tapeSeek(TapeCursor& cursor, const uint8_t* image, uint32_t block) {
  const uint32_t count = tapeBlockCount(image);
  startBlock(cursor, block < count ? block : count);
  cursor.loopStart = 0;
  cursor.loopLeft = 0;
  cursor.callBlock = kTapeNoCall;
  cursor.callIndex = 0;
  cursor.zero = 0;
}

TapeEdge tapeNextEdge(TapeCursor& c, const uint8_t* image) {
  if (c.block >= tapeBlockCount(image)) {
    return TapeEdge{0, c.level, kTapeEdgeNoChange | kTapeEdgeStop | kTapeEdgeEnd};
  }
  const Record b = record(image, c.block);
  const uint32_t next = c.block + 1;
  switch (b.kind()) {
    case kTapeData:
      return dataEdge(c, image, b);
    case kTapeTone:
    case kTapePulses:
    case kTapeRecording:
      return pulseEdge(c, image, b);
    case kTapeSamples:
      return samplesEdge(c, image, b);
    case kTapeGeneralized:
      return generalizedEdge(c, image, b);
    case kTapePause:
      return finish(c, image, next, toggle(c, b.pauseMs() * kTapeTStatesPerMs));
    case kTapeStop: {
      TapeEdge e = toggle(c, 0);
      e.flags |= kTapeEdgeStop;
      return finish(c, image, next, e);
    }
    case kTapeStop48: {
      TapeEdge e = toggle(c, 0);
      e.flags |= kTapeEdgeStop48;
      return finish(c, image, next, e);
    }
    case kTapeSetLevel:
      c.level = b.bits() ? 0 : 1;
      return finish(c, image, next, TapeEdge{0, c.level, 0});
    case kTapeJump:
      return finish(c, image, b.extra(), noChange(c));
    case kTapeLoopStart:
      c.loopStart = next;
      c.loopLeft = b.extra();
      return finish(c, image, next, noChange(c));
    case kTapeLoopEnd:
      if (c.loopLeft > 1) {
        --c.loopLeft;
        return finish(c, image, c.loopStart, noChange(c));
      }
      c.loopLeft = 0;
      return finish(c, image, next, noChange(c));
    case kTapeCall:
      return callEdge(c, image, b);
    case kTapeReturn:
      return returnEdge(c, image);
    default:  // names, texts, information
      return finish(c, image, next, noChange(c));
  }
}

}  // namespace tmb
