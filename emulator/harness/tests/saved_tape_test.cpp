// The saved tape on the real image: a program of ours (programs/save_tape.asm) on a tape from
// `tmb create` SAVEs a header and a data block through the ROM's SA-BYTES and gets the ROM's
// registers back at once; the blocks are in SRAM under the game's name; "Saved tape" in the Tape
// menu puts them in the deck and the program's LOAD (LD-BYTES) gives back the same bytes. With
// the build's ROM on the 48K (64 KB and 32 KB SRAM), the original 48K ROM, and the 128's ROMs
// where ../shared/roms holds them. A SAVE that does not fit leaves the earlier blocks and says
// so; a damaged log is ignored and a new one started; a table of an older build with records in
// the room keeps every byte and the SAVE is refused. A snapshot game that has saved gets a Tape
// menu for its saved tape, and "Clear saved tape" (asked twice) takes it away again.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cartridge.h"
#include "emulator/frontend/menu_tree.h"
#include "menu_keys.h"
#include "tape_cartridge.h"
#include "tape_writer.h"

namespace tmb::test {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t kReady = 0x5B03, kSaved = 0x5B00, kGo = 0x5B01, kLoaded = 0x5B02, kRegs = 0x5B10;
constexpr uint16_t kData = 0x9000, kDataLength = 1000, kHeaderCopy = 0xA000, kDataCopy = 0xA100;
constexpr uint32_t kTapeDeckImage = 0x03007A00;  // TapeDeck::image (system/memory_map.h: kTapeDeckState)
constexpr uint32_t kRawTapeImage = 0x0203B300;
constexpr uint32_t kTapeMenu = 0x0203B100;
constexpr uint32_t kSavedState = 0x0203B000;  // system/memory_map.h: kSavedTapeState
constexpr uint32_t kRunningName = 0x02012920;       // GameSettingsState::running.name
constexpr uint32_t kTapeRow = 1, kSavedTapeRow = 3;
constexpr uint32_t kRoom64K = 0xE000, kRoom32K = 0x2000, kRoomSize = 0x2000;
// SavedNote (frontend/saved_tape.cpp).
constexpr uint8_t kNoteNone = 0, kNoteFull = 1, kNoteSettingsThere = 3, kNoteStartedAnew = 5;

enum class Preset { kNone, kNearlyFull, kDamaged, kOlderTable, kSnapshotGame };

struct Case {
  const char* name;
  const char* image;  // null: the build's own
  bool on128;
  size_t sramSize;
  Preset preset;
};

uint32_t fletcher(const Bytes& bytes) {
  uint32_t a = 1, b = 0;
  for (uint8_t v : bytes) {
    a += v;
    b += a;
  }
  return (a & 0xFFFF) | b << 16;
}

void put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

struct Record {
  std::string game;
  uint8_t flag;
  Bytes data;
};

// A log as layout/saved_tape.h lays it out, its slot A in force.
Bytes logRoom(const std::vector<Record>& records) {
  Bytes recs;
  for (const Record& r : records) {
    std::string name = r.game;
    name.resize(15, ' ');
    recs.insert(recs.end(), name.begin(), name.end());
    recs.push_back(r.flag);
    recs.push_back(static_cast<uint8_t>(r.data.size()));
    recs.push_back(static_cast<uint8_t>(r.data.size() >> 8));
    recs.insert(recs.end(), r.data.begin(), r.data.end());
  }
  Bytes room = {'T', 'M', 'B', 'S', 1, 0, 0, 0};
  room.resize(32, 0);
  Bytes slot(8, 0);
  put32(slot, 0, 7);
  put32(slot, 4, static_cast<uint32_t>(recs.size()));
  Bytes summed = slot;
  summed.insert(summed.end(), recs.begin(), recs.end());
  std::copy(slot.begin(), slot.end(), room.begin() + 8);
  put32(room, 16, fletcher(summed));
  room.insert(room.end(), recs.begin(), recs.end());
  return room;
}

// The blocks of the log at `room`, each game's name trimmed.
std::vector<Record> readLog(const Bytes& sram, uint32_t room) {
  std::vector<Record> out;
  if (std::string(sram.begin() + room, sram.begin() + room + 4) != "TMBS") return out;
  auto le32 = [&](uint32_t at) {
    return sram[at] | sram[at + 1] << 8 | sram[at + 2] << 16 | uint32_t(sram[at + 3]) << 24;
  };
  const uint32_t slot = static_cast<int32_t>(le32(room + 20) - le32(room + 8)) > 0 ? 20 : 8;
  const uint32_t used = le32(room + slot + 4);
  for (uint32_t at = room + 32; at + 18 <= room + 32 + used;) {
    Record r;
    r.game.assign(sram.begin() + at, sram.begin() + at + 15);
    r.game.erase(r.game.find_last_not_of(' ') + 1);
    r.flag = sram[at + 15];
    const uint32_t length = sram[at + 16] | sram[at + 17] << 8;
    r.data.assign(sram.begin() + at + 18, sram.begin() + at + 18 + length);
    out.push_back(r);
    at += 18 + length;
  }
  return out;
}

Bytes headerBytes() {
  Bytes h = {3};
  for (char c : std::string("position  ")) h.push_back(static_cast<uint8_t>(c));
  for (uint16_t v : {kDataLength, kData, uint16_t{0x8000}}) {
    h.push_back(static_cast<uint8_t>(v));
    h.push_back(static_cast<uint8_t>(v >> 8));
  }
  return h;
}

Bytes dataBytes() {
  Bytes d(kDataLength);
  for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<uint8_t>(i * 7 + 1);
  return d;
}

class SavedTape : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tmb-savedtape-" + std::to_string(::getpid()) + "-" + GetParam().name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(TMB_SHIPPED_INI, dir / "TMB.INI");
  }
  void TearDown() override { fs::remove_all(dir); }

  // The cartridge of our program's tape, booted with `sram` and the tape played on the GBA; the
  // program waits for GO.
  void boot(const Case& c, Bytes sram) {
    const Bytes code = readFile(TMB_HARNESS_PROGRAMS "/save_tape.bin");
    ASSERT_FALSE(code.empty());
    if (c.preset == Preset::kSnapshotGame) {  // the program in a .SNA, the ROM's IY in place
      Bytes sna = snapshot(code);
      sna[15] = 0x3A;
      sna[16] = 0x5C;
      start(gba, cartridge({Game{"SaveSnap", sna}}), sram);
      runToGame(gba);
      ASSERT_TRUE(gba.runUntil([](Gba& g) { return z80Byte(g, kReady) == 0x5A; }, 300)) << "the program never ran";
      return;
    }
    std::vector<tapewriter::Bytes> blocks;
    for (const TapeBlock& b : basicAndCode(code, 0x8000)) blocks.push_back(b.bytes);
    const tapewriter::Bytes tap = tapewriter::tap(blocks);
    std::ofstream(dir / "savetape.tap", std::ios::binary)
        .write(reinterpret_cast<const char*>(tap.data()), static_cast<std::streamsize>(tap.size()));
    std::ofstream(dir / "TMB.INI", std::ios::app) << "[savetape]\nMachine=" << (c.on128 ? "128K" : "48K") << "\n";
    const std::string cmd = "cd '" + dir.string() + "' && '" TMB_BINARY "' create --yes savetape.tap >out.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    Bytes cart = readFile((dir / "tmb.gba").string());
    if (c.image != nullptr) {
      const Bytes ours = readFile(TMB_GBA_IMAGE), theirs = readFile(c.image);
      ASSERT_EQ(theirs.size(), ours.size()) << c.image;
      std::copy(theirs.begin(), theirs.end(), cart.begin());
    }
    sram.resize(c.sramSize);
    gba.setSramSize(c.sramSize);
    start(gba, cart, sram);
    runToGame(gba);
    ASSERT_TRUE(gba.runUntil([](Gba& g) { return z80Byte(g, kReady) == 0x5A; }, 3000)) << "the program never ran";
  }

  void go(uint8_t step) { gba.write(kZ80 + kGo, {step}); }

  std::string runningName() {
    const Bytes b = gba.read(kRunningName, 15);
    std::string name(b.begin(), b.end());
    return name.erase(name.find_last_not_of(' ') + 1);
  }

  // SA-BYTES came back as the ROM's own does after a good save, whatever became of the block.
  void expectTheRomsRegisters() {
    const Bytes r = gba.read(kZ80 + kRegs, 10);
    const uint16_t header = static_cast<uint16_t>(0x8000 + readFile(TMB_HARNESS_PROGRAMS "/save_tape.bin").size() - 17);
    EXPECT_EQ(r[1], 0x00) << "A";
    EXPECT_EQ(r[0], 0x51) << "F: Z, H and carry";
    EXPECT_EQ(r[2] | r[3] << 8, 0x000E) << "BC";
    EXPECT_EQ(r[4] | r[5] << 8, 0xFFFF) << "DE";
    EXPECT_EQ(r[6] | r[7] << 8, 0x0000) << "HL";
    EXPECT_EQ(r[8] | r[9] << 8, header + 17 + 1) << "IX past the block and its parity";
  }

  // "Saved tape" from the Tape menu, the program's LOAD, the same bytes back.
  std::string rowText(uint32_t row) {
    const Bytes text = gba.read(kTapeMenu + 24 + 32 * row, 22);
    return reinterpret_cast<const char*>(text.data());
  }

  void loadTheSavedTape(const std::string& label, uint32_t savedRow = kSavedTapeRow) {
    openMenu(gba);
    enter(gba, kTapeRow);
    EXPECT_EQ(rowText(savedRow), label);
    gba.writePng(std::string(TMB_TEST_OUTPUT "/saved-tape-menu-") + GetParam().name + ".png", nullptr);
    enter(gba, savedRow);
    EXPECT_EQ(gba.read32(kTapeDeckImage), kRawTapeImage) << "the saved tape is in";
    closeMenu(gba);
    go(2);
    ASSERT_TRUE(gba.runUntil([](Gba& g) { return z80Byte(g, kLoaded) != 0; }, 600)) << "the LOAD never came back";
    EXPECT_EQ(z80Byte(gba, kLoaded), 1) << "both blocks loaded with carry set";
    EXPECT_EQ(gba.read(kZ80 + kHeaderCopy, 17), headerBytes());
    EXPECT_EQ(gba.read(kZ80 + kDataCopy, kDataLength), dataBytes());
  }

  fs::path dir;
  Gba gba;
};

