// SRAM written by release 1.0.1.0 (data/sram-1.0.1.0.txt): its settings block and its per-game
// table load to the same settings in every later build. The image was made by that build in
// mGBA: a settings block whose global video mode, geometry and frameskip were not the defaults,
// every other setting changed while "Alpha" ran with a mode, geometry, frameskip and keys of its
// own, and the menu closed (which wrote the block and Alpha's record).
#include <cstdio>
#include <sstream>

#include "cartridge.h"
#include "menu_keys.h"

namespace tmb::test {
namespace {

const std::array<uint8_t, 10> kAlphaKeys = {5, 3, 25, 10, 15, 14, 30, 35, 11, 2};
const std::array<uint8_t, 10> kBetaKeys = {45, 5, 25, 10, 41, 42, 44, 43, 11, 2};

Bytes cart() {
  const Bytes mover = readFile(TMB_SAMPLES_DIR "/mover.sna");
  return cartridge({{"Alpha", mover, 0, kAlphaKeys}, {"Beta", mover, 0, kBetaKeys}});
}

// Lines "OFFSET: b0 b1 ..." in hex; every byte not listed is 0xFF, as on a new cartridge.
Bytes readSparseImage(const std::string& path) {
  Bytes sram(harness::kSram64K, 0xFF);
  std::ifstream f(path);
  EXPECT_TRUE(f) << path;
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string at;
    in >> at;
    size_t offset = std::stoul(at, nullptr, 16);
    std::string byte;
    while (in >> byte) {
      EXPECT_LT(offset, sram.size()) << line;
      if (offset >= sram.size()) break;
      sram[offset++] = static_cast<uint8_t>(std::stoul(byte, nullptr, 16));
    }
  }
  return sram;
}

struct Field {
  const char* name;
  uint32_t offset;  // in the GlobalsBlock
  uint8_t value;
};

// What the block holds for every game.
const Field kGlobalSettings[] = {
    {"Pause on menu", 0x80, 1}, {"Throttle", 0x81, 0},       {"Debugger", 0x82, 1},     {"R-Register", 0x85, 3},
    {"Renderer", 0x86, 2},      {"Black & White", 0x9C, 1},  {"Brightness", 0x9D, 2},   {"Fake Scanlines", 0x9E, 1},
    {"Audio", 0xBC, 0},         {"Tape Sound", 0xBE, 0},     {"Tape Start", 0xBF, 1},   {"Virtual Keyboard", 0xCC, 3},
    {"AY on 48K", 0xF3, 1},     {"Show Intro", 0xFB, 0},     {"Disassembler", 0x83, 0},
};

// Video mode, frameskip and the custom geometry (little-endian pairs).
struct GameFields {
  uint8_t videoMode, frameskip;
  std::array<int16_t, 6> geometry;
};
const GameFields kAlphaOwn = {5, 3, {12, -4, 200, 50, 52, 54}};
const GameFields kGlobalFields = {2, 1, {-8, 5, 240, 60, 48, 40}};

void expectSettings(Gba& gba, const GameFields& game, const Bytes& keys) {
  for (const Field& f : kGlobalSettings) EXPECT_EQ(gba.read8(kGlobals + f.offset), f.value) << f.name;
  EXPECT_EQ(gba.read8(kGlobals + 0x9F), game.videoMode) << "Video Mode";
  EXPECT_EQ(gba.read8(kGlobals + 0x84), game.frameskip) << "Frameskip";
  for (uint32_t i = 0; i < 6; ++i)
    EXPECT_EQ(static_cast<int16_t>(gba.read16(kGlobals + 0xA0 + 2 * i)), game.geometry[i]) << "custom geometry " << i;
  EXPECT_EQ(gba.read(kControlMap, 10), keys);
}

TEST(SramFromRelease, LoadsToTheSameSettingsAndRecords) {
  const Bytes image = readSparseImage(TMB_TEST_DATA "/sram-1.0.1.0.txt");
  Gba gba;
  start(gba, cart(), image);
  runToGame(gba);
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(gba.read(kNameBuffer, 5).data()), 5), "Alpha");
  SCOPED_TRACE("Alpha, with its record");
  expectSettings(gba, kAlphaOwn, {30, 31, 32, 33, 34, 35, 36, 37, 38, 39});
  // The first game starts under the menu; its closing writes the settings block back, marked
  // with the block's version where the release left the byte as it found it.
  Bytes marked = image;
  marked[0x0D] = 3;
  marked[kSramResume] = 1;    // Resume: the release's block has no byte for it, its default is on
  marked[kSramAyStereo] = 0;  // AY Stereo: the same, its default Mono
  EXPECT_EQ(gba.sram(), marked) << "loading writes nothing but the block's version, Resume and AY Stereo";

  // Beta has no record: the block's own video mode, geometry and frameskip.
  openMenu(gba);
  enter(gba, kLoadNewRom);
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrontEndMode) == 5; }, 60));
  press(gba, kKeyDown);
  press(gba, kKeyA);
  press(gba, kKeyA);
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrontEndMode) == 2; }, 60));
  closeMenu(gba);
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(gba.read(kNameBuffer, 4).data()), 4), "Beta");
  SCOPED_TRACE("Beta, with the global values");
  expectSettings(gba, kGlobalFields, Bytes(kBetaKeys.begin(), kBetaKeys.end()));
  // Opening the menu over Alpha wrote Resume's record in the room behind the empty SRAM slot;
  // taking Beta from the selector marked it forgotten. Every other byte is as the release left it.
  Bytes now = gba.sram();
  EXPECT_EQ(std::string(now.begin() + 0x8000, now.begin() + 0x800C), "TamberlinDif");
  EXPECT_EQ(now[0x8000 + 220], 2) << "forgotten";
  std::copy(image.begin() + 0x8000, image.begin() + 0xC000, now.begin() + 0x8000);
  EXPECT_EQ(now, marked) << "closing the menu unchanged writes the same bytes and the block's version";
}

}  // namespace
}  // namespace tmb::test
