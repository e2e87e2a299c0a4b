#include "ui/config_dialog.h"

#include "core/rom_list.h"
#include "core/settings_file.h"
#include "core/startup.h"
#include "ui/ids.h"
#include "ui/text.h"

namespace tmb::ui {

void ConfigDialog::create(HWND owner) {
  Form::create(owner, "Configuration", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME,
               665, 394);
  addLabel(hwnd(), {8, 8, 110, 16}, "Rom Name", {});
  romName_ = add(hwnd(), L"EDIT", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, {8, 24, 109, 21}, ids::kRomName);
  SendMessageW(romName_, EM_SETLIMITTEXT, kRomNameLength, 0);
  addLabel(hwnd(), {128, 8, 200, 16}, "Quick Keyboard Configuration", {});
  quickConfig_ = add(hwnd(), L"COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, {128, 24, 161, 200},
                     ids::kQuickConfig);
  addFlatButton(hwnd(), 580, 8, "OK", ids::kConfigOk);
  addPanel(hwnd(), {8, 48, 649, 337}, PanelStyle::White);
}

void ConfigDialog::show(HWND owner, SettingsFile& settings, RomList& list, std::size_t row) {
  settings_ = &settings;
  list_ = &list;
  row_ = row;
  const RomListEntry& entry = list.rows()[row];
  SendMessageW(quickConfig_, CB_RESETCONTENT, 0, 0);
  for (const std::string& preset : offeredPresets(settings))
    SendMessageW(quickConfig_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(preset).c_str()));
  SendMessageW(quickConfig_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Custom"));
  SendMessageW(quickConfig_, CB_SETCURSEL,
               static_cast<WPARAM>(SendMessageW(quickConfig_, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(widen(entry.control).c_str()))),
               0);
  // The mapping itself is edited in the full dialog; here the preset shows what the row has.
  EnableWindow(quickConfig_, FALSE);
  SetWindowTextW(romName_, widen(entry.romName).c_str());
  showModal(owner);
}

void ConfigDialog::onCommand(int id, int code, HWND) {
  if (id == ids::kConfigOk && code == BN_CLICKED) close();
}

bool ConfigDialog::onCloseQuery() {
  if (!list_) return true;
  wchar_t text[64] = {};
  GetWindowTextW(romName_, text, 64);
  const std::string name = narrow(text);
  if (name.empty()) {
    MessageBoxW(hwnd(), L"ROM Name cannot be blank. Enter a valid ROM name.", L"TMB Error", MB_OK);
    return false;
  }
  list_->renameRow(*settings_, row_, name);
  if (rowChanged) rowChanged(row_);
  return true;
}

}  // namespace tmb::ui
