// The Spectrum 48K as the Z80 core sees it: the globals block's record, the
// EWRAM address space, the frame loop's line end, the ports and the beeper.
#ifndef TAMBERLIN_MACHINE_SPECTRUM_MACHINE_H
#define TAMBERLIN_MACHINE_SPECTRUM_MACHINE_H

#include <stdint.h>

#include "machine/frame_loop.h"
#include "machine/gba_pointer.h"
#include "machine/ports.h"
#include "machine/screen.h"
#include "machine/sound.h"
#include "system/globals.h"
#include "system/memory_map.h"
#include "z80/z80.h"

namespace tmb {

struct SpectrumMachine {
  static Z80StateRecord& State() { return globals().z80; }
  static uint8_t* Memory() { return block<uint8_t>(kZ80Memory, ::kZ80MemorySize); }
  static bool LineEnd(int32_t& counter) { return lineEnd(counter); }
  static bool FrameEnd() { return frameEnd(); }
  static uint8_t PortRead(uint32_t port) { return portRead(port); }
  static void Halt() { silenceRestOfFrame(); }
  static uint8_t& SpeakerLevel() { return globals().speakerLevel; }
  static uint8_t RRegisterMode() { return globals().rRegisterMode; }
  // Every store at 0x4000 or above: one under 0x5B00 marks its screen cells.
  // Inlined at each of the core's stores, so on the GBA it is three
  // conditional instructions: the mark base's low byte is the mark.
  static void NoteWrite(uint8_t* mem, uint32_t address) {
#if defined(__arm__) && !defined(TMB_HOST)
    static_assert(kScreenMarkDistance == 0x10000 && ((kZ80Memory + 0x10000) & 0xFF) == kMarkWritten,
                  "the mark base doubles as the mark");
    uint32_t base;
    asm volatile("cmp %1, %3\n\taddlo %0, %2, #0x10000\n\tstrlob %0, [%0, %1, lsr #3]"
                 : "=&r"(base)
                 : "r"(address), "r"(mem), "I"(kScreenEnd)
                 : "cc");
#else
    if (address < kScreenEnd) mem[kScreenMarkDistance + (address >> 3)] = kMarkWritten;
#endif
  }
};

}  // namespace tmb

#endif  // TAMBERLIN_MACHINE_SPECTRUM_MACHINE_H
