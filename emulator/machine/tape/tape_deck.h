// The tape deck of a tape game: which tape is in it, whether it plays, the
// EAR level and the time to its next edge, and the LOAD "" typed at the
// start. One fixed block in EWRAM; a SavedState keeps the part that says
// where the tape stands (tapeDeckSave / tapeDeckLoad).
//
// Time: untilEdge counts T-states from the start of the current frame (320
// lines of 218), so an IN finds its own T-state from the line index and the
// core's counter; the frame end moves the signal to the frame's end and the
// origin on by a frame. The line end is not involved: a tape costs nothing
// until a program reads port 0xFE.
#ifndef TAMBERLIN_MACHINE_TAPE_DECK_H
#define TAMBERLIN_MACHINE_TAPE_DECK_H

#include <stdint.h>

#include "gba/attributes.h"
#include "gba/memory.h"
#include "layout/tape_signal.h"
#include "system/memory_map.h"
#include "z80/z80_state.h"

namespace tmb {

constexpr uint32_t kTapeDeck = kTapeDeckState;  // IWRAM, below the stack
constexpr uint32_t kTapeDeckSize = kTapeDeckStateSize;

// The tape stops by itself after this many frames in a row without loading.
constexpr uint32_t kTapeIdleStopFrames = 100;

// EAR as bit 6 of a port 0xFE read.
constexpr uint8_t kEarBit = 0x40;
// Typing has finished (before that, typing is the key's step times two, plus
// one while the key is held: machine/tape/load_typing.cpp).
constexpr uint8_t kTypingDone = 0xFF;

struct TapeDeck {
  uint32_t image;           // 0x00  GBA address of the tape image; 0: not a tape game
  uint8_t playing;          // 0x04
  uint8_t ear;              // 0x05  kEarBit while the signal is high, else 0
  uint8_t typing;           // 0x06  where the LOAD "" typing stands, or kTypingDone
  uint8_t sound;            // 0x07  the tape is heard (Audio Menu)
  uint16_t idleFrames;      // 0x08  frames in a row without loading activity
  uint16_t readsThisFrame;  // 0x0A  port 0xFE reads in this frame
  int32_t untilEdge;        // 0x0C  T-states from the frame's start to the next edge
  uint8_t typedRows[2];     // 0x10  half-row of each key typed now
  uint8_t typedBits[2];     // 0x12  its bit in that half-row; 0: no key
  uint8_t trapped;          // 0x14  the ROM loader asked for a block this frame
  uint8_t romPatched;       // 0x15
  uint8_t covered[2];       // 0x16  the ROM's two bytes under the trap
  uint8_t atEnd;            // 0x18  the tape has run to its end
  uint8_t menuPage;         // 0x19  the Tape menu's page of blocks
  uint16_t soundLine;       // 0x1A  the frame's first line whose sample lacks the tape
  uint8_t letterEntry;      // 0x1C  the ROM takes LOAD letter by letter
  uint8_t stopPending;      // 0x1D  the tape stops at the next edge's time
  uint8_t typingWait;       // 0x1E  frames the typing has waited for the ROM at this key
  uint8_t typingTries;      // 0x1F  times J has been typed
  TapeCursor cursor;        // 0x20  where the signal stands
  struct {                  // 0x44  the cursor's block, when it is a data block
    uint32_t block;         //       its index + 1; 0: not looked at yet
    uint32_t data;          //       GBA address of its bytes
    uint32_t pilots;        //       pilot pulses (0 without a pilot)
    uint32_t bitEdges;      //       two per bit
    uint16_t pilot, zero, one;
    uint8_t isData;
    uint8_t reserved;
  } fast;
  uint8_t lastFrameLoading;  // 0x5C  the frame that ended last was a loading frame
  uint8_t reserved5D[3];     // 0x5D
  // 0x60  just after an IN found this frame to be in no edge loop the accelerator knows,
  // as the core's PC pointer (a GBA address): the port read stub does not ask again there
  // until the frame ends (edge_loop.h).
  uint32_t noEdgeLoopAt;
  // 0x64  the game's first tape (layout/tape_image.h: its further tapes follow it); the one in
  // the deck (`image`) may be a further one. 0: not a tape game.
  uint32_t firstImage;
  // 0x68  just after the IN whose next read finds the edge the accelerator's
  // last turns stopped short of: that read leaves the loop, and the port read
  // stub lets it be (once) without asking again (edge_loop.h).
  uint32_t leavesAt;
  // 0x6C  the SA-BYTES trap (rom_save_trap.h) is in the ROM copy, over LD HL,nn: nn's low
  // byte. Kept, as the LD-BYTES trap's, while tapes come and go.
  uint8_t savePatched;
  uint8_t saveCoveredLow;
};
static_assert(__builtin_offsetof(TapeDeck, noEdgeLoopAt) == 0x60, "the stub's offset");
static_assert(__builtin_offsetof(TapeDeck, firstImage) == 0x64, "the deck's first tape");
static_assert(__builtin_offsetof(TapeDeck, leavesAt) == 0x68, "the stub's offset");
static_assert(sizeof(TapeDeck) <= kTapeDeckSize, "TapeDeck fits its block");

inline TapeDeck& tapeDeck() { return *gba::at<TapeDeck>(kTapeDeck); }

// A tape game's start: the tape at its first block, stopped, LOAD "" to be
// typed once the ROM is up (syncRomTrap puts the trap in place).
void tapeInsert(uint32_t image);
// Its first tape is `image`; tapeSwap puts in another of the game's tapes.
// Any other game: no tape (syncRomTrap restores the ROM).
void tapeEject();
// The deck owns the LD-BYTES trap: the ROM copy carries it while the deck
// holds a tape (when the ROM has the standard loader there), and is as it
// came otherwise. After a game, a state or a tape has come in or gone; a
// 128's switches of ROM are followed at each frame end. The SA-BYTES trap is
// in the ROM copy whenever the ROM has the standard routine there, with a
// tape or without.
void syncRomTrap();
// A 128 has just paged its 48K ROM in, as it came: the SA-BYTES trap goes
// back over it at once (a SAVE of 128 BASIC calls SA-BYTES right after the
// switch, and no later call would bring the block back).
void tapeRomPagedIn();
// The trap is in the ROM copy over these two bytes of LD-BYTES.
void tapeCover(const uint8_t covered[2]);
// The ROM's delay before each edge (LD-EDGE-1's LD A,16h / DEC A / JR NZ at
// 0x05E7) taken at once while a tape game runs: ED kZ80EdgeDelayOpcode over
// its LD A,16h when the ROM copy holds those bytes (`on`), or those bytes
// put back (z80_core.h, EdgeDelay).
void tapePatchEdgeDelay(bool on);

// The game's tapes (layout/tape_image.h): how many it has (1 without further
// tapes, 0 without a tape), the address of its tape k (0-based; 0 where the
// cartridge lacks it) and which of them is in the deck. Only a tape on the
// cartridge has further tapes.
uint32_t tapeGameTapes();
uint32_t tapeOfGame(uint32_t k);
uint32_t tapeInDeck();
// The game's tape k in the deck at its start, stopped; the LOAD "" is not typed
// again. Nothing happens for a tape the game lacks.
void tapeSwap(uint32_t k);

void tapePlay();
void tapeStop();
// To block k (0 = rewind); playing or not as before.
void tapeSeek(uint32_t block);

constexpr int32_t kTStatesPerFrame = 320 * kTStatesPerLine;

// The signal's edges up to `elapsed` T-states into the frame: the usual ones
// in IWRAM, the rest by tapeAdvanceSlow (in ROM).
TMB_LONG_CALL void tapeAdvanceTo(int32_t elapsed);
TMB_LONG_CALL void tapeAdvanceSlow(int32_t elapsed);

// An even port read of a tape game on line `line`, `counter` T-states before
// that line's end (the core's counter at the IN): `keys` as the keyboard
// answers, bit 6 following the tape while it plays (and as without a tape
// while it does not). Only an edge that has passed leaves IWRAM.
inline uint8_t tapeEarAt(uint32_t line, int32_t counter, uint8_t keys) {
  TapeDeck& d = tapeDeck();
  ++d.readsThisFrame;
  if (!d.playing) return keys;
  const int32_t elapsed = static_cast<int32_t>(line + 1) * kTStatesPerLine - counter;
  if (d.untilEdge <= elapsed) tapeAdvanceTo(elapsed);
  return static_cast<uint8_t>((keys & ~kEarBit) | d.ear);
}
// Called by the frame end first, once per frame: the signal to the frame's
// end with its sound, typing, play and stop by themselves.
TMB_LONG_CALL void tapeFrameEnd();
// While the tape plays the emulation runs unpaced and draws less often.
inline bool tapeRunsFast() { return tapeDeck().playing != 0; }

// The core's ED trap met (Z80Exit::kTrap), with the registers parked:
// at LD-BYTES of a tape game the instant load (rom_load_trap.h), at SA-BYTES
// the block handed to the front end (rom_save_trap.h), anywhere else the
// opcode's two-byte no-op.
TMB_LONG_CALL void tapeTrap();


// The part of a SavedState that keeps the tape: 64 bytes behind the RAM.
// The tape is named by its place behind the image (`imageEnd`).
constexpr uint32_t kTapeStateSize = 64;
void tapeDeckSave(uint8_t out[kTapeStateSize], uint32_t imageEnd);
// A state without a tape (or whose tape is not on this cartridge) ejects it.
void tapeDeckLoad(const uint8_t in[kTapeStateSize], uint32_t imageEnd);

}  // namespace tmb

#endif  // TAMBERLIN_MACHINE_TAPE_DECK_H
