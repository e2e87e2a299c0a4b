/*
 * Backs each GBA region with one static host array and turns GBA addresses into pointers into it,
 * aborting on any range that fits no region. The cartridge's DMA copy and BIOS calls are replaced
 * here: the copy becomes a memmove between translated ranges, and the BIOS calls only count
 * themselves in a log that tests read. resetTwin also clears the ROM, so it comes before a test
 * loads one.
 */
#include "gba/host/host_twin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gba/bios.h"
#include "gba/dma.h"
#include "gba/memory.h"
#include "gba/registers.h"

namespace gba::host {

namespace {
// Static, so that the addresses of its arrays are constants (hostEwram, hostIwram).
Regions g_storage;
Regions* const g_regions = &g_storage;
BiosLog g_bios;

struct Span {
  uint32_t base;
  uint32_t size;
  uint8_t* data;
};
}  // namespace

Regions& regions() { return *g_regions; }
BiosLog& bios() { return g_bios; }

void resetTwin() {
  Regions& r = regions();
  std::memset(r.ewram, 0, sizeof r.ewram);
  std::memset(r.iwram, 0, sizeof r.iwram);
  std::memset(r.io, 0, sizeof r.io);
  std::memset(r.palette, 0, sizeof r.palette);
  std::memset(r.vram, 0, sizeof r.vram);
  std::memset(r.oam, 0, sizeof r.oam);
  std::memset(r.sram, 0xFF, sizeof r.sram);
  r.rom.clear();
  g_bios = BiosLog{};
}

uint8_t* bytes(uint32_t address, size_t size) {
  Regions& r = regions();
  // EWRAM and the cartridge first: the machine's own accesses (the builder's loads of tapes run
  // millions of them).
  if (address - EWRAM_BASE < EWRAM_SIZE && address - EWRAM_BASE + size <= EWRAM_SIZE) return r.ewram + (address - EWRAM_BASE);
  // Unsigned subtraction wraps for addresses below the base, so one compare covers both ends; a
  // range that starts inside but runs past the end, such as EWRAM offset 0x3FFFE with 4 bytes,
  // falls through to the table.
  if (address - ROM_BASE < r.rom.size() && address - ROM_BASE + size <= r.rom.size()) return r.rom.data() + (address - ROM_BASE);
  const Span spans[] = {
      {EWRAM_BASE, EWRAM_SIZE, r.ewram}, {IWRAM_BASE, IWRAM_SIZE, r.iwram},
      {IO_BASE, IO_SIZE, r.io},          {PALETTE_BASE, PALETTE_SIZE, r.palette},
      {VRAM_BASE, VRAM_SIZE, r.vram},    {OAM_BASE, OAM_SIZE, r.oam},
      {SRAM_BASE, SRAM_SIZE, r.sram},
      {ROM_BASE, static_cast<uint32_t>(r.rom.size()), r.rom.data()},
  };
  for (const Span& s : spans) {
    // While no ROM is loaded its span has size 0, so any ROM access of one or more bytes aborts.
    if (address >= s.base && address - s.base + size <= s.size) return s.data + (address - s.base);
  }
  std::fprintf(stderr, "host twin: access to unmapped 0x%08X (%zu bytes)\n", address, size);
  std::abort();
}

uint16_t io16(uint32_t address) {
  uint16_t v;
  std::memcpy(&v, bytes(address, 2), 2);
  return v;
}

uint32_t io32(uint32_t address) {
  uint32_t v;
  std::memcpy(&v, bytes(address, 4), 4);
  return v;
}

void setKeyInput(uint16_t keyinput) { REG_KEYINPUT = keyinput; }
void setPendingInterrupts(uint16_t requests) { REG_IF = requests; }

}  // namespace gba::host

namespace gba {

uint8_t* const hostEwram = host::g_storage.ewram;
uint8_t* const hostIwram = host::g_storage.iwram;

void* hostAddress(uint32_t address, size_t size) { return host::bytes(address, size); }

void dma3Copy32(uint32_t src, uint32_t dst, uint32_t bytes) {
  if (bytes == 0) return;
  // memmove, so overlapping ranges copy correctly; an unmapped source or destination aborts
  // through bytes.
  std::memmove(host::bytes(dst, bytes), host::bytes(src, bytes), bytes);
}

void registerRamReset(uint32_t flags) {
  host::bios().registerRamResets++;
  host::bios().lastRamResetFlags = flags;
}

void stop() {
  host::bios().stops++;
  if (host::bios().onStop) host::bios().onStop();
}

void softReset() {
  host::bios().softResets++;
  // The throw stands in for never returning: tests catch SoftResetCalled.
  throw host::SoftResetCalled{};
}

}  // namespace gba
