#include "core/zip_archive.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "core/path.h"

namespace tmb {

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;
constexpr std::size_t kMostComment = 0xFFFF;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kEncrypted = 1;

std::uint16_t u16(ByteView b, std::size_t at) { return readLe16(b.data + at); }
std::uint32_t u32(ByteView b, std::size_t at) { return readLe32(b.data + at); }

// The end record: the last signature that leaves room for the record and its comment.
std::optional<std::size_t> findEnd(ByteView b) {
  if (b.size < kEndSize) return std::nullopt;
  const std::size_t lowest = b.size - kEndSize > kMostComment ? b.size - kEndSize - kMostComment : 0;
  for (std::size_t at = b.size - kEndSize + 1; at-- > lowest;)
    if (u32(b, at) == kEndSignature && at + kEndSize + u16(b, at + 20) <= b.size) return at;
  return std::nullopt;
}

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// Inflates raw deflate data into exactly `size` bytes; false when the data is damaged, ends
// early or goes on past `size`.
bool inflateInto(ByteView packed, Bytes& out, std::string* reason) {
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return *reason = "cannot be unpacked (zlib failed to start)", false;
  z.next_in = const_cast<Bytef*>(packed.data);
  z.avail_in = static_cast<uInt>(packed.size);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int status = inflate(&z, Z_FINISH);
  if (status == Z_BUF_ERROR && z.avail_out == 0) {
    // Full, but not at the stream's end: one more byte shows whether more would follow.
    Bytef spare = 0;
    z.next_out = &spare;
    z.avail_out = 1;
    status = inflate(&z, Z_FINISH);
    if (status != Z_STREAM_END || z.avail_out == 0) status = Z_DATA_ERROR;
  }
  const bool whole = status == Z_STREAM_END && z.avail_out == 0;
  inflateEnd(&z);
  if (status == Z_STREAM_END && !whole) return *reason = "unpacks to fewer bytes than its header says", false;
  if (!whole) return *reason = "is damaged (its compressed data is not valid)", false;
  return true;
}

// A name as the builder can use it: Windows zippers write "\\" between folders, and a control
// byte (NUL above all) has no place in a file name, a row or a settings section.
std::string entryName(ByteView stored) {
  std::string name(reinterpret_cast<const char*>(stored.data), stored.size);
  for (char& c : name) {
    if (c == '\\') c = '/';
    else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  }
  return name;
}

// Two entries whose data overlap, which no zipper writes: such an archive makes a few bytes
// stand for any number of large files.
std::optional<std::pair<std::string, std::string>> sharedData(ByteView b, const std::vector<ZipEntry>& entries) {
  struct Span {
    std::size_t begin, end;
    const ZipEntry* entry;
  };
  std::vector<Span> spans;
  for (const ZipEntry& e : entries) {
    // An entry without a readable local header is refused when it is read.
    if (e.localHeader > b.size || b.size - e.localHeader < kLocalSize || u32(b, e.localHeader) != kLocalSignature)
      continue;
    const std::size_t data = e.localHeader + kLocalSize + std::size_t{u16(b, e.localHeader + 26)} +
                             u16(b, e.localHeader + 28);
    spans.push_back({e.localHeader, data + e.packedSize, &e});
  }
  // Stable: entries that start at one place are named in the archive's order.
  std::stable_sort(spans.begin(), spans.end(), [](const Span& x, const Span& y) { return x.begin < y.begin; });
  for (std::size_t i = 1; i < spans.size(); ++i)
    if (spans[i].begin < spans[i - 1].end) return std::make_pair(spans[i - 1].entry->name, spans[i].entry->name);
  return std::nullopt;
}

// Entries of one name (in any letter case, in any folder) would be one game with the first
// one's bytes: a later one becomes "name (2).ext", "name (3).ext"...
void makeNamesDistinct(std::vector<ZipEntry>& entries) {
  std::set<std::string> taken;
  for (const ZipEntry& e : entries)
    if (!e.isFolder()) taken.insert(lowerAscii(fileNameOf(e.name)));
  std::set<std::string> seen;
  std::map<std::string, unsigned> next;  // per name, the number to try next: many entries of one name cost no search
  for (ZipEntry& e : entries) {
    if (e.isFolder()) continue;
    const std::string key = lowerAscii(fileNameOf(e.name));
    if (seen.insert(key).second) continue;
    const std::string file = fileNameOf(e.name), folder = e.name.substr(0, e.name.size() - file.size());
    const std::string stem = withoutExtension(file), extension = extensionOf(file);
    for (unsigned& n = next.emplace(key, 2).first->second;; ++n) {
      const std::string candidate = stem + " (" + std::to_string(n) + ")" + extension;
      if (taken.count(lowerAscii(candidate))) continue;
      taken.insert(lowerAscii(candidate));
      seen.insert(lowerAscii(candidate));
      e.name = folder + candidate;
      ++n;
      break;
    }
  }
}

}  // namespace

