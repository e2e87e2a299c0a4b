#pragma once
// "Help": the help text that ships inside the program, in a read-only window.
#include "ui/form.h"

namespace tmb::ui {

class HelpWindow : public Form {
 public:
  HelpWindow() : Form(L"THelp") {}
  void create(HWND owner);

 protected:
  void onCommand(int id, int code, HWND control) override;
};

}  // namespace tmb::ui
