// tmb preview: the control dialog's picture of a snapshot's screen or a tape's loading screen, as a PNG.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cli/commands.h"
#include "cli/dialog_args.h"
#include "cli/png_file.h"
#include "core/archive_file_system.h"
#include "core/create_image.h"
#include "core/disk_file_system.h"
#include "core/path.h"
#include "core/prepared_game.h"
#include "core/snapshot_preview.h"
#include "core/tape_convert.h"

namespace tmb::cli {

// Shown by --help and wrong usage, and as its part of `tmb --help`.
const char* const kPreviewUsage = "tmb preview GAME.sna|GAME.z80|GAME.szx|GAME.tap|GAME.tzx OUT.png";

namespace {

// Why the picture may not go to `out`, or nullopt. Only a PNG is ever replaced: a typo or
// swapped arguments must not turn a snapshot or anything else into a picture.
std::optional<std::string> outputProblem(DiskFileSystem& fs, const std::string& snapshot, const std::string& out) {
  if (!equalsIgnoreCase(extensionOf(fileNameOf(out)), ".png"))
    return "the picture's name must end in .png: \"" + out + "\"";
  if (fs.folderExists(out)) return "\"" + out + "\" is a folder";
  std::error_code ec;
  if (std::filesystem::equivalent(std::filesystem::u8path(snapshot), std::filesystem::u8path(out), ec))
    return "\"" + out + "\" is the snapshot itself";
  if (!std::filesystem::exists(std::filesystem::u8path(out), ec)) return std::nullopt;
  const Bytes head = [&] {
    try {
      return fs.fileSize(out) <= (64u << 20) ? fs.readFile(out) : Bytes();
    } catch (const FileError&) {
      return Bytes();
    }
  }();
  if (!isPng(head)) return "\"" + out + "\" exists and is not a PNG picture; it is left as it is";
  return std::nullopt;
}

}  // namespace

int runPreviewCommand(int argc, char** argv) {
  Arguments args(argc, argv);
  std::vector<std::string> files;
  while (args.next()) {
    if (args.isOption() && isHelpOption(args.current())) return showUsage(kPreviewUsage);
    if (args.isOption()) return usageError("unknown option \"" + args.current() + "\"", kPreviewUsage);
    if (args.current().empty()) return usageError("a file name is empty", kPreviewUsage);
    files.push_back(args.current());
  }
  if (files.size() != 2) return usageError("a snapshot or tape and a PNG file to write are needed", kPreviewUsage);

  DiskFileSystem disk;
  ArchiveFileSystem fs(disk);  // "pack.zip/GAME.SNA" is a game inside an archive
  const std::string snapshot = fullPath(files[0]), out = fullPath(files[1]);
  if (const auto problem = outputProblem(disk, snapshot, out)) return usageError(*problem, kPreviewUsage);

  // The check that create makes: a file that cannot be a game has no screen to show either.
  // The contents are what the cartridge carries: a .SZX as the .Z80 it becomes.
  // A tape's is its tape image's loading screen, if it has one.
  const PreparedGame game = prepareGame(fs, snapshot);
  if (game.problem) {
    std::fprintf(stderr, "tmb: %s\n", game.problem->c_str());
    return kExitFailed;
  }
  const std::optional<Bytes>& memory = game.screen;
  if (!memory) {
    std::fprintf(stderr, "tmb: \"%s\" holds no screen: a version 2 or 3 .Z80 without the block of page 8\n",
                 files[0].c_str());
    return kExitFailed;
  }
  SnapshotPreview preview;
  preview.draw(*memory);
  try {
    // Complete or not at all, as the image is written.
    replaceWholeFile(fs, out, pngBytes(preview.pixels(), kScreenWidth, kScreenHeight));
  } catch (const FileError& e) {
    std::fprintf(stderr, "tmb: the picture was not written. %s\n", e.what());
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace tmb::cli
