/*
 * Keeps folders as a set of normalised paths and files as a map from normalised path to bytes.
 * Alongside are sets of paths denied writes or reads and one free-space counter for the whole
 * medium. Every operation normalises its path first, so "\a\b", "/a/./b" and "a/c/../b" reach one
 * entry. Writes pass through writable, which checks the folder and the denials, and then grow,
 * which charges free space. A replacement writes "<path>.new" and moves it over the target only on
 * close.
 */
#include "core/memory_file_system.h"

#include <vector>

namespace tmb {

namespace {

// Only for normalised paths: "/a/b" gives "/a", while "/a" and "/" both give "/", so climbing
// parents always ends at the root.
std::string parentOf(const std::string& normalised) {
  const auto slash = normalised.rfind('/');
  return slash == 0 ? std::string("/") : normalised.substr(0, slash);
}

[[noreturn]] void fail(const char* what, const std::string& path, const char* reason) {
  throw FileError(std::string(what) + " \"" + path + "\": " + reason);
}

}  // namespace

// Each append checks the folder and denials again, so a denial added after opening makes later
// appends fail.
class MemoryOutputFile : public OutputFile {
 public:
  MemoryOutputFile(MemoryFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
  void append(ByteView bytes) override {
    if (closed_) fail("Cannot write to file", path_, "it is closed");
    fs_.grow(fs_.writable(path_, false), bytes, path_);
  }
  void close() override { closed_ = true; }

 private:
  MemoryFileSystem& fs_;
  std::string path_;
  bool closed_ = false;
};

// Written as "<path>.new", as on disk, so a test sees it while it is open.
class MemoryReplacement : public OutputFile {
 public:
  MemoryReplacement(MemoryFileSystem& fs, std::string path)
      : fs_(fs), path_(std::move(path)), fresh_(path_ + ".new") {
    // Only a denial on an existing target stops it here; a denied folder fails next, when the
    // ".new" file is created.
    if (fs_.fileExists(path_) && fs_.deniedWrites_.count(MemoryFileSystem::normalise(path_)))
      fail("Cannot replace file", path_, "it is read-only");
    fs_.writable(fresh_, true);
  }
  ~MemoryReplacement() override {
    if (!done_) fs_.removeFile(fresh_);
  }
  void append(ByteView bytes) override {
    if (done_) fail("Cannot write to file", path_, "it is closed");
    fs_.grow(fs_.writable(fresh_, false), bytes, fresh_);
  }
  // done_ is set before the move, so a failed close is not retried and the destructor does not
  // remove the ".new" file a second time.
  void close() override {
    if (done_) return;
    done_ = true;
    try {
      fs_.replaceFile(fresh_, path_);
    } catch (const FileError&) {
      fs_.removeFile(fresh_);
      throw;
    }
  }

