// Resume on the host twin: a directory game of each kind of start (.SNA of a 48K and of a 128,
// .Z80 of version 1 and of a 128) played (its memory and registers changed), written when the
// menu opens, and put back at the next boot over a scrambled machine; the checked reader's
// reasons for a damaged record; Resume off; a record of another cartridge.
#include "frontend/resume.h"

#include <cstring>
#include <random>
#include <string>

#include "frontend/front_end_state.h"
#include "frontend/game_directory.h"
#include "frontend/game_start.h"
#include "frontend/game_settings.h"
#include "machine/paging.h"
#include "system/settings.h"
#include "system/state_diff.h"
#include "frontend_fixture.h"
#include "frontend_stubs.h"
#include "snapshot_builders.h"

namespace tmb::test {
namespace {

uint8_t* sramAt(uint32_t address) { return gba::host::regions().sram + (address - gba::SRAM_BASE); }

Bytes romEntry(const std::string& name, uint32_t offset, uint8_t type, uint8_t options) {
  Bytes e(32, 0);
  for (size_t i = 0; i < 15; ++i) e[i] = i < name.size() ? static_cast<uint8_t>(name[i]) : ' ';
  for (int i = 0; i < 4; ++i) e[16 + i] = static_cast<uint8_t>(offset >> (8 * i));
  e[20] = type;
  e[21] = options;
  return e;
}

// A .SNA of a 128 (131,103 bytes): page n filled with n * 17, paging byte `port`.
Bytes sna128(uint8_t port) {
  Bytes b = sna(0x8000);
  const uint8_t atC000 = port & 7;
  for (uint32_t i = 0; i < 0x4000; ++i) {
    b[27 + i] = 5 * 17;
    b[27 + 0x4000 + i] = 2 * 17;
    b[27 + 0x8000 + i] = static_cast<uint8_t>(atC000 * 17);
  }
  b.insert(b.end(), {0x00, 0x80, port, 0});
  for (uint8_t p = 0; p < 8; ++p) {
    if (p == 5 || p == 2 || p == atC000) continue;
    b.insert(b.end(), 0x4000, static_cast<uint8_t>(p * 17));
  }
  return b;
}

// A .Z80 of a 128 (version 3, hardware mode 4): page n compressed as runs of n + 1.
Bytes z80v3of128() {
  Bytes b = z80v23(0x8000, 54);
  b[34] = 4;
  b[35] = 0x13;  // page 3 at 0xC000, the 48K ROM
  for (uint8_t p = 0; p < 8; ++p) b = b + block(static_cast<uint8_t>(p + 3), pageOf(static_cast<uint8_t>(p + 1)));
  return b;
}

struct Start {
  const char* label;
  Bytes file;
  uint8_t type, options;
};

class ResumeTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    useBothRoms();
    resetPanelLog();
    std::memset(gba::host::regions().sram, 0xFF, sizeof gba::host::regions().sram);
    std::memset(&frontEnd(), 0, sizeof(FrontEndState));
    std::memset(gba::at<uint8_t>(kGameSettingsState), 0, sizeof(GameSettingsState));
    loadSettings();
  }

  // A directory of `game`, then a second game, behind the image; the first one loaded.
  void cartridgeOf(const Start& game) {
    std::vector<uint8_t>& rom = gba::host::regions().rom;
    ImageLayout layout = imageLayout();
    layout.imageEnd = gba::ROM_BASE + static_cast<uint32_t>(rom.size());
    setImageLayout(layout);
    const uint32_t dir = 3 * 32;
    const Bytes other = sna(0x8000, 0x33);
    append(romEntry("Game", dir, game.type, game.options));
    append(romEntry("Other", dir + static_cast<uint32_t>(game.file.size()), 0, 0));
    Bytes end(32, 0);
    for (int i = 0; i < 4; ++i) end[16 + i] = static_cast<uint8_t>((dir + game.file.size() + other.size()) >> (8 * i));
    append(end);
    place(game.file + other);
    startCheck();
    loadCurrentGame();
  }

