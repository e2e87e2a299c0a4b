#pragma once
// The file operations the builder needs, behind an interface so that the builds run the same
// on disk and on memory (tests, benchmarks).
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/bytes.h"

namespace tmb {

// A failed file operation. The text names the file and the reason, ready to show to the user.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file open for appending; closing flushes and reports a failed write.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual void append(ByteView bytes) = 0;  // throws FileError
  virtual void close() = 0;                 // throws FileError; closing twice is harmless
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual bool folderExists(const std::string& path) = 0;
  // Creates the last level only; false when that fails (the caller finds out at the next write).
  virtual bool createFolder(const std::string& path) = 0;
  virtual bool fileExists(const std::string& path) = 0;
  virtual std::uint64_t fileSize(const std::string& path) = 0;           // throws FileError
  virtual Bytes readFile(const std::string& path) = 0;                   // throws FileError
  virtual void writeFile(const std::string& path, ByteView bytes) = 0;   // creates or truncates
  virtual std::unique_ptr<OutputFile> openForAppend(const std::string& path) = 0;
  // A new file that takes the place of `path` only when it is complete. It is written beside
  // the file `path` names (behind a symbolic link, the link's target); close() flushes it to
  // the medium, gives it the old file's permissions and moves it over the old file in one step.
  // Destroyed without close(), or when close() fails, it is removed and the old file stays as
  // it was. Throws FileError when the old file is read-only.
  virtual std::unique_ptr<OutputFile> createReplacement(const std::string& path) = 0;
  // Moves `from` over `to`, replacing it in one step.
  virtual void replaceFile(const std::string& from, const std::string& to) = 0;
  virtual void removeFile(const std::string& path) noexcept = 0;
};

// Reads a whole file that must be a regular file of at most `limit` bytes, as `what` ("an
// INJECT.INI"); throws FileError naming the file and why (a folder, a device, too large).
Bytes readRegularFile(FileSystem& fs, const std::string& path, std::uint64_t limit, const std::string& what);

// A whole file written through a replacement: the old file stays unless the new one is complete.
inline void replaceWholeFile(FileSystem& fs, const std::string& path, ByteView bytes) {
  const std::unique_ptr<OutputFile> out = fs.createReplacement(path);
  out->append(bytes);
  out->close();
}

}  // namespace tmb
