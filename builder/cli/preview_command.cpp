// tmb preview: the control dialog's picture of a snapshot's screen or a tape's loading screen, as a PNG.
#include <cstdio>

#include "cli/commands.h"
#include "cli/dialog_args.h"
#include "cli/png_file.h"
#include "core/disk_file_system.h"
#include "core/snapshot_preview.h"
#include "core/tape_convert.h"

namespace tmb::cli {

namespace {
const char* const kPreviewUsage = "tmb preview GAME.sna|GAME.z80|GAME.tap|GAME.tzx OUT.png";
}

int runPreviewCommand(int argc, char** argv) {
  Arguments args(argc, argv);
  std::vector<std::string> files;
  while (args.next()) {
    if (args.isOption()) return usageError("unknown option \"" + args.current() + "\"", kPreviewUsage);
    files.push_back(args.current());
  }
  if (files.size() != 2) return usageError("a snapshot or tape and a PNG file to write are needed", kPreviewUsage);

  DiskFileSystem fs;
  Bytes file;
  try {
    file = fs.readFile(fullPath(files[0]));
  } catch (const FileError& e) {
    std::fprintf(stderr, "tmb: %s\n", e.what());
    return kExitFailed;
  }
  if (isTapeName(files[0])) {
    if (const auto problem = tapeProblem(file, files[0])) {
      std::fprintf(stderr, "tmb: \"%s\" %s\n", files[0].c_str(), problem->c_str());
      return kExitFailed;
    }
  }
  const auto memory = gameScreenMemory(file, files[0]);
  if (!memory) {
    std::fprintf(stderr, "tmb: \"%s\" holds no screen: a version 2 or 3 .Z80 without the block of page 8\n",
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
