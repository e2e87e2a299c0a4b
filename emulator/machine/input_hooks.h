// What the frame loop and the ports ask of the input mapping: turning the held
// GBA buttons into Spectrum keys, and the virtual keyboard's frame step.
#ifndef TAMBERLIN_MACHINE_INPUT_HOOKS_H
#define TAMBERLIN_MACHINE_INPUT_HOOKS_H

#include <stdint.h>

#include "gba/attributes.h"

namespace tmb {

// Called by the port code when the buttons changed, in front-end mode 0:
// writes the buttons held in keyinput (a bit is 0 while its button is held,
// as in KEYINPUT) into the KeyboardRows and the KempstonState.
void sampleButtons(uint32_t keyinput);

// Called at every frame end while the virtual keyboard is enabled.
TMB_LONG_CALL void virtualKeyboardFrame();

}  // namespace tmb

#endif  // TAMBERLIN_MACHINE_INPUT_HOOKS_H
