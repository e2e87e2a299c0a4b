/*
 * Shows the help text embedded as the HELPTEXT resource in a fixed-size, read-only, multi-line
 * edit box, converted to CR LF line ends, with an OK button that closes the window.
 */
#include "ui/help_window.h"

#include <string>

#include "data/rc_data.h"
#include "ui/ids.h"
#include "ui/text.h"

namespace tmb::ui {

void HelpWindow::create(HWND owner) {
  Form::create(owner, "Tamberlin Help", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, 520, 400);
  const ByteView bytes = data::rcData(L"HELPTEXT");
  // The text ships with the checkout's line ends; the edit box wants CR LF.
  std::string text;
  for (std::size_t i = 0; i < bytes.size; ++i) {
    const char c = static_cast<char>(bytes.data[i]);
    // Every CR is dropped and one is put before every LF, so "a\nb" and "a\r\nb" both become
    // "a\r\nb" and no line gets a doubled CR.
    if (c == '\r') continue;
    if (c == '\n') text += '\r';
    text += c;
  }
  add(hwnd(), L"EDIT", "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0,
      {8, 8, 504, 345}, ids::kHelpText);
  SetDlgItemTextW(hwnd(), ids::kHelpText, widen(text).c_str());
  addFlatButton(hwnd(), 435, 360, "OK", ids::kHelpOk);
}

void HelpWindow::onCommand(int id, int code, HWND) {
  if (id == ids::kHelpOk && code == BN_CLICKED) close();
}

}  // namespace tmb::ui
