// The Spectrum 128 in the real image: a program of ours pages all eight
// pages, shows screen 7, locks the port and plays the sound chip; checked in
// memory, on the GBA screen and in the sound mGBA records.
#include <algorithm>
#include <array>
#include <cmath>

#include <random>

#include "cartridge.h"
#include "menu_keys.h"
#include "snap128_writer.h"

namespace tmb::test {
namespace {

constexpr uint32_t kPaging = kGlobals + 0xF1;
constexpr uint8_t kEntryMachine128 = 0x80;  // RomEntry byte 21, bit 7

// One game, sent to a 128 by its directory entry.
Bytes cartridge128(const Bytes& snapshotFile) {
  Bytes image = cartridge({Game{"Paging", snapshotFile}});
  image[emulatorImage().size() + 21] |= kEntryMachine128;
  return image;
}

// The left channel's power at `hz` (Goertzel), over the whole recording.
double power(const std::vector<int16_t>& audio, double hz) {
  const double k = 2 * std::cos(2 * M_PI * hz / harness::kAudioRate);
  double s1 = 0, s2 = 0;
  for (size_t i = 0; i < audio.size(); i += 2) {
    const double s = audio[i] + k * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}

TEST(Machine128, PagesScreenLockAndTheSoundChip) {
  Gba gba;
  const Bytes program = readFile(TMB_HARNESS_PROGRAMS "/paging128.bin");
  ASSERT_FALSE(program.empty());
  start(gba, cartridge128(snapshot(program)), settingsSram({{kSramShowIntro, 0}}));
  runToGame(gba);
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return z80Byte(g, 0x9022) == 0x55; }, 300)) << "the program never reached its tone";

  for (int page = 0; page < 8; ++page) {
    EXPECT_EQ(z80Byte(gba, 0x9000 + 2 * page), 0xA0 + page) << "page " << page << " first byte";
    EXPECT_EQ(z80Byte(gba, 0x9001 + 2 * page), 0xA0 + page) << "page " << page << " last byte";
  }
  EXPECT_EQ(z80Byte(gba, 0x9021), 0xA7) << "the locked port refused page 0";
  EXPECT_EQ(gba.read8(kPaging), 0x3F);

  // Screen 7 is shown: white pixels (page 5's screen is black).
  gba.runFrames(3);
  const std::vector<uint32_t> screen = gba.screen();
  const uint32_t centre = screen[80 * harness::kScreenWidth + 120];
  EXPECT_GT(centre & 0xFF, 0xC0u) << std::hex << centre;
  EXPECT_GT((centre >> 16) & 0xFF, 0xC0u) << std::hex << centre;
  gba.writePng(TMB_TEST_OUTPUT "/paging128.png", nullptr);

  // Half a second of the tone: 1,773,400 / (16 x 252) = 439.8 Hz.
  gba.clearAudio();
  gba.runFrames(30);
  const Tone tone = measureTone(gba.audio());
  EXPECT_GT(tone.range, 1000) << "audible";
  EXPECT_NEAR(tone.hz, 439.83, 439.83 * 0.01);

  ASSERT_TRUE(gba.runUntil([](Gba& g) { return z80Byte(g, 0x9023) == 0x66; }, 300));
  gba.runFrames(5);
  gba.clearAudio();
  gba.runFrames(20);
  EXPECT_LT(measureTone(gba.audio()).range, 200) << "silent after";

  // The chip and the beeper together: both pitches are in the sound, as
  // strong as nothing else near them.
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return z80Byte(g, 0x9024) == 0x77; }, 300));
  gba.runFrames(5);
  gba.clearAudio();
  gba.runFrames(60);
  const double beeperHz = 70908 * 50.0275 / (2 * (32 + 13 * 100));
  const double chip = power(gba.audio(), 439.83), beeper = power(gba.audio(), beeperHz);
  const double between = power(gba.audio(), 700);
  EXPECT_GT(chip, 20 * between);
  EXPECT_GT(beeper, 20 * between);
}

