#pragma once
// What TMB.exe carries beside the data: its version information and artwork.
#include <windows.h>

#include <string>

#include "core/bytes.h"

namespace tmb::ui {

struct VersionInfo {
  std::string internalName, fileVersion, productName, legalNotice, comments;
};

// Read from the program's version resource, so the window shows what Explorer shows.
const VersionInfo& versionInfo();

// A bitmap resource, or the JPEG resource decoded; null when missing or unreadable.
HBITMAP loadBitmap(const wchar_t* name);
HBITMAP loadJpeg(const wchar_t* name);
// A whole .bmp file's bytes as a bitmap; null when they are no bitmap file.
HBITMAP bitmapFromFile(ByteView bmp);

}  // namespace tmb::ui
