// The 128 groundwork's GBA benchmark image, on the emulator's own start-up
// code and link: times the sound chip's frames, moves of a 16 KB page and
// the state compressor with timers 2 and 3 counting GBA cycles, and leaves
// the figures (and the chip's output hashes) in EWRAM for the host.
#include "ay_bench_script.h"
#include "gba/dma.h"
#include "gba/io.h"
#include "machine/ay_chip.h"
#include "machine128_bench_results.h"
#include "system/state_pack.h"

namespace {

using namespace tmb;

volatile uint32_t& Word(uint32_t address) { return *reinterpret_cast<volatile uint32_t*>(address); }

extern "C" const char __iwram_load[], __iwram_start[], __iwram_end[];
extern "C" const char __ewram_load[], __ewram_start[], __ewram_end[];

void CopyWords(const char* from, const char* to, const char* end) {
  const uint32_t* src = reinterpret_cast<const uint32_t*>(from);
  for (uint32_t* dst = reinterpret_cast<uint32_t*>(const_cast<char*>(to)); dst < reinterpret_cast<const uint32_t*>(end);)
    *dst++ = *src++;
}

void StartCycles() { gba::startCycleCount(); }
uint32_t StopCycles() { return gba::stopCycleCount(); }

// Where the emulator keeps it: in EWRAM, whose slower words the loops are
// written around.
AyChip& Chip() { return *reinterpret_cast<AyChip*>(kAyChipState); }
// Fixed EWRAM scratch addresses: page A runs from 0x02020000 up to exactly where page B starts,
// and B ends at 0x02028000, below the results area at 0x02030000, so no copy can overwrite a
// figure.
constexpr uint32_t kSampleBuffer = 0x02010000;
constexpr uint32_t kPageA = 0x02020000, kPageB = 0x02024000;
constexpr uint32_t kPageSize = 0x4000;

// Both routines sit in the IWRAM text section as ARM code, so they need long calls from ROM.
// tmbBenchCopy moves eight words per ldmia/stmia pair. Its byte count must be a nonzero multiple
// of 32, because the loop only stops when the count reaches exactly zero.
extern "C" TMB_LONG_CALL void tmbBenchCopy(uint32_t from, uint32_t to, uint32_t bytes);
extern "C" TMB_LONG_CALL void tmbBenchSwap(uint32_t a, uint32_t b, uint32_t bytes);
// The swap loads four words from each page before storing either set, so each turn exchanges 16
// bytes in place. r4 to r10 are saved and restored because the caller expects them kept.
asm(R"(
        .pushsection .iwram.text.tmbBenchCopy, "ax", %progbits
        .arm
        .balign 4
        .global tmbBenchCopy, tmbBenchSwap
@ r0 from, r1 to, r2 bytes (a multiple of 32)
tmbBenchCopy:
        push    {r4-r10}
1:      ldmia   r0!, {r3-r10}
        stmia   r1!, {r3-r10}
        subs    r2, r2, #32
        bne     1b
        pop     {r4-r10}
        bx      lr
@ r0 one page, r1 the other, r2 bytes (a multiple of 16)
tmbBenchSwap:
        push    {r4-r10}
1:      ldmia   r0, {r3-r6}
        ldmia   r1, {r7-r10}
        stmia   r0!, {r7-r10}
        stmia   r1!, {r3-r6}
        subs    r2, r2, #16
        bne     1b
        pop     {r4-r10}
        bx      lr
        .popsection
)");

// The cycle words run from kAyCycles up to kAyHashes, 0x20 bytes or eight words, so at most eight
// scenarios fit before the averages would spill into the hashes.
static_assert(aybench::kScenarioCount <= (bench128::kAyHashes - bench128::kAyCycles) / 4, "a word for each");

// For each scenario the chip is reset, then kAyFrames frames are played. Beeper samples are
// generated outside the timed span, so only playFrame is counted.
void MeasureAy() {
  AyChip& chip = Chip();
  uint8_t* samples = reinterpret_cast<uint8_t*>(kSampleBuffer);
  for (uint32_t s = 0; s < aybench::kScenarioCount; ++s) {
    const auto scenario = static_cast<aybench::Scenario>(s);
    ayReset(chip);
    uint32_t cycles = 0, hash = aybench::kHashStart;
    for (uint32_t frame = 0; frame < bench128::kAyFrames; ++frame) {
      aybench::beeperSamples(samples);
      StartCycles();
      aybench::playFrame(chip, scenario, frame, samples);
      const uint32_t frameCycles = StopCycles();
      if (frame != 0) cycles += frameCycles;  // frame 0 sets the chip up
      // The hash runs on from frame to frame and covers frame 0 too, in the same way the host test
      // rebuilds it.
      if (frame < bench128::kHashFrames) hash = aybench::hashSamples(hash, samples);
    }
    // The average is over the timed frames only: with 60 frames, frames 1 to 59 are summed and
    // divided by 59.
    Word(bench128::kAyCycles + 4 * s) = cycles / (bench128::kAyFrames - 1);
    Word(bench128::kAyHashes + 4 * s) = hash;
  }
}

// One register write that changes the register, rendering nothing first.
void MeasureWrites() {
  AyChip& chip = Chip();
  uint8_t* samples = reinterpret_cast<uint8_t*>(kSampleBuffer);
  // The registers are listed in kWriteTone to kWriteShape order, so index k lands in its own
  // result word.
  const uint8_t registers[bench128::kWriteKinds] = {kAyTonePeriodA, kAyVolumeA, kAyNoisePeriod, kAyEnvelopeShape};
  for (uint32_t k = 0; k < bench128::kWriteKinds; ++k) {
    ayReset(chip);
    aySelect(chip, registers[k]);
    StartCycles();
    // The values 1 to 16 are written in turn, each differing from the last. The total is divided
    // by 16.
    for (uint32_t i = 0; i < 16; ++i) ayWrite(chip, uint8_t(i + 1), samples, 0);
    Word(bench128::kWriteCycles + 4 * k) = StopCycles() / 16;
  }
}

void MeasureCopies() {
  // Page A is filled with a pattern that differs from word to word, so every copy below moves the
  // same varied data.
  for (uint32_t i = 0; i < kPageSize; i += 4) Word(kPageA + i) = i * 2654435761u;
  StartCycles();
  gba::dma3Copy32(kPageA, kPageB, kPageSize);
  Word(bench128::kCopyCycles + 4 * bench128::kCopyDma3) = StopCycles();
  StartCycles();
  tmbBenchCopy(kPageA, kPageB, kPageSize);
  Word(bench128::kCopyCycles + 4 * bench128::kCopyLdmStm) = StopCycles();
  StartCycles();
  // The copy starts at 0x08000000, the cartridge ROM, using the wait states tmbBoot set.
  gba::dma3Copy32(0x08000000, kPageB, kPageSize);
  Word(bench128::kCopyCycles + 4 * bench128::kCopyRomDma3) = StopCycles();
  StartCycles();
  tmbBenchSwap(kPageA, kPageB, kPageSize);
  Word(bench128::kCopyCycles + 4 * bench128::kSwapLdmStm) = StopCycles();
}

// The code page kind reads the first 0x4000 bytes of this array; FillGamePage reads 0x1800 bytes
// from offset 0x0D00.
extern "C" const uint8_t BenchCodePage[];

// A page laid out as games lay theirs out: 6 KB of code, 16x16 sprites with
// masks in eight pre-shifted copies, a tile map, and buffers still empty.
void FillGamePage(uint8_t* page) {
  for (uint32_t i = 0; i < 0x1800; ++i) page[i] = BenchCodePage[0x0D00 + i];
  uint8_t* sprites = page + 0x1800;
  for (uint32_t s = 0; s < 4; ++s) {
    for (uint32_t shift = 0; shift < 8; ++shift) {
      for (uint32_t row = 0; row < 16; ++row) {
        // For example, s = 0, row = 0, shift = 0 gives bits = 0xFF00. The data bytes are then
        // 0x00, 0xFF, 0x00 and the masks are 0xFF, 0x00, 0xFF.
        const uint32_t bits = (0x0FF0u ^ (row * 0x0111u * (s + 1))) << 4 >> shift;  // 24 bits wide once shifted
        for (uint32_t b = 0; b < 3; ++b) {
          *sprites++ = static_cast<uint8_t>(~(bits >> (16 - 8 * b)));  // mask
          *sprites++ = static_cast<uint8_t>(bits >> (16 - 8 * b));
        }
      }
    }
  }
  uint8_t* map = page + 0x1800 + 4 * 8 * 16 * 6;
  uint32_t seed = 99;
  for (uint8_t* p = map; p < page + 0x3000; ++p) {
    // A top nibble below 11 (11 of 16 values) gives tile 0; otherwise the tile is 1 to 8.
    seed = seed * 1103515245u + 12345u;
    *p = (seed >> 28) < 11 ? 0 : static_cast<uint8_t>(1 + ((seed >> 16) & 7));  // mostly background
  }
  for (uint32_t i = 0x3000; i < kPageSize; ++i) page[i] = 0;
}

// Each kind of page packed and unpacked again (and checked), timed.
void MeasurePacking() {
  // The source lies just below the sample buffer and the packed output just above it. The
  // round-trip copy and the hash table lie above the results area.
  constexpr uint32_t kSource = 0x0200C000, kPacked = 0x02011000, kBack = 0x02034000, kTable = 0x02038000;
  uint8_t* source = reinterpret_cast<uint8_t*>(kSource);
  uint8_t* packed = reinterpret_cast<uint8_t*>(kPacked);
  uint8_t* back = reinterpret_cast<uint8_t*>(kBack);
  uint16_t* table = reinterpret_cast<uint16_t*>(kTable);
  for (uint32_t kind = 0; kind < bench128::kPageKinds; ++kind) {
    // The seed restarts for each kind, so the noise page is the same bytes on every run. The game
    // page's random bytes are all overwritten by FillGamePage.
    uint32_t seed = 12345;
    for (uint32_t i = 0; i < kPageSize; ++i) {
      switch (kind) {
        case bench128::kPageCode: source[i] = BenchCodePage[i]; break;
        case bench128::kPageEmpty: source[i] = 0; break;
        default:
          seed = seed * 1103515245u + 12345u;
          source[i] = static_cast<uint8_t>(seed >> 16);
      }
    }
    if (kind == bench128::kPageGame) FillGamePage(source);
    StartCycles();
    const uint32_t size = pack(source, kPageSize, packed, packBound(kPageSize), table, kPackTableBits);
    const uint32_t packCycles = StopCycles();
    StartCycles();
    const bool ok = unpack(packed, size, back, kPageSize);
    const uint32_t unpackCycles = StopCycles();
    // The comparison is outside both timed spans. A failed unpack or any differing byte records
    // 0xFFFFFFFF as the size.
    bool same = ok;
    for (uint32_t i = 0; same && i < kPageSize; ++i) same = back[i] == source[i];
    // Each kind takes three words, 12 bytes: size, compress cycles, decompress cycles. The host
    // reads them at indices 3k, 3k+1 and 3k+2.
    const uint32_t at = bench128::kPackResults + 12 * kind;
    Word(at) = same ? size : 0xFFFFFFFF;
    Word(at + 4) = packCycles;
    Word(at + 8) = unpackCycles;
  }
}

}  // namespace

// IWRAM (holding the asm routines) and EWRAM are loaded before any measurement runs. The wait
// states are set before timing so that ROM fetches match the emulator's.
extern "C" [[noreturn]] void tmbBoot() {
  CopyWords(__iwram_load, __iwram_start, __iwram_end);
  CopyWords(__ewram_load, __ewram_start, __ewram_end);
  gba::setWaitControl(0x4317);  // the emulator's cartridge wait states (boot.cpp)
  MeasureAy();
  MeasureWrites();
  MeasureCopies();
  MeasurePacking();
  // The ready word is written last, after every figure, since the host treats the magic value as
  // the sign that all results are in place.
  Word(bench128::kReady) = bench128::kReadyMagic;
  for (;;) {
  }
}
