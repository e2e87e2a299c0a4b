// The instant save against the ROM's own SA-BYTES: the same call runs once
// through the ROM's routine, pulse by pulse to the MIC bit, and once through
// the trap, and both must come back to the caller with the same registers,
// flags, interrupts, stack and memory; the trap hands the front end the
// block the ROM was asked to write. With the build's ROM and, where
// ../shared/roms holds it, the original 48K ROM.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "machine/spectrum_machine.h"
#include "machine/tape/rom_save_trap.h"
#include "machine/tape/tape_deck.h"
#include "machine_fixture.h"
#include "run_until_back.h"
#include "z80/z80_core.h"

namespace tmb {
namespace {

constexpr uint16_t kCaller = 0x8000;  // CALL 0x04C2 / DI / HALT / JR -3
constexpr uint16_t kBack = kCaller + 3;

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

struct After {
  uint32_t A, F, BC, DE, HL, IX, AF_, SP;
  uint8_t iff1;
  std::vector<uint8_t> memory;  // 0x4000-0xFFFF
  bool operator==(const After& o) const {
    return A == o.A && F == o.F && BC == o.BC && DE == o.DE && HL == o.HL && IX == o.IX && AF_ == o.AF_ &&
           SP == o.SP && iff1 == o.iff1 && memory == o.memory;
  }
};

std::ostream& operator<<(std::ostream& os, const After& r) {
  char text[160];
  std::snprintf(text, sizeof text, "A %02X F %02X BC %04X DE %04X HL %04X IX %04X AF' %04X SP %04X IFF1 %02X",
                r.A >> 24, r.F, r.BC >> 16, r.DE >> 16, r.HL >> 16, r.IX >> 16, r.AF_ & 0xFFFF, r.SP, r.iff1);
  return os << text;
}

struct Case {
  const char* name;
  uint8_t flag;
  uint16_t from, length;
};

struct Saved {
  int calls = 0;
  uint8_t flag = 0;
  uint16_t from = 0, length = 0;
};

class RomSaveTrapTest : public test::MachineTest, public ::testing::WithParamInterface<Case> {
 protected:
  void useRom(const std::vector<uint8_t>& rom) {
    MachineTest::SetUp();
    ASSERT_EQ(rom.size(), 16384u);
    std::memcpy(test::z80Memory(), rom.data(), rom.size());
    std::memcpy(test::z80Memory() + 0x10000, rom.data(), 0x100);
  }

  After save(const Case& c, bool trap, Saved& saved) {
    uint8_t* mem = test::z80Memory();
    for (uint32_t i = 0x4000; i < 0x10000; ++i) mem[i] = static_cast<uint8_t>(i * 13 + (i >> 8));
    const uint8_t caller[] = {0xCD, 0xC2, 0x04, 0xF3, 0x76, 0x18, 0xFD};
    std::memcpy(mem + kCaller, caller, sizeof caller);
    mem[0x5C48] = 0x38;  // BORDCR, which the exit routine reads
    Z80Reset(g.z80);
    g.z80.A = static_cast<uint32_t>(c.flag) << 24;
    g.z80.F = 0;
    g.z80.DE = static_cast<uint32_t>(c.length) << 16;
    g.z80.IX = static_cast<uint32_t>(c.from) << 16;
    g.z80.BC = 0x12340000;
    g.z80.HL = 0x56780000;
    g.z80.AF_ = 0x9955;
    g.z80.SP = 0xFF00;
    g.z80.PC = kCaller;
    g.z80.IFF1 = g.z80.IFF2 = kIffEnabled;
    g.z80.IM = 1;
    test::savedBlockHandler = [&saved](uint8_t flag, uint16_t from, uint16_t length) {
      ++saved.calls;
      saved.flag = flag;
      saved.from = from;
      saved.length = length;
    };
    if (trap) {
      tapeEject();
      syncRomTrap();
      EXPECT_EQ(mem[kSaBytes], 0xED) << "the trap is over SA-BYTES";
    }
    frames = test::runUntilPcWithin(kBack, kBack + 3, 3000);
    EXPECT_TRUE(g.z80.PC >= kBack && g.z80.PC <= kBack + 3) << "the save never came back";
    // The trap's own bytes aside, the memory as the ROM's run leaves it.
    std::vector<uint8_t> memory(mem + 0x4000, mem + 0x10000);
    return {g.z80.A, g.z80.F, g.z80.BC, g.z80.DE, g.z80.HL, g.z80.IX, g.z80.AF_, g.z80.SP, g.z80.IFF1, memory};
  }
  int frames = 0;

  void expectTheRomsResult(const std::vector<uint8_t>& rom) {
    const Case& c = GetParam();
    Saved byRom, byTrap;
    useRom(rom);
    const After real = save(c, false, byRom);
    const int romFrames = frames;
    useRom(rom);
    const After trapped = save(c, true, byTrap);
    EXPECT_EQ(trapped, real);
    EXPECT_GT(romFrames, 50) << "the ROM wrote the block pulse by pulse (a pilot of 2 seconds at least)";
    EXPECT_LT(frames, 2) << "the trap saved it at once";
    EXPECT_EQ(byRom.calls, 0);
    ASSERT_EQ(byTrap.calls, 1) << "the block went to the front end once";
    EXPECT_EQ(byTrap.flag, c.flag);
    EXPECT_EQ(byTrap.from, c.from);
    EXPECT_EQ(byTrap.length, c.length);
  }
};

TEST_P(RomSaveTrapTest, TheBuildsRom) { expectTheRomsResult(readFile(TMB_SPECTRUM_ROM)); }

TEST_P(RomSaveTrapTest, TheOriginal48KRom) {
  const std::string rom = TMB_SHARED_ROMS "/48.rom";
  if (!std::filesystem::exists(rom)) GTEST_SKIP() << rom << " is missing: no original ROM to test with";
  expectTheRomsResult(readFile(rom));
}

INSTANTIATE_TEST_SUITE_P(Blocks, RomSaveTrapTest,
                         ::testing::Values(Case{"header", 0x00, 0x6000, 17}, Case{"data", 0xFF, 0x6000, 300},
                                           Case{"empty", 0xFF, 0x6000, 0},
                                           Case{"round_the_top", 0x42, 0xFFF0, 0x20}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tmb
