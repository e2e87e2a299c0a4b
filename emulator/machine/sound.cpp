#include "machine/sound.h"

#include "gba/io.h"

namespace tmb {

using namespace gba;

void startSampleBuffer() {
  GlobalsBlock& g = globals();
  // Unthrottled, the tick may come at any time: not between the two steps.
  const uint16_t enabled = disableInterrupts();
  g.writeBuffer = g.playBuffer ^ (kSampleBuffer0 ^ kSampleBuffer1);
  restoreInterrupts(enabled);
}

void silenceFrame() {
  uint8_t* samples = writeSampleBuffer();
  for (uint32_t i = 0; i < kSamplesPerFrame; ++i) samples[i] = 0;
}

void applyAudioSetting() {
  setSoundMaster(static_cast<uint16_t>(globals().audioEnabled ? SOUNDCNT_X_ENABLE : 0));
}

// ARM, for the BIOS enters the handler in that state; from ROM, for it runs
// once a frame and IWRAM is the tape accelerator's.
#if defined(__arm__) && !defined(TMB_HOST)
__attribute__((target("arm"), noipa))
#endif
void frameTickInterrupt() {
  const uint16_t pending = pendingInterrupts();
  if (pending & IRQ_TIMER1) {
    GlobalsBlock& g = globals();
    stopSoundDma();
    volatileByte(g.frameTick) = 0xFF;
    const uint32_t written = g.writeBuffer;
    g.playBuffer = written;
    restartSoundDma(written);  // playback restarts at the new buffer's first sample
  }
  acknowledgeInterrupts(pending);  // whatever was pending
}

uint32_t frameTickInterruptAddress() {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&frameTickInterrupt));
}

}  // namespace tmb
