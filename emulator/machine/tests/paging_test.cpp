// The 128's memory through the real core: OUTs to the paging port move the
// pages at 0xC000, the ROM and the shown screen, and the lock holds.
#include "machine/paging.h"

#include <vector>

#include "gba/host/host_twin.h"
#include "machine/port_writes.h"
#include "machine/spectrum_run.h"
#include "machine_fixture.h"
#include "system/image_layout.h"

namespace tmb {
namespace {

constexpr uint32_t kRoms = 0x08000000;  // the two ROMs: the twin's whole cartridge

class PagingTest : public test::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    Z80Reset(g.z80);
    gba::host::regions().rom.assign(2 * kSpectrumRomSize, 0);
    uint8_t* roms = gba::host::bytes(kRoms, 2 * kSpectrumRomSize);
    std::memset(roms, 0x48, kSpectrumRomSize);                     // the 48K ROM
    std::memset(roms + kSpectrumRomSize, 0x80, kSpectrumRomSize);  // ROM 0
    ImageLayout layout{};
    layout.spectrumRom = kRoms;
    setImageLayout(layout);
    setMachine(kMachine128, 0);
    // Each page's first and last byte say which page it is.
    for (uint8_t page = 0; page < 8; ++page) {
      uint8_t* p = gba::host::bytes(pageAddress(page), kPageSize);
      p[0] = p[kPageSize - 1] = static_cast<uint8_t>(0xA0 + page);
    }
  }
  // Runs OUT (C),A with BC = 0x7FFD for each value, then HALT, in one frame.
  void out(std::vector<uint8_t> values, uint16_t port = 0x7FFD) {
    uint8_t* mem = test::z80Memory();
    uint16_t at = 0x6000;
    mem[at++] = 0x01, mem[at++] = port & 0xFF, mem[at++] = port >> 8;  // ld bc,port
    for (uint8_t v : values) mem[at++] = 0x3E, mem[at++] = v, mem[at++] = 0xED, mem[at++] = 0x79;
    mem[at++] = 0x76;  // halt
    g.z80.PC = 0x6000;
    g.z80.SP = 0x7000;
    g.z80.IFF1 = g.z80.IFF2 = kIffDisabled;
    hostRunOn = [] { return false; };
    runSpectrum();
  }
  // The byte the Z80 sees at the address.
  uint8_t& at(uint32_t address) { return *gba::host::bytes(z80ByteAddress(address), 1); }
};

TEST_F(PagingTest, EveryPageComesToC000AndKeepsWhatWasWrittenThere) {
  for (uint8_t page = 0; page < 8; ++page) {
    out({page});
    EXPECT_EQ(at(0xC000), 0xA0 + page) << "page " << int(page);
    EXPECT_EQ(at(0xFFFF), 0xA0 + page) << "page " << int(page);
    at(0xC001) = static_cast<uint8_t>(0x10 + page);
  }
  EXPECT_EQ(at(0x4000), 0xA5);
  EXPECT_EQ(at(0x8000), 0xA2);
  for (uint8_t page = 0; page < 8; ++page) {
    out({page});
    EXPECT_EQ(at(0xC001), 0x10 + page) << "page " << int(page);
  }
  // Page 5 written through 0xC000 is page 5 at 0x4000 after the switch.
  EXPECT_EQ(at(0x4001), 0x15);
  EXPECT_EQ(at(0x8001), 0x12);
}

TEST_F(PagingTest, Page5AtC000KeepsTheWritesOfBothWindows) {
  out({5});
  at(0xC100) = 0x11;  // the drawing through 0xC000
  at(0x4101) = 0x22;  // a write through the fixed window, in the same word
  at(0x7F00) = 0x33;
  out({0});
  EXPECT_EQ(at(0x4100), 0x11);
  EXPECT_EQ(at(0x4101), 0x22);
  EXPECT_EQ(at(0x7F00), 0x33);
  EXPECT_EQ(at(0xC000), 0xA0);
}

// Runs a program at 0x6000 for `frames` frames (the interrupt at each frame end).
void runProgram(std::initializer_list<uint8_t> code, int frames = 1) {
  uint8_t* mem = test::z80Memory();
  uint16_t at = 0x6000;
  for (uint8_t b : code) mem[at++] = b;
  GlobalsBlock& g = globals();
  g.z80.PC = 0x6000;
  g.z80.SP = 0x7000;
  g.z80.IM = 1;
  g.z80.tStateCounter = kTStatesPerLinePair;  // a frame from its start
  startLines(g);
  static int left;
  left = frames;
  hostRunOn = [] { return --left > 0; };
  runSpectrum();
}

