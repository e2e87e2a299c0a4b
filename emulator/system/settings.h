// The SettingsBlock in cartridge SRAM: a 12-byte signature and one byte (or a
// little-endian pair) per setting, read and written one byte at a time.
#ifndef TAMBERLIN_SYSTEM_SETTINGS_H
#define TAMBERLIN_SYSTEM_SETTINGS_H

#include <stdint.h>

namespace tmb {

constexpr char kSettingsSignature[] = "Tamberlin!!!";
constexpr uint32_t kSettingsSignatureSize = 12;
constexpr uint32_t kSettingsBlockSize = 0x2A;  // up to the Tape menu's Start byte

struct SettingEntry {
  uint8_t sramOffset;
  uint8_t globalsOffset;
  uint8_t size;  // 1 or 2
  uint16_t defaultValue;
};

// Every stored setting, in SRAM order; byte 0x0D is a spare that is never written.
constexpr SettingEntry kSettings[] = {
    {0x0C, 0x9F, 1, 0},    // "Video Mode": "Full Screen"
    {0x0E, 0xA0, 2, 0},    // "X Offset"
    {0x10, 0xA2, 2, 0},    // "Y Offset"
    {0x12, 0xA4, 2, 256},  // "X Length"
    {0x14, 0xA6, 2, 64},   // "Y1 Length"
    {0x16, 0xA8, 2, 64},   // "Y2 Length"
    {0x18, 0xAA, 2, 64},   // "Y3 Length"
    {0x1A, 0x9C, 1, 0},    // "Black & White"
    {0x1B, 0x9E, 1, 0},    // "Fake Scanlines"
    {0x1C, 0x9D, 1, 0},    // "Video Brightness": "Normal"
    {0x1D, 0xBC, 1, 1},    // audio "Enabled"
    {0x1E, 0x84, 1, 4},    // "Frameskip Menu": "Auto"
    {0x1F, 0x85, 1, 0},    // "R-Register Menu": "Use T-State"
    {0x20, 0x86, 1, 0},    // "Renderer Menu": "Full (Fastest)"
    {0x21, 0x80, 1, 0},    // "Pause on menu"
    {0x22, 0x81, 1, 1},    // "Throttle"
    {0x23, 0x82, 1, 0},    // "Debugger"
    {0x24, 0xCC, 1, 0},    // "Virtual Keyboard": "Disable"
    {0x25, 0xFB, 1, 1},    // "Show Intro"
    {0x26, 0xF3, 1, 0},    // audio "AY on 48K" (only 1 is on: older blocks end before it)
    {0x28, 0xBE, 1, 1},    // "Tape Sound"
    {0x29, 0xBF, 1, 0},    // the Tape menu's "Start": loaded (0) or from the tape (only 1 is)
};

// The signature at `address`, one byte at a time (SRAM or EWRAM): it opens
// the SettingsBlock and every SavedState.
bool signatureAt(uint32_t address);
void writeSignatureAt(uint32_t address);

// Writes the signature and the defaults when the signature is missing, then
// copies every setting into the GlobalsBlock. Values behind a good signature
// are taken as they are.
void loadSettings();

// The settings a game may keep for itself (video mode, custom geometry,
// frameskip): while the running game has its own, they are no global setting.
constexpr bool isGameField(const SettingEntry& e) {
  return e.globalsOffset == 0x9F || e.globalsOffset == 0x84 || (e.globalsOffset >= 0xA0 && e.globalsOffset < 0xAC);
}

// Writes the signature and every setting from the GlobalsBlock; with
// `keepGameFields` the game fields keep their stored values.
void saveSettings(bool keepGameFields = false);

// True on the 64 KB SRAM of flash cartridges, false on a 32 KB one, which
// repeats itself from 0x0E008000.
bool sramIs64K();

// The stored (global) values of the game fields into the GlobalsBlock.
void loadGameFields();

}  // namespace tmb

#endif  // TAMBERLIN_SYSTEM_SETTINGS_H
