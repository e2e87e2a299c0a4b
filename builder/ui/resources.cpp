/*
 * Reads the program's own version strings and loads its artwork. readVersionInfo starts from the
 * compiled-in constants and replaces each field that the exe's version resource fills. versionInfo
 * caches that result. The bitmap loaders read bitmap or RCDATA resources from the running module,
 * or parse the bytes of a whole .bmp file, and return null when they cannot.
 */
#include "ui/resources.h"

#include <algorithm>
#include <vector>

#include "core/version.h"
#include "data/rc_data.h"
#include "ui/form.h"
#include "ui/picture.h"
#include "ui/text.h"

namespace tmb::ui {

namespace {

// Uses only the first language and code-page pair in the Translation table to build the path.
// Language 0x0409 with code page 0x04b0 gives "\StringFileInfo\040904b0\<key>". Any failed lookup
// returns an empty string.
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
  // A count equal to the buffer size means the path was truncated, so the fallback constants are
  // kept.
  if (n == 0 || n >= std::size(exe)) return info;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe, &ignored);
  if (size == 0) return info;
  std::vector<char> block(size);
  if (!GetFileVersionInfoW(exe, 0, size, block.data())) return info;
  // An empty or missing string leaves the constant in place rather than blanking the field.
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
  // A function-local static, so the resource is read once, on the first call, and every later call
  // returns the same object.
  static const VersionInfo info = readVersionInfo();
  return info;
}

HBITMAP loadBitmap(const wchar_t* name) {
  // With LR_CREATEDIBSECTION the handle is a DIB section in the file's own format. The result is
  // null when no bitmap resource has that name.
  return static_cast<HBITMAP>(
      LoadImageW(GetModuleHandleW(nullptr), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

HBITMAP loadJpeg(const wchar_t* name) {
  const auto pixels = decodeJpeg(data::rcData(name));
  return pixels ? bitmapFromPixels(pixels->width, pixels->height, pixels->bgrx.data()) : nullptr;
}

}  // namespace tmb::ui

namespace tmb::ui {

HBITMAP bitmapFromFile(ByteView bmp) {
  constexpr std::size_t kFileHeader = 14;
  if (bmp.size < kFileHeader + sizeof(BITMAPINFOHEADER) || bmp.data[0] != 'B' || bmp.data[1] != 'M') return nullptr;
  // bfOffBits sits little-endian at bytes 10 to 13. The top byte is cast first so that it is not
  // shifted by 24 inside an int.
  const std::size_t offset = bmp.data[10] | bmp.data[11] << 8 | bmp.data[12] << 16 | static_cast<std::size_t>(bmp.data[13]) << 24;
  BITMAPINFOHEADER header;
  CopyMemory(&header, bmp.data + kFileHeader, sizeof header);
  // Only uncompressed 24-bit files with a positive width are taken. A negative height is a
  // top-down file and is kept as it is in the header.
  if (offset >= bmp.size || header.biWidth <= 0 || header.biHeight == 0 || header.biBitCount != 24 ||
      header.biCompression != BI_RGB)
    return nullptr;
  BITMAPINFO info{};
  info.bmiHeader = header;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) return bitmap;
  // Rows of 24-bit pixels padded to 4 bytes; a short file leaves the rest black.
  const std::size_t stride = (static_cast<std::size_t>(header.biWidth) * 3 + 3) & ~std::size_t{3};
  const std::size_t height = static_cast<std::size_t>(header.biHeight < 0 ? -header.biHeight : header.biHeight);
  // The copy never reads past the end of the buffer: at most the bytes that follow the pixel
  // offset are copied.
  CopyMemory(bits, bmp.data + offset, std::min(stride * height, bmp.size - offset));
  return bitmap;
}

}  // namespace tmb::ui
