#pragma once
// Whether a file can run as a game. The emulator takes any bytes as a snapshot and runs into
// whatever follows a short one, so the builder refuses what cannot work before it is packed.
#include <optional>
#include <string>

#include "core/bytes.h"
#include "layout/snapshot_format.h"

namespace tmb {

// nullopt when the bytes are a 48K snapshot the emulator can load, else the reason: a phrase
// that follows the file's name ("is empty"). The name's extension says which format it must be.
std::optional<std::string> snapshotProblem(ByteView bytes, const std::string& fileName);

// The bytes the cartridge carries for a snapshot that passed the check: a .SZX becomes the
// version 3 .Z80 the emulator loads; the other formats go as they are.
Bytes cartridgeForm(Bytes bytes, const std::string& fileName);

// 49179 -> "49,179"
std::string groupedNumber(std::uint64_t value);

}  // namespace tmb
