// The beeper's sample buffers: one SpeakerLevel byte per line into the write
// buffer, DMA1 playing the other one into FIFO A. Every 50 Hz tick plays the
// write buffer and every frame starts writing the other one, so a frame
// that ends after its tick loses no sample.
#ifndef TAMBERLIN_MACHINE_SOUND_H
#define TAMBERLIN_MACHINE_SOUND_H

#include <stdint.h>

#include "gba/attributes.h"
#include "machine/gba_pointer.h"
#include "system/globals.h"
#include "system/memory_map.h"

namespace tmb {

// The buffer the current frame fills. The tick plays it even when the frame
// is late, and the rest of the frame's samples go in ahead of the playback.
inline uint8_t* writeSampleBuffer(const GlobalsBlock& g = globals()) {
  const uint32_t address = *const_cast<const volatile uint32_t*>(&g.writeBuffer);
  return block<uint8_t>(address, kSamplesPerFrame);
}

// HALT: the rest of the frame is silent and the frame is over. A HALT in
// the second line of a pair (counter, the core's, at or below a line) leaves
// the first line's sample as its end had it (machine/frame_loop.h). At most
// once a frame: in ROM, for the core's room in IWRAM.
TMB_LONG_CALL void silenceRestOfFrame(int32_t counter);

// A frame begins: it writes the buffer that is not playing.
void startSampleBuffer();

// The whole write buffer silent (the menu while the game is paused).
void silenceFrame();

// "Enabled" of the audio menu: only the master enable follows it, so the
// emulation's speed never changes with the sound.
void applyAudioSetting();

// "AY Stereo": while it is ABC or ACB and the sound chip plays, FIFO A (the
// write buffer, beeper and chip) goes to the left only and FIFO B, fed by
// DMA 2 from the right side's own pair of buffers, to the right; otherwise
// FIFO A goes to both sides. The chip's render fills both (machine/ay_chip.h).
inline bool soundInStereo(const GlobalsBlock& g = globals()) { return g.ayStereo != 0 && g.ayActive; }
// The right side's buffer of a frame's sample buffer (the two pairs lie the
// same distance apart).
constexpr uint32_t kRightSideDistance = kSampleBufferRight0 - kSampleBuffer0;
static_assert(kSampleBufferRight1 - kSampleBuffer1 == kRightSideDistance, "the pairs lie alike");
// At every frame end: the mixing and FIFO B as soundInStereo() says.
void soundRoutingFrameEnd();

// The timer-1 interrupt, entered by the BIOS dispatcher in ARM state: the
// frame tick, and the buffer last written (or being written) becomes the one
// played.
TMB_LONG_CALL void frameTickInterrupt();
uint32_t frameTickInterruptAddress();

}  // namespace tmb

#endif  // TAMBERLIN_MACHINE_SOUND_H
