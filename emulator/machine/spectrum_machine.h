// The Spectrum 48K as the Z80 core sees it: the globals block's record, the
// EWRAM address space, the frame loop's line end, the ports and the beeper.
#ifndef TAMBERLIN_MACHINE_SPECTRUM_MACHINE_H
#define TAMBERLIN_MACHINE_SPECTRUM_MACHINE_H

#include <stdint.h>

#include "machine/frame_loop.h"
#include "machine/gba_pointer.h"
#include "machine/port_writes.h"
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
  static bool Parked(Z80Exit why) { return coreParked(why); }
  __attribute__((always_inline)) static uint8_t PortRead(uint32_t port, int32_t counter) {
    return portRead(port, counter);
  }
  __attribute__((always_inline)) static void PortWrite(uint32_t port, uint32_t value, int32_t counter) {
    portWrite(port, value, counter);
  }
  // ED kZ80TrapOpcode: the tape's instant load at the ROM's LD-BYTES
  // (coreParked runs it).
  static constexpr bool kEdTrap = true;
  // ED kZ80EdgeDelayOpcode over the ROM's delay before each tape edge
  // (machine/tape/tape_deck.h, tapePatchEdgeDelay): taken at once.
  static constexpr bool kEdgeDelay = true;
  // Parks the core when the paged one should take over (machine/paging.h).
  static bool LeaveCore() { return coreGlobals().pagedCore; }
  static void Halt(int32_t counter) { silenceRestOfFrame(counter); }
  // At a HALT: the rest of this line and the lines after it (a 128's longer
  // frame gives its extra to the first line, already passed).
  static int32_t TStatesToFrameEnd(int32_t counter) {
    const uint32_t line = coreGlobals().samplePosition;
    if (line >= kLinesPerFrame) return counter;
    return counter + static_cast<int32_t>(kLinesPerFrame - 1 - line) * kTStatesPerLine;
  }
  static uint8_t& SpeakerLevel() { return globals().speakerLevel; }
  __attribute__((always_inline)) static void SpeakerOut(uint32_t level, int32_t counter) {
    speakerOut(level, counter);
  }
  static uint8_t RRegisterMode() { return globals().rRegisterMode; }
  // Every store the core makes: none into the ROM, and one to 0x4000-0x5AFF
  // marks its screen cells. Inlined at each of the core's stores, so on the
  // GBA it is five conditional instructions and no branch; the mark base's
  // low byte is the mark.
  static void Write(uint8_t* mem, uint32_t address, uint32_t value) {
#if defined(__arm__) && !defined(TMB_HOST)
    static_assert(kScreenMarkDistance == 0x10000 && ((kZ80Memory + 0x10000) & 0xFF) == kMarkWritten,
                  "the mark base doubles as the mark");
    markedStore<kByte>(mem, address, value);
#else
    if (address < 0x4000) return;
    mem[address] = static_cast<uint8_t>(value);
    if (address < kScreenEnd) mem[kScreenMarkDistance + (address >> 3)] = kMarkWritten;
#endif
  }
  // The same with the address in a register pair's top half: shifted in
  // the addressing, compared as it is.
  static void WriteHigh(uint8_t* mem, uint32_t word, uint32_t value) {
#if defined(__arm__) && !defined(TMB_HOST)
    markedStore<kByteHigh>(mem, word, value);
#else
    Write(mem, word >> 16, value);
#endif
  }
  // The same for an even address's halfword (a push): both bytes in one
  // quarter and one screen cell, so one test, one store and one mark.
  static void Write16(uint8_t* mem, uint32_t address, uint32_t value) {
#if defined(__arm__) && !defined(TMB_HOST)
    markedStore<kHalfword>(mem, address, value);
#else
    if (address < 0x4000) return;
    mem[address] = static_cast<uint8_t>(value);
    mem[address + 1] = static_cast<uint8_t>(value >> 8);
    if (address < kScreenEnd) mem[kScreenMarkDistance + (address >> 3)] = kMarkWritten;
#endif
  }

 private:
#if defined(__arm__) && !defined(TMB_HOST)
  enum StoreKind { kByte, kByteHigh, kHalfword };
  // The five instructions: the ROM test, the store, the screen test and the
  // mark. `at` is the address, or its register pair's word (kByteHigh),
  // whose shifts the addressing makes.
#define TMB_MARKED_STORE(store, addressShift, markShift)           \
  asm volatile("subs %0, %1, %4\n\t" store " %3, [%2, %1" addressShift "]\n\t" \
               "cmp %0, %5\n\taddlo %0, %2, #0x10000\n\tstrlob %0, [%0, %1, lsr #" markShift "]" \
               : "=&r"(base)                                         \
               : "r"(at), "r"(mem), "r"(value), "I"(0x4000 << shift), "I"((kScreenEnd - 0x4000) << shift) \
               : "cc", "memory")
  template <StoreKind kind>
  __attribute__((always_inline)) static void markedStore(uint8_t* mem, uint32_t at, uint32_t value) {
    constexpr uint32_t shift = kind == kByteHigh ? 16 : 0;
    uint32_t base;
    if constexpr (kind == kByte) TMB_MARKED_STORE("strcsb", "", "3");
    if constexpr (kind == kByteHigh) TMB_MARKED_STORE("strcsb", ", lsr #16", "19");
    if constexpr (kind == kHalfword) TMB_MARKED_STORE("strcsh", "", "3");
  }
#undef TMB_MARKED_STORE
#endif
};

// The Spectrum 128 as its own core sees it: the same machine with its page
// at 0xC000 read, run and written where that page lives (machine/paging.h),
// so a page switch moves no memory. Pages 5 and 7 there leave no screen
// marks: while either may be on show the renderer draws every cell.
struct SpectrumMachine128 : SpectrumMachine {
  static constexpr bool kPagedTop = true;
  __attribute__((always_inline)) static uint8_t* TopBank() {
#if defined(TMB_HOST)
    // The host twin's EWRAM is one array: the top page is where the GBA
    // address says, counted from the view.
    return Memory() + static_cast<int32_t>(globals().topBank - kZ80Memory);
#else
    return reinterpret_cast<uint8_t*>(coreGlobals().topBank);
#endif
  }
  // Parks the core when the other one should take over (machine/paging.h).
  static bool LeaveCore() { return !coreGlobals().pagedCore; }
};

// The same two with R left alone until the game uses it (z80/z80_core.h,
// CountsR): the cores a game starts on.
struct SpectrumMachineRUnread : SpectrumMachine {
  static constexpr bool kCountsR = false;
};
struct SpectrumMachine128RUnread : SpectrumMachine128 {
  static constexpr bool kCountsR = false;
};

}  // namespace tmb

#endif  // TAMBERLIN_MACHINE_SPECTRUM_MACHINE_H
