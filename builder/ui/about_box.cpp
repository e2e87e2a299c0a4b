#include "ui/about_box.h"

#include <shellapi.h>

#include "ui/ids.h"
#include "ui/resources.h"
#include "ui/text.h"

namespace tmb::ui {

void openAddress(HWND owner, const std::string& address) {
  // An empty address (none shipped) opens nothing rather than Explorer.
  if (address.empty()) return;
  ShellExecuteW(owner, L"open", widen(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void AboutBox::create(HWND owner, std::string homepage) {
  homepage_ = std::move(homepage);
  Form::create(owner, "About Tamberlin", WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME, 325, 313);
  HWND panel = addPanel(hwnd(), {8, 8, 309, 261}, PanelStyle::White);
  // Siblings clip each other, the first made on top: the texts go before the pictures they
  // overlap (the link lies on the logo's foot, the version line on the picture's).
  const VersionInfo& v = versionInfo();
  addLabel(panel, {187, 74, 120, 14}, "Tamberlin Homepage", {DT_LEFT, false, true}, ids::kAboutLink);
  addLabel(panel, {6, 210, 309, 16}, "Version " + v.fileVersion, {DT_LEFT, true, false}, ids::kAboutVersion);
  addLabel(panel, {6, 226, 309, 16}, v.legalNotice, {DT_LEFT, true, false}, ids::kAboutLegal);
  addLabel(panel, {6, 242, 309, 16}, v.comments, {DT_LEFT, true, false}, ids::kAboutComments);
  addPicture(panel, {4, 1, 310, 80}, loadJpeg(L"ABOUTLOGO"), ids::kAboutLogo);
  addPicture(panel, {24, 83, 256, 141}, loadBitmap(L"ABOUTPICTURE"), ids::kAboutPicture);
  addFlatButton(hwnd(), 8, 274, "OK", ids::kAboutOk);
}

void AboutBox::onCommand(int id, int code, HWND) {
  if (id == ids::kAboutOk && code == BN_CLICKED) close();
  if (id == ids::kAboutLink && code == STN_CLICKED) openAddress(hwnd(), homepage_);
}

}  // namespace tmb::ui
