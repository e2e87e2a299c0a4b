#pragma once
// Texts for Windows controls (widen and narrow come from the core).
#include <string>

#include "core/utf16.h"

namespace tmb::ui {
// The builder's texts use "\r" alone for a line break; Windows controls want "\r\n".
std::wstring windowsText(const std::string& utf8);

}  // namespace tmb::ui
