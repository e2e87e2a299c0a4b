#pragma once
// The main window (TForm1): the list of games, its commands, both builds, the settings' owner.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "core/archive_file_system.h"
#include "core/disk_file_system.h"
#include "core/rom_list.h"
#include "core/settings_file.h"
#include "core/startup.h"
#include "ui/about_box.h"
#include "ui/config_dialog.h"
#include "ui/form.h"
#include "ui/gui_interface.h"
#include "ui/help_window.h"
#include "ui/import_form.h"
#include "ui/settings_form.h"

namespace tmb::ui {

class MainWindow : public Form {
 public:
  MainWindow() : Form(L"TForm1") {}
  ~MainWindow() override;
  // FormCreate: loads the settings from the working directory, builds the window and the
  // dialogs. False when the settings cannot be used; the user was told.
  bool create();
  // Accelerators and dialog keys for a message of the main loop; true when it was handled.
  bool preTranslate(MSG& msg);

 protected:
  void onCommand(int id, int code, HWND control) override;
  LRESULT onNotify(NMHDR* header) override;
  bool onCloseQuery() override;
  void onDpiChanged() override;
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void buildMenus();
  void buildControls();
  void setColumnWidths();
  void refill();
  void showRow(std::size_t row);
  void updateButtons();
  void runCommand(int id);
  void addGames(const std::vector<std::string>& paths);
  void chooseGames();
  void dropFiles(HDROP drop);
  void configure();
  void deleteSelected();
  void createTmb();
  void contextMenu(int x, int y);

  DiskFileSystem disk_;
  ArchiveFileSystem fs_{disk_};  // games inside .zip archives read as files of a folder
  SettingsFile settings_;
  StartupValues startup_;
  RomList list_;
  GuiInterface ui_;
  bool filling_ = false;  // selection changes while the list is refilled are the model's own

  HMENU menu_ = nullptr, fileMenu_ = nullptr, context_ = nullptr;
  HACCEL accelerators_ = nullptr;
  HWND listView_ = nullptr, deleteButton_ = nullptr, configureButton_ = nullptr, progress_ = nullptr,
       status_ = nullptr;

  ConfigDialog config_;
  AboutBox about_;
  SettingsForm settingsForm_;
  ImportForm import_;
  HelpWindow help_;
};

}  // namespace tmb::ui
