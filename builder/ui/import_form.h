#pragma once
// The import dialog (TImport): game mappings from Quarn's INJECT.INI into the settings.
#include "ui/form.h"
#include "ui/gui_interface.h"

namespace tmb {
class FileSystem;
class SettingsFile;
}  // namespace tmb

namespace tmb::ui {

class ImportForm : public Form {
 public:
  ImportForm() : Form(L"TImport") {}
  void create(HWND owner);
  void show(HWND owner, SettingsFile& settings, FileSystem& fs);

 protected:
  void onCommand(int id, int code, HWND control) override;

 private:
  GuiInterface ui_;
  SettingsFile* settings_ = nullptr;
  FileSystem* fs_ = nullptr;
  HWND update_ = nullptr, add_ = nullptr, import_ = nullptr;
};

}  // namespace tmb::ui
