#include "core/inject_import.h"

#include <algorithm>
#include <unordered_set>

#include "core/file_system.h"
#include "core/path.h"
#include "core/rom_list.h"
#include "core/settings_file.h"
#include "core/snapshot_check.h"
#include "core/startup.h"
#include "core/user_interface.h"

namespace tmb {

namespace {

constexpr std::size_t kHeader = 3;         // (not used), path length
constexpr std::size_t kMostPathBytes = 260;  // MAX_PATH of the Windows that Quarn's tool ran on
constexpr std::size_t kNameOffset = 8;     // after the path
constexpr std::size_t kNameLength = 8;
constexpr std::size_t kAssignmentsOffset = kNameOffset + kNameLength + 32;
constexpr std::uint8_t kKeyboard = 2, kJoystick = 1, kKempstonRow = 31;

// Half-rows 0-7 of the keyboard, key bits 0-4.
constexpr const char* kHalfRows[8][5] = {
    {"SHIFT", "Z", "X", "C", "V"},      {"A", "S", "D", "F", "G"},    {"Q", "W", "E", "R", "T"},
    {"1", "2", "3", "4", "5"},          {"0", "9", "8", "7", "6"},    {"P", "O", "I", "U", "Y"},
    {"ENTER", "L", "K", "J", "H"},      {"SPACE", "SYM SHIFT", "M", "N", "B"},
};
// Kempston bits 0-5.
constexpr const char* kKempston[6] = {"JOY RIGHT", "JOY LEFT", "JOY DOWN", "JOY UP", "JOY FIRE", "JOY FIRE 2"};

// Settings keys in the order an entry writes them (the control dialog's order too).
constexpr const char* kEntryKeys[10] = {"Back Left", "Back Right", "DPad Left", "DPad Right", "DPad Up",
                                        "DPad Down", "Select",     "Start",     "Button A",   "Button B"};
// Which entry key (an index into kEntryKeys) each of the ten assignments fills; the seventh
// fills none: "Start" is always written unassigned.
constexpr int kUnused = -1;
constexpr int kAssignmentKey[10] = {0, 1, 5, 4, 2, 3, kUnused, 6, 9, 8};

// The bit number of a one-bit mask, or -1.
int bitOf(std::uint8_t mask) {
  for (int bit = 0; bit < 8; ++bit)
    if (mask == (1u << bit)) return bit;
  return -1;
}

bool isDosSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// The settings file trims names and values when it loads them; so do we before writing them.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::size_t pathLength(const std::uint8_t* record) { return readLe16(record + 1); }

// The length of a field's text: up to its first 0 byte.
std::size_t textLength(const std::uint8_t* p, std::size_t length) {
  std::size_t n = 0;
  while (n < length && p[n] != 0) ++n;
  return n;
}

// Control characters never occur in a path or a name, and would break the settings' lines.
bool hasControlBytes(const std::uint8_t* p, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i)
    if (p[i] < 0x20 || p[i] == 0x7F) return true;
  return false;
}

// The length of the UTF-8 sequence starting at p[0] within `left` bytes, or 0 when it is not one.
std::size_t utf8SequenceLength(const std::uint8_t* p, std::size_t left) {
  const std::uint8_t b = p[0];
  const std::size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || length > left) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((p[i] & 0xC0) != 0x80) return 0;
  return length;
}

// Windows-1252 for 0x80-0x9F (0 where the code page has no character); 0xA0-0xFF are Latin-1.
constexpr std::uint16_t kCp1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// A field's text as UTF-8, which the settings file holds: UTF-8 as it is, without a character
// the fixed field cut off at its end; anything else is an ANSI (Windows-1252) text, converted.
std::string utf8Text(const std::uint8_t* p, std::size_t length) {
  std::size_t i = 0;
  while (i < length) {
    const std::size_t n = utf8SequenceLength(p + i, length - i);
    if (n == 0) break;
    i += n;
  }
  const bool cutCharacter = i < length && length - i < 4 && p[i] >= 0xC0 && [&] {
    for (std::size_t k = i + 1; k < length; ++k)
      if ((p[k] & 0xC0) != 0x80) return false;
    return true;
  }();
  if (i == length || cutCharacter) return trimmed(std::string(p, p + i));
  std::string text;
  for (std::size_t k = 0; k < length; ++k) {
    const std::uint8_t b = p[k];
    const std::uint32_t c = b < 0x80 || b >= 0xA0 ? b : kCp1252[b - 0x80];
    appendUtf8(text, c ? c : 0xFFFD);
  }
  return trimmed(text);
}

