#pragma once
// .SZX snapshots (zx-state, with zlib-compressed pages) of a 48K Spectrum or a Spectrum 128 (or
// +2), turned into the uncompressed version 3 .Z80 that the emulator already loads: the cartridge
// needs no inflater. Blocks the machine has no use for are skipped.
#include <optional>
#include <string>

#include "core/bytes.h"

namespace tmb {

// The .Z80 (version 3; a 48K's three raw 16 KB blocks, or a 128's eight with its paging byte and
// sound chip registers) with every register, the interrupt state and mode and the border of the
// .SZX; nullopt with `problem` set to a phrase that follows the
// file's name ("has no Z80R block with the registers").
std::optional<Bytes> szxToZ80(ByteView szx, std::string* problem);

// True for a name ending in ".szx" in any case.
bool isSzxName(const std::string& fileName);

}  // namespace tmb
