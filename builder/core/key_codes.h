#pragma once
// The Spectrum key vocabulary: key names as TMB.INI stores them, the one-byte codes the emulator
// reads, and the ten-byte control map of a game. The numbering is shared with the emulator's
// input mapping; never renumber.
#include <array>
#include <cstdint>
#include <string>

namespace tmb {

class SettingsFile;

using SpectrumKeyCode = std::uint8_t;
constexpr SpectrumKeyCode kNoKey = 0;
constexpr std::size_t kKeyCodeCount = 46;  // 0 to 45

// One code per GBA button, in KEYINPUT bit order: A, B, SELECT, START, right, left, up, down, R, L.
using ControlMap = std::array<SpectrumKeyCode, 10>;

// The settings key of each GBA button, in control-map order.
extern const std::array<const char*, 10> kButtonKeys;

// Names in code order: kKeyNames[code]; kKeyNames[0] is "<unassigned>".
extern const std::array<const char*, kKeyCodeCount> kKeyNames;

// The 46 names in the order the dialogs offer them.
extern const std::array<const char*, kKeyCodeCount> kKeyList;

// Exact match, case included; anything unknown (the empty text too) is 0.
SpectrumKeyCode keyCode(const std::string& name);

// The ten button keys of one section, each read with an empty default and converted.
ControlMap readControlMap(const SettingsFile& settings, const std::string& section);

// A game's "Control": a preset name or "Custom"; a game without one has the default preset, as
// Add would have given it.
std::string gameControl(const SettingsFile& settings, const std::string& gameKey);

// The preset whose keys are only where the cartridge starts: it watches which joystick the game
// reads and puts that on the pad (the directory entry says so, layout/rom_entry.h).
constexpr const char* kAutoPreset = "Auto";
bool gameControlIsAuto(const SettingsFile& settings, const std::string& gameKey);

// A preset's map: its section "Control_" + name, or the builder's shipped keys of that preset
// when the settings lack the section (shipped_settings.h); zeros for a preset no one holds.
ControlMap presetControlMap(const SettingsFile& settings, const std::string& preset);

// A game's map: from its own section when "Control" is "Custom", otherwise from the section
// "Control_" + the "Control" value. A preset section the settings lack gives the builder's
// shipped keys of that preset (shipped_settings.h); other missing sections and keys give zeros.
ControlMap resolveControlMap(const SettingsFile& settings, const std::string& gameKey);

}  // namespace tmb
