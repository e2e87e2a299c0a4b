#include "core/rom_list.h"

#include <algorithm>

#include "core/archive_file_system.h"
#include "core/path.h"
#include "core/settings_file.h"
#include "core/version.h"

namespace tmb {

std::string gameKey(const std::string& path) { return lowerAscii(withoutExtension(fileNameOf(path))); }

std::optional<std::string> gameKeyProblem(const std::string& key) {
  const std::string name = lowerAscii(SettingsFile::storedForm(key));
  if (name.empty()) return std::string("it has no name before its extension, and a game needs one");
  if (name.rfind("control_", 0) == 0) return "\"" + key + "\" is the name of a control preset, not of a game";
  for (const char* fixed : {version::kInternalName, "Settings", "Control Defaults", "Homepage"})
    if (name == lowerAscii(fixed)) return "\"" + key + "\" is the name of a fixed section of the settings, not of a game";
  return std::nullopt;
}

std::string RomListEntry::gameKey() const { return lowerAscii(withoutExtension(fileName)); }

std::string romNameOf(const std::string& name) {
  return SettingsFile::storedForm(cutAtCharacter(SettingsFile::storedForm(name), kRomNameLength));
}

bool romNameLess(const std::string& a, const std::string& b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char la = static_cast<unsigned char>(lower(a[i])), lb = static_cast<unsigned char>(lower(b[i]));
    if (la != lb) return la < lb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Same letters: the first position whose case differs decides, lower case first.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return a[i] > b[i];
  return false;
}

void RomList::addGames(SettingsFile& settings, const std::vector<std::string>& paths,
                       const std::string& defaultPreset) {
  if (paths.empty()) return;
  // A game from an archive: the file dialog opens on the archive's folder next time.
  settings.writeString("Settings", "LastDir", diskFolderOf(paths.front()));
  for (const std::string& path : paths) {
    RomListEntry row;
    row.fileName = lowerAscii(fileNameOf(path));
    row.folder = folderOf(path);
    row.diskName = fileNameOf(path);
    const std::string key = row.gameKey();
    if (gameKeyProblem(key)) continue;  // refused by the callers' checks; never written into a preset
    row.romName = romNameOf(settings.readString(key, "Filename", key));
    row.control = settings.readString(key, "Control", defaultPreset);
    rows_.push_back(row);
    settings.writeString(key, "Filename", row.romName);
    settings.writeString(key, "Control", row.control);
  }
  // Sorting once after the loop gives what sorting after every row gives, as the sort is
  // stable: games of one name keep the order they were added in.
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const RomListEntry& a, const RomListEntry& b) { return romNameLess(a.romName, b.romName); });
}

}  // namespace tmb