  // The game played: memory and registers of its own.
  void play(uint32_t seed) {
    std::mt19937 rng(seed);
    const uint8_t pages = g.machine == kMachine128 ? 8 : 3;
    for (uint8_t i = 0; i < pages; ++i) {
      uint8_t* page = gba::at<uint8_t>(pageAddress(g.machine == kMachine128 ? i : kPages48[i]));
      for (int n = 0; n < 40; ++n) page[rng() % 0x4000] = static_cast<uint8_t>(rng());
      if (i == 1) std::memset(page + 0x1000, 0x5A, 600);
    }
    z.PC = 0x9ABC;
    z.SP = 0x7FF0;
    z.BC = 0x1234u << 16;
    z.IX = 0x4321u << 16;
    z.R = 0x55;
    g.controlMap[0] = 7;
  }

  struct Snapshot {
    std::vector<Bytes> pages;
    Bytes registers;
    uint8_t machine, paging;
  };
  Snapshot snapshotOf() {
    Snapshot s;
    for (uint8_t p : g.machine == kMachine128 ? Bytes{0, 1, 2, 3, 4, 5, 6, 7} : Bytes{5, 2, 0})
      s.pages.emplace_back(gba::at<uint8_t>(pageAddress(p)), gba::at<uint8_t>(pageAddress(p)) + 0x4000);
    s.registers = Bytes(reinterpret_cast<uint8_t*>(&z), reinterpret_cast<uint8_t*>(&z) + 0x24);
    s.machine = g.machine;
    s.paging = g.paging;
    return s;
  }

  // The GBA switched off: every machine's byte scrambled, then the boot's steps up to Resume.
  bool powerCycle() {
    std::mt19937 rng(99);
    for (uint32_t a = kZ80Memory + 0x4000; a < kZ80Memory + 0x10000; ++a) *gba::at<uint8_t>(a) = static_cast<uint8_t>(rng());
    for (uint32_t a = kPageStore; a < kPageStore + kPageStoreSize; ++a) *gba::at<uint8_t>(a) = static_cast<uint8_t>(rng());
    z.PC = z.SP = z.BC = z.IX = 0;
    std::memset(&frontEnd(), 0, sizeof(FrontEndState));
    std::memset(gba::at<uint8_t>(kGameSettingsState), 0, sizeof(GameSettingsState));
    loadSettings();
    startCheck();
    return resumeAtBoot();
  }

  uint32_t record() const { return resumePlace(); }
  std::string reason() {
    char text[40];
    checkDiffState(resumePlace(), resumePlaceEnd(), text);
    return text;
  }
};

TEST_F(ResumeTest, EveryKindOfStartComesBackExactly) {
  Bytes v1 = z80v1(0x8000, {});
  for (int n = 0; n < 3 * 0x4000; n += 0x80) v1.insert(v1.end(), {0xED, 0xED, 0x80, static_cast<uint8_t>(n >> 12)});
  v1.insert(v1.end(), {0x00, 0xED, 0xED, 0x00});
  const Start starts[] = {
      {".SNA of a 48K", sna(0x8000, 0x11), 0, 0},
      {".SNA of a 128, page 6 at 0xC000", sna128(0x16), 0, 0x80},
      {".Z80 version 1", v1, 1, 0},
      {".Z80 of a 128", z80v3of128(), 1, 0x80},
  };
  for (const Start& s : starts) {
    SCOPED_TRACE(s.label);
    SetUp();
    cartridgeOf(s);
    play(3);
    g.frontEndMode = kModeMenuOpening;
    writeResume();
    EXPECT_EQ(panelLog().statusMessage, "");
    const Snapshot saved = snapshotOf();
    EXPECT_EQ(reason(), "Resume state intact");
    const uint32_t size = *reinterpret_cast<uint32_t*>(sramAt(record() + kDiffSizeOffset));
    EXPECT_LT(size, 5000u) << "the changes alone, of 48 or 128 KB";

    ASSERT_TRUE(powerCycle());
    EXPECT_EQ(g.frontEndMode, kModeRunning);
    const Snapshot now = snapshotOf();
    EXPECT_EQ(now.machine, saved.machine);
    EXPECT_EQ(now.paging, saved.paging);
    EXPECT_EQ(now.registers, saved.registers);
    for (size_t p = 0; p < saved.pages.size(); ++p) EXPECT_TRUE(now.pages[p] == saved.pages[p]) << "page #" << p;
    EXPECT_EQ(std::string(gba::at<const char>(kNameBuffer)).substr(0, 4), "Game");
  }
}

