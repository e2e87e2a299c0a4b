// The standalone image, built on an in-memory file system.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "core/create_image.h"
#include "core/game_machine.h"
#include "core/prepared_game.h"
#include "core/image_layout.h"
#include "core/key_codes.h"
#include "core/memory_file_system.h"
#include "core/messages.h"
#include "core/path.h"
#include "core/rom_list.h"
#include "core/settings_file.h"
#include "core/snapshot_check.h"
#include "layout/tape_image.h"
#include "tape_writer.h"
#include "test_support.h"

namespace tmb {
namespace {

using test::patterned;

constexpr std::size_t L = 200;  // emulator image length in these tests

// Reads a little-endian 32-bit value. The top byte is widened to uint32 before the 24-bit shift,
// so the shift is not done in a signed int.
std::uint32_t le32(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}
// text and slice copy n bytes starting at `at`. Callers keep at + n within the buffer.
std::string text(const Bytes& b, std::size_t at, std::size_t n) {
  return std::string(b.begin() + at, b.begin() + at + n);
}
Bytes slice(const Bytes& b, std::size_t at, std::size_t n) { return Bytes(b.begin() + at, b.begin() + at + n); }

// The fixture holds an in-memory file system, recording UI and launcher, and an emulator image of
// L bytes. Its settings give Kempston three keys, give "game" a Custom map with only Button B, and
// give "nopreset" Cursor, a preset these settings do not define. `out` is the target folder
// override passed to every build.
struct Build : ::testing::Test {
  MemoryFileSystem fs;
  test::RecordingUi ui;
  test::RecordingLauncher launcher;
  Bytes image = patterned(L, 0x40);
  SettingsFile settings = SettingsFile::parse(
      "[Control_Kempston]\nButton A=JOY FIRE\nBack Left=SPACE\nBack Right=ENTER\n"
      "[cave]\nFilename=Cave Quest\nControl=Kempston\n"
      "[game]\nFilename=Exactly15chars!\nControl=Custom\nButton B=P\n"
      "[nopreset]\nControl=Cursor\n");
  std::optional<std::string> out;

  // /work is the default folder where tmb.gba is written.
  Build() { fs.addFolder("/work"); }

