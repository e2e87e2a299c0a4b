// "Resume" on the real image: a game played, the menu opened (the state goes to SRAM), the GBA
// switched off and on again (a new harness with the same SRAM, every other memory fresh): the
// cartridge skips the intro and the menu and the game goes on at the same instruction with the
// same memory, registers and machine. A damaged or half-written record is ignored with a message,
// Resume off writes nothing, and the SRAM's other bytes stay as they were. Prints each state's
// size and the time its writing took (GBA cycles, exact in mGBA).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "cartridge.h"
#include "menu_keys.h"

namespace tmb::test {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSram = 0x0E000000;
constexpr uint32_t kResume64K = 0x8000, kResume64KEnd = 0xC000;  // SRAM offsets
constexpr uint32_t kResume32K = 0x4000;
constexpr uint32_t kSramResume = 0x2A;  // the setting
constexpr uint32_t kSealed = 220, kSize = 280, kPageSizes = 264, kStreams = 288;
constexpr uint32_t kPageStore = 0x02014000;
constexpr uint32_t kMachine = kGlobals + 0xF0, kPaging = kGlobals + 0xF1, kResident = kGlobals + 0xF9;
constexpr uint32_t kAyRegisters = 0x0203AE00 + 0x10C;  // AyChip::reg (machine/ay_chip.h)

// Address and size of the first ELF symbol whose name starts with `prefix`.
struct Symbol {
  uint32_t at = 0, size = 0;
};
Symbol symbol(const std::string& prefix) {
  FILE* nm = popen((std::string("arm-none-eabi-nm -C -S ") + TMB_GBA_ELF).c_str(), "r");
  char line[512];
  Symbol s;
  while (nm && std::fgets(line, sizeof line, nm)) {
    char* end = nullptr;
    const unsigned long at = std::strtoul(line, &end, 16);
    const unsigned long size = std::strtoul(end, &end, 16);
    const std::string rest(end);
    const size_t name = rest.find(' ', 1) + 1;
    if (rest.compare(name, prefix.size(), prefix) == 0) {
      s = {static_cast<uint32_t>(at) & ~1u, static_cast<uint32_t>(size)};
      break;
    }
  }
  if (nm) pclose(nm);
  EXPECT_NE(s.at, 0u) << prefix;
  return s;
}

// mGBA's pc runs ahead of the instruction by the pipeline: 4 bytes in Thumb, 8 in ARM.
bool at(const Gba& gba, const Symbol& s) { return gba.pc() - s.at <= 8; }

// Page 0-7 of a 128 where it lives now (machine/paging.cpp), or a 48K's thirds by their pages.
Bytes page(const Gba& gba, uint8_t p) {
  const uint32_t view = kZ80;
  if (p == 5) return gba.read(view + 0x4000, 0x4000);
  if (p == 2) return gba.read(view + 0x8000, 0x4000);
  if (p == gba.read8(kResident) || gba.read8(kMachine) == 0) return gba.read(view + 0xC000, 0x4000);
  constexpr uint8_t kSlot[8] = {0, 1, 0, 2, 3, 0, 4, 5};
  return gba.read(kPageStore + kSlot[p] * 0x4000u, 0x4000);
}

// What a state must give back: the registers (machine words aside), the machine, the memory.
struct Machine {
  Bytes registers;
  uint8_t machine, paging;
  Bytes ay;
  std::vector<Bytes> pages;
  std::string name;
};
Machine machineOf(const Gba& gba) {
  Machine m;
  m.registers = gba.read(kGlobals, 0x50);
  for (uint32_t word : {0x24u, 0x2Cu, 0x4Cu}) std::fill_n(m.registers.begin() + word, 4, 0);
  m.machine = gba.read8(kMachine);
  m.paging = gba.read8(kPaging);
  m.ay = gba.read(kAyRegisters, 16);
  for (uint8_t p : m.machine ? std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7} : std::vector<uint8_t>{5, 2, 0})
    m.pages.push_back(page(gba, p));
  const Bytes name = gba.read(kNameBuffer, 16);
  m.name = reinterpret_cast<const char*>(name.data());
  return m;
}

