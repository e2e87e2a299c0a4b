#pragma once
// .TAP and .TZX tapes: the checked readers, and their conversion into the tape image that the
// cartridge plays (layout/tape_image.h). Bytes in, an image or the reason out.
#include <optional>
#include <string>
#include <variant>

#include "core/bytes.h"

namespace tmb {

// ".tap" or ".tzx" in any letter case.
bool isTapeName(const std::string& fileName);

// The tape image of a tape file, or why it cannot be one: a phrase that follows the file's name
// ("is not a TZX tape: ..."). The name's extension says which format the bytes must be.
std::variant<Bytes, std::string> convertTape(ByteView file, const std::string& fileName);

// nullopt when the file converts.
std::optional<std::string> tapeProblem(ByteView file, const std::string& fileName);

// The loading screen's 6,912 bytes inside a tape image, or an empty view.
ByteView tapeScreen(ByteView image);

// What a tape shows as its picture: its loading screen, or else the empty screen of a Spectrum
// just switched on (white paper, nothing drawn). From a tape image, or from a tape file
// (nullopt for one that is refused).
Bytes tapeImageScreenMemory(ByteView image);
std::optional<Bytes> tapeScreenMemory(ByteView file, const std::string& fileName);

}  // namespace tmb
