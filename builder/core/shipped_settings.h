#pragma once
// The settings the builder ships (builder/data/TMB.INI), carried inside it: a new TMB.INI starts
// with them, and a game whose control preset the user's settings lack still gets its keys.
#include <optional>
#include <string>
#include <vector>

#include "core/key_codes.h"
#include "core/settings_file.h"

namespace tmb {

struct RomListEntry;

// The shipped TMB.INI as a store.
const SettingsFile& shippedSettings();

// Puts the shipped sections into a store that has none yet (a TMB.INI that did not exist or
// held nothing); a store with sections stays as it is. True when it seeded the store.
bool seedNewSettings(SettingsFile& settings);

// The keys of a preset as the builder ships it; nullopt for a preset it does not ship.
std::optional<ControlMap> shippedPreset(const std::string& preset);

// A line for each game whose control preset neither the settings nor the builder holds: such a
// game would go onto the cartridge with no key on any button.
std::vector<std::string> missingPresetProblems(const SettingsFile& settings, const std::vector<RomListEntry>& rows);

}  // namespace tmb