// "a, b, c" of the first few names.
std::string listed(const std::vector<std::string>& names) {
  constexpr std::size_t kShown = 5;
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < kShown; ++i) text += (i ? ", " : "") + names[i];
  if (names.size() > kShown) text += ", ...";
  return text;
}

}  // namespace

std::string assignmentKeyName(std::uint8_t type, std::uint8_t row, std::uint8_t mask) {
  const int bit = bitOf(mask);
  if (type == kKeyboard && row < 8 && bit >= 0 && bit < 5) return kHalfRows[row][bit];
  if (type == kJoystick && row == kKempstonRow && bit >= 0 && bit < 6) return kKempston[bit];
  return "<unassigned>";
}

std::string importGameKey(const std::string& path) {
  std::size_t start = path.size();
  while (start > 0 && !isDosSeparator(path[start - 1])) --start;
  std::string key = lowerAscii(withoutExtension(path.substr(start)));
  for (char& c : key) {
    if (c == '[') c = '{';
    if (c == ']') c = '}';
  }
  return trimmed(key);
}

void writeImportEntry(SettingsFile& settings, const std::string& gameKey, const ImportRecord& record) {
  settings.writeString(gameKey, "Filename", record.name);
  settings.writeString(gameKey, "Control", "Custom");
  for (std::size_t i = 0; i < record.keys.size(); ++i) settings.writeString(gameKey, kEntryKeys[i], record.keys[i]);
}

namespace {

// A record as the whole-file check found it, with its fields still as bytes.
struct CheckedRecord {
  std::size_t offset;
  std::size_t pathLength;
};

// The reason a record cannot be Quarn's, or nullopt.
std::optional<std::string> recordProblem(const std::uint8_t* record, std::size_t n) {
  const std::uint8_t* path = record + kHeader;
  const std::size_t pathText = textLength(path, n);
  if (pathText == 0) return std::string("has an empty path");
  if (hasControlBytes(path, pathText)) return std::string("has a path that is not text");
  if (importGameKey(std::string(path, path + pathText)).empty())
    return "has the path \"" + utf8Text(path, pathText) + "\", which names no file";
  const std::uint8_t* name = path + n + kNameOffset;
  if (hasControlBytes(name, textLength(name, kNameLength))) return std::string("has a name that is not text");
  return std::nullopt;
}

}  // namespace

std::optional<std::string> checkInjectFile(ByteView file, std::vector<std::size_t>* records, bool* cutShort) {
  std::size_t pos = 0;
  for (int number = 1; pos < file.size; ++number) {
    const std::size_t left = file.size - pos;
    const std::size_t n = left >= kHeader ? pathLength(file.data + pos) : 0;
    if (n > kMostPathBytes)
      return "record " + std::to_string(number) + " at byte " + groupedNumber(pos) + " has a path of " +
             groupedNumber(n) + " bytes; a path has at most " + std::to_string(kMostPathBytes);
    if (left < kImportRecordFixed + n) {
      // Cut short by the end of the file: skipped and counted. What it holds of its path must
      // still be text, so that the bytes of another file are not taken for a cut record.
      const std::size_t present = left > kHeader ? std::min(n, left - kHeader) : 0;
      if (hasControlBytes(file.data + pos + kHeader, textLength(file.data + pos + kHeader, present)))
        return "record " + std::to_string(number) + " at byte " + groupedNumber(pos) + " has a path that is not text";
      if (cutShort) *cutShort = true;
      break;
    }
    if (const auto problem = recordProblem(file.data + pos, n))
      return "record " + std::to_string(number) + " at byte " + groupedNumber(pos) + " " + *problem;
    if (records) records->push_back(pos);
    pos += kImportRecordFixed + n;
  }
  return std::nullopt;
}

