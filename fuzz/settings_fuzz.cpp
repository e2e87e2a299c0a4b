// A settings file of any bytes, and a snapshot of any name added to it: loading takes it or
// refuses it, and what is saved loads back to the same store, with the game's names as the
// list shows them. The input is the file, then (after the first 0x01 byte) the snapshot's name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/memory_file_system.h"
#include "core/path.h"
#include "core/rom_list.h"
#include "core/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto split = input.find('\x01');
  const std::string ini = input.substr(0, split);
  std::string name = split == std::string::npos ? "" : input.substr(split + 1);
  // A file name holds neither NUL nor a folder separator.
  for (char& c : name)
    if (c == '\0' || c == '/' || c == '\\') c = '_';

  tmb::MemoryFileSystem fs;
  fs.addFile("/TMB.INI", tmb::Bytes(ini.begin(), ini.end()));
  tmb::SettingsFile settings;
  try {
    settings = tmb::SettingsFile::load(fs, "/TMB.INI");
  } catch (const tmb::FileError&) {
    return 0;  // refused: not INI text
  }
  if (!name.empty()) {
    tmb::RomList list;
    const std::string path = "/games/" + name + ".sna";
    const tmb::SettingsFile before = settings;
    list.addGames(settings, {path}, "Kempston");
    if (tmb::gameKeyProblem(tmb::gameKey(path))) {
      // A preset's or a fixed section's name is no game: only "LastDir" may change.
      if (!list.empty()) std::abort();
      for (const std::string& section : before.sectionNames())
        if (!tmb::equalsIgnoreCase(section, "Settings") && settings.readString(section, "Filename", "-") !=
                                                               before.readString(section, "Filename", "-"))
          std::abort();
    } else {
      const tmb::RomListEntry& row = list.rows().at(0);
      if (settings.readString(row.gameKey(), "Filename", "") != row.romName) std::abort();
    }
  }
  settings.save(fs);
  const tmb::SettingsFile again = tmb::SettingsFile::load(fs, "/TMB.INI");  // a saved file always loads
  if (!(again == settings) || again.text() != settings.text()) std::abort();
  return 0;
}
