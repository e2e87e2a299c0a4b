// Fixed run-time addresses. Tests, the Pogoshell loader and saved states rely
// on these, so they never move with the code.
#ifndef TAMBERLIN_SYSTEM_MEMORY_MAP_H
#define TAMBERLIN_SYSTEM_MEMORY_MAP_H

#include <stdint.h>

namespace tmb {

// EWRAM
constexpr uint32_t kTableOverlay = 0x02000000;  // DaaTable and the two flag tables
constexpr uint32_t kTableOverlaySize = 0x2200;
constexpr uint32_t kZ80Memory = 0x02002200;  // Z80 address 0 (ROM copy, then the 48 KB RAM)
constexpr uint32_t kZ80MemorySize = 0x10000;
constexpr uint32_t kGuardMirror = 0x02012200;  // the ROM's first 256 bytes again
constexpr uint32_t kGuardMirrorSize = 0x100;
constexpr uint32_t kSampleBuffer0 = 0x02012300;
constexpr uint32_t kSampleBuffer1 = 0x02012440;
constexpr uint32_t kSamplesPerFrame = 320;
// How long each of a 128's pages was selected at 0xC000 this frame (machine/paging.cpp).
constexpr uint32_t kPagingTime = 0x02012580;
constexpr uint32_t kPagingTimeSize = 0x20;
constexpr uint32_t kSampleTimerCycles = 1048;  // timer 0's period: 16,008.8 samples per second
// The "Auto" controls' watch of the game's INs (machine/input_watch.h).
constexpr uint32_t kInputWatch = 0x020125A0;
constexpr uint32_t kInputWatchSize = 0x20;
// What each button does to the keys (input/button_actions.h): ten words.
constexpr uint32_t kButtonActions = 0x020125C0;
constexpr uint32_t kButtonActionsSize = 0x28;
constexpr uint32_t kMenuStack = 0x02012600;
static_assert(kSampleBuffer1 + kSamplesPerFrame <= kPagingTime && kPagingTime + kPagingTimeSize <= kInputWatch &&
                  kInputWatch + kInputWatchSize <= kButtonActions && kButtonActions + kButtonActionsSize <= kMenuStack,
              "the paging times, the watch and the button actions lie between the sample buffers and the menu stack");
constexpr uint32_t kNameBuffer = 0x02012700;
constexpr uint32_t kNameBufferSize = 32;
constexpr uint32_t kCheatState = 0x02012720;  // the running game's cheats and the Cheat Database menu
constexpr uint32_t kGameSettingsState = 0x02012920;  // the running game's record in the per-game table
// The menu's, the game selector's and the intro's state (frontend/front_end_state.h).
constexpr uint32_t kFrontEndState = 0x020129C0;
constexpr uint32_t kFrontEndStateSize = 0x30;
// The virtual keyboard's (input/virtual_keyboard.h).
constexpr uint32_t kKeyboardState = 0x020129F0;
constexpr uint32_t kKeyboardStateSize = 0x10;
static_assert(kFrontEndState + kFrontEndStateSize <= kKeyboardState, "the keyboard's state follows the front end's");
// The game screen renderer's notes on the Spectrum screen (machine/screen.h).
// The core marks a write to Z80 address a at kZ80Memory + 0x10000 + a / 8,
// so the marks of 0x4000-0x5AFF start here.
constexpr uint32_t kScreenMarks = 0x02012A00;
constexpr uint32_t kScreenMarksSize = 0x400;
static_assert(kScreenMarks == kZ80Memory + 0x10000 + 0x4000 / 8, "screen marks follow the core's write marks");
constexpr uint32_t kTextScratch = 0x02013000;
constexpr uint32_t kStateSlot1 = 0x02014000;
constexpr uint32_t kStateSlot2 = 0x02021000;
constexpr uint32_t kSelectorBackupState = 0x0202E000;
constexpr uint32_t kSavedStateSize = 49288;
// A Spectrum 128's pages 0, 1, 3, 4, 6 and 7, 16 KB each in that order, over
// the two RAM state slots: only while a 128 game runs. The page resident in
// the view at 0xC000 (machine/paging.h) leaves its slot stale.
constexpr uint32_t kPageStore = kStateSlot1;
constexpr uint32_t kPageStoreSize = 6 * 0x4000;
static_assert(kPageStore + kPageStoreSize <= kSelectorBackupState, "the pages leave the selector backup alone");
// A 128's packed states while it runs (frontend/packed_state.h): slot 1
// from the start upwards, slot 2 from the end downwards, the selector's
// backup in the room between. It covers the 48K backup's block, which a
// 128 does not use.
constexpr uint32_t kPackedStatePool = 0x0202C000;
constexpr uint32_t kPackedStatePoolEnd = 0x0203AB80;
// "AY Stereo": the right side's two sample buffers (FIFO B), above the
// pool and the 48K's selector backup (machine/sound.h).
constexpr uint32_t kSampleBufferRight0 = 0x0203AB80;
constexpr uint32_t kSampleBufferRight1 = kSampleBufferRight0 + kSamplesPerFrame;
static_assert(kPackedStatePoolEnd <= kSampleBufferRight0 && kSampleBufferRight1 + kSamplesPerFrame <= 0x0203AE00,
              "the right side's buffers lie between the pool and the sound chip");
static_assert(kPageStore + kPageStoreSize <= kPackedStatePool, "the pool lies above the pages");
// The sound chip's state (machine/ay_chip.h), in the spare end of the
// selector backup's block: a 48K game may play it with a tape in the deck.
constexpr uint32_t kAyChipState = 0x0203AE00;
constexpr uint32_t kAyChipStateSize = 0x200;
static_assert(kSelectorBackupState + kSavedStateSize <= kSampleBufferRight0, "the right side's buffers follow the selector backup");
static_assert(kSampleBufferRight1 + kSamplesPerFrame <= kAyChipState, "the chip follows the right side's buffers");
static_assert(kPackedStatePoolEnd <= kAyChipState, "the pool ends below the chip");
// What the menu knows of the running game's saved tape (frontend/saved_tape.h), in the block
// the tape deck left for IWRAM (0x0203B010-0x0203B0FF behind it is free), then the Tape menu
// (frontend/tape_menu.h).
constexpr uint32_t kSavedTapeState = 0x0203B000;
constexpr uint32_t kSavedTapeStateSize = 0x10;
constexpr uint32_t kTapeMenuState = 0x0203B100;
constexpr uint32_t kTapeMenuStateSize = 0x180;
static_assert(kAyChipState + kAyChipStateSize <= kSavedTapeState, "the chip stays clear of the saved tape's state");
// The edge-loop accelerator's plans (machine/tape/edge_loop.h), behind the menu.
constexpr uint32_t kEdgeLoopCacheState = 0x0203B280;
constexpr uint32_t kEdgeLoopCacheStateSize = 0x80;
static_assert(kTapeMenuState + kTapeMenuStateSize <= kEdgeLoopCacheState, "the plans follow the Tape menu");
// A raw tape that Pogoshell starts gets its tape image here (frontend/raw_tape.h); while a
// directory game runs, its saved tape's (frontend/saved_tape.h).
constexpr uint32_t kRawTapeArea = 0x0203B300;
constexpr uint32_t kRawTapeAreaEnd = 0x0203FB00;
static_assert(kEdgeLoopCacheState + kEdgeLoopCacheStateSize <= kRawTapeArea, "the raw tape stays clear of the plans");
constexpr uint32_t kPogoStartBlock = 0x0203FBFC;

// IWRAM
constexpr uint32_t kGlobalsBlock = 0x03000000;
constexpr uint32_t kGlobalsBlockSize = 0x100;
constexpr uint32_t kCoreOverlay = 0x03000100;
// The tape deck (machine/tape/tape_deck.h), in IWRAM because a loader's
// every IN reads it; the linker keeps .bss below it (gba.ld).
constexpr uint32_t kTapeDeckState = 0x03007A00;
constexpr uint32_t kTapeDeckStateSize = 0x80;
// The boot clears IWRAM up to here; the stack lives above it.
constexpr uint32_t kIwramClearEnd = 0x03007A80;
static_assert(kTapeDeckState + kTapeDeckStateSize == kIwramClearEnd, "the deck ends where the stack's room begins");
constexpr uint32_t kStackTop = 0x03007F00;

// VRAM
constexpr uint32_t kMenuTileBase = 0x06000000;
constexpr uint32_t kVirtualKeyboardMapBase = 0x0600B800;
constexpr uint32_t kPreviewPanelMapBase = 0x0600C000;
constexpr uint32_t kScanlineMap = 0x0600C800;
constexpr uint32_t kMenuPanelMapBase = 0x0600D000;
constexpr uint32_t kStatusLineMapBase = 0x0600E440;
// The game screen renderer's mask cache (machine/screen.h): per third, a
// 4-bit tile of each cell's pixels alone, 8 KB. Thirds 0 and 1 in BG tiles
// no map reaches (768-1023, and the charblock at 0x06008000), third 2 in
// OBJ tiles 768-1023, which no sprite shows: the unused sprites are
// switched off rather than pointed at a blank tile.
constexpr uint32_t kMaskCacheThird0 = 0x06006000;
constexpr uint32_t kMaskCacheThird1 = 0x06008000;
constexpr uint32_t kMaskCacheThird2 = 0x06016000;
constexpr uint32_t kMaskCacheThirdSize = 0x2000;
// The game screen renderer's colour words (machine/machine_tables.h), both
// flash phases, behind the status line's map.
constexpr uint32_t kColourWords = 0x0600F000;
constexpr uint32_t kColourWordsPhaseSize = 0x800;
static_assert(kMaskCacheThird0 + kMaskCacheThirdSize == kMaskCacheThird1 &&
                  kMaskCacheThird1 + kMaskCacheThirdSize <= kVirtualKeyboardMapBase,
              "the first two thirds' caches lie below the maps");

// Palette RAM
// The keyboard byte for every high byte of an even port (machine/ports.h),
// in the sprites' banks 8-15, which no sprite uses (the Spectrum's colours
// take banks 0-5, boot/display_setup.cpp): every keyboard IN reads it, as
// fast here as in IWRAM, which the core needs, and one add makes its
// address. Written in words only: a byte stored to palette RAM fills both
// bytes of its halfword.
constexpr uint32_t kKeyTable = 0x05000300;
constexpr uint32_t kKeyTableSize = 0x100;
static_assert(kKeyTable + kKeyTableSize <= 0x05000400, "the key table ends with the palettes");

// SRAM
constexpr uint32_t kSettingsBlock = 0x0E000000;
constexpr uint32_t kSramStateSlot = 0x0E000100;
constexpr uint32_t kSramStateSlotEnd = 0x0E00C1C8;  // a 48K state and its tape part
// Settings remembered per game: behind the SRAM slot on a 64 KB SRAM; on a 32 KB SRAM, which
// never holds that slot, where the slot would be.
constexpr uint32_t kGameSettings64K = 0x0E00C200;
constexpr uint32_t kGameSettings64KEnd = 0x0E010000;
constexpr uint32_t kGameSettings32K = 0x0E000100;
constexpr uint32_t kGameSettings32KEnd = 0x0E008000;
// "Resume": the running game's state for the next power-on (frontend/resume.h), in the upper
// part of the SRAM slot's room on a 64 KB SRAM (written only while the slot's state ends below
// it), in the upper half of the per-game table's room on a 32 KB SRAM (whose records stop below it).
constexpr uint32_t kResume64K = 0x0E008000;
constexpr uint32_t kResume64KEnd = 0x0E00C000;
constexpr uint32_t kResume32K = 0x0E004000;
constexpr uint32_t kResume32KEnd = 0x0E008000;
static_assert(kResume64K > kSramStateSlot && kResume64KEnd <= kSramStateSlotEnd, "within the SRAM slot's room");
static_assert(kResume32K > kGameSettings32K && kResume32KEnd == kGameSettings32KEnd, "the 32 KB table's upper half");
// The saved tape: the blocks programs SAVE (frontend/saved_tape.h, layout/saved_tape.h), 8 KB
// at the end of the per-game table's room on a 64 KB SRAM, below Resume's on a 32 KB SRAM; the
// table's records stop below it.
constexpr uint32_t kSavedTape64K = 0x0E00E000;
constexpr uint32_t kSavedTape64KEnd = 0x0E010000;
constexpr uint32_t kSavedTape32K = 0x0E002000;
constexpr uint32_t kSavedTape32KEnd = 0x0E004000;
static_assert(kSavedTape64K > kGameSettings64K && kSavedTape64KEnd == kGameSettings64KEnd, "the 64 KB table's end");
static_assert(kSavedTape32K > kGameSettings32K && kSavedTape32KEnd == kResume32K, "below Resume on a 32 KB SRAM");
static_assert(kSavedTape64KEnd - kSavedTape64K == 0x2000 && kSavedTape32KEnd - kSavedTape32K == 0x2000, "8 KB each");

// Spectrum
constexpr uint32_t kSpectrumRomSize = 16384;
constexpr uint32_t kSnaSize = 49179;

}  // namespace tmb

#endif  // TAMBERLIN_SYSTEM_MEMORY_MAP_H
