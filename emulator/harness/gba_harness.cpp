/*
 * Wraps one mGBA GBA core behind the Gba class, whose heap-held State collects the cartridge
 * image, SRAM contents, SRAM size and memory pokes until start() builds the core from them.
 * start() creates and configures the core, hands it the video buffer, audio stream and sleep
 * callback, loads the ROM and save from memory, resets, forces the save type and then applies the
 * pokes. After that the run, step and read methods call straight into the core. One process-wide
 * logger feeds the log of whichever Gba started last.
 */
#include "gba_harness.h"

// mGBA's structure layouts depend on its build flags: flags.h comes first.
#include <mgba/flags.h>

#include <mgba/core/core.h>
#include <mgba/core/interface.h>
#include <mgba/core/log.h>
#include <mgba/core/timing.h>
#include <mgba/internal/gba/gba.h>
#include <mgba/internal/gba/savedata.h>
#include <mgba-util/vfs.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "png_writer.h"

namespace tmb::harness {

namespace {

// mLogger comes first so the pointer mGBA passes back can be cast to the whole struct.
struct CapturingLogger {
  mLogger d;
  std::vector<std::string>* lines;
};

// Keeps only warnings and worse, plus the gba.debug category; each message is cut to 511
// characters by vsnprintf.
void logMessage(mLogger* logger, int category, enum mLogLevel level, const char* format, va_list args) {
  auto* self = reinterpret_cast<CapturingLogger*>(logger);
  // Null before any start() and after the Gba that owned the log is destroyed, so messages are
  // dropped then.
  if (!self->lines) return;
  // Problems, and whatever the program prints through the debug registers.
  bool problem = level & (mLOG_FATAL | mLOG_ERROR | mLOG_WARN | mLOG_GAME_ERROR);
  if (!problem && std::strcmp(mLogCategoryId(category), "gba.debug") != 0) return;
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  self->lines->push_back(std::string(mLogCategoryName(category)) + ": " + text);
}

// Shared by every Gba; start() repoints lines at its own log, so a later start takes over the
// messages of an earlier one.
CapturingLogger g_logger = {{logMessage, nullptr}, nullptr};

// Same layout rule as CapturingLogger: the mGBA stream struct first, so the callback's pointer
// casts back.
struct AudioCapture {
  mAVStream d;
  std::vector<int16_t>* samples;
};

// Left then right per call, which makes audio() interleaved stereo.
void postAudioFrame(mAVStream* stream, int16_t left, int16_t right) {
  auto* self = reinterpret_cast<AudioCapture*>(stream);
  self->samples->push_back(left);
  self->samples->push_back(right);
}

}  // namespace

// Owned through a unique_ptr, so its address stays fixed for the callback context and the video
// buffer that the core keeps pointers to.
struct Gba::State {
  mCore* core = nullptr;
  bool started = false;
  bool configured = false;
  std::vector<uint8_t> image;
  std::vector<uint8_t> sram;
  size_t sramSize = kSram64K;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> pokes;
  std::vector<color_t> video = std::vector<color_t>(kScreenWidth * kScreenHeight);
  std::vector<int16_t> audio;
  std::vector<std::string> log;
  AudioCapture capture{};
  mCoreCallbacks callbacks{};
  int sleeps = 0;

  GBA* board() const { return static_cast<GBA*>(core->board); }
};

Gba::Gba() : s_(new State) {}

Gba::~Gba() {
  // For example, if the first non-zero word is at 0x03007B00, 0x80 bytes above kClearEnd and below
  // the 0x100 margin, the run aborts.
  if (s_->core && read32(0x080000A0) == 0x626D6154) {  // "Tamb": the emulator's own image
    // The stack lies between the IWRAM the boot clears and 0x03007F00; mGBA
    // starts that memory as zeros, so the lowest word written is how deep it
    // went. A run that came within a quarter of a kilobyte of the IWRAM
    // contents is a fault of the program, whatever the test looked at.
    constexpr uint32_t kClearEnd = 0x03007A80, kStackTop = 0x03007F00, kMargin = 0x100;
    uint32_t low = kStackTop;
    for (uint32_t a = kClearEnd; a < kStackTop; a += 4)
      if (read32(a) != 0) {
        low = a;
        break;
      }
    if (low < kClearEnd + kMargin) {
      std::fprintf(stderr, "the GBA program's stack reached %08x, within %u bytes of its floor %08x\n",
                   static_cast<unsigned>(low), static_cast<unsigned>(low - kClearEnd), static_cast<unsigned>(kClearEnd));
      std::abort();
    }
  }
  // This runs before s_ itself is destroyed, so the core is torn down while the buffers it points
  // into still exist.
  if (s_->core) {
    // The config mCoreInitConfig made is the front end's to free; deinit leaves it.
    if (s_->configured) mCoreConfigDeinit(&s_->core->config);
    s_->core->deinit(s_->core);  // also releases the ROM and save files it was given
  }
  // Cleared only when it is still ours, so another live Gba keeps receiving its messages.
  if (g_logger.lines == &s_->log) g_logger.lines = nullptr;
}

bool Gba::loadImageFile(const std::string& path, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  loadImage(std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>()));
  return true;
}

