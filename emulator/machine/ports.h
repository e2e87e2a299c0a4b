// The Spectrum's input ports: keyboard half-rows on even ports, the Kempston
// joystick on odd ones.
//
// An IN never leaves the core. The line end samples KEYINPUT every 16th
// line (every 1 ms), the frame end and its wait for the tick too; only when
// it changed does buttonsChanged() turn the buttons into KeyboardRows and the
// KempstonState and build the KeyTable: the keyboard byte for every high
// byte of the port address. The IN itself is a test of PortSlowPath and one
// load.
//
// A press is kept until the end of the frame after the one it was seen in,
// so a program that reads the keys once a frame sees even a press of one GBA
// frame (16.7 ms, shorter than a Spectrum frame).
//
// Tape input: bit 6 of an even port (EAR) follows a playing tape by T-state.
// While a tape game runs, the deck sets PortSlowPath to non-zero (it also
// counts the reads, to see a loader polling a stopped tape); every IN then
// calls portReadSlow(port, counter), which takes the value below and, while
// the tape plays, patches bit 6 from the tape's level at the read: it happens
// kTStatesPerLine - counter T-states into line SamplePosition of the frame
// (the IN's own T-states are charged after the read), to be compared with the
// T-state of the tape's next edge (machine/tape/tape_deck.h). Nothing else of the
// port changes. The keys of a LOAD "" being typed are in the KeyTable.
#ifndef TAMBERLIN_MACHINE_PORTS_H
#define TAMBERLIN_MACHINE_PORTS_H

#include <stdint.h>

#include "gba/attributes.h"
#include "gba/io.h"
#include "machine/ay_chip.h"
#include "machine/gba_pointer.h"
#include "system/globals.h"

namespace tmb {

// Port value for the key state given: an odd port answers as the Kempston
// interface; an even one ANDs the row of every address line A8-A15 that is
// low (rows[0] belongs to A15, rows[7] to A8).
inline uint8_t decodePort(uint32_t port, const uint8_t rows[8], uint8_t kempston) {
  if (port & 1) return kempston;
  uint32_t result = 0xFF;
  for (uint32_t i = 0; i < 8; ++i) {
    if (!(port & (0x8000u >> i))) result &= rows[i];
  }
  return static_cast<uint8_t>(result);
}

// decodePort of an even port, for every high byte of its address, from the
// KeyboardRows: the KeyTable, at kKeyTable.
inline uint8_t* keyTable() { return block<uint8_t>(kKeyTable, kKeyTableSize); }

// Every IN: port is the 16-bit address, counter the core's TStateCounter
// before the IN is charged. On the GBA the core's stub answers the ULA's port
// itself (the same value, in IWRAM) and calls this, in ROM, for the rest;
// then it lets a loader's edge loop run on (edge_loop.h).
TMB_LONG_CALL uint8_t portReadSlow(uint32_t port, int32_t counter);
// The same while the "Auto" controls watch the INs (machine/input_watch.h):
// counted first; in ROM.
TMB_LONG_CALL uint8_t watchedPortRead(uint32_t port, int32_t counter);

// The core's call of the slow path. An ordinary call would let GCC keep
// nothing in r0-r3 and ip across it, and it then spills the memory base to
// the stack for every handler; the stub keeps r1-r3 and ip, so to GCC it is
// no call at all.
#if defined(__arm__) && !defined(TMB_HOST)
extern "C" void tmbPortReadSlowKeeping();
// The stub takes the counter from r11, where the core keeps it.
__attribute__((always_inline)) inline uint8_t callPortReadSlow(uint32_t port, int32_t) {
  register uint32_t r0 asm("r0") = port;
  asm volatile("bl tmbPortReadSlowKeeping" : "+r"(r0) : : "lr", "cc", "memory");
  return static_cast<uint8_t>(r0);
}
#else
inline uint8_t callPortReadSlow(uint32_t port, int32_t counter) { return portReadSlow(port, counter); }
#endif

// Sets and clears owners' bits of PortSlowPath (kSlowPathTape,
// kSlowPathAy, kSlowPathWatch) and makes the PortSlowTest the core applies to
// every IN from them: a tape and the watch want every read, the sound chip
// only those of its own ports
// (A15 and A14 high, A1 low), so a 128's keyboard and joystick reads stay on
// the fast path.
inline void setPortSlowPath(uint8_t set, uint8_t clear) {
  GlobalsBlock& g = globals();
  const uint8_t bits = static_cast<uint8_t>((g.portSlowPath & ~clear) | set);
  g.portSlowPath = bits;
  uint32_t mask = 0, value = 1;  // no 16-bit port has a bit outside the mask set: none
  if (bits & (kSlowPathTape | kSlowPathWatch)) {
    mask = value = 0;  // all
  } else if (bits & kSlowPathAy) {
    mask = 0xC002;
    value = 0xC000;
  }
  g.portSlowTest = mask | value << 16;
}

__attribute__((always_inline)) inline uint8_t portRead(uint32_t port, int32_t counter) {
  const GlobalsBlock& g = coreGlobals();
  const uint32_t test = g.portSlowTest;  // port is 16-bit: the value in the high half never meets it
  if (__builtin_expect((port & test) == (test >> 16), 0)) {
    // The sound chip's own port, no tape: the value its every change keeps.
    if (g.portSlowPath == kSlowPathAy) return block<const AyChip>(kAyChipState, sizeof(AyChip))->readValue;
    return callPortReadSlow(port, counter);
  }
  if (port & 1) return g.kempston;
  return keyTable()[(port >> 8) & 0xFF];
}

// KEYINPUT value that never comes from the hardware (its top bits read 0):
// the next sampled line builds the key state again.
constexpr uint16_t kKeyInputUnsampled = 0xFFFF;

// KEYINPUT (bit clear = held) differs from KeyInputSampled: adds the held
// buttons to ButtonsThisFrame and builds the key state from every button
// seen this frame and the last (no key while the front end has the
// buttons). Rare, so it runs from ROM: a few thousand cycles at a change.
TMB_LONG_CALL void buttonsChanged(uint32_t keyinput);

// The line end's look at the buttons, every 16th line: KEYINPUT against
// KeyInputSampled, and buttonsChanged() when they differ. From the core it
// is a stub that keeps every register but lr, for the line end uses them.
#if defined(__arm__) && !defined(TMB_HOST)
extern "C" void tmbSampleButtonsKeeping();
__attribute__((always_inline)) inline void sampleButtonsAtLineEnd(uint32_t line) {
  // line is odd: 17, 33, ... 321 (line & 14 == 0).
  asm volatile(
      "tst %0, #14\n\t"
      "bleq tmbSampleButtonsKeeping" ::"r"(line)
      : "lr", "cc", "memory");
}
#else
inline void sampleButtonsAtLineEnd(uint32_t line) {
  if ((line & 14) != 0) return;
  const uint32_t keyinput = gba::keyInput();
  if (keyinput != globals().keyInputSampled) buttonsChanged(keyinput);
}
#endif

// At every frame end: a look at the buttons, then this frame's presses
// become the last frame's (the wait for the tick looks on). The menu and the
// virtual keyboard may change what a button means, so while they are up the
// next look builds the key state again.
TMB_LONG_CALL void buttonsFrameEnd();

// Forgets every earlier press and builds the key state from KEYINPUT now
// (boot, and tests that play one IN at a time).
TMB_LONG_CALL void resetButtons();

}  // namespace tmb

#endif  // TAMBERLIN_MACHINE_PORTS_H
