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
  // Word stores: the table lies in palette RAM (system/memory_map.h).
  uint32_t* const table = block<uint32_t>(kKeyTable, kKeyTableSize);
  for (uint32_t n = 0; n < 16; ++n) {
    const uint32_t h = high[n] * 0x01010101u;
    for (uint32_t i = 0; i < 4; ++i) table[4 * n + i] = lowWords[i] & h;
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

#if defined(__arm__) && !defined(TMB_HOST)
// The core's stubs (ports.h). This one: r0 the port and the result, the
// counter from r11 (the core's TStateCounter), r1-r3 and ip kept.
// A tape game's usual read first, in a few instructions: an even port with
// A1 set (the ULA's, never the sound chip's) is the keys, counted, and while
// the tape plays bit 6 from it at the read's T-state (tapeEarAt's way: an
// edge that has come moves the tape on through tapeAdvanceTo, in IWRAM).
// Everything else (the joystick, the sound chip, the Auto watch's reads)
// takes portReadSlow, in ROM.
// Then, while the tape plays, the core's A, F, BC, DE, HL, PC and counter
// (r4-r8, r10, r11, pushed in that order) go to edgeLoopAccelerate() and
// come back as it leaves them: a loader's edge loop moved on by whole turns
// (edge_loop.h); not where this frame found no loop it knows
// (TapeDeck::noEdgeLoopAt), nor the read that finds the edge the last turns
// stopped short of, which only leaves the loop (TapeDeck::leavesAt; never
// the same place, for no turns are taken where no loop is known).
static_assert(sizeof(EdgeLoopRegisters) == 28, "the stub pushes seven registers");
static_assert(kSlowPathTape == 1 && kSlowPathWatch == 4, "the stub tests bits 0 and 2 of portSlowPath");
static_assert(kTStatesPerLine == 218 && kEarBit == 0x40, "the stub's line length and EAR bit");
extern "C" __attribute__((naked, section(".iwram.text"), target("arm"))) void tmbPortReadSlowKeeping() {
  asm volatile(
      "push {r1-r3}\n\t"
      "ldr r3, 4f\n\t"  // the deck
      "and r2, r0, #3\n\t"
      "cmp r2, #2\n\t"
      "bne 5f\n\t"
      "ldrb r2, [r3, #%c7]\n\t"  // playing
      "cmp r2, #0\n\t"
      "beq 8f\n\t"
      "mov r1, #%c4\n\t"
      "ldrh r1, [r1, #%c9]\n\t"  // samplePosition
      "add r1, r1, #1\n\t"
      "mov r2, #218\n\t"
      "mul r2, r1, r2\n\t"
      "sub r1, r2, r11\n\t"  // T-states since the frame began
      "ldr r2, [r3, #%c8]\n\t"  // untilEdge
      "cmp r2, r1\n\t"
      "ble 9f\n"
      "6: ldrh r2, [r3, #%c10]\n\t"  // readsThisFrame
      "add r2, r2, #1\n\t"
      "strh r2, [r3, #%c10]\n\t"
      "ldr r1, 10f\n\t"  // KeyTable
      "mov r2, r0, lsr #8\n\t"
      "and r2, r2, #0xFF\n\t"
      "ldrb r0, [r1, r2]\n\t"
      "ldrb r2, [r3, #%c11]\n\t"  // ear
      "bic r0, r0, #0x40\n\t"
      "orr r0, r0, r2\n"
      // Where this frame found no loop the accelerator knows, nothing more.
      "7: ldr r2, [r3, #%c6]\n\t"  // noEdgeLoopAt
      "cmp r2, r10\n\t"
      "beq 3f\n\t"
      "ldr r2, [r3, #%c2]\n\t"  // leavesAt: this read leaves the loop
      "cmp r2, r10\n\t"
      "moveq r2, #0\n\t"
      "streq r2, [r3, #%c2]\n\t"
      "beq 3f\n\t"
      "push {r4-r8, r10, r11, ip, lr}\n\t"  // only now: most reads here call nothing more
      "mov r1, sp\n\t"
      "ldr ip, 1f\n\t"
      "mov lr, pc\n\t"
      "bx ip\n\t"
      "pop {r4-r8, r10, r11, ip, lr}\n"
      "3: pop {r1-r3}\n\t"
      "bx lr\n"
      // An edge has come: the tape moves on (and may stop there).
      "9: push {r0, ip, lr}\n\t"
      "mov r0, r1\n\t"
      "ldr ip, 12f\n\t"
      "mov lr, pc\n\t"
      "bx ip\n\t"
      "pop {r0, ip, lr}\n\t"
      "ldr r3, 4f\n\t"
      "b 6b\n"
      // Stopped: the keys, unless the Auto watch counts this read.
      "8: mov r1, #%c4\n\t"
      "ldrb r2, [r1, #%c5]\n\t"  // portSlowPath
      "tst r2, #4\n\t"
      "bne 5f\n\t"
      "ldrh r2, [r3, #%c10]\n\t"
      "add r2, r2, #1\n\t"
      "strh r2, [r3, #%c10]\n\t"
      "ldr r1, 10f\n\t"
      "mov r2, r0, lsr #8\n\t"
      "and r2, r2, #0xFF\n\t"
      "ldrb r0, [r1, r2]\n\t"
      "b 3b\n"
      // Any other read; the Auto watch's straight to its counting.
      "5: push {ip, lr}\n\t"
      "mov r1, r11\n\t"
      "ldr ip, 11f\n\t"
      "ldrb r2, [r3, #%c7]\n\t"  // playing
      "cmp r2, #0\n\t"
      "moveq r2, #%c4\n\t"
      "ldreqb r2, [r2, #%c5]\n\t"  // portSlowPath
      "andeq r2, r2, #4\n\t"
      "cmpeq r2, #4\n\t"
      "ldreq ip, 13f\n\t"
      "mov lr, pc\n\t"
      "bx ip\n\t"
      "pop {ip, lr}\n\t"
      "mov r1, #%c4\n\t"
      "ldrb r1, [r1, #%c5]\n\t"  // portSlowPath
      "tst r1, #1\n\t"
      "beq 3b\n\t"
      "ldr r3, 4f\n\t"
      "ldrb r2, [r3, #%c7]\n\t"  // playing: a stopped tape has no edge to skip to
      "cmp r2, #0\n\t"
      "beq 3b\n\t"
      "b 7b\n"
      "1: .word %c1\n"
      "4: .word %c3\n"
      "10: .word %c12\n"
      "11: .word %c0\n"
      "12: .word %c13\n"
      "13: .word %c14" ::"i"(portReadSlow),
      "i"(edgeLoopAccelerateFast), "i"(offsetof(TapeDeck, leavesAt)), "i"(kTapeDeck),
      "i"(kGlobalsBlock), "i"(offsetof(GlobalsBlock, portSlowPath)), "i"(offsetof(TapeDeck, noEdgeLoopAt)),
      "i"(offsetof(TapeDeck, playing)), "i"(offsetof(TapeDeck, untilEdge)), "i"(offsetof(GlobalsBlock, samplePosition)),
      "i"(offsetof(TapeDeck, readsThisFrame)), "i"(offsetof(TapeDeck, ear)), "i"(kKeyTable), "i"(tapeAdvanceTo),
      "i"(watchedPortRead));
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

uint8_t portReadSlow(uint32_t port, int32_t counter) {
  // The watch's reads are counted (the GBA's stub calls watchedPortRead for them itself).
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
