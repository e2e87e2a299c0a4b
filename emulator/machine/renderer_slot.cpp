// The RendererSlot: one renderer at a time runs from the same IWRAM address.
// On the host both are ordinary functions and the slot is a pointer.
#include "machine/gba_pointer.h"
#include "machine/machine_tables.h"
#include "machine/paging.h"
#include "machine/screen.h"
#include "system/globals.h"
#include "system/memory_map.h"

#if !defined(TMB_HOST)
#include "gba/dma.h"
#include "system/image_layout.h"
extern "C" char __renderer_slot[];
#endif

namespace tmb {

namespace {

// Where the renderer in the slot writes. Initialised data, so it is right
// from the boot's overlay copy on, when the game renderer is in the slot.
TMB_IWRAM_DATA uint32_t g_target = kGameScreenTarget;

#if defined(TMB_HOST)
Renderer g_slot = GameScreenRenderer;
Renderer slotRenderer() { return g_slot; }
#else
Renderer slotRenderer() { return reinterpret_cast<Renderer>(__renderer_slot); }
#endif

}  // namespace

void drawScreen(uint32_t flashPhase) {
  const uint32_t base = globals().machine == kMachine128 ? shownScreenBase() : kZ80Memory;
  const uint8_t* memory = block<const uint8_t>(base, kScreenEnd);
  const uint8_t* colours = ColourIndexTable + (flashPhase ? kColourFlashOffset : 0);
  const uint32_t tiles = g_target == kGameScreenTarget ? kGameScreenTiles : kPreviewTiles;
  uint32_t* target = block<uint32_t>(g_target, tiles * kTileBytes);
  const Renderer render = slotRenderer();
  for (uint32_t third = 0; third < 3; ++third) render(memory, colours, target, third);
}

void writeColourWords() {
  uint32_t* words = block<uint32_t>(kColourWords, sizeof ColourWordTable);
  for (uint32_t i = 0; i < sizeof ColourWordTable / 4; ++i) words[i] = ColourWordTable[i];
}

void loadGameScreenRenderer() {
  writeColourWords();
#if defined(TMB_HOST)
  g_slot = GameScreenRenderer;
#else
  const Overlay o = imageLayout().normalRenderer;
  gba::dma3Copy32(o.load, o.run, o.size);
#endif
  g_target = kGameScreenTarget;
  // The tiles were left alone while the other renderer ran, but the game ran on.
  screenMemoryChanged();
}

void loadPreviewRenderer() {
#if defined(TMB_HOST)
  g_slot = PreviewRenderer;
#else
  const Overlay o = imageLayout().previewRenderer;
  gba::dma3Copy32(o.load, o.run, o.size);
#endif
  g_target = kPreviewTarget;
}

uint32_t rendererTarget() { return g_target; }

void screenMemoryChanged() {
  // Display and attribute marks, a word at a time.
  constexpr uint32_t kMarkWords = offsetof(ScreenMarks, flashing) / 4;
  uint32_t* marks = block<uint32_t>(kScreenMarks, sizeof(ScreenMarks));
  for (uint32_t i = 0; i < kMarkWords; ++i) marks[i] = kMarkWritten * 0x01010101u;
}

void noteScreenWrite(uint32_t address) {  // the core marks its own writes: this is for the rest
  if (address < 0x4000 || address >= kScreenEnd) return;
  uint8_t* marks = block<uint8_t>(kScreenMarks, sizeof(ScreenMarks));
  marks[(address - 0x4000) >> 3] = kMarkWritten;
}

}  // namespace tmb
