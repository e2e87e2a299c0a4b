#include "core/csw_recording.h"

#include <zlib.h>

namespace tmb {
namespace {

std::optional<std::vector<std::uint32_t>> rleRuns(ByteView rle) {
  std::vector<std::uint32_t> runs;
  for (std::size_t i = 0; i < rle.size;) {
    const std::uint8_t b = rle.data[i++];
    if (b != 0) {
      runs.push_back(b);
      continue;
    }
    if (rle.size - i < 4) return std::nullopt;
    const std::uint8_t* p = rle.data + i;
    runs.push_back(static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<std::uint32_t>(p[3]) << 24);
    i += 4;
  }
  return runs;
}

std::optional<Bytes> inflateAll(ByteView data) {
  // A recording is at most the tape's length in runs; the limit keeps a deflate bomb small.
  constexpr std::size_t kLimit = 64u << 20;
  Bytes out;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  z.next_in = const_cast<Bytef*>(data.data);
  z.avail_in = static_cast<uInt>(data.size);
  int status = Z_OK;
  std::uint8_t chunk[16384];
  while (status == Z_OK) {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    status = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    if (out.size() > kLimit) status = Z_MEM_ERROR;
    if (status == Z_BUF_ERROR && z.avail_in == 0) break;  // the stream ends early
  }
  inflateEnd(&z);
  if (status != Z_STREAM_END) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::vector<std::uint32_t>> cswRuns(ByteView data, CswCompression compression) {
  if (compression == CswCompression::Rle) return rleRuns(data);
  const std::optional<Bytes> rle = inflateAll(data);
  if (!rle) return std::nullopt;
  return rleRuns(*rle);
}

}  // namespace tmb
