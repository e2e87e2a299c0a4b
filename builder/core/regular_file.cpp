#include "core/file_system.h"
#include "core/snapshot_check.h"

namespace tmb {

Bytes readRegularFile(FileSystem& fs, const std::string& path, std::uint64_t limit, const std::string& what) {
  if (fs.folderExists(path)) throw FileError("\"" + path + "\" is a folder, not " + what);
  // The size first: a device such as /dev/zero never ends, and a huge file would fill the memory.
  const std::uint64_t size = fs.fileSize(path);
  if (size > limit)
    throw FileError("\"" + path + "\" is " + groupedNumber(size) + " bytes, too large for " + what + " (at most " +
                    groupedNumber(limit) + ")");
  return fs.readFile(path);
}

}  // namespace tmb
