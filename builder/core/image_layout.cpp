/*
 * Builds the fixed-size byte records the emulator reads behind its image: ROM directory entries
 * and Pogoshell records. It also patches the data end or the cheat table mark into the terminator
 * entry of a directory already built. Names are blank-filled fields closed by a 0, and numbers are
 * written low byte first.
 */
#include "core/image_layout.h"

#include "core/tape_convert.h"
#include "layout/tape_image.h"

#include "core/path.h"
#include "layout/cheats.h"

namespace tmb {

namespace {

// The text cut to `width` and filled with blanks, then a 0.
void appendName(Bytes& out, const std::string& name, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i)
    out.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : ' ');
  out.push_back(0);
}

void appendLe32(Bytes& out, std::uint32_t v) {
  // Low byte first: 0x12345678 becomes 78 56 34 12.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

// The type byte is the enum value cast, so Tape must equal the emulator's tape type.
static_assert(static_cast<std::uint8_t>(SnapshotType::Tape) == kRomEntryTypeTape, "the emulator's tape type");

SnapshotType snapshotType(const std::string& fileName) {
  if (isTapeName(fileName)) return SnapshotType::Tape;
  return equalsIgnoreCase(extensionOf(fileName), ".SNA") ? SnapshotType::Sna : SnapshotType::Z80;
}

void appendRomEntry(Bytes& out, const std::string& romName, std::uint32_t dataOffset, SnapshotType type,
                    const ControlMap& controls, std::uint8_t videoMode, std::uint8_t machine) {
  appendName(out, cutAtCharacter(romName, kRomEntryNameLength), kRomEntryNameLength);
  appendLe32(out, dataOffset);
  out.push_back(static_cast<std::uint8_t>(type));
  // Byte 21 holds the video mode in its mask bits plus the 128 flag; any machine value but
  // kMachine128K leaves the flag clear.
  out.push_back(static_cast<std::uint8_t>((videoMode & kRomEntryVideoModeMask) |
                                          (machine == kMachine128K ? kRomEntryMachine128 : 0)));
  out.insert(out.end(), controls.begin(), controls.end());
}

void appendPogoRecord(Bytes& out, const std::string& name, const ControlMap& controls) {
  appendName(out, name, kPogoNameField);
  out.insert(out.end(), controls.begin(), controls.end());
}

std::string pogoRecordName(const std::string& sectionName) {
  return lowerAscii(sectionName).substr(0, kPogoNameField);
}

std::uint8_t videoModeByte(const std::string& name) {
  // A mode's byte is its index + 1, so "scale y" gives 3 and 0 stays free for no mode.
  for (std::size_t i = 0; i < kVideoModeNames.size(); ++i)
    if (equalsIgnoreCase(name, kVideoModeNames[i])) return static_cast<std::uint8_t>(i + 1);
  return 0;
}

void markDataEnd(Bytes& directory, std::uint32_t dataEnd) {
  // The directory must already end with the terminator entry, which is its last kRomEntrySize
  // bytes.
  std::uint8_t* terminator = directory.data() + directory.size() - kRomEntrySize;
  for (int i = 0; i < 4; ++i) terminator[TMB_CHEAT_TERMINATOR_OFFSET + i] = static_cast<std::uint8_t>(dataEnd >> (8 * i));
}

void markCheatTable(Bytes& directory, std::uint32_t tableOffset) {
  markDataEnd(directory, tableOffset);
  std::uint8_t* terminator = directory.data() + directory.size() - kRomEntrySize;
  // The four letters go in without a closing 0.
  for (int i = 0; i < 4; ++i) terminator[TMB_CHEAT_TERMINATOR_MARK + i] = static_cast<std::uint8_t>("POKE"[i]);
}

}  // namespace tmb

static_assert(tmb::kRomEntryNameLength + 1 + 4 + 1 + 1 + std::tuple_size<tmb::ControlMap>::value ==
                  tmb::kRomEntrySize,
              "appendRomEntry writes every RomEntry field");
static_assert(tmb::kPogoNameField + 1 + 10 == tmb::kPogoRecordSize, "PogoConfigRecord is 42 bytes");
