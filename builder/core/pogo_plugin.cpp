/*
 * Builds the table a PogoShell plugin ends with, and finishes writing it. The table is a default
 * record with the Kempston preset's keys, then one record per game section in the settings'
 * section order, then a zero byte. A game section is any whose "Control" is not empty.
 * finishPlugin appends the table and closes the target, then may copy theme files and start
 * GO.BAT.
 */
#include "core/pogo_plugin.h"

#include <map>

#include "core/image_layout.h"
#include "core/key_codes.h"
#include "core/path.h"
#include "core/settings_file.h"

namespace tmb {

namespace {

// Sections holding a "Control" key are the games; settings and preset sections have none.
bool isGameSection(const SettingsFile& settings, const std::string& lowered) {
  return !settings.readString(lowered, "Control", "").empty();
}

std::string shellFolder(const std::string& targetFolder) {
  return joinPath(joinPath(targetFolder, ".."), ".shell");
}

}  // namespace

Bytes pogoTable(const SettingsFile& settings, Progress& progress) {
  Bytes table;
  appendPogoRecord(table, kPogoDefaultName, presetControlMap(settings, "Kempston"));
  const auto sections = settings.sectionNames();
  // Counts every section, game or not, since each one steps the bar once.
  progress.setMaximum(static_cast<int>(sections.size()));
  for (const std::string& section : sections) {
    const std::string lowered = lowerAscii(section);
    if (isGameSection(settings, lowered))
      appendPogoRecord(table, pogoRecordName(lowered), resolveControlMap(settings, lowered));
    progress.stepIt();
  }
  table.push_back(0);
  return table;
}

bool finishPlugin(OutputFile& target, const std::string& targetFolder, const SettingsFile& settings,
                  BuildEnvironment& env) {
  target.append(pogoTable(settings, env.ui.progress()));
  target.close();

  // Theme files are copied only when an env.themes lookup is present and finds the configured
  // theme; otherwise this step is skipped without a message.
  if (settings.readString("Settings", "Associations", "") == "Maintain" && env.themes) {
    if (const auto theme = env.themes(settings.readString("Settings", "Theme", ""))) {
      const std::string shell = shellFolder(targetFolder);
      replaceWholeFile(env.fs, joinPath(shell, "filetypes"), theme->filetypes);
      replaceWholeFile(env.fs, joinPath(shell, "gui.cfg"), theme->gui);
      replaceWholeFile(env.fs, joinPath(shell, "icons.bmp"), theme->icons);
    }
  }

  if (settings.readString("Settings", "Compile", "") == "Yes") {
    // Two levels above the target folder, with a trailing separator.
    const std::string pogoshell = joinPath(joinPath(targetFolder, ".."), "..") + kPathSeparator;
    if (const auto error = env.launcher.open("GO.BAT", pogoshell)) {
      env.ui.message("Cannot start GO.BAT in \"" + pogoshell + "\": " + *error, kErrorCaption, MessageIcon::Error);
      return false;
    }
  }
  return true;
}

// The first section to give a record name is kept; each later one with that name adds the pair
// (first, later), so three alike give two pairs.
std::vector<std::pair<std::string, std::string>> pogoNameClashes(const SettingsFile& settings) {
  std::vector<std::pair<std::string, std::string>> clashes;
  std::map<std::string, std::string> firstByName;
  for (const std::string& section : settings.sectionNames()) {
    const std::string lowered = lowerAscii(section);
    if (!isGameSection(settings, lowered)) continue;
    const auto inserted = firstByName.emplace(pogoRecordName(lowered), lowered);
    if (!inserted.second) clashes.emplace_back(inserted.first->second, lowered);
  }
  return clashes;
}

}  // namespace tmb
