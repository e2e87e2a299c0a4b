// The builder's load of a tape game, on the host: the cartridge's own machine
// (the same sources as the GBA's, on the hardware layer's host twin) starts
// the game as the cartridge does (reset, LOAD "" typed, the tape played)
// and runs until the tape stops, as the deck's auto-stop decides. What it
// reached then is a SavedState the cartridge starts the game from at once
// (layout/tape_image.h). Host only; one load at a time (the twin is one).
#ifndef TAMBERLIN_PRELOAD_TAPE_PRELOAD_H
#define TAMBERLIN_PRELOAD_TAPE_PRELOAD_H

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <vector>

namespace tmb::preload {

struct Request {
  const uint8_t* image = nullptr;  // the emulator image, as the cartridge begins
  size_t imageSize = 0;
  const uint8_t* tape = nullptr;  // the tape image (layout/tape_image.h) without a loaded state
  size_t tapeSize = 0;
  uint32_t tapeOffset = 0;  // where it will lie, from the image end (its RomEntry's offset)
  bool on128 = false;       // the machine: a Spectrum 128, else a 48K
  // Now and then while the tape plays: the tape time played so far.
  std::function<void(uint32_t tapeMs)> progress;
};

enum class Ending : uint8_t {
  kTapeEnd,      // the tape ran to its end
  kStopBlock,    // a stop block stopped it
  kNotReading,   // the program stopped reading it
  kNeverPlayed,  // the program never read it
  kTimeLimit,    // still playing after the longest run
  kNoImage,      // the emulator image carries no ROMs record, or the tape is no tape image
};

struct Outcome {
  Ending ending = Ending::kNoImage;
  bool loaded = false;       // the state starts the game at once
  uint32_t blockCount = 0;   // blocks of the tape
  uint32_t firstBlock = 0;   // blocks read, 1-based, first and last (0: none)
  uint32_t lastBlock = 0;
  uint32_t frames = 0;       // Spectrum frames run, from the reset to the end of the load
  uint32_t tapeMs = 0;       // time the deck played until it stopped (the ROM trap's blocks take none)
  uint32_t readingMs = 0;    // the tape's own time from its start through lastBlock
  bool stillReading = false;   // the tape ended (or stopped) while the program still read it
  bool wrote128Ports = false;  // a 48K's program wrote to the 128's paging port or sound chip
  std::vector<uint8_t> state;  // the SavedState, when loaded
};

Outcome loadTape(const Request& request);

// Runs the machine on from where it stands until a frame end's runOn() says
// stop; the caller's registers survive the core (tests call it after
// loadTape).
void runMachine(bool (*runOn)());

}  // namespace tmb::preload

#endif  // TAMBERLIN_PRELOAD_TAPE_PRELOAD_H
