#pragma once
// .POK cheat files: lines "N<name>" start a cheat, "M bank address value original" add a poke
// and "Z ..." its last one, "Y" ends the file. A value of 256 asks the user for the value.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"

namespace tmb {

struct Poke {
  std::uint8_t bank = 8;
  std::uint16_t address = 0;
  std::uint16_t value = 0;  // 0-255, or 256: asked in the menu
  std::optional<std::uint8_t> original;
};

struct Cheat {
  std::string name;
  std::vector<Poke> pokes;
};

// The cheats of a .POK; nullopt with `problem` set to "line 4: ..." naming the line and the
// reason. Every poke must reach RAM (16384-65535) of a 48K Spectrum.
std::optional<std::vector<Cheat>> readPokFile(ByteView text, std::string* problem);

// The cartridge's record of one game's cheats (the GameCheats layout of layout/cheats.h). At most
// TMB_CHEATS_PER_GAME cheats are kept; `dropped` receives how many more there were.
Bytes gameCheatsRecord(const std::vector<Cheat>& cheats, std::size_t* dropped = nullptr);

}  // namespace tmb
