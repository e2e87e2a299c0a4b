// tmb preview: the control dialog's picture of a snapshot's screen, as a PNG.
#include <cstdio>

#include "cli/commands.h"
#include "cli/dialog_args.h"
#include "cli/png_file.h"
#include "core/archive_file_system.h"
#include "core/disk_file_system.h"
#include "core/snapshot_preview.h"

namespace tmb::cli {

namespace {
const char* const kPreviewUsage = "tmb preview GAME.sna|GAME.z80|GAME.szx OUT.png";
}

int runPreviewCommand(int argc, char** argv) {
  Arguments args(argc, argv);
  std::vector<std::string> files;
  while (args.next()) {
    if (args.isOption()) return usageError("unknown option \"" + args.current() + "\"", kPreviewUsage);
    files.push_back(args.current());
  }
  if (files.size() != 2) return usageError("a snapshot and a PNG file to write are needed", kPreviewUsage);

  DiskFileSystem disk;
  ArchiveFileSystem fs(disk);  // "pack.zip/GAME.SNA" is a game inside an archive
  Bytes file;
  try {
    file = fs.readFile(fullPath(files[0]));
  } catch (const FileError& e) {
    std::fprintf(stderr, "tmb: %s\n", e.what());
    return kExitFailed;
  }
  const auto memory = snapshotScreenMemoryOf(file, files[0]);
  if (!memory) {
    std::fprintf(stderr, "tmb: \"%s\" holds no screen: a version 2 or 3 .Z80 without the block of page 8, or a .SZX that cannot be read\n",
                 files[0].c_str());
    return kExitFailed;
  }
  SnapshotPreview preview;
  preview.draw(*memory);
  if (!writePng(files[1], preview.pixels(), kScreenWidth, kScreenHeight)) {
    std::fprintf(stderr, "tmb: cannot write the picture \"%s\"\n", files[1].c_str());
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace tmb::cli
