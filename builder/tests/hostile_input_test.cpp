// The real `tmb` against hostile input: archive entries with names no game can have, files
// built to take all memory, settings without presets, and the help against the parsers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "cli_fixture.h"
#include "core/key_codes.h"
#include "core/memory_file_system.h"
#include "core/settings_file.h"
#include "tape_writer.h"
#include "test_support.h"

namespace tmb {
namespace {

using test::ZipMember;

// The games of an image as ROM name (blanks cut) and bytes; the image starts after `emulator`.
std::map<std::string, Bytes> gamesOf(const Bytes& image, std::size_t emulator) {
  std::map<std::string, Bytes> games;
  auto u32 = [&](std::size_t at) { return readLe32(image.data() + at); };
  const std::size_t first = u32(emulator + 16) / 32 - 1;  // the directory ends where the first game starts
  for (std::size_t i = 0; i < first; ++i) {
    const std::size_t at = emulator + 32 * i;
    std::string name(image.begin() + static_cast<long>(at), image.begin() + static_cast<long>(at) + 15);
    name.erase(name.find_last_not_of(' ') + 1);
    const std::size_t from = emulator + u32(at + 16), to = emulator + u32(at + 32 + 16);
    games[name] = Bytes(image.begin() + static_cast<long>(from), image.begin() + static_cast<long>(to));
  }
  return games;
}

// A game's section, loaded back from the saved settings, and the file loaded again equal to
// what its own text gives.
void expectSettingsLoadBack(const fs::path& ini) {
  MemoryFileSystem mem;
  const Bytes text = readFile(ini);
  mem.addFile("/TMB.INI", text);
  const SettingsFile loaded = SettingsFile::load(mem, "/TMB.INI");
  EXPECT_TRUE(loaded == SettingsFile::parse(loaded.text())) << "the saved file loads back equal";
}

TEST_F(Cli, ArchiveEntryNamesAreMadeSafeOrRefused) {
  const Bytes a = test::snaSnapshot(1), b = test::snaSnapshot(2), c = test::snaSnapshot(3);
  const struct {
    const char* what;
    std::vector<ZipMember> entries;
    std::map<std::string, Bytes> games;  // empty: refused
    const char* refusal;
  } cases[] = {
      {"a NUL in the name", {{std::string("nul\0x.sna", 9), a}}, {{"nul_x", a}}, ""},
      {"control bytes", {{"tab\tbell\a.sna", a}}, {{"tab_bell_", a}}, ""},
      {"a Windows folder", {{"games\\Back.sna", a}, {"games\\sub\\Two.SNA", b}}, {{"back", a}, {"two", b}}, ""},
      {"one name twice", {{"dup.sna", a}, {"dup.sna", b}}, {{"dup", a}, {"dup (2)", b}}, ""},
      {"one name in two cases and folders",
       {{"Dup.sna", a}, {"x/DUP.SNA", b}, {"y\\dup.sna", c}},
       {{"dup", a}, {"dup (2)", b}, {"dup (3)", c}},
       ""},
      {"a name taken by the renaming", {{"d.sna", a}, {"d.sna", b}, {"d (2).sna", c}}, {{"d", a}, {"d (3)", b}, {"d (2)", c}},
       ""},
      {"nothing before the extension", {{".sna", a}}, {}, "cannot be added: it has no name before its extension"},
      {"blanks before the extension", {{"  .sna", a}}, {}, "cannot be added: it has no name before its extension"},
  };
  const std::size_t L = readFile(TMB_GBA_IMAGE).size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::copy_file(TMB_SHIPPED_INI, dir / "TMB.INI", fs::copy_options::overwrite_existing);
    fs::remove(dir / "tmb.gba");
    writeFile(dir / "games" / "pack.zip", test::storedZip(c.entries));
    const int status = tmb("create --yes games/pack.zip");
    if (c.games.empty()) {
      EXPECT_EQ(status, 1);
      EXPECT_NE(err.find(c.refusal), std::string::npos) << err;
      EXPECT_FALSE(fs::exists(dir / "tmb.gba"));
      continue;
    }
    ASSERT_EQ(status, 0) << err;
    EXPECT_EQ(gamesOf(readFile(dir / "tmb.gba"), L), c.games);
    expectSettingsLoadBack(dir / "TMB.INI");
    EXPECT_EQ(tmb("list"), 0) << err;
    const std::string listed = out;
    for (const auto& [name, bytes] : c.games) {
      EXPECT_NE(listed.find(name), std::string::npos) << listed;
      EXPECT_EQ(tmb("config \"" + name + "\""), 0) << "the game's section is reachable: " << err;
    }
  }
  // On the disk as in an archive.
  writeFile(dir / "games" / ".sna", a);
  EXPECT_EQ(tmb("create --yes games/.sna"), 1);
  EXPECT_NE(err.find("it has no name before its extension"), std::string::npos) << err;
}

// A TZX of `blocks` CSW recordings, each `runs` runs of one sample packed with Z-RLE.
Bytes cswTape(int blocks, std::size_t runs) {
  const Bytes one = tapewriter::Tzx().csw(std::vector<std::uint32_t>(runs, 1), 44100, true, 0).bytes();
  Bytes tape(one.begin(), one.begin() + 10);
  for (int i = 0; i < blocks; ++i) tape.insert(tape.end(), one.begin() + 10, one.end());
  return tape;
}

// Built to take gigabytes, each is refused with its reason while the builder runs under an
// address-space cap of 320 MiB, ten cartridges: what it holds stays near one cartridge.
TEST_F(Cli, FilesBuiltToFillTheMemoryAreRefusedWithinACartridgesWorth) {
  // A sanitizer's shadow memory does not fit under the cap: such a build is checked without it.
  std::string cap = "prlimit --as=335544320 -- ";
  if (std::system("prlimit --version >/dev/null 2>&1") != 0 || tmb("--version", cap) != 0) {
    std::printf("(no address-space cap: prlimit is missing or tmb does not start under it)\n");
    cap.clear();
  }
  const Bytes tap = tapewriter::tap({tapewriter::romBlock(0xFF, test::patterned(60000, 1))});
  std::vector<ZipMember> shared = {{"t0.tap", tap}};
  for (int i = 1; i < 200; ++i) shared.push_back({"t" + std::to_string(i) + ".tap", tap, 0});
  writeFile(dir / "games" / "shared.zip", test::storedZip(shared));
  writeFile(dir / "games" / "csw.tzx", cswTape(20, 3u << 20));
  const Bytes sixMiB = cswTape(1, 3u << 20);  // each a tape image of 6 MiB
  std::string many;
  for (int i = 0; i < 200; ++i) {
    writeFile(dir / "games" / ("r" + std::to_string(1000 + i) + ".tzx"), sixMiB);
    many += " games/r" + std::to_string(1000 + i) + ".tzx";
  }
  const struct {
    const char* what;
    std::string args;
    std::string says;
  } cases[] = {
      {"200 entries of one tape's data", "create --yes games/shared.zip",
       "shared.zip\" is damaged: the entries \"t0.tap\" and \"t1.tap\" share their data"},
      {"20 CSW blocks of 3 Mi runs, for create", "create --yes games/csw.tzx",
       "csw.tzx\" is too large for a cartridge: block 6 (0x18, CSW recording) unpacks to more than the 33,554,432 "
       "bytes (32 MiB) a GBA cartridge holds"},
      {"... for tape", "tape games/csw.tzx", "is too large for a cartridge: block 6"},
      {"... for preview", "preview games/csw.tzx out.png", "is too large for a cartridge: block 6"},
      {"200 tapes of 6 MiB each", "create --yes" + many,
       "r1005.tzx\" does not fit: with the games before it, it comes to 37,749,120 bytes, more than the "
       "33,554,432 bytes (32 MiB) of a GBA cartridge (the 194 files after it were not read)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(tmb(c.args, cap), 1);
    EXPECT_NE(err.find(c.says), std::string::npos) << err.substr(0, 2000);
    EXPECT_FALSE(fs::exists(dir / "tmb.gba"));
  }
}

// Where no TMB.INI is, the new one starts with the shipped presets; a game whose preset the
// settings lack has the shipped keys, and one no one ships is refused by name.
TEST_F(Cli, GamesAlwaysHaveTheirControls) {
  writeFile(dir / "games" / "znake.sna", test::snaSnapshot(4));
  const std::size_t L = readFile(TMB_GBA_IMAGE).size();
  auto controls = [&]() {
    const Bytes f = readFile(dir / "tmb.gba");
    return Bytes(f.begin() + static_cast<long>(L) + 22, f.begin() + static_cast<long>(L) + 32);
  };
  const Bytes kempston{45, 5, 25, 10, 41, 42, 44, 43, 11, 2};

  fs::remove(dir / "TMB.INI");
  ASSERT_EQ(tmb("create --yes games/znake.sna"), 0) << err;
  EXPECT_EQ(controls(), kempston);
  EXPECT_NE(readText(dir / "TMB.INI").find("[Control_Cursor]"), std::string::npos);
  EXPECT_EQ(tmb("config znake --preset Cursor"), 0) << err;

  // A TMB.INI from before, without presets: the shipped keys, and the shipped presets offered.
  std::ofstream(dir / "TMB.INI", std::ios::trunc) << "[znake]\r\nFilename=znake\r\nControl=Kempston\r\n";
  ASSERT_EQ(tmb("create --yes games/znake.sna"), 0) << err;
  EXPECT_EQ(controls(), kempston);
  EXPECT_EQ(tmb("config znake --preset QAOP"), 0) << err;
  ASSERT_EQ(tmb("create --yes games/znake.sna"), 0) << err;
  Bytes qaop;
  for (const char* key : {"SPACE", "M", "1", "ENTER", "P", "O", "Q", "A", "Y", "N"}) qaop.push_back(keyCode(key));
  EXPECT_EQ(controls(), qaop) << "QAOP as shipped";

  std::ofstream(dir / "TMB.INI", std::ios::trunc) << "[znake]\r\nFilename=znake\r\nControl=Nonesuch\r\n";
  fs::remove(dir / "tmb.gba");
  EXPECT_EQ(tmb("create --yes games/znake.sna"), 1);
  EXPECT_NE(err.find("\"znake\" (" + (dir / "games" / "znake.sna").string() +
                     ") uses the control preset \"Nonesuch\", which neither the settings nor the builder holds"),
            std::string::npos)
      << err;
  EXPECT_FALSE(fs::exists(dir / "tmb.gba"));
}

// A .pok is text of a few KB: a huge one (sparse, made here) is refused by name, not read.
TEST_F(Cli, AHugePokFileIsNotRead) {
  writeFile(dir / "games" / "cave.sna", test::snaSnapshot(5));
  std::ofstream(dir / "games" / "cave.pok").close();
  fs::resize_file(dir / "games" / "cave.pok", 10ull << 30);
  const std::string says = "cave.pok\" is 10,737,418,240 bytes, too large for a .POK file (at most 1,048,576)";
  EXPECT_EQ(tmb("config cave --pokes games/cave.pok"), 1);
  EXPECT_NE(err.find(says), std::string::npos) << err;
  // Beside the game: the build asks whether to go on without the cheats; with no one to say
  // yes, it stops.
  EXPECT_EQ(tmb("create games/cave.sna"), 1);
  EXPECT_NE(err.find(says), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir / "tmb.gba"));
}

// The options each command's usage names against those its parser takes (the option names its
// source compares arguments with), and `tmb --help` shows every command's usage.
TEST_F(Cli, HelpNamesEveryOptionTheParsersTake) {
  auto optionsIn = [](const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (std::sregex_iterator i(text.begin(), text.end(), pattern), end; i != end; ++i) found.insert((*i)[1]);
    return found;
  };
  const std::regex inUsage(R"((--[a-z][a-z0-9-]*))"), inSource(R"re("(--[a-z][a-z0-9-]*)")re");
  const std::string source = TMB_CLI_SOURCE_DIR;
  // --settings, taken by the commands that call takeSettings(), and --help
  const std::set<std::string> shared = optionsIn(readText(source + "/dialog_args.cpp"), inSource);
  const struct {
    const char* command;
    const char* parser;
  } commands[] = {{"create", "main.cpp"},         {"list", "main.cpp"},    {"import", "import_command.cpp"},
                  {"preview", "preview_command.cpp"}, {"tape", "tape_command.cpp"}, {"config", "config_command.cpp"},
                  {"settings", "settings_command.cpp"}};
  ASSERT_EQ(tmb("--help"), 0);
  const std::string help = out;
  std::set<std::string> usageOptions, mainOptions;
  for (const auto& c : commands) {
    SCOPED_TRACE(c.command);
    ASSERT_EQ(tmb(std::string(c.command) + " --help"), 0);
    const std::string usage = out.substr(0, out.find("\n(tmb --help shows every command)") + 1);
    std::set<std::string> named = optionsIn(usage, inUsage);
    // The full help carries the command's usage as it is (continuation lines moved right).
    std::string moved = usage.substr(std::string("usage: ").size());
    for (std::size_t at = 0; (at = moved.find('\n', at)) != std::string::npos && at + 1 < moved.size(); at += 8)
      moved.insert(at + 1, "       ");
    EXPECT_NE(help.find(moved), std::string::npos) << usage;
    if (std::string(c.parser) == "main.cpp") {
      mainOptions.insert(named.begin(), named.end());
    } else {
      const std::string code = readText(source + "/" + c.parser);
      std::set<std::string> parsed = optionsIn(code, inSource);
      if (code.find("takeSettings(") != std::string::npos) parsed.insert(shared.begin(), shared.end());
      parsed.erase("--help");
      EXPECT_EQ(named, parsed) << "the usage's options, then the parser's";
    }
    for (const std::string& option : named) {
      tmb(std::string(c.command) + " " + option + " x");
      EXPECT_EQ(err.find("unknown option"), std::string::npos) << option << ": " << err;
    }
  }
  std::set<std::string> parsed = optionsIn(readText(source + "/main.cpp"), inSource);
  parsed.erase("--help");
  parsed.erase("--version");
  EXPECT_EQ(mainOptions, parsed) << "create's and list's usage, then main's parser";
}

}  // namespace
}  // namespace tmb
