/*
 * Holds the builder's own TMB.INI, parsed once from text built into the program, and uses it three
 * ways: to fill a settings store that has no sections, to supply the keys of a control preset, and
 * to list games whose preset neither store holds.
 */
#include "core/shipped_settings.h"

#include "core/rom_list.h"

namespace tmb {

// Made from builder/data/TMB.INI at configure time (shipped_settings_text.cpp.in).
extern const char* const kShippedSettingsText;

const SettingsFile& shippedSettings() {
  // Parsed on the first call only; the function-local static lives for the whole program, so
  // callers may keep the reference.
  static const SettingsFile shipped = SettingsFile::parse(kShippedSettingsText);
  return shipped;
}

bool seedNewSettings(SettingsFile& settings) {
  if (!settings.sectionNames().empty()) return false;
  const SettingsFile& shipped = shippedSettings();
  for (const std::string& section : shipped.sectionNames())
    for (const auto& [key, value] : shipped.sectionLines(section)) settings.writeString(section, key, value);
  return true;
}

std::optional<ControlMap> shippedPreset(const std::string& preset) {
  const std::string section = "Control_" + preset;
  if (preset.empty() || !shippedSettings().sectionExists(section)) return std::nullopt;
  return readControlMap(shippedSettings(), section);
}

std::vector<std::string> missingPresetProblems(const SettingsFile& settings, const std::vector<RomListEntry>& rows) {
  std::vector<std::string> problems;
  for (const RomListEntry& row : rows) {
    const std::string control = gameControl(settings, row.gameKey());
    // "Custom" needs no preset section; otherwise the user's own section or a shipped one is
    // enough.
    if (control == "Custom" || settings.sectionExists("Control_" + control) || shippedPreset(control)) continue;
    problems.push_back("\"" + row.romName + "\" (" + row.path() + ") uses the control preset \"" + control +
                       "\", which neither the settings nor the builder holds; choose another one");
  }
  return problems;
}

}  // namespace tmb
