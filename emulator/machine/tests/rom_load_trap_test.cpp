// The instant load against the ROM's own LD-BYTES: the same tape block is
// loaded once through the trap and once by the ROM reading the EAR bit edge by
// edge from the tape deck, and both must leave the same registers, flags and
// memory, for a good block, a wrong flag byte, a bad parity byte, a verify
// that matches and one that does not, and a block shorter than asked for.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "core/tape_convert.h"
#include "machine/paging.h"
#include "machine/tape/rom_load_trap.h"
#include "machine/tape/rom_save_trap.h"
#include "machine/spectrum_machine.h"
#include "machine/tape/tape_deck.h"
#include "machine_fixture.h"
#include "run_until_back.h"
#include "tape_writer.h"
#include "system/image_layout.h"
#include "z80/z80_core.h"

namespace tmb {
namespace {

constexpr uint32_t kTapeAt = 0x02030000;  // the tape image in the twin's EWRAM
constexpr uint16_t kCaller = 0x8000;      // CALL 0x0556 / DI / HALT / JR -3
constexpr uint16_t kBack = kCaller + 3;
constexpr uint16_t kTarget = 0x6000;

std::vector<uint8_t> readFile(const char* path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

struct Registers {
  uint32_t A, F, BC, DE, HL, IX, AF_;
  bool operator==(const Registers& o) const {
    return A == o.A && F == o.F && BC == o.BC && DE == o.DE && HL == o.HL && IX == o.IX && AF_ == o.AF_;
  }
};

std::ostream& operator<<(std::ostream& os, const Registers& r) {
  char text[120];
  std::snprintf(text, sizeof text, "A %02X F %02X BC %04X DE %04X HL %04X IX %04X AF' %04X", r.A >> 24, r.F,
                r.BC >> 16, r.DE >> 16, r.HL >> 16, r.IX >> 16, r.AF_ & 0xFFFF);
  return os << text;
}

struct Case {
  const char* name;
  uint8_t blockFlag;     // the block on the tape
  bool badParity;
  uint8_t flagWanted;    // A at the call
  bool load;             // carry at the call: load, else verify
  uint16_t length;       // DE at the call
  bool memoryDiffers;    // verify against memory that holds other bytes
};

class RomLoadTrapTest : public test::MachineTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    const std::vector<uint8_t> rom = readFile(TMB_SPECTRUM_ROM);
    ASSERT_EQ(rom.size(), 16384u);
    std::memcpy(test::z80Memory(), rom.data(), rom.size());
    std::memcpy(test::z80Memory() + 0x10000, rom.data(), 0x100);
  }

  // A .TAP of one block of 300 bytes, converted by the builder into the
  // cartridge's tape image and inserted.
  std::vector<uint8_t> insertTape(const Case& c) {
    std::vector<uint8_t> data(300);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
    tapewriter::Bytes block = tapewriter::romBlock(c.blockFlag, data);
    if (c.badParity) block.back() ^= 0x10;
    const auto image = convertTape(tapewriter::tap({block}), "t.tap");
    EXPECT_TRUE(std::holds_alternative<Bytes>(image));
    const Bytes& bytes = std::get<Bytes>(image);
    std::memcpy(gba::host::bytes(kTapeAt, bytes.size()), bytes.data(), bytes.size());
    tapeInsert(kTapeAt);
    tapeDeck().typing = kTypingDone;
    return data;
  }

