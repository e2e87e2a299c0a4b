// A fresh host twin with no button held, the key state as every port read
// leaves it, and a way to play one IN instruction.
#ifndef TAMBERLIN_INPUT_TESTS_INPUT_FIXTURE_H
#define TAMBERLIN_INPUT_TESTS_INPUT_FIXTURE_H

#include <gtest/gtest.h>

#include <initializer_list>

#include "gba/host/host_twin.h"
#include "gba/io.h"
#include "input/button_actions.h"
#include "input/button_sampling.h"
#include "machine/ports.h"
#include "system/globals.h"

namespace tmb::test {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gba::host::resetTwin();
    release();
    clearKeyState();
    applyControlMap();
  }

  // Buttons as KEYINPUT bits (gba::KEY_*); everything else released.
  static void hold(uint16_t buttons) { gba::host::setKeyInput(static_cast<uint16_t>(0x03FF & ~buttons)); }
  static void release() { hold(0); }

  void clearKeyState() {
    for (uint8_t& row : g.keyboardRows) row = 0xFF;
    g.kempston = 0;
  }

  void setMap(std::initializer_list<uint8_t> codes) {
    uint32_t i = 0;
    for (uint8_t c : codes) g.controlMap[i++] = c;
    for (; i < 10; ++i) g.controlMap[i] = 0;
    applyControlMap();
  }

  // An IN from `port` with the buttons held now (earlier presses forgotten).
  uint8_t in(uint32_t port) {
#if defined(TMB_MACHINE_PORT_READ)
    resetButtons();
    return portRead(port, kTStatesPerLine);
#else
    clearKeyState();
    if (g.frontEndMode == kModeRunning) sampleButtons(gba::keyInput());
    return decodePort(port, g.keyboardRows, g.kempston);
#endif
  }

  GlobalsBlock& g = globals();
};

}  // namespace tmb::test

#endif  // TAMBERLIN_INPUT_TESTS_INPUT_FIXTURE_H
