#pragma once
// Shared fixtures: a user interface that records what the builds show, and a launcher that
// records what they start.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/user_interface.h"

namespace tmb::test {

struct RecordingProgress : Progress {
  int minimum = -1, maximum = -1, step = -1, position = 0, steps = 0;
  std::function<void(int steps)> onStep;  // after each step, with the count so far
  void setMinimum(int v) override { minimum = v; }
  void setMaximum(int v) override { maximum = v; }
  void setStep(int v) override { step = v; }
  void stepIt() override {
    position += step;
    ++steps;
    if (onStep) onStep(steps);
  }
  void setPosition(int v) override { position = v; }
};

struct Shown {
  std::string text, caption;
  MessageIcon icon;
};

struct RecordingUi : UserInterface {
  bool answer = true;
  std::vector<Shown> messages;
  std::vector<std::string> questions;
  RecordingProgress bar;

  void message(const std::string& text, const std::string& caption, MessageIcon icon) override {
    messages.push_back({text, caption, icon});
  }
  bool askYesNo(const std::string& text, const std::string& caption) override {
    questions.push_back(caption + "|" + text);
    return answer;
  }
  Progress& progress() override { return bar; }
  std::vector<std::string> notes;
  void note(const std::string& line) override { notes.push_back(line); }
  std::vector<std::string> texts() const {
    std::vector<std::string> t;
    for (const auto& m : messages) t.push_back(m.text);
    return t;
  }
};

struct RecordingLauncher : Launcher {
  std::optional<std::string> failure;
  std::vector<std::string> started;  // "file|folder"
  std::optional<std::string> open(const std::string& file, const std::string& folder) override {
    started.push_back(file + "|" + folder);
    return failure;
  }
};

inline Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A file of `size` bytes whose content tells where each byte came from.
inline Bytes patterned(std::size_t size, std::uint8_t seed) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
  return b;
}

// A .SNA of the one size the emulator takes.
inline Bytes snaSnapshot(std::uint8_t seed) { return patterned(27 + 49152, seed); }

// A Spectrum 128 .SNA that reads whole (131,103 bytes): `port` is the paging byte (the page at
// 0xC000 neither 2 nor 5), no TR-DOS.
inline Bytes sna128Snapshot(std::uint8_t seed, std::uint8_t port = 0x10) {
  Bytes f = patterned(131103, seed);
  f[49179 + 2] = port;
  f[49179 + 3] = 0;
  return f;
}

// Compressed memory: 49,152 bytes as runs of `fill`, in the .Z80 format.
inline Bytes z80Runs(std::size_t bytes, std::uint8_t fill) {
  Bytes runs;
  for (; bytes > 0; bytes -= std::min<std::size_t>(bytes, 255))
    runs.insert(runs.end(), {0xED, 0xED, static_cast<std::uint8_t>(std::min<std::size_t>(bytes, 255)), fill});
  return runs;
}

// A version 1 .Z80 that loads: the header, 49,152 bytes of memory in runs, the end mark, then
// patterned bytes up to `size` in all (at least 806).
inline Bytes z80Snapshot(std::size_t size, std::uint8_t seed) {
  Bytes f = patterned(30, seed);
  f[6] = 0x00;
  f[7] = 0x80;  // PC 0x8000: version 1
  f[12] = 0x20;  // compressed
  const Bytes runs = z80Runs(49152, seed);
  f.insert(f.end(), runs.begin(), runs.end());
  f.insert(f.end(), {0x00, 0xED, 0xED, 0x00});
  const Bytes tail = patterned(size > f.size() ? size - f.size() : 0, seed);
  f.insert(f.end(), tail.begin(), tail.end());
  return f;
}

// A .zip archive of stored entries, written by hand so that a test can give it what no zipper
// writes: any bytes in a name, two entries of one name, entries that share their data.
struct ZipMember {
  std::string name;
  Bytes data;
  int sameDataAs = -1;  // the index of an earlier member whose local header and data this one uses
};

inline std::uint32_t crc32Of(const Bytes& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t b : data) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

inline Bytes storedZip(const std::vector<ZipMember>& members) {
  Bytes out, central;
  auto put = [](Bytes& b, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  std::vector<std::uint32_t> at;
  for (const ZipMember& m : members) {
    const std::uint32_t crc = crc32Of(m.data), size = static_cast<std::uint32_t>(m.data.size());
    std::uint32_t local = static_cast<std::uint32_t>(out.size());
    if (m.sameDataAs >= 0) {
      local = at[static_cast<std::size_t>(m.sameDataAs)];
    } else {
      put(out, 0x04034b50, 4), put(out, 20, 2), put(out, 0, 2), put(out, 0, 2), put(out, 0, 4);
      put(out, crc, 4), put(out, size, 4), put(out, size, 4), put(out, static_cast<std::uint32_t>(m.name.size()), 2);
      put(out, 0, 2);
      out.insert(out.end(), m.name.begin(), m.name.end());
      out.insert(out.end(), m.data.begin(), m.data.end());
    }
    at.push_back(local);
    put(central, 0x02014b50, 4), put(central, 20, 2), put(central, 20, 2), put(central, 0, 2), put(central, 0, 2);
    put(central, 0, 4), put(central, crc, 4), put(central, size, 4), put(central, size, 4);
    put(central, static_cast<std::uint32_t>(m.name.size()), 2), put(central, 0, 2), put(central, 0, 2);
    put(central, 0, 2), put(central, 0, 2), put(central, 0, 4), put(central, local, 4);
    central.insert(central.end(), m.name.begin(), m.name.end());
  }
  const auto centralAt = static_cast<std::uint32_t>(out.size());
  out.insert(out.end(), central.begin(), central.end());
  put(out, 0x06054b50, 4), put(out, 0, 2), put(out, 0, 2);
  put(out, static_cast<std::uint32_t>(members.size()), 2), put(out, static_cast<std::uint32_t>(members.size()), 2);
  put(out, static_cast<std::uint32_t>(central.size()), 4), put(out, centralAt, 4), put(out, 0, 2);
  return out;
}

}  // namespace tmb::test