  // The call as a program makes it, run until it has come back.
  Registers load(const Case& c, bool trap, std::vector<uint8_t>& memory) {
    uint8_t* mem = test::z80Memory();
    const uint8_t caller[] = {0xCD, 0x56, 0x05, 0xF3, 0x76, 0x18, 0xFD};
    std::memcpy(mem + kCaller, caller, sizeof caller);
    for (uint32_t i = 0; i < 400; ++i) mem[kTarget + i] = c.memoryDiffers ? 0x55 : memory[i % memory.size()];
    if (!c.memoryDiffers) std::memcpy(mem + kTarget, memory.data(), memory.size());
    Z80Reset(g.z80);
    g.z80.A = static_cast<uint32_t>(c.flagWanted) << 24;
    g.z80.F = c.load ? PackedFlags::C : 0;
    g.z80.DE = static_cast<uint32_t>(c.length) << 16;
    g.z80.IX = static_cast<uint32_t>(kTarget) << 16;
    g.z80.BC = 0x12340000;
    g.z80.AF_ = 0x9955;
    g.z80.SP = 0xFF00;
    g.z80.PC = kCaller;
    g.z80.IFF1 = g.z80.IFF2 = kIffDisabled;
    g.z80.IM = 1;
    mem[0x5C48] = 0x38;  // BORDCR, which the exit routine reads
    if (trap) {
      tapeCover(mem + kLdBytes);
      mem[kLdBytes] = 0xED;
      mem[kLdBytes + 1] = kZ80TrapOpcode;
    } else {
      tapePlay();
    }
    frames = test::runUntilPcWithin(kBack, kBack + 3, 1500);
    EXPECT_TRUE(g.z80.PC >= kBack && g.z80.PC <= kBack + 3) << "the load never came back ";
    memory.assign(mem + kTarget, mem + kTarget + 400);
    return {g.z80.A, g.z80.F, g.z80.BC, g.z80.DE, g.z80.HL, g.z80.IX, g.z80.AF_};
  }
  int frames = 0;
};

TEST_P(RomLoadTrapTest, TheTrapLeavesWhatTheRomLeaves) {
  const Case& c = GetParam();
  std::vector<uint8_t> data = insertTape(c);
  std::vector<uint8_t> byPulses = data;
  const Registers rom = load(c, false, byPulses);
  const int pulseFrames = frames;
  SetUp();
  insertTape(c);
  std::vector<uint8_t> byTrap = data;
  const Registers trapped = load(c, true, byTrap);
  const int trapFrames = frames;
  EXPECT_EQ(trapped, rom);
  EXPECT_EQ(byTrap, byPulses);
  EXPECT_GT(pulseFrames, 50) << "the ROM read the block edge by edge";
  EXPECT_LT(trapFrames, 2) << "the trap loaded it at once";
  // Carry: the ROM's verdict. Asked for fewer bytes, the ROM takes a data
  // byte for the parity.
  const bool good = c.blockFlag == c.flagWanted && !c.badParity && !c.memoryDiffers && c.length == 300;
  EXPECT_EQ((rom.F & PackedFlags::C) != 0, good);
  EXPECT_EQ(tapeDeck().cursor.block, 1u) << "the tape has moved past the block";
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, RomLoadTrapTest,
    ::testing::Values(Case{"good", 0xFF, false, 0xFF, true, 300, false},
                      Case{"wrong_flag", 0x00, false, 0xFF, true, 300, false},
                      Case{"bad_parity", 0xFF, true, 0xFF, true, 300, false},
                      Case{"verify_same", 0xFF, false, 0xFF, false, 300, false},
                      Case{"verify_different", 0xFF, false, 0xFF, false, 300, true},
                      Case{"shorter_than_asked", 0xFF, false, 0xFF, true, 320, false},
                      Case{"longer_than_asked", 0xFF, false, 0xFF, true, 100, false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tmb

namespace tmb {
namespace {

// On a 128 the 16 KB at 0xC000 are the page selected there, wherever it lives: a block
// across 0xC000 goes to RAM below and to that page above, and a verify reads it there.
using PagedLoad = test::MachineTest;

TEST_F(PagedLoad, ABlockAcrossC000LandsInTheMemoryBelowAndInThePageAbove) {
  std::vector<uint8_t> low(0xC000, 0), page(0x4000, 0);
  const LoadMemory memory{low.data(), page.data()};
  std::vector<uint8_t> data(0x100);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i ^ 0xA5);
  const tapewriter::Bytes bytes = tapewriter::romBlock(0xFF, data);
  const LdBytesBlock block{bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 0};
  auto call = [&](bool load) {
    Z80Reset(g.z80);
    g.z80.A = 0xFFu << 24;
    g.z80.F = load ? PackedFlags::C : 0;
    g.z80.DE = 0x100u << 16;
    g.z80.IX = 0xBF80u << 16;
    runLdBytes(g.z80, memory, block, 0x053F);
    return (g.z80.F & PackedFlags::C) != 0;
  };
  ASSERT_TRUE(call(true)) << "loaded";
  EXPECT_TRUE(std::equal(data.begin(), data.begin() + 0x80, low.begin() + 0xBF80));
  EXPECT_TRUE(std::equal(data.begin() + 0x80, data.end(), page.begin()));
  EXPECT_TRUE(call(false)) << "verified against the same bytes";
  page[0x10] ^= 1;
  EXPECT_FALSE(call(false)) << "a verify reads the page";
}

}  // namespace
}  // namespace tmb

namespace tmb {
namespace {

// A 128 tape game whose program pages ROM 0 in and the 48K ROM back gets the ROM as it came:
// the trap is back over LD-BYTES by the next frame end, over SA-BYTES at once (128 BASIC's
// SAVE calls it right after the switch). The 48K's ROM copy is left alone.
TEST_F(PagedLoad, TheTrapComesBackAfterA128SwitchesToRom0AndBack) {
  const std::vector<uint8_t> rom48 = readFile(TMB_SPECTRUM_ROM);
  ASSERT_EQ(rom48.size(), 16384u);
  std::vector<uint8_t>& cartridge = gba::host::regions().rom;
  cartridge = rom48;
  cartridge.resize(2 * kSpectrumRomSize, 0x80);  // ROM 0
  ImageLayout layout{};
  layout.spectrumRom = gba::ROM_BASE;
  setImageLayout(layout);
  std::memcpy(test::z80Memory(), rom48.data(), rom48.size());
  const tapewriter::Bytes tap = tapewriter::tap({tapewriter::romBlock(0xFF, {1, 2, 3})});
  const Bytes image = std::get<Bytes>(convertTape(tap, "t.tap"));
  std::memcpy(gba::host::bytes(kTapeAt, image.size()), image.data(), image.size());

  uint8_t* mem = test::z80Memory();
  auto trapped = [&] { return mem[kLdBytes] == 0xED && mem[kLdBytes + 1] == kZ80TrapOpcode; };
  setMachine(kMachine128, kPaging48Mode);
  tapeInsert(kTapeAt);
  tapeCover(mem + kLdBytes);
  mem[kLdBytes] = 0xED;
  mem[kLdBytes + 1] = kZ80TrapOpcode;

  writePagingPort(0x00);  // ROM 0
  EXPECT_EQ(mem[kLdBytes], 0x80);
  tapeFrameEnd();
  EXPECT_EQ(mem[kLdBytes], 0x80) << "ROM 0 has no LD-BYTES to trap";
  writePagingPort(kPaging48Mode);
  EXPECT_FALSE(trapped()) << "the 48K ROM as it came";
  if (saBytesCoverable(rom48.data())) {
    EXPECT_EQ(mem[kSaBytes], 0xED) << "SA-BYTES trapped at once";
    EXPECT_EQ(mem[kSaBytes + 1], kZ80TrapOpcode);
  }
  tapeFrameEnd();
  EXPECT_TRUE(trapped());
}

}  // namespace
}  // namespace tmb
