#pragma once
// The about box (TForm3): logo, picture, the version information's three lines, a link.
#include <string>

#include "ui/form.h"

namespace tmb::ui {

class AboutBox : public Form {
 public:
  AboutBox() : Form(L"TForm3") {}
  // Created once at start-up, hidden; `openHomepage` runs when the link is clicked.
  void create(HWND owner, std::string homepage);

 protected:
  void onCommand(int id, int code, HWND control) override;

 private:
  std::string homepage_;
};

// Hands a web address to the system's handler, in a normally shown window.
void openAddress(HWND owner, const std::string& address);

}  // namespace tmb::ui
