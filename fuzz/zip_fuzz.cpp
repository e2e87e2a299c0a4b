// Any bytes as a .zip archive: the directory is read and every entry extracted (at most 1 MB
// each); nothing is read outside the bytes given and every answer is an archive or a reason.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  std::string problem;
  const auto zip = tmb::ZipArchive::open(tmb::ByteView(file.data(), file.size()), &problem);
  if (!zip) {
    if (problem.empty()) __builtin_trap();
    return 0;
  }
  for (const tmb::ZipEntry& e : zip->entries()) (void)zip->extract(e, 1 << 20, &problem);
  return 0;
}
