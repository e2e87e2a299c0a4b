// Any bytes as a game's tapes on the cartridge: the first image's header (byte 7, length, loaded
// and loadedLength) and what lies behind it, where further images may or may not start. The deck
// names only tapes that lie on the cartridge and start as a tape image, as many as byte 7 counts
// at most; a swap puts in one of those or nothing; a state's tape part with any distance from the
// first tape names a first tape only when that one leads to the tape that is in.
// Bytes: 0 the header's byte 7, 1-12 its words at 20, 24 and 28, 13-16 the state's distance,
// 17 the tape to swap to; the rest lies behind the first image's header.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cartridge_twin.h"
#include "frontend/tape_game.h"
#include "gba/host/host_twin.h"
#include "layout/tape_image.h"
#include "machine/tape/tape_deck.h"
#include "system/globals.h"
#include "system/image_layout.h"

namespace {

constexpr uint32_t kTapeAt = 0x9000;  // in the cartridge, behind the ROMs
constexpr size_t kRoom = 0x4000;       // the bytes behind it the fuzzer fills

bool onCartridgeAsATape(uint32_t address) {
  if (address < gba::ROM_BASE || address - gba::ROM_BASE > gba::ROM_SIZE - sizeof(tmb::TapeImageHeader)) return false;
  return tmb::isTapeImage(gba::host::regions().rom.data() + (address - gba::ROM_BASE));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  startCartridgeTwin();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tmb;
  if (size < 18) return 0;
  uint8_t* tape = gba::host::regions().rom.data() + kTapeAt;
  const size_t behind = size - 18 < kRoom ? size - 18 : kRoom;
  std::memset(tape, 0xFF, 32 + kRoom);
  // A tape image of no blocks, with the fuzzer's counts and offsets.
  std::memset(tape, 0, 32);
  std::memcpy(tape, kTapeMagic, 4);
  tape[4] = kTapeVersion;
  tape[7] = data[0];
  std::memcpy(tape + 20, data + 1, 12);
  tape[12] = 32;
  std::memcpy(tape + 32, data + 18, behind);

  std::memset(&globals(), 0, sizeof(GlobalsBlock));
  ejectTape();
  const uint32_t first = gba::ROM_BASE + kTapeAt;
  tapeInsert(first);
  const uint32_t tapes = tapeGameTapes();
  if (tapes < 1 || tapes > 1u + data[0]) std::abort();
  for (uint32_t k = 0; k < tapes; ++k) {
    const uint32_t at = tapeOfGame(k);
    if (!onCartridgeAsATape(at)) std::abort();
    if (k > 0 && at <= tapeOfGame(k - 1)) std::abort();  // each behind the one before
  }
  if (tapeOfGame(tapes) != 0) std::abort();
  tapeSwap(data[17]);
  if (tapeDeck().firstImage != first || !onCartridgeAsATape(tapeDeck().image)) std::abort();
  if (tapeInDeck() >= tapes || tapeOfGame(tapeInDeck()) != tapeDeck().image) std::abort();
  if (data[17] < tapes && tapeInDeck() != data[17]) std::abort();

  // A state with that tape in, its distance from the first tape as the fuzzer says.
  uint8_t state[kTapeStateSize];
  const uint32_t imageEnd = imageLayout().imageEnd;
  tapeDeckSave(state, imageEnd);
  std::memcpy(state + 60, data + 13, 4);
  tapeEject();
  tapeDeckLoad(state, imageEnd);
  const TapeDeck& d = tapeDeck();
  if (d.image != 0) {
    if (!onCartridgeAsATape(d.firstImage)) std::abort();
    if (d.firstImage != d.image && tapeInDeck() == 0) std::abort();  // a first tape that leads to it
  }
  return 0;
}
