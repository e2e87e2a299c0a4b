#pragma once
// UTF-8 inside the builder, UTF-16 at the Windows boundary.
#include <string>

namespace tmb::ui {

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& utf16);
// The builder's texts use "\r" alone for a line break; Windows controls want "\r\n".
std::wstring windowsText(const std::string& utf8);

}  // namespace tmb::ui
