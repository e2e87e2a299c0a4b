#pragma once
// The control configuration dialog (TForm2) for the selected row: its ROM name and preset.
#include <functional>
#include <string>
#include <vector>

#include "ui/form.h"

namespace tmb {
class SettingsFile;
class RomList;
}  // namespace tmb

namespace tmb::ui {

class ConfigDialog : public Form {
 public:
  ConfigDialog() : Form(L"TForm2") {}
  void create(HWND owner);
  // Modal, for one row of the list; the row's name and control change through the list.
  void show(HWND owner, SettingsFile& settings, RomList& list, std::size_t row);
  // Called after the row changed, so the main window can show it.
  std::function<void(std::size_t row)> rowChanged;

 protected:
  void onCommand(int id, int code, HWND control) override;
  bool onCloseQuery() override;

 private:
  SettingsFile* settings_ = nullptr;
  RomList* list_ = nullptr;
  std::size_t row_ = 0;
  HWND romName_ = nullptr, quickConfig_ = nullptr;
};

}  // namespace tmb::ui