TEST_F(PagingTest, CodeRunsFromAPageOutsideTheViewAndMayPageItselfOut) {
  uint8_t* page3 = gba::host::bytes(pageAddress(3), kPageSize);
  uint8_t* page6 = gba::host::bytes(pageAddress(6), kPageSize);
  const uint8_t inPage3[] = {0x3A, 0x00, 0xC1,  // C000 ld a,(0C100h)
                             0x3C,              // C003 inc a
                             0x32, 0x01, 0xC1,  // C004 ld (0C101h),a
                             0x3E, 0x06,        // C007 ld a,6
                             0xED, 0x79};       // C009 out (c),a: page 6 from the next fetch on
  std::memcpy(page3, inPage3, sizeof inPage3);
  page3[0x100] = 0x41;
  const uint8_t inPage6[] = {0x32, 0x02, 0x50,  // C00B ld (5002h),a
                             0xC9};             // C00E ret
  std::memcpy(page6 + 0x0B, inPage6, sizeof inPage6);
  runProgram({0xF3,                    // di
              0x01, 0xFD, 0x7F,        // ld bc,7FFDh
              0x3E, 0x03, 0xED, 0x79,  // ld a,3 / out (c),a
              0xCD, 0x00, 0xC0,        // call 0C000h
              0x32, 0x00, 0x50,        // ld (5000h),a
              0x3A, 0x01, 0xC1,        // ld a,(0C101h): page 6's
              0x32, 0x01, 0x50,        // ld (5001h),a
              0x76});                  // halt
  EXPECT_EQ(g.paging, 6);
  EXPECT_EQ(page3[0x101], 0x42) << "the write went to page 3";
  EXPECT_EQ(at(0x5002), 0x06) << "page 6 ran right after the OUT in page 3";
  EXPECT_EQ(at(0x5000), 0x06);
  EXPECT_EQ(at(0x5001), page6[0x101]);
  EXPECT_EQ(*gba::host::bytes(kZ80Memory + 0xC101, 1), 0) << "page 0, in the view, untouched";
}

// LD R,A run by the paged core (which always counts R) makes every core
// count it from there: back on the flat core, LD A,R reads on exactly.
TEST_F(PagingTest, RSetInAPagedPageCountsOnInTheView) {
  uint8_t* page3 = gba::host::bytes(pageAddress(3), kPageSize);
  const uint8_t inPage3[] = {0x3E, 0x55, 0xED, 0x4F,  // C000 ld a,55h / ld r,a
                             0xC9};                   // C004 ret
  std::memcpy(page3, inPage3, sizeof inPage3);
  EXPECT_EQ(g.z80.rUsed, 0);
  runProgram({0xF3,                    // di
              0x01, 0xFD, 0x7F,        // ld bc,7FFDh
              0x3E, 0x03, 0xED, 0x79,  // ld a,3 / out (c),a
              0xCD, 0x00, 0xC0,        // call 0C000h
              0x3E, 0x00, 0xED, 0x79,  // ld a,0 / out (c),a: the flat core again
              0xED, 0x5F,              // ld a,r
              0x32, 0x00, 0x50,        // ld (5000h),a
              0x76});                  // halt
  EXPECT_EQ(at(0x5000), 0x55 + 6) << "RET, LD A,n, OUT (C),A and LD A,R after LD R,A";
  EXPECT_NE(g.z80.rUsed, 0);
  EXPECT_EQ(g.coreSlotCountsR, 1);
}

TEST_F(PagingTest, ACoreChangeAtAnOutCostsTheZ80NoTime) {
  // A loop of OUTs that change cores at each one (page 0 and 1), against the
  // same loop that keeps page 0: after a frame both counted as far.
  auto countAfterAFrame = [&](uint8_t other) {
    setMachine(kMachine128, 0x10);
    runProgram({0xF3,                          // di
                0x01, 0xFD, 0x7F,              // ld bc,7FFDh
                0x21, 0x00, 0x00,              // ld hl,0
                0x3E, other, 0xED, 0x79,       // loop: ld a,other / out (c),a
                0x3E, 0x10, 0xED, 0x79,        // ld a,10h / out (c),a
                0x3E, other, 0xD3, 0xFD,       // ld a,other / out (0FDh),a: port A=other, 0xFD
                0x3E, 0x10, 0xED, 0x79,        // ld a,10h / out (c),a
                0x23, 0x22, 0x00, 0x50,        // inc hl / ld (5000h),hl
                0x18, 0xEA});                  // jr loop
    return at(0x5000) | at(0x5001) << 8;
  };
  const uint32_t same = countAfterAFrame(0x10), changing = countAfterAFrame(0x11);
  EXPECT_GT(same, 500u);
  EXPECT_EQ(changing, same);
}

TEST_F(PagingTest, OtirThroughThePagingPortEndsAsItShould) {
  uint8_t* mem = test::z80Memory();
  mem[0x7000] = 0x11, mem[0x7001] = 0x13, mem[0x7002] = 0x10;
  runProgram({0xF3,                    // di
              0x21, 0x00, 0x70,        // ld hl,7000h
              0x01, 0xFD, 0x03,        // ld bc,03FDh: ports 02FD, 01FD, 00FD
              0xED, 0xB3,              // otir
              0x22, 0x00, 0x50,        // ld (5000h),hl
              0x3E, 0x99,              // ld a,99h
              0x32, 0x02, 0x50,        // ld (5002h),a
              0x76});                  // halt
  EXPECT_EQ(g.paging, 0x10);
  EXPECT_EQ(g.pagedCore, 0);
  EXPECT_EQ(at(0x5000), 0x03);
  EXPECT_EQ(at(0x5001), 0x70);
  EXPECT_EQ(at(0x5002), 0x99);
  EXPECT_EQ(g.z80.BC >> 24, 0u);
}

