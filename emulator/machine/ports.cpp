#include "machine/ports.h"

#include <stddef.h>

#include "gba/io.h"
#include "machine/tape/edge_loop.h"
#include "machine/input_hooks.h"
#include "machine/input_watch.h"
#include "machine/tape/load_typing.h"
#include "machine/port_writes.h"
#include "machine/tape/tape_deck.h"

namespace tmb {

namespace {

constexpr uint32_t kAllButtons = 0x03FF;

// KeyTable from the rows: the low nibble of the high byte selects rows A8-A11,
// the high nibble A12-A15, so the table is 16 x 16 ANDs, four at a time.
void buildKeyTable(const uint8_t rows[8]) {
  uint8_t low[16], high[16];
  for (uint32_t n = 0; n < 16; ++n) {
    uint32_t l = 0xFF, h = 0xFF;
    for (uint32_t b = 0; b < 4; ++b) {
      if (n & (1u << b)) continue;
      l &= rows[7 - b];
      h &= rows[3 - b];
    }
    low[n] = static_cast<uint8_t>(l);
    high[n] = static_cast<uint8_t>(h);
  }
  uint32_t lowWords[4];
  __builtin_memcpy(lowWords, low, sizeof lowWords);
  for (uint32_t n = 0; n < 16; ++n) {
    const uint32_t h = high[n] * 0x01010101u;
    uint32_t words[4];
    for (uint32_t i = 0; i < 4; ++i) words[i] = lowWords[i] & h;
    __builtin_memcpy(&keyTable()[16 * n], words, sizeof words);
  }
}

// The key state from every button seen this frame and the last.
void buildKeys() {
  GlobalsBlock& g = globals();
  for (uint8_t& row : g.keyboardRows) row = 0xFF;
  g.kempston = 0;
  g.keysForGame = g.frontEndMode == kModeRunning;
  if (g.keysForGame) {
    const uint32_t seen = g.buttonsThisFrame | g.buttonsLastFrame;
    sampleButtons(~seen & kAllButtons);
  }
  pressTypedKeys(g.keyboardRows);  // a tape game's LOAD "", whoever has the buttons
  buildKeyTable(g.keyboardRows);
}

}  // namespace

alignas(4) uint8_t KeyTable[256];

#if defined(__arm__) && !defined(TMB_HOST)
// The core's stubs (ports.h). This one: r0 the port and the result, the
// counter from r11 (the core's TStateCounter), r1-r3 and ip kept. Then the
// core's A, F, BC, DE, HL, PC and counter (r4-r8, r10, r11, pushed in that
// order) go to edgeLoopAccelerate() and come back as it leaves them: a
// loader's edge loop moved on by whole turns (edge_loop.h); not the read
// that finds the edge those turns stopped short of, which only leaves the
// loop (EdgeLoopCache::leavesAt), nor one where this frame found no loop it
// knows (TapeDeck::noEdgeLoopAt). Only a tape game's INs go there.
static_assert(sizeof(EdgeLoopRegisters) == 28, "the stub pushes seven registers");
static_assert(kSlowPathTape == 1, "the stub tests bit 0 of portSlowPath");
extern "C" __attribute__((naked, section(".iwram.text"), target("arm"))) void tmbPortReadSlowKeeping() {
  asm volatile(
      "push {r1-r3, ip, lr}\n\t"
      "mov r1, r11\n\t"
      "bl %c0\n\t"
      "mov r1, #%c4\n\t"
      "ldrb r1, [r1, #%c5]\n\t"  // portSlowPath
      "tst r1, #1\n\t"
      "beq 2f\n\t"
      "ldr r1, 3f\n\t"  // EdgeLoopCache::leavesAt
      "ldrb r2, [r1, #%c3]\n\t"  // TapeDeck::playing: a stopped tape has no edge to skip to
      "cmp r2, #0\n\t"
      "beq 2f\n\t"
      "ldr r2, [r1]\n\t"
      "cmp r2, r10\n\t"
      "moveq r2, #0\n\t"
      "streq r2, [r1]\n\t"
      "beq 2f\n\t"
      "ldr r2, [r1, #%c6]\n\t"  // TapeDeck::noEdgeLoopAt: no loop to skip here this frame
      "cmp r2, r10\n\t"
      "beq 2f\n\t"
      "push {r4-r8, r10, r11}\n\t"  // only now: most reads here call nothing more
      "mov r1, sp\n\t"
      "ldr ip, 1f\n\t"
      "mov lr, pc\n\t"
      "bx ip\n\t"
      "pop {r4-r8, r10, r11}\n"
      "2: pop {r1-r3, ip, lr}\n\t"
      "bx lr\n"
      "1: .word %c1\n"
      "3: .word %c2" ::"i"(portReadSlow),
      "i"(edgeLoopAccelerateFast), "i"(kEdgeLoopCacheState + offsetof(EdgeLoopCache, leavesAt)),
      "i"(kTapeDeck + offsetof(TapeDeck, playing) - kEdgeLoopCacheState - offsetof(EdgeLoopCache, leavesAt)),
      "i"(kGlobalsBlock), "i"(offsetof(GlobalsBlock, portSlowPath)),
      "i"(kTapeDeck + offsetof(TapeDeck, noEdgeLoopAt) - kEdgeLoopCacheState - offsetof(EdgeLoopCache, leavesAt)));
}
// This one keeps every register but lr: KEYINPUT against KeyInputSampled,
// and buttonsChanged() (Thumb, in ROM) when they differ.
extern "C" __attribute__((naked, section(".iwram.text"), target("arm"))) void tmbSampleButtonsKeeping() {
  asm volatile(
      "push {r0, r1}\n\t"
      "mov r0, #%c1\n\t"
      "add r0, r0, #%c2\n\t"
      "ldrh r0, [r0]\n\t"  // KEYINPUT
      "mov r1, #%c3\n\t"
      "ldrh r1, [r1, #%c4]\n\t"  // keyInputSampled
      "cmp r0, r1\n\t"
      "popeq {r0, r1}\n\t"
      "bxeq lr\n\t"
      "push {r2, r3, ip, lr}\n\t"
      "ldr ip, 1f\n\t"
      "mov lr, pc\n\t"
      "bx ip\n\t"
      "pop {r2, r3, ip, lr}\n\t"
      "pop {r0, r1}\n\t"
      "bx lr\n"
      "1: .word %c0" ::"i"(buttonsChanged),
      "i"(gba::kIoBase), "i"(gba::kKeyInputOffset), "i"(kGlobalsBlock), "i"(offsetof(GlobalsBlock, keyInputSampled)));
}
#endif

namespace {

// A tape game: bit 6 from the tape at the IN's T-state (see ports.h).
__attribute__((always_inline)) inline uint8_t slowValue(uint32_t port, int32_t counter) {
  const GlobalsBlock& g = globals();
  if (g.ayActive && isAySelectPort(port)) return ayRead(ayChip());
  if (port & 1) return g.kempston;
  return tapeEarAt(g.samplePosition, counter, keyTable()[(port >> 8) & 0xFF]);
}

}  // namespace

TMB_IWRAM_CODE uint8_t portReadSlow(uint32_t port, int32_t counter) {
  // The watch's reads are counted and answered in ROM: IWRAM keeps one tail call.
  // A loader's reads while the tape plays say nothing of the game's controls.
  if ((globals().portSlowPath & kSlowPathWatch) && !tapeDeck().playing) return watchedPortRead(port, counter);
  return slowValue(port, counter);
}

uint8_t watchedPortRead(uint32_t port, int32_t counter) {
  watchRead(port);
  return slowValue(port, counter);
}

void buttonsChanged(uint32_t keyinput) {
  GlobalsBlock& g = globals();
  g.keyInputSampled = static_cast<uint16_t>(keyinput);
  g.buttonsThisFrame = static_cast<uint16_t>(g.buttonsThisFrame | (~keyinput & kAllButtons));
  buildKeys();
}

void buttonsFrameEnd() {
  GlobalsBlock& g = globals();
  if (g.portSlowPath & kSlowPathWatch) inputWatchFrame();
  const uint32_t keyinput = gba::keyInput();  // a program that halts runs few line ends
  if (keyinput != g.keyInputSampled) buttonsChanged(keyinput);
  const uint32_t seen = g.buttonsThisFrame | g.buttonsLastFrame;
  g.buttonsLastFrame = g.buttonsThisFrame;
  g.buttonsThisFrame = static_cast<uint16_t>(~g.keyInputSampled & kAllButtons);
  const bool frontEnd = g.frontEndMode != kModeRunning || !g.keysForGame || g.virtualKeyboardPosition != 0;
  if (frontEnd || (g.buttonsThisFrame | g.buttonsLastFrame) != seen) g.keyInputSampled = kKeyInputUnsampled;
}

void resetButtons() {
  GlobalsBlock& g = globals();
  const uint32_t keyinput = gba::keyInput();
  g.buttonsLastFrame = 0;
  g.buttonsThisFrame = 0;
  buttonsChanged(keyinput);
}

}  // namespace tmb
