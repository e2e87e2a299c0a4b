#pragma once
// Tape games loaded at build time: the "Start Tapes" setting, the loaded state put behind the
// tape image (layout/tape_image.h), and what the builder says of each load.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/bytes.h"
#include "emulator/preload/tape_preload.h"

namespace tmb {

class SettingsFile;

// In [Settings] for every tape game, and in a game's section for that game (which wins).
constexpr const char* kTapeStartKey = "Start Tapes";
enum class TapeStart : std::uint8_t { Loaded = 0, FromTheTape = 1 };
// The names TMB.INI and the dialogs use, in the enum's order; `tmb config --tape-start` takes
// "loaded" and "tape".
constexpr std::array<const char*, 2> kTapeStartNames = {"Loaded", "From the tape"};

const char* tapeStartName(TapeStart start);
// Either name in any letter case, or "tape"; nullopt for anything else.
std::optional<TapeStart> tapeStartFromName(const std::string& name);
// The global choice ([Settings]); missing or unknown: Loaded.
TapeStart globalTapeStart(const SettingsFile& settings);
// The game's own choice, else the global one.
TapeStart gameTapeStart(const SettingsFile& settings, const std::string& gameKey);

// The tape image with the state behind it (first `padding` zero bytes, so that the state begins on
// a 4-byte boundary of the cartridge), its offset and length in the image's header.
Bytes withLoadedState(Bytes tapeImage, const std::vector<std::uint8_t>& state, std::size_t padding);

// What the builder saw: "loaded in 3 min 3 s of tape (blocks 1–9); starts at once", or why it
// will load from the tape on the GBA.
std::string tapeLoadMessage(const preload::Outcome& outcome);
// "3 min 3 s", "12 s", "0.4 s".
std::string tapeTimeText(std::uint32_t ms);

}  // namespace tmb