 private:
  MemoryFileSystem& fs_;
  std::string path_, fresh_;
  bool done_ = false;
};

MemoryFileSystem::MemoryFileSystem() { folders_.insert("/"); }

// Splits at either separator, skips empty parts and ".", and lets ".." drop the last kept part
// (none at the root). Example: "C:\Games\..\Cave.SNA" gives "/C:/Cave.SNA", and "" gives "/".
std::string MemoryFileSystem::normalise(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  auto flush = [&] {
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (char c : path) {
    if (c == '/' || c == '\\')
      flush();
    else
      part += c;
  }
  flush();
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

void MemoryFileSystem::addFolder(const std::string& path) {
  std::string n = normalise(path);
  while (n != "/") {
    folders_.insert(n);
    n = parentOf(n);
  }
}

void MemoryFileSystem::addFile(const std::string& path, Bytes bytes) {
  const std::string n = normalise(path);
  addFolder(parentOf(n));
  files_[n] = std::move(bytes);
}

void MemoryFileSystem::denyWrites(const std::string& path) { deniedWrites_.insert(normalise(path)); }
void MemoryFileSystem::denyReads(const std::string& path) { deniedReads_.insert(normalise(path)); }

const Bytes* MemoryFileSystem::find(const std::string& path) const {
  const auto it = files_.find(normalise(path));
  return it == files_.end() ? nullptr : &it->second;
}

std::set<std::string> MemoryFileSystem::files() const {
  std::set<std::string> names;
  for (const auto& f : files_) names.insert(f.first);
  return names;
}

bool MemoryFileSystem::folderExists(const std::string& path) { return folders_.count(normalise(path)) > 0; }

// Creates one level only: false when a folder or file has the name, when the parent is missing, or
// when writes into the parent are denied.
bool MemoryFileSystem::createFolder(const std::string& path) {
  const std::string n = normalise(path);
  if (folders_.count(n) || files_.count(n)) return false;
  const std::string parent = parentOf(n);
  if (!folders_.count(parent) || deniedWrites_.count(parent)) return false;
  folders_.insert(n);
  return true;
}

bool MemoryFileSystem::fileExists(const std::string& path) { return files_.count(normalise(path)) > 0; }

std::uint64_t MemoryFileSystem::fileSize(const std::string& path) {
  const auto it = files_.find(normalise(path));
  if (it == files_.end()) fail("Cannot open file", path, "No such file or directory");
  return it->second.size();
}

Bytes MemoryFileSystem::readFile(const std::string& path) {
  const std::string n = normalise(path);
  const auto it = files_.find(n);
  // Existence is checked before permission, so a missing file always reports "No such file or
  // directory".
  if (it == files_.end()) fail("Cannot open file", path, "No such file or directory");
  if (deniedReads_.count(n)) fail("Cannot open file", path, "Permission denied");
  return it->second;
}

// Every write comes here: the parent must exist, the path must not be a folder, and neither may be
// denied. A missing file is created empty, and truncate empties an existing one.
Bytes& MemoryFileSystem::writable(const std::string& path, bool truncate) {
  const std::string n = normalise(path);
  const std::string parent = parentOf(n);
  if (!folders_.count(parent) || folders_.count(n))
    fail("Cannot create file", path, folders_.count(n) ? "Is a directory" : "No such file or directory");
  if (deniedWrites_.count(parent) || deniedWrites_.count(n)) fail("Cannot create file", path, "Permission denied");
  Bytes& file = files_[n];
  if (truncate) file.clear();
  return file;
}

void MemoryFileSystem::grow(Bytes& file, ByteView bytes, const std::string& path) {
  // Example: with 10 bytes free, a 16-byte write appends the first 10, leaves 0 free and throws.
  // Free space only goes down: truncating or removing a file gives none back.
  if (bytes.size > freeSpace_) {
    // A full disk takes what fits, as a real one does.
    file.insert(file.end(), bytes.begin(), bytes.begin() + freeSpace_);
    freeSpace_ = 0;
    fail("Cannot write to file", path, "No space left on device");
  }
  freeSpace_ -= bytes.size;
  file.insert(file.end(), bytes.begin(), bytes.end());
}

// The file is emptied first, so a write that runs out of space leaves only what fitted.
void MemoryFileSystem::writeFile(const std::string& path, ByteView bytes) {
  grow(writable(path, true), bytes, path);
}

std::unique_ptr<OutputFile> MemoryFileSystem::openForAppend(const std::string& path) {
  writable(path, false);
  return std::make_unique<MemoryOutputFile>(*this, path);
}

std::unique_ptr<OutputFile> MemoryFileSystem::createReplacement(const std::string& path) {
  return std::make_unique<MemoryReplacement>(*this, path);
}

void MemoryFileSystem::replaceFile(const std::string& from, const std::string& to) {
  const auto it = files_.find(normalise(from));
  if (it == files_.end()) fail("Cannot replace file", to, "No such file or directory");
  Bytes& target = writable(to, true);  // fails before `from` is touched
  // Inserting the target leaves `it` valid, as std::map iterators survive insertion. When both
  // paths name one entry, it is not erased.
  if (&target != &it->second) {
    target = std::move(it->second);
    files_.erase(it);
  }
}

void MemoryFileSystem::removeFile(const std::string& path) noexcept { files_.erase(normalise(path)); }

}  // namespace tmb