TEST_F(PagingTest, APageSelectedOverTwoFrameEndsMovesIntoTheView) {
  // Page 3 at 0xC000, the stack in it, a loop with interrupts on.
  const std::initializer_list<uint8_t> program = {
      0x01, 0xFD, 0x7F,        // ld bc,7FFDh
      0x3E, 0x03, 0xED, 0x79,  // ld a,3 / out (c),a
      0x31, 0x00, 0xD0,        // ld sp,0D000h
      0xFB,                    // ei
      0x18, 0xFE};             // jr $
  runProgram(program);
  EXPECT_EQ(g.pagedCore, 1);
  // The interrupt pushed PC (0x600B) into page 3, not into the view.
  EXPECT_EQ(gba::host::bytes(pageAddress(3), kPageSize)[0x0FFE], 0x0B);
  EXPECT_EQ(gba::host::bytes(pageAddress(3), kPageSize)[0x0FFF], 0x60);
  EXPECT_EQ(*gba::host::bytes(kZ80Memory + 0xCFFE, 1), 0);
  runProgram(program, 2);
  EXPECT_EQ(g.residentPage, 3);
  EXPECT_EQ(g.pagedCore, 0) << "the flat core runs it now";
  EXPECT_EQ(pageAddress(3), kZ80Memory + 0xC000);
  EXPECT_EQ(at(0xC000), 0xA3);
  EXPECT_EQ(at(0xCFFE), 0x0B);
  EXPECT_EQ(*gba::host::bytes(pageAddress(0), 1), 0xA0) << "page 0 went to its slot whole";
  setMachine(kMachine128, 0);
  EXPECT_EQ(g.residentPage, 0);
  EXPECT_EQ(at(0xC000), 0xA0);
  EXPECT_EQ(*gba::host::bytes(pageAddress(3), 1), 0xA3);
}

TEST_F(PagingTest, RomScreenAndLock) {
  EXPECT_EQ(at(0x0000), 0x80);
  out({kPagingRom48 | 3});
  EXPECT_EQ(at(0x0000), 0x48);
  EXPECT_EQ(test::z80Memory()[0x10000], 0x48) << "the guard mirror follows the ROM";
  EXPECT_EQ(shownScreenAddress(), kZ80Memory + 0x4000);
  out({kPagingScreen7 | 1});
  EXPECT_EQ(at(0x0000), 0x80);
  EXPECT_EQ(shownScreenAddress(), pageAddress(7));
  EXPECT_EQ(*gba::host::bytes(shownScreenAddress(), 1), 0xA7);
  // Locked: the rest of the writes change nothing until the machine is set again.
  out({kPagingLock | 4, 6, kPagingRom48});
  EXPECT_EQ(g.paging, kPagingLock | 4);
  EXPECT_EQ(at(0xC000), 0xA4);
  EXPECT_EQ(at(0x0000), 0x80);
  setMachine(kMachine128, kPaging48Mode);
  out({6});
  EXPECT_EQ(at(0xC000), 0xA6);
}

TEST_F(PagingTest, OnlyTheDecodedPortPagesAndA48KNeverDoes) {
  out({2}, 0xFFFD);  // A15 set: the sound chip's port
  out({3}, 0x7FFF);  // A1 set
  EXPECT_EQ(at(0xC000), 0xA0);
  out({3}, 0x3FFD);  // partial decoding: any port with A15 and A1 low
  EXPECT_EQ(at(0xC000), 0xA3);
  setMachine(kMachine48, 0);
  EXPECT_EQ(at(0x0000), 0x48);
  const uint8_t before = at(0xC000);
  out({1});
  EXPECT_EQ(at(0xC000), before);
}

TEST_F(PagingTest, TheSoundChipAnswersOnA128AndOnA48KOnlyWhenChosen) {
  struct Case {
    uint8_t machine, ayOn48;
    bool answers;
  };
  for (const Case c : {Case{kMachine128, 0, true}, Case{kMachine48, 0, false}, Case{kMachine48, 1, true},
                       Case{kMachine48, 0xFF, false}}) {  // an SRAM block older than the setting
    SCOPED_TRACE(testing::Message() << int(c.machine) << " " << int(c.ayOn48));
    setMachine(c.machine, kPaging48Mode);
    g.ayOn48 = c.ayOn48;
    updateAyActive(true);
    out({kAyVolumeA}, 0xFFFD);
    out({13}, 0xBFFD);
    EXPECT_EQ(ayChip().reg[kAyVolumeA], c.answers ? 13 : 0);
    EXPECT_EQ((g.portSlowPath & kSlowPathAy) != 0, c.answers);
    EXPECT_EQ(portReadSlow(0xFFFD, 0), c.answers ? 13 : g.kempston);
  }
}

}  // namespace
}  // namespace tmb
