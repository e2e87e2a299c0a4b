// The formats library's decoders at their edges: where input ends, where output is full.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "layout/little_endian.h"
#include "layout/snapshot_format.h"
#include "layout/tape_format.h"

namespace tmb {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The bytes are read from offsets 1 and 3, which are not aligned. At offset 1, the bytes 34 12 78
// 56 give 0x1234, then 0x781234, then 0x56781234. At offset 3, the bytes 78 56 BB CC give
// 0xCCBB5678. Byte 0 (0xAA) is never touched, so the final check also shows that the writes stay
// inside their own bytes.
TEST(LittleEndian, ReadsAndWritesAtAnyAlignment) {
  std::uint8_t b[7] = {0xAA, 0x34, 0x12, 0x78, 0x56, 0xBB, 0xCC};
  EXPECT_EQ(readLe16(b + 1), 0x1234u);
  EXPECT_EQ(readLe24(b + 1), 0x781234u);
  EXPECT_EQ(readLe32(b + 1), 0x56781234u);
  EXPECT_EQ(readLe32(b + 3), 0xCCBB5678u);  // the top byte's bit 7 stays a bit, not a sign
  // This writes FE CA 0D F0 into b[1..4]. The 16-bit write then puts EF BE into b[5..6], replacing
  // 0xBB and 0xCC.
  writeLe32(b + 1, 0xF00DCAFEu);
  writeLe16(b + 5, 0xBEEF);
  EXPECT_EQ(Bytes(b, b + 7), (Bytes{0xAA, 0xFE, 0xCA, 0x0D, 0xF0, 0xEF, 0xBE}));
}

// outSize is the room handed to the decoder. written may exceed it, because bytes past a full
// output are still counted.
struct RunsCase {
  const char* name;
  Bytes in;
  std::uint32_t outSize;
  Bytes out;  // what lands in the output (its first `out.size()` bytes)
  std::uint32_t read, written;
  std::uint8_t end;
};

// Case "a run": ED ED 3 7 expands to three 7s, then 9 is copied. That reads 5 bytes and writes 4.
// Case "the end mark stops": the mark ED ED 00 is counted in read (1 + 3 = 4), but the 9s after it
// are not.
TEST(Z80Runs, EdgeCases) {
  const RunsCase cases[] = {
      {"plain bytes", {1, 2, 3}, 8, {1, 2, 3}, 3, 3, kZ80RunsInputEnd},
      {"a run", {0xED, 0xED, 3, 7, 9}, 8, {7, 7, 7, 9}, 5, 4, kZ80RunsInputEnd},
      {"a run of 255", {0xED, 0xED, 255, 1}, 255, Bytes(255, 1), 4, 255, kZ80RunsInputEnd},
      {"ED then another byte stands for both", {0xED, 5, 6}, 8, {0xED, 5, 6}, 3, 3, kZ80RunsInputEnd},
      {"the byte after a lone ED never starts a run", {0xED, 0x00, 0xED, 0xED, 2, 4}, 8, {0xED, 0, 4, 4}, 6, 4,
       kZ80RunsInputEnd},
      {"a lone ED at the end stands for itself", {1, 0xED}, 8, {1, 0xED}, 2, 2, kZ80RunsInputEnd},
      {"ED ED at the end is a cut run", {1, 0xED, 0xED}, 8, {1}, 1, 1, kZ80RunsCut},
      {"ED ED n at the end is a cut run", {1, 0xED, 0xED, 4}, 8, {1}, 1, 1, kZ80RunsCut},
      {"the end mark stops, what follows is not read", {0, 0xED, 0xED, 0, 9, 9}, 8, {0}, 4, 1, kZ80RunsEndMark},
      {"an end mark as the last bytes", {0xED, 0xED, 0}, 8, {}, 3, 0, kZ80RunsEndMark},
      {"a run past the output fills it and counts on", {0xED, 0xED, 6, 3}, 4, {3, 3, 3, 3}, 4, 6, kZ80RunsInputEnd},
      {"bytes past a full output are counted, not written", {1, 2, 3, 0xED, 4}, 2, {1, 2}, 5, 5, kZ80RunsInputEnd},
      {"an empty input", {}, 8, {}, 0, 0, kZ80RunsInputEnd},
  };
  for (const RunsCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out(c.outSize + 4, 0xAB);  // guard bytes behind the output
    const Z80Runs r = expandZ80Runs(c.in.data(), static_cast<std::uint32_t>(c.in.size()), out.data(), c.outSize);
    EXPECT_EQ(r.read, c.read);
    EXPECT_EQ(r.written, c.written);
    EXPECT_EQ(r.end, c.end);
    // Only the expected prefix is compared. Bytes between it and outSize may still hold 0xAB.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(c.out.size())), c.out);
    for (std::size_t i = c.outSize; i < out.size(); ++i) EXPECT_EQ(out[i], 0xAB) << "written past the output at " << i;
    // Counting alone gives the same answer.
    const Z80Runs counted = expandZ80Runs(c.in.data(), static_cast<std::uint32_t>(c.in.size()), nullptr, 0);
    EXPECT_EQ(counted.read, r.read);
    EXPECT_EQ(counted.written, r.written);
    EXPECT_EQ(counted.end, r.end);
  }
}

TEST(Z80Runs, NeverReadsPastItsInput) {
  // The input's bytes lie at the end of their buffer, so a read past them is one past the
  // allocation, which the sanitizer build reports.
  for (const Bytes& tail : {Bytes{0xED}, Bytes{0xED, 0xED}, Bytes{0xED, 0xED, 9}}) {
    std::vector<std::uint8_t> in(tail);
    std::uint8_t out[16];
    const Z80Runs r = expandZ80Runs(in.data(), static_cast<std::uint32_t>(in.size()), out, sizeof out);
    // A read counter past the input would mean a byte beyond the buffer was examined. The
    // sanitizer catches the access itself.
    EXPECT_LE(r.read, in.size());
  }
}

TEST(Z80Hardware, MachinesByModeAndVersion) {
  struct Case {
    std::uint8_t mode;
    bool version3, modified;
    Z80Machine machine;
    std::string name;
  };
  const Case cases[] = {
      {0, false, false, kZ80Machine48K, "Spectrum 48K"},
      {0, true, true, kZ80Machine16K, "Spectrum 16K"},
      {3, false, false, kZ80Machine128K, "Spectrum 128"},  // version 2 numbers the 128 one lower
      {3, true, false, kZ80Machine48K, "Spectrum 48K"},    // version 3: 48K with M.G.T.
      {4, false, true, kZ80Machine128K, "Spectrum +2"},
      {4, true, false, kZ80Machine128K, "Spectrum 128"},
      {5, false, false, kZ80MachineOther, "machine of an unknown hardware mode"},  // not a version 2 mode
      {6, false, false, kZ80MachineOther, "machine of an unknown hardware mode"},
      {6, true, false, kZ80Machine128K, "Spectrum 128"},
      {7, true, false, kZ80MachineOther, "Spectrum +3"},
      {12, false, false, kZ80Machine128K, "Spectrum +2"},
      {12, true, false, kZ80Machine128K, "Spectrum +2"},
      {200, true, false, kZ80MachineOther, "machine of an unknown hardware mode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.version3 ? " v3" : " v2"));
    // The same mode gives different machines by version: mode 3 is a 128 in version 2 but a 48K in
    // version 3. modified turns version 3's mode 0 into a 16K but version 2's mode 4 into a +2.
    const Z80Hardware h = z80Hardware(c.mode, c.version3, c.modified);
    EXPECT_EQ(h.machine, c.machine);
    EXPECT_EQ(h.name, c.name);
    // The first argument is 54 with version3 and 23 without. isZ80Mode128 must be true exactly for
    // the rows expecting kZ80Machine128K. So the +3 row (mode 7, version 3) must come out false.
    EXPECT_EQ(isZ80Mode128(c.version3 ? 54 : 23, c.mode), c.machine == kZ80Machine128K);
  }
}

// The turbo head is 18 bytes. Bytes 12 to 14 give 5 bits in the last byte and a pause of 0x2710 =
// 10000 ms. Bytes 15 to 17 give a 24-bit length of 2, followed by the data AA BB.
TEST(TzxSignalBlocks, FieldsGoToTheirRecord) {
  // Each head as the TZX format lays it out, with its data behind it.
  const Bytes turbo = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x05, 0x10, 0x27,
                       0x02, 0x00, 0x00, 0xAA, 0xBB};
  TapeBlockRecord r = tzxSignalRecord(0x11, turbo.data(), turbo.data() + 18);
  EXPECT_EQ(tzxSignalHeadSize(0x11), 18u);
  EXPECT_EQ(tzxSignalDataSize(0x11, turbo.data()), 2u);
  EXPECT_EQ(r.kind, kTapeData);
  EXPECT_EQ(r.tzxId, 0x11);
  EXPECT_EQ(r.pilot, 0x0201);
  EXPECT_EQ(r.sync1, 0x0403);
  EXPECT_EQ(r.sync2, 0x0605);
  EXPECT_EQ(r.zero, 0x0807);
  EXPECT_EQ(r.one, 0x0A09);
  EXPECT_EQ(r.pilotCount, 0x0C0B);
  EXPECT_EQ(r.bits, 5);
  EXPECT_EQ(r.pauseMs, 10000);
  EXPECT_EQ(r.dataLength, 2u);

  // The pure data head is 10 bytes: zero 0x0110, one 0x0220, used bits 0, pause 0x03E8 = 1000,
  // length 1, then data 0x77.
  const Bytes pure = {0x10, 0x01, 0x20, 0x02, 0x00, 0xE8, 0x03, 0x01, 0x00, 0x00, 0x77};
  r = tzxSignalRecord(0x14, pure.data(), pure.data() + 10);
  EXPECT_EQ(r.flags, kTapeFlagNoPilot);
  EXPECT_EQ(r.pilot, 0);
  EXPECT_EQ(r.pilotCount, 0);
  EXPECT_EQ(r.zero, 0x0110);
  EXPECT_EQ(r.one, 0x0220);
  EXPECT_EQ(r.bits, 8);  // 0 bits used in the last byte: a whole byte
  EXPECT_EQ(r.pauseMs, 1000);

  // The sample head is 8 bytes. Its first word, 79, lands in pilot. With 3 bits used of 2 bytes,
  // the sample count is one whole byte (8) plus 3.
  const Bytes samples = {0x4F, 0x00, 0x00, 0x00, 0x03, 0x02, 0x00, 0x00, 0xFF, 0xE0};
  r = tzxSignalRecord(0x15, samples.data(), samples.data() + 8);
  EXPECT_EQ(r.kind, kTapeSamples);
  EXPECT_EQ(r.pilot, 79);
  EXPECT_EQ(r.dataLength, 8u + 3u);

  const Bytes tone = {0x78, 0x08, 0x7F, 0x1F};
  // A pure tone carries no data, so a null data pointer is passed. The pilot is 0x0878 = 2168, and
  // the count is 0x1F7F = 8063.
  r = tzxSignalRecord(0x12, tone.data(), nullptr);
  EXPECT_EQ(r.kind, kTapeTone);
  EXPECT_EQ(r.pilot, 2168);
  EXPECT_EQ(r.pilotCount, 8063);
  EXPECT_EQ(tzxSignalDataSize(0x12, tone.data()), 0u);
}

// The pilot count depends on the block's first byte: 0x00 gives 8063 and 0xFF gives 3223. A block
// with no bytes gets the 8063 of a header.
TEST(TzxSignalBlocks, RomTimingsByFlag) {
  struct Case {
    const char* name;
    Bytes data;
    std::uint16_t pilots;
  };
  const Case cases[] = {
      {"a header", {0x00, 0x03}, 8063},
      {"data", {0xFF, 0x01}, 3223},
      {"an empty block counts as a header", {}, 8063},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TapeBlockRecord tap = tapBlockRecord(c.data.data(), static_cast<std::uint32_t>(c.data.size()));
    EXPECT_EQ(tap.pilotCount, c.pilots);
    EXPECT_EQ(tap.pauseMs, kTapPauseMs);
    EXPECT_EQ(tap.tzxId, 0x10);
    // A standard-speed head: pause 0x01F4 = 500 ms, then a 16-bit length. Only the low byte is
    // filled, which holds because every case is under 256 bytes.
    Bytes standard = {0xF4, 0x01, static_cast<std::uint8_t>(c.data.size()), 0x00};
    standard.insert(standard.end(), c.data.begin(), c.data.end());
    const TapeBlockRecord tzx = tzxSignalRecord(0x10, standard.data(), standard.data() + 4);
    EXPECT_EQ(tzx.pilotCount, c.pilots);
    EXPECT_EQ(tzx.pauseMs, 500);
    EXPECT_EQ(tzx.dataLength, c.data.size());
  }
}

// Each entry is three bytes. With first byte 1, the entry is ignored, which gives unknown. Where a
// 48K entry's third byte is 3, the 128 entry decides. In the case with a 128 and an entry numbered
// 2, both with third byte 0, the result is 48K.
TEST(TzxHardware, MachineNamed) {
  struct Case {
    const char* name;
    Bytes entries;
    std::uint8_t machine;
  };
  const Case cases[] = {
      {"none", {}, kTapeMachineUnknown},
      {"48K", {0x00, 0x01, 0x00}, kTapeMachine48K},
      {"128", {0x00, 0x03, 0x01}, kTapeMachine128K},
      {"128 and 48K: a 48K tape", {0x00, 0x03, 0x00, 0x00, 0x02, 0x00}, kTapeMachine48K},
      {"does not run on a 48K", {0x00, 0x01, 0x03, 0x00, 0x03, 0x00}, kTapeMachine128K},
      {"not a computer", {0x01, 0x01, 0x00}, kTapeMachineUnknown},
  };
  for (const Case& c : cases) {
    // The entry count is the byte count divided by three. The empty case passes a count of 0 with
    // the data pointer of an empty vector.
    EXPECT_EQ(tzxHardwareMachine(c.entries.data(), static_cast<std::uint32_t>(c.entries.size() / 3)), c.machine)
        << c.name;
  }
}

}  // namespace
}  // namespace tmb