// A 128 with page 1 at 0xC000 for a third of each frame gets the paged core
// in IWRAM's core slot within a few frames, and the flat core back once it
// stays on page 0: both copies into the slot run the program right. Halfway
// through the paging it reads R, and the slot takes the paged core's copy
// that counts R; a state saved and loaded keeps it, and the flat core that
// comes back is the copy that counts R too.
TEST(Machine128, PagingOftenLoadsThePagedCoreIntoTheSlotAndStoppingBringsTheFlatOneBack) {
  constexpr uint32_t kCoreSlot = kGlobals + 0xF5;  // GlobalsBlock.coreSlot
  constexpr uint32_t kRUsed = kGlobals + 0x21;        // Z80StateRecord.rUsed
  constexpr uint32_t kSlotCountsR = kGlobals + 0x8E;  // GlobalsBlock.coreSlotCountsR
  constexpr uint32_t kSlot = 0x03000400;  // the core slot's handlers, after its flag tables
  Gba gba;
  const Bytes program = readFile(TMB_HARNESS_PROGRAMS "/paging_often128.bin");
  ASSERT_FALSE(program.empty());
  // "Pause on menu": the program stands still while a state is saved and loaded.
  start(gba, cartridge128(snapshot(program)), settingsSram({{kSramShowIntro, 0}, {0x21, 1}}));
  runToGame(gba);
  auto slotBytes = [&] {
    Bytes b;
    for (uint32_t i = 0; i < 256; ++i) b.push_back(gba.read8(kSlot + i));
    return b;
  };
  const Bytes flat = slotBytes();
  EXPECT_EQ(gba.read8(kCoreSlot), 0) << "the flat core to begin with";
  gba.write(kZ80 + 0x9003, {1});  // go

  ASSERT_TRUE(gba.runUntil([](Gba& g) { return z80Byte(g, 0x9000) >= 10; }, 100));
  EXPECT_EQ(gba.read8(kCoreSlot), 1) << "the paged core after a few frames of paging";
  EXPECT_NE(slotBytes(), flat) << "and its code in the slot";
  EXPECT_EQ(gba.read8(kRUsed), 0) << "R not used yet";
  EXPECT_EQ(gba.read8(kSlotCountsR), 0) << "the copy that leaves R alone";
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return z80Byte(g, 0x9000) >= 21; }, 100));
  EXPECT_NE(gba.read8(kRUsed), 0) << "R used";
  EXPECT_EQ(gba.read8(kSlotCountsR), 1) << "the copy that counts R";
  EXPECT_EQ(gba.read8(kCoreSlot), 1) << "still the paged core";
  EXPECT_EQ(z80Byte(gba, 0x9004), 4) << "R counted from its first read";
  // A state saved and loaded meanwhile (the flat core takes it up, the
  // paged one comes back): the program goes on as it was.
  openMenu(gba);
  saveTo(gba, kSnapshotStore);
  closeMenu(gba);
  gba.runFrames(5);
  openMenu(gba);
  loadFrom(gba, kSnapshotStore);
  closeMenu(gba);
  EXPECT_LT(z80Byte(gba, 0x9000), 40) << "still paging";
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kCoreSlot) == 1; }, 20)) << "paged again";
  EXPECT_EQ(gba.read8(kSlotCountsR), 1) << "R still counted after the state's load";

  ASSERT_TRUE(gba.runUntil([](Gba& g) { return z80Byte(g, 0x9002) == 1; }, 200)) << "the paging never ended";
  const uint8_t pagingFrames = z80Byte(gba, 0x9000);
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return g.read8(kCoreSlot) == 0; }, 100)) << "the flat core never came back";
  EXPECT_GE(z80Byte(gba, 0x9000) - pagingFrames, 50) << "after 50 frames on the resident page";
  EXPECT_EQ(gba.read8(kSlotCountsR), 0) << "and long after the program last read R";
  EXPECT_EQ(slotBytes(), flat) << "the flat core that leaves R alone";
  gba.runFrames(10);
  EXPECT_EQ(z80Byte(gba, 0x9001), 0) << "bytes read back as written, and no page's writes in another";
  EXPECT_GT(z80Byte(gba, 0x9000), pagingFrames + 55) << "still running";
}

