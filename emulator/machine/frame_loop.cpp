#include "machine/frame_loop.h"

#include "gba/bios.h"
#include "gba/io.h"
#include "machine/frame_pace.h"
#include "machine/front_end_hook.h"
#include "machine/gba_pointer.h"
#include "machine/input_hooks.h"
#include "machine/paging.h"
#include "machine/port_writes.h"
#include "machine/ports.h"
#include "machine/screen.h"
#include "machine/spectrum_machine.h"
#include "z80/z80.h"

namespace tmb {

using namespace gba;

#if defined(TMB_HOST)
void (*hostFrameTickSource)() = [] {
  acknowledgeInterrupts(IRQ_TIMER1);
  frameTickInterrupt();
};
bool (*hostRunOn)() = [] { return false; };
bool hostStopped = false;
#endif

void waitForFrameTick() {
  GlobalsBlock& g = globals();
  volatile uint8_t& tick = volatileByte(g.frameTick);
#if defined(TMB_HOST)
  if (tick != 0xFF) hostFrameTickSource();
#endif
  // A program that halts runs no line end: its presses are seen here.
  while (tick != 0xFF) {
    const uint32_t keyinput = keyInput();
    if (keyinput != g.keyInputSampled) buttonsChanged(keyinput);
  }
}

constexpr uint16_t kSleepKeys = KEY_L | KEY_R | KEY_SELECT;

// Once a frame, so in ROM: IWRAM is kept for the code that runs per
// instruction, per line and per IN.
void frameEndWork() {
  GlobalsBlock& g = globals();
  for (;;) {
    // 5: the counter runs on through skipped frames, and so does the flash.
    const uint8_t frame = static_cast<uint8_t>(g.frameCounter + 1);
    g.frameCounter = frame;
    const uint8_t mode = g.frontEndMode;
    const FramePlan plan = planFrame(g, frame, mode);
    if (plan.draw) {
      drawScreen((frame >> 4) & 1u);
      ++g.drawCounter;
    }
    // 6
    if (g.virtualKeyboardPosition != 0) virtualKeyboardFrame();
    buttonsFrameEnd();
    // 7
    notePace(g, plan, plan.wait && volatileByte(g.frameTick) == 0xFF);
    if (plan.wait) waitForFrameTick();
    // 8: the next frame's samples go to the buffer the tick is not playing.
    startLines(g);
    volatileByte(g.frameTick) = 0;
    startSampleBuffer();
    // L + R + Select, whatever runs: the GBA sleeps until they are held again.
    if ((keyInput() & kSleepKeys) == 0) sleepUntilKeys(kSleepKeys, frontEndBeforeSleep);
    // 9
    if (mode == kModeRunning) {
      if ((keyInput() & (KEY_SELECT | KEY_START)) == 0) g.frontEndMode = kModeMenuOpening;
      return;
    }
    // 10: a paused menu keeps the Z80 stopped and silent until it has closed.
    frontEndFrame(mode);
    const bool menu = mode >= kModeMenuOpening && mode <= kModeMenuClosing;
    if (!menu || !g.pauseOnMenu) return;
    silenceFrame();
  }
}

bool coreParked(Z80Exit why) {
  switch (why) {
    case Z80Exit::kLeaveCore:
      // After an OUT that moved a 128's page at 0xC000 to or from the
      // resident one, or the first LD A,R or LD R,A of a core that leaves R
      // alone: the other core goes on.
      return false;
    case Z80Exit::kTrap:
      tapeTrap();
      return true;
    case Z80Exit::kFrameOver:
      break;
  }
  return frameEnd();
}

bool frameEnd() {
  GlobalsBlock& g = globals();
  tapeFrameEnd();
  rUseFrameEnd(g, tapeDeck().playing != 0);
  if (g.ayActive) ayEndFrame(ayChip(), writeSampleBuffer(g), kSamplesPerFrame);
  soundRoutingFrameEnd();
  // The 128's frame is longer by a little over five lines; the first line
  // takes them, for the line end's step is the same on both machines.
  uint8_t* top = nullptr;  // a 48K's 0xC000 is in the view
  if (g.machine == kMachine128) {
    g.z80.tStateCounter += kFrameExtra128;
    top = SpectrumMachine128::TopBank();
  }
  // The acceptance pushes PC past the core's write path: a stack in the
  // screen memory changes two bytes of it.
  if (Z80AcceptInterrupt(g.z80, SpectrumMachine::Memory(), top)) {
    noteScreenWrite(g.z80.SP);
    noteScreenWrite((g.z80.SP + 1) & 0xFFFF);
  }
  frameEndWork();
  if (g.machine == kMachine128) pagingFrameEnd();
  // A game loaded meanwhile may want the other core, and the core slot
  // another core (loaded between cores).
  const bool sameCore = g.pagedCore == g.coreRunning && !coreSlotStale(g);
#if defined(TMB_HOST)
  hostStopped = !hostRunOn();
  return sameCore && !hostStopped;
#else
  return sameCore;
#endif
}

}  // namespace tmb
