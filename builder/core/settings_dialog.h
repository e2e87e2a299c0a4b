#pragma once
// The settings dialog's logic: the folder of the standalone image, and for the Pogoshell
// plug-in the Pogoshell folder (only one holding "plugins", "root" and "theme" is taken), the
// theme files and the build script. A form shows the state below, runs the folder pickers and
// reports the user's actions; Cancel or the close box simply drop the object.
//
// A form, on "Settings": construct a SettingsDialog with the working directory's drive (driveOf);
// show binaryFolder(), pogoshellFolder(), associations(), theme() (none: no selection) and
// compile(); enable the two boxes with pluginControlsEnabled() and the list with themeEnabled().
// Report each picker's folder with chooseBinaryFolder() or choosePogoshellFolder() (then
// re-read the folder and the enabling), a click on the box with clickAssociations(), a theme
// with chooseTheme(), the compile box with setCompile(); OK calls ok() and closes.
#include <array>
#include <optional>
#include <string>

#include "core/tape_loading.h"

namespace tmb {

class FileSystem;
class SettingsFile;
class UserInterface;

constexpr const char* kSettingsWarningCaption = "Tamberlin warning";
// The themes offered, in the list's order.
extern const std::array<const char*, 4> kThemes;
constexpr const char* kDefaultTheme = "Original";

// "C:" for "C:\Games", "\\server\share" for a network path; "" where paths have no drive.
std::string driveOf(const std::string& path);

// The warning for a folder that lacks one of Pogoshell's subfolders ("plugins", "root",
// "theme", checked in that order), or none for a valid folder.
std::optional<std::string> pogoshellFolderProblem(FileSystem& fs, const std::string& folder);
// The folder exists and holds all three subfolders.
bool isPogoshellFolder(FileSystem& fs, const std::string& folder);

class SettingsDialog {
 public:
  // Opening: reads "Settings" (`defaultFolder`, the working directory's drive, stands in for a
  // missing "TMBBinary" or "Pogoshell"); a Pogoshell folder that is not valid shows as empty.
  // Writes and saves nothing: the four plug-in keys of a folder that is away go only at ok().
  SettingsDialog(SettingsFile& settings, FileSystem& fs, UserInterface& ui, const std::string& defaultFolder);

  const std::string& binaryFolder() const { return binaryFolder_; }      // TMBBinaryPath
  const std::string& pogoshellFolder() const { return pogoshellFolder_; }  // POGOShellPath
  bool associations() const { return associations_; }
  std::optional<int> theme() const { return theme_; }  // index into kThemes
  bool compile() const { return compile_; }
  // The check boxes and the theme list are usable only with a Pogoshell folder; the theme
  // list is then usable until the associations box is cleared by a click.
  bool pluginControlsEnabled() const { return pluginEnabled_; }
  bool themeEnabled() const { return themeEnabled_; }

  // The folder picker beside TMBBinaryPath returned `folder`: taken without a check.
  void chooseBinaryFolder(const std::string& folder);
  // The folder picker beside POGOShellPath returned `folder`: checked, with a warning on
  // failure, after which the folder is empty. Returns whether it was taken.
  bool choosePogoshellFolder(const std::string& folder);
  // A click on `associations` left it `checked`.
  void clickAssociations(bool checked);
  // A theme chosen from the list (an index into kThemes) is stored and saved at once, whatever
  // OK or Cancel follows. False when the save failed (reported).
  bool chooseTheme(int index);
  void setCompile(bool checked) { compile_ = checked; }
  // "Start tapes": how every tape game starts that has no choice of its own (TMB.INI's
  // "Start Tapes" of [Settings]); written at ok().
  TapeStart tapeStart() const { return tapeStart_; }
  void setTapeStart(TapeStart start) { tapeStart_ = start; }
  // OK: writes the dialog's values and saves; the dialog closes. When the folder was not valid
  // at opening and none was chosen since, the four plug-in keys are deleted instead. False when
  // the save failed.
  bool ok();

 private:
  void enablePlugin(bool enabled);

  SettingsFile& settings_;
  FileSystem& fs_;
  UserInterface& ui_;
  std::string binaryFolder_, pogoshellFolder_;
  bool associations_ = false, compile_ = false;
  TapeStart tapeStart_ = TapeStart::Loaded;
  std::optional<int> theme_;
  bool pluginEnabled_ = false, themeEnabled_ = false;
  bool folderAwayAtOpening_ = false;
};

}  // namespace tmb
