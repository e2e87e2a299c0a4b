// Packs 300 snapshot-sized files with `tmb create` and, side by side, concatenates the same
// files with plain reads and writes. Prints the times; it never fails on speed.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/create_image.h"
#include "core/disk_file_system.h"
#include "core/rom_list.h"
#include "core/settings_file.h"
#include "data/embedded.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The benchmark packs this many generated games, each exactly kSnaSize bytes long.
constexpr int kGames = 300;
// That is 27 header bytes plus 49,152 bytes of RAM; data[25] and data[26] below fall in the
// header.
constexpr std::size_t kSnaSize = 49179;  // a 48K .SNA
// Each of the three timings is taken this many times, and the median is reported so that one slow
// round does not skew the figure.
constexpr int kRounds = 5;

// Takes its own copy so that sorting leaves the caller's vector alone. With kRounds = 5 entries it
// returns v[2], the third smallest.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The baseline: each file is read and appended to out, with no parsing or layout. The tmb time is
// divided by this one.
void concatenate(const std::vector<std::string>& files, const fs::path& out) {
  std::FILE* o = std::fopen(out.c_str(), "wb");
  // A 64 KiB buffer takes a whole 49,179-byte file in one fread. The next fread returns 0 and ends
  // the loop.
  std::vector<char> buffer(1 << 16);
  for (const auto& name : files) {
    std::FILE* i = std::fopen(name.c_str(), "rb");
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), i)) > 0) std::fwrite(buffer.data(), 1, n, o);
    std::fclose(i);
  }
  std::fclose(o);
}

// Every progress call is a no-op, so the in-process build prints nothing and terminal output stays
// out of its time.
struct QuietProgress : tmb::Progress {
  void setMinimum(int) override {}
  void setMaximum(int) override {}
  void setStep(int) override {}
  void stepIt() override {}
  void setPosition(int) override {}
};
// askYesNo always returns true, as `--yes` does for the command. Any question the build asks lets
// it go on instead of waiting for input.
struct QuietUi : tmb::UserInterface {
  QuietProgress bar;
  void message(const std::string&, const std::string&, tmb::MessageIcon) override {}
  bool askYesNo(const std::string&, const std::string&) override { return true; }
  tmb::Progress& progress() override { return bar; }
};
// Opening anything yields no result, so the build cannot start another program.
struct NoLauncher : tmb::Launcher {
  std::optional<std::string> open(const std::string&, const std::string&) override { return std::nullopt; }
};

// The core's build alone, in this process: the command without process start and settings.
void createInProcess(const std::vector<std::string>& files, const fs::path& out) {
  tmb::DiskFileSystem disk;
  QuietUi ui;
  NoLauncher launcher;
  tmb::SettingsFile settings;
  tmb::RomList list;
  // The games go into a fresh in-memory SettingsFile with the preset "Kempston", so no settings
  // file is read or saved.
  list.addGames(settings, files, "Kempston");
  // The out path goes where create passes its working directory, with no theme files and no out
  // folder.
  tmb::BuildEnvironment env{disk, ui, launcher, tmb::data::emulatorImage(), nullptr, out.string(), std::nullopt};
  // Any result other than Created ends the benchmark with status 1, so a failed build can never
  // pass for a fast one.
  if (tmb::createImage(list.rows(), settings, env) != tmb::CreateResult::Created) std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pack_bench PATH-TO-TMB\n");
    return 2;
  }
  // The path is made absolute because the command first changes into dir, where a relative path
  // would no longer resolve.
  const std::string tmb = fs::absolute(argv[1]).string();
  // The process id in the folder name keeps runs that overlap from sharing files.
  const fs::path dir = fs::temp_directory_path() / ("tmb-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir / "games");
  std::vector<std::string> files;
  std::string args;
  std::vector<char> data(kSnaSize);
  for (int g = 0; g < kGames; ++g) {
    // The byte is g * 31 + i, cut to a char, so the games differ. For example, game 1 starts with
    // the byte 31 and game 0 with 0.
    for (std::size_t i = 0; i < kSnaSize; ++i) data[i] = static_cast<char>(g * 31 + i);
    // Interrupt mode 1 and a white border, as any .SNA has: a header of printable bytes alone
    // (some of these patterns) is text, which the build refuses.
    data[25] = 1;
    data[26] = 7;
    const fs::path p = dir / "games" / ("game" + std::to_string(g) + ".sna");
    // The temporary stream closes at the end of this statement, so each file is complete before
    // any timing starts.
    std::ofstream(p, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    files.push_back(p.string());
    // Each path is single-quoted so that the shell keeps it as one argument.
    args += " '" + p.string() + "'";
  }
  // `--yes` answers any question. Output goes to /dev/null so that printing is not timed.
  const std::string command = "cd '" + dir.string() + "' && '" + tmb + "' create --yes --out out" + args + " >/dev/null";

  std::vector<double> tmbTimes, catTimes, coreTimes;
  // createInProcess writes its image under this folder, so the folder must exist before the first
  // round.
  fs::create_directories(dir / "core");
  // In each round the three timings run in the same order: concatenation, then the whole `tmb
  // create` process, then the core build alone.
  for (int round = 0; round < kRounds; ++round) {
    auto t0 = Clock::now();
    concatenate(files, dir / "cat.bin");
    auto t1 = Clock::now();
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "pack_bench: tmb create failed\n");
      return 1;
    }
    auto t2 = Clock::now();
    createInProcess(files, dir / "core");
    auto t3 = Clock::now();
    coreTimes.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
    catTimes.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    tmbTimes.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  // This is the image the last round's `tmb create` left in `out`, which is relative to dir
  // because of the cd.
  const auto imageSize = fs::file_size(dir / "out" / "tmb.gba");
  const double tmbMs = median(tmbTimes), catMs = median(catTimes);
  std::printf("pack_bench: %d files of %zu bytes, median of %d rounds\n", kGames, kSnaSize, kRounds);
  std::printf("  tmb create (whole process):  %8.1f ms  (%llu-byte image)\n", tmbMs,
              static_cast<unsigned long long>(imageSize));
  std::printf("  core build in this process:  %8.1f ms\n", median(coreTimes));
  std::printf("  plain concatenation:         %8.1f ms\n", catMs);
  // A ratio of 3.00 means the command took three times as long as copying the same bytes.
  std::printf("  ratio tmb / concatenation:   %8.2f\n", tmbMs / catMs);
  fs::remove_all(dir);
  return 0;
}
