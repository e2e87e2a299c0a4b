#include "frontend/tape_game.h"

#include "frontend/state_slots.h"
#include "input/button_actions.h"

#include "layout/tape_image.h"
#include "machine/paging.h"
#include "machine/port_writes.h"
#include "machine/tape/rom_load_trap.h"
#include "machine/screen.h"
#include "machine/tape/tape_deck.h"
#include "system/globals.h"
#include "system/memory_map.h"
#include "z80/z80.h"

namespace tmb {

namespace {

// The tape's machine in 48 mode: the 48K ROM in place (with the trap), and
// on a 128 paging unlocked; the sound chip as the machine (or AY on 48K)
// says.
void becomeMachine(uint8_t machine) {
  setMachine(machine, kPaging48Mode);
  updateAyActive(true);
}

void becomeA48K() { becomeMachine(kMachine48); }

// All RAM cleared, every page of a 128's.
void clearRam() {
  uint32_t* ram = gba::at<uint32_t>(kZ80Memory + 0x4000);
  for (uint32_t i = 0; i < 0x8000 / 4; ++i) ram[i] = 0;  // pages 5 and 2
  clearPagesOutsideTheView();
}

}  // namespace

void startTapeGame(uint32_t image, uint8_t machine) {
  GlobalsBlock& g = globals();
  // The Z80 after a reset: interrupts off, mode 0, PC 0; the ROM sets up
  // the rest. The RAM starts cleared, so the ROM's FRAMES counter tells when
  // it is ready for the keys.
  machine = machine == kMachine128 ? kMachine128 : kMachine48;
  becomeMachine(machine);
  Z80Reset(g.z80);
  g.z80.tStateCounter = kTStatesPerLinePair;  // the frame's first pair
  g.z80.IFF1 = kIffDisabled;
  g.z80.IFF2 = kIffDisabled;
  g.z80.SP = 0xFFFF;
  clearRam();
  screenMemoryChanged();
  for (uint8_t& row : g.keyboardRows) row = 0xFF;
  g.kempston = 0;
  tapeInsert(image);
  syncRomTrap();
}

uint32_t tapeLoadedState(uint32_t image, uint32_t* length) {
  const uint8_t* p = gba::at<const uint8_t>(image);
  if (!isTapeImage(p)) return 0;
  const uint32_t at = readLe32(p + offsetof(TapeImageHeader, loaded));
  const uint32_t size = readLe32(p + offsetof(TapeImageHeader, loadedLength));
  // Behind the tape's own bytes, never inside them, and within the cartridge.
  if (at == 0 || size == 0 || at < readLe32(p + offsetof(TapeImageHeader, length))) return 0;
  constexpr uint32_t kCartridgeEnd = gba::ROM_BASE + gba::ROM_SIZE;
  if (image >= kCartridgeEnd || at > kCartridgeEnd - image || size > kCartridgeEnd - image - at) return 0;
  if (length) *length = size;
  return image + at;
}

bool startLoadedTape(uint32_t image) {
  uint32_t length = 0;
  const uint32_t state = tapeLoadedState(image, &length);
  if (state == 0) return false;
  GlobalsBlock& g = globals();
  uint8_t map[sizeof g.controlMap];
  char name[kNameBufferSize];
  char* shown = gba::at<char>(kNameBuffer);
  for (uint32_t i = 0; i < sizeof map; ++i) map[i] = g.controlMap[i];
  for (uint32_t i = 0; i < kNameBufferSize; ++i) name[i] = shown[i];
  if (!loadStateAt(state, length)) return false;
  for (uint32_t i = 0; i < sizeof map; ++i) g.controlMap[i] = map[i];
  for (uint32_t i = 0; i < kNameBufferSize; ++i) shown[i] = name[i];
  for (uint8_t& row : g.keyboardRows) row = 0xFF;
  g.kempston = 0;
  applyControlMap();
  return true;
}

void ejectTape() {
  tapeEject();
  syncRomTrap();
}

void showTapePreview(uint32_t image) {
  ejectTape();
  becomeA48K();
  GlobalsBlock& g = globals();
  Z80Reset(g.z80);
  g.z80.tStateCounter = kTStatesPerLinePair;  // the frame's first pair
  g.z80.IFF1 = kIffDisabled;
  g.z80.IFF2 = kIffDisabled;
  uint8_t* mem = gba::at<uint8_t>(kZ80Memory);
  // DI / HALT / JR -3 in the printer buffer.
  constexpr uint32_t kWait = 0x5B00;
  const uint8_t wait[] = {0xF3, 0x76, 0x18, 0xFD};
  for (uint32_t i = 0; i < sizeof wait; ++i) mem[kWait + i] = wait[i];
  g.z80.PC = kWait;
  g.z80.SP = 0xFF00;
  const uint32_t screen = tapeLoadingScreen(image);
  constexpr uint32_t kPixels = 6144;
  const uint8_t* from = screen ? gba::at<const uint8_t>(screen) : nullptr;
  for (uint32_t i = 0; i < kTapeScreenSize; ++i) {
    mem[0x4000 + i] = from ? from[i] : (i < kPixels ? 0x00 : 0x38);  // black ink on white paper
  }
  screenMemoryChanged();
}

uint32_t tapeLoadingScreen(uint32_t image) {
  const uint8_t* p = gba::at<const uint8_t>(image);
  if (!isTapeImage(p)) return 0;
  const uint32_t screen = readLe32(p + 16);
  return screen == 0 ? 0 : image + screen;
}

}  // namespace tmb