ImportCounts importRecords(ByteView file, SettingsFile& settings, ImportOptions options, Progress& progress) {
  ImportCounts counts;
  std::vector<std::size_t> records;
  bool cutShort = false;
  if (const auto problem = checkInjectFile(file, &records, &cutShort)) {
    counts.problem = *problem;
    return counts;
  }
  counts.records = static_cast<int>(records.size()) + (cutShort ? 1 : 0);
  progress.setMinimum(0);
  progress.setMaximum(counts.records);
  progress.setStep(1);

  std::unordered_set<std::string> seen;  // the games of the records before, as section names find them
  for (const std::size_t pos : records) {
    const std::uint8_t* record = file.data + pos;
    const std::size_t n = pathLength(record);

    ImportRecord entry;
    entry.path = utf8Text(record + kHeader, textLength(record + kHeader, n));
    const std::string key = importGameKey(entry.path);
    entry.name = utf8Text(record + kHeader + n + kNameOffset, textLength(record + kHeader + n + kNameOffset, kNameLength));
    // A blank ROM name is one the control dialog refuses; the game's key stands in, as it
    // does for a game without a name.
    // An ANSI name grows when converted: it is cut to a ROM name's 15 bytes, between characters.
    entry.name = romNameOf(entry.name.empty() ? key : entry.name);
    const std::uint8_t* assignment = record + kHeader + n + kAssignmentsOffset;
    entry.keys.fill("<unassigned>");  // "Start" among them, which no assignment fills
    for (int a = 0; a < 10; ++a, assignment += 4)
      if (kAssignmentKey[a] != kUnused)
        entry.keys[kAssignmentKey[a]] = assignmentKeyName(assignment[0], assignment[1], assignment[2]);

    if (gameKeyProblem(key)) {
      counts.reserved.push_back(key);
    } else if (!seen.insert(lowerAscii(SettingsFile::storedForm(key))).second) {
      counts.repeated.push_back(key);
    } else if (settings.sectionExists(key)) {
      if (options.update) {
        writeImportEntry(settings, key, entry);
        ++counts.updated;
      }
    } else if (options.add) {
      writeImportEntry(settings, key, entry);
      ++counts.added;
    }
    progress.stepIt();
  }
  if (cutShort) {
    ++counts.cutShort;
    progress.stepIt();
  }
  return counts;
}

std::string importMessage(const ImportCounts& counts, ImportOptions options) {
  std::string text = "Import complete!";
  if (options.update) text += "\r" + std::to_string(counts.updated) + " entries updated.";
  if (options.add) text += "\r" + std::to_string(counts.added) + " entries added.";
  if (counts.cutShort > 0)
    text += "\r" + std::to_string(counts.cutShort) + " entries skipped: cut short at the end of the file.";
  if (!counts.repeated.empty())
    text += "\r" + std::to_string(counts.repeated.size()) +
            " entries skipped: an entry before them was for the same game (" + listed(counts.repeated) + ").";
  if (!counts.reserved.empty())
    text += "\r" + std::to_string(counts.reserved.size()) +
            " entries skipped: their names are those of control presets or fixed sections of the settings (" +
            listed(counts.reserved) + ").";
  return text;
}

bool runImport(FileSystem& fs, const std::string& path, SettingsFile& settings, ImportOptions options,
               UserInterface& ui, ImportCounts* countsOut) {
  std::optional<Bytes> file;
  try {
    file = readRegularFile(fs, path, kMostImportBytes, "an INJECT.INI");
  } catch (const FileError& e) {
    ui.message(e.what(), kErrorCaption, MessageIcon::Error);
    return false;
  }
  SettingsFile before = settings;
  const ImportCounts counts = importRecords(*file, settings, options, ui.progress());
  if (countsOut) *countsOut = counts;
  if (!counts.problem.empty()) {
    ui.message("\"" + path + "\" is not an INJECT.INI: " + counts.problem + ". Nothing was imported.", kImportCaption,
               MessageIcon::Error);
    return false;
  }
  ui.progress().setPosition(0);
  try {
    settings.save(fs);
  } catch (const FileError& e) {
    // Unsaved, nothing is imported: the store goes back to what the file holds.
    settings = std::move(before);
    ui.message(std::string("Nothing was imported: the settings could not be saved.\r") + e.what(), kErrorCaption,
               MessageIcon::Error);
    return false;
  }
  ui.message(importMessage(counts, options), kImportCaption, MessageIcon::None);
  return true;
}

}  // namespace tmb
