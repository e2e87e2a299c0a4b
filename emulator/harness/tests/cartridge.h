// Cartridges for the tests that run the real image in mGBA: the image as the
// build wrote it, small 48K snapshots made from Z80 code, a directory the
// way the builder appends one, and SRAM with chosen settings.
#ifndef TAMBERLIN_HARNESS_TESTS_CARTRIDGE_H
#define TAMBERLIN_HARNESS_TESTS_CARTRIDGE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "gba_harness.h"

namespace tmb::test {

using Bytes = std::vector<uint8_t>;
using harness::Gba;

// Addresses the outside world sees: the globals block, the Z80 address space.
constexpr uint32_t kGlobals = 0x03000000;
constexpr uint32_t kZ80 = 0x02002200;
constexpr uint32_t kNameBuffer = 0x02012700;
constexpr uint32_t kFrontEndMode = kGlobals + 0x64;
constexpr uint32_t kFrameCounter = kGlobals + 0x8C;
constexpr uint32_t kControlMap = kGlobals + 0x50;
// The front end's own state (frontend/front_end_state.h).
constexpr uint32_t kFrontEndState = 0x020129C0;
constexpr uint32_t kMenuStackTop = kFrontEndState + 0x00;
constexpr uint32_t kMenuSlideStep = kFrontEndState + 0x05;
constexpr uint32_t kSelectorSlideStep = kFrontEndState + 0x16;
constexpr uint32_t kSelectorPage = kFrontEndState + 0x20;
constexpr uint32_t kSelectorRow = kFrontEndState + 0x22;
constexpr uint32_t kIntroCountdown = kFrontEndState + 0x2C;

inline Bytes readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline const Bytes& emulatorImage() {
  static const Bytes image = readFile(TMB_GBA_IMAGE);
  return image;
}

// A 48K .SNA whose RAM holds `code` at 0x8000 and starts there with
// interrupts off, IM 1 and SP at 0xFF00 (PC pushed below it, as the format keeps it).
inline Bytes snapshot(const Bytes& code, uint16_t start = 0x8000) {
  Bytes sna(27 + 49152, 0);
  const uint16_t sp = 0xFEFE;
  sna[23] = sp & 0xFF;
  sna[24] = sp >> 8;
  sna[25] = 1;  // IM 1
  for (size_t i = 0; i < code.size(); ++i) sna[27 + 0x4000 + i] = code[i];
  sna[27 + sp - 0x4000] = start & 0xFF;
  sna[27 + sp - 0x4000 + 1] = start >> 8;
  return sna;
}

// DI; HALT; JR -3: the frame loop runs on, the Z80 does nothing.
const Bytes kHaltedProgram = {0xF3, 0x76, 0x18, 0xFD};
// DI; JP 0: the Spectrum ROM starts up and waits for a key.
const Bytes kRomStartProgram = {0xF3, 0xC3, 0x00, 0x00};

struct Game {
  std::string name;
  Bytes file;
  uint8_t type = 0;  // 0 .SNA, 1 .Z80
  std::array<uint8_t, 10> controls{};
  uint8_t options = 0;  // RomEntry byte 21 (layout/rom_entry.h)
};

// The image, the 32-byte entries, the zero terminator and the files.
inline Bytes cartridge(const std::vector<Game>& games) {
  Bytes out = emulatorImage();
  const size_t end = out.size();
  uint32_t offset = static_cast<uint32_t>(32 * (games.size() + 1));
  Bytes data;
  for (const Game& g : games) {
    Bytes entry(32, 0);
    for (size_t i = 0; i < g.name.size() && i < 15; ++i) entry[i] = static_cast<uint8_t>(g.name[i]);
    for (int i = 0; i < 4; ++i) entry[16 + i] = static_cast<uint8_t>((offset + data.size()) >> (8 * i));
    entry[20] = g.type;
    entry[21] = g.options;
    for (int i = 0; i < 10; ++i) entry[22 + i] = g.controls[i];
    out.insert(out.end(), entry.begin(), entry.end());
    data.insert(data.end(), g.file.begin(), g.file.end());
  }
  out.resize(out.size() + 32, 0);
  out.insert(out.end(), data.begin(), data.end());
  EXPECT_EQ(out.size(), end + offset + data.size());
  return out;
}

// SRAM offset -> value; everything else as the defaults after a first boot.
inline Bytes settingsSram(const std::map<uint32_t, uint8_t>& values = {}) {
  Bytes s(harness::kSram64K, 0xFF);
  const std::string sig = "Tamberlin!!!";
  for (size_t i = 0; i < sig.size(); ++i) s[i] = static_cast<uint8_t>(sig[i]);
  const std::map<uint32_t, uint8_t> defaults = {
      {0x0C, 0},  {0x0E, 0}, {0x0F, 0}, {0x10, 0}, {0x11, 0}, {0x12, 0}, {0x13, 1}, {0x14, 64}, {0x15, 0},
      {0x16, 64}, {0x17, 0}, {0x18, 64}, {0x19, 0}, {0x1A, 0}, {0x1B, 0}, {0x1C, 0}, {0x1D, 1}, {0x1E, 4},
      {0x1F, 0},  {0x20, 0}, {0x21, 0}, {0x22, 1}, {0x23, 0}, {0x24, 0}, {0x25, 1}, {0x26, 0}};
  for (auto [at, v] : defaults) s[at] = v;
  for (auto [at, v] : values) s[at] = v;
  return s;
}

constexpr uint32_t kSramShowIntro = 0x25;
// The Tape menu's Start: 1 plays every tape game's load on the GBA, the cartridge's loaded
// states left aside.
constexpr uint32_t kSramTapeStart = 0x29;
constexpr uint32_t kSramTapeSound = 0x28;
constexpr uint32_t kSramThrottle = 0x22;
constexpr uint32_t kSramVideoMode = 0x0C;
constexpr uint32_t kSramFrameskip = 0x1E;
constexpr uint32_t kSramVersion = 0x0D;
// "Resume" (on by default): a block of version 2 stores it.
constexpr uint32_t kSramResume = 0x2A;
// "AY Stereo" (0 Mono, 1 ABC, 2 ACB): a block of version 3 stores it.
constexpr uint32_t kSramAyStereo = 0x2B;

// The same SRAM with Resume off: for the tests of other things that switch the GBA off and on
// and look at a fresh start, or at every byte of SRAM after the menu has opened.
inline Bytes resumeOff(Bytes sram) {
  sram[kSramVersion] = 2;
  sram[kSramResume] = 0;
  return sram;
}

// The boot is done when the first emulated frame has ended.
inline void waitForBoot(Gba& gba) {
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrameCounter) != 0; }, 60)) << "the boot never finished";
}

