// The builder's load of tapes on the host: how much faster than a Spectrum it loads (Spectrum
// time from the reset to the end of the load over the wall time), for our sample tapes and for
// two three-minute tapes: one the ROM trap reads at once, one the ROM's own loader reads edge by
// edge (its blocks' timings are just outside what the trap takes). And what 300 such tapes cost
// on one core. Figures only.
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>

#include "core/tape_convert.h"
#include "preload/tape_preload.h"
#include "tape_writer.h"

namespace {

using tmb::Bytes;

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

Bytes imageOf(const Bytes& file, const std::string& name) {
  auto image = tmb::convertTape(tmb::ByteView(file.data(), file.size()), name);
  if (auto* problem = std::get_if<std::string>(&image)) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), problem->c_str());
    std::exit(1);
  }
  return std::get<Bytes>(image);
}

Bytes code(std::size_t n, unsigned seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 131 + seed) ^ (i >> 5));
  return b;
}

// BASIC that loads two CODE blocks and waits; the blocks at the ROM's timings or at
// zero 1,000 / one 2,000 T-states, which the ROM's loader reads but the trap does not take.
Bytes threeMinutes(bool edgeByEdge) {
  using namespace tapewriter;
  const Bytes program = basicLine(10, "CLEAR 32767: LOAD \"\"CODE: LOAD \"\"CODE: PAUSE 0");
  const std::size_t n = edgeByEdge ? 13000 : 15000;
  Tzx tzx;
  tzx.standard(romBlock(0, headerBody(0, "bench", static_cast<std::uint16_t>(program.size()), 10,
                                      static_cast<std::uint16_t>(program.size()))))
      .standard(romBlock(0xFF, program));
  for (unsigned part = 0; part < 2; ++part) {
    const Bytes body = code(n, part);
    tzx.standard(romBlock(0, headerBody(3, "part", static_cast<std::uint16_t>(n), part ? 49152 : 32768, 32768)));
    if (edgeByEdge) {
      tzx.turbo(romBlock(0xFF, body), 2168, 667, 735, 1000, 2000, 3223, 8, 1000);
    } else {
      tzx.standard(romBlock(0xFF, body));
    }
  }
  return tzx.bytes();
}

struct Figures {
  tmb::preload::Outcome outcome;
  double seconds;  // processor time: the machine may be shared
};

double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

Figures load(const Bytes& image, const Bytes& tape) {
  tmb::preload::Request r;
  r.image = image.data();
  r.imageSize = image.size();
  r.tape = tape.data();
  r.tapeSize = tape.size();
  r.tapeOffset = 0x40;
  const double t0 = cpuSeconds();
  Figures f{tmb::preload::loadTape(r), 0};
  f.seconds = cpuSeconds() - t0;
  return f;
}

void report(const char* name, const Figures& f) {
  const double spectrum = f.outcome.frames / 50.0;
  std::printf("%-22s %s, %u of %u blocks, %6.1f s of tape, %6.1f Spectrum s in %7.1f ms: %6.0f x real time\n", name,
              f.outcome.loaded ? "loaded    " : "not loaded", f.outcome.lastBlock, f.outcome.blockCount,
              f.outcome.readingMs / 1000.0, spectrum, f.seconds * 1000, spectrum / f.seconds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: preload_bench TMB.GBA TAPES_DIR\n");
    return 2;
  }
  const Bytes image = readFile(argv[1]);
  const std::string dir = argv[2];
  std::printf("Host load of each tape (reset, LOAD \"\", the tape played until it stops):\n");
  for (const char* name : {"tapedemo.tzx", "multiload.tap", "multiturbo.tzx", "allblocks.tzx", "music128plain.tap"}) {
    const Bytes tape = imageOf(readFile(dir + "/" + name), name);
    report(name, load(image, tape));
  }
  const Bytes fast = imageOf(threeMinutes(false), "fast.tzx");
  const Bytes edges = imageOf(threeMinutes(true), "edges.tzx");
  report("3 min, ROM trap", load(image, fast));
  report("3 min, edge by edge", load(image, edges));

  // 300 tapes of three minutes on one core: every one through the ROM trap, and (measured on
  // 20, the rest in proportion) every one edge by edge.
  auto batch = [&](const Bytes& tape, int count) {
    const double t0 = cpuSeconds();
    for (int i = 0; i < count; ++i) load(image, tape);
    return cpuSeconds() - t0;
  };
  const double trapped = batch(fast, 300);
  const double edged = batch(edges, 20) * 300 / 20;
  std::printf("300 tapes of 3 min on one core (processor time): %.1f s through the ROM trap, %.1f s edge by edge "
              "(from 20 loads)\n",
              trapped, edged);
  return 0;
}
