// Any bytes as Resume's record (frontend/resume.h) in its place in SRAM, behind its signature,
// marked whole and with its checksum made to match (so the fuzzer reaches the checks behind
// it): the check reads nothing outside the record's room, and every page stream it passes
// applies to its 16 KB page and writes nothing outside it. The page streams' own reader
// (system/state_diff.h) takes the same bytes alone too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "frontend/resume.h"
#include "gba/host/host_twin.h"
#include "gba/memory.h"
#include "system/memory_map.h"
#include "system/state_diff.h"

namespace {

constexpr uint32_t kRoom = tmb::kResume64KEnd - tmb::kResume64K;
constexpr uint8_t kGuard = 0xA5;

uint8_t* sram(uint32_t address) { return gba::host::regions().sram + (address - gba::SRAM_BASE); }

uint32_t read16(const uint8_t* p) { return p[0] | uint32_t(p[1]) << 8; }

void seal(uint8_t* r, uint32_t size) {
  uint32_t a = 1, b = 0;
  for (uint32_t i = 12; i < size; ++i) {
    if (i == tmb::kDiffSealedOffset || (i >= tmb::kDiffChecksumOffset && i < tmb::kDiffChecksumOffset + 4)) continue;
    a += r[i];
    b += a;
  }
  const uint32_t sum = (a & 0xFFFF) | b << 16;
  std::memcpy(r + tmb::kDiffChecksumOffset, &sum, 4);
}

// A stream applied to a page with guards on both sides.
void applyGuarded(const uint8_t* stream, uint32_t size) {
  static uint8_t page[tmb::kDiffPageSize + 64];
  std::memset(page, kGuard, sizeof page);
  tmb::diffApply(stream, size, page + 32);
  for (uint32_t i = 0; i < 32; ++i) {
    if (page[i] != kGuard || page[sizeof page - 1 - i] != kGuard) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gba::host::resetTwin();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tmb;
  // The streams' reader alone.
  const uint32_t n = size < 0x10000 ? static_cast<uint32_t>(size) : 0x10000;
  if (diffCheck(data, n) == DiffError::kOk) applyGuarded(data, n);

  // The record in SRAM.
  std::memset(gba::host::regions().sram, 0xFF, sizeof gba::host::regions().sram);
  uint8_t* r = sram(kResume64K);
  std::memcpy(r, kDiffSignature, 12);
  const uint32_t kept = size < kRoom - 12 ? static_cast<uint32_t>(size) : kRoom - 12;
  std::memcpy(r + 12, data, kept);
  r[kDiffSealedOffset] = 1;
  uint32_t recordSize = 0;
  std::memcpy(&recordSize, r + kDiffSizeOffset, 4);
  if (recordSize >= kDiffPagesOffset && recordSize <= kRoom) seal(r, recordSize);
  char reason[40];
  std::memset(reason, 0x55, sizeof reason);
  const DiffStateCheck check = checkDiffState(kResume64K, kResume64KEnd, reason);
  if (std::memchr(reason, 0, sizeof reason) == nullptr) std::abort();
  if (check != DiffStateCheck::kIntact) return 0;
  if (recordSize > kRoom) std::abort();
  uint32_t offset = kDiffPagesOffset;
  const uint32_t pages = r[kDiffPageCountOffset];
  if (pages != 3 && pages != 8) std::abort();
  for (uint32_t i = 0; i < 8; ++i) {
    const uint32_t stream = read16(r + kDiffPageSizesOffset + 2 * i);
    if (i >= pages) {
      if (stream != 0) std::abort();
      continue;
    }
    if (offset + stream > recordSize) std::abort();
    if (diffCheck(r + offset, stream) != DiffError::kOk) std::abort();
    applyGuarded(r + offset, stream);
    offset += stream;
  }
  if (offset != recordSize) std::abort();
  return 0;
}