TEST_P(SavedTape, SaveThenLoadFromTheSavedTape) {
  const Case& c = GetParam();
  if (c.image != nullptr && !fs::exists(TMB_SHARED_ROMS)) {
    GTEST_SKIP() << TMB_SHARED_ROMS " is missing: no original ROMs to test with";
  }
  const uint32_t room = c.sramSize == harness::kSram64K ? kRoom64K : kRoom32K;
  Bytes sram = settingsSram({{kSramShowIntro, 0}, {kSramTapeStart, 1}});
  const Record other{"Other game", 0xFF, Bytes(7200, 0x77)};
  if (c.preset == Preset::kNearlyFull || c.preset == Preset::kDamaged) {
    Bytes log = logRoom({other});
    if (c.preset == Preset::kDamaged) log[32 + 100] ^= 0x01;
    std::copy(log.begin(), log.end(), sram.begin() + room);
  }
  if (c.preset == Preset::kOlderTable) {
    // A per-game table of an older build whose 200 records reach into the room.
    const std::string mark = "TMBGAMES";
    std::copy(mark.begin(), mark.end(), sram.begin() + 0xC200);
    sram[0xC208] = 396 & 0xFF;
    sram[0xC209] = 396 >> 8;
    sram[0xC20A] = 40;
    sram[0xC20B] = 0;
    sram[0xC20C] = 1;
    sram[0xC20D] = sram[0xC20E] = sram[0xC20F] = 0;
    for (uint32_t r = 0; r < 200; ++r) {
      const uint32_t at = 0xC210 + 40 * r;
      const std::string name = "Game " + std::to_string(1000 + r) + "      ";
      std::copy(name.begin(), name.begin() + 15, sram.begin() + at);
      sram[at + 15] = 1;
      std::fill(sram.begin() + at + 16, sram.begin() + at + 40, static_cast<uint8_t>(r));
    }
  }
  ASSERT_NO_FATAL_FAILURE(boot(c, sram));
  const Bytes before = gba.sram();
  go(1);
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return z80Byte(g, kSaved) == 1; }, 120)) << "the program never went on";
  expectTheRomsRegisters();
  const Bytes after = gba.sram();
  const std::vector<Record> log = readLog(after, room);
  const uint8_t note = gba.read8(kSavedState + 2);
  const Record header{runningName(), 0x00, headerBytes()}, data{runningName(), 0xFF, dataBytes()};
  auto same = [](const Record& a, const Record& b) { return a.game == b.game && a.flag == b.flag && a.data == b.data; };

  switch (c.preset) {
    case Preset::kSnapshotGame:
      // A snapshot game gets a Tape menu once it has saved: the saved tape's two rows.
      ASSERT_EQ(log.size(), 2u);
      EXPECT_TRUE(same(log[1], data));
      loadTheSavedTape("Saved tape: 2 blocks", 0);
      // In the deck: its own rows, then the way out and the clearing, asked twice.
      openMenu(gba);
      enter(gba, kTapeRow);
      EXPECT_EQ(rowText(3), "Eject saved tape");
      enter(gba, 4);
      EXPECT_EQ(rowText(4), "Clear: press A again");
      EXPECT_EQ(readLog(gba.sram(), room).size(), 2u) << "nothing cleared at the first press";
      press(gba, kKeyA);
      EXPECT_TRUE(readLog(gba.sram(), room).empty()) << "cleared";
      EXPECT_EQ(gba.read32(kTapeDeckImage), 0u) << "the saved tape out of the deck";
      closeMenu(gba);
      openMenu(gba);
      enter(gba, kTapeRow);
      EXPECT_EQ(gba.read32(gba.read32(kMenuStackTop)), uint32_t{kResetMenu}) << "no Tape menu: its row is Reset again";
      break;
    case Preset::kNone:
    case Preset::kDamaged:
      EXPECT_EQ(note, c.preset == Preset::kDamaged ? kNoteStartedAnew : kNoteNone);
      ASSERT_EQ(log.size(), 2u) << "the two blocks, and only they";
      EXPECT_TRUE(same(log[0], header));
      EXPECT_TRUE(same(log[1], data));
      EXPECT_EQ(std::vector<uint8_t>(after.begin(), after.begin() + room), std::vector<uint8_t>(before.begin(), before.begin() + room))
          << "nothing written below the room";
      loadTheSavedTape("Saved tape: 2 blocks");
      // The way back: the game's own tape in again, the saved tape offered again.
      openMenu(gba);
      enter(gba, kTapeRow);
      EXPECT_EQ(rowText(kSavedTapeRow), "Game's own tape");
      enter(gba, kSavedTapeRow);
      EXPECT_EQ(gba.read32(kTapeDeckImage), gba.read32(kTapeDeckImage + 0x64)) << "the game's first tape is in";
      EXPECT_EQ(rowText(kSavedTapeRow), "Saved tape: 2 blocks");
      break;
    case Preset::kNearlyFull: {
      EXPECT_EQ(note, kNoteFull);
      const uint32_t free = gba.read16(kSavedState + 6);
      EXPECT_EQ(free, 0x2000 - 32 - (18 + 7200) - (18 + 17) - 18) << "what the message says is free";
      ASSERT_EQ(log.size(), 2u) << "the earlier block, the header that fitted";
      EXPECT_TRUE(same(log[0], other));
      EXPECT_TRUE(same(log[1], header));
      openMenu(gba);
      EXPECT_EQ(gba.read8(kSavedState + 2), kNoteNone) << "the note shown at the menu's opening";
      gba.writePng(TMB_TEST_OUTPUT "/saved-tape-full.png", nullptr);
      enter(gba, kTapeRow);
      const Bytes text = gba.read(kTapeMenu + 24 + 32 * kSavedTapeRow, 22);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data())), "Saved tape: 1 block");
      break;
    }
    case Preset::kOlderTable:
      EXPECT_EQ(note, kNoteSettingsThere);
      EXPECT_TRUE(after == before) << "every byte of SRAM kept";
      openMenu(gba);
      enter(gba, kTapeRow);
      EXPECT_EQ(gba.read8(kTapeMenu + 22), 4) << "the Tape menu as before: no saved tape to offer";
      break;
  }
}

