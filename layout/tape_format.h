// The .TAP and .TZX formats as both programs read them: the TZX signature,
// the ROM's timings that a .TAP block and a TZX standard speed block play at,
// the heads of the TZX blocks that make a signal from fixed fields (standard
// and turbo speed data, pure tone, pure data, direct recording) read into a
// tape image's record (layout/tape_image.h), and the machine a hardware block
// names. The builder's checked reader and the emulator's reader of a raw tape
// (started by Pogoshell) take these blocks the same way; each checks lengths
// against its own input before it hands a head over.
#ifndef TAMBERLIN_LAYOUT_TAPE_FORMAT_H
#define TAMBERLIN_LAYOUT_TAPE_FORMAT_H

#include <stdint.h>

#include "layout/tape_image.h"

namespace tmb {

constexpr uint8_t kTzxSignature[8] = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A};
constexpr uint32_t kTzxHeaderSize = 10;  // the signature, then the major and minor version

inline bool hasTzxSignature(const uint8_t* p) {
  for (uint32_t i = 0; i < sizeof kTzxSignature; ++i) {
    if (p[i] != kTzxSignature[i]) return false;
  }
  return true;
}

constexpr uint16_t kTapPauseMs = 1000;  // after each .TAP block, as the ROM's SAVE leaves

// Whether a TZX block makes its signal from fixed fields (and data).
inline bool isTzxSignalBlock(uint8_t id) {
  return id == 0x10 || id == 0x11 || id == 0x12 || id == 0x14 || id == 0x15;
}
// Such a block's head: its bytes after the ID. Then its data, whose length the head gives.
uint32_t tzxSignalHeadSize(uint8_t id);
uint32_t tzxSignalDataSize(uint8_t id, const uint8_t* head);
// The block's record, all but dataOffset; `data` is its data (tzxSignalDataSize bytes).
TapeBlockRecord tzxSignalRecord(uint8_t id, const uint8_t* head, const uint8_t* data);

// A .TAP block's record, all but dataOffset: the ROM's timings, a pause of kTapPauseMs.
TapeBlockRecord tapBlockRecord(const uint8_t* data, uint32_t length);

// The machine a hardware block's (0x33) entries of 3 bytes name (TapeMachine):
// computers (type 0) 0-2 are the 16K and 48K models, the rest the 128 and
// later ones; an entry that says the tape does not run there (3) does not
// count, and a tape that runs on a 48K is a 48K one. kTapeMachineUnknown when
// they name none.
uint8_t tzxHardwareMachine(const uint8_t* entries, uint32_t count);

}  // namespace tmb

#endif  // TAMBERLIN_LAYOUT_TAPE_FORMAT_H