  // A snapshot that loads: a .SNA (49,179 bytes) or a .Z80 of `size` bytes.
  RomListEntry row(const std::string& romName, const std::string& fileName, std::size_t size, std::uint8_t seed) {
    // Adds the file under /games/ and returns a row with an empty control field. The game's
    // section is found from its file name, as the Cursor map given to nopreset.z80 shows.
    fs.addFile("/games/" + fileName, snapshotFile(fileName, size, seed));
    return {romName, "", fileName, "/games/", ""};
  }
  // A .sna name always gets the fixed 49,179-byte snapshot and ignores `size`. That is why rows
  // made with sizes 10 or 0 still occupy 49,179 bytes.
  static Bytes snapshotFile(const std::string& fileName, std::size_t size, std::uint8_t seed) {
    return snapshotType(fileName) == SnapshotType::Sna ? test::snaSnapshot(seed) : test::z80Snapshot(size, seed);
  }
  CreateResult create(const std::vector<RomListEntry>& rows) {
    // The environment's fields in order are file system, UI, launcher, emulator image, a null
    // pointer, the default folder and the target override.
    BuildEnvironment env{fs, ui, launcher, image, nullptr, "/work", out};
    return createImage(rows, settings, env);
  }
  // Throws when the file is missing, so a test fails with the path instead of dereferencing null.
  const Bytes& written(const std::string& path = "/work/tmb.gba") {
    const Bytes* b = fs.find(path);
    if (!b) throw std::runtime_error("nothing at " + path);
    return *b;
  }
};

TEST_F(Build, OneGameLayout) {
  ASSERT_EQ(create({row("Cave Quest", "cave.sna", 49179, 1)}), CreateResult::Created);
  const Bytes& f = written();
  // Expected size: the image, one 32-byte directory entry, a 32-byte terminator, then the
  // 49,179-byte snapshot, which adds 64 + 49,179 = 49,243 bytes after the image.
  ASSERT_EQ(f.size(), L + 49243);
  EXPECT_EQ(slice(f, 0, L), image);
  // The name field is 16 bytes, padded with spaces, with a zero in the last byte.
  EXPECT_EQ(text(f, L, 16), std::string("Cave Quest     ") + '\0');
  // Offsets are counted from the end of the emulator image. The first file starts at 64, just
  // after the entry and the terminator.
  EXPECT_EQ(le32(f, L + 16), 64u);
  EXPECT_EQ(f[L + 20], 0) << "type SNA";
  EXPECT_EQ(f[L + 21], 0);
  EXPECT_EQ(slice(f, L + 22, 10), (Bytes{45, 0, 0, 0, 0, 0, 0, 0, 10, 5}));
  // The terminator: zero but for the data end, the offset behind the last file (no "POKE" mark).
  Bytes terminator(32, 0);
  // The data end, 64 + 49,179, is stored as three little-endian bytes at terminator positions 16
  // to 18.
  terminator[16] = (64 + 49179) & 0xFF;
  terminator[17] = (64 + 49179) >> 8;
  terminator[18] = (64 + 49179) >> 16;
  EXPECT_EQ(slice(f, L + 32, 32), terminator);
  EXPECT_EQ(slice(f, L + 64, 49179), test::snaSnapshot(1));

  // One game gives a bar from 0 to 2 with two steps of 1.
  EXPECT_EQ(ui.bar.minimum, 0);
  EXPECT_EQ(ui.bar.maximum, 2);
  EXPECT_EQ(ui.bar.step, 1);
  EXPECT_EQ(ui.bar.steps, 2);
  EXPECT_EQ(ui.bar.position, 0) << "back to 0 at the end";
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, messages::kImageCreated);
  EXPECT_EQ(ui.messages[0].caption, "TMB");
  EXPECT_TRUE(ui.questions.empty());
}

// Three games. The directory with its terminator takes 4 × 32 = 128 bytes, and each offset adds
// the size of the file before it.
TEST_F(Build, TwoGamesOffsetsTypesNamesAndMaps) {
  ASSERT_EQ(create({row("Cave Quest", "cave.sna", 49179, 1), row("Exactly15chars!Extra", "game.z80", 30000, 2),
                    row("x", "nopreset.z80", 900, 3)}),
            CreateResult::Created);
  const Bytes& f = written();
  const std::size_t dir = L, data = L + 4 * 32;
  EXPECT_EQ(le32(f, dir + 16), 128u);
  EXPECT_EQ(le32(f, dir + 32 + 16), 128u + 49179);
  EXPECT_EQ(le32(f, dir + 64 + 16), 128u + 49179 + 30000);
  EXPECT_EQ(f[dir + 32 + 20], 1) << "z80";
  EXPECT_EQ(f[dir + 64 + 20], 1);
  // "Exactly15chars!Extra" is cut to 15 characters. That fills the name with no padding space,
  // leaving only the closing zero.
  EXPECT_EQ(text(f, dir + 32, 16), std::string("Exactly15chars!") + '\0') << "15 characters, no blank";
  // Only Button B is set in the Custom section, so only the second map byte is non-zero.
  EXPECT_EQ(slice(f, dir + 32 + 22, 10), (Bytes{0, 15, 0, 0, 0, 0, 0, 0, 0, 0})) << "custom map";
  Bytes cursor;  // the shipped preset, which these settings lack
  // The map holds one key code per button, in the order this list is built. Cursor's keys come
  // from the builder, since the settings lack Control_Cursor.
  for (const char* key : {"0", "SPACE", "1", "ENTER", "8", "5", "7", "6", "Y", "N"}) cursor.push_back(keyCode(key));
  EXPECT_EQ(slice(f, dir + 64 + 22, 10), cursor) << "a preset the settings lack has its shipped keys";
  // The terminator's offset ends the last file as the next entry's ends every other; no "POKE" mark.
  EXPECT_EQ(le32(f, dir + 96 + 16), 128u + 49179 + 30000 + 900);
  // The terminator has no name and zero in every field except the data end.
  EXPECT_EQ(slice(f, dir + 96, 16), Bytes(16, 0));
  EXPECT_EQ(slice(f, dir + 96 + 20, 12), Bytes(12, 0));
  EXPECT_EQ(slice(f, data + 49179, 30000), test::z80Snapshot(30000, 2));
  EXPECT_EQ(f.size(), data + 49179 + 30000 + 900);
  EXPECT_EQ(ui.messages.size(), 1u) << "no message for the missing preset";
}

// No key on any button: the game could not be played, and nothing is written.
TEST_F(Build, AGameWhosePresetNoOneHoldsIsRefusedByName) {
  // Once nopreset's control names a preset that neither the settings nor the builder has, the
  // whole build fails. It gives a single message naming the row, its file and the preset, and
  // writes no image.
  settings.writeString("nopreset", "Control", "Gone");
  EXPECT_EQ(create({row("Cave Quest", "cave.sna", 49179, 1), row("x", "nopreset.z80", 900, 3)}), CreateResult::Failed);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "TMB binary not created: this game has no controls:\r\"x\" (/games/nopreset.z80) uses the control preset "
            "\"Gone\", which neither the settings nor the builder holds; choose another one");
  EXPECT_EQ(fs.find("/work/tmb.gba"), nullptr);
}

