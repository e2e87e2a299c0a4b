#include "machine/sound.h"

#include "gba/io.h"
#include "machine/frame_loop.h"

namespace tmb {

using namespace gba;

void startSampleBuffer() {
  GlobalsBlock& g = globals();
  // Unthrottled, the tick may come at any time: not between the two steps.
  const uint16_t enabled = disableInterrupts();
  g.writeBuffer = g.playBuffer ^ (kSampleBuffer0 ^ kSampleBuffer1);
  restoreInterrupts(enabled);
}

void silenceRestOfFrame(int32_t counter) {
  GlobalsBlock& g = globals();
  uint8_t* samples = writeSampleBuffer();
  const uint32_t from = samplesSettled(g, samples, counter);
  // Bytes to a word, then words: from ROM a byte a store would cost a
  // halting game thousands of cycles a frame.
  uint8_t* p = samples + from;
  uint8_t* const end = samples + kSamplesPerFrame;
  for (; p < end && (reinterpret_cast<uintptr_t>(p) & 3) != 0; ++p) *p = 0;
  for (const uint32_t zero = 0; end - p >= 4; p += 4) __builtin_memcpy(__builtin_assume_aligned(p, 4), &zero, 4);
  for (; p < end; ++p) *p = 0;
  g.samplePosition = static_cast<uint16_t>(kSamplesPerFrame);
}

void silenceFrame() {
  uint8_t* samples = writeSampleBuffer();
  uint8_t* right = samples + kRightSideDistance;
  for (uint32_t i = 0; i < kSamplesPerFrame; ++i) samples[i] = right[i] = 0;
}

namespace {
// SOUNDCNT_H: both FIFOs at full volume, the PSG at its usual level; FIFO A
// on both sides, or A left and B right (both from timer 0).
constexpr uint16_t kMixingMono = 0x430E;
constexpr uint16_t kMixingStereo = 0x120E;
}  // namespace

void soundRoutingFrameEnd() {
  GlobalsBlock& g = globals();
  const bool stereo = soundInStereo(g);
  const uint16_t want = stereo ? kMixingStereo : kMixingMono;
  if ((soundMixingDirect() & 0x770F) == want) return;
  if (stereo) {
    // The right side starts from silence, at the buffer the left plays.
    uint8_t* right = block<uint8_t>(kSampleBufferRight0, 2 * kSamplesPerFrame);
    for (uint32_t i = 0; i < 2 * kSamplesPerFrame; ++i) right[i] = 0;
    const uint16_t enabled = disableInterrupts();
    stopSoundDma();
    restartSoundDma(g.playBuffer);
    restartSoundDmaB(g.playBuffer + kRightSideDistance);
    setSoundMixingDirect(static_cast<uint16_t>(want | 0x8800));  // both FIFOs emptied: they start together
    restoreInterrupts(enabled);
  } else {
    stopSoundDmaB();
    setSoundMixingDirect(want);
  }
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
    if (soundInStereo(g)) {
      stopSoundDmaB();
      restartSoundDmaB(written + kRightSideDistance);
    }
    restartSoundDma(written);  // playback restarts at the new buffer's first sample
  }
  acknowledgeInterrupts(pending);  // whatever was pending
}

uint32_t frameTickInterruptAddress() {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&frameTickInterrupt));
}

}  // namespace tmb