// The paging program as Spectrum 128 snapshots: started at 0x8000 (page 2) with the 48K ROM
// and page 0 at 0xC000, paging unlocked.
Bytes sna128Of(const Bytes& program) {
  Bytes sna = snapshot(program);  // a 48K .SNA's PC is pushed at SP; the 128 form keeps it apart
  sna[23] = 0x00;
  sna[24] = 0xFF;
  const Bytes more = {0x00, 0x80, 0x10, 0x00};  // PC, port 0x7FFD, TR-DOS
  sna.insert(sna.end(), more.begin(), more.end());
  for (int page : {1, 3, 4, 6, 7}) sna.insert(sna.end(), 0x4000, static_cast<uint8_t>(page));
  return sna;
}

Bytes z80128Of(const Bytes& program) {
  snap128::Machine128 m;
  for (int n = 0; n < 8; ++n) m.pages[n].assign(0x4000, static_cast<uint8_t>(n));
  std::copy(program.begin(), program.end(), m.pages[2].begin());
  m.port = 0x10;
  m.pc = 0x8000;
  m.sp = 0xFF00;
  return snap128::z80ByLibspectrum(LIBSPECTRUM_MACHINE_128, m);
}

// Pogoshell gives no length: the 128 form is told by its bytes, a .Z80 by its header.
// A tone held on one channel of the chip, by a 48K program ("AY on 48K").
Bytes toneOn(uint8_t channel) {
  const uint8_t mixer = static_cast<uint8_t>(0x3F & ~(1u << channel));  // that channel's tone alone
  return {
      0x01, 0xFD, 0xFF,                                                       // LD BC,0FFFDh
      0x3E, 0x07, 0xED, 0x79, 0x06, 0xBF, 0x3E, mixer, 0xED, 0x79,            // R7: the mixer
      0x06, 0xFF, 0x3E, static_cast<uint8_t>(2 * channel), 0xED, 0x79,       // its tone period: 126
      0x06, 0xBF, 0x3E, 0x7E, 0xED, 0x79,                                     //
      0x06, 0xFF, 0x3E, static_cast<uint8_t>(8 + channel), 0xED, 0x79,       // its volume: 15
      0x06, 0xBF, 0x3E, 0x0F, 0xED, 0x79,                                     //
      0x76, 0x18, 0xFD,                                                       // HALT, JR back
  };
}

// The sound's range on each side over `frames` frames.
std::array<int, 2> sideRanges(Gba& gba, int frames) {
  gba.clearAudio();
  gba.runFrames(frames);
  const std::vector<int16_t>& audio = gba.audio();
  std::array<int, 2> range{};
  for (size_t side = 0; side < 2; ++side) {
    int lo = 0, hi = 0;
    for (size_t i = side; i < audio.size(); i += 2) {
      lo = std::min<int>(lo, audio[i]);
      hi = std::max<int>(hi, audio[i]);
    }
    range[side] = hi - lo;
  }
  return range;
}

// "AY Stereo": each side of the GBA's sound has the channel or not as the
// setting says.
TEST(Machine128, AyStereoPutsEachChannelOnItsSides) {
  struct Case {
    uint8_t mode;     // 0 Mono, 1 ABC, 2 ACB
    uint8_t channel;  // 0 A, 2 C
    bool left, right;
  } cases[] = {{0, 0, true, true}, {1, 0, true, false}, {1, 2, false, true}, {2, 2, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << ", channel " << int(c.channel));
    Gba gba;
    start(gba, cartridge({Game{"Stereo", snapshot(toneOn(c.channel))}}),
          settingsSram({{kSramShowIntro, 0}, {0x26, 1}, {kSramVersion, 3}, {kSramResume, 0}, {kSramAyStereo, c.mode}}));
    runToGame(gba);
    gba.runFrames(10);
    const std::array<int, 2> range = sideRanges(gba, 30);
    EXPECT_EQ(range[0] > 1000, c.left) << "left " << range[0];
    EXPECT_EQ(range[1] > 1000, c.right) << "right " << range[1];
    EXPECT_LT(range[c.left ? 1 : 0], c.left && c.right ? 1 << 16 : 200) << "the other side silent";
  }
}

