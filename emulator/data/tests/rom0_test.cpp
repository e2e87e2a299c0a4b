// Our ROM 0 on an independent Z80 (libz80ex) in a minimal Spectrum 128
// memory: from reset it must page ROM 1 in with paging left unlocked and
// enter ROM 1 at its start. And the image carries ROM 1 and then ROM 0.
#include <gtest/gtest.h>
#include <z80ex/z80ex.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ROM 0 or 1 at 0x0000 as port 0x7FFD's bit 4 says; 48 KB of RAM above.
struct Machine128 {
  std::vector<uint8_t> rom0, rom1 = std::vector<uint8_t>(0x4000, 0x76);  // ROM 1: HALTs
  std::vector<uint8_t> ram = std::vector<uint8_t>(0xC000, 0);
  int paging = 0;  // the last value written to 0x7FFD
  int pagingWrites = 0;
  bool rom1Paged() const { return paging & 0x10; }
};

Z80EX_BYTE readMemory(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* data) {
  auto* m = static_cast<Machine128*>(data);
  if (address < 0x4000) return (m->rom1Paged() ? m->rom1 : m->rom0)[address];
  return m->ram[address - 0x4000];
}
void writeMemory(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* data) {
  if (address >= 0x4000) static_cast<Machine128*>(data)->ram[address - 0x4000] = value;
}
Z80EX_BYTE readPort(Z80EX_CONTEXT*, Z80EX_WORD, void*) { return 0xFF; }
void writePort(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE value, void* data) {
  auto* m = static_cast<Machine128*>(data);
  if ((port & 0x8002) == 0) {  // the 128's decoding of 0x7FFD
    m->paging = value;
    ++m->pagingWrites;
  }
}
Z80EX_BYTE readInterruptVector(Z80EX_CONTEXT*, void*) { return 0xFF; }

TEST(Rom0, StartsFortyEightKBasicInRomOneWithPagingUnlocked) {
  Machine128 m;
  m.rom0 = readFile(TMB_OWN_ROM0);
  ASSERT_EQ(m.rom0.size(), 16384u);
  Z80EX_CONTEXT* cpu = z80ex_create(readMemory, &m, writeMemory, &m, readPort, &m, writePort, &m,
                                    readInterruptVector, &m);
  int steps = 0;
  while (!(m.rom1Paged() && z80ex_get_reg(cpu, regPC) == 0) && steps < 10000) {
    z80ex_step(cpu);
    ++steps;
  }
  EXPECT_LT(steps, 10000) << "never reached ROM 1's start";
  EXPECT_EQ(m.pagingWrites, 1);
  EXPECT_EQ(m.paging, 0x10) << "ROM 1, RAM page 0 at 0xC000, the normal screen, paging not locked";
  EXPECT_EQ(z80ex_get_reg(cpu, regIFF1), 0) << "interrupts stay off until ROM 1 sets up";
  z80ex_destroy(cpu);
}

TEST(Rom0, InterruptAndNmiEntriesReturn) {
  const std::vector<uint8_t> rom0 = readFile(TMB_OWN_ROM0);
  ASSERT_EQ(rom0.size(), 16384u);
  EXPECT_EQ(rom0[0x38], 0xFB);  // EI
  EXPECT_EQ(rom0[0x39], 0xC9);  // RET
  EXPECT_EQ(rom0[0x66], 0xED);  // RETN
  EXPECT_EQ(rom0[0x67], 0x45);
}

TEST(Rom0, ImageCarriesRomOneThenRomZero) {
  const std::vector<uint8_t> image = readFile(TMB_GBA_IMAGE);
  const std::vector<uint8_t> rom1 = readFile(TMB_SPECTRUM_ROM), rom0 = readFile(TMB_SPECTRUM_ROM0);
  ASSERT_EQ(rom1.size(), 16384u);
  ASSERT_EQ(rom0.size(), 16384u);
  const auto at = std::search(image.begin(), image.end(), rom1.begin(), rom1.end());
  ASSERT_NE(at, image.end()) << "ROM 1 is not in the image";
  ASSERT_GE(image.end() - at, 32768);
  EXPECT_TRUE(std::equal(rom0.begin(), rom0.end(), at + 16384)) << "ROM 0 does not follow ROM 1";
}

}  // namespace
