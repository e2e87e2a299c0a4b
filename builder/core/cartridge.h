#pragma once
// The one size every build is bounded by.
#include <cstdint>

namespace tmb {

// A GBA cartridge holds 32 MiB; a larger image cannot be put on one, so no game, tape image or
// set of games needs more than this in memory.
constexpr std::uint64_t kCartridgeSize = 32u << 20;

}  // namespace tmb
