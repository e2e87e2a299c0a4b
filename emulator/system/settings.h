// Every emulator setting, once: where it lives in the GlobalsBlock and in the
// SettingsBlock of cartridge SRAM, its default, the values the menu offers and
// whether a game keeps it for itself. The menu (frontend/menu_tree.cpp), the
// block's load and save (settings.cpp) and the per-game records
// (frontend/game_settings.*) all take a setting from here, by its name in
// `setting::`; the name is the member's in both blocks.
#ifndef TAMBERLIN_SYSTEM_SETTINGS_H
#define TAMBERLIN_SYSTEM_SETTINGS_H

#include <stddef.h>
#include <stdint.h>

#include "system/globals.h"

namespace tmb {

constexpr char kSettingsSignature[] = "Tamberlin!!!";
constexpr uint32_t kSettingsSignatureSize = 12;
// 2: "Resume" at 0x2A; 3: "AY Stereo" at 0x2B. A block of an earlier
// version never wrote the bytes of settings that came after it
// (SettingEntry::since).
constexpr uint8_t kSettingsVersion = 3;

// The SettingsBlock at kSettingsBlock: the signature, then one byte (or a
// little-endian pair) per setting. The SRAM bus is 8 bits wide, so the block
// is read and written a byte at a time and never as this struct, which only
// names the offsets. Older blocks end early: a byte past their end reads as
// whatever the SRAM held. The block grows only at its end, and its version
// byte says which format wrote it last (before versions it held whatever the
// SRAM held, as the spare byte it was).
struct SettingsBlock {
  char signature[kSettingsSignatureSize];  // 0x00
  uint8_t videoMode;                       // 0x0C
  uint8_t version;                         // 0x0D  kSettingsVersion
  ScreenGeometry customGeometry;           // 0x0E
  uint8_t blackAndWhite;                   // 0x1A
  uint8_t fakeScanlines;                   // 0x1B
  uint8_t brightness;                      // 0x1C
  uint8_t audioEnabled;                    // 0x1D
  uint8_t frameskip;                       // 0x1E
  uint8_t rRegisterMode;                   // 0x1F
  uint8_t renderer;                        // 0x20
  uint8_t pauseOnMenu;                     // 0x21
  uint8_t throttle;                        // 0x22
  uint8_t debugger;                        // 0x23
  uint8_t virtualKeyboardPosition;         // 0x24
  uint8_t showIntro;                       // 0x25
  uint8_t ayOn48;                          // 0x26
  uint8_t spare27;                         // 0x27  never written
  uint8_t tapeSound;                       // 0x28
  uint8_t tapeFromTheTape;                 // 0x29
  uint8_t resume;                          // 0x2A  version 2
  uint8_t ayStereo;                        // 0x2B  version 3
};

#define TMB_SETTINGS_AT(field, offset) \
  static_assert(offsetof(SettingsBlock, field) == (offset), "SettingsBlock." #field)
TMB_SETTINGS_AT(videoMode, 0x0C);
TMB_SETTINGS_AT(customGeometry.xOffset, 0x0E);
TMB_SETTINGS_AT(customGeometry.yOffset, 0x10);
TMB_SETTINGS_AT(customGeometry.xLength, 0x12);
TMB_SETTINGS_AT(customGeometry.y1Length, 0x14);
TMB_SETTINGS_AT(customGeometry.y2Length, 0x16);
TMB_SETTINGS_AT(customGeometry.y3Length, 0x18);
TMB_SETTINGS_AT(blackAndWhite, 0x1A);
TMB_SETTINGS_AT(fakeScanlines, 0x1B);
TMB_SETTINGS_AT(brightness, 0x1C);
TMB_SETTINGS_AT(audioEnabled, 0x1D);
TMB_SETTINGS_AT(frameskip, 0x1E);
TMB_SETTINGS_AT(rRegisterMode, 0x1F);
TMB_SETTINGS_AT(renderer, 0x20);
TMB_SETTINGS_AT(pauseOnMenu, 0x21);
TMB_SETTINGS_AT(throttle, 0x22);
TMB_SETTINGS_AT(debugger, 0x23);
TMB_SETTINGS_AT(virtualKeyboardPosition, 0x24);
TMB_SETTINGS_AT(showIntro, 0x25);
TMB_SETTINGS_AT(ayOn48, 0x26);
TMB_SETTINGS_AT(tapeSound, 0x28);
TMB_SETTINGS_AT(tapeFromTheTape, 0x29);
TMB_SETTINGS_AT(resume, 0x2A);
TMB_SETTINGS_AT(ayStereo, 0x2B);
#undef TMB_SETTINGS_AT
// The struct pads to an even size; the block ends with its last member.
constexpr uint32_t kSettingsBlockSize = offsetof(SettingsBlock, ayStereo) + 1;
static_assert(kSettingsBlockSize == 0x2C, "the block ends with AY Stereo");

// The values a per-game record keeps (frontend/game_settings.h), in GlobalsBlock
// form: the settings marked per game, then the ControlMap.
struct GameFields {
  uint8_t videoMode;
  uint8_t frameskip;
  ScreenGeometry customGeometry;
  uint8_t controlMap[10];
};
static_assert(sizeof(GameFields) == 24, "GameFields");
static_assert(offsetof(GameFields, videoMode) == 0 && offsetof(GameFields, frameskip) == 1 &&
                  offsetof(GameFields, customGeometry) == 2 && offsetof(GameFields, controlMap) == 14,
              "a record's fields as cartridges from before wrote them");

constexpr uint8_t kGlobalOnly = 0xFF;

struct SettingEntry {
  uint8_t sramOffset;     // in the SettingsBlock
  uint8_t globalsOffset;  // in the GlobalsBlock
  uint8_t size;           // 1, or 2 for a 16-bit value (a little-endian pair in SRAM)
  uint8_t gameOffset;     // in GameFields when each game keeps its own; kGlobalOnly otherwise
  uint16_t defaultValue;  // written with the signature into a block that has none
  int16_t lowest;         // the values the menu offers
  int16_t highest;
  // A byte blocks from before never wrote: a value out of range there loads as the default.
  bool defaultWhenOutOfRange;
  // The block version that first stored it: a block of an earlier version (or
  // of none, 0 or above kSettingsVersion) gives the default.
  uint8_t since = 1;

  constexpr bool perGame() const { return gameOffset != kGlobalOnly; }
};

// The member's offsets in both blocks and its size; its offset in GameFields.
#define TMB_SETTING(member) \
  offsetof(SettingsBlock, member), offsetof(GlobalsBlock, member), sizeof(GlobalsBlock{}.member)
#define TMB_PER_GAME(member) offsetof(GameFields, member)

// The settings, by their members' names. Columns: where (SettingsBlock,
// GlobalsBlock, size), per game or kGlobalOnly, default, the menu's lowest and
// highest value, whether an out-of-range value loads as the default. The
// comment names the menu that sets it.
namespace setting {
// "Video Mode" menu: "Full Screen" ... "Custom" (machine/video.h)
inline constexpr SettingEntry videoMode = {TMB_SETTING(videoMode), TMB_PER_GAME(videoMode), 0, 0, 5, false};
// "Custom Mode" menu: the custom geometry
inline constexpr SettingEntry xOffset = {TMB_SETTING(customGeometry.xOffset), TMB_PER_GAME(customGeometry.xOffset),
                                         0, -64, 64, false};
inline constexpr SettingEntry yOffset = {TMB_SETTING(customGeometry.yOffset), TMB_PER_GAME(customGeometry.yOffset),
                                         0, -64, 64, false};
inline constexpr SettingEntry xLength = {TMB_SETTING(customGeometry.xLength), TMB_PER_GAME(customGeometry.xLength),
                                         256, 0, 256, false};
inline constexpr SettingEntry y1Length = {TMB_SETTING(customGeometry.y1Length),
                                          TMB_PER_GAME(customGeometry.y1Length), 64, 0, 64, false};
inline constexpr SettingEntry y2Length = {TMB_SETTING(customGeometry.y2Length),
                                          TMB_PER_GAME(customGeometry.y2Length), 64, 0, 64, false};
inline constexpr SettingEntry y3Length = {TMB_SETTING(customGeometry.y3Length),
                                          TMB_PER_GAME(customGeometry.y3Length), 64, 0, 64, false};
// "Video Effects" menu
inline constexpr SettingEntry blackAndWhite = {TMB_SETTING(blackAndWhite), kGlobalOnly, 0, 0, 1, false};
inline constexpr SettingEntry fakeScanlines = {TMB_SETTING(fakeScanlines), kGlobalOnly, 0, 0, 1, false};
// "Video Brightness" menu: "Normal", "Bright", "Dark"
inline constexpr SettingEntry brightness = {TMB_SETTING(brightness), kGlobalOnly, 0, 0, 2, false};
// "Audio Menu": "Enabled"
inline constexpr SettingEntry audioEnabled = {TMB_SETTING(audioEnabled), kGlobalOnly, 1, 0, 1, false};
// "Frameskip Menu": "0" ... "3", "Auto"
inline constexpr SettingEntry frameskip = {TMB_SETTING(frameskip), TMB_PER_GAME(frameskip), 4, 0, 4, false};
// "R-Register Menu": "Use T-State", "Increment +1" ... "+3"
inline constexpr SettingEntry rRegisterMode = {TMB_SETTING(rRegisterMode), kGlobalOnly, 0, 0, 3, false};
// "Renderer Menu": "Full (Fastest)", "Top", "Middle", "Bottom"
inline constexpr SettingEntry renderer = {TMB_SETTING(renderer), kGlobalOnly, 0, 0, 3, false};
// "Emulation Menu"
inline constexpr SettingEntry pauseOnMenu = {TMB_SETTING(pauseOnMenu), kGlobalOnly, 0, 0, 1, false};
inline constexpr SettingEntry throttle = {TMB_SETTING(throttle), kGlobalOnly, 1, 0, 1, false};
inline constexpr SettingEntry debugger = {TMB_SETTING(debugger), kGlobalOnly, 0, 0, 1, false};
// "Virtual Keyboard" menu: "Disable", "Top Left" ... "Bottom Right"
inline constexpr SettingEntry virtualKeyboardPosition = {TMB_SETTING(virtualKeyboardPosition), kGlobalOnly, 0, 0, 4,
                                                         false};
// "Emulation Menu"
inline constexpr SettingEntry showIntro = {TMB_SETTING(showIntro), kGlobalOnly, 1, 0, 1, false};
// "Audio Menu"; only 1 is on: blocks from before end ahead of it.
inline constexpr SettingEntry ayOn48 = {TMB_SETTING(ayOn48), kGlobalOnly, 0, 0, 1, false};
// "Audio Menu"
inline constexpr SettingEntry tapeSound = {TMB_SETTING(tapeSound), kGlobalOnly, 1, 0, 1, true};
// The Tape menu's "Start" (frontend/tape_menu.cpp): loaded (0) or from the tape (1).
inline constexpr SettingEntry tapeFromTheTape = {TMB_SETTING(tapeFromTheTape), kGlobalOnly, 0, 0, 1, true};
// "Emulation Menu": the game goes on at the next power-on where it was (frontend/resume.h).
inline constexpr SettingEntry resume = {TMB_SETTING(resume), kGlobalOnly, 1, 0, 1, true, 2};
// "AY Stereo" of the "Audio Menu": "Mono", "ABC", "ACB" (machine/sound.h).
inline constexpr SettingEntry ayStereo = {TMB_SETTING(ayStereo), kGlobalOnly, 0, 0, 2, true, 3};
}  // namespace setting

#undef TMB_SETTING
#undef TMB_PER_GAME

// Every stored setting, in SRAM order.
inline constexpr SettingEntry kSettings[] = {
    setting::videoMode,     setting::xOffset,       setting::yOffset,
    setting::xLength,       setting::y1Length,      setting::y2Length,
    setting::y3Length,      setting::blackAndWhite, setting::fakeScanlines,
    setting::brightness,    setting::audioEnabled,  setting::frameskip,
    setting::rRegisterMode, setting::renderer,      setting::pauseOnMenu,
    setting::throttle,      setting::debugger,      setting::virtualKeyboardPosition,
    setting::showIntro,     setting::ayOn48,        setting::tapeSound,
    setting::tapeFromTheTape, setting::resume,   setting::ayStereo,
};

// Each stored setting once and in SRAM order, every per-game value a setting,
// a default the menu offers, the bounds of a number row in sixteens (the menu
// keeps them so).
constexpr bool tableHolds() {
  uint32_t stored = 0, perGame = 0;
  for (uint32_t i = 0; i < sizeof(kSettings) / sizeof(kSettings[0]); ++i) {
    const SettingEntry& e = kSettings[i];
    if (i > 0 && e.sramOffset < kSettings[i - 1].sramOffset + kSettings[i - 1].size) return false;
    if (e.sramOffset + e.size > kSettingsBlockSize) return false;
    if (e.defaultWhenOutOfRange && e.size != 1) return false;
    const int32_t byDefault = e.size == 2 ? static_cast<int16_t>(e.defaultValue) : e.defaultValue;
    if (byDefault < e.lowest || byDefault > e.highest) return false;
    if (e.size == 2 && (e.globalsOffset % 2 != 0 || e.lowest % 16 != 0 || e.highest % 16 != 0)) return false;
    stored += e.size;
    if (e.perGame()) perGame += e.size;
  }
  return stored == kSettingsBlockSize - kSettingsSignatureSize - 2 && perGame == offsetof(GameFields, controlMap);
}
static_assert(tableHolds(), "the settings table");

// The signature at `address`, one byte at a time (SRAM or EWRAM): it opens
// the SettingsBlock and every SavedState.
bool signatureAt(uint32_t address);
void writeSignatureAt(uint32_t address);

// Writes the signature and the defaults when the signature is missing, then
// copies every setting into the GlobalsBlock. Values behind a good signature
// are taken as they are (but for those a block from before may lack).
void loadSettings();

// Writes the signature and every setting from the GlobalsBlock; with
// `keepGameFields` the per-game settings keep their stored values.
void saveSettings(bool keepGameFields = false);

// True on the 64 KB SRAM of flash cartridges, false on a 32 KB one, which
// repeats itself from 0x0E008000.
bool sramIs64K();

// The stored (global) values of the per-game settings into the GlobalsBlock.
void loadGameFields();

}  // namespace tmb

#endif  // TAMBERLIN_SYSTEM_SETTINGS_H
