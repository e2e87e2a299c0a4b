#pragma once
// Windows: text is UTF-8 inside the builder and UTF-16 at the system's interfaces.
#ifdef _WIN32
#include <string>

namespace tmb {

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& utf16);

}  // namespace tmb
#endif
