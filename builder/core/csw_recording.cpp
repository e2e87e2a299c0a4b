/*
 * Unpacks a CSW recording's run lengths and hands them one by one to a callback, without holding
 * the recording in memory. RleRuns decodes RLE bytes that arrive in pieces of any size and keeps a
 * long run's partly read length between calls. cswEachRun passes RLE data to it in one go, or
 * inflates Z-RLE through a 16 KiB buffer and passes each piece of output in turn. After the last
 * piece, whole() tells a complete recording from one cut off inside a long run.
 */
#include "core/csw_recording.h"

#include <zlib.h>

namespace tmb {
namespace {

// RLE bytes in pieces of any size: a long run may be split between two pieces.
class RleRuns {
 public:
  explicit RleRuns(const std::function<bool(std::uint32_t)>& run) : run_(run) {}
  // False when the caller stopped.
  bool feed(const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t b = p[i];
      if (pending_ == 0) {
        if (b != 0) {
          if (!run_(b)) return false;
        } else {
          pending_ = 4;
          long_ = 0;
        }
        continue;
      }
      // Long runs are little-endian: the byte with 4 still pending shifts by 0, the last by 24, so
      // the bytes 00 10 27 00 00 give a run of 10000.
      long_ |= static_cast<std::uint32_t>(b) << (8 * (4 - pending_));
      if (--pending_ == 0 && !run_(long_)) return false;
    }
    return true;
  }
  bool whole() const { return pending_ == 0; }

 private:
  // This is a reference, so the caller's function must outlive the object, as cswEachRun's
  // parameter does.
  const std::function<bool(std::uint32_t)>& run_;
  int pending_ = 0;  // bytes of a long run still to come
  std::uint32_t long_ = 0;
};

}  // namespace

CswRead cswEachRun(ByteView data, CswCompression compression, const std::function<bool(std::uint32_t)>& run) {
  RleRuns runs(run);
  if (compression == CswCompression::Rle) {
    if (!runs.feed(data.data, data.size)) return CswRead::Stopped;
    return runs.whole() ? CswRead::Done : CswRead::Damaged;
  }
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return CswRead::Damaged;
  z.next_in = const_cast<Bytef*>(data.data);
  z.avail_in = static_cast<uInt>(data.size);
  int status = Z_OK;
  CswRead result = CswRead::Damaged;
  std::uint8_t chunk[16384];
  while (status == Z_OK) {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    status = inflate(&z, Z_NO_FLUSH);
    // The final piece that comes with Z_STREAM_END is also fed, so no runs are lost at the end.
    if ((status == Z_OK || status == Z_STREAM_END) && !runs.feed(chunk, sizeof chunk - z.avail_out)) {
      result = CswRead::Stopped;
      break;
    }
    if (status == Z_BUF_ERROR && z.avail_in == 0) break;  // the stream ends early
  }
  inflateEnd(&z);
  // Only a stream that reached its end and was not stopped can be Done, and only if no long run is
  // left half read; any other status leaves the result Damaged.
  if (status == Z_STREAM_END && result != CswRead::Stopped) result = runs.whole() ? CswRead::Done : CswRead::Damaged;
  return result;
}

}  // namespace tmb
