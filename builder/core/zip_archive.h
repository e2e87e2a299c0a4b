#pragma once
// Reading .zip archives: the central directory and the stored or deflated entries, each checked
// against its CRC. Everything is bounds-checked; a fault names the entry and the reason.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"

namespace tmb {

struct ZipEntry {
  // As stored, made usable: "/" between folders (also where a Windows zipper wrote "\\"), "_"
  // for a control byte, and a later entry of a name already there "name (2).ext".
  std::string name;
  std::uint16_t method = 0;
  std::uint16_t flags = 0;
  std::uint32_t crc = 0;
  std::uint32_t packedSize = 0;
  std::uint32_t size = 0;
  std::uint32_t localHeader = 0;
  bool isFolder() const { return !name.empty() && name.back() == '/'; }
};

class ZipArchive {
 public:
  // Reads the directory of `bytes` (kept by the caller while the archive is used). Returns the
  // archive, or nullopt with `problem` set: a phrase that follows the archive's name.
  static std::optional<ZipArchive> open(ByteView bytes, std::string* problem);

  const std::vector<ZipEntry>& entries() const { return entries_; }
  // The entry of this name (exact bytes first, then without regard to the case of A to Z).
  const ZipEntry* find(const std::string& name) const;
  // The entry's bytes, at most `limit` of them; nullopt with `problem` naming the entry and the
  // reason ("the entry \"GAME.SNA\" fails its CRC check").
  std::optional<Bytes> extract(const ZipEntry& entry, std::uint64_t limit, std::string* problem) const;

 private:
  ByteView bytes_;
  std::vector<ZipEntry> entries_;
};

// True for a name ending in ".zip" in any case.
bool isZipName(const std::string& fileName);

}  // namespace tmb
