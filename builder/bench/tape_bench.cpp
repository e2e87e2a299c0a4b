// The tape path's figures: conversion time and size on the cartridge for a standard tape of a
// BASIC loader and 40 KB, and for a turbo tape of the same; their length in Spectrum seconds
// when played; and how fast the edge generator runs on this machine (edges per second), the
// work the cartridge's tape deck does once per edge.
#include <chrono>
#include <cstdio>
#include <variant>

#include "core/tape_convert.h"
#include "machine/tape_signal.h"
#include "tape_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

tapewriter::Bytes program(std::size_t n) {
  tapewriter::Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 131 + (i >> 7));
  return b;
}

void measure(const char* what, const tapewriter::Bytes& file, const char* name) {
  const auto t0 = Clock::now();
  auto result = tmb::convertTape(tmb::ByteView(file.data(), file.size()), name);
  const auto t1 = Clock::now();
  const auto* image = std::get_if<tmb::Bytes>(&result);
  if (!image) {
    std::printf("%s: refused: %s\n", what, std::get<std::string>(result).c_str());
    return;
  }
  std::uint64_t edges = 0, tstates = 0;
  const int rounds = 20;
  const auto t2 = Clock::now();
  for (int r = 0; r < rounds; ++r) {
    tmb::TapeCursor c{};
    tmb::tapeSeek(c, image->data(), 0);
    for (;;) {
      const tmb::TapeEdge e = tmb::tapeNextEdge(c, image->data());
      ++edges;
      tstates += e.tstates;
      if (e.flags & tmb::kTapeEdgeEnd) break;
    }
  }
  const auto t3 = Clock::now();
  const double convertMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
  const double playS = std::chrono::duration<double>(t3 - t2).count();
  std::printf("%s: file %zu bytes, tape image %zu bytes (%.2f x the file), converted in %.2f ms;\n"
              "  %.1f s of Spectrum time in %llu edges; generator %.1f million edges/s on this host\n",
              what, file.size(), image->size(), static_cast<double>(image->size()) / static_cast<double>(file.size()),
              convertMs, static_cast<double>(tstates) / rounds / 3500000.0,
              static_cast<unsigned long long>(edges / rounds), static_cast<double>(edges) / playS / 1e6);
}

}  // namespace

int main() {
  using namespace tapewriter;
  const Bytes loader = basicLine(10, "CLEAR 32767: LOAD \"\"CODE: RANDOMIZE USR 32768");
  const Bytes code = program(40960);
  const Bytes loaderHeader = romBlock(0, headerBody(0, "loader", static_cast<std::uint16_t>(loader.size()), 10,
                                                    static_cast<std::uint16_t>(loader.size())));
  const Bytes codeHeader = romBlock(0, headerBody(3, "game", 40960, 24576, 32768));
  measure("standard .TAP, BASIC loader + 40 KB",
          tap({loaderHeader, romBlock(0xFF, loader), codeHeader, romBlock(0xFF, code)}), "standard.tap");
  measure("turbo .TZX, BASIC loader + 40 KB at 500/1000 T",
          Tzx()
              .standard(loaderHeader)
              .standard(romBlock(0xFF, loader))
              .turbo(romBlock(0xFF, code), 1500, 450, 450, 500, 1000, 2000, 8, 0)
              .bytes(),
          "turbo.tzx");
  return 0;
}
