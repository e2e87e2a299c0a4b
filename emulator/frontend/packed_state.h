// A Spectrum 128's SavedState: its eight RAM pages packed (system/state_pack.h)
// behind the parts a 48K state has. Its 128 KB of pages do not fit a slot as
// they are; packed, a game's state takes a few to some tens of KB. Written
// and read one byte at a time, so it may lie in SRAM or EWRAM.
//
//   0    signature "Tamberlin128" (a 48K state's "Tamberlin!!!" tells them apart)
//   12   the game's name and its NUL (32)          as in a 48K state
//   44   the kept globals (92)                     as in a 48K state
//   136  machine, port 0x7FFD, the sound chip's selected register, and the
//        place's own number (PackedPlace), so a state is never taken for
//        one of another place that may begin at the same address
//   140  the sound chip's registers 0-15
//   156  the tape part (64)
//   220  each page's packed size, 2 bytes each, page 0 first
//   236  the state's size (4)
//   240  checksum of every byte but these four (4)
//   244  the packed pages, page 0 first
//   size - 4: the state's size again, so a state packed against the top of a
//             region is found from its end
// Numbers are little-endian.
#ifndef TAMBERLIN_FRONTEND_PACKED_STATE_H
#define TAMBERLIN_FRONTEND_PACKED_STATE_H

#include <stdint.h>

namespace tmb {

constexpr char kPackedSignature[] = "Tamberlin128";
constexpr uint32_t kPackedNameOffset = 12;
constexpr uint32_t kPackedGlobalsOffset = 44;
constexpr uint32_t kPackedMachineOffset = 136;
constexpr uint32_t kPackedAyOffset = 140;
constexpr uint32_t kPackedTapeOffset = 156;
constexpr uint32_t kPackedPageSizesOffset = 220;
constexpr uint32_t kPackedSizeOffset = 236;
constexpr uint32_t kPackedChecksumOffset = 240;
constexpr uint32_t kPackedPagesOffset = 244;
constexpr uint32_t kPackedTrailerSize = 4;
constexpr uint32_t kPackedPageCount = 8;

// Which place a state was packed for.
enum PackedPlace : uint8_t {
  kPackedInSram = 0,
  kPackedInSlot1 = 1,
  kPackedInSlot2 = 2,
  kPackedInBackup = 3,
  kPackedInTape = 4,  // behind a tape image: the state the builder reached by loading it
};

// Packs the running 128's pages, machine and sound chip into the state at
// `at`, which may take `capacity` bytes; with `at` 0 it only measures.
// Returns the state's size, or 0 when it does not fit (then only bytes
// within the capacity were written, and none of the header). The name, the
// kept globals and the tape part are the caller's; sealPackedState last.
uint32_t packPages(uint32_t at, uint32_t capacity, PackedPlace place);
// The signature and the checksum, once every other byte is in place.
void sealPackedState(uint32_t at, uint32_t size);

// Whether the bytes at `at` begin with a 128 state's signature, whatever follows.
bool packedSignatureAt(uint32_t at);
// The size of the state for `place` at `at` when its header holds together
// and it ends by `limit`; else 0. Cheap: reads the header and the trailer.
uint32_t packedStateSize(uint32_t at, uint32_t limit, PackedPlace place);
// The size of a state that ends at `end` exactly (by its trailer), else 0.
uint32_t packedStateSizeBelow(uint32_t end, uint32_t floor, PackedPlace place);
// The whole check: header, checksum and every page's packed form.
bool packedStateIntact(uint32_t at, uint32_t limit, PackedPlace place);

// Switches to the 128 with the state's paging and sound chip and unpacks
// the pages; only after packedStateIntact.
void unpackPages(uint32_t at);

}  // namespace tmb

#endif  // TAMBERLIN_FRONTEND_PACKED_STATE_H
