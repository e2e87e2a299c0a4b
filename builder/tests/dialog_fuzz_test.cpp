// Random, cut and damaged input for the INJECT.INI import and the snapshot preview: nothing
// crashes, nothing is read outside the input (each input lies in a buffer of exactly its size,
// so a sanitizer build catches any overread), and the results keep their promises.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include "core/inject_import.h"
#include "core/settings_file.h"
#include "core/snapshot_preview.h"
#include "test_support.h"

namespace tmb {
namespace {

using test::RecordingProgress;

Bytes randomBytes(std::mt19937& rng, std::size_t size) {
  std::uniform_int_distribution<int> byte(0, 255);
  Bytes b(size);
  for (auto& x : b) x = static_cast<std::uint8_t>(byte(rng));
  return b;
}

// A plausible record: a short path with brackets, dots and separators, a name, and
// assignments drawn mostly from the table's own types and rows.
Bytes randomRecord(std::mt19937& rng) {
  static const char pathChars[] = "AB:\\/.[]xyZ0 \r\n\x01\xE9";
  std::uniform_int_distribution<int> pathLength(0, 24), pick(0, sizeof pathChars - 2), byte(0, 255), coin(0, 3);
  const int n = pathLength(rng);
  Bytes r = {static_cast<std::uint8_t>(byte(rng)), static_cast<std::uint8_t>(n), 0};
  for (int i = 0; i < n; ++i) r.push_back(static_cast<std::uint8_t>(pathChars[pick(rng)]));
  for (int i = 0; i < 48; ++i) r.push_back(static_cast<std::uint8_t>(coin(rng) ? byte(rng) % 128 : 0));
  for (int i = 0; i < 10; ++i) {
    r.push_back(static_cast<std::uint8_t>(coin(rng) ? 1 + coin(rng) % 2 : byte(rng)));
    r.push_back(static_cast<std::uint8_t>(coin(rng) ? (coin(rng) ? 31 : coin(rng)) : byte(rng)));
    r.push_back(static_cast<std::uint8_t>(1u << (byte(rng) % 8)));
    r.push_back(static_cast<std::uint8_t>(byte(rng)));
  }
  return r;
}

TEST(DialogFuzz, ImportTakesAnyFile) {
  std::mt19937 rng(20261212);
  std::uniform_int_distribution<int> records(0, 6), kind(0, 3), cut(0, 120);
  for (int round = 0; round < 3000; ++round) {
    Bytes file;
    switch (kind(rng)) {
      case 0:
        file = randomBytes(rng, static_cast<std::size_t>(cut(rng)) * 4);
        break;
      default:
        for (int r = records(rng); r > 0; --r) {
          const Bytes one = randomRecord(rng);
          for (std::uint8_t b : one) file.push_back(b);
        }
        if (kind(rng) == 0 && !file.empty()) file.resize(file.size() - 1 - static_cast<std::size_t>(cut(rng)) % file.size());
    }
    SettingsFile settings;
    settings.writeString("known", "Filename", "x");
    RecordingProgress progress;
    const Bytes exact(file);  // an allocation of exactly the file's size
    const ImportOptions options{round % 2 == 0, round % 3 == 0};
    const ImportCounts counts = importRecords(exact, settings, options, progress);
    ASSERT_EQ(progress.steps, counts.records) << "round " << round;
    ASSERT_EQ(counts.problem.empty(), !checkInjectFile(exact)) << "round " << round;
    ASSERT_LE(counts.added + counts.updated + counts.cutShort, counts.records);
    ASSERT_LE(counts.cutShort, 1);
    // What the import wrote survives a save and a load unchanged.
    ASSERT_TRUE(SettingsFile::parse(settings.text()) == settings) << "round " << round << "\n" << settings.text();
    for (const std::string& section : settings.sectionNames()) ASSERT_FALSE(section.empty());
  }
}

TEST(DialogFuzz, ImportOfACutFileKeepsTheWholeRecords) {
  // Five records "A:\GAME<i>.SNA" with random bytes everywhere else; the file is cut at every
  // length: each whole record is added, and a part after them is the one cut short.
  std::mt19937 rng(7);
  Bytes file;
  std::vector<std::size_t> ends;
  for (int i = 0; i < 5; ++i) {
    const std::string path = "A:\\GAME" + std::to_string(i) + ".SNA";
    Bytes r = randomBytes(rng, kImportRecordFixed + path.size());
    r[1] = static_cast<std::uint8_t>(path.size());
    r[2] = 0;
    std::copy(path.begin(), path.end(), r.begin() + 3);
    const auto name = r.begin() + 3 + static_cast<std::ptrdiff_t>(path.size()) + 8;
    std::fill(name, name + 8, 'N');  // the name must be text
    for (std::uint8_t b : r) file.push_back(b);
    ends.push_back(file.size());
  }
  for (std::size_t length = 0; length <= file.size(); ++length) {
    const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
    SettingsFile settings;
    RecordingProgress progress;
    const ImportCounts counts = importRecords(cut, settings, {true, false}, progress);
    const auto whole = static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), length) - ends.begin());
    const std::size_t wholeEnd = whole ? ends[whole - 1] : 0;
    ASSERT_EQ(counts.added, static_cast<int>(whole)) << length;
    ASSERT_EQ(counts.cutShort, length > wholeEnd ? 1 : 0) << length;
    ASSERT_EQ(settings.sectionNames().size(), whole) << length;
  }
}

Bytes readDisk(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST(DialogFuzz, PreviewTakesAnySnapshot) {
  std::vector<Bytes> seeds;
  for (const char* name : {"rings.sna", "rings-v1.z80", "rings-v2.z80", "rings-v3.z80", "rings-snapconv.z80"})
    seeds.push_back(readDisk(std::string(TMB_PREVIEW_FIXTURES) + "/" + name));
  std::mt19937 rng(1982);
  std::uniform_int_distribution<int> kind(0, 3), byte(0, 255);
  SnapshotPreview preview;
  for (int round = 0; round < 4000; ++round) {
    Bytes file;
    const Bytes& seed = seeds[static_cast<std::size_t>(round) % seeds.size()];
    switch (kind(rng)) {
      case 0:  // noise of any length, headers included
        file = randomBytes(rng, static_cast<std::size_t>(byte(rng)) * byte(rng));
        break;
      case 1:  // a real snapshot cut anywhere
        file.assign(seed.begin(), seed.begin() + std::uniform_int_distribution<std::ptrdiff_t>(
                                                     0, static_cast<std::ptrdiff_t>(seed.size()))(rng));
        break;
      default: {  // a real snapshot with damaged bytes, mostly in its headers
        file = seed;
        for (int k = byte(rng) % 8; k >= 0; --k) {
          const std::size_t at = static_cast<std::size_t>(byte(rng) % 2 ? byte(rng) % 100 : rng() % file.size());
          file[at] = static_cast<std::uint8_t>(byte(rng));
        }
      }
    }
    const Bytes exact(file);
    const bool sna = round % 5 == 0;
    const auto memory = snapshotScreenMemory(exact, sna);
    if (sna) {
      ASSERT_TRUE(memory);
    }
    if (!memory) continue;
    ASSERT_EQ(memory->size(), kScreenPageSize);
    preview.draw(*memory);
  }
  preview.draw(Bytes(10, 0xFF));  // fewer bytes than a screen: the rest counts as 0
  EXPECT_EQ(preview.pixel(255, 191), 0u);
}

}  // namespace
}  // namespace tmb
