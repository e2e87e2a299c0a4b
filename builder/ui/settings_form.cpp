/*
 * Implements the settings dialog. create builds the controls once. show makes a SettingsDialog
 * over the settings, the file system and the working directory's drive, fills the controls from
 * it, shows the window, and drops the logic again when showCentred returns. While the logic
 * exists, onCommand turns each control notification into a call on it. refresh then copies the
 * logic's folders, check marks, selections and enabled states back into the controls, so the logic
 * is the only place that state is kept.
 */
#include "ui/settings_form.h"

#include "ui/ids.h"
#include "ui/pickers.h"
#include "ui/text.h"

namespace tmb::ui {

void SettingsForm::create(HWND owner) {
  Form::create(owner, "Settings", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME, 369, 277);
  // The GuiInterface is attached to this window before show builds a SettingsDialog that uses it.
  ui_.attach(hwnd(), nullptr);
  // Group boxes go last: siblings clip each other and the first made lies on top.
  addLabel(hwnd(), {16, 24, 300, 16}, "Create Tamberlin in this folder:", {});
  binary_ = add(hwnd(), L"EDIT", "", WS_BORDER | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL, 0, {16, 44, 317, 21},
                ids::kBinaryPath);
  addFlatButton(hwnd(), 335, 43, "...", ids::kBinaryBrowse, 19, 19);
  addLabel(hwnd(), {16, 104, 300, 16}, "Location of Pogoshell:", {});
  pogoshell_ = add(hwnd(), L"EDIT", "", WS_BORDER | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL, 0, {16, 124, 317, 21},
                   ids::kPogoshellPath);
  addFlatButton(hwnd(), 335, 123, "...", ids::kPogoshellBrowse, 19, 19);
  associations_ = add(hwnd(), L"BUTTON", "Create Pogoshell file associations, for this theme:",
                      WS_TABSTOP | BS_CHECKBOX, 0, {16, 152, 330, 17}, ids::kAssociations);
  theme_ = add(hwnd(), L"COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, {16, 172, 161, 120}, ids::kTheme);
  // The combo box is not sorted, so each theme's index is its position in kThemes, which is the
  // index theme() and chooseTheme use.
  for (const char* theme : kThemes) SendMessageW(theme_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(theme).c_str()));
  compile_ = add(hwnd(), L"BUTTON", "Automatically compile Pogoshell?", WS_TABSTOP | BS_CHECKBOX, 0, {16, 204, 330, 17},
                 ids::kCompile);
  addFlatButton(hwnd(), 8, 236, "OK", ids::kSettingsOk);
  addFlatButton(hwnd(), 92, 236, "Cancel", ids::kSettingsCancel);
  // How tape games start on the cartridge: from the state the build loaded, or from the tape.
  addLabel(hwnd(), {180, 240, 70, 16}, "Start tapes:", {});
  tapeStart_ = add(hwnd(), L"COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, {250, 236, 111, 100},
                   ids::kTapeStart);
  // As with the themes, the item index equals the TapeStart value. refresh and onCommand convert
  // between the two by plain casts.
  for (const char* name : kTapeStartNames)
    SendMessageW(tapeStart_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(name).c_str()));
  add(hwnd(), L"BUTTON", "Tamberlin ", BS_GROUPBOX, 0, {8, 4, 353, 73}, 0);
  add(hwnd(), L"BUTTON", "TMB4Pogo ", BS_GROUPBOX, 0, {8, 84, 353, 145}, 0);
}

void SettingsForm::show(HWND owner, SettingsFile& settings, FileSystem& fs, const std::string& workingDirectory) {
  // The logic is made for this showing only. Between showings logic_ is empty and onCommand
  // ignores every notification.
  logic_.emplace(settings, fs, ui_, driveOf(workingDirectory));
  refresh();
  showCentred(owner);
  logic_.reset();
}

void SettingsForm::refresh() {
  SetWindowTextW(binary_, widen(logic_->binaryFolder()).c_str());
  SetWindowTextW(pogoshell_, widen(logic_->pogoshellFolder()).c_str());
  SendMessageW(associations_, BM_SETCHECK, logic_->associations() ? BST_CHECKED : BST_UNCHECKED, 0);
  SendMessageW(compile_, BM_SETCHECK, logic_->compile() ? BST_CHECKED : BST_UNCHECKED, 0);
  // With no theme, -1 clears the selection so the list shows nothing.
  SendMessageW(theme_, CB_SETCURSEL, logic_->theme() ? static_cast<WPARAM>(*logic_->theme()) : static_cast<WPARAM>(-1), 0);
  // The enabled states are recomputed on every refresh, so a change of folder or of the
  // associations box immediately switches the dependent controls.
  EnableWindow(associations_, logic_->pluginControlsEnabled());
  EnableWindow(compile_, logic_->pluginControlsEnabled());
  EnableWindow(theme_, logic_->themeEnabled());
  SendMessageW(tapeStart_, CB_SETCURSEL, static_cast<WPARAM>(logic_->tapeStart()), 0);
}

void SettingsForm::onCommand(int id, int code, HWND) {
  if (!logic_) return;
  switch (id) {
    case ids::kBinaryBrowse:
      // Only clicks count. Other notifications from the same control return without a refresh.
      if (code != BN_CLICKED) return;
      if (auto folder = chooseFolder(hwnd(), logic_->binaryFolder())) logic_->chooseBinaryFolder(*folder);
      break;
    case ids::kPogoshellBrowse:
      if (code != BN_CLICKED) return;
      if (auto folder = chooseFolder(hwnd(), logic_->pogoshellFolder())) logic_->choosePogoshellFolder(*folder);
      break;
    case ids::kAssociations:
      if (code != BN_CLICKED) return;
      // BS_CHECKBOX controls do not toggle themselves. The new value is the opposite of the
      // logic's current one, and refresh then sets the check mark.
      logic_->clickAssociations(!logic_->associations());
      break;
    case ids::kCompile:
      if (code != BN_CLICKED) return;
      logic_->setCompile(!logic_->compile());
      break;
    case ids::kTheme:
      if (code != CBN_SELCHANGE) return;
      logic_->chooseTheme(static_cast<int>(SendMessageW(theme_, CB_GETCURSEL, 0, 0)));
      break;
    case ids::kTapeStart: {
      if (code != CBN_SELCHANGE) return;
      const auto index = SendMessageW(tapeStart_, CB_GETCURSEL, 0, 0);
      // An index outside kTapeStartNames, such as CB_ERR (-1), is never cast to TapeStart.
      if (index >= 0 && index < static_cast<LRESULT>(kTapeStartNames.size())) logic_->setTapeStart(static_cast<TapeStart>(index));
      break;
    }
    case ids::kSettingsOk:
      if (code != BN_CLICKED) return;
      // When ok() refuses, the dialog stays open. Either way it returns without a refresh, because
      // after close the controls need no update.
      if (logic_->ok()) close();
      return;
    case ids::kSettingsCancel:
      if (code == BN_CLICKED) close();
      return;
    default:
      return;
  }
  // Every handled change ends here, so the controls always show the logic's state after a command.
  refresh();
}

}  // namespace tmb::ui
