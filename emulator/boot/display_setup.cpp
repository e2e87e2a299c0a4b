#include "boot/display_setup.h"

#include "data/menu_art.h"
#include "gba/io.h"
#include "input/virtual_keyboard.h"
#include "machine/machine_tables.h"
#include "machine/screen.h"
#include "machine/sound.h"
#include "machine/video.h"
#include "system/globals.h"
#include "system/memory_map.h"

namespace tmb {

using namespace gba;

namespace {

// Video memory takes no byte writes: copy in halfwords.
void copy16(const void* src, uint32_t dst, uint32_t count) {
  const uint16_t* s = static_cast<const uint16_t*>(src);
  volatile uint16_t* d = at<volatile uint16_t>(dst);
  for (uint32_t i = 0; i < count; ++i) d[i] = s[i];
}

void fill16(uint16_t value, uint32_t dst, uint32_t count) {
  volatile uint16_t* d = at<volatile uint16_t>(dst);
  for (uint32_t i = 0; i < count; ++i) d[i] = value;
}

constexpr uint32_t kSpectrumPaletteColours = sizeof SpectrumPalettes / sizeof SpectrumPalettes[0];
static_assert(PALETTE_OBJ + 2 * kSpectrumPaletteColours <= tmb::kKeyTable, "the sprites' colours end before the key table");
constexpr uint16_t kScanlineEntry = 0x203F;      // tile 63, palette 2
constexpr uint16_t kHiddenSpriteAttr0 = 0x0200;  // switched off: OBJ tiles 768-1023 hold the mask cache
constexpr uint16_t kHiddenSpriteAttr2 = 0x0FFF;  // last tile, priority 3, bank 0
constexpr uint32_t kSprites = 128;

constexpr uint16_t kBg0Menu = 0x9A00;             // map 0xD000, 64x32
constexpr uint16_t kBg1StatusLine = 0x5C00;       // map 0xE000
constexpr uint16_t kBg2PreviewPanel = 0x1800;     // map 0xC000
constexpr uint16_t kBg2VirtualKeyboard = 0x1700;  // map 0xB800
constexpr uint16_t kBg3Scanlines = 0x1900;        // map 0xC800

}  // namespace

void setUpDisplay() {
  GlobalsBlock& g = globals();
  copy16(SpectrumPalettes, PALETTE_OBJ, kSpectrumPaletteColours);
  copy16(kMenuPalette, PALETTE_BG, kMenuPaletteColours);
  // Bank 5 is the virtual keyboard's selected key, outside the menu's colours.
  copy16(kHighlightColours, PALETTE_BG + kHighlightPalette * 32, sizeof kHighlightColours / 2);
  // Banks 8-13 again, for the game selector's preview.
  copy16(SpectrumPalettes, PALETTE_BG + 8 * 32, kSpectrumPaletteColours);
  copy16(kMenuTiles, kMenuTileBase, kMenuTileBytes / 2);
  copy16(kMenuPanelMap, tmb::kMenuPanelMapBase, kMenuPanelMapEntries);
  copy16(kStatusLineMap, tmb::kStatusLineMapBase, kStatusLineMapEntries);
  copy16(kPreviewPanelMap, tmb::kPreviewPanelMapBase, kPreviewPanelMapEntries);
  copy16(kVirtualKeyboardMap, tmb::kVirtualKeyboardMapBase, kVirtualKeyboardMapEntries);
  fill16(kScanlineEntry, kScanlineMap, 1024);
  writeColourWords();

  volatile uint16_t* oam = at<volatile uint16_t>(OAM_BASE);
  for (uint32_t i = 0; i < kSprites; ++i) {
    oam[i * 4] = kHiddenSpriteAttr0;
    oam[i * 4 + 2] = kHiddenSpriteAttr2;
  }
  applyVideoMode();

  bool keyboard = g.virtualKeyboardPosition != 0;
  uint16_t dispcnt = DISPCNT_MODE0 | DISPCNT_BG0 | DISPCNT_BG1 | DISPCNT_OBJ | DISPCNT_WIN0;
  if (keyboard) dispcnt |= DISPCNT_BG2;
  setDisplayControl(dispcnt);
  setLayerControl(0, kBg0Menu);
  setLayerControl(1, kBg1StatusLine);
  setLayerControl(2, keyboard ? kBg2VirtualKeyboard : kBg2PreviewPanel);
  setLayerControl(3, kBg3Scanlines);
  setLayerScrollY(0, 160);  // menu panel below the screen
  setLayerScrollX(0, 16);
  setLayerScrollX(1, 0xFF3F);  // status line off to the side
  setLayerScrollX(2, 160);
  setBlend(0x1048, 0x0B00);  // BG3 blended over the sprites
  setWindowLayers(0x3F, 0x3B);
  setWindow0Horizontal(0x00FF);
  if (g.fakeScanlines) showLayers(DISPCNT_BG3);
}

void setUpTimersSoundAndInterrupt() {
  GlobalsBlock& g = globals();
  startTimer0(static_cast<uint16_t>(0x10000 - kSampleTimerCycles), TM_ENABLE);
  startTimer1(0xFEC0, TM_ENABLE | TM_IRQ | TM_CASCADE);  // 320 samples: 50.03 frames per second

  g.playBuffer = kSampleBuffer0;
  g.writeBuffer = kSampleBuffer1;
  startSoundDma(kSampleBuffer0);

  // The master enable goes first: while it is off the hardware ignores writes
  // to SOUNDCNT_L.
  setSoundMaster(static_cast<uint16_t>(g.audioEnabled * SOUNDCNT_X_ENABLE));
  setSoundMixing(0x0077, 0xCB0E);  // FIFO A on both sides from timer 0, reset

  *at<volatile uint32_t>(BIOS_IRQ_VECTOR) = frameTickInterruptAddress();
  enableInterrupts(IRQ_TIMER1);
}

}  // namespace tmb
