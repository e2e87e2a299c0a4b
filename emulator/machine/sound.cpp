#include "machine/sound.h"

#include "gba/registers.h"

namespace tmb {

using namespace gba;

void startSampleBuffer() {
  GlobalsBlock& g = globals();
  // Unthrottled, the tick may come at any time: not between the two steps.
  const uint16_t enabled = REG_IME;
  REG_IME = 0;
  g.writeBuffer = g.playBuffer ^ (kSampleBuffer0 ^ kSampleBuffer1);
  REG_IME = enabled;
}

void silenceFrame() {
  uint8_t* samples = writeSampleBuffer();
  for (uint32_t i = 0; i < kSamplesPerFrame; ++i) samples[i] = 0;
}

void applyAudioSetting() {
  REG_SOUNDCNT_X = static_cast<uint16_t>(globals().audioEnabled ? SOUNDCNT_X_ENABLE : 0);
}

TMB_IWRAM_CODE void frameTickInterrupt() {
  const uint16_t pending = REG_IF;
  if (pending & IRQ_TIMER1) {
    GlobalsBlock& g = globals();
    REG_DMA1CNT_H = 0;
    volatileByte(g.frameTick) = 0xFF;
    const uint32_t written = g.writeBuffer;
    g.playBuffer = written;
    REG_DMA1SAD = written;
    REG_DMA1CNT_H = DMA_SOUND_FIFO;  // playback restarts at the new buffer's first sample
  }
  REG_IF = pending;  // acknowledge whatever was pending
}

uint32_t frameTickInterruptAddress() {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&frameTickInterrupt));
}

}  // namespace tmb
