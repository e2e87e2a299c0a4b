#include "core/shell_launcher.h"

#include <windows.h>
#include <shellapi.h>

namespace tmb {

namespace {

std::wstring wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

}  // namespace

std::optional<std::string> ShellLauncher::open(const std::string& file, const std::string& workingFolder) {
  // Wide names, so a Pogoshell folder with any characters in its path works.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", wide(file).c_str(), nullptr, wide(workingFolder).c_str(), SW_SHOWNORMAL));
  if (result > 32) return std::nullopt;  // larger values mean the program was started
  char text[512] = {};
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                 GetLastError(), 0, text, sizeof text, nullptr);
  std::string reason = n ? std::string(text, n) : "error " + std::to_string(result);
  while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n' || reason.back() == ' '))
    reason.pop_back();
  return reason;
}

}  // namespace tmb
