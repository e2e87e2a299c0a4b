#include "core/shell_launcher.h"

#include <windows.h>
#include <shellapi.h>

#include "core/utf16.h"

namespace tmb {

std::optional<std::string> ShellLauncher::open(const std::string& file, const std::string& workingFolder) {
  // Wide names, so a Pogoshell folder with any characters in its path works.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", widen(file).c_str(), nullptr, widen(workingFolder).c_str(), SW_SHOWNORMAL));
  if (result > 32) return std::nullopt;  // larger values mean the program was started
  wchar_t text[512] = {};
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                 GetLastError(), 0, text, 512, nullptr);
  std::string reason = n ? narrow(std::wstring(text, n)) : "error " + std::to_string(result);
  while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n' || reason.back() == ' '))
    reason.pop_back();
  return reason;
}

}  // namespace tmb