// The Audio Menu's "AY Stereo" takes effect as the menu closes: Mono has the
// tone on both sides, ABC then puts channel C on the right alone.
TEST(Machine128, TheAudioMenusAyStereoTakesEffectAtOnce) {
  Gba gba;
  start(gba, cartridge({Game{"Stereo", snapshot(toneOn(2))}}),
        settingsSram({{kSramShowIntro, 0}, {0x26, 1}, {kSramVersion, 3}, {kSramResume, 0}}));
  runToGame(gba);
  gba.runFrames(10);
  std::array<int, 2> range = sideRanges(gba, 20);
  EXPECT_GT(range[0], 1000) << "Mono: left";
  EXPECT_GT(range[1], 1000) << "Mono: right";
  openMenu(gba);
  enter(gba, kAudio);
  enter(gba, 3);  // AY Stereo
  gba.writePng(TMB_TEST_OUTPUT "/menu-ay-stereo.png", nullptr);
  enter(gba, 1);  // ABC
  closeMenu(gba);
  gba.runFrames(5);
  range = sideRanges(gba, 20);
  EXPECT_LT(range[0], 200) << "ABC: C is not on the left";
  EXPECT_GT(range[1], 1000) << "ABC: C on the right";
}

TEST(Machine128, PogoshellStartsA128SnaAndA128Z80OnThe128) {
  const Bytes program = readFile(TMB_HARNESS_PROGRAMS "/paging128.bin");
  ASSERT_FALSE(program.empty());
  struct Case {
    const char* path;
    Bytes file;
  };
  for (const Case& c : {Case{"/games/paging.sna", sna128Of(program)}, Case{"/games/paging.z80", z80128Of(program)}}) {
    SCOPED_TRACE(c.path);
    // The plug-in: the image, its default record, the table's end; the file behind it as
    // Pogoshell leaves one, word aligned with erased flash behind.
    Bytes cart = emulatorImage();
    Bytes record(42, ' ');
    const std::string name = "<POGOSHELL>";
    std::copy(name.begin(), name.end(), record.begin());
    record[31] = 0;
    std::fill(record.begin() + 32, record.end(), 0);
    cart.insert(cart.end(), record.begin(), record.end());
    cart.push_back(0);
    cart.resize((cart.size() + 3) & ~size_t{3}, 0xFF);
    const uint32_t address = 0x08000000 + static_cast<uint32_t>(cart.size());
    cart.insert(cart.end(), c.file.begin(), c.file.end());
    cart.resize(cart.size() + 256, 0xFF);
    Gba gba;
    pogoshellStart(gba, cart, address, c.path);
    runToGame(gba);
    ASSERT_TRUE(gba.runUntil([](Gba& g) { return z80Byte(g, 0x9022) == 0x55; }, 300)) << "the program never reached its tone";
    EXPECT_EQ(gba.read8(kGlobals + 0xF0), 1) << "on the 128";
    for (int page = 0; page < 8; ++page) EXPECT_EQ(z80Byte(gba, 0x9000 + 2 * page), 0xA0 + page) << "page " << page;
    gba.clearAudio();
    gba.runFrames(30);
    EXPECT_NEAR(measureTone(gba.audio()).hz, 439.83, 439.83 * 0.01);
  }
}

// Page 0-7 of the running 128 as the machine keeps them: the resident page
// (GlobalsBlock 0xF9) in the view at 0xC000, pages 5 and 2 at 0x4000 and
// 0x8000, the others in the store over the RAM slots (0x02014000: 0, 1, 3,
// 4, 6, 7).
uint32_t pageAt(Gba& gba, int page) {
  constexpr uint32_t kResidentPage = 0x030000F9;
  if (page == gba.read8(kResidentPage)) return kZ80 + 0xC000;
  if (page == 5) return kZ80 + 0x4000;
  if (page == 2) return kZ80 + 0x8000;
  constexpr int kStoreSlot[8] = {0, 1, 0, 2, 3, 0, 4, 5};
  return 0x02014000 + 0x4000 * kStoreSlot[page];
}
Bytes pages(Gba& gba) {
  Bytes all;
  for (int p = 0; p < 8; ++p) {
    const Bytes page = gba.read(pageAt(gba, p), 0x4000);
    all.insert(all.end(), page.begin(), page.end());
  }
  return all;
}

