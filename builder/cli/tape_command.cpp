// tmb tape: what a .TAP or .TZX file holds, block by block, as the builder reads it.
#include <cstdio>

#include "cli/commands.h"
#include "cli/dialog_args.h"
#include "core/cartridge.h"
#include "core/disk_file_system.h"
#include "core/tape_convert.h"
#include "core/tape_listing.h"

namespace tmb::cli {

// Shown by --help and wrong usage, and as its part of `tmb --help`.
const char* const kTapeUsage = "tmb tape GAME.tap|GAME.tzx";

int runTapeCommand(int argc, char** argv) {
  Arguments args(argc, argv);
  std::vector<std::string> files;
  while (args.next()) {
    if (args.isOption() && isHelpOption(args.current())) return showUsage(kTapeUsage);
    if (args.isOption()) return usageError("unknown option \"" + args.current() + "\"", kTapeUsage);
    if (args.current().empty()) return usageError("a file name is empty", kTapeUsage);
    files.push_back(args.current());
  }
  if (files.size() != 1) return usageError("one tape file is needed", kTapeUsage);
  if (!isTapeName(files[0])) return usageError("\"" + files[0] + "\" is not a .tap or .tzx file", kTapeUsage);

  DiskFileSystem fs;
  Bytes file;
  try {
    // No tape larger than a cartridge can go onto one; nor is it read.
    file = readRegularFile(fs, fullPath(files[0]), kCartridgeSize, "a tape on a GBA cartridge");
  } catch (const FileError& e) {
    std::fprintf(stderr, "tmb: %s\n", e.what());
    return kExitFailed;
  }
  auto result = convertTape(file, files[0]);
  if (const auto* reason = std::get_if<std::string>(&result)) {
    std::fprintf(stderr, "tmb: \"%s\" %s\n", files[0].c_str(), reason->c_str());
    return kExitFailed;
  }
  const Bytes& image = std::get<Bytes>(result);
  std::printf("%s: %s\n", files[0].c_str(), tapeSummary(image).c_str());
  std::printf("Block  Type                  Contents\n");
  for (const std::string& line : describeTape(image)) std::printf("%s\n", line.c_str());
  return kExitOk;
}

}  // namespace tmb::cli
