// The Spectrum's input ports: keyboard half-rows on even ports, the Kempston
// joystick on odd ones.
//
// An IN never leaves the core. The line end samples KEYINPUT every eighth
// line (every 512 us) and only when it changed does buttonsChanged() turn the
// buttons into KeyboardRows and the KempstonState and build the KeyTable: the
// keyboard byte for every high byte of the port address. The IN itself is a
// test of PortSlowPath and one load.
//
// A press is kept until the end of the frame after the one it was seen in,
// so a program that reads the keys once a frame sees even a press of one GBA
// frame (16.7 ms, shorter than a Spectrum frame).
//
// Tape input: bit 6 of an even port (EAR) is meant to follow a playing tape
// by T-state. While a tape plays, the deck sets PortSlowPath to non-zero;
// every IN then calls portReadSlow(port, counter), which takes the value
// below and patches bit 6 from the tape's level at the read: it happens
// kTStatesPerLine - counter T-states into line SamplePosition of the frame
// (the IN's own T-states are charged after the read), to be compared with the
// T-state of the tape's next edge. Nothing else of the port changes.
#ifndef TAMBERLIN_MACHINE_PORTS_H
#define TAMBERLIN_MACHINE_PORTS_H

#include <stdint.h>

#include "gba/attributes.h"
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
// KeyboardRows; in IWRAM.
extern uint8_t KeyTable[256];

// Every IN: port is the 16-bit address, counter the core's TStateCounter
// before the IN is charged.
uint8_t portReadSlow(uint32_t port, int32_t counter);
__attribute__((always_inline)) inline uint8_t portRead(uint32_t port, int32_t counter) {
  const GlobalsBlock& g = globals();
  if (g.portSlowPath != 0) return portReadSlow(port, counter);
  if (port & 1) return g.kempston;
  return KeyTable[(port >> 8) & 0xFF];
}

// KEYINPUT value that never comes from the hardware (its top bits read 0):
// the next sampled line builds the key state again.
constexpr uint16_t kKeyInputUnsampled = 0xFFFF;

// The line end saw KEYINPUT (bit clear = held) differ from KeyInputSampled:
// adds the held buttons to ButtonsThisFrame and builds the key state from
// every button seen this frame and the last (nothing while the front end has
// the buttons).
// Rare, so it runs from ROM: a few thousand cycles at a change.
TMB_LONG_CALL void buttonsChanged(uint32_t keyinput);

// At every frame end: this frame's presses become the last frame's. The menu
// and the virtual keyboard may change what a button means, so while they are
// up the next sampled line builds the key state again.
TMB_LONG_CALL void buttonsFrameEnd();

// Forgets every earlier press and builds the key state from KEYINPUT now
// (boot, and tests that play one IN at a time).
TMB_LONG_CALL void resetButtons();

}  // namespace tmb

#endif  // TAMBERLIN_MACHINE_PORTS_H
