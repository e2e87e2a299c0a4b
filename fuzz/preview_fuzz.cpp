// Any bytes as a snapshot for the preview, as a .SNA and as a .Z80: the screen memory is read
// only from the bytes given, and a file that create's check takes always yields a screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/snapshot_check.h"
#include "core/snapshot_preview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool sna = data[0] & 1;
  // A copy of exactly the file's size, so that a read past its end is caught.
  const std::vector<uint8_t> file(data + 1, data + size);
  const tmb::ByteView bytes(file.data(), file.size());
  const auto memory = tmb::snapshotScreenMemory(bytes, sna);
  const bool checked = !tmb::snapshotProblem(bytes, sna ? "game.sna" : "game.z80");
  if (checked && !memory) std::abort();
  if (memory) {
    if (memory->size() != tmb::kScreenPageSize) std::abort();
    tmb::SnapshotPreview preview;
    preview.draw(*memory);
  }
  return 0;
}
