// `tmb import` of INJECT.INI files of 5,000, 20,000 and 100,000 records into an empty TMB.INI,
// then `tmb list` of the settings that gives. Prints the times and the time per record, which
// stays flat when both grow linearly; it never fails on speed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string record(int n) {
  const std::string path = "C:\\GAMES\\GAME" + std::to_string(n) + ".SNA";
  std::string r = {'\0', static_cast<char>(path.size()), '\0'};
  r += path + std::string(8, '\0') + "Game" + std::string(4, '\0') + std::string(32, '\0');
  for (int i = 0; i < 10; ++i) r += std::string{'\x02', static_cast<char>(i % 8), '\x01', '\0'};
  return r;
}

double seconds(const std::string& command) {
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tmb_import_bench TMB\n");
    return 2;
  }
  const fs::path dir = fs::temp_directory_path() / ("tmb-import-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::printf("%9s  %10s  %8s  %12s  %8s  %12s\n", "records", "INI bytes", "import", "per record", "list", "per record");
  for (int records : {5000, 20000, 100000}) {
    {
      std::ofstream f(dir / "INJECT.INI", std::ios::binary);
      for (int n = 0; n < records; ++n) f << record(n);
    }
    fs::remove(dir / "TMB.INI");
    const std::string tmb = "cd '" + dir.string() + "' && '" + argv[1] + "' ";
    const double import = seconds(tmb + "import INJECT.INI >/dev/null");
    const double list = seconds(tmb + "list >/dev/null");
    std::printf("%9d  %10ju  %7.2fs  %10.1fus  %7.2fs  %10.1fus\n", records,
                static_cast<std::uintmax_t>(fs::file_size(dir / "TMB.INI")), import, import / records * 1e6, list,
                list / records * 1e6);
  }
  fs::remove_all(dir);
  return 0;
}
