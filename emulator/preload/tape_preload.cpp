#include "preload/tape_preload.h"

#include <cstring>

#include "frontend/state_slots.h"
#include "frontend/tape_game.h"
#include "gba/dma.h"
#include "gba/host/host_twin.h"
#include "gba/registers.h"
#include "layout/image_header.h"
#include "layout/tape_image.h"
#include "machine/input_hooks.h"
#include "machine/paging.h"
#include "machine/port_writes.h"
#include "machine/ports.h"
#include "machine/screen.h"
#include "machine/frame_loop.h"
#include "machine/tape/tape_deck.h"
#include "system/globals.h"
#include "system/image_layout.h"
#include "system/memory_map.h"

namespace tmb {

// The image's frame-end hook: a tape game loads with no front end open.
void frontEndFrame(uint8_t) {}
void frontEndBeforeSleep() {}

extern "C" void tmbPreloadRunSpectrum();

namespace preload {

namespace {

constexpr uint32_t kFramesPerSecond = 50;
// The ROM asks for the tape within seconds of the reset; a program that has
// not read it by then never will.
constexpr uint32_t kStartFrames = 30 * kFramesPerSecond;
// The longest load looked at: an hour of Spectrum time.
constexpr uint32_t kMostFrames = 3600 * kFramesPerSecond;
constexpr uint32_t kProgressFrames = kFramesPerSecond;
// How long the program is watched after the tape stopped, for reading it again.
constexpr uint32_t kAfterStopFrames = 2 * kFramesPerSecond;
// Room behind the tape for the state: a 128's packs into less than its 128 KB.
constexpr uint32_t kStateRoom = 0x28000;

// The block a cursor reads (0-based): at the very start of a block it is
// still in the pause of the one before.
uint32_t blockOf(const TapeCursor& c) { return c.phase == 0 && c.index == 0 && c.block > 0 ? c.block - 1 : c.block; }

// The T-states block `k` plays for, its pause included: a data block's from
// its timings and its count of one bits, any other block's edge by edge.
uint64_t blockTStates(const uint8_t* image, uint32_t k) {
  const TapeBlockRecord b = tapeBlock(image, k);
  if (b.kind == kTapeData) {
    uint64_t t = (b.flags & kTapeFlagNoPilot) ? 0 : uint64_t{b.pilot} * b.pilotCount + b.sync1 + b.sync2;
    const uint8_t* data = image + b.dataOffset;
    for (uint32_t i = 0; i < b.dataLength; ++i) {
      const uint32_t used = i + 1 == b.dataLength ? b.bits : 8;
      const uint32_t byte = data[i] >> (8 - used);
      const uint32_t ones = static_cast<uint32_t>(__builtin_popcount(byte));
      t += 2 * (uint64_t{ones} * b.one + uint64_t{used - ones} * b.zero);
    }
    return t + uint64_t{b.pauseMs} * kTapeTStatesPerMs;
  }
  TapeCursor c{};
  tapeSeek(c, image, k);
  uint64_t t = 0;
  // A jump or a loop leaves the block: its own time ends there.
  for (uint32_t guard = 0; c.block == k && guard < (1u << 24); ++guard) {
    const TapeEdge e = tapeNextEdge(c, image);
    t += e.tstates;
    if (e.flags & kTapeEdgeEnd) break;
  }
  return t;
}

// The tape's own time from its start to the end of block `blocks` - 1 (the
// ROM trap reads blocks at once, so the deck's own clock says less).
uint32_t tapeMsThrough(const uint8_t* image, uint32_t blocks) {
  uint64_t tstates = 0;
  const uint32_t count = tapeBlockCount(image);
  for (uint32_t k = 0; k < blocks && k < count; ++k) tstates += blockTStates(image, k);
  return static_cast<uint32_t>(tstates / kTapeTStatesPerMs);
}

// What the frame ends saw; the hook is a plain function.
struct Watch {
  uint32_t frames;
  uint32_t playedFrames;
  bool started;
  bool wasPlaying;
  int32_t frameTStates;
  TapeCursor lastRead;  // the cursor at the last frame the program read the tape
  uint32_t firstBlock;  // 1-based; 0: none read yet
  Ending ending;
  uint32_t stoppedAt;    // frames when the tape stopped at its end or a stop block; 0: not yet
  uint32_t stateSize;    // the state saved then
  uint32_t stateAt;
  bool stillReading;     // the program went on reading after the tape stopped
  bool over;
  const Request* request;
};
Watch watch;

uint32_t framesToMs(uint32_t frames) {
  return static_cast<uint32_t>(static_cast<uint64_t>(frames) * watch.frameTStates / kTapeTStatesPerMs);
}

bool frameCheck() {
  Watch& w = watch;
  const TapeDeck& d = tapeDeck();
  ++w.frames;
  if (d.playing || w.wasPlaying) ++w.playedFrames;
  w.wasPlaying = d.playing;
  if (d.playing) {
    w.started = true;
    // A frame the deck counted as loading (a trapped block or an edge loop's reads).
    if (d.idleFrames == 0) {
      w.lastRead = d.cursor;
      if (w.firstBlock == 0) w.firstBlock = blockOf(d.cursor) + 1;
    }
  }
  if (w.stoppedAt != 0) {
    // After the tape's end: a program that reads the tape again (as the deck
    // counts loading: the ROM's loader comes back to its edge loop after a second's wait)
    // waits for blocks that are not there.
    if (d.lastFrameLoading) {
      w.stillReading = true;
      w.over = true;
    } else if (w.frames - w.stoppedAt >= kAfterStopFrames) {
      w.over = true;
    }
  } else if (w.started && !d.playing) {
    w.ending = d.atEnd                          ? Ending::kTapeEnd
               : d.idleFrames >= kTapeIdleStopFrames ? Ending::kNotReading
                                                 : Ending::kStopBlock;
    // At a stop block the rest of the tape waits for the program, which may well read it
    // again soon (the deck starts it then): that is a multi-load, and the state is this one.
    if (w.ending != Ending::kTapeEnd) {
      w.over = true;
    } else {
      // The state of this moment is the one kept, if the program turns out to be done.
      w.stoppedAt = w.frames;
      w.stateSize = saveStateAt(w.stateAt, kStateRoom);
    }
  } else if (!w.started && w.frames >= kStartFrames) {
    w.ending = Ending::kNeverPlayed;
    w.over = true;
  } else if (w.frames >= kMostFrames) {
    w.ending = Ending::kTimeLimit;
    w.over = true;
  }
  if (w.request->progress && w.frames % kProgressFrames == 0) w.request->progress(framesToMs(w.playedFrames));
  return !w.over;
}

// The program stopped reading within a data block's sync or bits: the load
// broke off.
bool brokeOffInData(const uint8_t* image, const TapeCursor& c) {
  if (c.block >= tapeBlockCount(image)) return false;
  const TapeBlockRecord b = tapeBlock(image, c.block);
  if (b.kind != kTapeData) return false;
  const uint32_t bitEdges = b.dataLength ? 2 * ((b.dataLength - 1) * 8 + b.bits) : 0;
  return c.phase == kPhaseSync2 || (c.phase == kPhaseBits && c.index < bitEdges);
}

// The twin as the boot leaves it, with the cartridge's bytes where the final
// image has them: the emulator image, then the tape at its offset. Bytes
// between them are never read.
void setUpTwin(const Request& r, uint32_t romOffset) {
  gba::host::Regions& regions = gba::host::regions();
  std::memset(regions.ewram, 0, sizeof regions.ewram);
  std::memset(regions.iwram, 0, sizeof regions.iwram);
  std::memset(regions.io, 0, sizeof regions.io);
  std::memset(regions.vram, 0, sizeof regions.vram);
  std::vector<uint8_t>& rom = regions.rom;
  const size_t tapeAt = r.imageSize + r.tapeOffset;
  const size_t end = tapeAt + r.tapeSize + kStateRoom;
  if (rom.size() < end) rom.resize(end);
  std::memcpy(rom.data(), r.image, r.imageSize);
  std::memcpy(rom.data() + tapeAt, r.tape, r.tapeSize);

  ImageLayout layout{};
  layout.imageEnd = gba::ROM_BASE + static_cast<uint32_t>(r.imageSize);
  layout.spectrumRom = gba::ROM_BASE + romOffset;
  setImageLayout(layout);

  GlobalsBlock& g = globals();
  g.playBuffer = kSampleBuffer0;
  g.writeBuffer = kSampleBuffer1;
  g.throttle = 0;
  g.frameskip = 3;  // nobody looks: one frame in four is drawn while the tape does not play
  g.frontEndMode = kModeRunning;
  for (uint8_t& row : g.keyboardRows) row = 0xFF;
  gba::host::setKeyInput(0x03FF);  // no button held
  gba::dma3Copy32(layout.spectrumRom, kZ80Memory, kSpectrumRomSize);
  gba::dma3Copy32(layout.spectrumRom, kGuardMirror, kGuardMirrorSize);
  loadGameScreenRenderer();
  resetButtons();
  sampleButtons(0x03FF);  // none held: the key rows as the game finds them
  Z80StateRecord& z = g.z80;
  z.tStateCounter = kTStatesPerLinePair;
  startLines(g);
  z.memoryBase = kZ80Memory;
  hostFrameTickSource = [] {
    gba::host::setPendingInterrupts(gba::IRQ_TIMER1);
    frameTickInterrupt();
  };
}

}  // namespace

__attribute__((noinline)) void runMachine(bool (*runOn)()) {
  hostRunOn = runOn;
  tmbPreloadRunSpectrum();
  hostRunOn = [] { return false; };
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
  // The core's TU pins r15 without saving it: saying that it changed makes
  // this function keep it for its caller.
  asm volatile("" ::: "r15");
#endif
}

Outcome loadTape(const Request& r) {
  Outcome out;
  const uint8_t* image = r.image;
  if (r.imageSize < kImageHeaderEnd || std::memcmp(image + kImageHeaderRomsMagic, kImageRomsMagic, 4) != 0) return out;
  const uint32_t romOffset = readLe32(image + kImageHeaderRoms) - gba::ROM_BASE;
  const uint32_t roms = readLe32(image + kImageHeaderRomCount);
  if (roms < 2 || romOffset > r.imageSize || r.imageSize - romOffset < 2 * kImageRomSize) return out;
  if (r.tapeSize < sizeof(TapeImageHeader) || std::memcmp(r.tape, kTapeMagic, 4) != 0) return out;
  if (r.imageSize + uint64_t{r.tapeOffset} + r.tapeSize + kStateRoom > gba::ROM_SIZE) return out;
  out.blockCount = tapeBlockCount(r.tape);

  setUpTwin(r, romOffset);
  const uint32_t tapeAddress = gba::ROM_BASE + static_cast<uint32_t>(r.imageSize) + r.tapeOffset;
  watch = Watch{};
  watch.request = &r;
  watch.stateAt = tapeAddress + static_cast<uint32_t>(r.tapeSize);
  watch.frameTStates = r.on128 ? kFrameTStates128 : kFrameTStates48;
  host48KWritesTo128Ports = 0;
  startTapeGame(tapeAddress, r.on128 ? kMachine128 : kMachine48);
  runMachine(frameCheck);

  out.ending = watch.ending;
  out.frames = watch.frames;
  out.tapeMs = framesToMs(watch.playedFrames);
  out.wrote128Ports = !r.on128 && host48KWritesTo128Ports != 0;
  out.firstBlock = watch.firstBlock;
  const uint8_t* tape = gba::host::bytes(tapeAddress, r.tapeSize);
  if (watch.firstBlock != 0) {
    const uint32_t last = blockOf(watch.lastRead) + 1;
    out.lastBlock = last > out.blockCount ? out.blockCount : last;
    out.readingMs = tapeMsThrough(tape, out.lastBlock);
  }
  out.stillReading = watch.stillReading;
  uint32_t size = watch.stateSize;
  switch (out.ending) {
    case Ending::kTapeEnd:
      out.loaded = !watch.stillReading;
      break;
    case Ending::kStopBlock:
    case Ending::kNotReading:
      out.loaded = !brokeOffInData(tape, watch.lastRead);
      size = saveStateAt(watch.stateAt, kStateRoom);
      break;
    default:
      break;
  }
  if (!out.loaded || size == 0) {
    out.loaded = false;
    return out;
  }
  const uint8_t* state = gba::host::bytes(watch.stateAt, size);
  out.state.assign(state, state + size);
  return out;
}

}  // namespace preload
}  // namespace tmb
