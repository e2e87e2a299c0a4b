// Reset and interrupt acceptance: the two core routines that act on the
// parked record rather than on the hot registers.
#include "z80.h"

void Z80Reset(Z80StateRecord& state) {
  // A plain loop: the GBA build links no C library.
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&state);
  for (unsigned i = 0; i < sizeof state; ++i) bytes[i] = 0;
  state.szpTable = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(SzpTable));
  state.tStateCounter = kTStatesPerLine;
}

// Once a frame, so in ROM: IWRAM is kept for the code that runs per
// instruction and per line.
bool Z80AcceptInterrupt(Z80StateRecord& s, uint8_t* mem, uint8_t* top) {
  if (s.IFF1 != kIffEnabled) return false;  // not remembered: next chance is the next frame
  if (top == nullptr) top = mem;
  auto at = [&](uint32_t a) -> uint8_t& { return a >= 0xC000 ? top[a] : mem[a]; };
  s.IFF1 = kIffDisabled;
  s.IFF2 = kIffDisabled;
  s.R = static_cast<uint8_t>((s.R & 0x80) | ((s.R + 1) & 0x7F));  // the acknowledge is an M1 cycle
  uint32_t sp = s.SP & 0xFFFF;
  const uint32_t pc = s.PC & 0xFFFF;
  sp = (sp - 1) & 0xFFFF;
  if (sp >= 0x4000) at(sp) = static_cast<uint8_t>(pc >> 8);
  sp = (sp - 1) & 0xFFFF;
  if (sp >= 0x4000) at(sp) = static_cast<uint8_t>(pc);
  s.SP = sp;
  if (s.IM == 2) {
    // The data bus carries 0xFF, so the vector lies at I * 256 + 0xFF.
    const uint32_t vector = ((s.I >> 24) << 8) | 0xFF;
    s.PC = at(vector) | (at((vector + 1) & 0xFFFF) << 8);
    s.tStateCounter -= 19;
  } else {
    s.PC = 0x0038;  // mode 0 acts as the RST 38 a bus of 0xFF supplies
    s.tStateCounter -= 13;
  }
  return true;
}