// The music program pages every frame: a state saved in slot 1 and in SRAM
// brings back every page, the port and the registers after it played on.
TEST(Machine128, StatesInARamSlotAndInSramBringBackEveryPage) {
  Gba gba;
  const Bytes program = readFile(TMB_HARNESS_PROGRAMS "/music128.bin");
  ASSERT_FALSE(program.empty());
  // "Pause on menu": the machine stands still while we look.
  // Resume off: every byte of SRAM is the slot's.
  start(gba, cartridge128(snapshot(program)), resumeOff(settingsSram({{kSramShowIntro, 0}, {0x21, 1}})));
  runToGame(gba);
  gba.runFrames(40);
  openMenu(gba);
  const Bytes saved = pages(gba);
  const uint8_t savedPaging = gba.read8(kPaging);
  const Bytes savedRegisters = gba.read(kGlobals, 0x24);
  saveTo(gba, kSnapshotStore);
  gba.writePng(TMB_TEST_OUTPUT "/m128-save-slot.png", nullptr);
  press(gba, kKeyB);
  enter(gba, 1);  // "SRAM"
  enter(gba, 0);  // "Save SRAM"
  const Bytes sram = gba.sram();
  // As its difference from the snapshot (frontend/diff_state.h); the packed form is for a state
  // whose difference passes 32 KB, or a Pogoshell start's.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sram.data() + 0x100), 12), "TamberlinDif");
  closeMenu(gba);

  for (const uint32_t slot : {0u, 1u}) {  // slot 1, then SRAM
    SCOPED_TRACE(slot == 0 ? "slot 1" : "SRAM");
    gba.runFrames(50);
    openMenu(gba);
    ASSERT_NE(pages(gba), saved) << "the game moved on";
    loadFrom(gba, slot);
    EXPECT_EQ(gba.read8(kPaging), savedPaging);
    EXPECT_EQ(pages(gba), saved);
    EXPECT_EQ(gba.read(kGlobals, 0x24), savedRegisters);
    closeMenu(gba);
  }

  // Three pages the program never uses filled with noise: the state no
  // longer fits the SRAM slot, which keeps the one it holds.
  std::mt19937 rng(1);
  for (int p : {1, 3, 6}) {
    Bytes noise(0x4000);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
    gba.write(pageAt(gba, p), noise);
  }
  openMenu(gba);
  saveTo(gba, kSramStore);
  gba.writePng(TMB_TEST_OUTPUT "/m128-sram-too-big.png", nullptr);
  EXPECT_EQ(gba.sram(), sram);

  // Two more such pages: not even the selector's backup fits beside slot 1.
  // The StatusLine says so, and B starts the game again from its snapshot:
  // a mark in memory the program never touches (page 5 above the screen)
  // goes.
  for (int p : {4, 7}) {
    Bytes noise(0x4000);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
    gba.write(pageAt(gba, p), noise);
  }
  const uint32_t kMark = kZ80 + 0x7000;
  gba.write(kMark, Bytes(256, 0xAB));
  press(gba, kKeyB);
  press(gba, kKeyB);
  enter(gba, kLoadNewRom);
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return mode(g) == 5; }, 120));
  gba.runFrames(2);
  gba.writePng(TMB_TEST_OUTPUT "/m128-selector-no-room.png", nullptr);
  press(gba, kKeyB);
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return mode(g) == 2; }, 120));
  frameEnds(gba);  // the mode changes before the game starts again, in the same frame end
  EXPECT_EQ(gba.read(kMark, 256), Bytes(256, 0)) << "started again";
  gba.writePng(TMB_TEST_OUTPUT "/m128-restarted.png", nullptr);
  closeMenu(gba);
}

}  // namespace
}  // namespace tmb::test
