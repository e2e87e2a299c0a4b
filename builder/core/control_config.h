#pragma once
// The control configuration dialog's logic: one game's ROM name, its preset or "Custom", and for
// "Custom" the key of each of the ten GBA buttons. Every choice goes to the game's section at
// once (in memory); there is no cancel. A form shows the state below and reports the user's
// choices; selecting entries while it fills itself must not call back in here.
//
// A form, for the selected row: construct ControlConfig(settings, list.row(*list.selectedRow()));
// fill `quickconfig` from choices() and select choice(); fill `romname` from romName(); give
// each box of kButtonBoxes the 46 entries of kKeyList, select boxKey(i) (none: no selection)
// and enable the boxes as boxesEnabled() says; draw the run's one SnapshotPreview with
// show(fs, row.path(), ui), so that a file that cannot be read leaves the previous screen. On a
// quickconfig change call choose() and refill the boxes; on a box change call chooseKey(); on
// OK or the close box call close() with the edit box's text and close only when it returns
// true. The machine box: after setFileMachine() with what the game's file names, fill it from
// kMachineNames, select machine() and enable it as machineEnabled() says; on a change call
// chooseMachine().
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/game_machine.h"

namespace tmb {

class SettingsFile;
class UserInterface;
struct RomListEntry;

constexpr const char* kCustomControl = "Custom";
constexpr const char* kBlankNameMessage = "ROM Name cannot be blank. Enter a valid ROM name.";
constexpr const char* kBlankNameCaption = "TMB Error";

// A button box: its settings key and its place on the picture panel (pixels).
struct ButtonBox {
  const char* buttonKey;
  int x, y;
};
constexpr int kButtonBoxCount = 10;
constexpr int kButtonBoxWidth = 89;
// In the order a change to "Custom" writes them.
extern const std::array<ButtonBox, kButtonBoxCount> kButtonBoxes;

// Where the GBA picture (639 x 320) lies on the 649 x 337 panel, and the preview (240 x 160,
// scaled from 256 x 192) on the dialog; the picture's screen is drawn around the preview.
constexpr int kPanelX = 8, kPanelY = 48, kPanelWidth = 649, kPanelHeight = 337;
constexpr int kGbaPictureX = 5, kGbaPictureY = 8, kGbaPictureWidth = 639, kGbaPictureHeight = 320;
constexpr int kPreviewX = 211, kPreviewY = 140, kPreviewWidth = 240, kPreviewHeight = 160;

class ControlConfig {
 public:
  // Showing the dialog for `row`: the choices are the offered presets then "Custom"; the
  // choice is the row's control (none when it is not offered); the boxes show the preset's or
  // the game's own keys. Writes nothing. `settings` and `row` must outlive this object.
  ControlConfig(SettingsFile& settings, RomListEntry& row);

  // Entries of `quickconfig`, and the one selected (an index into them), if any.
  const std::vector<std::string>& choices() const { return choices_; }
  std::optional<int> choice() const { return choice_; }
  const std::string& romName() const;

  // Whether the ten boxes can be changed: only while "Custom" is chosen.
  bool boxesEnabled() const { return custom_; }
  // The entry of kKeyList shown in box `box` (an index into kButtonBoxes), or none for a
  // stored name that is not in the list (such as "JOY FIRE 2"): the box shows empty.
  std::optional<int> boxKey(int box) const { return boxes_[static_cast<std::size_t>(box)]; }
  // The box's text: its entry, or empty.
  std::string boxText(int box) const;

  // The user chose entry `index` of `quickconfig`. A preset: the boxes show it and the game's
  // own keys go; "Custom": the keys shown are written as the game's own. Either way the row's
  // control and the section's "Control" become the choice.
  void choose(int index);
  // The game's machine: a file that names its own (a Spectrum 128 snapshot, a tape with a
  // hardware block; tell it with setFileMachine once the file is read) runs there, shown so and
  // not to be changed; any other game has its section's.
  void setFileMachine(std::optional<FileMachine> own) { own_ = own; }
  Machine machine() const;
  bool machineEnabled() const { return !own_; }
  // Why the box is disabled: "a Spectrum 128 snapshot" or "named by the tape"; empty when it is not.
  const char* machineFixedBy() const;
  // The user chose `machine`: written to the section, or refused (the reason; nothing written)
  // when the file names the other machine.
  std::optional<std::string> chooseMachine(Machine machine);

  // The user chose entry `keyIndex` of kKeyList in box `box`; only while "Custom" is chosen.
  void chooseKey(int box, int keyIndex);
  // "OK" or the close box with `name` in `romname`: a blank name is reported and the dialog
  // stays (false); otherwise the name is written and the row renamed (cut to 15 characters).
  bool close(const std::string& name, UserInterface& ui);

 private:
  void showKeysOf(const std::string& section);

  SettingsFile& settings_;
  RomListEntry& row_;
  std::vector<std::string> choices_;
  std::optional<int> choice_;
  bool custom_ = false;
  std::optional<FileMachine> own_;
  std::array<std::optional<int>, kButtonBoxCount> boxes_{};
};

// The index of `name` in kKeyList, exactly as written, or none.
std::optional<int> keyListIndex(const std::string& name);

}  // namespace tmb
