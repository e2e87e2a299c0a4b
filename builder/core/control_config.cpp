/*
 * Holds the control dialog's state for one row and writes each choice into that game's settings
 * section as it happens. The constructor works out the offered choices, the current one and the
 * keys shown. choose switches between a preset and "Custom", and chooseKey edits keys only while
 * "Custom" is active. The machine box depends on setFileMachine having been told what the file
 * names. close checks and stores the ROM name.
 */
#include "core/control_config.h"

#include "core/key_codes.h"
#include "core/rom_list.h"
#include "core/settings_file.h"
#include "core/shipped_settings.h"
#include "core/startup.h"
#include "core/user_interface.h"

namespace tmb {

// The order here is the order of boxes_ and of the keys that choose() writes for "Custom".
const std::array<ButtonBox, kButtonBoxCount> kButtonBoxes = {{
    {"Back Left", 200, 53},
    {"Back Right", 380, 53},
    {"DPad Left", 12, 220},
    {"DPad Right", 12, 120},
    {"DPad Up", 12, 148},
    {"DPad Down", 12, 248},
    {"Select", 12, 316},
    {"Start", 12, 288},
    {"Button A", 564, 213},
    {"Button B", 564, 240},
}};

// A linear search with exact, case-sensitive matching.
std::optional<int> keyListIndex(const std::string& name) {
  for (std::size_t i = 0; i < kKeyList.size(); ++i)
    if (name == kKeyList[i]) return static_cast<int>(i);
  return std::nullopt;
}

ControlConfig::ControlConfig(SettingsFile& settings, RomListEntry& row) : settings_(settings), row_(row) {
  choices_ = offeredPresets(settings);
  choices_.push_back(kCustomControl);
  // The first entry equal to the row's control becomes the choice; when there is none, choice_
  // stays empty and custom_ stays false.
  for (std::size_t i = 0; i < choices_.size(); ++i)
    if (choices_[i] == row.control) {
      choice_ = static_cast<int>(i);
      break;
    }
  // custom_ holds only when the chosen entry is "Custom".
  custom_ = choice_ && choices_[static_cast<std::size_t>(*choice_)] == kCustomControl;
  // With no choice (a preset that is not offered) the boxes show the section "Control_" +
  // nothing, that is "<unassigned>" everywhere, as the dialog always did.
  showKeysOf(custom_ ? row.gameKey() : "Control_" + (choice_ ? choices_[static_cast<std::size_t>(*choice_)] : ""));
}

const std::string& ControlConfig::romName() const { return row_.romName; }

std::string ControlConfig::boxText(int box) const {
  const auto key = boxKey(box);
  // A stored name outside kKeyList shows as empty text.
  return key ? kKeyList[static_cast<std::size_t>(*key)] : "";
}

void ControlConfig::showKeysOf(const std::string& section) {
  // A preset the settings lack shows the shipped keys a build gives it.
  const bool shipped = section.rfind("Control_", 0) == 0 && !settings_.sectionExists(section) &&
                       shippedSettings().sectionExists(section);
  // The shipped settings are used only for a Control_ section that the user's settings lack and
  // the shipped ones have.
  const SettingsFile& from = shipped ? shippedSettings() : settings_;
  for (std::size_t i = 0; i < kButtonBoxes.size(); ++i)
    boxes_[i] = keyListIndex(from.readString(section, kButtonBoxes[i].buttonKey, "<unassigned>"));
}

void ControlConfig::choose(int index) {
  // An out-of-range index changes nothing.
  if (index < 0 || index >= static_cast<int>(choices_.size())) return;
  const std::string& chosen = choices_[static_cast<std::size_t>(index)];
  const std::string game = row_.gameKey();
  choice_ = index;
  custom_ = chosen == kCustomControl;
  // For "Custom", boxes_ is left as it is, so the keys the preset showed become the game's own; an
  // unmatched box is written as an empty string.
  if (custom_) {
    // The game's own mapping starts as a copy of what the boxes show.
    for (int box = 0; box < kButtonBoxCount; ++box)
      settings_.writeString(game, kButtonBoxes[static_cast<std::size_t>(box)].buttonKey, boxText(box));
  } else {
    // The game's own keys are deleted so that the preset applies.
    showKeysOf("Control_" + chosen);
    for (const ButtonBox& box : kButtonBoxes) settings_.deleteKey(game, box.buttonKey);
  }
  row_.control = chosen;
  settings_.writeString(game, "Control", chosen);
}

Machine ControlConfig::machine() const {
  // A machine named by the file wins over the section's choice.
  return own_ ? own_->machine : chosenMachine(settings_, row_.gameKey());
}

const char* ControlConfig::machineFixedBy() const {
  // own_->tape picks which of the two reasons is given.
  if (!own_) return "";
  return own_->tape ? "named by the tape" : "a Spectrum 128 snapshot";
}

std::optional<std::string> ControlConfig::chooseMachine(Machine machine) {
  // A refusal returns before anything is written.
  if (auto problem = machineChoiceProblem(own_, machine)) return problem;
  // With a file machine and no problem, nothing is written.
  if (!own_) settings_.writeString(row_.gameKey(), kMachineKey, machineName(machine));
  return std::nullopt;
}

void ControlConfig::chooseKey(int box, int keyIndex) {
  // Calls while not "Custom", or with out-of-range indexes, are ignored.
  if (!custom_ || box < 0 || box >= kButtonBoxCount || keyIndex < 0 || keyIndex >= static_cast<int>(kKeyList.size()))
    return;
  boxes_[static_cast<std::size_t>(box)] = keyIndex;
  settings_.writeString(row_.gameKey(), kButtonBoxes[static_cast<std::size_t>(box)].buttonKey,
                        kKeyList[static_cast<std::size_t>(keyIndex)]);
}

bool ControlConfig::close(const std::string& name, UserInterface& ui) {
  // Blanks alone would be trimmed away when the settings are loaded again: blank too.
  if (name.find_first_not_of(" \t") == std::string::npos) {
    ui.message(kBlankNameMessage, kBlankNameCaption, MessageIcon::Error);
    return false;
  }
  // The row's name becomes romNameOf(name), and that is also what goes under "Filename".
  row_.romName = romNameOf(name);
  settings_.writeString(row_.gameKey(), "Filename", row_.romName);
  return true;
}

}  // namespace tmb