bool isZipName(const std::string& fileName) { return lowerAscii(extensionOf(fileNameOf(fileName))) == ".zip"; }

std::optional<ZipArchive> ZipArchive::open(ByteView b, std::string* problem) {
  const auto end = findEnd(b);
  if (!end) return *problem = "is not a .zip archive (it has no central directory)", std::nullopt;
  const std::uint16_t count = u16(b, *end + 10);
  const std::uint32_t size = u32(b, *end + 12), offset = u32(b, *end + 16);
  if (count == 0xFFFF || size == 0xFFFFFFFF || offset == 0xFFFFFFFF)
    return *problem = "is a ZIP64 archive, which the builder does not read", std::nullopt;
  if (u16(b, *end + 4) != 0 || u16(b, *end + 6) != 0 || u16(b, *end + 8) != count)
    return *problem = "is split over several disks, which the builder does not read", std::nullopt;
  if (offset > *end || size > *end - offset)
    return *problem = "is damaged: its central directory lies outside the file", std::nullopt;

  ZipArchive archive;
  archive.bytes_ = b;
  std::size_t at = offset;
  const std::size_t directoryEnd = static_cast<std::size_t>(offset) + size;
  for (std::uint16_t i = 0; i < count; ++i) {
    if (directoryEnd - at < kCentralSize || u32(b, at) != kCentralSignature)
      return *problem = "is damaged: its central directory ends after " + std::to_string(i) + " of " +
                        std::to_string(count) + " entries",
             std::nullopt;
    ZipEntry e;
    e.flags = u16(b, at + 8);
    e.method = u16(b, at + 10);
    e.crc = u32(b, at + 16);
    e.packedSize = u32(b, at + 20);
    e.size = u32(b, at + 24);
    const std::size_t nameLength = u16(b, at + 28), extra = u16(b, at + 30), comment = u16(b, at + 32);
    e.localHeader = u32(b, at + 42);
    const std::size_t total = kCentralSize + nameLength + extra + comment;
    if (directoryEnd - at < total)
      return *problem = "is damaged: entry " + std::to_string(i + 1) + " runs past its central directory",
             std::nullopt;
    e.name = entryName(ByteView(b.data + at + kCentralSize, nameLength));
    archive.entries_.push_back(std::move(e));
    at += total;
  }
  if (const auto shared = sharedData(b, archive.entries_))
    return *problem = "is damaged: the entries " + quoted(shared->first) + " and " + quoted(shared->second) +
                      " share their data",
           std::nullopt;
  makeNamesDistinct(archive.entries_);
  return archive;
}

const ZipEntry* ZipArchive::find(const std::string& name) const {
  for (const ZipEntry& e : entries_)
    if (e.name == name) return &e;
  for (const ZipEntry& e : entries_)
    if (equalsIgnoreCase(e.name, name)) return &e;
  return nullptr;
}

std::optional<Bytes> ZipArchive::extract(const ZipEntry& e, std::uint64_t limit, std::string* problem) const {
  auto fail = [&](const std::string& reason) {
    *problem = "the entry " + quoted(e.name) + " " + reason;
    return std::nullopt;
  };
  if (e.flags & kEncrypted) return fail("is encrypted");
  if (e.method != kStored && e.method != kDeflated)
    return fail("is packed with method " + std::to_string(e.method) + "; only stored and deflated entries are read");
  if (e.size > limit) return fail("unpacks to " + std::to_string(e.size) + " bytes, more than a GBA cartridge holds");
  const ByteView b = bytes_;
  if (e.localHeader > b.size || b.size - e.localHeader < kLocalSize || u32(b, e.localHeader) != kLocalSignature)
    return fail("is damaged: its local header is missing");
  const std::size_t data = e.localHeader + kLocalSize + std::size_t{u16(b, e.localHeader + 26)} +
                           u16(b, e.localHeader + 28);
  if (data > b.size || b.size - data < e.packedSize) return fail("is damaged: its data runs past the end of the archive");
  const ByteView packed(b.data + data, e.packedSize);

  Bytes out(e.size);
  std::string reason;
  if (e.method == kStored) {
    if (e.packedSize != e.size) return fail("is damaged: stored with two different sizes");
    std::copy(packed.begin(), packed.end(), out.begin());
  } else if (!inflateInto(packed, out, &reason)) {
    return fail(reason);
  }
  const uLong crc = crc32(crc32(0, nullptr, 0), out.data(), static_cast<uInt>(out.size()));
  if (crc != e.crc) return fail("fails its CRC check (the archive is damaged)");
  return out;
}

}  // namespace tmb
