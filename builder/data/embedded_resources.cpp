// The embedded data read from the program's own resources (Windows).
#include <windows.h>

#include "data/embedded.h"
#include "data/rc_data.h"

namespace tmb::data {

// Each step runs only when the one before it succeeded. A missing or unloadable resource therefore
// gives an empty view, never a null pointer paired with a size.
ByteView rcData(const wchar_t* name) {
  HRSRC found = FindResourceW(nullptr, name, L"RT_RCDATA");
  HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return {};
  return {static_cast<const std::uint8_t*>(bytes), SizeofResource(nullptr, found)};
}

ByteView emulatorImage() { return rcData(L"TMB"); }

ByteView gbaPicture() { return rcData(L"gbapicture"); }

std::optional<ThemeFiles> themeFiles(const std::string& theme) {
  // Maps each setting to a resource prefix; "Original" uses "orig", so its lookups are
  // origfiletypes, origgui and origicons.
  const wchar_t* prefix = theme == "Original" ? L"orig"
                          : theme == "Amiga"  ? L"amiga"
                          : theme == "PogoXP" ? L"pogoxp"
                          : theme == "XPSmall" ? L"xpsmall"
                                               : nullptr;
  if (!prefix) return std::nullopt;
  const std::wstring p = prefix;
  // A missing resource only leaves an empty view inside ThemeFiles; nullopt comes only from an
  // unknown theme.
  return ThemeFiles{rcData((p + L"filetypes").c_str()), rcData((p + L"gui").c_str()),
                    rcData((p + L"icons").c_str())};
}

}  // namespace tmb::data