void expectSame(const Machine& a, const Machine& b) {
  EXPECT_EQ(a.name, b.name);
  for (size_t i = 0; i < a.registers.size(); ++i)
    EXPECT_EQ(a.registers[i], b.registers[i]) << "the Z80's registers, byte 0x" << std::hex << i;
  EXPECT_EQ(a.machine, b.machine);
  if (a.machine == 1) {
    EXPECT_EQ(a.paging, b.paging) << "a 128's paging";
  }
  EXPECT_EQ(a.ay, b.ay) << "the sound chip's registers";
  ASSERT_EQ(a.pages.size(), b.pages.size());
  for (size_t p = 0; p < a.pages.size(); ++p) EXPECT_TRUE(a.pages[p] == b.pages[p]) << "memory page #" << p;
}

// The SRAM as a battery save beside the screenshots, to look at (and the fuzz seeds' source).
void writeSave(const std::string& name, const Bytes& sram) {
  std::ofstream(std::string(TMB_TEST_OUTPUT "/") + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(sram.data()), static_cast<std::streamsize>(sram.size()));
}

uint32_t le32(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24; }

// The Apple Catch basket under the lowest apple (samples/applecatch: apples at 0x800D).
uint16_t steer(const Gba& gba) {
  int column = -1, lowest = -1;
  for (uint16_t at = 0x800D; at < 0x800D + 16; at += 4) {
    if (z80Byte(gba, at) != 0 && z80Byte(gba, at + 2) > lowest) {
      lowest = z80Byte(gba, at + 2);
      column = z80Byte(gba, at + 1);
    }
  }
  const int basket = z80Byte(gba, 0x800A);
  if (column < 0 || column == basket || column == basket + 1) return 0;
  return column < basket ? harness::kKeyLeft : harness::kKeyRight;
}

struct Resume : ::testing::Test {
  fs::path dir;

  void SetUp() override {
    dir = fs::temp_directory_path() / ("tmb-resume-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(TMB_SHIPPED_INI, dir / "TMB.INI");
  }
  void TearDown() override { fs::remove_all(dir); }

  // A cartridge of `tape` from `tmb create`, its game set up by `config`.
  Bytes build(const std::string& tape, const std::string& config) {
    const std::string cmd = "cd '" + dir.string() + "' && '" TMB_BINARY "' config '" + tape + "' " + config +
                            " >out.txt 2>&1 && '" TMB_BINARY "' create --yes '" + tape + "' >>out.txt 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    return readFile((dir / "tmb.gba").string());
  }
};

// Plays `frames` (Apple Catch: fire, then the basket steered), then opens the menu and stops
// where the record is written: returns the machine there, the SRAM once the menu is open, and
// the GBA cycles the writing took.
struct Played {
  Machine machine;
  Bytes sram;
  uint64_t writeCycles;
};
Played playAndOpenMenu(Gba& gba, int frames, bool appleCatch) {
  if (appleCatch) {
    press(gba, harness::kKeyA);
    for (int i = 0; i < frames; ++i) {
      gba.setKeys(steer(gba));
      gba.runFrames(1);
    }
  } else {
    gba.runFrames(frames);
  }
  const Symbol write = symbol("tmb::writeResume(");
  const Symbol caller = symbol("tmb::menuFrame(");
  gba.setKeys(harness::kKeySelect | harness::kKeyStart);
  Played p{};
  EXPECT_TRUE(gba.stepUntil([&](Gba& g) { return at(g, write); }, 20 * harness::kCyclesPerFrame));
  p.machine = machineOf(gba);
  const uint64_t from = gba.cycles();
  EXPECT_TRUE(gba.stepUntil([&](Gba& g) { return g.pc() - caller.at < caller.size; },
                            600 * uint64_t(harness::kCyclesPerFrame)));
  p.writeCycles = gba.cycles() - from;
  gba.setKeys(0);
  EXPECT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kFrontEndMode) == 2; }, 60));
  p.sram = gba.sram();
  return p;
}

// Power on with `sram`: stopped where the core is first entered.
void powerOn(Gba& gba, const Bytes& cart, const Bytes& sram, size_t sramSize = harness::kSram64K) {
  gba.loadImage(cart);
  gba.setSramSize(sramSize);
  gba.presetSram(sram);
  std::string error;
  ASSERT_TRUE(gba.start(&error)) << error;
  const Symbol core = symbol("tmb::enterCore(");
  ASSERT_TRUE(gba.stepUntil([&](Gba& g) { return at(g, core); }, 120 * uint64_t(harness::kCyclesPerFrame)));
}

struct Case {
  const char* name;
  const char* tape;
  const char* config;
  bool appleCatch;
  size_t sramSize;
};