// The same row twice gives two entries and two copies of the data. Offsets are 96 (three 32-byte
// blocks) and 96 + 1000.
TEST_F(Build, SameSnapshotTwiceIsCopiedTwice) {
  const RomListEntry cave = row("Cave", "cave.z80", 1000, 9);
  ASSERT_EQ(create({cave, cave}), CreateResult::Created);
  const Bytes& f = written();
  EXPECT_EQ(le32(f, L + 16), 96u);
  EXPECT_EQ(le32(f, L + 48), 1096u);
  EXPECT_EQ(slice(f, L + 1096, 1000), test::z80Snapshot(1000, 9));
}

// RomEntry byte 21, bit 7 the machine: a 128 snapshot always runs on the 128; a 48K one where
// its section's "Machine" says (missing or unknown: the 48K). The snapshot goes on as it is.
TEST_F(Build, MachineByteFollowsTheSnapshotAndTheSetting) {
  struct Snapshot {
    const char* fileName;
    Bytes bytes;
    bool is128;
  } snapshots[] = {{"s48.sna", test::snaSnapshot(1), false},
                   {"z48.z80", test::z80Snapshot(900, 2), false},
                   {"s128.sna", test::sna128Snapshot(3), true},
                   {"s128p7.sna", test::sna128Snapshot(4, 0x0B), true}};
  struct Setting {
    const char* value;  // nullptr: no key
    std::uint8_t machine48;  // the byte a 48K snapshot gets
  } settingsCases[] = {{nullptr, 0}, {"48K", 0}, {"128K", 0x80}, {"128k", 0x80}, {"Pentagon", 0}};
  for (const Setting& setting : settingsCases) {
    std::vector<RomListEntry> rows;
    for (const Snapshot& s : snapshots) {
      // gameKey turns the file name into the section that holds the game's Machine key.
      const std::string key = gameKey(s.fileName);
      if (setting.value)
        settings.writeString(key, "Machine", setting.value);
      else
        settings.deleteKey(key, "Machine");
      fs.addFile(std::string("/games/") + s.fileName, s.bytes);
      rows.push_back({key, "", s.fileName, "/games/", ""});
    }
    ASSERT_EQ(create(rows), CreateResult::Created) << (setting.value ? setting.value : "none");
    const Bytes& f = written();
    // Data starts after one entry per game plus the terminator. Each snapshot must follow
    // unchanged, in row order.
    std::size_t data = L + 32 * (rows.size() + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const Snapshot& s = snapshots[i];
      // A 128 snapshot gets 0x80 whatever its setting says. A 48K snapshot gets the byte its
      // setting chooses.
      EXPECT_EQ(f[L + 32 * i + 21], s.is128 ? 0x80 : setting.machine48) << s.fileName << " " << (setting.value ? setting.value : "none");
      EXPECT_EQ(slice(f, data, s.bytes.size()), s.bytes) << s.fileName;
      data += s.bytes.size();
    }
  }
}