// Fletcher's sums of the record (frontend/resume.cpp), to make a damaged span pass the checksum.
void reseal(uint32_t at) {
  uint8_t* r = sramAt(at);
  const uint32_t size = *reinterpret_cast<uint32_t*>(r + kDiffSizeOffset);
  uint32_t a = 1, b = 0;
  for (uint32_t i = 12; i < size; ++i) {
    if (i == kDiffSealedOffset || (i >= kDiffChecksumOffset && i < kDiffChecksumOffset + 4)) continue;
    a += r[i];
    b += a;
  }
  const uint32_t sum = (a & 0xFFFF) | b << 16;
  std::memcpy(r + kDiffChecksumOffset, &sum, 4);
}

TEST_F(ResumeTest, ADamagedRecordIsIgnoredWithItsReason) {
  struct Case {
    const char* label;
    void (*damage)(uint32_t at);
    const char* reason;  // empty: ignored without a word
  };
  const Case cases[] = {
      {"a changed byte", [](uint32_t at) { sramAt(at + kDiffPagesOffset + 9)[0] ^= 0x10; }, "Resume damaged: checksum"},
      {"its writing cut short", [](uint32_t at) { sramAt(at + kDiffSealedOffset)[0] = 0; }, "Resume cut short: ignored"},
      {"a span past its page",
       [](uint32_t at) {
         sramAt(at + kDiffPagesOffset + 2)[0] = 0xFF;
         sramAt(at + kDiffPagesOffset + 3)[0] = 0x3F;  // skip 16,383
         reseal(at);
       },
       "Resume page 5: past the page"},
      {"a newer format", [](uint32_t at) { sramAt(at + 44 + 0x5A)[0] = 9; }, "Resume of a newer version"},
      {"a size past its room", [](uint32_t at) { sramAt(at + kDiffSizeOffset + 2)[0] = 1; }, "Resume damaged: size"},
      {"another cartridge's game", [](uint32_t at) { sramAt(at + kDiffEntryOffset)[0] = 'X'; reseal(at); }, ""},
      {"forgotten", [](uint32_t) { forgetResume(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    cartridgeOf({"48K", sna(0x8000, 0x11), 0, 0});
    play(5);
    g.frontEndMode = kModeMenu;
    writeResume();
    c.damage(record());
    resetPanelLog();
    EXPECT_FALSE(powerCycle());
    showResumeNote();
    EXPECT_EQ(panelLog().statusMessage, c.reason);
  }
}

TEST_F(ResumeTest, OffItWritesNothingAndTheBootStartsAsEver) {
  cartridgeOf({"48K", sna(0x8000, 0x11), 0, 0});
  play(5);
  g.frontEndMode = kModeMenu;
  writeResume();
  const Bytes before(gba::host::regions().sram, gba::host::regions().sram + 0x10000);
  g.resume = 0;
  play(6);
  writeResume();
  forgetResume();
  EXPECT_TRUE(Bytes(gba::host::regions().sram, gba::host::regions().sram + 0x10000) == before);
  g.resume = 0;
  saveSettings();
  EXPECT_FALSE(powerCycle()) << "off: the record stays, unused";
}

// The SRAM slot's state reaches into Resume's room (a 48K state of 48 KB): nothing is written.
TEST_F(ResumeTest, NoRoomBesideA48KStateInTheSramSlot) {
  cartridgeOf({"48K", sna(0x8000, 0x11), 0, 0});
  writeSignatureAt(kSramStateSlot);
  play(5);
  g.frontEndMode = kModeMenu;
  writeResume();
  EXPECT_EQ(panelLog().statusMessage, "Resume: SRAM slot is full");
  EXPECT_EQ(sramAt(record())[0], 0xFF);
}

}  // namespace
}  // namespace tmb::test