// A minute of play (3,000 Spectrum frames) of Apple Catch on the 48K and on the 128, and the
// 128 tune program, on 64 KB SRAM; Apple Catch on the 128 again on a 32 KB SRAM.
TEST_F(Resume, AGameGoesOnAfterThePowerCycleWhereTheMenuOpened) {
  const Case cases[] = {
      {"Apple Catch 48K", TMB_SAMPLES_DIR "/applecatch.tzx", "--preset QAOP --machine 48K", true, harness::kSram64K},
      {"Apple Catch 128", TMB_SAMPLES_DIR "/applecatch.tzx", "--preset Kempston --machine 128K", true,
       harness::kSram64K},
      {"music128", TMB_SAMPLES_DIR "/music128.tzx", "", false, harness::kSram64K},
      {"Apple Catch 128, 32 KB SRAM", TMB_SAMPLES_DIR "/applecatch.tzx", "--preset Kempston --machine 128K", true,
       harness::kSram32K},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes cart = build(c.tape, c.config);
    Bytes sram = settingsSram({{kSramShowIntro, 0}});
    sram.resize(c.sramSize);
    Gba gba;
    gba.setSramSize(c.sramSize);
    start(gba, cart, sram);
    runToGame(gba);
    const Played played = playAndOpenMenu(gba, 3000, c.appleCatch);
    const uint32_t at = c.sramSize == harness::kSram64K ? kResume64K : kResume32K;
    const Bytes& s = played.sram;
    ASSERT_EQ(std::string(s.begin() + at, s.begin() + at + 12), "TamberlinDif");
    EXPECT_EQ(s[at + kSealed], 1) << "whole";
    const uint32_t size = le32(s, at + kSize);
    std::printf("[ resume ] %s: state %u bytes (pages:", c.name, size);
    for (int i = 0; i < (played.machine.machine ? 8 : 3); ++i) std::printf(" %u", s[at + kPageSizes + 2 * i] | s[at + kPageSizes + 2 * i + 1] << 8);
    std::printf("), written in %llu GBA cycles (%.1f ms)\n", static_cast<unsigned long long>(played.writeCycles),
                played.writeCycles * 1000.0 / kGbaHz);
    EXPECT_LE(size, 0x4000u);
    // The record stays in its room; the settings block and the table are the menu's.
    EXPECT_TRUE(std::all_of(s.begin() + at + size, s.begin() + at + 0x4000, [](uint8_t b) { return b == 0xFF; }))
        << "nothing past the record";

    // Switched off and on: the game goes on at once, no intro, no menu.
    Gba again;
    powerOn(again, cart, played.sram, c.sramSize);
    std::printf("[ resume ] %s: from power-on to the game running on, %.1f ms of GBA time\n", c.name,
                again.cycles() * 1000.0 / kGbaHz);
    EXPECT_EQ(again.read8(kFrontEndMode), 0) << "running, the menu closed";
    expectSame(played.machine, machineOf(again));
    again.runFrames(60);
    EXPECT_EQ(again.read8(kFrontEndMode), 0);
    const std::string file = std::string("resume-") + (c.appleCatch ? "applecatch" : "music128") +
                             (played.machine.machine ? "-128" : "-48k") +
                             (c.sramSize == harness::kSram32K ? "-32k" : "");
    again.writePng(std::string(TMB_TEST_OUTPUT "/") + file + ".png", nullptr);
    writeSave(file + ".sav", played.sram);
  }
}

// The StatusLine's tiles (frontend/menu.cpp): what it says, as drawn.
Bytes statusLine(const Gba& gba) { return gba.read(0x06000000 + 384 * 32, 19 * 32); }

Bytes moverCart() { return cartridge({{"Mover", readFile(TMB_SAMPLES_DIR "/mover.sna")}}); }

// Runs until the record is written (stopped at its start: the machine then) and on to its end.
Machine untilWritten(Gba& gba) {
  const Symbol write = symbol("tmb::writeResume(");
  EXPECT_TRUE(gba.stepUntil([&](Gba& g) { return at(g, write); }, 20 * harness::kCyclesPerFrame));
  Machine m = machineOf(gba);
  EXPECT_TRUE(gba.runUntil([](Gba& g) { return g.sram()[kResume64K + kSealed] == 1; }, 60));
  return m;
}

