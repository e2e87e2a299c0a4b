// A tape game's start in mGBA: the GBA time from the game being chosen (loadCurrentGame
// entered) to the end of its first Spectrum frame, started from the state the builder loaded and
// started from its tape; and how long the program then takes to run from the tape. The
// cartridges come from `tmb create`. Figures only.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "cartridge.h"
#include "elf_symbol.h"

namespace tmb::test {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t kMultiMark = 0x9000;  // multiload.tap: 1 once its program runs

uint32_t symbol(const std::string& prefix) { return elfSymbol(TMB_GBA_ELF, prefix); }

Bytes cartridgeOf(const std::string& file) {
  const fs::path dir = fs::temp_directory_path() / ("tmb-tape-start-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(TMB_SHIPPED_INI, dir / "TMB.INI");
  const std::string cmd = "cd '" + dir.string() + "' && '" TMB_BINARY "' create --yes '" + file + "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) {
    std::fprintf(stderr, "tmb create failed for %s\n", file.c_str());
    std::exit(1);
  }
  Bytes cart = readFile((dir / "tmb.gba").string());
  fs::remove_all(dir);
  return cart;
}

// GBA seconds from loadCurrentGame's entry at the boot to the end of the game's first frame.
double toFirstFrame(const Bytes& cart, bool fromTheTape, Gba& gba) {
  gba.loadImage(cart);
  gba.presetSram(settingsSram({{kSramShowIntro, 0}, {kSramTapeStart, fromTheTape ? 1 : 0}}));
  std::string error;
  if (!gba.start(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  const uint32_t chosen = symbol("tmb::loadCurrentGame(");
  if (!gba.stepUntil([chosen](Gba& g) { return g.pc() - chosen <= 4; }, 50'000'000)) return -1;
  const uint64_t from = gba.cycles();
  if (!gba.stepUntil([](Gba& g) { return g.read8(kFrameCounter) != 0; }, 50'000'000)) return -1;
  return static_cast<double>(gba.cycles() - from) / 16'777'216.0;
}

}  // namespace
}  // namespace tmb::test

int main() {
  using namespace tmb::test;
  const Bytes tape = cartridgeOf(TMB_TAPES_DIR "/multiload.tap");
  const Bytes sna = cartridgeOf(TMB_SAMPLES_DIR "/mover.sna");
  Gba loaded, fromTape, snapshot;
  const double fromState = toFirstFrame(tape, false, loaded);
  const double reset = toFirstFrame(tape, true, fromTape);
  const double snaStart = toFirstFrame(sna, false, snapshot);
  std::printf("From choosing a game to its first frame (GBA seconds): multiload.tap loaded %.4f s, "
              "from its tape %.4f s (then LOAD \"\"), a .SNA %.4f s\n",
              fromState, reset, snaStart);
  std::printf("multiload.tap's program runs: %s in the first frame when loaded; ",
              z80Byte(loaded, kMultiMark) == 1 ? "yes" : "no");
  const uint64_t start = fromTape.cycles();
  const bool ran = fromTape.runUntil([](Gba& g) { return z80Byte(g, kMultiMark) == 1; }, 60 * 120);
  std::printf("from the tape after %.2f GBA s%s\n", static_cast<double>(fromTape.cycles() - start) / 16'777'216.0,
              ran ? "" : " (not within two minutes)");
  return 0;
}
