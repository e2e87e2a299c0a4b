// The builder's load of a tape on the host, with the real emulator image and
// our sample tapes: where it stops, what it says, the state it keeps (which
// the cartridge's own start reads back), a multi-load program that loads its
// next level from the rest of the tape, and the 128's ports seen from a 48K.
#include "preload/tape_preload.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>

#include "core/tape_convert.h"
#include "frontend/packed_state.h"
#include "frontend/tape_game.h"
#include "gba/host/host_twin.h"
#include "layout/tape_image.h"
#include "machine/paging.h"
#include "machine/tape/tape_deck.h"
#include "system/globals.h"
#include "system/memory_map.h"

namespace tmb {
namespace {

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> tapeImage(const std::string& name) {
  const auto file = readFile(std::string(TMB_TAPES_DIR) + "/" + name);
  auto image = convertTape(file, name);
  if (auto* problem = std::get_if<std::string>(&image)) ADD_FAILURE() << name << ": " << *problem;
  return std::get<Bytes>(image);
}

// multiload.tap: 1 at 0x9000 once the program runs, 2 once level 2 came in.
constexpr uint16_t kMultiMark = 0x9000;
constexpr uint32_t kTapeOffset = 0x1234;  // an odd place: the state is found by the image's own words

class TapePreloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    image = readFile(TMB_GBA_IMAGE);
    ASSERT_GT(image.size(), 0x10000u);
  }
  preload::Outcome load(const std::vector<uint8_t>& tape, bool on128 = false, uint32_t offset = kTapeOffset) {
    preload::Request r;
    r.image = image.data();
    r.imageSize = image.size();
    r.tape = tape.data();
    r.tapeSize = tape.size();
    r.tapeOffset = offset;
    r.on128 = on128;
    r.progress = [this](uint32_t ms) { progressCalls.push_back(ms); };
    return preload::loadTape(r);
  }
  // The tape with its state behind it, where the load put it in the twin's cartridge.
  uint32_t placeWithState(const std::vector<uint8_t>& tape, const std::vector<uint8_t>& state) {
    std::vector<uint8_t>& rom = gba::host::regions().rom;
    const size_t at = image.size() + kTapeOffset;
    std::vector<uint8_t> both = tape;
    const uint32_t stateAt = static_cast<uint32_t>(both.size());
    both.insert(both.end(), state.begin(), state.end());
    for (int i = 0; i < 4; ++i) {
      both[24 + i] = static_cast<uint8_t>(stateAt >> (8 * i));
      both[28 + i] = static_cast<uint8_t>(state.size() >> (8 * i));
    }
    if (rom.size() < at + both.size()) rom.resize(at + both.size());
    std::memcpy(rom.data() + at, both.data(), both.size());
    return gba::ROM_BASE + static_cast<uint32_t>(at);
  }
  uint8_t z80Byte(uint32_t address) { return *gba::host::bytes(z80ByteAddress(address), 1); }
  // Runs the machine on until `done` or `frames` frames have passed.
  bool runUntil(bool (*done)(), int frames) {
    static int left;
    static bool (*check)();
    left = frames;
    check = done;
    preload::runMachine([] { return !check() && --left > 0; });
    return done();
  }
  std::vector<uint8_t> image;
  std::vector<uint32_t> progressCalls;
};

TEST_F(TapePreloadTest, AMultiLoadTapeLoadsItsFirstPartAndTheStateStartsThereAndLoadsTheNextLevelFromTheTape) {
  const auto tape = tapeImage("multiload.tap");
  const preload::Outcome o = load(tape);
  EXPECT_EQ(o.ending, preload::Ending::kNotReading) << "the program waits before its next level";
  ASSERT_TRUE(o.loaded);
  EXPECT_EQ(o.firstBlock, 1u);
  EXPECT_LT(o.lastBlock, o.blockCount) << "the next level's blocks stay on the tape";
  EXPECT_GT(o.readingMs, 1000u);
  EXPECT_GE(o.tapeMs, 1900u) << "two seconds without reading stop the tape";
  EXPECT_FALSE(o.wrote128Ports);
  EXPECT_FALSE(progressCalls.empty());
  ASSERT_EQ(o.state.size(), 49352u) << "a 48K SavedState with its tape part";

  // The cartridge's start of the game from that state, as the GBA does it.
  const uint32_t at = placeWithState(tape, o.state);
  globals().machine = kMachine128;  // whatever ran before
  ASSERT_TRUE(startLoadedTape(at));
  EXPECT_EQ(globals().machine, kMachine48);
  EXPECT_EQ(tapeDeck().image, at) << "the state names its tape by its place";
  EXPECT_EQ(tapeDeck().playing, 0);
  EXPECT_EQ(z80Byte(kMultiMark), 1) << "the program runs";
  ASSERT_TRUE(runUntil([] { return *gba::host::bytes(z80ByteAddress(kMultiMark), 1) != 1; }, 50 * 20));
  EXPECT_EQ(z80Byte(kMultiMark), 2) << "level 2 came from the rest of the tape";
  EXPECT_EQ(z80Byte(kMultiMark + 1), 0) << "with the tape's bytes";
}

TEST_F(TapePreloadTest, AStateIsRefusedWhenTheImageCarriesNoneOrABrokenOne) {
  const auto tape = tapeImage("multiload.tap");
  const preload::Outcome o = load(tape);
  ASSERT_TRUE(o.loaded);
  EXPECT_EQ(tapeLoadedState(placeWithState(tape, {})), 0u) << "no state";
  std::vector<uint8_t> broken = o.state;
  broken[0] ^= 0xFF;  // the signature
  EXPECT_FALSE(startLoadedTape(placeWithState(tape, broken)));
}

TEST_F(TapePreloadTest, A128ProgramOnA48KIsSeenWritingThe128sPortsAndLoadsOnThe128IntoAPackedState) {
  const auto tape = tapeImage("music128plain.tap");
  const preload::Outcome on48 = load(tape);
  EXPECT_TRUE(on48.wrote128Ports);
  const preload::Outcome on128 = load(tape, true);
  EXPECT_FALSE(on128.wrote128Ports) << "only a 48K's writes count";
  ASSERT_TRUE(on128.loaded);
  ASSERT_GT(on128.state.size(), kPackedPagesOffset);
  EXPECT_EQ(std::string(on128.state.begin(), on128.state.begin() + 12), "Tamberlin128");
  const uint32_t at = placeWithState(tape, on128.state);
  globals().machine = kMachine48;
  ASSERT_TRUE(startLoadedTape(at));
  EXPECT_EQ(globals().machine, kMachine128);

  const preload::Outcome plain48 = load(tapeImage("multiload.tap"));
  EXPECT_FALSE(plain48.wrote128Ports) << "a 48K program's OUTs to 0xFE are no 128 ports";
}

TEST_F(TapePreloadTest, AnImageWithoutItsRomsRecordIsNotLoaded) {
  const auto tape = tapeImage("multiload.tap");
  image[0xC8] = 'X';
  const preload::Outcome o = load(tape);
  EXPECT_EQ(o.ending, preload::Ending::kNoImage);
  EXPECT_FALSE(o.loaded);
}

}  // namespace
}  // namespace tmb
