// Any bytes through the builder's tape readers and the conversion, then through the player:
// the converted image is played edge by edge, from its start and from a block the input
// picks, and listed, reading only the bytes of the image.
//   TMB_FUZZ_TAPE 0 (tap_reader_fuzz): the bytes are a .TAP file;
//   1 (tzx_reader_fuzz): the blocks of a .TZX file, behind its signature;
//   2 (tape_convert_fuzz): the first byte picks one of those or a whole .TZX file and the
//   block to play from.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/tape_convert.h"
#include "core/tape_listing.h"
#include "layout/tape_signal.h"

namespace {

void play(const std::vector<uint8_t>& image, uint32_t from) {
  tmb::TapeCursor c{};
  tmb::tapeSeek(c, image.data(), from);
  for (int i = 0; i < 20000; ++i) {
    const tmb::TapeEdge e = tmb::tapeNextEdge(c, image.data());
    if (e.flags & tmb::kTapeEdgeEnd) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t mode = TMB_FUZZ_TAPE;
  if (TMB_FUZZ_TAPE == 2) {
    if (size == 0) return 0;
    mode = data[0];
    ++data;
    --size;
  }
  std::vector<uint8_t> file;
  if ((mode & 3) == 1) {
    static const uint8_t kSignature[] = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
    file.assign(kSignature, kSignature + sizeof kSignature);
  }
  file.insert(file.end(), data, data + size);
  const char* name = (mode & 3) == 0 ? "game.tap" : "game.tzx";
  // A copy of exactly the file's size, so that a read past its end is caught.
  auto result = tmb::convertTape(tmb::ByteView(file.data(), file.size()), name);
  const auto* image = std::get_if<tmb::Bytes>(&result);
  if (!image) return 0;
  const std::vector<uint8_t> exact(image->begin(), image->end());
  play(exact, 0);
  const uint32_t count = tmb::tapeBlockCount(exact.data());
  if (count) play(exact, static_cast<uint32_t>(mode >> 2) % count);
  (void)tmb::describeTape(tmb::ByteView(exact.data(), exact.size()));
  (void)tmb::tapeSummary(tmb::ByteView(exact.data(), exact.size()));
  (void)tmb::tapeScreen(tmb::ByteView(exact.data(), exact.size()));
  return 0;
}
