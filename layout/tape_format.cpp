/*
 * Turns the fixed heads of TZX signal blocks and .TAP blocks into tape image records, and a
 * hardware block's entries into a machine. A reader calls tzxSignalHeadSize for the head's length
 * after the ID, tzxSignalDataSize for the data length that head gives, then tzxSignalRecord with
 * both. Standard speed blocks and .TAP blocks both go through romData, so they share the ROM's
 * timings and differ only in their pause.
 */
#include "layout/tape_format.h"

#include "layout/little_endian.h"

namespace tmb {

namespace {

// The ROM's timings, in T-states.
constexpr uint16_t kRomPilot = 2168, kRomSync1 = 667, kRomSync2 = 735, kRomZero = 855, kRomOne = 1710;
constexpr uint16_t kRomHeaderPilots = 8063, kRomDataPilots = 3223;

// Bits used in a block's last byte: 0 or more than 8 is a whole byte.
uint8_t lastBits(uint32_t used) { return static_cast<uint8_t>(used == 0 || used > 8 ? 8 : used); }

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(readLe16(p)); }

TapeBlockRecord romData(const uint8_t* data, uint32_t length, uint16_t pauseMs) {
  TapeBlockRecord r{};
  r.kind = kTapeData;
  r.tzxId = 0x10;
  r.bits = 8;
  r.pauseMs = pauseMs;
  r.pilot = kRomPilot;
  // A header's flag is below 0x80; an empty block counts as one, as libspectrum plays it.
  r.pilotCount = length == 0 || data[0] < 0x80 ? kRomHeaderPilots : kRomDataPilots;
  r.sync1 = kRomSync1;
  r.sync2 = kRomSync2;
  r.zero = kRomZero;
  r.one = kRomOne;
  r.dataLength = length;
  return r;
}

}  // namespace

// An ID that is not a signal block gets 0, as isTzxSignalBlock's set leaves it.
uint32_t tzxSignalHeadSize(uint8_t id) {
  switch (id) {
    case 0x10: return 4;
    case 0x11: return 18;
    case 0x12: return 4;
    case 0x14: return 10;
    case 0x15: return 8;
    default: return 0;
  }
}

// A pure tone (0x12) falls to the default: it has no data after its head.
uint32_t tzxSignalDataSize(uint8_t id, const uint8_t* head) {
  switch (id) {
    case 0x10: return readLe16(head + 2);
    case 0x11: return readLe24(head + 15);
    case 0x14: return readLe24(head + 7);
    case 0x15: return readLe24(head + 5);
    default: return 0;
  }
}

TapeBlockRecord tzxSignalRecord(uint8_t id, const uint8_t* head, const uint8_t* data) {
  const uint32_t length = tzxSignalDataSize(id, head);
  TapeBlockRecord r{};
  switch (id) {
    // This head's first word is the pause; all timings are the ROM's, as for a .TAP block.
    case 0x10: return romData(data, length, u16(head));
    case 0x11:
      r.kind = kTapeData;
      r.pilot = u16(head);
      r.sync1 = u16(head + 2);
      r.sync2 = u16(head + 4);
      r.zero = u16(head + 6);
      r.one = u16(head + 8);
      r.pilotCount = u16(head + 10);
      r.bits = lastBits(head[12]);
      r.pauseMs = u16(head + 13);
      r.dataLength = length;
      break;
    case 0x12:
      r.kind = kTapeTone;
      r.pilot = u16(head);
      r.pilotCount = u16(head + 2);
      break;
    case 0x14:
      r.kind = kTapeData;
      // Pure data: the pilot and sync fields stay 0.
      r.flags = kTapeFlagNoPilot;
      r.zero = u16(head);
      r.one = u16(head + 2);
      r.bits = lastBits(head[4]);
      r.pauseMs = u16(head + 5);
      r.dataLength = length;
      break;
    case 0x15:
      r.kind = kTapeSamples;
      r.pilot = u16(head);  // T-states per sample
      r.pauseMs = u16(head + 2);
      // Counted in samples, not bytes: 3 bytes whose last uses 5 bits give 2 * 8 + 5 = 21; a
      // last-byte count of 0 is taken as 8.
      r.dataLength = length == 0 ? 0 : (length - 1) * 8 + lastBits(head[4]);
      break;
    // Other IDs give an empty record bearing only tzxId.
    default: break;
  }
  r.tzxId = id;
  return r;
}

TapeBlockRecord tapBlockRecord(const uint8_t* data, uint32_t length) { return romData(data, length, kTapPauseMs); }

uint8_t tzxHardwareMachine(const uint8_t* entries, uint32_t count) {
  bool on48 = false, onOther = false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = entries + 3 * i;
    // Only computers (type 0) count, and never an entry saying the tape does not run there.
    if (e[0] != 0 || e[2] == 3) continue;
    if (e[1] <= 2) {
      on48 = true;
    } else {
      onOther = true;
    }
  }
  // A 48K entry wins over any later model, so entries for both give 48K.
  if (on48) return kTapeMachine48K;
  return onOther ? kTapeMachine128K : kTapeMachineUnknown;
}

}  // namespace tmb
