/*
 * Lets the builder read the entries of .zip archives through the same FileSystem calls it uses for
 * disk files. split cuts a path at an archive that exists on disk into the archive and an entry
 * name. Any other path, and every write, goes to disk_ unchanged. One archive at a time is held
 * open in cachedPath_, cachedBytes_ and cached_, and every read shares it.
 */
#include "core/archive_file_system.h"

#include "core/create_image.h"
#include "core/path.h"
#include "core/tape_convert.h"

namespace tmb {

namespace {

// The extensions of the files a game can be made from.
bool isGameName(const std::string& name) {
  // Only the last file name's extension counts, compared in lower case, so "GAME.Z80" qualifies;
  // tape names are judged by isTapeName.
  const std::string e = lowerAscii(extensionOf(fileNameOf(name)));
  return e == ".sna" || e == ".z80" || e == ".szx" || isTapeName(name);
}

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// Entry names keep "/" between folders; paths take the platform's separator.
std::string asPath(std::string entry) {
  for (char& c : entry)
    if (c == '/' || c == '\\') c = kPathSeparator;
  return entry;
}

std::string asEntry(std::string path) {
  for (char& c : path)
    if (isPathSeparator(c)) c = '/';
  return path;
}

// Each place where a path component ending in ".zip" is followed by more of the path.
template <typename Visit>
bool eachArchivePrefix(const std::string& path, Visit visit) {
  // Prefixes are tried shortest first, and a separator at the very end is skipped so the rest is
  // never empty: "C:\g\pack.zip\CAVE.SNA" gives the archive "C:\g\pack.zip" and the rest
  // "CAVE.SNA".
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (!isPathSeparator(path[i]) || i + 1 == path.size()) continue;
    const std::string prefix = path.substr(0, i);
    if (isZipName(prefix) && visit(prefix, path.substr(i + 1))) return true;
  }
  return false;
}

}  // namespace

bool ArchiveFileSystem::split(const std::string& path, Member* member) {
  return eachArchivePrefix(path, [&](const std::string& archive, const std::string& rest) {
    // A .zip name that is missing, or is a folder, returns false so that a longer prefix is tried,
    // as for a folder "a.zip" that holds "b.zip".
    if (!disk_.fileExists(archive) || disk_.folderExists(archive)) return false;
    *member = {archive, asEntry(rest)};
    return true;
  });
}

const ZipArchive& ArchiveFileSystem::archive(const std::string& path) {
  // One archive is kept open: a build reads its entries one after the other.
  if (cached_ && cachedPath_ == path && disk_.fileSize(path) == cachedBytes_.size()) return *cached_;
  // Cleared before reading so that a read or open that throws leaves nothing behind that passes
  // the cache check above, which also catches a file rewritten under the same path.
  cached_.reset();
  const std::uint64_t size = disk_.fileSize(path);
  if (size > 4 * kCartridgeSize)
    throw FileError(quoted(path) + " is " + std::to_string(size) + " bytes, too large an archive to read");
  cachedBytes_ = disk_.readFile(path);
  cachedPath_ = path;
  std::string problem;
  cached_ = ZipArchive::open(cachedBytes_, &problem);
  if (!cached_) throw FileError(quoted(path) + " " + problem);
  return *cached_;
}

const ZipEntry& ArchiveFileSystem::entry(const Member& m) {
  const ZipEntry* e = archive(m.archive).find(m.entry);
  // A folder entry counts as missing.
  if (!e || e->isFolder()) throw FileError(quoted(m.archive) + " has no entry " + quoted(m.entry));
  return *e;
}

bool ArchiveFileSystem::folderExists(const std::string& path) {
  Member m;
  // A path into an existing archive is never a folder, not even when it names a folder entry.
  return split(path, &m) ? false : disk_.folderExists(path);
}

bool ArchiveFileSystem::fileExists(const std::string& path) {
  Member m;
  if (!split(path, &m)) return disk_.fileExists(path);
  try {
    entry(m);
    return true;
  } catch (const FileError&) {
    return false;
  }
}

std::uint64_t ArchiveFileSystem::fileSize(const std::string& path) {
  Member m;
  return split(path, &m) ? entry(m).size : disk_.fileSize(path);
}

Bytes ArchiveFileSystem::readFile(const std::string& path) {
  Member m;
  if (!split(path, &m)) return disk_.readFile(path);
  const ZipEntry& e = entry(m);
  std::string problem;
  auto bytes = archive(m.archive).extract(e, kCartridgeSize, &problem);
  if (!bytes) throw FileError(quoted(m.archive) + ": " + problem);
  return std::move(*bytes);
}

std::vector<std::string> ArchiveFileSystem::gamesIn(const std::string& archivePath) {
  std::vector<std::string> games;
  for (const ZipEntry& e : archive(archivePath).entries())
    if (!e.isFolder() && isGameName(e.name)) games.push_back(joinPath(archivePath, asPath(e.name)));
  if (games.empty()) throw FileError(quoted(archivePath) + " holds no snapshot or tape (.sna, .z80, .szx, .tap or .tzx)");
  return games;
}

std::string diskFolderOf(const std::string& path) {
  std::string folder = folderOf(path);
  // Returning true stops at the first, outermost .zip prefix; unlike split, this does not check
  // the archive on disk.
  eachArchivePrefix(path, [&](const std::string& archive, const std::string&) {
    folder = folderOf(archive);
    return true;
  });
  return folder;
}

std::vector<std::string> withArchivesOpened(ArchiveFileSystem& fs, const std::vector<std::string>& paths,
                                            std::vector<std::string>* problems) {
  std::vector<std::string> games;
  for (const std::string& path : paths) {
    // A folder whose name ends in .zip is passed on as it is. problems is written through only
    // when an archive fails, and the other paths still go on.
    if (!isZipName(path) || fs.folderExists(path)) {
      games.push_back(path);
      continue;
    }
    try {
      const std::vector<std::string> inside = fs.gamesIn(path);
      games.insert(games.end(), inside.begin(), inside.end());
    } catch (const FileError& e) {
      problems->push_back(e.what());
    }
  }
  return games;
}

}  // namespace tmb