void Gba::loadImage(std::vector<uint8_t> image) { s_->image = std::move(image); }
void Gba::presetSram(std::vector<uint8_t> sram) { s_->sram = std::move(sram); }
// Any size other than kSram32K becomes kSram64K.
void Gba::setSramSize(size_t bytes) { s_->sramSize = bytes == kSram32K ? kSram32K : kSram64K; }
void Gba::pokeBeforeStart(uint32_t address, std::vector<uint8_t> bytes) {
  s_->pokes.emplace_back(address, std::move(bytes));
}

bool Gba::start(std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = what;
    return false;
  };
  // A second start is refused, so the settings above apply only once.
  if (s_->started) return fail("the harness was already started");
  if (s_->image.empty()) return fail("no cartridge image loaded");

  // Set before the core exists, so messages from creating and loading the core land in this log
  // too.
  g_logger.lines = &s_->log;
  mLogSetDefaultLogger(&g_logger.d);

  mCore* core = mCoreCreate(mPLATFORM_GBA);
  if (!core) return fail("mGBA has no GBA core");
  s_->core = core;
  if (!core->init(core)) return fail("mGBA core init failed");
  mCoreInitConfig(core, nullptr);
  s_->configured = true;
  mCoreConfigSetIntValue(&core->config, "skipBios", 1);
  mCoreConfigSetIntValue(&core->config, "useBios", 0);
  mCoreConfigSetIntValue(&core->config, "volume", 0x100);
  mCoreConfigSetValue(&core->config, "idleOptimization", "detect");
  // The values set above take effect only once the config is loaded into the core here.
  mCoreLoadForeignConfig(core, &core->config);
  core->setVideoBuffer(core, s_->video.data(), kScreenWidth);

  s_->callbacks.context = s_.get();
  s_->callbacks.sleep = [](void* context) { ++static_cast<State*>(context)->sleeps; };
  core->addCoreCallbacks(core, &s_->callbacks);

  s_->capture.d.postAudioFrame = postAudioFrame;
  s_->capture.samples = &s_->audio;
  core->setAVStream(core, &s_->capture.d);

  VFile* rom = VFileMemChunk(s_->image.data(), s_->image.size());
  if (!rom || !core->loadROM(core, rom)) return fail("mGBA refused the cartridge image");
  // The preset bytes are padded with 0xFF, like an erased cartridge: a 16-byte preset becomes 16
  // bytes and then 0xFF up to 0x10000. A longer preset is cut to sramSize.
  std::vector<uint8_t> sram = s_->sram;
  sram.resize(s_->sramSize, 0xFF);
  VFile* save = VFileMemChunk(sram.data(), sram.size());
  if (!save || !core->loadSave(core, save)) return fail("mGBA refused the SRAM contents");
  core->reset(core);
  // The save type is forced, so detection never guesses: the image's marker
  // says SRAM, which mGBA takes for 32 KB, and a flash cart's is larger. After
  // the reset, which applies the marker's type.
  GBASavedataForceType(&s_->board()->memory.savedata, s_->sramSize == kSram32K ? SAVEDATA_SRAM : SAVEDATA_SRAM512);
  // Applied after the reset and the forced save type, so the reset does not overwrite them; they
  // run in order, so a later overlapping poke wins.
  for (const auto& poke : s_->pokes) write(poke.first, poke.second);
  s_->started = true;
  return true;
}

