/*
 * Turns a converted tape image into text for a user to read. describeTape goes through the image's
 * block records by index with tapeBlockCount and tapeBlock. For each block it joins a numbered,
 * padded name from typeName with the details from contents. contents chooses by block kind, and
 * data blocks go through dataContents to decode a standard header and through romTimings to leave
 * out timings that match the ROM's. tapeSummary reports the block count, the image's size, whether
 * there is a loading screen, and the machine byte at offset 6 of the image.
 */
#include "core/tape_listing.h"

#include <cstdio>

#include "core/snapshot_check.h"
#include "core/tape_convert.h"
#include "layout/tape_image.h"

namespace tmb {
namespace {

std::string typeName(const TapeBlockRecord& b) {
  switch (b.kind) {
    case kTapeData:
      // For data blocks the TZX id picks the name: 0x10 is standard speed, 0x11 is turbo, and any
      // other id gives "Pure data".
      return b.tzxId == 0x10 ? "Standard speed data" : b.tzxId == 0x11 ? "Turbo speed data" : "Pure data";
    case kTapeTone: return "Pure tone";
    case kTapePulses: return "Pulse sequence";
    case kTapeRecording: return "CSW recording";
    case kTapeSamples: return "Direct recording";
    case kTapeGeneralized: return "Generalized data";
    case kTapePause: return "Pause";
    case kTapeStop: return "Stop the tape";
    case kTapeStop48: return "Stop if in 48K mode";
    case kTapeSetLevel: return "Set signal level";
    case kTapeGroupStart: return "Group start";
    case kTapeGroupEnd: return "Group end";
    case kTapeJump: return "Jump";
    case kTapeLoopStart: return "Loop start";
    case kTapeLoopEnd: return "Loop end";
    case kTapeCall: return "Call sequence";
    case kTapeReturn: return "Return";
    case kTapeSelect: return "Select block";
    case kTapeText: return b.tzxId == 0x31 ? "Message" : b.tzxId == 0x32 ? "Archive info" : "Text description";
    // Kinds not named above take their name from the TZX id, 0x33 to 0x35, and anything else is
    // "Information".
    default:
      if (b.tzxId == 0x33) return "Hardware type";
      if (b.tzxId == 0x34) return "Emulation info";
      return b.tzxId == 0x35 ? "Custom info" : "Information";
  }
}

std::string text(ByteView image, const TapeBlockRecord& b) {
  std::string t;
  // Stops at dataLength or at the image's end, whichever comes first, so a record that runs past
  // the image gives a shorter text.
  for (std::uint32_t i = 0; i < b.dataLength && b.dataOffset + i < image.size; ++i) {
    const char c = static_cast<char>(image.data[b.dataOffset + i]);
    t += c >= 32 && c < 127 ? c : ' ';
  }
  return "\"" + t + "\"";
}

std::string counted(std::uint32_t n, const char* what) {
  // Adds an "s" unless the count is 1: counted(1, "pulse") is "1 pulse" and counted(3, "pulse") is
  // "3 pulses".
  return groupedNumber(n) + " " + what + (n == 1 ? "" : "s");
}

std::string pause(const TapeBlockRecord& b) { return "pause " + groupedNumber(b.pauseMs) + " ms"; }

// A standard header's type and name, or the bytes and their flag.
std::string dataContents(ByteView image, const TapeBlockRecord& b) {
  const std::uint8_t* d = image.data + b.dataOffset;
  // Only 19 bytes with flag 0x00 and a type from 0 to 3, which indexes kinds, count as a header;
  // any other block falls through to its byte count and flag.
  if (b.dataLength == 19 && d[0] == 0x00 && d[1] <= 3) {
    static const char* const kinds[] = {"Program", "Number array", "Character array", "Bytes"};
    std::string name;
    for (int i = 2; i < 12; ++i) name += d[i] >= 32 && d[i] < 127 ? static_cast<char>(d[i]) : ' ';
    // Trailing spaces of the 10-byte name are cut. An all-space name ends up empty, because npos +
    // 1 wraps to 0.
    name.erase(name.find_last_not_of(' ') + 1);
    // Bytes 12–13 hold the length and bytes 14–15 a parameter, both little-endian.
    const unsigned length = readLe16(d + 12), param = readLe16(d + 14);
    std::string s = std::string(kinds[d[1]]) + ": \"" + name + "\", " + groupedNumber(length) + " bytes";
    if (d[1] == 3) s += " to " + std::to_string(param);
    // A Program's parameter is shown as its start line only below 32768, so a value of 32768 or
    // more prints no line.
    if (d[1] == 0 && param < 32768) s += ", starts at line " + std::to_string(param);
    return s;
  }
  char flag[8];
  // An empty block has no flag byte, so d[0] is not read and no flag is printed.
  std::snprintf(flag, sizeof flag, "0x%02X", b.dataLength ? d[0] : 0);
  return groupedNumber(b.dataLength) + " bytes" + (b.dataLength ? std::string(", flag ") + flag : "");
}

// A block counts as the ROM's only when it has a pilot and every timing matches, with either 8063
// or 3223 pilot pulses.
bool romTimings(const TapeBlockRecord& b) {
  return !(b.flags & kTapeFlagNoPilot) && b.pilot == 2168 && b.sync1 == 667 && b.sync2 == 735 && b.zero == 855 &&
         b.one == 1710 && b.bits == 8 && (b.pilotCount == 8063 || b.pilotCount == 3223);
}

std::string contents(ByteView image, const TapeBlockRecord& b) {
  switch (b.kind) {
    case kTapeData: {
      std::string s = dataContents(image, b);
      // A block that does not match the ROM lists its pilot (when it has one), its sync and bit
      // timings, and a short last byte.
      if (!romTimings(b)) {
        if (!(b.flags & kTapeFlagNoPilot))
          s += "; pilot " + groupedNumber(b.pilotCount) + " x " + groupedNumber(b.pilot) + " T, sync " +
               std::to_string(b.sync1) + "/" + std::to_string(b.sync2) + " T";
        s += "; bits " + std::to_string(b.zero) + "/" + std::to_string(b.one) + " T";
        if (b.bits != 8) s += ", last byte " + std::to_string(b.bits) + " bits";
      }
      // A ROM-timed block with the usual 1000 ms pause shows no pause; any other block always
      // shows its pause.
      if (b.pauseMs != 1000 || !romTimings(b)) s += "; " + pause(b);
      return s;
    }
    case kTapeTone: return counted(b.pilotCount, "pulse") + " of " + groupedNumber(b.pilot) + " T";
    case kTapePulses: return counted(b.dataLength, "pulse");
    case kTapeRecording: return counted(b.dataLength, "pulse") + "; " + pause(b);
    case kTapeSamples:
      return counted(b.dataLength, "sample") + " of " + std::to_string(b.pilot) + " T; " + pause(b);
    case kTapeGeneralized:
      return counted(b.dataLength, "symbol") + " of " + counted(b.bits, "bit") + ", pilot of " +
             counted(b.extra, "run") + "; " + pause(b);
    case kTapePause: return groupedNumber(b.pauseMs) + " ms";
    case kTapeSetLevel: return b.bits ? "high" : "low";
    case kTapeGroupStart:
    case kTapeText: return text(image, b);
    // extra is a zero-based block index; adding 1 matches the listing, which counts from 1.
    case kTapeJump: return "to block " + std::to_string(b.extra + 1);
    case kTapeLoopStart: return counted(b.extra, "time");
    case kTapeCall: {
      std::string s = "blocks";
      for (std::uint32_t i = 0; i < b.dataLength; ++i)
        s += (i ? ", " : " ") + std::to_string(readLe16(image.data + b.dataOffset + 2 * i) + 1);
      return s;
    }
    case kTapeSelect: return counted(b.dataLength, "choice");
    // Kinds with nothing more to show give an empty string, and describeTape then drops the
    // padding.
    default: return "";
  }
}

}  // namespace

std::vector<std::string> describeTape(ByteView image) {
  std::vector<std::string> lines;
  const std::uint32_t count = tapeBlockCount(image.data);
  for (std::uint32_t i = 0; i < count; ++i) {
    const TapeBlockRecord b = tapeBlock(image.data, i);
    char head[48];
    std::snprintf(head, sizeof head, "%5u  %-20s", static_cast<unsigned>(i + 1), typeName(b).c_str());
    const std::string rest = contents(image, b);
    // With no contents the head is cut to 7 + the name's length: 5 number columns, two spaces and
    // the name. For example, "   12  Group end" keeps no trailing blanks.
    lines.push_back(rest.empty() ? std::string(head).substr(0, 7 + typeName(b).size()) : head + ("  " + rest));
  }
  return lines;
}

std::string tapeSummary(ByteView image) {
  const std::uint32_t count = tapeBlockCount(image.data);
  std::string s = groupedNumber(count) + (count == 1 ? " block" : " blocks") + ", " + groupedNumber(image.size) +
                  " bytes on the cartridge";
  // tapeScreen gives an empty view when there is no loading screen, so a size of 0 means none.
  s += tapeScreen(image).size ? ", with a loading screen" : ", no loading screen";
  const std::uint8_t machine = image.data[6];
  if (machine == kTapeMachine48K) s += ", for the 48K Spectrum";
  // Any other machine byte adds nothing to the summary.
  if (machine == kTapeMachine128K) s += ", for the 128K Spectrum";
  return s;
}

}  // namespace tmb
