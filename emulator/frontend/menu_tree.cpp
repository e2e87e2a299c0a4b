/*
 * Builds the menu tree as constant data at compile time: each Menu<N> lays out a MenuHeader, N
 * MenuItems and a zero end word, and MenuTree maps each MenuId to that header so the engine can
 * walk the items and find their end by the zero word. Helpers encode each row kind into an item's
 * target and extra fields: a variable's absolute address, a submenu's MenuId, a RoutineId, or a
 * slot address. static_asserts check that every choice menu's rows match its setting's values. The
 * second part turns numbers and SpectrumKeyCodes into the menu font's glyph codes in
 * frontEnd().valueGlyphs for number and key rows.
 */
#include "frontend/menu_tree.h"

#include "frontend/front_end_state.h"
#include "input/spectrum_keys.h"
#include "system/globals.h"
#include "system/memory_map.h"
#include "system/settings.h"

namespace tmb {

namespace {

// Text fields are NUL-terminated and padded with blanks; a text that does not
// fit fails the constant evaluation.
template <uint32_t N>
constexpr void putText(char (&field)[N], const char* text) {
  // Copies up to the NUL, writes the NUL, then pads with spaces: "No" in an 8-byte field gives N,
  // o, NUL and five spaces. An empty text leaves NUL in the first byte, which the engine reads as
  // the end of the menu.
  uint32_t i = 0;
  for (; text[i] != 0; ++i) field[i] = text[i];
  field[i++] = 0;
  for (; i < N; ++i) field[i] = ' ';
}

constexpr MenuHeader header(const char* title, uint8_t icon, uint32_t items) {
  MenuHeader h{};
  putText(h.title, title);
  // lastIndex is the index of the last item, so two items give 1.
  h.lastIndex = static_cast<uint8_t>(items - 1);
  h.icon = icon;
  return h;
}

constexpr MenuItem item(const char* text, uint8_t type, uint32_t target = 0, uint32_t extra = 0) {
  MenuItem m{};
  putText(m.text, text);
  m.zero = 0;
  m.type = type;
  m.target = target;
  m.extra = extra;
  return m;
}

// A GlobalsBlock field as the engine addresses it.
constexpr uint32_t var(uint32_t offset) { return kGlobalsBlock + offset; }
// A setting's row edits the GlobalsBlock byte at that setting's offset.
constexpr uint32_t var(const SettingEntry& s) { return var(s.globalsOffset); }

// target is the menu to push, extra a routine run after the push.
constexpr MenuItem submenu(const char* text, MenuId menu, RoutineId after = kNoRoutine) {
  return item(text, kItemSubmenu, menu, after);
}
// A choice row sets the setting to the row's index.
constexpr MenuItem choice(const char* text, const SettingEntry& s, RoutineId after = kNoRoutine) {
  return item(text, kItemChoice, var(s), after);
}
constexpr MenuItem toggle(const char* text, const SettingEntry& s, RoutineId after = kNoRoutine) {
  return item(text, kItemToggle, var(s), after);
}
// The disassembler is no stored setting: off after every boot.
constexpr MenuItem kDisassembler = item("Disassembler", kItemToggle, var(offsetof(GlobalsBlock, disassembler)));
// An action keeps its RoutineId in target, run with argument 0.
constexpr MenuItem action(const char* text, RoutineId routine) { return item(text, kItemAction, routine); }
// A slot row keeps its routine in target and the slot address in extra, which is passed to the
// routine and also names the row.
constexpr MenuItem slot(const char* text, RoutineId routine, uint32_t address) {
  return item(text, kItemSlot, routine, address);
}
constexpr MenuItem keyItem(const char* text, uint32_t button) {
  // One byte of the control map per GBA button, indexed by the button's number.
  return item(text, kItemKey, var(offsetof(GlobalsBlock, controlMap) + button));
}

// A number row offers the setting's range, in multiples of 16.
constexpr MenuItem number(const char* text, const SettingEntry& s, uint8_t step) {
  // Every stored-setting number row runs the custom geometry routine after each change.
  MenuItem m = item(text, kItemNumber, var(s), kRoutineApplyCustomGeometry);
  // Bounds are divided by 16 with truncation towards zero and kept as one signed byte each, so a
  // lowest of -20 comes back as -16 and a highest of 100 as 96; bounds fit only from -2048 to
  // 2032.
  m.text[kNumberUpper] = static_cast<char>(s.highest / 16);
  m.text[kNumberLower] = static_cast<char>(s.lowest / 16);
  // These bytes are written into the text field after putText has filled it.
  m.text[kNumberStep] = static_cast<char>(step);
  return m;
}

template <uint32_t N>
struct Menu {
  // MenuTree points here; the engine reaches the items and the end word through this layout after
  // the header.
  MenuHeader header;
  MenuItem items[N];
  uint32_t end;  // zero: the first text byte past the last item is 0
};

template <class... Items>
constexpr Menu<sizeof...(Items)> menu(const char* title, uint8_t icon, Items... items) {
  // The number of items gives lastIndex and the end word is 0.
  return {header(title, icon, sizeof...(Items)), {items...}, 0};
}

// The eight rows both main menus share.
constexpr MenuItem kReset = submenu("Reset", kResetMenu);
constexpr MenuItem kSave = submenu("Save", kSaveMenu);
constexpr MenuItem kLoad = submenu("Load", kLoadMenu);
constexpr MenuItem kVideo = submenu("Video", kVideoMenu);
constexpr MenuItem kAudio = submenu("Audio", kAudioMenu);
constexpr MenuItem kEmulation = submenu("Emulation", kEmulationMenu);
constexpr MenuItem kControl = submenu("Control", kControlMenu, kRoutineControlEntered);
constexpr MenuItem kCheats = submenu("Cheats", kCheatMenu);

// Row 0 is what the two main menus differ in: the standalone one opens the game list, the
// Pogoshell one exits to it.
constexpr auto kMain = menu("Main Menu", 1, item("Load New ROM", kItemGameList), kReset, kSave, kLoad, kVideo,
                            kAudio, kEmulation, kControl, kCheats);
constexpr auto kPogoshellMain = menu("Main Menu", 1, action("Exit to Pogoshell", kRoutineExitToPogoshell), kReset,
                                     kSave, kLoad, kVideo, kAudio, kEmulation, kControl, kCheats);

constexpr MenuItem kTape = submenu("Tape", kTapeMenu);
// The tape variants put Tape at row 1, so every shared row below sits one lower than in the plain
// main menus.
constexpr auto kTapeMain = menu("Main Menu", 1, item("Load New ROM", kItemGameList), kTape, kReset, kSave, kLoad,
                                kVideo, kAudio, kEmulation, kControl, kCheats);
constexpr auto kTapePogoshellMain = menu("Main Menu", 1, action("Exit to Pogoshell", kRoutineExitToPogoshell), kTape,
                                         kReset, kSave, kLoad, kVideo, kAudio, kEmulation, kControl, kCheats);

// The Tape menus' shape; the engine shows them as tapeMenu() writes them for
// the tape as it stands.
constexpr auto kTapeM = menu("Tape Menu", 5, action("Play", kRoutineTapePlayStop), action("Rewind", kRoutineTapeRewind),
                             submenu("Blocks", kTapeBlocksMenu, kRoutineTapeBlocksEntered),
                             action("Start: Loaded", kRoutineTapeStart), action("Block", kNoRoutine));
constexpr auto kTapeBlocks = menu("Tape Blocks", 5, item("No blocks", kItemBack));

constexpr auto kResetM = menu("Reset Menu", 3, submenu("Reset ROM", kResetRomMenu),
                              submenu("Reset Emulator", kResetEmulatorMenu));
// No comes first, so a confirmation opens on No and Yes needs a move down.
constexpr auto kResetRom = menu("Reset ROM ?", 3, item("No", kItemBack), action("Yes", kRoutineResetRom));
constexpr auto kResetEmulator =
    menu("Reset Emulator ?", 3, item("No", kItemBack), action("Yes", kRoutineResetEmulator));

constexpr auto kSaveM = menu("Save Menu", 4, submenu("Snapshot", kSelectSaveSlotMenu), submenu("SRAM", kSaveSramMenu));
// Save and load slot rows each share one routine, which tells the slots apart by address; SRAM has
// its own address.
constexpr auto kSelectSaveSlot = menu("Select Save Slot", 4, slot("Save Snapshot 1", kRoutineSaveSlot, kStateSlot1),
                                      slot("Save Snapshot 2", kRoutineSaveSlot, kStateSlot2));
constexpr auto kSaveSram = menu("Save SRAM ?", 4, slot("Save SRAM", kRoutineSaveSlot, kSramStateSlot));

constexpr auto kLoadM = menu("Load Menu", 5, submenu("Snapshot", kSelectLoadSlotMenu), submenu("SRAM", kLoadSramMenu));
constexpr auto kSelectLoadSlot = menu("Select Load Slot", 5, slot("Load Slot 1", kRoutineLoadSlot, kStateSlot1),
                                      slot("Load Slot 2", kRoutineLoadSlot, kStateSlot2));
constexpr auto kLoadSram = menu("Load SRAM ?", 5, slot("Load SRAM", kRoutineLoadSlot, kSramStateSlot));

constexpr auto kVideoM = menu("Video Menu", 6, submenu("Mode", kVideoModeMenu), submenu("Effects", kVideoEffectsMenu),
                              submenu("Brightness", kVideoBrightnessMenu));
// Six choices at rows 0-5 give videoMode's values 0-5; the Configure Custom submenu after them is
// no choice and takes no value.
constexpr auto kVideoMode =
    menu("Video Mode", 6, choice("Full Screen", setting::videoMode, kRoutineApplyVideoMode),
         choice("Scale X", setting::videoMode, kRoutineApplyVideoMode),
         choice("Scale Y", setting::videoMode, kRoutineApplyVideoMode),
         choice("Scale X & Y", setting::videoMode, kRoutineApplyVideoMode),
         choice("Platform Genre", setting::videoMode, kRoutineApplyVideoMode),
         choice("Custom", setting::videoMode, kRoutineApplyVideoMode),
         submenu("Configure Custom", kCustomModeMenu, kRoutineConfigureCustom));
// X Length steps by 4, the other offsets and lengths by 1.
constexpr auto kCustomMode =
    menu("Custom Mode", 6, number("X Offset", setting::xOffset, 1), number("Y Offset", setting::yOffset, 1),
         number("X Length", setting::xLength, 4), number("Y1 Length", setting::y1Length, 1),
         number("Y2 Length", setting::y2Length, 1), number("Y3 Length", setting::y3Length, 1));
constexpr auto kVideoEffects =
    menu("Video Effects", 6, toggle("Black & White", setting::blackAndWhite, kRoutineApplyColours),
         toggle("Fake Scanlines", setting::fakeScanlines, kRoutineApplyScanlines));
constexpr auto kVideoBrightness =
    menu("Video Brightness", 6, choice("Normal", setting::brightness, kRoutineApplyColours),
         choice("Bright", setting::brightness, kRoutineApplyColours),
         choice("Dark", setting::brightness, kRoutineApplyColours));

// Tape Sound runs no routine; the other audio toggles reapply the audio setting.
constexpr auto kAudioM =
    menu("Audio Menu", 7, toggle("Enabled", setting::audioEnabled, kRoutineApplyAudio),
         toggle("Tape Sound", setting::tapeSound), toggle("AY on 48K", setting::ayOn48, kRoutineApplyAudio),
         submenu("AY Stereo", kAyStereoMenu));
// The sound chip's channels on the GBA's two sides; the beeper in the middle.
constexpr auto kAyStereo =
    menu("AY Stereo", 7, choice("Mono", setting::ayStereo, kRoutineApplyAudio),
         choice("ABC", setting::ayStereo, kRoutineApplyAudio), choice("ACB", setting::ayStereo, kRoutineApplyAudio));

constexpr auto kEmulationM =
    menu("Emulation Menu", 8, submenu("Frameskip", kFrameskipMenu), submenu("R-Register", kRRegisterMenu),
         submenu("Renderer", kRendererMenu), toggle("Pause on menu", setting::pauseOnMenu),
         toggle("Throttle", setting::throttle), toggle("Show Intro", setting::showIntro),
         toggle("Debugger", setting::debugger), kDisassembler,
         action("Forget Game Settings", kRoutineForgetGameSettings), toggle("Resume", setting::resume));
constexpr auto kFrameskip =
    menu("Frameskip Menu", 8, choice("0", setting::frameskip), choice("1", setting::frameskip),
         choice("2", setting::frameskip), choice("3", setting::frameskip), choice("Auto", setting::frameskip));
constexpr auto kRRegister =
    menu("R-Register Menu", 8, choice("Use T-State", setting::rRegisterMode),
         choice("Increment +1", setting::rRegisterMode), choice("Increment +2", setting::rRegisterMode),
         choice("Increment +3", setting::rRegisterMode));
constexpr auto kRenderer =
    menu("Renderer Menu", 8, choice("Full (Fastest)", setting::renderer), choice("Top", setting::renderer),
         choice("Middle", setting::renderer), choice("Bottom", setting::renderer));

// Every choice menu offers each value of its setting once, at the row of that value.
template <uint32_t N>
constexpr bool offersEachValue(const Menu<N>& m, const SettingEntry& s) {
  int32_t rows = 0;
  // Each choice must target the setting and sit at the row equal to the count of choices before
  // it, so choices run from row 0 without gaps; other rows may follow.
  for (uint32_t r = 0; r < N; ++r) {
    if (m.items[r].type != kItemChoice) continue;
    if (m.items[r].target != var(s) || static_cast<int32_t>(r) != rows) return false;
    ++rows;
  }
  // The setting must start at 0 and end at the last choice: Frameskip's five choices need lowest 0
  // and highest 4. This is what lets a choice store its row index and the tick follow the value.
  return s.lowest == 0 && rows == s.highest + 1;
}
static_assert(offersEachValue(kVideoMode, setting::videoMode), "Video Mode");
static_assert(offersEachValue(kVideoBrightness, setting::brightness), "Video Brightness");
static_assert(offersEachValue(kFrameskip, setting::frameskip), "Frameskip");
static_assert(offersEachValue(kRRegister, setting::rRegisterMode), "R-Register");
static_assert(offersEachValue(kRenderer, setting::renderer), "Renderer");
static_assert(offersEachValue(kAyStereo, setting::ayStereo), "AY Stereo");

// Redefine and Quick Redefine show the controls' text on entry; the StatusLine returns only when
// this menu itself is left.
constexpr auto kControlM =
    menu("Control Menu", 9, submenu("Redefine", kRedefineControlsMenu, kRoutineControlEntered),
         submenu("Quick Redefine", kQuickRedefineMenu, kRoutineControlEntered),
         submenu("Virtual Keyboard", kVirtualKeyboardMenu));
constexpr auto kRedefineControls =
    menu("Redefine Controls", 9, keyItem("Up", kButtonUp), keyItem("Down", kButtonDown), keyItem("Left", kButtonLeft),
         keyItem("Right", kButtonRight), keyItem("A", kButtonA), keyItem("B", kButtonB), keyItem("Select", kButtonSelect),
         keyItem("Start", kButtonStart), keyItem("R Shoulder", kButtonR), keyItem("L Shoulder", kButtonL));
// Each action sets the whole control map and backs out to the Control Menu.
constexpr auto kQuickRedefine = menu("Quick Redefine", 9, action("Kempston", kRoutineQuickKempston),
                                     action("Cursor", kRoutineQuickCursor), action("Auto", kRoutineQuickAuto));
// Rows 3 and 4 are the positions whose keyboard slides downwards.
constexpr auto kVirtualKeyboard =
    menu("Virtual Keyboard", 9, choice("Disable", setting::virtualKeyboardPosition),
         choice("Top Left", setting::virtualKeyboardPosition), choice("Top Right", setting::virtualKeyboardPosition),
         choice("Bottom Left", setting::virtualKeyboardPosition),
         choice("Bottom Right", setting::virtualKeyboardPosition));

static_assert(offersEachValue(kVirtualKeyboard, setting::virtualKeyboardPosition), "Virtual Keyboard");

constexpr auto kCheat = menu("Cheat Menu", 10, submenu("Insert Poke", kInsertPokeMenu),
                             submenu("Cheat Database", kCheatDatabaseMenu, kRoutineOpenCheatDatabase));
// The address in two rows of 0-255, as the number rows show three digits.
constexpr MenuItem pokeNumber(const char* text, uint32_t offset, int lower) {
  // Poke rows edit 16-bit numbers in the cheat state at offsets 16, 18 and 20 and run the clamp
  // after every change.
  MenuItem m = item(text, kItemNumber, kCheatState + offset, kRoutineClampPoke);
  // 255 would be stored as 255/16 = 15, an upper bound of 240 the value could not climb past; 16
  // lets it reach 256.
  m.text[kNumberUpper] = 256 / 16;  // the routine keeps it at 255
  m.text[kNumberLower] = static_cast<char>(lower / 16);
  m.text[kNumberStep] = 1;
  return m;
}
// Addr Hi's lower bound of 64 keeps the poke address at 64*256 = 0x4000 or above.
constexpr auto kInsertPoke =
    menu("Insert Poke", 10, pokeNumber("Addr Hi", 16, 64), pokeNumber("Addr Lo", 18, 0),
         pokeNumber("Value", 20, 0), action("Poke", kRoutineInsertPoke));
// What the engine shows should the RAM copy be missing: the real one replaces it.
constexpr auto kCheatDatabase = menu("Cheat Database", 10, item("No cheats", kItemBack));

}  // namespace

// Indexed by MenuId; entry 0, the sentinel's id, is null, and the engine sends kNoMenu and ids
// past the table to the main menu instead.
const MenuHeader* const MenuTree[kMenuCount] = {
    nullptr,
    &kMain.header,
    &kPogoshellMain.header,
    &kResetM.header,
    &kResetRom.header,
    &kResetEmulator.header,
    &kSaveM.header,
    &kSelectSaveSlot.header,
    &kSaveSram.header,
    &kLoadM.header,
    &kSelectLoadSlot.header,
    &kLoadSram.header,
    &kVideoM.header,
    &kVideoMode.header,
    &kCustomMode.header,
    &kVideoEffects.header,
    &kVideoBrightness.header,
    &kAudioM.header,
    &kEmulationM.header,
    &kFrameskip.header,
    &kRRegister.header,
    &kRenderer.header,
    &kControlM.header,
    &kRedefineControls.header,
    &kQuickRedefine.header,
    &kVirtualKeyboard.header,
    &kCheat.header,
    &kTapeMain.header,
    &kTapePogoshellMain.header,
    &kTapeM.header,
    &kTapeBlocks.header,
    &kInsertPoke.header,
    &kCheatDatabase.header,
    &kAyStereo.header,
};

// ---- ValueGlyphs ------------------------------------------------------------

namespace {

// Glyph codes of the menu font.
constexpr uint8_t kGlyphBlankKey = 0x80;
constexpr uint8_t kGlyphKeyA = 0x81;    // key caps "A"-"Z"
constexpr uint8_t kGlyphKey1 = 0x9B;    // key caps "1"-"9", then "0"
constexpr uint8_t kGlyphKey0 = 0xA4;
constexpr uint8_t kGlyphJoystick = 0xB1;
constexpr uint8_t kGlyphArrowLeft = 0xB2, kGlyphArrowRight = 0xB3, kGlyphArrowUp = 0xB4, kGlyphArrowDown = 0xB5;
// Each digit set runs 1 to 9 and then 0: narrow 1-9 are 0xB8 to 0xC0 with narrow 0 at 0xC1, wide
// 1-9 are 0xC2 to 0xCA with wide 0 at 0xCB.
constexpr uint8_t kGlyphNarrow0 = 0xC1;  // narrow digits: 0xB7 + d for 1-9
constexpr uint8_t kGlyphWide0 = 0xCB;    // wide digits: 0xC1 + d for 1-9
constexpr uint8_t kGlyphPlus = 0xCC, kGlyphMinus = 0xCD;

// Up to four glyphs; unused ones are zero from the aggregate initialisation, so a one-glyph label
// ends right after its glyph.
struct KeyLabel {
  uint8_t glyphs[4];
};

constexpr KeyLabel letter(char c) { return {{static_cast<uint8_t>(kGlyphKeyA + (c - 'A'))}}; }
constexpr KeyLabel digit(int d) { return {{static_cast<uint8_t>(d == 0 ? kGlyphKey0 : kGlyphKey1 + d - 1)}}; }
// A letter or digit is one key-cap glyph; a joystick label is the joystick glyph followed by an
// arrow.
constexpr KeyLabel joystick(uint8_t arrow) { return {{kGlyphJoystick, arrow}}; }

// By SpectrumKeyCode. Each joystick label shows the direction its code moves
// the Kempston stick.
constexpr KeyLabel kKeyLabels[key::Last + 1] = {
    {{kGlyphBlankKey}},
    letter('B'), letter('N'), letter('M'), {{0xA8, 0xA9, 0xAA}}, {{0xAE, 0xAF, 0xB0}},
    letter('H'), letter('J'), letter('K'), letter('L'), {{0xAB, 0xAC, 0xAD}},
    letter('Y'), letter('U'), letter('I'), letter('O'), letter('P'),
    digit(6), digit(7), digit(8), digit(9), digit(0),
    digit(5), digit(4), digit(3), digit(2), digit(1),
    letter('T'), letter('R'), letter('E'), letter('W'), letter('Q'),
    letter('G'), letter('F'), letter('D'), letter('S'), letter('A'),
    letter('V'), letter('C'), letter('X'), letter('Z'), {{0xA5, 0xA6, 0xA7}},
    joystick(kGlyphArrowRight), joystick(kGlyphArrowLeft), joystick(kGlyphArrowDown), joystick(kGlyphArrowUp),
    {{kGlyphJoystick, 0xB6, 0xB7}},
};

uint8_t narrowDigit(uint32_t d) { return static_cast<uint8_t>(d == 0 ? kGlyphNarrow0 : 0xB7 + d); }
uint8_t wideDigit(uint32_t d) { return static_cast<uint8_t>(d == 0 ? kGlyphWide0 : 0xC1 + d); }

}  // namespace

void numberGlyphs(uint16_t value) {
  uint8_t* out = frontEnd().valueGlyphs;
  // The 16-bit pattern of a signed number: 0 to 511 shows with a plus, anything above with a minus
  // and a magnitude from the two's complement, modulo 512.
  uint32_t magnitude = value;
  if (value <= 511) {
    out[0] = kGlyphPlus;
  } else {
    out[0] = kGlyphMinus;
    // -20 arrives as 65516, so magnitude is 65536 - 65516 = 20 and the glyphs are minus, narrow 0,
    // narrow 2, wide 0; 300 gives plus, narrow 3, narrow 0, wide 0.
    magnitude = (0x10000u - value) % 512;
  }
  // Hundreds and tens use narrow digits and the units a wide one; four glyphs and a NUL fill the
  // first five bytes of valueGlyphs.
  out[1] = narrowDigit(magnitude / 100);
  out[2] = narrowDigit(magnitude / 10 % 10);
  out[3] = wideDigit(magnitude % 10);
  out[4] = 0;
}

void keyGlyphs(uint8_t code) {
  uint8_t* out = frontEnd().valueGlyphs;
  // Codes past the table never come from the builder: shown as no key.
  const KeyLabel& label = kKeyLabels[code <= key::Last ? code : key::None];
  // All four glyph bytes are copied and a NUL added, five bytes as for numbers.
  for (uint32_t i = 0; i < 4; ++i) out[i] = label.glyphs[i];
  out[4] = 0;
}

}  // namespace tmb
