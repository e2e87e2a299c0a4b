// Any bytes as an INJECT.INI: the whole-file check and the import agree, a refused file changes
// nothing, and what an accepted one writes survives a save and a load unchanged, with every
// name valid UTF-8 and no game written into a preset or a fixed section.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/inject_import.h"
#include "core/rom_list.h"
#include "core/settings_file.h"
#include "core/user_interface.h"

namespace {

struct NoProgress : tmb::Progress {
  void setMinimum(int) override {}
  void setMaximum(int) override {}
  void setStep(int) override {}
  void stepIt() override {}
  void setPosition(int) override {}
};

bool validUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<std::uint8_t>(s[i]);
    const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<std::uint8_t>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the file's size, so that a read past its end is caught.
  const std::vector<uint8_t> file(data, data + size);
  tmb::SettingsFile settings = tmb::SettingsFile::parse("[Control_Kempston]\r\nButton A=JOY FIRE\r\n[known]\r\nFilename=x\r\n");
  const tmb::SettingsFile before = settings;
  NoProgress progress;
  const tmb::ImportCounts counts =
      tmb::importRecords(tmb::ByteView(file.data(), file.size()), settings, {true, true}, progress);
  if (counts.problem.empty() != !tmb::checkInjectFile(tmb::ByteView(file.data(), file.size()))) std::abort();
  if (!counts.problem.empty()) {
    if (!(settings == before)) std::abort();
    return 0;
  }
  if (!(tmb::SettingsFile::parse(settings.text()) == settings)) std::abort();
  if (settings.readString("Control_Kempston", "Button A", "") != "JOY FIRE" ||
      settings.sectionExists("Control_Kempston") != true || settings.readString("Control_Kempston", "Control", "-") != "-")
    std::abort();
  for (const std::string& section : settings.sectionNames()) {
    if (!validUtf8(section)) std::abort();
    if (section != "Control_Kempston" && tmb::gameKeyProblem(section)) std::abort();
    if (!validUtf8(settings.readString(section, "Filename", ""))) std::abort();
  }
  return 0;
}
