/*
 * Runs the dialog that imports game mappings from a chosen INJECT.INI into the settings. create
 * builds the two checkboxes, the buttons and a progress bar that ui_ reports to. show must come
 * after create: it stores the settings and file system the import works through and resets the
 * checkboxes. Each click reads both checkboxes into ImportOptions. Toggling either one enables
 * Import only when importEnabled allows that combination, and Import asks for the file and closes
 * only when runImport succeeds.
 */
#include "ui/import_form.h"

#include <commctrl.h>

#include "core/inject_import.h"
#include "core/path.h"
#include "core/settings_file.h"
#include "ui/ids.h"
#include "ui/pickers.h"

namespace tmb::ui {

void ImportForm::create(HWND owner) {
  Form::create(owner, "Import Quarn INI", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME,
               281, 141);
  update_ = add(hwnd(), L"BUTTON", "Update existing entries", WS_TABSTOP | BS_AUTOCHECKBOX, 0, {16, 28, 240, 17},
                ids::kUpdateCheck);
  add_ = add(hwnd(), L"BUTTON", "Add new entries", WS_TABSTOP | BS_AUTOCHECKBOX, 0, {16, 48, 240, 17}, ids::kAddCheck);
  import_ = addFlatButton(hwnd(), 8, 79, "Import", ids::kImport);
  addFlatButton(hwnd(), 92, 80, "Cancel", ids::kImportCancel);
  HWND bar = add(hwnd(), PROGRESS_CLASSW, "", PBS_SMOOTH, 0, {8, 120, 265, 13}, ids::kImportProgress);
  add(hwnd(), L"BUTTON", "Import settings ", BS_GROUPBOX, 0, {8, 8, 265, 65}, 0);
  ui_.attach(hwnd(), bar);
}

void ImportForm::show(HWND owner, SettingsFile& settings, FileSystem& fs) {
  settings_ = &settings;
  fs_ = &fs;
  // Each opening starts as the dialog was made: add new entries only.
  SendMessageW(update_, BM_SETCHECK, BST_UNCHECKED, 0);
  SendMessageW(add_, BM_SETCHECK, BST_CHECKED, 0);
  EnableWindow(import_, TRUE);
  showCentred(owner);
}

void ImportForm::onCommand(int id, int code, HWND) {
  // Only clicks count; any other notification from the buttons and checkboxes is ignored.
  if (code != BN_CLICKED) return;
  // Both boxes are read before the switch, so a checkbox click is judged by its new state. Add
  // comes first and update second, the order ImportOptions is built in.
  const ImportOptions options{SendMessageW(add_, BM_GETCHECK, 0, 0) == BST_CHECKED,
                              SendMessageW(update_, BM_GETCHECK, 0, 0) == BST_CHECKED};
  switch (id) {
    case ids::kUpdateCheck:
    case ids::kAddCheck:
      EnableWindow(import_, importEnabled(options));
      return;
    case ids::kImport: {
      const auto path = chooseFile(hwnd(), L"Select Quarn INJECT.INI", L"Quarn INJECT.INI\0INJECT.INI\0", "");
      // A cancelled file chooser leaves the dialog open as it was.
      if (!path) return;
      // A file that cannot be read, or settings that cannot be saved, were reported; the
      // dialog stays so the user can try again.
      if (runImport(*fs_, *path, *settings_, options, ui_)) close();
      return;
    }
    case ids::kImportCancel:
      close();
      return;
  }
}

}  // namespace tmb::ui
