/*
 * Plain string helpers for paths and text. Separators are checked per platform, and names and
 * folders split at the last separator. Case and UTF-8 handling work byte by byte, with no locale.
 */
#include "core/path.h"

namespace tmb {

std::string joinPath(const std::string& folder, const std::string& name) {
  return folder + kPathSeparator + name;
}

bool isPathSeparator(char c) {
#ifdef _WIN32
  // On Windows a drive colon ends a folder too: "C:Cave.SNA" splits into "C:" and "Cave.SNA".
  return c == '\\' || c == '/' || c == ':';
#else
  return c == '/';
#endif
}

// The index just after the last separator, or 0 when there is none.
static std::size_t nameStart(const std::string& path) {
  for (std::size_t i = path.size(); i > 0; --i)
    if (isPathSeparator(path[i - 1])) return i;
  return 0;
}

std::string fileNameOf(const std::string& path) { return path.substr(nameStart(path)); }

std::string folderOf(const std::string& path) { return path.substr(0, nameStart(path)); }

std::string extensionOf(const std::string& fileName) {
  const auto dot = fileName.rfind('.');
  return dot == std::string::npos ? std::string() : fileName.substr(dot);
}

std::string withoutExtension(const std::string& fileName) {
  // Without a dot, npos keeps the whole name.
  return fileName.substr(0, fileName.rfind('.'));
}

static char lowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowerAscii(std::string text) {
  for (char& c : text) c = lowerChar(c);
  return text;
}

std::string cutAtCharacter(const std::string& text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Back to the lead byte of the character the cut falls in.
  std::size_t lead = maxBytes;
  while (lead > 0 && maxBytes - lead < 3 && (byte(lead) & 0xC0) == 0x80) --lead;
  // The byte at the cut starts a character, so nothing is split.
  if (lead == maxBytes) return text.substr(0, maxBytes);
  const unsigned char b = byte(lead);
  const std::size_t length = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  // Example: "ab€" (the € is three bytes) cut to 3 steps back to the lead at index 2. That
  // sequence needs 3 bytes but only 1 fits, giving "ab". A byte that leads nothing, or a sequence
  // the text ends inside, is cut at maxBytes.
  const bool splitsASequence = length > maxBytes - lead && lead + length <= text.size();
  return text.substr(0, splitsASequence ? lead : maxBytes);
}

bool equalsIgnoreCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerChar(a[i]) != lowerChar(b[i])) return false;
  return true;
}

// Example: U+00E9 gives 0xC3 then 0xA9.
void appendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace tmb
