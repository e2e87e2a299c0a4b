#include "core/disk_file_system.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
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

class DiskReplacement : public OutputFile {
 public:
  explicit DiskReplacement(const std::string& path) : shown_(path) {
    const fs::path target = realTarget(fs::u8path(path));
    target_ = target.u8string();
    fresh_ = target_ + ".new";
    std::error_code ec;
    const fs::file_status old = fs::status(target, ec);
    if (!ec && fs::exists(old)) {
      if (fs::is_directory(old)) fail("Cannot create file", shown_, "Is a directory");
      // Renaming would replace a read-only file all the same; the user made it read-only to keep it.
      if ((old.permissions() & fs::perms::owner_write) == fs::perms::none)
        fail("Cannot replace file", shown_, "it is read-only");
      permissions_ = old.permissions();
    }
    file_ = openOrFail(fresh_, "wb", "Cannot create file");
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
    writeAll(file_.get(), bytes, fresh_);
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
      fail("Cannot write to file", fresh_, error ? error : EIO);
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

std::uint64_t DiskFileSystem::fileSize(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(fs::u8path(path), ec);
  if (ec) fail("Cannot open file", path, ec.message());
  return size;
}

Bytes DiskFileSystem::readFile(const std::string& path) {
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
