#include "machine/tape/tape_deck.h"

#include "machine/tape/edge_loop.h"
#include "machine/frame_loop.h"
#include "machine/front_end_hook.h"
#include "machine/tape/load_typing.h"
#include "machine/paging.h"
#include "machine/ports.h"
#include "machine/tape/rom_load_trap.h"
#include "machine/tape/rom_save_trap.h"
#include "machine/screen.h"
#include "machine/sound.h"
#include "machine/tape/tape_memory.h"
#include "system/globals.h"
#include "system/memory_map.h"
#include "z80/z80.h"

namespace tmb {

namespace {

// Play and stop by themselves: a frame with this many port 0xFE reads (a
// loader's edge loop makes thousands) or a trapped ROM load is a loading
// frame; kTapeIdleStopFrames (two seconds) without one stop the tape.
constexpr uint32_t kLoadingReads = 400;
// Edges within one instant past which a tape goes round in circles (see
// tapeAdvanceTo), besides four for each block.
constexpr uint32_t kStillEdgesMost = 8192;

// Where the core stands in the frame, from its counter; at a frame end,
// in the first pair of the next.
int32_t frameTime(int32_t counter) {
  const uint32_t line = globals().samplePosition;
  return static_cast<int32_t>((line < kSamplesPerFrame ? line : kFirstPairPosition) + 1) * kTStatesPerLine - counter;
}

const uint8_t* tapeImage() { return gba::at<const uint8_t>(tapeDeck().image); }

// The tape's level into the samples of the lines up to the one `at` falls
// in, as far as the line end has written them (those before the pair).
// No division: an edge is taken at the IN that finds it, so `at` lies in
// the line being run or shortly before it, a step or two down from there.
__attribute__((always_inline)) inline void soundUpTo(TapeDeck& d, int32_t at) {
  uint32_t end = globals().samplePosition & ~1u;
  if (end > kSamplesPerFrame) end = kSamplesPerFrame;
  while (end > d.soundLine && static_cast<int32_t>(end * kTStatesPerLine) > at) --end;
  if (end <= d.soundLine) return;
  const uint8_t level = d.ear & d.sound;
  if (level != 0) {
    uint8_t* samples = writeSampleBuffer();
    for (uint32_t i = d.soundLine; i < end; ++i) samples[i] |= level;
  }
  d.soundLine = static_cast<uint16_t>(end);
}

// The pilot and the bits of a data block are nearly all of a tape's edges.
// They are made here from the block's timings, kept in the deck once per
// block, exactly as tapeNextEdge makes them, so an edge costs a few loads
// instead of a read of the block's record; the generator does the rest.
void cacheBlock(TapeDeck& d) {
  const TapeCursor& c = d.cursor;
  const uint8_t* image = tapeImage();
  d.fast.block = c.block + 1;
  d.fast.isData = 0;
  if (c.block >= tapeBlockCount(image)) return;
  const TapeBlockRecord b = tapeBlock(image, c.block);
  if (b.kind != kTapeData) return;
  d.fast.isData = 1;
  d.fast.pilots = (b.flags & kTapeFlagNoPilot) ? 0 : b.pilotCount;
  d.fast.bitEdges = b.dataLength ? 2 * ((b.dataLength - 1) * 8 + b.bits) : 0;
  d.fast.data = d.image + b.dataOffset;
  d.fast.pilot = b.pilot;
  d.fast.zero = b.zero;
  d.fast.one = b.one;
}

// The next edge's length from the block kept in the deck, when the cursor
// is in its pilot or its bits.
__attribute__((always_inline)) inline bool cachedEdge(const TapeDeck& d, uint32_t& tstates) {
  const TapeCursor& c = d.cursor;
  if (!d.fast.isData) return false;
  if (c.phase == kPhasePilot && c.index < d.fast.pilots) {
    tstates = d.fast.pilot;
    return true;
  }
  if (c.phase == kPhaseBits && c.index < d.fast.bitEdges) {
    const uint32_t bit = c.index >> 1;
    const uint8_t byte = *gba::at<const uint8_t>(d.fast.data + (bit >> 3));
    tstates = (byte >> (7 - (bit & 7))) & 1 ? d.fast.one : d.fast.zero;
    return true;
  }
  return false;
}

__attribute__((always_inline)) inline void stepEdge(TapeCursor& c) {
  ++c.index;
  c.level ^= 1;
}

__attribute__((always_inline)) inline bool fastEdge(TapeDeck& d, uint32_t& tstates) {
  if (d.cursor.block + 1 != d.fast.block) cacheBlock(d);
  if (!cachedEdge(d, tstates)) return false;
  stepEdge(d.cursor);
  return true;
}

// The edge that happens now, `at` T-states into the frame.
void takeEdge(TapeDeck& d, int32_t at) {
  soundUpTo(d, at);
  if (d.stopPending) {  // the pause of the edge that stops the tape is over
    d.stopPending = 0;
    d.playing = 0;
    return;
  }
  uint32_t tstates = 0;
  if (!fastEdge(d, tstates)) {
    const TapeEdge e = tapeNextEdge(d.cursor, tapeImage());
    tstates = e.tstates;
    if (e.flags & kTapeEdgeEnd) d.atEnd = 1;
    // The tape stops once the level this edge sets has lasted its time.
    if (e.flags & (kTapeEdgeStop | kTapeEdgeStop48)) {
      if (tstates == 0) d.playing = 0;
      d.stopPending = tstates != 0;
    }
  }
  d.ear = d.cursor.level ? kEarBit : 0;
  d.untilEdge = at + static_cast<int32_t>(tstates);
}

constexpr bool near(uint32_t value, uint32_t standard) {
  return value + standard / 8 >= standard && value <= standard + standard / 8;
}

// A block the ROM loader reads as it is: a data block with pilot and sync
// near the ROM's own timings and whole bytes.
bool romReadable(const TapeBlockRecord& b) {
  return b.kind == kTapeData && !(b.flags & kTapeFlagNoPilot) && b.bits == 8 && b.dataLength > 0 &&
         b.pilotCount >= 256 && near(b.pilot, 2168) && near(b.sync1, 667) && near(b.sync2, 735) &&
         near(b.zero, 855) && near(b.one, 1710);
}

// The block the cursor is about to play, when it is a data block the trap
// can hand over whole: names, texts and groups before it are passed over;
// a block whose pilot has started still counts (the tape rolls on while the
// ROM gets to its loader).
bool nextReadableBlock(TapeDeck& d, TapeBlockRecord& out) {
  const uint8_t* image = tapeImage();
  const uint32_t count = tapeBlockCount(image);
  TapeCursor& c = d.cursor;
  if (c.block >= count || c.phase != kPhasePilot) return false;
  uint32_t k = c.block;
  for (; k < count; ++k) {
    const TapeBlockRecord b = tapeBlock(image, k);
    if (b.kind == kTapeGroupStart || b.kind == kTapeGroupEnd || b.kind == kTapeText || b.kind == kTapeInfo ||
        b.kind == kTapePause) {
      continue;
    }
    if (!romReadable(b)) return false;
    if (k != c.block) {
      tapeSeek(c, image, k);  // keeps the level; the passed blocks make no edges
      c.block = k;
    }
    out = b;
    return true;
  }
  return false;
}

void instantLoad(TapeDeck& d, const TapeBlockRecord& b, Z80StateRecord& s) {
  TapeCursor& c = d.cursor;
  const uint32_t bits = b.dataLength * 8;
  // The edges from here to the end of the data: the rest of the pilot, two
  // of sync, two per bit; the pause's edge after them ends the last pulse.
  const uint32_t edges = (b.pilotCount - c.index) + 2 + 2 * bits;
  const uint8_t entry = d.ear ? 1 : 0;
  const uint8_t afterData = static_cast<uint8_t>(entry ^ (edges & 1));
  const LdBytesBlock block{tapeImage() + b.dataOffset, b.dataLength, entry, static_cast<uint8_t>(afterData ^ 1)};
  const LoadMemory memory = loadMemory();
  runLdBytes(s, memory, block, ldBytesReturnAddress(memory.low));
  if (topHoldsAScreen()) screenMemoryChanged();
  // The cursor behind the data, as tape_signal.cpp's data phase leaves it.
  c.phase = kPhaseBits;
  c.index = 2 * bits;
  c.level = afterData;
  takeEdge(d, frameTime(s.tStateCounter));
}

// One of the core's own ED opcodes (the trap, the edge delay) at `at`, and
// putting one there.
bool edOpcodeAt(const uint8_t* at, uint8_t opcode) { return at[0] == 0xED && at[1] == opcode; }
void putEdOpcode(uint8_t* at, uint8_t opcode) {
  at[0] = 0xED;
  at[1] = opcode;
}

// SA-BYTES in the ROM copy `rom` (the 48K ROM, paged in) gets its trap when
// it starts as the ROM's own does: LD HL,SA/LD-RET / PUSH HL.
void coverSaBytes(TapeDeck& d, uint8_t* rom) {
  if (edOpcodeAt(rom + kSaBytes, kZ80TrapOpcode)) return;  // in place
  if (!saBytesCoverable(rom)) {
    d.savePatched = 0;
    return;
  }
  d.saveCoveredLow = rom[kSaBytes + 1];
  d.savePatched = 1;
  putEdOpcode(rom + kSaBytes, kZ80TrapOpcode);
}

// A 128's switch to ROM 0 and back brings the 48K ROM in as it came: the
// trap goes back over LD-BYTES once the ROM is in place again.
void keepTrapInRom(TapeDeck& d) {
  const GlobalsBlock& g = globals();
  if (g.machine == kMachine128 && (g.paging & kPagingRom48)) {
    tapePatchEdgeDelay(true);
    coverSaBytes(d, gba::at<uint8_t>(kZ80Memory));
  }
  if (d.romPatched != 1 || g.machine != kMachine128 || !(g.paging & kPagingRom48)) return;
  uint8_t* rom = gba::at<uint8_t>(kZ80Memory);
  if (rom[kLdBytes] != d.covered[0] || rom[kLdBytes + 1] != d.covered[1] || ldBytesReturnAddress(rom) == 0) return;
  putEdOpcode(rom + kLdBytes, kZ80TrapOpcode);
}

// A fresh deck; whether the ROM copy carries the traps is kept, with the
// bytes they cover.
void resetDeck(TapeDeck& d) {
  const uint8_t patched = d.romPatched;
  const uint8_t covered[2] = {d.covered[0], d.covered[1]};
  const uint8_t savePatched = d.savePatched, saveCovered = d.saveCoveredLow;
  d = TapeDeck{};
  d.romPatched = patched;
  d.covered[0] = covered[0];
  d.covered[1] = covered[1];
  d.savePatched = savePatched;
  d.saveCoveredLow = saveCovered;
}
}  // namespace

void tapeInsert(uint32_t image) {
  TapeDeck& d = tapeDeck();
  resetDeck(d);
  *gba::at<EdgeLoopCache>(kEdgeLoopCacheState) = EdgeLoopCache{};  // no plan from before (EWRAM starts as it likes)
  d.image = image;
  d.firstImage = image;
  d.typing = 0;
  releaseTypedKeys(d);
  d.cursor.level = 0;
  tapeSeek(d.cursor, tapeImage(), 0);
  setPortSlowPath(kSlowPathTape, 0);  // every IN of a tape game asks the deck
}

void tapePatchEdgeDelay(bool on) {
  constexpr uint32_t kEdgeDelay = 0x05E7;
  uint8_t* rom = gba::at<uint8_t>(kZ80Memory) + kEdgeDelay;
  if (rom[2] != 0x3D || rom[3] != 0x20 || rom[4] != 0xFD) return;  // DEC A / JR NZ,-3: not that ROM
  if (on && rom[0] == 0x3E && rom[1] == 0x16) {
    putEdOpcode(rom, kZ80EdgeDelayOpcode);
  } else if (!on && edOpcodeAt(rom, kZ80EdgeDelayOpcode)) {
    rom[0] = 0x3E;
    rom[1] = 0x16;
  }
}

void syncRomTrap() {
  TapeDeck& d = tapeDeck();
  uint8_t* rom = gba::at<uint8_t>(kZ80Memory);
  const GlobalsBlock& g = globals();
  if (g.machine != kMachine128 || (g.paging & kPagingRom48)) coverSaBytes(d, rom);
  const bool trapInRom = edOpcodeAt(rom + kLdBytes, kZ80TrapOpcode);
  tapePatchEdgeDelay(d.image != 0);
  if (d.image == 0) {
    if (trapInRom && d.romPatched == 1) {
      rom[kLdBytes] = d.covered[0];
      rom[kLdBytes + 1] = d.covered[1];
    }
    if (d.romPatched != 0) d.romPatched = 0;
    return;
  }
  if (trapInRom) return;
  // Unpatched, the copy is the ROM as it came.
  if (ldBytesReturnAddress(rom) != 0 && coverable(rom + kLdBytes)) {
    tapeCover(rom + kLdBytes);
    putEdOpcode(rom + kLdBytes, kZ80TrapOpcode);
  } else {
    d.romPatched = 0;
  }
}

void tapeRomPagedIn() { coverSaBytes(tapeDeck(), gba::at<uint8_t>(kZ80Memory)); }

void tapeCover(const uint8_t covered[2]) {
  TapeDeck& d = tapeDeck();
  d.covered[0] = covered[0];
  d.covered[1] = covered[1];
  d.romPatched = 1;
}

void tapeEject() {
  TapeDeck& d = tapeDeck();
  resetDeck(d);
  d.typing = kTypingDone;
  releaseTypedKeys(d);
  setPortSlowPath(0, kSlowPathTape);
}

void tapePlay() {
  TapeDeck& d = tapeDeck();
  if (d.image == 0 || d.playing) return;
  if (d.cursor.block >= tapeBlockCount(tapeImage())) {
    d.atEnd = 1;
    return;
  }
  d.atEnd = 0;
  d.playing = 1;
  d.stopPending = 0;
  d.idleFrames = 0;
  takeEdge(d, frameTime(globals().z80.tStateCounter));
}

void tapeStop() { tapeDeck().playing = 0; }

void tapeSeek(uint32_t block) {
  TapeDeck& d = tapeDeck();
  if (d.image == 0) return;
  const bool wasPlaying = d.playing;
  d.playing = 0;
  tapeSeek(d.cursor, tapeImage(), block);
  d.atEnd = d.cursor.block >= tapeBlockCount(tapeImage()) ? 1 : 0;
  if (wasPlaying) tapePlay();
}

void tapeAdvanceSlow(int32_t elapsed) {
  TapeDeck& d = tapeDeck();
  // Edges that take no time all fall within one call. A tape whose jumps or
  // timings of 0 hold it in one instant ends there, so the frame ends, the
  // menu answers and no loader starts it again: past a few edges for each
  // block (information and control blocks take no time) and some thousands
  // more (a short loop of nothing, pulses of 0), about half a second of the
  // GBA's time.
  uint32_t still = 0;
  while (d.playing && d.untilEdge <= elapsed) {
    const int32_t at = d.untilEdge;
    takeEdge(d, at);
    still = d.untilEdge == at ? still + 1 : 0;
    if (still > kStillEdgesMost && still > kStillEdgesMost + 4 * tapeBlockCount(tapeImage())) {
      d.playing = 0;
      d.atEnd = 1;
      tapeSeek(d.cursor, tapeImage(), tapeBlockCount(tapeImage()));
    }
  }
}

// A pilot's or a data bit's edge that takes time, the most of a tape's, in
// IWRAM: it comes at every few INs of a loader whose loop the accelerator
// does not know. The same as takeEdge's fast way; anything else goes there.
#if !defined(TMB_HOST)
__attribute__((section(".iwram.text"), target("arm"), noipa))
#endif
void tapeAdvanceTo(int32_t elapsed) {
  TapeDeck& d = tapeDeck();
  TapeCursor& c = d.cursor;
  while (d.playing && d.untilEdge <= elapsed) {
    uint32_t tstates = 0;
    // (The slow way counts the edges that take no time.)
    if (d.stopPending || c.block + 1 != d.fast.block || !cachedEdge(d, tstates) || tstates == 0)
      return tapeAdvanceSlow(elapsed);
    const int32_t at = d.untilEdge;
    soundUpTo(d, at);
    stepEdge(c);
    d.ear = c.level ? kEarBit : 0;
    d.untilEdge = at + static_cast<int32_t>(tstates);
  }
}

void tapeFrameEnd() {
  GlobalsBlock& g = globals();
  TapeDeck& d = tapeDeck();
  if (d.image == 0) return;
  keepTrapInRom(d);
  if (d.playing) {
    tapeAdvanceTo(kTStatesPerFrame);
    soundUpTo(d, kTStatesPerFrame);
    // A 128's frame is longer: its first line starts that much before the
    // frame's origin, so the next frame's origin lies that much further on.
    d.untilEdge -= kTStatesPerFrame + (g.machine == kMachine128 ? kFrameExtra128 : 0);
  }
  d.soundLine = 0;
  d.sound = g.tapeSound ? kEarBit : 0;
  typeLoadQuote(d);
  const bool loading = d.trapped || d.readsThisFrame >= kLoadingReads;
  d.lastFrameLoading = loading;
  if (d.playing) {
    d.idleFrames = loading ? 0 : static_cast<uint16_t>(d.idleFrames + 1);
    if (d.idleFrames >= kTapeIdleStopFrames) tapeStop();
  } else if (loading && d.typing == kTypingDone && !d.atEnd) {
    tapePlay();  // a loader polls the EAR bit again
  }
  d.readsThisFrame = 0;
  d.trapped = 0;
  d.noEdgeLoopAt = 0;  // its code is compared again next frame
}

void tapeTrap() {
  TapeDeck& d = tapeDeck();
  Z80StateRecord& s = globals().z80;
  if (d.savePatched && s.PC == kSaBytes + 2) {
    const uint8_t* rom = gba::at<const uint8_t>(kZ80Memory);
    const uint16_t exit = static_cast<uint16_t>(d.saveCoveredLow | rom[kSaBytes + 2] << 8);
    const uint8_t flag = static_cast<uint8_t>(s.A >> 24);
    const uint16_t from = static_cast<uint16_t>(s.IX >> 16), length = static_cast<uint16_t>(s.DE >> 16);
    romSavedBlock(flag, from, length);
    runSaBytes(s, exit);
    return;
  }
  if (!d.romPatched || s.PC != kLdBytes + 2) {
    s.tStateCounter -= 8;  // the no-op an undefined ED opcode is
    return;
  }
  d.trapped = 1;
  if (!d.playing) tapePlay();
  TapeBlockRecord b;
  if (d.playing && nextReadableBlock(d, b)) {
    s.tStateCounter -= 8;
    instantLoad(d, b, s);
    d.idleFrames = 0;
    return;
  }
  runCoveredInstructions(s, d.covered);  // the ROM's own loader, reading edges
}

}  // namespace tmb
