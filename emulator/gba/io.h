// The I/O registers by what the emulator does with them. Every floor above
// this one reaches the hardware through these (never a REG_* or an I/O
// address of its own), so the host twin and the cartridge meet in one place.
// All of them are inline single accesses: the frame loop, the line ends and
// the tick interrupt pay nothing for the names.
#ifndef TAMBERLIN_GBA_IO_H
#define TAMBERLIN_GBA_IO_H

#include <stdint.h>

#include "gba/registers.h"

#define TMB_IO_INLINE inline
#if defined(TMB_HOST)
#define TMB_IO_IN_PLACE inline
#else
// For code that must not call out of itself (the exit to Pogoshell).
#define TMB_IO_IN_PLACE __attribute__((always_inline)) inline
#endif

namespace gba {

// ---- keys ------------------------------------------------------------------

// KEYINPUT as it reads: a bit is 0 while its button is held.
TMB_IO_INLINE uint16_t keyInput() { return REG_KEYINPUT; }
// The held buttons among `mask`, as 1 bits.
TMB_IO_INLINE uint16_t keysHeld(uint16_t mask) { return static_cast<uint16_t>(~keyInput() & mask); }
// For the inline assembly that samples the buttons: KEYINPUT is at kIoBase + kKeyInputOffset.
constexpr uint32_t kIoBase = IO_BASE;
constexpr uint32_t kKeyInputOffset = REG_KEYINPUT.address - IO_BASE;

// ---- display ---------------------------------------------------------------

// DISPCNT whole, or some of its bits (the DISPCNT_BG* layers) set or cleared.
TMB_IO_INLINE void setDisplayControl(uint16_t value) { REG_DISPCNT = value; }
TMB_IO_INLINE void showLayers(uint16_t bits) { REG_DISPCNT |= bits; }
TMB_IO_INLINE void hideLayers(uint16_t bits) { REG_DISPCNT &= static_cast<uint16_t>(~bits); }

// A background layer's control word and its scroll (0-3; a constant argument
// folds to the one register).
TMB_IO_INLINE void setLayerControl(uint32_t layer, uint16_t value) {
  *at<volatile uint16_t>(REG_BG0CNT.address + 2 * layer) = value;
}
TMB_IO_INLINE void setLayerScrollX(uint32_t layer, uint16_t value) {
  *at<volatile uint16_t>(REG_BG0HOFS.address + 4 * layer) = value;
}
TMB_IO_INLINE void setLayerScrollY(uint32_t layer, uint16_t value) {
  *at<volatile uint16_t>(REG_BG0VOFS.address + 4 * layer) = value;
}

// Window 0: its span (right + left * 256, bottom + top * 256), the layers
// inside it and outside every window (WINOUT whole, or bits of it).
TMB_IO_INLINE void setWindow0Horizontal(uint16_t value) { REG_WIN0H = value; }
TMB_IO_INLINE void setWindow0Vertical(uint16_t value) { REG_WIN0V = value; }
TMB_IO_INLINE void setWindowLayers(uint16_t inside, uint16_t outside) {
  REG_WININ = inside;
  REG_WINOUT = outside;
}
TMB_IO_INLINE void showOutsideWindows(uint16_t bits) { REG_WINOUT |= bits; }
TMB_IO_INLINE void hideOutsideWindows(uint16_t bits) { REG_WINOUT &= static_cast<uint16_t>(~bits); }

// Blending: BLDCNT, then BLDALPHA.
TMB_IO_INLINE void setBlend(uint16_t control, uint16_t alpha) {
  REG_BLDCNT = control;
  REG_BLDALPHA = alpha;
}

// ---- sound, its DMA and the timers -----------------------------------------

// SOUNDCNT_X: SOUNDCNT_X_ENABLE is the master enable.
TMB_IO_INLINE void setSoundMaster(uint16_t value) { REG_SOUNDCNT_X = value; }
// SOUNDCNT_L (the PSG channels) and SOUNDCNT_H (the direct sound mixing).
TMB_IO_INLINE void setSoundMixing(uint16_t psg, uint16_t direct) {
  REG_SOUNDCNT_L = psg;
  REG_SOUNDCNT_H = direct;
}

// DMA 1 feeding FIFO A from `source`; stopped; started again at a new source.
TMB_IO_INLINE void startSoundDma(uint32_t source) {
  REG_DMA1SAD = source;
  REG_DMA1DAD = FIFO_A;
  REG_DMA1CNT_H = DMA_SOUND_FIFO;
}
TMB_IO_INLINE void stopSoundDma() { REG_DMA1CNT_H = 0; }
TMB_IO_INLINE void restartSoundDma(uint32_t source) {
  REG_DMA1SAD = source;
  REG_DMA1CNT_H = DMA_SOUND_FIFO;
}
// DMA 2 feeding FIFO B (the right side in stereo), the same way.
TMB_IO_INLINE void stopSoundDmaB() { REG_DMA2CNT_H = 0; }
TMB_IO_INLINE void restartSoundDmaB(uint32_t source) {
  REG_DMA2SAD = source;
  REG_DMA2DAD = FIFO_B;
  REG_DMA2CNT_H = DMA_SOUND_FIFO;
}
// SOUNDCNT_H as last set (the register reads back).
TMB_IO_INLINE uint16_t soundMixingDirect() { return REG_SOUNDCNT_H; }
TMB_IO_INLINE void setSoundMixingDirect(uint16_t direct) { REG_SOUNDCNT_H = direct; }

// Timers 0 and 1: the reload value, then the control word (TM_* bits).
TMB_IO_INLINE void startTimer0(uint16_t reload, uint16_t control) {
  REG_TM0CNT_L = reload;
  REG_TM0CNT_H = control;
}
TMB_IO_INLINE void startTimer1(uint16_t reload, uint16_t control) {
  REG_TM1CNT_L = reload;
  REG_TM1CNT_H = control;
}

// Timers 2 and 3 as one 32-bit count of CPU cycles (the benchmark images):
// both stopped and cleared, then 3 counting 2's overflows and 2 every cycle.
TMB_IO_INLINE void startCycleCount() {
  REG_TM2CNT_H = 0;
  REG_TM3CNT_H = 0;
  REG_TM2CNT_L = 0;
  REG_TM3CNT_L = 0;
  REG_TM3CNT_H = TM_ENABLE | TM_CASCADE;
  REG_TM2CNT_H = TM_ENABLE;
}
TMB_IO_INLINE uint32_t stopCycleCount() {
  REG_TM2CNT_H = 0;
  return (static_cast<uint32_t>(static_cast<uint16_t>(REG_TM3CNT_L)) << 16) | static_cast<uint16_t>(REG_TM2CNT_L);
}

// ---- interrupts and the system ---------------------------------------------

// IE = `sources` (IRQ_* bits), then the master enable on.
TMB_IO_INLINE void enableInterrupts(uint16_t sources) {
  REG_IE = sources;
  REG_IME = 1;
}
// The master enable off; its value before, for restoreInterrupts.
TMB_IO_INLINE uint16_t disableInterrupts() {
  const uint16_t enabled = REG_IME;
  REG_IME = 0;
  return enabled;
}
TMB_IO_INLINE void restoreInterrupts(uint16_t enabled) { REG_IME = enabled; }
// IF: the requests pending; writing a request's bit acknowledges it.
TMB_IO_INLINE uint16_t pendingInterrupts() { return REG_IF; }
TMB_IO_INLINE void acknowledgeInterrupts(uint16_t requests) { REG_IF = requests; }

// WAITCNT: the cartridge's wait states and prefetch.
TMB_IO_INLINE void setWaitControl(uint16_t value) { REG_WAITCNT = value; }

// A store that stays in the routine it is written in, for the exit to
// Pogoshell, which runs from a copy and may call nothing in ROM.
TMB_IO_IN_PLACE void storeInPlace16(uint32_t address, uint16_t value) {
#if defined(TMB_HOST)
  *at<volatile uint16_t>(address) = value;
#else
  *reinterpret_cast<volatile uint16_t*>(address) = value;
#endif
}

// Before a reset: every DMA channel stopped, then the interrupts off.
TMB_IO_IN_PLACE void stopDmaAndInterrupts() {
  storeInPlace16(REG_DMA0CNT_H.address, 0);
  storeInPlace16(REG_DMA1CNT_H.address, 0);
  storeInPlace16(REG_DMA2CNT_H.address, 0);
  storeInPlace16(REG_DMA3CNT_H.address, 0);
  storeInPlace16(REG_IME.address, 0);
}

}  // namespace gba

#undef TMB_IO_INLINE
#undef TMB_IO_IN_PLACE

#endif  // TAMBERLIN_GBA_IO_H
