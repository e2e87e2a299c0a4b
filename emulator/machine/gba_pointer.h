// A GBA address as a pointer to a block of `size` bytes: the address itself on
// the cartridge, the host twin's array in the host build.
#ifndef TAMBERLIN_MACHINE_GBA_POINTER_H
#define TAMBERLIN_MACHINE_GBA_POINTER_H

#include <stddef.h>
#include <stdint.h>

#include "gba/memory.h"
#include "system/globals.h"
#include "system/memory_map.h"

namespace tmb {

template <class T>
inline T* block(uint32_t address, size_t size) {
#if defined(TMB_HOST)
  return static_cast<T*>(gba::hostAddress(address, size));
#else
  (void)size;
  return reinterpret_cast<T*>(address);
#endif
}

// The GlobalsBlock as the core's inline paths reach it: its address made
// afresh at every use (one instruction), for GCC would otherwise hold it in a
// register across the whole core and spill the memory base instead.
inline GlobalsBlock& coreGlobals() {
#if defined(__arm__) && !defined(__thumb__) && !defined(TMB_HOST)
  uint32_t address;
  asm volatile("mov %0, %1" : "=r"(address) : "i"(kGlobalsBlock));
  return *reinterpret_cast<GlobalsBlock*>(address);
#else
  return globals();
#endif
}

}  // namespace tmb

#endif  // TAMBERLIN_MACHINE_GBA_POINTER_H