// A tape whose TZX hardware block names its machine runs there, whatever its section says; any
// other tape follows its section like a 48K snapshot.
TEST_F(Build, TapeMachineByteFollowsItsHardwareBlockElseTheSetting) {
  using tapewriter::Tzx;
  // Every tape carries the same single ROM-type block, so the tapes differ only in container and
  // hardware block.
  const Bytes data = tapewriter::romBlock(0xFF, Bytes(10, 0x55));
  struct Tape {
    const char* fileName;
    Bytes bytes;
    int named;  // the byte its hardware block gives; -1: none
  } tapes[] = {{"plain.tap", tapewriter::tap({data}), -1},
               {"bare.tzx", Tzx().standard(data).bytes(), -1},
               {"t48.tzx", Tzx().hardware({0, 1, 0}).standard(data).bytes(), 0},
               {"t128.tzx", Tzx().hardware({0, 3, 0}).standard(data).bytes(), 0x80}};
  // Each setting is tried on all four tapes, and every tape entry gets the tape type byte.
  for (const std::string setting : {"48K", "128K"}) {
    std::vector<RomListEntry> rows;
    for (const Tape& t : tapes) {
      settings.writeString(gameKey(t.fileName), "Machine", setting);
      fs.addFile(std::string("/games/") + t.fileName, t.bytes);
      rows.push_back({gameKey(t.fileName), "", t.fileName, "/games/", ""});
    }
    ASSERT_EQ(create(rows), CreateResult::Created) << setting;
    const Bytes& f = written();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const Tape& t = tapes[i];
      EXPECT_EQ(f[L + 32 * i + 20], kRomEntryTypeTape) << t.fileName;
      const int chosen = setting == "128K" ? 0x80 : 0;
      // A hardware block's machine wins over the setting. Otherwise the setting decides, as it
      // does for a 48K snapshot.
      EXPECT_EQ(f[L + 32 * i + 21], t.named >= 0 ? t.named : chosen) << t.fileName << " " << setting;
    }
  }
}

// The build's load of each tape, with a stand-in for the host runner: each tape is loaded with its
// image where the cartridge has it, the state goes behind the tape on a word of the cartridge
// and the image's header points at it; a 48K load that wrote the 128's ports is loaded again on
// the 128 and the game set to 128K (not when the user chose its machine); a state the cartridge
// has no room for is left out and said so.
TEST_F(Build, TapesAreLoadedWhereTheyLieAndTheirStatesGoBehindThem) {
  const Bytes data = tapewriter::romBlock(0xFF, Bytes(10, 0x55));
  fs.addFile("/games/alpha.tap", tapewriter::tap({data}));
  fs.addFile("/games/beta.tap", tapewriter::tap({data, data}));
  fs.addFile("/games/gamma.tap", tapewriter::tap({data}));
  settings.writeString("gamma", "Machine", "48K");
  const std::vector<RomListEntry> rows = {{"alpha", "", "alpha.tap", "/games/", ""},
                                          {"beta", "", "beta.tap", "/games/", ""},
                                          {"gamma", "", "gamma.tap", "/games/", ""}};
  struct Call {
    std::uint32_t offset;
    bool on128;
  };
  std::vector<Call> calls;
  auto loader = [&](const preload::Request& r) {
    calls.push_back({r.tapeOffset, r.on128});
    preload::Outcome o;
    o.ending = preload::Ending::kNotReading;
    o.loaded = true;
    o.firstBlock = 1;
    o.lastBlock = o.blockCount = 1;
    o.wrote128Ports = !r.on128 && r.tapeSize > 100;  // beta and gamma are the larger
    o.state.assign(r.on128 ? 300 : 101, r.on128 ? 0x28 : 0x48);
    return o;
  };
  // The build writes machine changes into `updated`. The settings it reads from stay unchanged.
  SettingsFile updated = settings;
  BuildEnvironment env{fs, ui, launcher, image, nullptr, "/work", out};
  env.tapeLoader = loader;
  env.settingsToUpdate = &updated;
  ASSERT_EQ(createImage(rows, settings, env), CreateResult::Created);
  const Bytes& f = written();
  // Four loads in all: alpha once, beta on the 48K and then again on the 128, and gamma once,
  // because its machine was set by the user.
  ASSERT_EQ(calls.size(), 4u) << "beta twice";
  const std::size_t call[] = {0, 2, 3};  // each game's last load
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].romName);
    const std::uint32_t offset = le32(f, L + 32 * i + 16);
    EXPECT_EQ(calls[call[i]].offset, offset) << "loaded where it lies";
    // Words in the header at the tape's start give the end of the tape's own bytes (+20), the
    // state's position (+24) and the state's length (+28), all relative to that start. The state
    // must lie at or past the end and on a 4-byte boundary of the whole file.
    const std::uint32_t at = le32(f, L + offset + 24), length = le32(f, L + offset + 28);
    EXPECT_GE(at, le32(f, L + offset + 20)) << "behind the tape's own bytes";
    EXPECT_EQ((L + offset + at) % 4, 0u);
    EXPECT_EQ(length, i == 1 ? 300u : 101u);
    EXPECT_EQ(f[L + offset + at], i == 1 ? 0x28 : 0x48);
  }
  EXPECT_TRUE(calls[2].on128 && !calls[1].on128 && !calls[3].on128);
  EXPECT_EQ(f[L + 32 + 21], 0x80) << "beta runs on the 128";
  EXPECT_EQ(f[L + 64 + 21], 0) << "gamma's machine is the user's";
  // Only beta, whose reload ran on the 128, gets 128K. Gamma keeps the user's 48K.
  EXPECT_EQ(updated.readString("beta", "Machine", ""), "128K");
  EXPECT_EQ(updated.readString("gamma", "Machine", ""), "48K");
  ASSERT_EQ(ui.notes.size(), 3u);
  EXPECT_EQ(ui.notes[0], "\"alpha\" (/games/alpha.tap): loaded in 0 s of tape (block 1); starts at once");
  EXPECT_EQ(ui.notes[1].find("\"beta\" (/games/beta.tap): needs a Spectrum 128: set to 128K; loaded in "), 0u);

  // A cartridge with room for 150 bytes more: the states that do not fit stay off it.
  std::size_t tapes = 0;
  // The tape lengths are summed from each header's +20 word. The emulator image is then sized so
  // that image, directory and tapes leave exactly 150 bytes below kCartridgeSize.
  for (std::size_t i = 0; i < rows.size(); ++i) tapes += le32(f, L + le32(f, L + 32 * i + 16) + 20);
  Bytes big(kCartridgeSize - 32 * (rows.size() + 1) - tapes - 150, 0x40);
  BuildEnvironment full{fs, ui, launcher, big, nullptr, "/work", out};
  full.tapeLoader = loader;
  // The first build left a tmb.gba, so the UI must answer yes to replacing it.
  ui.answer = true;
  ui.notes.clear();
  ASSERT_EQ(createImage(rows, settings, full), CreateResult::Created);
  const Bytes& g = written();
  EXPECT_LE(g.size(), kCartridgeSize);
  std::size_t withState = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) withState += le32(g, big.size() + le32(g, big.size() + 32 * i + 16) + 24) != 0;
  // Alpha's 101 bytes and padding fit in the 150. After that, neither beta's 300 nor gamma's 101
  // fit, so beta's note (index 1) reports the missing room.
  EXPECT_EQ(withState, 1u) << "room for one state of 101 bytes and its padding, not for the 300 of beta";
  EXPECT_NE(ui.notes[1].find("loaded, but the cartridge has no room left for the state it reached; it will load from "
                             "the tape on the GBA"),
            std::string::npos)
      << ui.notes[1];
}

