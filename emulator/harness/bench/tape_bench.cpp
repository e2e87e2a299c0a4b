// Loading from the tape on the GBA: how fast a turbo block comes in through
// an edge loop of each shape the accelerator knows (samples/tape/shapes),
// as times real time: the tape's seconds (Spectrum frames at 50 a second
// while the block plays) over the GBA's (emulated cycles), and the Spectrum
// frames the GBA runs a second meanwhile.
//
//   tape_bench [SHAPE]
//   tape_bench --profile SHAPE   where the GBA's cycles go while that block loads:
//                                the busiest instruction addresses (addr2line them
//                                against build/gba-cross/tmb_elf.elf)
#include <unistd.h>

#include <algorithm>
#include <map>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "cartridge.h"

namespace {

namespace fs = std::filesystem;
using namespace tmb::test;

constexpr uint32_t kDeckBlock = 0x03007A00 + 0x20;  // the cursor's block
constexpr uint32_t kTurboBlock = 4;                  // program header and data, code header and data
constexpr uint16_t kMark = 0x7FFF;

struct Result {
  bool ok = false;
  double tapeSeconds = 0, gbaSeconds = 0;
};

Result measure(const std::string& tape, bool profile) {
  Result r;
  const fs::path dir = fs::temp_directory_path() / ("tmb-tape-bench-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(TMB_SHIPPED_INI, dir / "TMB.INI");
  const std::string cmd = "cd '" + dir.string() + "' && '" TMB_BINARY "' create --yes '" + tape + "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return r;
  Gba gba;
  start(gba, readFile((dir / "tmb.gba").string()), settingsSram({{kSramShowIntro, 0}, {kSramTapeStart, 1}}));
  runToGame(gba);
  uint64_t frames = 0;
  uint8_t last = gba.read8(kFrameCounter);
  auto runUntil = [&](auto done, int maxFrames) {
    return gba.runUntil(
        [&](Gba& g) {
          const uint8_t now = g.read8(kFrameCounter);
          frames += static_cast<uint8_t>(now - last);
          last = now;
          return done(g);
        },
        maxFrames);
  };
  if (!runUntil([](Gba& g) { return g.read32(kDeckBlock) == kTurboBlock; }, 3000)) return r;
  const uint64_t c0 = gba.cycles(), f0 = frames;
  if (profile) {
    // Cycles by instruction address while the block loads.
    std::map<uint32_t, uint64_t> at, runs;
    uint64_t last = gba.cycles();
    uint32_t pc = gba.pc();
    gba.stepUntil(
        [&](Gba& g) {
          const uint64_t now = g.cycles();
          at[pc] += now - last;
          ++runs[pc];
          last = now;
          pc = g.pc();
          return z80Byte(g, kMark) == 0x5A;
        },
        uint64_t{1} << 40);
    std::vector<std::pair<uint64_t, uint32_t>> byCycles;
    for (const auto& [a, c] : at) byCycles.emplace_back(c, a);
    std::sort(byCycles.rbegin(), byCycles.rend());
    for (size_t i = 0; i < byCycles.size(); ++i)
      std::printf("%08x %8.3f%% %9llu\n", byCycles[i].second, 100.0 * byCycles[i].first / (last - c0),
                  static_cast<unsigned long long>(runs[byCycles[i].second]));
    return r;
  }
  if (!runUntil([](Gba& g) { return z80Byte(g, kMark) == 0x5A; }, 20000)) return r;
  r.ok = true;
  r.tapeSeconds = (frames - f0) / 50.0;
  r.gbaSeconds = (gba.cycles() - c0) / kGbaHz;
  fs::remove_all(dir);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const bool profile = argc > 2 && std::string(argv[1]) == "--profile";
  const std::string only = argc > 1 ? argv[profile ? 2 : 1] : "";
  std::printf("Loading a turbo block of 4,096 bytes from the tape, by the shape of the loader's edge loop:\n");
  std::printf("  %-12s %9s %9s %11s %13s\n", "shape", "tape s", "GBA s", "x real", "frames/s");
  std::string shapes = TMB_LOOP_SHAPES;
  size_t at = 0;
  while (at <= shapes.size()) {
    size_t end = shapes.find(',', at);
    if (end == std::string::npos) end = shapes.size();
    const std::string shape = shapes.substr(at, end - at);
    at = end + 1;
    if (shape.empty() || (!only.empty() && shape != only)) continue;
    const Result r = measure(std::string(TMB_TAPES_DIR) + "/shape_" + shape + ".tzx", profile);
    if (profile) break;
    if (!r.ok) {
      std::printf("  %-12s did not load\n", shape.c_str());
      continue;
    }
    std::printf("  %-12s %9.2f %9.2f %10.2fx %13.1f\n", shape.c_str(), r.tapeSeconds, r.gbaSeconds,
                r.tapeSeconds / r.gbaSeconds, r.tapeSeconds * 50.0 / r.gbaSeconds);
  }
  return 0;
}
