#include "system/settings.h"

#include "system/globals.h"
#include "system/memory_map.h"

namespace tmb {

namespace {

// The SRAM bus is 8 bits wide: every access is a single volatile byte.
volatile uint8_t* sram() { return gba::at<volatile uint8_t>(kSettingsBlock); }

uint8_t* globalsBytes() { return reinterpret_cast<uint8_t*>(&globals()); }

void writeSetting(const SettingEntry& e, uint16_t value) {
  volatile uint8_t* s = sram();
  s[e.sramOffset] = static_cast<uint8_t>(value);
  if (e.size == 2) s[e.sramOffset + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

bool signatureAt(uint32_t address) {
  volatile const uint8_t* s = gba::at<volatile const uint8_t>(address);
  for (uint32_t i = 0; i < kSettingsSignatureSize; ++i) {
    if (s[i] != static_cast<uint8_t>(kSettingsSignature[i])) return false;
  }
  return true;
}

void writeSignatureAt(uint32_t address) {
  volatile uint8_t* s = gba::at<volatile uint8_t>(address);
  for (uint32_t i = 0; i < kSettingsSignatureSize; ++i) s[i] = static_cast<uint8_t>(kSettingsSignature[i]);
}

namespace {

// The block's signature and the version of the format that writes it.
void markSettingsBlock() {
  writeSignatureAt(kSettingsBlock);
  sram()[offsetof(SettingsBlock, version)] = kSettingsVersion;
}

}  // namespace

void loadSettings() {
  if (!signatureAt(kSettingsBlock)) {
    markSettingsBlock();
    for (const SettingEntry& e : kSettings) writeSetting(e, e.defaultValue);
  }
  volatile uint8_t* s = sram();
  uint8_t* g = globalsBytes();
  // Blocks from before versions hold any byte there.
  const uint8_t version = s[offsetof(SettingsBlock, version)];
  const bool versioned = version != 0 && version <= kSettingsVersion;
  for (const SettingEntry& e : kSettings) {
    if (e.since > 1 && (!versioned || version < e.since)) {
      g[e.globalsOffset] = static_cast<uint8_t>(e.defaultValue);
      if (e.size == 2) g[e.globalsOffset + 1] = static_cast<uint8_t>(e.defaultValue >> 8);
      continue;
    }
    for (uint32_t i = 0; i < e.size; ++i) g[e.globalsOffset + i] = s[e.sramOffset + i];
    // A block from before the setting has any byte there.
    if (e.defaultWhenOutOfRange && g[e.globalsOffset] > e.highest)
      g[e.globalsOffset] = static_cast<uint8_t>(e.defaultValue);
  }
  globals().disassembler = 0;  // not stored: off after every boot
}

void saveSettings(bool keepGameFields) {
  markSettingsBlock();
  volatile uint8_t* s = sram();
  const uint8_t* g = globalsBytes();
  for (const SettingEntry& e : kSettings) {
    if (keepGameFields && e.perGame()) continue;
    for (uint32_t i = 0; i < e.size; ++i) s[e.sramOffset + i] = g[e.globalsOffset + i];
  }
}

// Write an unused byte through the upper half and look for it in the lower;
// both bytes are put back.
bool sramIs64K() {
  constexpr uint32_t kProbe = kSettingsBlock + 0xFF;  // unused by the settings
  static_assert(0xFF >= kSettingsBlockSize, "the probe lies behind the SettingsBlock");
  constexpr uint32_t kMirror = kProbe + 0x8000;
  volatile uint8_t& low = *gba::at<volatile uint8_t>(kProbe);
  volatile uint8_t& high = *gba::at<volatile uint8_t>(kMirror);
  const uint8_t lowWas = low, highWas = high;
  const uint8_t mark = static_cast<uint8_t>(~lowWas);
  high = mark;
  const bool mirrored = low == mark;
  low = lowWas;
  if (!mirrored) high = highWas;
  return !mirrored;
}

void loadGameFields() {
  volatile uint8_t* s = sram();
  uint8_t* g = globalsBytes();
  for (const SettingEntry& e : kSettings) {
    if (!e.perGame()) continue;
    for (uint32_t i = 0; i < e.size; ++i) g[e.globalsOffset + i] = s[e.sramOffset + i];
  }
}

}  // namespace tmb