TEST(SnapshotType, OnlySnaInAnyCaseIsZero) {
  // Only a final ".sna", in any letter case, is an SNA. Any other name, including one with no dot
  // at all, counts as Z80.
  for (const char* sna : {"a.sna", "a.SNA", "a.SnA", "x.z80.sna"}) EXPECT_EQ(snapshotType(sna), SnapshotType::Sna) << sna;
  for (const char* z80 : {"a.z80", "a.Z80", "a", "a.snap", "sna"}) EXPECT_EQ(snapshotType(z80), SnapshotType::Z80) << z80;
}

TEST_F(Build, TargetFolderChoice) {
  struct Case {
    const char* tmbBinary;  // nullptr: key absent
    std::optional<std::string> override;
    const char* target;
  } cases[] = {
      {nullptr, std::nullopt, "/work/tmb.gba"},
      {"/out", std::nullopt, "/out/tmb.gba"},             // created, one level
      {"/out", std::string("/elsewhere"), "/elsewhere/tmb.gba"},
  };
  // Each case starts from an empty file system. Without TMBBinary the image goes to /work.
  // TMBBinary names a folder, which is created if only one level is missing. `out` overrides both.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    MemoryFileSystem fresh;
    fs = fresh;
    fs.addFolder("/work");
    settings.deleteKey("Settings", "TMBBinary");
    if (c.tmbBinary) settings.writeString("Settings", "TMBBinary", c.tmbBinary);
    out = c.override;
    ASSERT_EQ(create({row("Cave", "cave.sna", 10, 1)}), CreateResult::Created);
    EXPECT_EQ(written(c.target).size(), L + 64 + 49179);
  }
}

