#include "boot/boot.h"

#include "boot/core_entry.h"
#include "boot/display_setup.h"
#include "frontend/cheats.h"
#include "frontend/front_end_state.h"
#include "frontend/game_directory.h"
#include "frontend/game_settings.h"
#include "frontend/menu.h"
#include "frontend/resume.h"
#include "frontend/snapshot_loaders.h"
#include "gba/dma.h"
#include "gba/io.h"
#include "machine/frame_loop.h"
#include "machine/ports.h"
#include "machine/screen.h"
#include "system/globals.h"
#include "system/image_layout.h"
#include "system/memory_map.h"
#include "system/settings.h"

namespace tmb {

namespace {

constexpr uint16_t kFastRomWaitStates = 0x4317;
constexpr uint16_t kIntroSkipKeys = gba::KEY_A | gba::KEY_B | gba::KEY_START;

void zero32(uint32_t from, uint32_t to) {
  volatile uint32_t* p = gba::at<volatile uint32_t>(from);
  for (uint32_t n = (to - from) / 4; n != 0; --n) *p++ = 0;
}

void copyOverlay(const Overlay& o) { gba::dma3Copy32(o.load, o.run, o.size); }

}  // namespace

void clearMemory() {
  zero32(gba::IWRAM_BASE, kIwramClearEnd);
  zero32(gba::VRAM_BASE, gba::VRAM_BASE + gba::VRAM_SIZE);
  // EWRAM survives a restart, but the StatusLine is drawn from the NameBuffer
  // before any game is loaded: it must hold a terminated string.
  zero32(kNameBuffer, kNameBuffer + kNameBufferSize);
  zero32(kCheatState, kCheatState + sizeof(CheatState));
  zero32(kGameSettingsState, kGameSettingsState + sizeof(GameSettingsState));
  zero32(kFrontEndState, kFrontEndState + kFrontEndStateSize);
  zero32(kKeyboardState, kKeyboardState + kKeyboardStateSize);
  zero32(kInputWatch, kInputWatch + kInputWatchSize);
  zero32(kButtonActions, kButtonActions + kButtonActionsSize);  // all zero: no button does anything yet
}

void copyOverlays() {
  const ImageLayout layout = imageLayout();
  gba::dma3Copy32(layout.spectrumRom, kZ80Memory, kSpectrumRomSize);
  gba::dma3Copy32(layout.spectrumRom, kGuardMirror, kGuardMirrorSize);
  copyOverlay(layout.core);
  copyOverlay(layout.tables);
  copyOverlay(layout.normalRenderer);
}

void resetCpuState() {
  GlobalsBlock& g = globals();
  resetButtons();  // the KeyTable answers from the first IN
  // IX to R: zero (so both IFFs read "enabled" and the mode is 0).
  uint8_t* record = reinterpret_cast<uint8_t*>(&g.z80);
  for (uint32_t i = 0; i < kZ80HotBlockOffset; ++i) record[i] = 0;
  Z80StateRecord& z = g.z80;
  z.szpTable = 0;  // the core fills in its table address when it takes over
  z.tStateCounter = kTStatesPerLinePair;
  startLines(g);
  z.memoryBase = kZ80Memory;
  z.A = z.F = z.BC = z.DE = z.HL = z.SP = z.PC = 0;
  z.resume = 0;
}

void startFirstProgram() {
  GlobalsBlock& g = globals();
  // The game the last power-on left goes on, without the intro or the menu.
  if (resumeAtBoot()) {
    drawStatusLine();
    return;
  }
  if (g.showIntro) {
    runSnapshotLoader(0, imageLayout().introSnapshot);
    g.frontEndMode = kModeIntro;
    frontEnd().introCountdown = kIntroFrames;
  } else {
    g.frontEndMode = kModeMenuOpening;
    frontEnd().resumeNote |= kResumeNoteFirstMenu;
    loadCurrentGame();
    drawStatusLine();
  }
}

void introFrame() {
  GlobalsBlock& g = globals();
  FrontEndState& f = frontEnd();
  // A, B or Start cut the intro short; it then ends as it would have anyway.
  const bool skipped = gba::keysHeld(kIntroSkipKeys) != 0;
  if (--f.introCountdown != 0 && !skipped) return;
  f.introCountdown = 0;
  g.frontEndMode = kModeMenuOpening;
  f.resumeNote |= kResumeNoteFirstMenu;
  loadCurrentGame();
  drawStatusLine();
}

void bootMachine() {
  // Cartridge ROM at 3/1 wait states with the prefetch: the loaders, the menu
  // and this boot run from ROM, and every cartridge that carries a GBA
  // program supports these timings.
  gba::setWaitControl(kFastRomWaitStates);
  clearMemory();  // step 2
  setPortSlowPath(0, 0);  // no owner yet: every IN on the fast path
  loadSettings();  // step 3
  startCheck();  // step 4
  copyOverlays();  // step 5
  screenMemoryChanged();  // the tiles were cleared, the screen memory was not
  setUpDisplay();  // step 6
  initMenuStack();
  drawMenuPanel();
  drawStatusLine();
  setUpTimersSoundAndInterrupt();  // step 7
  resetCpuState();  // step 8
  startFirstProgram();  // step 9
}

}  // namespace tmb

extern "C" void tmbBoot() {
  tmb::bootMachine();
  tmb::enterCore();  // step 10
}
