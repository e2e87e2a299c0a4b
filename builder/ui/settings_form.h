#pragma once
// The settings dialog (TForm4): the image's folder and the Pogoshell options.
#include <optional>
#include <string>

#include "core/settings_dialog.h"
#include "ui/form.h"
#include "ui/gui_interface.h"

namespace tmb::ui {

class SettingsForm : public Form {
 public:
  SettingsForm() : Form(L"TForm4") {}
  void create(HWND owner);
  // Fills the dialog from the settings (which may save them, Part of opening) and shows it.
  void show(HWND owner, SettingsFile& settings, FileSystem& fs, const std::string& workingDirectory);

 protected:
  void onCommand(int id, int code, HWND control) override;

 private:
  void refresh();
  GuiInterface ui_;
  std::optional<SettingsDialog> logic_;
  HWND binary_ = nullptr, pogoshell_ = nullptr, associations_ = nullptr, theme_ = nullptr, compile_ = nullptr,
       tapeStart_ = nullptr;
};

}  // namespace tmb::ui