TEST_F(Build, ExistingTargetIsReplacedOnlyOnYes) {
  fs.addFile("/work/tmb.gba", test::bytesOf("old"));
  // Answering no stops the build. The old file stays and no message is shown; only the question is
  // recorded.
  ui.answer = false;
  EXPECT_EQ(create({row("Cave", "cave.sna", 10, 1)}), CreateResult::Stopped);
  EXPECT_EQ(written(), test::bytesOf("old"));
  EXPECT_TRUE(ui.messages.empty());
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0], "Warning|TMB binary already exists.\rReplace?");

  ui.answer = true;
  EXPECT_EQ(create({row("Cave", "cave.sna", 10, 1)}), CreateResult::Created);
  EXPECT_EQ(written().size(), L + 64 + 49179);
}

// /no does not exist, so /no/such cannot be made by creating one level. The message names the full
// target path, and no folder is left behind.
TEST_F(Build, UncreatableFolderIsReportedNamingTheFile) {
  settings.writeString("Settings", "TMBBinary", "/no/such");
  EXPECT_EQ(create({row("Cave", "cave.sna", 10, 1)}), CreateResult::Failed);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].caption, kErrorCaption);
  EXPECT_NE(ui.messages[0].text.find("/no/such/tmb.gba"), std::string::npos) << ui.messages[0].text;
  EXPECT_FALSE(fs.folderExists("/no/such"));
}

TEST_F(Build, MissingSnapshotEndsTheBuildKeepingWhatWasWritten) {
  // gone.sna is never added to the file system, so the second of three rows fails when its file is
  // looked for.
  RomListEntry gone{"Gone", "", "gone.sna", "/games/", ""};
  EXPECT_EQ(create({row("Cave", "cave.sna", 10, 1), gone, row("Zed", "zed.sna", 10, 2)}), CreateResult::Failed);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("/games/gone.sna"), std::string::npos) << ui.messages[0].text;
  EXPECT_EQ(fs.files(), (std::set<std::string>{"/games/cave.sna", "/games/zed.sna"})) << "nothing written";
  // The bar is left at 3 rather than reset to 0 as after a successful build.
  EXPECT_EQ(ui.bar.position, 3) << "the progress keeps its place";
}

TEST_F(Build, UnreadableSnapshotAtTheCopy) {
  const RomListEntry zed = row("Zed", "zed.sna", 10, 2);
  // The file exists and has a size, but reading it fails. The failure must name the file and leave
  // no image.
  fs.denyReads("/games/zed.sna");
  EXPECT_EQ(create({row("Cave", "cave.sna", 10, 1), zed}), CreateResult::Failed);
  EXPECT_EQ(fs.find("/work/tmb.gba"), nullptr) << "nothing written";
  EXPECT_NE(ui.texts().at(0).find("zed.sna"), std::string::npos);
}

// `tmb create` reads each game once: it prepares them for its check, records the machines they
// name and builds from what it prepared, so a tape is converted once. The image is the one a
// build that reads the files itself writes.
TEST_F(Build, EachGameIsReadOnceFromItsCheckToTheImage) {
  // Counts readFile calls per path. Both file systems get the same files, so the build from `fs`
  // gives the image to compare against.
  struct CountingFileSystem : MemoryFileSystem {
    std::map<std::string, int> reads;
    Bytes readFile(const std::string& path) override {
      ++reads[path];
      return MemoryFileSystem::readFile(path);
    }
  } counting;
  const Bytes data = tapewriter::romBlock(0xFF, Bytes(10, 0x55));
  for (MemoryFileSystem* f : {static_cast<MemoryFileSystem*>(&counting), &fs}) {
    f->addFolder("/work");
    f->addFile("/games/cave.z80", test::z80Snapshot(1000, 1));
    f->addFile("/games/t128.tzx", tapewriter::Tzx().hardware({0, 3, 0}).standard(data).bytes());
  }
  const std::vector<RomListEntry> rows = {{"Cave", "", "cave.z80", "/games/", ""},
                                          {"Tape", "", "t128.tzx", "/games/", ""}};
  std::vector<PreparedGame> games = prepareGames(counting, {"/games/cave.z80", "/games/t128.tzx"});
  ASSERT_FALSE(games[0].problem || games[1].problem);
  // The .z80 names no machine, while the .tzx's hardware block names the 128.
  // recordSnapshotMachines writes that machine into the tape's section.
  EXPECT_FALSE(games[0].machine);
  ASSERT_TRUE(games[1].machine);
  EXPECT_EQ(games[1].machine->machine, Machine::k128K);
  EXPECT_EQ(games[1].type, SnapshotType::Tape);
  EXPECT_EQ(games[1].name, "t128");
  ASSERT_TRUE(games[0].screen && games[1].screen);
  recordSnapshotMachines(settings, games);
  EXPECT_EQ(settings.readString("t128", kMachineKey, ""), "128K");
  BuildEnvironment env{counting, ui, launcher, image, nullptr, "/work", std::nullopt};
  // With the prepared games handed in, the build reads nothing more. Each file's count stays at
  // the single read that prepareGames made.
  env.prepared = &games;
  ASSERT_EQ(createImage(rows, settings, env), CreateResult::Created);
  EXPECT_EQ(counting.reads["/games/cave.z80"], 1);
  EXPECT_EQ(counting.reads["/games/t128.tzx"], 1);
  ASSERT_EQ(create(rows), CreateResult::Created);
  EXPECT_EQ(*counting.find("/work/tmb.gba"), written());
}

