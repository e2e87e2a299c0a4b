// A tape game's further tapes: kept in its section, checked when added and when built, and laid
// behind its first tape (and the state the builder loaded) on the cartridge.
#include <gtest/gtest.h>

#include <variant>

#include "core/create_image.h"
#include "core/game_tapes.h"
#include "core/memory_file_system.h"
#include "core/messages.h"
#include "core/settings_file.h"
#include "core/tape_convert.h"
#include "layout/tape_image.h"
#include "tape_writer.h"
#include "test_support.h"

namespace tmb {
namespace {

// Game offsets in the directory count from the end of the emulator image, which is why the tests
// add L to them.
constexpr std::size_t L = 201;  // an emulator image of odd length: nothing behind it lies on a word by luck

// The top byte is widened before the shift by 24, so that shift never reaches int's sign bit.
std::uint32_t le32(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

// A .tap with a header block and a data block of `bytes` bytes of `fill`. The different sizes and
// fills keep the three tapes apart in the image.
Bytes tapeOf(std::size_t bytes, std::uint8_t fill) {
  return tapewriter::tap({tapewriter::romBlock(0, tapewriter::headerBody(3, "side", static_cast<std::uint16_t>(bytes), 32768, 0)),
                          tapewriter::romBlock(0xFF, Bytes(bytes, fill))});
}
// A TZX with a single standard-speed data block of seven bytes and no header block.
Bytes dataTzx() { return tapewriter::Tzx().standard(tapewriter::romBlock(0xFF, Bytes(7, 0x33))).bytes(); }
// The image of a tape as the cartridge holds it. std::get throws if conversion returns an error
// instead, and that fails the test.
Bytes imageOf(const Bytes& file, const char* name) {
  return std::get<Bytes>(convertTape(ByteView(file.data(), file.size()), name));
}

// An in-memory disk with a work folder, a tape game, two valid further tapes, a damaged .tap and a
// snapshot that is not a tape. The settings hold a Kempston preset and a section "game".
struct GameTapes : ::testing::Test {
  MemoryFileSystem fs;
  test::RecordingUi ui;
  test::RecordingLauncher launcher;
  Bytes image = test::patterned(L, 0x40);
  SettingsFile settings = SettingsFile::parse("[Control_Kempston]\nButton A=JOY FIRE\n[game]\nFilename=Game\nControl=Kempston\n");
  std::optional<std::string> out;

  GameTapes() {
    fs.addFolder("/work");
    fs.addFile("/games/game.tap", tapeOf(10, 0x11));
    fs.addFile("/games/sideb.tap", tapeOf(21, 0x22));
    fs.addFile("/games/data.tzx", dataTzx());
    fs.addFile("/games/broken.tap", Bytes{5, 0, 1, 2});
    fs.addFile("/games/cave.sna", test::snaSnapshot(1));
  }
};

// Added, shown and taken away through the settings, and kept as TMB.INI text is read back.
TEST_F(GameTapes, AddedTapesGoToTheSectionAndComeBackFromItsText) {
  EXPECT_TRUE(furtherTapes(settings, "game").empty());
  // nullopt means the tape was accepted; a refusal comes back as its message.
  EXPECT_EQ(addFurtherTape(fs, settings, "game", "/games/sideb.tap"), std::nullopt);
  EXPECT_EQ(addFurtherTape(fs, settings, "game", "/games/data.tzx"), std::nullopt);
  // The round trip through text shows the first further tape is stored as "Tape 2", numbered after
  // the game's own tape.
  const SettingsFile again = SettingsFile::parse(settings.text());
  EXPECT_EQ(again.readString("game", "Tape 2", ""), "/games/sideb.tap");
  EXPECT_EQ(furtherTapes(again, "game"), (std::vector<std::string>{"/games/sideb.tap", "/games/data.tzx"}));

  // Refused with the file and the reason; nothing written.
  const struct {
    const char* path;
    const char* reason;
  } bad[] = {{"/games/broken.tap", "\"/games/broken.tap\" "},
             {"/games/cave.sna", "\"/games/cave.sna\" is not a tape (.tap or .tzx)"},
             {"/games/missing.tap", "/games/missing.tap"}};
  for (const auto& b : bad) {
    SCOPED_TRACE(b.path);
    const auto problem = addFurtherTape(fs, settings, "game", b.path);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find(b.reason), std::string::npos) << *problem;
  }
  // The refusals left the two accepted tapes as they were.
  EXPECT_EQ(furtherTapes(settings, "game").size(), 2u);

  removeFurtherTapes(settings, "game");
  EXPECT_TRUE(furtherTapes(settings, "game").empty());
  // Removal deletes every "Tape " key from the text, which is why numbering restarts at 2.
  EXPECT_EQ(settings.text().find("Tape "), std::string::npos) << settings.text();
  EXPECT_EQ(addFurtherTape(fs, settings, "game", "/games/data.tzx"), std::nullopt);
  EXPECT_EQ(settings.readString("game", "Tape 2", ""), "/games/data.tzx") << "numbered from 2 again";
}

// The first tape with its loaded state as before, the further ones behind it on words of the
// cartridge, counted in byte 7; the game after it, and its load, where the directory says.
TEST_F(GameTapes, AGameOfThreeTapesLaysThemOutBehindItsFirstAndItsState) {
  ASSERT_EQ(addFurtherTape(fs, settings, "game", "/games/sideb.tap"), std::nullopt);
  ASSERT_EQ(addFurtherTape(fs, settings, "game", "/games/data.tzx"), std::nullopt);
  // The second game's directory offset marks where the first game's data, including its further
  // tapes, must end.
  const std::vector<RomListEntry> rows = {{"Game", "Kempston", "game.tap", "/games/", ""},
                                          {"Zeta", "Kempston", "data.tzx", "/games/", ""}};
  std::vector<std::uint32_t> loadedAt;
  BuildEnvironment env{fs, ui, launcher, image, nullptr, "/work", out};
  // The stub loader records the tape offset of each load and reports one block with a 101-byte
  // state, so the state length can be found at byte 28 of the game.
  env.tapeLoader = [&](const preload::Request& r) {
    loadedAt.push_back(r.tapeOffset);
    preload::Outcome o;
    o.loaded = true;
    o.firstBlock = o.lastBlock = o.blockCount = 1;
    o.state.assign(101, 0x48);
    return o;
  };
  ASSERT_EQ(createImage(rows, settings, env), CreateResult::Created) << (ui.messages.empty() ? "" : ui.messages[0].text);
  const Bytes& f = *fs.find("/work/tmb.gba");
  // Directory entries are 32 bytes long, starting at the end of the emulator image, with the
  // game's offset at byte 16 of each. game is entry 0 and zeta entry 1.
  const std::uint32_t game = le32(f, L + 16), zeta = le32(f, L + 32 + 16);
  // Only each game's first tape is loaded, in row order; further tapes never reach the loader.
  ASSERT_EQ(loadedAt, (std::vector<std::uint32_t>{game, zeta}));
  const Bytes first = imageOf(tapeOf(10, 0x11), "game.tap");
  const Bytes further[] = {imageOf(tapeOf(21, 0x22), "sideb.tap"), imageOf(dataTzx(), "data.tzx")};

  const std::uint8_t* g = f.data() + L + game;
  EXPECT_EQ(tapeFurtherCount(g), 2u);
  // The skipped ranges hold fields the build fills in, among them the further-tape count at byte 7
  // and the state length at 28. Everything else must match the first tape converted alone.
  EXPECT_TRUE(std::equal(first.begin() + 8, first.begin() + 24, g + 8) && std::equal(first.begin() + 32, first.end(), g + 32))
      << "the first tape as it was";
  EXPECT_EQ(le32(f, L + game + 28), 101u) << "its state behind it";
  std::uint32_t at = L + game;
  for (const Bytes& tape : further) {
    // Each further tape must start on a 4-byte boundary of the whole file. Because L is odd, this
    // cannot pass by the image length alone.
    at = tapeFollowingAt(at, f.data() + at);
    EXPECT_EQ(at % 4, 0u);
    ASSERT_LE(at + tape.size(), L + zeta);
    EXPECT_TRUE(std::equal(tape.begin(), tape.end(), f.begin() + at)) << "a whole tape image, not loaded";
  }
  // Nothing pads after the last tape: the next game starts right at its end.
  EXPECT_EQ(at + further[1].size(), L + zeta) << "the next game follows the last tape";
  EXPECT_EQ(tapeFurtherCount(f.data() + L + zeta), 0u) << "a game of one tape says 0, as before";
}

TEST_F(GameTapes, ABadFurtherTapeIsRefusedByItsGameNumberAndReasonAndNothingIsWritten) {
  // Writing the keys directly skips addFurtherTape's check, so the damaged tape reaches the build.
  settings.writeString("game", "Tape 2", "/games/sideb.tap");
  settings.writeString("game", "Tape 3", "/games/broken.tap");
  const auto before = fs.files();
  BuildEnvironment env{fs, ui, launcher, image, nullptr, "/work", out};
  EXPECT_EQ(createImage({{"Game", "Kempston", "game.tap", "/games/", ""}}, settings, env), CreateResult::Failed);
  ASSERT_EQ(ui.messages.size(), 1u);
  // The message starts with the not-a-snapshot text, then CR, the game's ROM name, its tape number
  // and the path.
  EXPECT_EQ(ui.messages[0].text.find(std::string(messages::kNotASnapshot) + "\r\"Game\" tape 3: \"/games/broken.tap\" "), 0u)
      << ui.messages[0].text;
  // The failed build leaves every file as it was, with no partial tmb.gba.
  EXPECT_EQ(fs.files(), before);
}

}  // namespace
}  // namespace tmb