void Gba::setKeys(uint16_t keys) { s_->core->setKeys(s_->core, keys); }

void Gba::runFrames(int frames) {
  for (int i = 0; i < frames; ++i) s_->core->runFrame(s_->core);
}

// done() is checked before each frame and once after the last, so maxFrames 0 only checks it once.
bool Gba::runUntil(const std::function<bool(Gba&)>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done(*this)) return true;
    s_->core->runFrame(s_->core);
  }
  return done(*this);
}

// The budget is checked only between steps, so a run can pass maxCycles by the cycles of one
// instruction.
bool Gba::stepUntil(const std::function<bool(Gba&)>& done, uint64_t maxCycles) {
  const uint64_t from = cycles();
  while (!done(*this)) {
    if (cycles() - from > maxCycles) return false;
    s_->core->step(s_->core);
  }
  return true;
}

uint8_t Gba::read8(uint32_t address) const {
  return static_cast<uint8_t>(s_->core->rawRead8(s_->core, address, -1));
}
uint16_t Gba::read16(uint32_t address) const {
  return static_cast<uint16_t>(s_->core->rawRead16(s_->core, address, -1));
}
uint32_t Gba::read32(uint32_t address) const { return s_->core->rawRead32(s_->core, address, -1); }

// Built from read8 calls, so a range may cross memory regions.
std::vector<uint8_t> Gba::read(uint32_t address, size_t size) const {
  std::vector<uint8_t> out(size);
  for (size_t i = 0; i < size; ++i) out[i] = read8(static_cast<uint32_t>(address + i));
  return out;
}

void Gba::write(uint32_t address, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    s_->core->rawWrite8(s_->core, static_cast<uint32_t>(address + i), -1, bytes[i]);
  }
}

// io holds 16-bit entries indexed by the offset halved: 0x04000130 gives (0x130 & 0x3FF) >> 1 =
// 0x98.
uint16_t Gba::ioRegister(uint32_t address) const { return s_->board()->memory.io[(address & 0x3FF) >> 1]; }
// The index wraps to the four timers, so timer 5 reads timer 1.
uint16_t Gba::timerReload(int timer) const { return s_->board()->timers[timer & 3].reload; }

uint32_t Gba::pc() const {
  int32_t value = 0;
  s_->core->readRegister(s_->core, "pc", &value);
  return static_cast<uint32_t>(value);
}

uint32_t Gba::reg(int n) const {
  const std::string name = "r" + std::to_string(n);
  int32_t value = 0;
  s_->core->readRegister(s_->core, name.c_str(), &value);
  return static_cast<uint32_t>(value);
}

std::vector<uint8_t> Gba::sram() const {
  void* data = nullptr;
  // savedataClone allocates the copy; it is freed here once copied into the vector.
  size_t size = s_->core->savedataClone(s_->core, &data);
  std::vector<uint8_t> out(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  std::free(data);
  return out;
}

std::vector<uint32_t> Gba::screen() const {
  const void* buffer = nullptr;
  size_t stride = 0;
  // Each pixel is 4 bytes and stride counts pixels, so row y starts at byte y * stride * 4.
  s_->core->getPixels(s_->core, &buffer, &stride);
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  std::vector<uint32_t> out(kScreenWidth * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const uint8_t* p = bytes + (static_cast<size_t>(y) * stride + x) * 4;
      // Bytes 0, 1 and 2 become bits 16-23, 8-15 and 0-7 of the result.
      out[y * kScreenWidth + x] = static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
    }
  }
  return out;
}

bool Gba::writePng(const std::string& path, std::string* error) const {
  return writeRgbPng(path, screen(), kScreenWidth, kScreenHeight, error);
}

const std::vector<int16_t>& Gba::audio() const { return s_->audio; }
void Gba::clearAudio() { s_->audio.clear(); }
// mGBA's global timing counter; benches subtract two readings to time a stretch.
uint64_t Gba::cycles() const { return mTimingGlobalTime(s_->core->timing); }
const std::vector<std::string>& Gba::log() const { return s_->log; }
int Gba::sleeps() const { return s_->sleeps; }

}  // namespace tmb::harness