// A snapshot Pogoshell starts has no directory name to keep blocks under: the SAVE goes on as
// after a save, nothing is written, and the menu's opening says why.
TEST(SavedTapePogoshell, ASaveIsNotKeptAndTheMenuSaysSo) {
  Bytes sna = snapshot(readFile(TMB_HARNESS_PROGRAMS "/save_tape.bin"));
  sna[15] = 0x3A;
  sna[16] = 0x5C;
  Bytes cart = cartridge({});
  cart.resize((cart.size() + 3) & ~size_t{3}, 0xFF);
  const uint32_t address = 0x08000000 + static_cast<uint32_t>(cart.size());
  cart.insert(cart.end(), sna.begin(), sna.end());
  Gba gba;
  pogoshellStart(gba, cart, address, "/games/savesnap.sna");
  runToGame(gba);
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return z80Byte(g, kReady) == 0x5A; }, 300)) << "the program never ran";
  const Bytes before = gba.sram();
  gba.write(kZ80 + kGo, {1});
  ASSERT_TRUE(gba.runUntil([](Gba& g) { return z80Byte(g, kSaved) == 1; }, 120)) << "the program never went on";
  EXPECT_EQ(gba.sram(), before) << "nothing written";
  EXPECT_EQ(gba.read8(kSavedState + 2), 2) << "the note: no game";
  openMenu(gba);
  EXPECT_EQ(gba.read8(kSavedState + 2), kNoteNone) << "shown at the menu's opening";
  gba.writePng(TMB_TEST_OUTPUT "/saved-tape-pogoshell.png", nullptr);
}

constexpr const char* kRom48 = TMB_GBA_IMAGE_ROM48;
constexpr const char* kRom128 = TMB_GBA_IMAGE_ROM128;
constexpr size_t k64 = harness::kSram64K, k32 = harness::kSram32K;
INSTANTIATE_TEST_SUITE_P(Roms, SavedTape,
                         ::testing::Values(Case{"default48", nullptr, false, k64, Preset::kNone},
                                           Case{"default48_sram32k", nullptr, false, k32, Preset::kNone},
                                           Case{"rom48", kRom48, false, k64, Preset::kNone},
                                           Case{"rom128", kRom128, true, k64, Preset::kNone},
                                           Case{"full", nullptr, false, k64, Preset::kNearlyFull},
                                           Case{"damaged", nullptr, false, k64, Preset::kDamaged},
                                           Case{"older_table", nullptr, false, k64, Preset::kOlderTable},
                                           Case{"snapshot_game", nullptr, false, k64, Preset::kSnapshotGame}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tmb::test
