#include "core/inject_import.h"

#include "core/file_system.h"
#include "core/path.h"
#include "core/rom_list.h"
#include "core/settings_file.h"
#include "core/startup.h"
#include "core/user_interface.h"

namespace tmb {

namespace {

constexpr std::size_t kHeader = 3;         // (not used), path length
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

// Text up to the first 0 byte, with control characters (which would break the settings file's
// lines) shown as "?".
std::string fieldText(const std::uint8_t* p, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length && p[i] != 0; ++i)
    text += (p[i] < 0x20 || p[i] == 0x7F) ? '?' : static_cast<char>(p[i]);
  return trimmed(text);
}

std::size_t pathLength(const std::uint8_t* record) { return record[1] | record[2] << 8; }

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

ImportCounts importRecords(ByteView file, SettingsFile& settings, ImportOptions options, Progress& progress) {
  ImportCounts counts;
  // Counting pass: a header, then the rest of the record skipped, as long as a record starts
  // before the end.
  for (std::size_t pos = 0; pos < file.size; ++counts.records) {
    const std::size_t n = pos + kHeader <= file.size ? pathLength(file.data + pos) : 0;
    pos += kImportRecordFixed + n;
  }
  progress.setMinimum(0);
  progress.setMaximum(counts.records);
  progress.setStep(1);

  for (std::size_t pos = 0; pos < file.size;) {
    const std::size_t n = pos + kHeader <= file.size ? pathLength(file.data + pos) : 0;
    const std::size_t length = kImportRecordFixed + n;
    if (file.size - pos < length) {
      // Cut short by the end of the file: its name and keys would be whatever lies there.
      ++counts.cutShort;
      progress.stepIt();
      break;
    }
    const std::uint8_t* record = file.data + pos;
    pos += length;

    ImportRecord entry;
    entry.path = fieldText(record + kHeader, n);
    const std::string key = importGameKey(entry.path);
    entry.name = fieldText(record + kHeader + n + kNameOffset, kNameLength);
    // A blank ROM name is one the control dialog refuses; the game's key stands in, as it
    // does for a game without a name.
    if (entry.name.empty()) entry.name = romNameOf(key);
    const std::uint8_t* assignment = record + kHeader + n + kAssignmentsOffset;
    entry.keys.fill("<unassigned>");  // "Start" among them, which no assignment fills
    for (int a = 0; a < 10; ++a, assignment += 4)
      if (kAssignmentKey[a] != kUnused)
        entry.keys[kAssignmentKey[a]] = assignmentKeyName(assignment[0], assignment[1], assignment[2]);

    if (key.empty()) {
      ++counts.nameless;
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
  return counts;
}

std::string importMessage(const ImportCounts& counts, ImportOptions options) {
  std::string text = "Import complete!";
  if (options.update) text += "\r" + std::to_string(counts.updated) + " entries updated.";
  if (options.add) text += "\r" + std::to_string(counts.added) + " entries added.";
  if (counts.cutShort > 0)
    text += "\r" + std::to_string(counts.cutShort) + " entries skipped: cut short at the end of the file.";
  if (counts.nameless > 0)
    text += "\r" + std::to_string(counts.nameless) + " entries skipped: no file name in the path.";
  return text;
}

bool runImport(FileSystem& fs, const std::string& path, SettingsFile& settings, ImportOptions options,
               UserInterface& ui, ImportCounts* countsOut) {
  const std::optional<Bytes> file = readFileOrReport(fs, path, ui);
  if (!file) return false;
  const ImportCounts counts = importRecords(*file, settings, options, ui.progress());
  if (countsOut) *countsOut = counts;
  const bool saved = saveSettings(settings, fs, ui);
  ui.message(importMessage(counts, options), kImportCaption, MessageIcon::None);
  ui.progress().setPosition(0);
  return saved;
}

}  // namespace tmb
