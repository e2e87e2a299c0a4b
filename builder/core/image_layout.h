#pragma once
// The records the builder appends behind the emulator image. All multi-byte values are
// little-endian; the emulator reads these layouts byte for byte.
//
// Standalone image (n games), L = emulator image length:
//   L                 32 x n   RomEntry, in list order
//   L + 32n           32       terminator: first byte 0 (the cheat table's mark, layout/cheats.h)
//   L + 32n + 32      ...      the snapshot files, whole, back to back
// RomEntry: layout/rom_entry.h (type 2, a tape image: layout/tape_image.h)
//
// Pogoshell plug-in (m games):
//   L                 42       default record "<POGOSHELL>" with the Kempston map
//   L + 42            42 x m   PogoConfigRecord, in section order
//   L + 42 + 42m      1        end mark 0
// PogoConfigRecord:
//   0   31  lower-case game key, blank-filled    31  1  0     32  10  ControlMap
#include <array>
#include <cstdint>
#include <string>

#include "core/bytes.h"
#include "core/key_codes.h"
#include "layout/rom_entry.h"

namespace tmb {

constexpr std::size_t kPogoRecordSize = 42;
constexpr std::size_t kPogoNameField = 31;
constexpr const char* kPogoDefaultName = "<POGOSHELL>";

enum class SnapshotType : std::uint8_t { Sna = 0, Z80 = 1, Tape = 2 };

// ".SNA" in any case is an SNA, ".TAP" and ".TZX" tapes; every other extension, or none, is
// taken for a Z80.
SnapshotType snapshotType(const std::string& fileName);

// `videoMode`: videoModeByte()'s value; `machine`: kMachine48K or kMachine128K (byte 21 holds both).
void appendRomEntry(Bytes& out, const std::string& romName, std::uint32_t dataOffset, SnapshotType type,
                    const ControlMap& controls, std::uint8_t videoMode = 0, std::uint8_t machine = kMachine48K);

// A game's starting video mode: the key of its section, and the names the menu gives the modes.
constexpr const char* kVideoModeKey = "Video Mode";
constexpr std::array<const char*, 6> kVideoModeNames = {"Full Screen", "Scale X", "Scale Y", "Scale X & Y",
                                                        "Platform Genre", "Custom"};
// The video mode field of RomEntry byte 21 for a name (any letter case): its index + 1; 0 for
// none or a name no mode has.
std::uint8_t videoModeByte(const std::string& name);

// Writes the data end (the offset behind the last game's file, from the image end) into the
// directory's terminator entry (the last 32 bytes of `directory`): the emulator takes the last
// game's length from it (layout/cheats.h).
void markDataEnd(Bytes& directory, std::uint32_t dataEnd);
// Points the terminator entry at the cheat table, `tableOffset` bytes behind the image end, and
// marks it "POKE" (layout/cheats.h).
void markCheatTable(Bytes& directory, std::uint32_t tableOffset);

// The name is written as given (cut or blank-filled to 31); lower-casing is the caller's.
void appendPogoRecord(Bytes& out, const std::string& name, const ControlMap& controls);

// The name a section gets in the plug-in table: lower-cased and cut to the field.
std::string pogoRecordName(const std::string& sectionName);

}  // namespace tmb
