#include "machine/tape_deck.h"

#include "machine/rom_load_trap.h"
#include "machine/sound.h"
#include "system/globals.h"
#include "system/memory_map.h"
#include "z80/z80.h"

namespace tmb {

namespace {

// LOAD "" as a user types it. J first: a ROM with keyword entry (the
// Sinclair ROM) makes it LOAD, one that takes words letter by letter (the
// default ROM) a "j", which is deleted and the word typed out. Then SYMBOL
// SHIFT + P (") twice and ENTER. Each key is held for kKeyHeld frames and
// released for the rest of kKeyFrames, long enough for the ROM's key scan
// to let go of it, so the same key twice counts twice.
struct TypedKey {
  uint8_t rows[2];  // half-row indexes: 0 is A15 (SPACE...B), 7 is A8 (CAPS SHIFT...V)
  uint8_t bits[2];
};
constexpr TypedKey kJ = {{1, 0}, {0x08, 0}};
constexpr TypedKey kQuote = {{0, 2}, {0x02, 0x01}};  // SYMBOL SHIFT + P
constexpr TypedKey kEnter = {{1, 0}, {0x01, 0}};
constexpr TypedKey kKeywordTail[] = {kQuote, kQuote, kEnter};
constexpr TypedKey kLetterTail[] = {
    {{7, 3}, {0x01, 0x01}},  // CAPS SHIFT + 0: DELETE
    {{1, 0}, {0x02, 0}},     // L
    {{2, 0}, {0x02, 0}},     // O
    {{6, 0}, {0x01, 0}},     // A
    {{6, 0}, {0x04, 0}},     // D
    kQuote, kQuote, kEnter};
constexpr uint8_t kLoadToken = 0xEF;
constexpr uint32_t kELine = 0x5C59;  // system variable: the line being edited
constexpr uint32_t kKeyFrames = 10;
constexpr uint32_t kKeyHeld = 3;
// The ROM is ready for keys once its interrupt has counted this many frames
// in FRAMES (the start-up clears RAM, so the count starts from 0).
constexpr uint32_t kFramesSysvar = 0x5C78;
constexpr uint32_t kRomReadyFrames = 25;

// Play and stop by themselves: a frame with this many port 0xFE reads (a
// loader's edge loop makes thousands) or a trapped ROM load is a loading
// frame; about two seconds without one stop the tape.
constexpr uint32_t kLoadingReads = 400;
constexpr uint32_t kIdleStopFrames = 100;

// Where the core stands in the frame, from its counter; at a frame end,
// in the first line of the next.
int32_t frameTime(int32_t counter) {
  const uint32_t line = globals().samplePosition;
  return static_cast<int32_t>((line < kSamplesPerFrame ? line : 0) + 1) * kTStatesPerLine - counter;
}

uint8_t* z80Memory() { return gba::at<uint8_t>(kZ80Memory); }
const uint8_t* tapeImage() { return gba::at<const uint8_t>(tapeDeck().image); }

void releaseTypedKeys(TapeDeck& d) {
  d.typedRows[0] = d.typedRows[1] = 0;
  d.typedBits[0] = d.typedBits[1] = 0;
}

// The tape's level into the samples of the lines up to the one `at` falls
// in, as far as the line end has written them.
void soundUpTo(TapeDeck& d, int32_t at) {
  uint32_t end = at <= 0 ? 0 : static_cast<uint32_t>(at) / kTStatesPerLine;
  const uint32_t written = globals().samplePosition;
  if (end > written) end = written;
  if (end > kSamplesPerFrame) end = kSamplesPerFrame;
  uint8_t* samples = writeSampleBuffer();
  const uint8_t level = d.ear & d.sound;
  for (uint32_t i = d.soundLine; i < end; ++i) samples[i] |= level;
  if (end > d.soundLine) d.soundLine = static_cast<uint16_t>(end);
}

// The edge that happens now, `at` T-states into the frame.
// The phases of a data block as tape_signal.cpp counts them.
constexpr uint8_t kPilotPhase = 0;
constexpr uint8_t kDataPhase = 2;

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

bool fastEdge(TapeDeck& d, uint32_t& tstates) {
  TapeCursor& c = d.cursor;
  if (c.block + 1 != d.fast.block) cacheBlock(d);
  if (!d.fast.isData) return false;
  if (c.phase == kPilotPhase && c.index < d.fast.pilots) {
    ++c.index;
    c.level ^= 1;
    tstates = d.fast.pilot;
    return true;
  }
  if (c.phase == kDataPhase && c.index < d.fast.bitEdges) {
    const uint32_t bit = c.index >> 1;
    ++c.index;
    c.level ^= 1;
    const uint8_t byte = *gba::at<const uint8_t>(d.fast.data + (bit >> 3));
    tstates = (byte >> (7 - (bit & 7))) & 1 ? d.fast.one : d.fast.zero;
    return true;
  }
  return false;
}

void takeEdge(TapeDeck& d, int32_t at) {
  soundUpTo(d, at);
  uint32_t tstates = 0;
  if (!fastEdge(d, tstates)) {
    const TapeEdge e = tapeNextEdge(d.cursor, tapeImage());
    tstates = e.tstates;
    if (e.flags & kTapeEdgeEnd) d.atEnd = 1;
    if (e.flags & (kTapeEdgeStop | kTapeEdgeStop48)) d.playing = 0;
  }
  d.ear = d.cursor.level ? kEarBit : 0;
  d.untilEdge = at + static_cast<int32_t>(tstates);
}

// The key typed at `step`: J, then the tail the ROM's answer to J chose;
// null past the end.
const TypedKey* typedKey(const TapeDeck& d, uint32_t step) {
  if (step == 0) return &kJ;
  const uint32_t k = step - 1;
  if (d.letterEntry) return k < sizeof kLetterTail / sizeof kLetterTail[0] ? &kLetterTail[k] : nullptr;
  return k < sizeof kKeywordTail / sizeof kKeywordTail[0] ? &kKeywordTail[k] : nullptr;
}

void typingFrame(TapeDeck& d) {
  if (d.typing == kTypingDone) return;
  const uint8_t* m = z80Memory();
  if (d.typing == 0 && static_cast<uint32_t>(m[kFramesSysvar] | m[kFramesSysvar + 1] << 8) < kRomReadyFrames) return;
  if (d.typing == kKeyFrames) {
    // J has gone in: the ROM's line starts with LOAD or with a letter.
    const uint32_t line = m[kELine] | m[kELine + 1] << 8;
    d.letterEntry = line >= 0x4000 && m[line] != kLoadToken ? 1 : 0;
  }
  const TypedKey* key = typedKey(d, d.typing / kKeyFrames);
  if (key == nullptr) {
    releaseTypedKeys(d);
    d.typing = kTypingDone;
    tapePlay();  // the tape starts with the LOAD
    return;
  }
  if (d.typing % kKeyFrames < kKeyHeld) {
    for (uint32_t i = 0; i < 2; ++i) {
      d.typedRows[i] = key->rows[i];
      d.typedBits[i] = key->bits[i];
    }
  } else {
    releaseTypedKeys(d);
  }
  ++d.typing;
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
  if (c.block >= count || c.phase != 0) return false;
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
  runLdBytes(s, z80Memory(), block, ldBytesReturnAddress(z80Memory()));
  // The cursor behind the data, as tape_signal.cpp's data phase leaves it.
  c.phase = kDataPhase;
  c.index = 2 * bits;
  c.level = afterData;
  takeEdge(d, frameTime(s.tStateCounter));
}

}  // namespace

namespace {
// A fresh deck; whether the ROM copy carries the trap is kept, with the
// bytes it covers.
void resetDeck(TapeDeck& d) {
  const uint8_t patched = d.romPatched;
  const uint8_t covered[2] = {d.covered[0], d.covered[1]};
  d = TapeDeck{};
  d.romPatched = patched;
  d.covered[0] = covered[0];
  d.covered[1] = covered[1];
}
}  // namespace

void tapeInsert(uint32_t image) {
  TapeDeck& d = tapeDeck();
  resetDeck(d);
  d.image = image;
  d.typing = 0;
  releaseTypedKeys(d);
  d.cursor.level = 0;
  tapeSeek(d.cursor, tapeImage(), 0);
}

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

void tapeAdvanceTo(int32_t elapsed) {
  TapeDeck& d = tapeDeck();
  while (d.playing && d.untilEdge <= elapsed) takeEdge(d, d.untilEdge);
}

void tapeFrameEnd() {
  TapeDeck& d = tapeDeck();
  if (d.image == 0) return;
  if (d.playing) {
    tapeAdvanceTo(kTStatesPerFrame);
    soundUpTo(d, kTStatesPerFrame);
    d.untilEdge -= kTStatesPerFrame;
  }
  d.soundLine = 0;
  d.sound = globals().tapeSound ? kEarBit : 0;
  typingFrame(d);
  const bool loading = d.trapped || d.readsThisFrame >= kLoadingReads;
  if (d.playing) {
    d.idleFrames = loading ? 0 : static_cast<uint16_t>(d.idleFrames + 1);
    if (d.idleFrames >= kIdleStopFrames) tapeStop();
  } else if (loading && d.typing == kTypingDone && !d.atEnd) {
    tapePlay();  // a loader polls the EAR bit again
  }
  d.readsThisFrame = 0;
  d.trapped = 0;
}

bool tapeTrap() {
  TapeDeck& d = tapeDeck();
  Z80StateRecord& s = globals().z80;
  if (!d.romPatched || s.PC != kLdBytes + 2) return false;
  d.trapped = 1;
  if (!d.playing) tapePlay();
  TapeBlockRecord b;
  if (d.playing && nextReadableBlock(d, b)) {
    s.tStateCounter -= 8;
    instantLoad(d, b, s);
    d.idleFrames = 0;
    return true;
  }
  return runCoveredInstructions(s, d.covered);
}

namespace {
constexpr uint8_t kStateMagic[4] = {'T', 'A', 'P', 'E'};
// The state's tape part: magic, the tape's place behind the image, the deck.
struct TapeState {
  uint8_t magic[4];
  uint32_t imageOffset;
  uint8_t playing, ear, typing, atEnd;
  int32_t untilEdge;
  uint8_t typedRows[2];
  uint8_t typedBits[2];
  uint8_t reserved[4];
  TapeCursor cursor;
};
static_assert(sizeof(TapeState) <= kTapeStateSize, "the tape's part of a SavedState");
}  // namespace

void tapeDeckSave(uint8_t out[kTapeStateSize], uint32_t imageEnd) {
  const TapeDeck& d = tapeDeck();
  TapeState t{};
  if (d.image != 0) {
    for (uint32_t i = 0; i < 4; ++i) t.magic[i] = kStateMagic[i];
    t.imageOffset = d.image - imageEnd;
    t.playing = d.playing;
    t.ear = d.ear;
    t.typing = d.typing;
    t.atEnd = d.atEnd;
    t.untilEdge = d.untilEdge;
    for (uint32_t i = 0; i < 2; ++i) {
      t.typedRows[i] = d.typedRows[i];
      t.typedBits[i] = d.typedBits[i];
    }
    t.cursor = d.cursor;
  }
  const uint8_t* from = reinterpret_cast<const uint8_t*>(&t);
  for (uint32_t i = 0; i < kTapeStateSize; ++i) out[i] = i < sizeof t ? from[i] : 0;
}

void tapeDeckLoad(const uint8_t in[kTapeStateSize], uint32_t imageEnd) {
  TapeState t;
  __builtin_memcpy(&t, in, sizeof t);
  bool tape = true;
  for (uint32_t i = 0; i < 4; ++i) tape = tape && t.magic[i] == kStateMagic[i];
  // The tape must still be on this cartridge where the state found it.
  const uint32_t image = imageEnd + t.imageOffset;
  if (tape) {
    const uint8_t* p = gba::at<const uint8_t>(image);
    for (uint32_t i = 0; i < 4; ++i) tape = tape && p[i] == kTapeMagic[i];
  }
  if (!tape) {
    tapeEject();
    return;
  }
  tapeInsert(image);
  TapeDeck& d = tapeDeck();
  d.playing = t.playing ? 1 : 0;
  d.ear = t.ear & kEarBit;
  d.typing = t.typing;
  d.atEnd = t.atEnd ? 1 : 0;
  d.untilEdge = t.untilEdge;
  for (uint32_t i = 0; i < 2; ++i) {
    d.typedRows[i] = t.typedRows[i] & 7;
    d.typedBits[i] = t.typedBits[i];
  }
  d.cursor = t.cursor;
  // A damaged cursor must not send the signal outside the tape.
  if (d.cursor.block > tapeBlockCount(tapeImage())) tapeSeek(d.cursor, tapeImage(), 0);
}

}  // namespace tmb
