#pragma once
// .SZX snapshots (zx-state, with zlib-compressed pages) of a 48K Spectrum, turned into the
// uncompressed version 3 .Z80 that the emulator already loads: the cartridge needs no
// inflater. Blocks the 48K machine has no use for are skipped.
#include <optional>
#include <string>

#include "core/bytes.h"

namespace tmb {

// The .Z80 (version 3, 48K, three raw 16 KB blocks) with every register, the interrupt state
// and mode and the border of the .SZX; nullopt with `problem` set to a phrase that follows the
// file's name ("has no Z80R block with the registers").
std::optional<Bytes> szxToZ80(ByteView szx, std::string* problem);

// True for a name ending in ".szx" in any case.
bool isSzxName(const std::string& fileName);

}  // namespace tmb
