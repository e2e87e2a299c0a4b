#pragma once
// The one size every build is bounded by, and the alignment of the parts the emulator reads as words.
#include <cstddef>
#include <cstdint>

namespace tmb {

// A GBA cartridge holds 32 MiB; a larger image cannot be put on one, so no game, tape image or
// set of games needs more than this in memory.
constexpr std::uint64_t kCartridgeSize = 32u << 20;

// The zero bytes before a part that starts on a 4-byte boundary of the cartridge, `at` bytes from
// its start (the cheat table, a tape's loaded state, a game's further tapes).
constexpr std::size_t wordPadding(std::uint64_t at) { return static_cast<std::size_t>((4 - at % 4) % 4); }

}  // namespace tmb
