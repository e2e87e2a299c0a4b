// The tape path's figures: conversion time and size on the cartridge for a standard tape of a
// BASIC loader and 40 KB, and for a turbo tape of the same; their length in Spectrum seconds
// when played; and how fast the edge generator runs on this machine (edges per second), the
// work the cartridge's tape deck does once per edge. Then tapes built to cost: what their
// conversion takes, or how soon it refuses them.
#include <chrono>
#include <cstdio>
#include <variant>
#include <vector>

#include <zlib.h>

#include "core/tape_convert.h"
#include "layout/tape_signal.h"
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

// The conversion alone, of tapes built to cost: the time, and the image or the refusal.
void convertOnly(const char* what, const tapewriter::Bytes& file, const char* name) {
  const auto t0 = Clock::now();
  auto result = tmb::convertTape(tmb::ByteView(file.data(), file.size()), name);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  const auto* image = std::get_if<tmb::Bytes>(&result);
  std::printf("%s: file %zu bytes, %s in %.2f ms\n", what, file.size(),
              image ? ("converted to " + std::to_string(image->size()) + " bytes").c_str()
                    : ("refused (" + std::get<std::string>(result).substr(0, 60) + "...)").c_str(),
              ms);
}

// A TZX of `blocks` CSW blocks, each Z-RLE of `runs` one-sample runs (64 Mi of them pack into
// about 65 KB).
tapewriter::Bytes cswBombs(int blocks, std::size_t runs) {
  std::vector<std::uint8_t> rle(runs, 1);
  uLongf packedSize = compressBound(static_cast<uLong>(rle.size()));
  std::vector<std::uint8_t> packed(packedSize);
  compress2(packed.data(), &packedSize, rle.data(), static_cast<uLong>(rle.size()), 9);
  packed.resize(packedSize);
  tapewriter::Bytes block = {0x18};
  auto le = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) block.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  le(static_cast<std::uint32_t>(10 + packed.size()), 4);
  le(0, 2), le(44100, 3), le(2, 1), le(static_cast<std::uint32_t>(runs), 4);
  block.insert(block.end(), packed.begin(), packed.end());
  tapewriter::Bytes tape = tapewriter::Tzx().bytes();
  for (int i = 0; i < blocks; ++i) tape.insert(tape.end(), block.begin(), block.end());
  return tape;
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

  // Tapes built to cost: each loop over a count the file states is bounded by the bytes it
  // can produce, and what recordings unpack to by the cartridge.
  tapewriter::Bytes oneSymbol = Tzx().generalized({}, {}, {{0, {500, 700}}}, {0}, 0).bytes();
  for (int i = 23; i < 27; ++i) oneSymbol[static_cast<std::size_t>(i)] = 0xFF;  // 4,294,967,295 symbols
  convertOnly("generalized block of one 0-bit symbol, 4,294,967,295 symbols", oneSymbol, "one.tzx");
  Tzx calls;
  for (int i = 0; i < 30000; ++i) calls.call({static_cast<std::int16_t>(30000 - i)});
  for (int i = 0; i < 29999; ++i) calls.text("x");
  calls.tone(100, 1).ret();
  convertOnly("30,000 calls into a subroutine of 30,000 blocks", calls.bytes(), "calls.tzx");
  Tzx callsAndTones;
  for (int i = 0; i < 12000; ++i) callsAndTones.call({static_cast<std::int16_t>(24000 - 2 * i)}).tone(100, 1);
  for (int i = 0; i < 40000; ++i) callsAndTones.text("x");
  callsAndTones.ret();
  convertOnly("12,000 calls, each back to a tone, into a subroutine of 40,000 blocks", callsAndTones.bytes(),
              "tones.tzx");
  convertOnly("20 CSW blocks of 64 Mi runs each (Z-RLE)", cswBombs(20, 64u << 20), "csw.tzx");
  return 0;
}
