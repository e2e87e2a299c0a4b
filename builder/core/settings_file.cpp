#include "core/settings_file.h"

#include <cstdint>
#include <optional>

#include "core/path.h"

namespace tmb {

namespace {

bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Section names, keys and values as a load gives them back: line breaks (which would split the
// line) become blanks, and so does a NUL (a load refuses a file that holds one); the ends are
// trimmed as a load trims them.
std::string storable(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\0') {
      out += ' ';
    } else if (s[i] != '\r' && s[i] != '\n') {
      out += s[i];
    } else if (i == 0 || (s[i - 1] != '\r' && s[i - 1] != '\n')) {
      out += ' ';
    }
  }
  return trim(out);
}

// The key part of a stored line: the text before its first "=", or the whole line without one.
std::string lineName(const std::string& line) { return line.substr(0, line.find('=')); }

// Lines end in CR, LF or CRLF, whichever the editor wrote.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Windows editors save "Unicode" text as UTF-16 behind a byte order mark; the store keeps UTF-8.
std::string decodeText(const Bytes& bytes) {
  const bool little = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
  const bool big = bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
  if (!little && !big) return std::string(bytes.begin(), bytes.end());
  std::string out;
  auto unit = [&](std::size_t i) -> std::uint32_t {
    return little ? bytes[i] | bytes[i + 1] << 8 : bytes[i] << 8 | bytes[i + 1];
  };
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    std::uint32_t c = unit(i);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;  // half a pair
    }
    appendUtf8(out, c);
  }
  return out;
}

// Why these bytes are no settings text, if they are not: saving over such a file would destroy
// whatever it is.
std::optional<std::string> notSettingsText(const std::string& text) {
  if (text.find('\0') != std::string::npos) return std::string("it holds NUL bytes, which INI text never does");
  bool content = false;
  for (const std::string& raw : splitLines(text)) {
    const std::string line = trim(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') return std::nullopt;
    content = true;
  }
  if (content) return std::string("none of its lines is a [section] header");
  return std::nullopt;  // empty, or comments only: an empty store
}

}  // namespace

SettingsFile SettingsFile::load(FileSystem& fs, const std::string& path) {
  SettingsFile store;
  if (fs.fileExists(path)) {
    const std::string text = decodeText(fs.readFile(path));
    if (const auto problem = notSettingsText(text))
      throw FileError("Cannot use \"" + path + "\" as the settings file: " + *problem +
                      ". The file is left as it is.");
    store = parse(text);
  }
  store.path_ = path;
  return store;
}

SettingsFile SettingsFile::parse(const std::string& input) {
  std::string text = input;
  // Editors on Windows like to put a byte order mark in front; it would hide the first section.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);

  SettingsFile store;
  Section* current = nullptr;
  for (const std::string& raw : splitLines(text)) {
    const std::string line = trim(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      const std::string name = trim(line.substr(1, line.size() - 2));
      // A section that appears twice is one section: its later lines join the first.
      current = store.findSection(name);
      if (!current) current = &store.addSection(name);
      continue;
    }
    if (!current) continue;  // lines before the first section belong nowhere
    const auto eq = line.find('=');
    if (eq == std::string::npos)
      current->lines.push_back(line);
    else
      current->lines.push_back(trim(line.substr(0, eq)) + "=" + trim(line.substr(eq + 1)));
  }
  return store;
}

std::string SettingsFile::storedForm(const std::string& text) { return storable(text); }

const SettingsFile::Section* SettingsFile::findSection(const std::string& name) const {
  const auto it = index_.find(lowerAscii(storable(name)));
  return it == index_.end() ? nullptr : &sections_[it->second];
}

SettingsFile::Section& SettingsFile::addSection(const std::string& storedName) {
  index_.emplace(lowerAscii(storedName), sections_.size());
  sections_.push_back({storedName, {}});
  return sections_.back();
}

SettingsFile::Section* SettingsFile::findSection(const std::string& name) {
  return const_cast<Section*>(static_cast<const SettingsFile*>(this)->findSection(name));
}

std::string SettingsFile::readString(const std::string& section, const std::string& key,
                                     const std::string& defaultValue) const {
  const Section* s = findSection(section);
  if (!s) return defaultValue;
  const std::string name = storable(key);
  for (const auto& line : s->lines) {
    if (!equalsIgnoreCase(lineName(line), name)) continue;
    const auto eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(eq + 1);
  }
  return defaultValue;
}

void SettingsFile::writeString(const std::string& section, const std::string& key, const std::string& value) {
  Section* s = findSection(section);
  if (!s) s = &addSection(storable(section));
  const std::string name = storable(key), line = name + "=" + storable(value);
  for (auto& existing : s->lines) {
    if (equalsIgnoreCase(lineName(existing), name)) {
      existing = line;
      return;
    }
  }
  s->lines.push_back(line);
}

void SettingsFile::deleteKey(const std::string& section, const std::string& key) {
  Section* s = findSection(section);
  if (!s) return;
  // Every matching line goes, so a hand-made duplicate cannot reappear in its place.
  const std::string name = storable(key);
  auto& lines = s->lines;
  for (auto it = lines.begin(); it != lines.end();)
    it = equalsIgnoreCase(lineName(*it), name) ? lines.erase(it) : it + 1;
}

bool SettingsFile::sectionExists(const std::string& section) const {
  const Section* s = findSection(section);
  return s && !s->lines.empty();
}

std::vector<std::string> SettingsFile::sectionNames() const {
  std::vector<std::string> names;
  names.reserve(sections_.size());
  for (const auto& s : sections_) names.push_back(s.name);
  return names;
}

std::vector<std::pair<std::string, std::string>> SettingsFile::sectionLines(const std::string& section) const {
  std::vector<std::pair<std::string, std::string>> out;
  if (const Section* s = findSection(section))
    for (const std::string& line : s->lines)
      if (const auto eq = line.find('='); eq != std::string::npos) out.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  return out;
}

std::string SettingsFile::text() const {
  std::string out;
  for (const auto& s : sections_) {
    out += "[" + s.name + "]\r\n";
    for (const auto& line : s.lines) out += line + "\r\n";
    out += "\r\n";
  }
  return out;
}

void SettingsFile::save(FileSystem& fs) const { replaceWholeFile(fs, path_, ByteView::of(text())); }

}  // namespace tmb
