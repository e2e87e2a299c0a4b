#pragma once
// The real `tmb` command run in a temporary folder of its own: a "games" folder and a copy of
// the shipped TMB.INI. Needs TMB_BINARY and TMB_SHIPPED_INI.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/bytes.h"

namespace tmb {
namespace {

namespace fs = std::filesystem;

inline Bytes readFile(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
inline std::string readText(const fs::path& path) {
  const Bytes b = readFile(path);
  return std::string(b.begin(), b.end());
}
inline void writeFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An INJECT.INI record: path, name, and assignment 10 (Button A) as the Kempston fire.
inline std::string injectRecord(const std::string& path, const std::string& name) {
  std::string r = {'\0', static_cast<char>(path.size()), '\0'};
  r += path + std::string(8, '\0') + name + std::string(8 - name.size(), '\0') + std::string(32, '\0');
  for (int i = 0; i < 9; ++i) r += std::string(4, '\0');
  return r + std::string{'\x01', '\x1F', '\x10', '\0'};
}

struct Cli : ::testing::Test {
  fs::path dir;
  std::string out, err;

  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("tmb-cli-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "games");
    fs::copy_file(TMB_SHIPPED_INI, dir / "TMB.INI");
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs tmb in `dir` without a terminal (behind `prefix`, such as a limit); returns its exit
  // status.
  int tmb(const std::string& args, const std::string& prefix = "") {
    const std::string cmd =
        "cd '" + dir.string() + "' && " + prefix + "'" TMB_BINARY "' " + args + " </dev/null >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    out = readText(dir / "out.txt");
    err = readText(dir / "err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

}  // namespace
}  // namespace tmb