// L + R + Select: the state goes to SRAM before the GBA sleeps, and the next power-on goes on
// there (a .SNA's game). The record damaged or cut short is ignored: the cartridge starts as
// ever, with the menu over the first game, and its StatusLine says why.
TEST_F(Resume, SleepWritesItAndADamagedOneIsIgnoredWithAMessage) {
  const Bytes cart = moverCart();
  Gba gba;
  start(gba, cart, settingsSram({{kSramShowIntro, 0}}));
  runToGame(gba);
  gba.runFrames(100);
  gba.setKeys(harness::kKeyL | harness::kKeyR | harness::kKeySelect);
  const Machine slept = untilWritten(gba);
  gba.setKeys(0);
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.sleeps() == 1; }, 30)) << "then it sleeps";
  const Bytes sram = gba.sram();
  writeSave("resume-mover.sav", sram);

  Gba again;
  powerOn(again, cart, sram);
  EXPECT_EQ(again.read8(kFrontEndMode), 0);
  expectSame(slept, machineOf(again));

  // A fresh start's StatusLine, to tell a message from.
  Gba fresh;
  start(fresh, cart, settingsSram({{kSramShowIntro, 0}}));
  ASSERT_TRUE(fresh.runUntil([](Gba& g) { return g.read8(kFrontEndMode) == 2; }, 60));
  const Bytes romLine = statusLine(fresh);

  struct Damage {
    const char* label;
    uint32_t offset;  // in the record
    uint8_t value;
  };
  const Damage damages[] = {
      {"a byte of a page's changes", kStreams + 7, 0},
      {"its writing cut short (not marked whole)", kSealed, 0},
  };
  Bytes lastLine;
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.label);
    Bytes damaged = sram;
    damaged[kResume64K + d.offset] = static_cast<uint8_t>(d.value == 0 ? ~damaged[kResume64K + d.offset] : d.value);
    if (d.offset == kSealed) damaged[kResume64K + kSealed] = 0;
    Gba broken;
    start(broken, cart, damaged);
    ASSERT_TRUE(broken.runUntil([](Gba& g) { return g.read8(kFrontEndMode) == 2; }, 60)) << "the menu over the game";
    const Bytes line = statusLine(broken);
    EXPECT_NE(line, romLine) << "a message in the StatusLine";
    EXPECT_NE(line, lastLine) << "its own message";
    lastLine = line;
    broken.writePng(TMB_TEST_OUTPUT "/resume-damaged.png", nullptr);
    closeMenu(broken);
    EXPECT_EQ(broken.sram(), damaged) << "nothing written before the menu opens again";
  }
}

// Resume off: neither the menu nor Sleep writes a byte; turned on, the next opening writes.
TEST_F(Resume, OffNothingIsWrittenAndNothingResumed) {
  const Bytes cart = moverCart();
  Gba gba;
  start(gba, cart, resumeOff(settingsSram({{kSramShowIntro, 0}})));
  runToGame(gba);
  gba.runFrames(30);
  const Bytes before = gba.sram();
  openMenu(gba);
  gba.setKeys(harness::kKeyL | harness::kKeyR | harness::kKeySelect);
  gba.runFrames(5);
  gba.setKeys(0);
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.sleeps() == 1; }, 30));
  EXPECT_EQ(gba.sram(), before);

  // Turned on in the Emulation Menu: the menu's next opening writes the record.
  enter(gba, kEmulation);
  enter(gba, 9);  // "Resume"
  closeMenu(gba);
  EXPECT_EQ(gba.sram()[kSramResume], 1) << "kept with the settings";
  openMenu(gba);
  const Bytes now = gba.sram();
  EXPECT_EQ(std::string(now.begin() + kResume64K, now.begin() + kResume64K + 12), "TamberlinDif");
  EXPECT_EQ(now[kResume64K + kSealed], 1);
}