// A snapshot that grows between sizing and copying would shift every later game: the
// directory must describe the bytes that are copied.
struct GrowingFileSystem : MemoryFileSystem {
  // Each size query reports the current size and then adds one byte to the file. A later read
  // therefore sees more bytes than were reported.
  std::uint64_t fileSize(const std::string& path) override {
    const auto size = MemoryFileSystem::fileSize(path);
    Bytes grown = *find(path);
    grown.push_back(0xEE);
    addFile(path, grown);
    return size;
  }
};

TEST_F(Build, SnapshotChangedDuringTheBuildKeepsTheDirectoryTrue) {
  GrowingFileSystem growing;
  growing.addFolder("/work");
  growing.addFile("/games/cave.z80", test::z80Snapshot(1000, 1));
  growing.addFile("/games/zed.z80", test::z80Snapshot(1000, 2));
  BuildEnvironment env{growing, ui, launcher, image, nullptr, "/work", std::nullopt};
  ASSERT_EQ(createImage({{"Cave", "", "cave.z80", "/games/", ""}, {"Zed", "", "zed.z80", "/games/", ""}}, settings,
                        env),
            CreateResult::Created);
  const Bytes& f = *growing.find("/work/tmb.gba");
  const std::uint32_t second = le32(f, L + 32 + 16);
  // Cave's entry spans 1,001 bytes, the bytes read and copied, not the 1,000 that fileSize
  // reported. So zed's offset is 96 + 1001.
  EXPECT_EQ(second, 96u + 1001);
  EXPECT_EQ(slice(f, L + second, 1001), *growing.find("/games/zed.z80"));
}

// Whatever stops a build, the tmb.gba that was there stays byte for byte, and no part-written
// file is left beside it.
TEST_F(Build, AFailedBuildKeepsThePreviousImage) {
  struct Interrupted {};
  struct Case {
    const char* what;
    std::function<void()> arrange;
    // A thrown Interrupted passes out of create, so that case expects the exception instead of a
    // result.
    const char* says;  // in the message; nullptr: no message (an interruption)
  } cases[] = {
      {"missing snapshot", [&] { fs.removeFile("/games/zed.sna"); }, "/games/zed.sna"},
      {"unreadable snapshot", [&] { fs.denyReads("/games/zed.sna"); }, "Permission denied"},
      {"full disk", [&] { fs.setFreeSpace(L + 3 * 32 + 49179 + 100); }, "No space left"},
      {"read-only image", [&] { fs.denyWrites("/work/tmb.gba"); }, "read-only"},
      // Stopped in the middle of writing, after the first game (as by Ctrl-C in the GUI's loop).
      {"interrupted", [&] { ui.bar.onStep = [](int steps) { if (steps == 3) throw Interrupted{}; }; }, nullptr},
  };
  const Bytes old = test::bytesOf("the cartridge that works");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs = MemoryFileSystem();
    fs.addFile("/work/tmb.gba", old);
    ui = test::RecordingUi();
    // A size of 0 is ignored for .sna names, so both files are full SNA snapshots.
    const std::vector<RomListEntry> rows{row("Cave", "cave.sna", 0, 1), row("Zed", "zed.sna", 0, 2)};
    c.arrange();
    if (c.says) {
      EXPECT_EQ(create(rows), CreateResult::Failed);
      ASSERT_EQ(ui.messages.size(), 1u);
      EXPECT_NE(ui.messages[0].text.find(c.says), std::string::npos) << ui.messages[0].text;
    } else {
      EXPECT_THROW(create(rows), Interrupted);
    }
    EXPECT_EQ(written(), old);
    // A build writes to tmb.gba.new, and no such file may be left after any failure.
    EXPECT_EQ(fs.find("/work/tmb.gba.new"), nullptr);
  }
}

