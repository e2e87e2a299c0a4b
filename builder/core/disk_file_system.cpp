#include "core/disk_file_system.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace tmb {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const char* what, const std::string& path, const std::string& reason) {
  throw FileError(std::string(what) + " \"" + path + "\": " + reason);
}

[[noreturn]] void fail(const char* what, const std::string& path, int error) {
  fail(what, path, std::string(std::strerror(error)));
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr openOrFail(const std::string& path, const char* mode, const char* what) {
  errno = 0;
#ifdef _WIN32
  // Windows' narrow file names are in the ANSI code page; ours are UTF-8.
  const std::string m = mode;
  FilePtr f(_wfopen(fs::u8path(path).c_str(), std::wstring(m.begin(), m.end()).c_str()));
#else
  FilePtr f(std::fopen(path.c_str(), mode));
#endif
  if (!f) fail(what, path, errno ? errno : EIO);
  return f;
}

void writeAll(std::FILE* f, ByteView bytes, const std::string& path) {
  errno = 0;
  if (bytes.size && std::fwrite(bytes.data, 1, bytes.size, f) != bytes.size)
    fail("Cannot write to file", path, errno ? errno : EIO);
}

class DiskOutputFile : public OutputFile {
 public:
  DiskOutputFile(FilePtr f, std::string path) : file_(std::move(f)), path_(std::move(path)) {}
  void append(ByteView bytes) override {
    if (!file_) throw FileError("Cannot write to file \"" + path_ + "\": it is closed");
    writeAll(file_.get(), bytes, path_);
  }
  void close() override {
    if (!file_) return;
    errno = 0;
    const bool ok = std::fclose(file_.release()) == 0;
    if (!ok) fail("Cannot write to file", path_, errno ? errno : EIO);
  }

 private:
  FilePtr file_;
  std::string path_;
};

// Pushes what the C library holds, then what the system holds, to the medium: a replacement
// must be whole on the disk before the old file goes.
bool flushToMedium(std::FILE* f) {
  if (std::fflush(f) != 0) return false;
#ifdef _WIN32
  return _commit(_fileno(f)) == 0;
#else
  return fsync(fileno(f)) == 0 || errno == EINVAL;  // some file systems cannot sync; fine
#endif
}

// The file a path names, behind any symbolic links, so that replacing it keeps the link.
fs::path realTarget(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
  const fs::path real = fs::canonical(path, ec);
  return ec ? path : real;  // a dangling link is replaced by a file
}

// The replacement being written, for a signal handler to remove (pendingReplacement).
char g_pending[4096];
volatile std::sig_atomic_t g_hasPending = 0;

void setPending(const std::string& path) {
  g_hasPending = 0;
  if (path.size() >= sizeof g_pending) return;
  std::memcpy(g_pending, path.c_str(), path.size() + 1);
  g_hasPending = 1;
}

#ifdef _WIN32
int processId() { return _getpid(); }
// A running build holds its file open, and Windows removes no open file: what goes was left.
bool isLeftOver(const fs::path&, int) { return true; }
#else
int processId() { return getpid(); }
bool isLeftOver(const fs::path&, int pid) { return kill(pid, 0) != 0 && errno == ESRCH; }
#endif

// Replacements are named "<target>.<process>-<n>.new": no other run uses the name, and the
// process number tells a killed run's leftover from the file of a build running beside us.
std::optional<int> leftOverProcess(const std::string& name, const std::string& targetName) {
  const std::string prefix = targetName + ".", suffix = ".new";
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return std::nullopt;
  const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const auto dash = middle.find('-');
  if (dash == 0 || dash == std::string::npos || dash > 9 || middle.size() - dash > 10 ||
      middle.find_first_not_of("0123456789-") != std::string::npos || middle.find('-', dash + 1) != std::string::npos)
    return std::nullopt;
  return std::stoi(middle.substr(0, dash));
}

void removeLeftOvers(const fs::path& target) {
  const std::string targetName = target.filename().u8string();
  std::error_code ec;
  for (fs::directory_iterator it(target.parent_path().empty() ? "." : target.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    const auto pid = leftOverProcess(it->path().filename().u8string(), targetName);
    std::error_code ignored;
    if (pid && *pid != processId() && fs::is_regular_file(it->symlink_status(ignored)) && isLeftOver(it->path(), *pid))
      fs::remove(it->path(), ignored);
  }
}

// Creates the file exclusively: an existing file or a link of that name is never opened.
FilePtr createExclusive(const std::string& path) {
#ifdef _WIN32
  const int fd = _wopen(fs::u8path(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  FilePtr f(fd < 0 ? nullptr : _fdopen(fd, "wb"));
#else
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  FilePtr f(fd < 0 ? nullptr : fdopen(fd, "wb"));
#endif
  if (fd >= 0 && !f) {
    const int error = errno;
#ifdef _WIN32
    _close(fd);
#else
    close(fd);
#endif
    fs::remove(fs::u8path(path));
    errno = error;
  }
  return f;
}

int g_replacements = 0;  // this run's replacements so far: the <n> of their names

class DiskReplacement : public OutputFile {
 public:
  explicit DiskReplacement(const std::string& path) : shown_(path) {
    const fs::path target = realTarget(fs::u8path(path));
    target_ = target.u8string();
    std::error_code ec;
    const fs::file_status old = fs::status(target, ec);
    if (!ec && fs::exists(old)) {
      if (fs::is_directory(old)) fail("Cannot create file", shown_, "Is a directory");
      // Renaming would replace a read-only file all the same; the user made it read-only to keep it.
      if ((old.permissions() & fs::perms::owner_write) == fs::perms::none)
        fail("Cannot replace file", shown_, "it is read-only");
      permissions_ = old.permissions();
    }
    removeLeftOvers(target);
    for (int tries = 0; !file_; ++tries) {
      fresh_ = target_ + "." + std::to_string(processId()) + "-" + std::to_string(g_replacements++) + ".new";
      errno = 0;
      file_ = createExclusive(fresh_);
      // The user knows the file by its own name, not by that of its unfinished copy.
      if (!file_ && (errno != EEXIST || tries == 100)) fail("Cannot create file", shown_, errno ? errno : EIO);
    }
    setPending(fs::u8path(fresh_).string());
  }
  ~DiskReplacement() override {
    if (!file_) return;
    g_hasPending = 0;
    file_.reset();
    std::error_code ec;
    fs::remove(fs::u8path(fresh_), ec);
  }
  void append(ByteView bytes) override {
    if (!file_) throw FileError("Cannot write to file \"" + shown_ + "\": it is closed");
    writeAll(file_.get(), bytes, shown_);
  }
  void close() override {
    if (!file_) return;
    errno = 0;
    bool ok = flushToMedium(file_.get());
    int error = errno;
    if (std::fclose(file_.release()) != 0 && ok) {
      ok = false;
      error = errno;
    }
    std::error_code ec;
    const fs::path fresh = fs::u8path(fresh_), target = fs::u8path(target_);
    g_hasPending = 0;  // from here on it is the new contents, or gone
    if (!ok) {
      fs::remove(fresh, ec);
      fail("Cannot write to file", shown_, error ? error : EIO);
    }
    // A file with other names (hard links) is rewritten in place, so that all of them see the new
    // contents; the complete new file is the fallback if that fails.
    if (fs::hard_link_count(target, ec) > 1 && !ec) {
      copyInPlace();
      fs::remove(fresh, ec);
      return;
    }
    if (permissions_) fs::permissions(fresh, *permissions_, ec);
    fs::rename(fresh, target, ec);
    if (ec) {
      std::error_code ignored;
      fs::remove(fresh, ignored);
      fail("Cannot replace file", shown_, ec.message());
    }
  }

 private:
  void copyInPlace() {
    const std::string kept = ". The new contents are in \"" + fresh_ + "\"";
    try {
      {
        const FilePtr from = openOrFail(fresh_, "rb", "Cannot open file");
        const FilePtr to = openOrFail(target_, "r+b", "Cannot open file");
        std::vector<std::uint8_t> chunk(1 << 16);
        for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), from.get())) > 0;)
          writeAll(to.get(), {chunk.data(), n}, shown_);
        if (std::ferror(from.get())) fail("Cannot read file", fresh_, errno ? errno : EIO);
        if (!flushToMedium(to.get())) fail("Cannot write to file", shown_, errno ? errno : EIO);
      }
      std::error_code ec;
      fs::resize_file(fs::u8path(target_), fs::file_size(fs::u8path(fresh_)), ec);
      if (ec) fail("Cannot write to file", shown_, ec.message());
    } catch (const FileError& e) {
      throw FileError(e.what() + kept);
    }
  }

  std::string shown_, target_, fresh_;
  std::optional<fs::perms> permissions_;
  FilePtr file_;
};

}  // namespace