inline void start(Gba& gba, Bytes image, Bytes sram) {
  gba.loadImage(std::move(image));
  gba.presetSram(std::move(sram));
  std::string error;
  ASSERT_TRUE(gba.start(&error)) << error;
  waitForBoot(gba);
}

// Starts `cart` as Pogoshell would for the snapshot at `snapshotAddress`, named by `path`.
inline void pogoshellStart(Gba& gba, const Bytes& cart, uint32_t snapshotAddress, const std::string& path) {
  Bytes block(12, 0);
  for (int i = 0; i < 4; ++i) block[i] = static_cast<uint8_t>(snapshotAddress >> (8 * i));
  const uint32_t magic = 0xFAB0BABE;
  for (int i = 0; i < 4; ++i) block[4 + i] = static_cast<uint8_t>(magic >> (8 * i));
  const std::string strings = std::string("/shell/tmb.gba") + '\0' + path + '\0';
  block.insert(block.end(), strings.begin(), strings.end());
  gba.loadImage(cart);
  gba.presetSram(settingsSram({{kSramShowIntro, 0}}));
  gba.pokeBeforeStart(0x0203FBFC, block);
  std::string error;
  ASSERT_TRUE(gba.start(&error)) << error;
  waitForBoot(gba);
}

// From boot to the game running with its keys read: the menu that opens
// over the first game is closed with B.
inline void runToGame(Gba& gba) {
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrontEndMode) == 0 || g.read8(kFrontEndMode) == 2; }, 300));
  for (int i = 0; i < 10 && gba.read8(kFrontEndMode) != 0; ++i) {
    gba.setKeys(harness::kKeyB);
    gba.runFrames(2);
    gba.setKeys(0);
    gba.runUntil([](Gba& g) { return g.read8(kFrontEndMode) == 0 || g.read8(kFrontEndMode) == 2; }, 120);
  }
  ASSERT_EQ(gba.read8(kFrontEndMode), 0);
}

inline uint8_t z80Byte(const Gba& gba, uint16_t address) { return gba.read8(kZ80 + address); }

// Spectrum frames per emulated second over `seconds` of GBA time, counted
// from the frame counter at every GBA frame.
constexpr double kGbaHz = 16777216;  // GBA cycles a second
inline double spectrumFrameRate(Gba& gba, double seconds) {
  const uint64_t from = gba.cycles();
  uint32_t frames = 0;
  uint8_t last = gba.read8(kFrameCounter);
  while (gba.cycles() - from < seconds * kGbaHz) {
    gba.runFrames(1);
    const uint8_t now = gba.read8(kFrameCounter);
    frames += static_cast<uint8_t>(now - last);
    last = now;
  }
  return frames / (static_cast<double>(gba.cycles() - from) / kGbaHz);
}

// The address of Spectrum pixel (x, y) in the display file, and its attribute.
inline uint16_t displayAddress(int x, int y) {
  return static_cast<uint16_t>(0x4000 | (y & 0xC0) << 5 | (y & 7) << 8 | (y & 0x38) << 2 | x >> 3);
}
inline uint16_t attributeAddress(int x, int y) { return static_cast<uint16_t>(0x5800 + (y >> 3) * 32 + (x >> 3)); }

// Zero crossings a second of the left channel, and its loudness.
struct Tone {
  double hz;
  int range;
};
inline Tone measureTone(const std::vector<int16_t>& audio) {
  double mean = 0;
  int lo = 0, hi = 0;
  for (size_t i = 0; i < audio.size(); i += 2) {
    mean += audio[i];
    lo = std::min<int>(lo, audio[i]);
    hi = std::max<int>(hi, audio[i]);
  }
  mean /= static_cast<double>(audio.size() / 2);
  int crossings = 0;
  for (size_t i = 2; i < audio.size(); i += 2) crossings += (audio[i - 2] < mean) != (audio[i] < mean);
  const double seconds = static_cast<double>(audio.size() / 2) / harness::kAudioRate;
  return {crossings / 2 / seconds, hi - lo};
}

}  // namespace tmb::test

#endif  // TAMBERLIN_HARNESS_TESTS_CARTRIDGE_H
