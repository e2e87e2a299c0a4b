// A Spectrum 128's saved states in mGBA: the GBA cycles a save and a load
// take in slot 1 and in SRAM, from the menu, and the packed size of our 128
// programs' states. Counted from the save's (load's) entry to the call that
// follows it, with the addresses from the image's symbols. Figures only.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "menu_keys.h"
#include "elf_symbol.h"

namespace tmb::test {
namespace {

constexpr uint32_t kPool = 0x0202C000;
constexpr uint32_t kSram = 0x0E000000;
constexpr uint32_t kPackedSize = 236;

uint32_t symbol(const std::string& prefix) { return elfSymbol(TMB_GBA_ELF, prefix); }

// The core reports the pc two Thumb instructions ahead.
bool at(Gba& gba, uint32_t function) { return gba.pc() - function <= 4; }

// Presses A on `row` and counts the cycles from `from` being entered to `to`.
uint64_t timedEnter(Gba& gba, uint32_t row, uint32_t from, uint32_t to) {
  for (int i = 0; i < 12 && currentRow(gba) != row; ++i) press(gba, currentRow(gba) < row ? kKeyDown : kKeyUp);
  gba.setKeys(kKeyA);
  if (!gba.stepUntil([from](Gba& g) { return at(g, from); }, 20'000'000)) return 0;
  const uint64_t start = gba.cycles();
  if (!gba.stepUntil([to](Gba& g) { return at(g, to); }, 100'000'000)) return 0;
  const uint64_t cycles = gba.cycles() - start;
  gba.setKeys(0);
  frameEnds(gba);
  return cycles;
}

uint32_t read32(Gba& gba, uint32_t address) {
  const Bytes b = gba.read(address, 4);
  return b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24;
}

void measure(const char* name) {
  const uint32_t save = symbol("tmb::saveState("), saved = symbol("tmb::drawStatusLine(");
  const uint32_t load = symbol("tmb::loadState("), loaded = symbol("tmb::syncRomTrap(");
  const Bytes program = readFile(std::string(TMB_HARNESS_PROGRAMS) + "/" + name + ".bin");
  Bytes image = cartridge({Game{"Bench", snapshot(program)}});
  image[emulatorImage().size() + 21] |= 0x80;  // RomEntry byte 21, bit 7: a Spectrum 128
  Gba gba;
  start(gba, std::move(image), settingsSram({{kSramShowIntro, 0}, {0x21, 1}}));
  runToGame(gba);
  gba.runFrames(100);
  openMenu(gba);
  enter(gba, kSave);
  enter(gba, 0);  // "Snapshot"
  const uint64_t saveSlot = timedEnter(gba, 0, save, saved);
  const uint32_t size = read32(gba, kPool + kPackedSize);
  press(gba, kKeyB);
  enter(gba, 1);  // "SRAM"
  const uint64_t saveSram = timedEnter(gba, 0, save, saved);
  press(gba, kKeyB);
  press(gba, kKeyB);
  enter(gba, kLoad);
  enter(gba, 0);
  const uint64_t loadSlot = timedEnter(gba, 0, load, loaded);
  press(gba, kKeyB);
  enter(gba, 1);
  const uint64_t loadSram = timedEnter(gba, 0, load, loaded);
  std::printf("  %-10s %9u %11llu %11llu %11llu %11llu\n", name, read32(gba, kSram + 0x100 + kPackedSize) == size ? size : 0,
              static_cast<unsigned long long>(saveSlot), static_cast<unsigned long long>(loadSlot),
              static_cast<unsigned long long>(saveSram), static_cast<unsigned long long>(loadSram));
}

}  // namespace
}  // namespace tmb::test

int main() {
  std::printf("A Spectrum 128's state: packed bytes (of 131,072 in the pages), GBA cycles from the menu\n");
  std::printf("  %-10s %9s %11s %11s %11s %11s\n", "program", "bytes", "save slot1", "load slot1", "save SRAM",
              "load SRAM");
  tmb::test::measure("music128");
  tmb::test::measure("paging128");
  return 0;
}
