// A headless GBA for tests: runs a cartridge image in mGBA and lets the test
// preset SRAM and memory, hold buttons, run frames and read back everything
// the program did (memory, registers, screen, sound, emulated cycles).
#ifndef TAMBERLIN_HARNESS_GBA_HARNESS_H
#define TAMBERLIN_HARNESS_GBA_HARNESS_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tmb::harness {

constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 160;
constexpr uint32_t kCyclesPerFrame = 280896;  // one GBA video frame
constexpr uint32_t kAudioRate = 32768;        // stereo samples per second captured
// Battery SRAM of a flash cartridge (64 KB: the settings and a state slot) or
// of an ordinary one (32 KB, mirrored above).
constexpr size_t kSram64K = 0x10000;
constexpr size_t kSram32K = 0x8000;

// Button bits, in KEYINPUT order; a set bit is a held button.
enum Key : uint16_t {
  kKeyA = 1 << 0,
  kKeyB = 1 << 1,
  kKeySelect = 1 << 2,
  kKeyStart = 1 << 3,
  kKeyRight = 1 << 4,
  kKeyLeft = 1 << 5,
  kKeyUp = 1 << 6,
  kKeyDown = 1 << 7,
  kKeyR = 1 << 8,
  kKeyL = 1 << 9,
};

class Gba {
 public:
  Gba();
  ~Gba();
  Gba(const Gba&) = delete;
  Gba& operator=(const Gba&) = delete;

  // Before start(): the cartridge, its SRAM (missing bytes read 0xFF, as a new
  // cartridge) and memory written after reset and before the first instruction.
  bool loadImageFile(const std::string& path, std::string* error);
  void loadImage(std::vector<uint8_t> image);
  void presetSram(std::vector<uint8_t> sram);
  void setSramSize(size_t bytes);  // kSram64K (the default) or kSram32K
  void pokeBeforeStart(uint32_t address, std::vector<uint8_t> bytes);
  bool start(std::string* error);

  void setKeys(uint16_t keys);
  void runFrames(int frames);
  // Runs whole frames until done() holds; false when maxFrames passed first.
  bool runUntil(const std::function<bool(Gba&)>& done, int maxFrames);
  // One instruction at a time until done() holds; false when maxCycles of
  // GBA time passed first. For stopping at an exact point of the program.
  bool stepUntil(const std::function<bool(Gba&)>& done, uint64_t maxCycles);

  uint8_t read8(uint32_t address) const;
  uint16_t read16(uint32_t address) const;
  uint32_t read32(uint32_t address) const;
  std::vector<uint8_t> read(uint32_t address, size_t size) const;
  void write(uint32_t address, const std::vector<uint8_t>& bytes);
  // The value last written to an I/O register (also the write-only ones).
  uint16_t ioRegister(uint32_t address) const;
  uint16_t timerReload(int timer) const;
  uint32_t pc() const;
  uint32_t reg(int n) const;  // r0-r12 of the running mode

  std::vector<uint8_t> sram() const;
  // 240 x 160 pixels as 0x00RRGGBB, row by row.
  std::vector<uint32_t> screen() const;
  bool writePng(const std::string& path, std::string* error) const;
  // Interleaved left/right samples since start() (or the last clearAudio()).
  const std::vector<int16_t>& audio() const;
  void clearAudio();
  uint64_t cycles() const;
  // Messages the program and the emulator logged ("category: text").
  const std::vector<std::string>& log() const;
  // Times the program entered the stop mode (BIOS Stop with a wake-up
  // interrupt enabled). mGBA reports it and runs on, as if woken at once.
  int sleeps() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace tmb::harness

#endif  // TAMBERLIN_HARNESS_GBA_HARNESS_H