TEST_F(Build, BadSnapshotsAreAllNamedAndNothingIsWritten) {
  // An empty .sna, a .sna 179 bytes short, and a name with no snapshot or tape extension. All
  // three are named in one message, in row order, while the valid Cave is not mentioned.
  fs.addFile("/games/empty.sna", {});
  fs.addFile("/games/short.sna", patterned(49000, 1));
  fs.addFile("/games/notes.txt", test::bytesOf("hello"));
  fs.addFolder("/out");
  settings.writeString("Settings", "TMBBinary", "/out/new");
  const std::vector<RomListEntry> rows{row("Cave", "cave.sna", 0, 1),
                                       {"E", "", "empty.sna", "/games/", ""},
                                       {"S", "", "short.sna", "/games/", ""},
                                       {"N", "", "notes.txt", "/games/", ""}};
  const auto before = fs.files();
  EXPECT_EQ(create(rows), CreateResult::Failed);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            std::string(messages::kNotSnapshots) +
                "\r\"/games/empty.sna\" is empty"
                "\r\"/games/short.sna\" is 49,000 bytes long; a .SNA snapshot is 49,179"
                "\r\"/games/notes.txt\" is not a snapshot or tape: its name must end in .sna, .z80, .szx, .tap or .tzx");
  EXPECT_EQ(ui.messages[0].caption, kErrorCaption);
  EXPECT_TRUE(ui.questions.empty());
  EXPECT_EQ(fs.files(), before);
  // The failure comes before any output, so the TMBBinary folder /out/new is not created.
  EXPECT_FALSE(fs.folderExists("/out/new")) << "not even the folder";
}

TEST_F(Build, AnImageLargerThanACartridgeIsRefused) {
  // 682 games of 49,179 bytes pass 32 MiB by 1,234 bytes; the last one does not fit.
  const RomListEntry cave = row("Cave", "cave.sna", 0, 1);
  // 681 copies of Cave plus Last make 682 games and 683 directory entries with the terminator.
  // Only the game that crosses the limit is listed.
  std::vector<RomListEntry> rows(681, cave);
  rows.push_back(row("Last", "last.sna", 0, 2));
  const std::uint64_t size = L + 32 * 683 + 682ull * 49179;
  ASSERT_GT(size, kCartridgeSize);
  EXPECT_EQ(create(rows), CreateResult::Failed);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "TMB binary not created: the image would be " + groupedNumber(size) + " bytes, " +
                                     groupedNumber(size - kCartridgeSize) +
                                     " more than the 33,554,432 bytes (32 MiB) of a GBA cartridge.\r"
                                     "These games do not fit:\rLast (/games/last.sna)");
  EXPECT_EQ(fs.find("/work/tmb.gba"), nullptr);

  // Without Last the image stays within the cartridge and is written.
  rows.pop_back();  // one fewer fits
  ui = test::RecordingUi();
  EXPECT_EQ(create(rows), CreateResult::Created) << ui.texts().at(0);
  EXPECT_LE(written().size(), kCartridgeSize);
}

TEST_F(Build, AFileLargerThanACartridgeIsNotEvenRead) {
  struct HugeFileSystem : MemoryFileSystem {
    std::uint64_t fileSize(const std::string& path) override {
      // Paths containing "huge" report 200 << 20 = 209,715,200 bytes, and reading them is denied.
      // The message gives the size rather than a read error, so the size check comes before any
      // read.
      return path.find("huge") != std::string::npos ? 200u << 20 : MemoryFileSystem::fileSize(path);
    }
  } huge;
  huge.addFile("/games/huge.z80", {});
  huge.denyReads("/games/huge.z80");
  BuildEnvironment env{huge, ui, launcher, image, nullptr, "/", std::nullopt};
  EXPECT_EQ(createImage({{"Huge", "", "huge.z80", "/games/", ""}}, settings, env), CreateResult::Failed);
  EXPECT_NE(ui.texts().at(0).find("\"/games/huge.z80\" is 209,715,200 bytes, more than a GBA cartridge holds"),
            std::string::npos)
      << ui.texts().at(0);
}

}  // namespace
}  // namespace tmb
