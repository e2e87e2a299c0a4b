#pragma once
// The files inside .zip archives as if each archive were a folder: "C:\Games\pack.zip\CAVE.SNA"
// is the entry CAVE.SNA of pack.zip. Everything else goes to the file system below unchanged,
// so the builds, the checks and the preview take games from archives without knowing of them.
#include <string>
#include <vector>

#include "core/file_system.h"
#include "core/zip_archive.h"

namespace tmb {

class ArchiveFileSystem : public FileSystem {
 public:
  explicit ArchiveFileSystem(FileSystem& disk) : disk_(disk) {}

  bool folderExists(const std::string& path) override;
  bool createFolder(const std::string& path) override { return disk_.createFolder(path); }
  bool fileExists(const std::string& path) override;
  std::uint64_t fileSize(const std::string& path) override;
  Bytes readFile(const std::string& path) override;
  void writeFile(const std::string& path, ByteView bytes) override { disk_.writeFile(path, bytes); }
  std::unique_ptr<OutputFile> openForAppend(const std::string& path) override { return disk_.openForAppend(path); }
  std::unique_ptr<OutputFile> createReplacement(const std::string& path) override {
    return disk_.createReplacement(path);
  }
  void replaceFile(const std::string& from, const std::string& to) override { disk_.replaceFile(from, to); }
  void removeFile(const std::string& path) noexcept override { disk_.removeFile(path); }

  // The paths of the games an archive holds (entries whose names games have), in the archive's
  // order. Throws FileError naming the archive when it cannot be read, is damaged or holds no
  // game.
  std::vector<std::string> gamesIn(const std::string& archivePath);

 private:
  struct Member {
    std::string archive, entry;
  };
  // The archive and the entry a path names, when it goes into an archive that exists.
  bool split(const std::string& path, Member* member);
  const ZipArchive& archive(const std::string& path);  // throws FileError
  const ZipEntry& entry(const Member& member);          // throws FileError

  FileSystem& disk_;
  std::string cachedPath_;
  Bytes cachedBytes_;
  std::optional<ZipArchive> cached_;
};

// The path as a folder of the disk sees it: an archive's entry stands for the archive's folder.
// "C:\g\pack.zip\CAVE.SNA" -> "C:\g\"; other paths -> their folder.
std::string diskFolderOf(const std::string& path);

// The games that `paths` name, with every .zip archive among them replaced by the games inside.
// An archive that cannot be read, is damaged or holds no game gives a line in `problems`.
std::vector<std::string> withArchivesOpened(ArchiveFileSystem& fs, const std::vector<std::string>& paths,
                                            std::vector<std::string>* problems);

}  // namespace tmb
