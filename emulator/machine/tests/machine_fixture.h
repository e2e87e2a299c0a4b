// A fresh host twin set up as the boot leaves it for the machine: sample
// buffers named, keys released, no key held, the game running unthrottled.
#ifndef TAMBERLIN_MACHINE_TESTS_MACHINE_FIXTURE_H
#define TAMBERLIN_MACHINE_TESTS_MACHINE_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "gba/host/host_twin.h"
#include "gba/registers.h"
#include "machine/frame_loop.h"
#include "machine/ports.h"
#include "machine/screen.h"
#include "machine/spectrum_machine.h"
#include "system/globals.h"
#include "system/memory_map.h"

namespace tmb::test {

// The button mapping the stand-in plays (none: no key is ever held).
extern void (*buttonMapping)(uint32_t keyinput);

// The image's front-end hook, played by the test.
inline std::function<void(uint8_t)> frontEndHandler;
// What romSavedBlock hands to the front end, for the tests that look.
inline std::function<void(uint8_t, uint16_t, uint16_t)> savedBlockHandler;

inline uint8_t* z80Memory() { return gba::host::bytes(kZ80Memory, 0x10100); }
// A store as the core makes it: the byte, and the screen's mark.
inline void poke(uint32_t address, uint8_t value) { SpectrumMachine::Write(z80Memory(), address, value); }
inline uint8_t* vram(uint32_t address, size_t size) { return gba::host::bytes(address, size); }
inline uint32_t tileWord(uint32_t tile, uint32_t row) {
  uint32_t v;
  std::memcpy(&v, gba::host::bytes(kGameScreenTarget + 32 * tile + 4 * row, 4), 4);
  return v;
}

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gba::host::resetTwin();
    GlobalsBlock& g = globals();
    g.playBuffer = kSampleBuffer0;
    g.writeBuffer = kSampleBuffer1;
    startLines(g);
    for (uint8_t& row : g.keyboardRows) row = 0xFF;
    g.throttle = 0;
    gba::host::setKeyInput(0x03FF);  // nothing held
    frontEndHandler = nullptr;
    savedBlockHandler = nullptr;
    buttonMapping = nullptr;
    ticks = 0;
    hostFrameTickSource = [] {
      ++ticks;
      gba::host::setPendingInterrupts(gba::IRQ_TIMER1);
      frameTickInterrupt();
    };
    hostRunOn = [] { return false; };
    loadGameScreenRenderer();
    resetButtons();
  }
  GlobalsBlock& g = globals();
  inline static int ticks = 0;
};

inline uint8_t* writeBuffer() { return gba::host::bytes(globals().writeBuffer, kSamplesPerFrame); }

}  // namespace tmb::test

#endif  // TAMBERLIN_MACHINE_TESTS_MACHINE_FIXTURE_H
