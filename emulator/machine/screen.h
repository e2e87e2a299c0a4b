// The Spectrum screen on the GBA: 768 OBJ tiles shown by twelve 64 x 64
// affine sprites, drawn by whichever renderer is in the RendererSlot. The
// game screen renderer keeps a second copy of every cell's tile with its
// pixels alone (ink nibbles 0xF, paper 0), the mask cache in VRAM
// (kMaskCacheThird0-2), so that a cell whose colours alone changed takes a
// block load, two operations a row and a block store.
#ifndef TAMBERLIN_MACHINE_SCREEN_H
#define TAMBERLIN_MACHINE_SCREEN_H

#include <stddef.h>
#include <stdint.h>

#include "gba/attributes.h"
#include "system/memory_map.h"

namespace tmb {

constexpr uint32_t kGameScreenTarget = 0x06010000;  // OBJ tile 0
constexpr uint32_t kPreviewTarget = 0x06004020;     // BG tile 513
constexpr uint32_t kGameScreenTiles = 768;
constexpr uint32_t kPreviewTiles = 192;
constexpr uint32_t kTileBytes = 32;

// What the game screen renderer knows of the Spectrum screen memory, at
// kScreenMarks. The core marks every store to 0x4000-0x5AFF, one mark per
// eight bytes, at (address - 0x4000) / 8: a mark of the display file covers
// one pixel line of eight cells, one of the attributes eight cells. The
// renderer converts only what is marked (or flashes across a phase change)
// and sets the marks back to drawn.
constexpr uint32_t kScreenEnd = 0x5B00;
constexpr uint32_t kScreenMarkDistance = kScreenMarks - kZ80Memory - 0x4000 / 8;  // from the memory base
constexpr uint8_t kMarkWritten = 0x00;
constexpr uint8_t kMarkDrawn = 0xFF;

struct ScreenMarks {
  // Display byte at 0x4000 + 0x800 t + 0x100 l + 32 r + c: index 256 t + 32 l + 4 r + c / 8.
  uint8_t display[768];
  // Attribute at 0x5800 + 256 t + 32 r + c: index 32 t + 4 r + c / 8.
  uint8_t attributes[96];
  // Per eight cells, as the attributes: 0xFF while a cell of their row
  // flashes (set for the groups drawn, so a phase turn draws them again).
  uint8_t flashing[96];
  // The flash phase each third was last drawn in.
  uint8_t drawnPhase[4];
  // Per row of cells: whether the mask cache holds its pixels as drawn, or
  // how many draws running changed its colours alone (the game renderer's).
  uint8_t cached[24];
};
static_assert(sizeof(ScreenMarks) <= kScreenMarksSize, "screen marks fit their EWRAM block");
static_assert(offsetof(ScreenMarks, attributes) == (0x5800 - 0x4000) / 8, "attribute marks follow the display marks");

// Something other than the core wrote the screen memory (a loader, a state
// slot) or the tiles may not show it (boot, renderer swap): the next drawn
// frame converts every cell.
TMB_LONG_CALL void screenMemoryChanged();

// A store the core made outside its write path (the interrupt's push).
void noteScreenWrite(uint32_t address);

// One call draws one third (0-2) of the screen: Z80 memory, the
// ColourIndexTable from byte 0 or 128 (flash phase), the renderer target.
using Renderer = void (*)(const uint8_t* memory, const uint8_t* colours, uint32_t* target, uint32_t third);

// The two renderers. On the GBA each is linked to run in the RendererSlot and
// is only callable there, through drawScreen.
void GameScreenRenderer(const uint8_t* memory, const uint8_t* colours, uint32_t* target, uint32_t third);
void PreviewRenderer(const uint8_t* memory, const uint8_t* colours, uint32_t* target, uint32_t third);

// Runs the renderer in the slot over the three thirds, top to bottom.
void drawScreen(uint32_t flashPhase);

// The game renderer's colour words into VRAM (kColourWords): at the boot and
// with the renderer.
TMB_LONG_CALL void writeColourWords();

// Copy a renderer into the RendererSlot and aim it at its tiles.
TMB_LONG_CALL void loadGameScreenRenderer();
TMB_LONG_CALL void loadPreviewRenderer();
uint32_t rendererTarget();

}  // namespace tmb

#endif  // TAMBERLIN_MACHINE_SCREEN_H
