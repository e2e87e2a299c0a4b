#include "ui/resources.h"

#include <vector>

#include "core/version.h"
#include "data/rc_data.h"
#include "ui/form.h"
#include "ui/picture.h"
#include "ui/text.h"

namespace tmb::ui {

namespace {

std::string queryString(const std::vector<char>& block, const wchar_t* key) {
  struct Translation {
    WORD language, codePage;
  };
  Translation* translations = nullptr;
  UINT size = 0;
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &size) ||
      size < sizeof(Translation))
    return {};
  wchar_t path[96];
  wsprintfW(path, L"\\StringFileInfo\\%04x%04x\\%s", translations->language, translations->codePage, key);
  wchar_t* value = nullptr;
  if (!VerQueryValueW(block.data(), path, reinterpret_cast<void**>(&value), &size) || !value) return {};
  return narrow(value);
}

VersionInfo readVersionInfo() {
  // The builder's own constants stand in should the resource be unreadable.
  VersionInfo info{version::kInternalName, version::kFileVersion, version::kProductName, version::kLegalNotice,
                   version::kComments};
  wchar_t exe[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, exe, static_cast<DWORD>(std::size(exe)));
  if (n == 0 || n >= std::size(exe)) return info;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe, &ignored);
  if (size == 0) return info;
  std::vector<char> block(size);
  if (!GetFileVersionInfoW(exe, 0, size, block.data())) return info;
  auto take = [&](std::string& field, const wchar_t* key) {
    std::string value = queryString(block, key);
    if (!value.empty()) field = value;
  };
  take(info.internalName, L"InternalName");
  take(info.fileVersion, L"FileVersion");
  take(info.productName, L"ProductName");
  take(info.legalNotice, L"LegalCopyright");
  take(info.comments, L"Comments");
  return info;
}

}  // namespace

const VersionInfo& versionInfo() {
  static const VersionInfo info = readVersionInfo();
  return info;
}

HBITMAP loadBitmap(const wchar_t* name) {
  return static_cast<HBITMAP>(
      LoadImageW(GetModuleHandleW(nullptr), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

HBITMAP loadJpeg(const wchar_t* name) {
  const auto pixels = decodeJpeg(data::rcData(name));
  return pixels ? bitmapFromPixels(pixels->width, pixels->height, pixels->bgrx.data()) : nullptr;
}

}  // namespace tmb::ui
