/*
 * Keeps the settings dialog's state between opening and OK, reading it from [Settings] and writing
 * it back only in ok() or chooseTheme(). The constructor loads the folders, the flags, the theme
 * index and the tape start, and it clears a Pogoshell folder that fails isPogoshellFolder. The
 * picker and click handlers then change the fields and the two enabling flags. ok() writes each
 * value or deletes its key and saves the file. A folder that was already away at opening, with
 * none chosen since, instead deletes the four plug-in keys.
 */
#include "core/settings_dialog.h"

#include "core/file_system.h"
#include "core/path.h"
#include "core/settings_file.h"
#include "core/startup.h"
#include "core/user_interface.h"

namespace tmb {

// theme_ holds an index into this array, and "Theme" stores the string at that index, so the order
// has to match the form's list.
const std::array<const char*, 4> kThemes = {"Amiga", "Original", "PogoXP", "XPSmall"};

namespace {

constexpr const char* kSection = "Settings";
// The missing subfolder's name is appended after the final backslash, so the message ends in, for
// example, "folder \plugins".
constexpr const char* kNotPogoshell = "This folder does not appear to contain Pogoshell!\rCan't find folder \\";

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isBackslash(char c) { return c == '\\' || c == '/'; }

// The comparison is case-sensitive. An unknown name gives nullopt, which the form shows as no
// selection.
std::optional<int> themeIndex(const std::string& name) {
  for (std::size_t i = 0; i < kThemes.size(); ++i)
    if (name == kThemes[i]) return static_cast<int>(i);
  return std::nullopt;
}

}  // namespace

std::string driveOf(const std::string& path) {
  if (path.size() >= 2 && isLetter(path[0]) && path[1] == ':') return path.substr(0, 2);
  // A path starting with two separators is a network path, for example "\\server\share\games"
  // gives "\\server\share".
  if (path.size() >= 2 && isBackslash(path[0]) && isBackslash(path[1])) {
    // \\server\share: up to the separator after the share's name.
    const auto server = path.find_first_of("\\/", 2);
    // With no separator after the server, as in "\\server", the whole path is the drive.
    if (server == std::string::npos) return path;
    const auto share = path.find_first_of("\\/", server + 1);
    return path.substr(0, share);
  }
  return "";
}

std::optional<std::string> pogoshellFolderProblem(FileSystem& fs, const std::string& folder) {
  for (const char* sub : {"plugins", "root", "theme"})
    if (!fs.folderExists(joinPath(folder, sub))) return std::string(kNotPogoshell) + sub;
  return std::nullopt;
}

bool isPogoshellFolder(FileSystem& fs, const std::string& folder) {
  // folderExists is checked first, so a missing folder just gives false rather than being reported
  // as lacking "plugins".
  return fs.folderExists(folder) && !pogoshellFolderProblem(fs, folder);
}

SettingsDialog::SettingsDialog(SettingsFile& settings, FileSystem& fs, UserInterface& ui,
                               const std::string& defaultFolder)
    : settings_(settings), fs_(fs), ui_(ui) {
  binaryFolder_ = settings.readString(kSection, "TMBBinary", defaultFolder);
  pogoshellFolder_ = settings.readString(kSection, "Pogoshell", defaultFolder);
  if (!isPogoshellFolder(fs, pogoshellFolder_)) pogoshellFolder_.clear();
  associations_ = settings.readString(kSection, "Associations", "") == "Maintain";
  // A missing key reads as kDefaultTheme, which is index 1.
  theme_ = themeIndex(settings.readString(kSection, "Theme", kDefaultTheme));
  compile_ = settings.readString(kSection, "Compile", "") == "Yes";
  tapeStart_ = globalTapeStart(settings);
  // Opening only shows: a Pogoshell folder that is away (an SD card not inserted) keeps its
  // keys until the user changes the settings.
  folderAwayAtOpening_ = pogoshellFolder_.empty();
  enablePlugin(!pogoshellFolder_.empty());
}

void SettingsDialog::enablePlugin(bool enabled) {
  pluginEnabled_ = enabled;
  themeEnabled_ = enabled;
}

void SettingsDialog::chooseBinaryFolder(const std::string& folder) { binaryFolder_ = folder; }

bool SettingsDialog::choosePogoshellFolder(const std::string& folder) {
  const auto problem = pogoshellFolderProblem(fs_, folder);
  if (problem) ui_.message(*problem, kSettingsWarningCaption, MessageIcon::Exclamation);
  // A refused folder also clears one that was valid before, which disables the plug-in controls.
  pogoshellFolder_ = problem ? std::string() : folder;
  enablePlugin(!pogoshellFolder_.empty());
  return !problem;
}

void SettingsDialog::clickAssociations(bool checked) {
  associations_ = checked;
  // The theme list needs both a Pogoshell folder and a ticked box. enablePlugin, by contrast, sets
  // it without looking at the box.
  themeEnabled_ = pluginEnabled_ && checked;
}

bool SettingsDialog::chooseTheme(int index) {
  // An index outside kThemes writes nothing and reports success.
  if (index < 0 || index >= static_cast<int>(kThemes.size())) return true;
  theme_ = index;
  // The theme is only used with associations on, so both keys are written, and the file is saved
  // now whatever button follows.
  settings_.writeString(kSection, "Associations", "Maintain");
  settings_.writeString(kSection, "Theme", kThemes[static_cast<std::size_t>(index)]);
  return saveSettings(settings_, fs_, ui_);
}

bool SettingsDialog::ok() {
  settings_.writeString(kSection, "TMBBinary", binaryFolder_);
  // Loaded is the default: only the other choice is written.
  if (tapeStart_ == TapeStart::FromTheTape)
    settings_.writeString(kSection, kTapeStartKey, tapeStartName(tapeStart_));
  else
    settings_.deleteKey(kSection, kTapeStartKey);
  if (!pogoshellFolder_.empty()) {
    settings_.writeString(kSection, "Pogoshell", pogoshellFolder_);
  } else if (folderAwayAtOpening_) {
    // What opening showed as off goes now, as the user changes the settings.
    for (const char* key : {"Pogoshell", "Associations", "Theme", "Compile"}) settings_.deleteKey(kSection, key);
    // The early return skips the writes below, so Associations, Theme and Compile stay deleted.
    return saveSettings(settings_, fs_, ui_);
  } else {
    settings_.deleteKey(kSection, "Pogoshell");
  }
  if (associations_) {
    settings_.writeString(kSection, "Associations", "Maintain");
    // With no theme selected, "Theme" is written with an empty value.
    settings_.writeString(kSection, "Theme", theme_ ? kThemes[static_cast<std::size_t>(*theme_)] : "");
  } else {
    settings_.deleteKey(kSection, "Associations");
    settings_.deleteKey(kSection, "Theme");
  }
  if (compile_)
    settings_.writeString(kSection, "Compile", "Yes");
  else
    settings_.deleteKey(kSection, "Compile");
  return saveSettings(settings_, fs_, ui_);
}

}  // namespace tmb
