#pragma once
// The builds' user interface in the GUI: modal message boxes over the main window and its
// progress bar.
#include <windows.h>

#include "core/user_interface.h"

namespace tmb::ui {

class ProgressBar : public Progress {
 public:
  void attach(HWND bar) { bar_ = bar; }
  void setMinimum(int value) override;
  void setMaximum(int value) override;
  void setStep(int value) override;
  void stepIt() override;
  void setPosition(int value) override;

 private:
  HWND bar_ = nullptr;
  int minimum_ = 0, maximum_ = 100;
};

class GuiInterface : public UserInterface {
 public:
  void attach(HWND owner, HWND bar, HWND status = nullptr) {
    owner_ = owner;
    progress_.attach(bar);
    status_ = status;
  }
  void message(const std::string& text, const std::string& caption, MessageIcon icon) override;
  bool askYesNo(const std::string& text, const std::string& caption) override;
  Progress& progress() override { return progress_; }
  // On the status line above the progress bar, at once.
  void note(const std::string& line) override;
  void showStatus(const std::string& line);
  // Tapes noted since the last call, and how many of them start at once.
  std::pair<int, int> takeTapeCounts();

 private:
  HWND owner_ = nullptr;
  HWND status_ = nullptr;
  int tapes_ = 0, loaded_ = 0;
  ProgressBar progress_;
};

}  // namespace tmb::ui