bool DiskFileSystem::folderExists(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(fs::u8path(path), ec);
}

bool DiskFileSystem::createFolder(const std::string& path) {
  std::error_code ec;
  return fs::create_directory(fs::u8path(path), ec) && !ec;
}

bool DiskFileSystem::fileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::u8path(path), ec);
}

namespace {
// A device or a pipe has no end to read up to: such a file is refused before it is opened.
void requireRegular(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(fs::u8path(path), ec);
  if (!ec && fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status))
    fail("Cannot read file", path, "it is not a regular file (a device, pipe or socket)");
}
}  // namespace

std::uint64_t DiskFileSystem::fileSize(const std::string& path) {
  requireRegular(path);
  std::error_code ec;
  const auto size = fs::file_size(fs::u8path(path), ec);
  if (ec) fail("Cannot open file", path, ec.message());
  return size;
}

Bytes DiskFileSystem::readFile(const std::string& path) {
  requireRegular(path);
  FilePtr f = openOrFail(path, "rb", "Cannot open file");
  // Read straight into the buffer at the size the file has now, then whatever it grew by.
  std::error_code ec;
  const auto expected = fs::file_size(fs::u8path(path), ec);
  Bytes bytes(ec ? 0 : static_cast<std::size_t>(expected));
  std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f.get());
  if (got == bytes.size()) {
    std::uint8_t chunk[1 << 12];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0;) {
      bytes.insert(bytes.end(), chunk, chunk + n);
      got += n;
    }
  }
  if (std::ferror(f.get())) fail("Cannot read file", path, errno ? errno : EIO);
  bytes.resize(got);
  return bytes;
}

void DiskFileSystem::writeFile(const std::string& path, ByteView bytes) {
  FilePtr f = openOrFail(path, "wb", "Cannot create file");
  writeAll(f.get(), bytes, path);
  errno = 0;
  if (std::fclose(f.release()) != 0) fail("Cannot write to file", path, errno ? errno : EIO);
}

std::unique_ptr<OutputFile> DiskFileSystem::openForAppend(const std::string& path) {
  return std::make_unique<DiskOutputFile>(openOrFail(path, "ab", "Cannot open file"), path);
}

const char* DiskFileSystem::pendingReplacement() noexcept { return g_hasPending ? g_pending : nullptr; }

std::unique_ptr<OutputFile> DiskFileSystem::createReplacement(const std::string& path) {
  return std::make_unique<DiskReplacement>(path);
}

void DiskFileSystem::replaceFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(fs::u8path(from), fs::u8path(to), ec);
  if (ec) fail("Cannot replace file", to, ec.message());
}

void DiskFileSystem::removeFile(const std::string& path) noexcept {
  std::error_code ec;
  fs::remove(fs::u8path(path), ec);
}

}  // namespace tmb
