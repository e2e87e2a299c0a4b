#pragma once
#include "core/file_system.h"

namespace tmb {

// The real file system, through the C library so that errors carry the system's reason.
class DiskFileSystem : public FileSystem {
 public:
  bool folderExists(const std::string& path) override;
  bool createFolder(const std::string& path) override;
  bool fileExists(const std::string& path) override;
  std::uint64_t fileSize(const std::string& path) override;
  Bytes readFile(const std::string& path) override;
  void writeFile(const std::string& path, ByteView bytes) override;
  std::unique_ptr<OutputFile> openForAppend(const std::string& path) override;
  // The new file is created exclusively (never through a link) as "<target>.<process>-<n>.new"
  // in the target's folder; such files that a killed run left are removed first.
  std::unique_ptr<OutputFile> createReplacement(const std::string& path) override;
  void replaceFile(const std::string& from, const std::string& to) override;
  void removeFile(const std::string& path) noexcept override;

  // The unfinished replacement file being written now, or nullptr. A signal handler may remove
  // it (it is a plain array in static storage), so an interrupted build leaves nothing behind.
  static const char* pendingReplacement() noexcept;
};

}  // namespace tmb