// A 32 KB SRAM whose per-game table (of an older build) has games in its upper half, where
// Resume's record would go: they keep their settings, byte for byte, and Resume is not written.
TEST_F(Resume, On32KBTheGamesAnOlderTableKeepsInResumesRoomStay) {
  Bytes sram = settingsSram({{kSramShowIntro, 0}});
  sram.resize(harness::kSram32K);
  const uint32_t table = 0x100;
  const std::string mark = "TMBGAMES";
  std::copy(mark.begin(), mark.end(), sram.begin() + table);
  sram[table + 8] = 812 & 0xFF;
  sram[table + 9] = 812 >> 8;
  sram[table + 10] = 40;
  sram[table + 11] = sram[table + 12] = sram[table + 13] = sram[table + 14] = sram[table + 15] = 0;
  for (uint32_t r = 0; r < 410; ++r) {
    const uint32_t at = table + 16 + 40 * r;
    std::fill_n(sram.begin() + at, 40, 0);
    const std::string name = r == 405 ? "Mover" : "G" + std::to_string(r);
    std::copy(name.begin(), name.end(), sram.begin() + at);
    sram[at + 15] = 1;  // used
    sram[at + 16] = r == 405 ? 3 : 0;  // Mover's video mode
    sram[at + 17] = 4;
    for (int i = 0; i < 3; ++i) sram[at + 22 + 2 * i] = 64;  // geometry lengths
  }
  Gba gba;
  gba.setSramSize(harness::kSram32K);
  start(gba, moverCart(), sram);
  runToGame(gba);
  EXPECT_EQ(gba.read8(kGlobals + 0x9F), 3) << "Mover's record, past the half, is read";
  const Bytes before = gba.sram();
  openMenu(gba);
  const Bytes after = gba.sram();
  EXPECT_TRUE(std::equal(before.begin() + kResume32K, before.end(), after.begin() + kResume32K)) << "kept";
  EXPECT_NE(std::string(after.begin() + kResume32K, after.begin() + kResume32K + 12), "TamberlinDif");
  gba.writePng(TMB_TEST_OUTPUT "/resume-no-room-32k.png", nullptr);
}

// A Spectrum 128 whose eight pages are noise, as real games' code, graphics and music are to
// a packer: packed they take all of their 128 KB and never fitted the SRAM slot. Its program
// counts at 0x9000. As differences from its snapshot its states take a few hundred bytes:
// the SRAM slot keeps one (and gives it back), and Resume's record beside it.
TEST_F(Resume, A128WhosePagesDoNotPackFitsTheSramSlotAndResume) {
  std::mt19937 rng(31);
  Bytes sna(27 + 3 * 0x4000 + 4 + 5 * 0x4000);
  for (uint8_t& b : sna) b = static_cast<uint8_t>(rng());
  std::fill_n(sna.begin(), 27, 0);
  sna[23] = 0x00;
  sna[24] = 0xFF;  // SP
  sna[25] = 1;     // IM 1
  const Bytes code = {0xF3, 0x21, 0x00, 0x90, 0x34, 0x18, 0xFD};  // DI; LD HL,9000h; INC (HL); JR -3
  std::copy(code.begin(), code.end(), sna.begin() + 27 + 0x4000);
  const size_t more = 27 + 3 * 0x4000;
  sna[more] = 0x00;
  sna[more + 1] = 0x80;  // PC
  sna[more + 2] = 0x10;  // page 0 at 0xC000, the 48K ROM
  sna[more + 3] = 0;
  Bytes cart = cartridge({Game{"Noise128", sna}});
  const size_t dir = emulatorImage().size();
  cart[dir + 21] |= 0x80;  // a Spectrum 128
  // The closing entry's offset ends the file, as the builder writes it: a .SNA of a 128's length.
  for (int i = 0; i < 4; ++i) cart[dir + 32 + 16 + i] = static_cast<uint8_t>((64 + sna.size()) >> (8 * i));

  Gba gba;
  start(gba, cart, settingsSram({{kSramShowIntro, 0}, {0x21, 1}}));  // Pause on menu
  runToGame(gba);
  gba.runFrames(30);
  openMenu(gba);
  saveTo(gba, kSramStore);
  gba.writePng(TMB_TEST_OUTPUT "/resume-noise128-saved.png", nullptr);
  const Machine saved = machineOf(gba);
  ASSERT_EQ(saved.machine, 1);
  const Bytes sram = gba.sram();
  ASSERT_EQ(std::string(sram.begin() + 0x100, sram.begin() + 0x10C), "TamberlinDif") << "the difference form";
  const uint32_t slotSize = le32(sram, 0x100 + kSize);
  ASSERT_EQ(std::string(sram.begin() + kResume64K, sram.begin() + kResume64K + 12), "TamberlinDif");
  const uint32_t resumeSize = le32(sram, kResume64K + kSize);
  std::printf("[ resume ] a 128 of noise: SRAM slot %u bytes, Resume %u bytes\n", slotSize, resumeSize);
  EXPECT_LT(slotSize, 2000u);
  EXPECT_LT(resumeSize, 2000u);
  EXPECT_LE(0x100 + slotSize, kResume64K) << "the slot's state ends below Resume's room";

  closeMenu(gba);
  gba.runFrames(30);
  EXPECT_NE(z80Byte(gba, 0x9000), saved.pages[2][0x1000]) << "the program counted on";
  openMenu(gba);
  loadFrom(gba, kSramStore);
  expectSame(saved, machineOf(gba));
}

}  // namespace
}  // namespace tmb::test
