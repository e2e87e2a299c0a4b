#pragma once
// The control configuration dialog (TForm2) for the selected row: its ROM name, its preset or
// "Custom" with a key for each GBA button, and the snapshot's screen.
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "core/control_config.h"
#include "core/snapshot_preview.h"
#include "ui/form.h"
#include "ui/gui_interface.h"

namespace tmb {
class FileSystem;
class RomList;
}  // namespace tmb

namespace tmb::ui {

class ConfigDialog : public Form {
 public:
  ConfigDialog() : Form(L"TForm2") {}
  void create(HWND owner);
  // Modal, for one row of the list; the row's name and control change through the list.
  void show(HWND owner, SettingsFile& settings, FileSystem& fs, RomList& list, std::size_t row);
  // Called after the row changed, so the main window can show it.
  std::function<void(std::size_t row)> rowChanged;

 protected:
  void onCommand(int id, int code, HWND control) override;
  bool onCloseQuery() override;

 private:
  void showBoxes();
  void showPreview();
  void showMachine();
  void showCheatFile();
  void chooseCheats();
  void showTapes();
  void addTape();

  GuiInterface ui_;
  std::optional<ControlConfig> logic_;
  SnapshotPreview preview_;  // keeps its picture when the next snapshot cannot be read
  std::size_t row_ = 0;
  SettingsFile* settings_ = nullptr;
  FileSystem* fs_ = nullptr;
  std::string gameKey_;
  bool tapeGame_ = false;
  HWND romName_ = nullptr, quickConfig_ = nullptr, previewPicture_ = nullptr, cheatFile_ = nullptr,
       videoMode_ = nullptr, machine_ = nullptr, tapeStart_ = nullptr,
       tapeCount_ = nullptr, addTape_ = nullptr, removeTapes_ = nullptr;
  std::array<HWND, kButtonBoxCount> boxes_{};
};

}  // namespace tmb::ui
