// The .SNA and .Z80 snapshot formats as both programs read them: their sizes,
// the .Z80's run-length coding and the machine its header names. The builder
// checks a file with these before it goes onto a cartridge; the emulator
// loads it with the same decoder, so the two never read one file two ways.
//
// .Z80 runs: ED ED n v stands for n bytes v; any other byte, a lone ED
// included, stands for itself, and so does the byte after a lone ED. ED ED 00
// ends the data (a version 1 file ends 00 ED ED 00).
#ifndef TAMBERLIN_LAYOUT_SNAPSHOT_FORMAT_H
#define TAMBERLIN_LAYOUT_SNAPSHOT_FORMAT_H

#include <stdint.h>

namespace tmb {

constexpr uint32_t kRamPageSize = 16384;
constexpr uint32_t kSnaHeaderSize = 27;
constexpr uint32_t kSnaFileSize = kSnaHeaderSize + 3 * kRamPageSize;  // a 48K .SNA: 49,179
constexpr uint32_t kSna128Size = 131103;      // a 128's: the page at 0xC000 is not 2 or 5
constexpr uint32_t kSna128LongSize = 147487;  // it is: that page is stored twice

constexpr uint32_t kZ80HeaderSize = 30;
// A version 1 stream is read from at most this many bytes (its length is not stored).
constexpr uint32_t kZ80Version1Input = 65535;
// A version 3 block of this length holds 16,384 bytes stored as they are.
constexpr uint32_t kZ80RawBlockLength = 0xFFFF;

// How a run of .Z80 data ended.
enum Z80RunsEnd : uint8_t {
  kZ80RunsInputEnd = 0,  // every input byte was taken
  kZ80RunsEndMark,       // at ED ED 00 (counted in `read`)
  kZ80RunsCut,           // the input ends inside ED ED or ED ED n: that run is not taken
};

struct Z80Runs {
  uint32_t read;     // input bytes taken
  uint32_t written;  // bytes the data stands for, those past the output included
  uint8_t end;       // Z80RunsEnd
};

// Expands the run-coded bytes [in, in + inSize) into out[0, outSize). Bytes
// the data stands for past outSize are counted, never written (out may be
// null with outSize 0 to count only); nothing is read outside the input.
Z80Runs expandZ80Runs(const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize);

// The machine a .Z80 of version 2 or 3 names by its hardware mode (byte 34),
// the header's version (its extra header is not 23 bytes long: version 3) and
// bit 7 of byte 37 (a 48K turned 16K, a 128 turned +2, a +3 turned +2A).
enum Z80Machine : uint8_t { kZ80Machine16K, kZ80Machine48K, kZ80Machine128K, kZ80MachineOther };
struct Z80Hardware {
  Z80Machine machine;
  const char* name;  // for messages: "Spectrum +3", "Pentagon 128"
};
Z80Hardware z80Hardware(uint8_t mode, bool version3, bool modified);

// Whether a .Z80 of version 2 or 3 (the word at 30, its extra header's
// length; byte 34, its hardware mode) is one of a Spectrum 128 or +2.
inline bool isZ80Mode128(uint32_t extraLength, uint8_t mode) {
  return z80Hardware(mode, extraLength != 23, false).machine == kZ80Machine128K;
}

}  // namespace tmb

#endif  // TAMBERLIN_LAYOUT_SNAPSHOT_FORMAT_H
