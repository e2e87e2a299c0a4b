/*
 * Converts UTF-8 builder text to UTF-16, adding a line feed after each lone carriage return.
 */
#include "ui/text.h"

#include <windows.h>

namespace tmb::ui {

std::wstring windowsText(const std::string& utf8) {
  std::wstring in = widen(utf8), out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    out += in[i];
    if (in[i] == L'\r' && (i + 1 == in.size() || in[i + 1] != L'\n')) out += L'\n';
  }
  return out;
}

}  // namespace tmb::ui
