// The GlobalsBlock: 256 bytes at IWRAM 0x03000000, the state the core, its
// assembler stubs and the floors below the front end share: the Z80's
// record, the keys, the frame's sound and pace, the settings and the
// machine. The front end keeps its own (frontend/front_end_state.h), as the
// tape deck does. Saved states keep its first 92 bytes and tests read it by
// offset, so every field offset is checked below; a freed field stays
// reserved rather than moving the others.
#ifndef TAMBERLIN_SYSTEM_GLOBALS_H
#define TAMBERLIN_SYSTEM_GLOBALS_H

#include <stddef.h>
#include <stdint.h>

#include "gba/memory.h"
#include "system/memory_map.h"
#include "z80/z80_state.h"

namespace tmb {

// Six fitting values of the Spectrum screen.
struct ScreenGeometry {
  int16_t xOffset;
  int16_t yOffset;
  int16_t xLength;
  int16_t y1Length;
  int16_t y2Length;
  int16_t y3Length;
};
static_assert(sizeof(ScreenGeometry) == 12, "ScreenGeometry");

// Values of FrontEndMode.
enum : uint8_t {
  kModeRunning = 0,
  kModeMenuOpening = 1,
  kModeMenu = 2,
  kModeMenuClosing = 3,
  kModeSelectorOpening = 4,
  kModeSelector = 5,
  kModeSelectorClosing = 6,
  kModeIntro = 7,
};

// Bits of GlobalsBlock.portSlowPath: who needs INs. Each owner sets and
// clears only its own, through setPortSlowPath (machine/ports.h), which
// also makes portSlowTest from them.
enum : uint8_t {
  kSlowPathTape = 0x01,
  kSlowPathAy = 0x02,
  kSlowPathWatch = 0x04,  // the "Auto" controls count every IN (machine/input_watch.h)
};

struct GlobalsBlock {
  Z80StateRecord z80;               // 0x00
  uint8_t controlMap[10];           // 0x50  A B Select Start Right Left Up Down R L
  uint8_t spare5A[2];               // 0x5A
  uint16_t keyInputSampled;         // 0x5C  KEYINPUT the KeyTable was built from; 0xFFFF: build again
  uint8_t portSlowPath;             // 0x5E  kSlowPath bits: who wants INs to go through portReadSlow
  uint8_t keysForGame;              // 0x5F  the KeyTable holds the buttons (not the front end's "no key")
  uint8_t reserved60[4];            // 0x60  (the front end's state is its own: frontend/front_end_state.h)
  uint8_t frontEndMode;             // 0x64
  uint8_t reserved65[23];           // 0x65
  uint16_t buttonsThisFrame;        // 0x7C  every button seen held since the frame began
  uint16_t buttonsLastFrame;        // 0x7E  the same for the frame before
  uint8_t pauseOnMenu;              // 0x80
  uint8_t throttle;                 // 0x81
  uint8_t debugger;                 // 0x82
  uint8_t disassembler;             // 0x83
  uint8_t frameskip;                // 0x84
  uint8_t rRegisterMode;            // 0x85
  uint8_t renderer;                 // 0x86
  uint8_t drawsSkipped;             // 0x87  draws "Auto" skipped in a row; bit 7: the last frame was late
  uint8_t reserved88[4];            // 0x88
  uint8_t frameCounter;             // 0x8C
  uint8_t drawCounter;              // 0x8D  frames drawn, wrapping
  uint8_t coreSlotCountsR;          // 0x8E  the core in the core slot counts R (z80.rUsed, machine/paging.h)
  uint8_t reserved8F;               // 0x8F
  ScreenGeometry geometry;          // 0x90
  uint8_t blackAndWhite;            // 0x9C
  uint8_t brightness;               // 0x9D
  uint8_t fakeScanlines;            // 0x9E
  uint8_t videoMode;                // 0x9F
  ScreenGeometry customGeometry;    // 0xA0
  uint32_t portSlowTest;            // 0xAC  an IN goes through portReadSlow when (port & low half) == high half
  uint32_t playBuffer;              // 0xB0  SampleBuffer DMA1 plays
  uint32_t writeBuffer;             // 0xB4  SampleBuffer the line end fills
  uint16_t samplePosition;          // 0xB8  LineIndex: the second line of the pair running (odd)
  uint8_t speakerLevel;             // 0xBA
  uint8_t frameTick;                // 0xBB  0xFF once the 50 Hz tick came
  uint8_t audioEnabled;             // 0xBC
  uint8_t firstLineLevel;           // 0xBD  SpeakerLevel at the end of the pair's first line
  uint8_t tapeSound;                // 0xBE  the tape is heard while it plays
  uint8_t tapeFromTheTape;          // 0xBF  "Start" of the Tape menu: 1 loads every tape game from its tape
  uint8_t keyboardRows[8];          // 0xC0  0xFF = no key
  uint8_t kempston;                 // 0xC8
  uint8_t reservedC9[3];            // 0xC9
  uint8_t virtualKeyboardPosition;  // 0xCC
  uint8_t reservedCD[2];            // 0xCD  (the virtual keyboard's state is its own: input/virtual_keyboard.h)
  uint8_t reservedCF;               // 0xCF
  uint32_t pogoSnapshot;            // 0xD0  0 in a standalone image
  uint32_t pogoControlMap;          // 0xD4
  uint8_t pogoType;                 // 0xD8  1 = .Z80, 0 = .SNA
  uint8_t reservedD9[3];            // 0xD9
  uint32_t topBank;                 // 0xDC  the address of a 128's page at 0xC000, less 0xC000 (machine/paging.h)
  uint8_t reservedE0[16];           // 0xE0
  uint8_t machine;                  // 0xF0  kMachine48 / kMachine128 (machine/paging.h)
  uint8_t paging;                   // 0xF1  the last value of port 0x7FFD the 128 took
  uint8_t ayActive;                 // 0xF2  not 0: the sound chip answers its ports
  uint8_t ayOn48;                   // 0xF3  "AY on 48K" of the audio menu
  uint8_t ayStereo;                 // 0xF4  "AY Stereo" of the audio menu: 0 Mono, 1 ABC, 2 ACB
  uint8_t coreSlot;                 // 0xF5  the core in IWRAM's core slot: kSlotFlat or kSlotPaged (machine/paging.h)
  uint8_t coreSlotWanted;           // 0xF6  the core the last frame end chose for it
  uint8_t pagedCore;                // 0xF7  1: the core with the page at 0xC000 paged runs (machine/paging.h)
  uint8_t coreRunning;              // 0xF8  the core running now (pagedCore's value when it was entered)
  uint8_t residentPage;             // 0xF9  the 128's page in the view at 0xC000
  uint8_t resume;                   // 0xFA  "Resume" of the emulation menu (frontend/resume.h)
  uint8_t showIntro;                // 0xFB
  uint8_t reservedFC[4];            // 0xFC
};

#define TMB_GLOBAL_AT(field, offset) \
  static_assert(offsetof(GlobalsBlock, field) == (offset), "GlobalsBlock." #field)
TMB_GLOBAL_AT(z80, 0x00);
TMB_GLOBAL_AT(controlMap, 0x50);
TMB_GLOBAL_AT(spare5A, 0x5A);
TMB_GLOBAL_AT(keyInputSampled, 0x5C);
TMB_GLOBAL_AT(portSlowPath, 0x5E);
TMB_GLOBAL_AT(keysForGame, 0x5F);
TMB_GLOBAL_AT(frontEndMode, 0x64);
TMB_GLOBAL_AT(buttonsThisFrame, 0x7C);
TMB_GLOBAL_AT(buttonsLastFrame, 0x7E);
TMB_GLOBAL_AT(pauseOnMenu, 0x80);
TMB_GLOBAL_AT(throttle, 0x81);
TMB_GLOBAL_AT(debugger, 0x82);
TMB_GLOBAL_AT(disassembler, 0x83);
TMB_GLOBAL_AT(frameskip, 0x84);
TMB_GLOBAL_AT(rRegisterMode, 0x85);
TMB_GLOBAL_AT(renderer, 0x86);
TMB_GLOBAL_AT(drawsSkipped, 0x87);
TMB_GLOBAL_AT(frameCounter, 0x8C);
TMB_GLOBAL_AT(drawCounter, 0x8D);
TMB_GLOBAL_AT(geometry, 0x90);
TMB_GLOBAL_AT(blackAndWhite, 0x9C);
TMB_GLOBAL_AT(brightness, 0x9D);
TMB_GLOBAL_AT(fakeScanlines, 0x9E);
TMB_GLOBAL_AT(videoMode, 0x9F);
TMB_GLOBAL_AT(customGeometry, 0xA0);
TMB_GLOBAL_AT(portSlowTest, 0xAC);
TMB_GLOBAL_AT(playBuffer, 0xB0);
TMB_GLOBAL_AT(writeBuffer, 0xB4);
TMB_GLOBAL_AT(samplePosition, 0xB8);
TMB_GLOBAL_AT(speakerLevel, 0xBA);
TMB_GLOBAL_AT(frameTick, 0xBB);
TMB_GLOBAL_AT(audioEnabled, 0xBC);
TMB_GLOBAL_AT(firstLineLevel, 0xBD);
TMB_GLOBAL_AT(tapeSound, 0xBE);
TMB_GLOBAL_AT(tapeFromTheTape, 0xBF);
TMB_GLOBAL_AT(keyboardRows, 0xC0);
TMB_GLOBAL_AT(kempston, 0xC8);
TMB_GLOBAL_AT(virtualKeyboardPosition, 0xCC);
TMB_GLOBAL_AT(machine, 0xF0);
TMB_GLOBAL_AT(paging, 0xF1);
TMB_GLOBAL_AT(ayActive, 0xF2);
TMB_GLOBAL_AT(ayOn48, 0xF3);
TMB_GLOBAL_AT(coreSlotCountsR, 0x8E);
TMB_GLOBAL_AT(coreSlot, 0xF5);
TMB_GLOBAL_AT(coreSlotWanted, 0xF6);
TMB_GLOBAL_AT(pagedCore, 0xF7);
TMB_GLOBAL_AT(pogoSnapshot, 0xD0);
TMB_GLOBAL_AT(pogoControlMap, 0xD4);
TMB_GLOBAL_AT(pogoType, 0xD8);
TMB_GLOBAL_AT(topBank, 0xDC);
TMB_GLOBAL_AT(showIntro, 0xFB);
#undef TMB_GLOBAL_AT
static_assert(sizeof(GlobalsBlock) == kGlobalsBlockSize, "GlobalsBlock is 256 bytes");

inline GlobalsBlock& globals() { return *gba::at<GlobalsBlock>(kGlobalsBlock); }

// Byte of the block the interrupt or the hardware may change behind the compiler's back.
inline volatile uint8_t& volatileByte(uint8_t& field) { return *const_cast<volatile uint8_t*>(&field); }

}  // namespace tmb

#endif  // TAMBERLIN_SYSTEM_GLOBALS_H
