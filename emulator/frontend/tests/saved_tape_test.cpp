// The saved tape's log on the host twin's SRAM: blocks of several games appended and read back
// in order with their bytes; a write cut short after any of its bytes leaves the log as it was
// before or as it is after, never anything else; the checked reader's reasons for damaged
// rooms; a block that does not fit changes nothing; forgetting one game's blocks keeps the
// others' in order.
#include "frontend/saved_tape.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/sram_bytes.h"
#include "gba/host/host_twin.h"
#include "system/memory_map.h"

namespace tmb {
namespace {

using Bytes = std::vector<uint8_t>;
// The room's address in the GBA memory map. room() turns it into a pointer into the host twin's
// SRAM buffer by subtracting SRAM_BASE.
constexpr uint32_t kRoom = kSavedTape64K;

uint8_t* room() { return gba::host::regions().sram + (kRoom - gba::SRAM_BASE); }
Bytes roomBytes() { return Bytes(room(), room() + kSavedTapeRoomSize); }
// Writes b.size() bytes from the room's start. The tests only pass copies made by roomBytes, so a
// whole room is written back.
void setRoom(const Bytes& b) { std::memcpy(room(), b.data(), b.size()); }

// Z80 memory for the writer: address a holds a * 7 + seed.
struct Memory {
  Bytes bytes = Bytes(0x10000);
  explicit Memory(uint8_t seed) {
    // The byte is truncated to 8 bits. With seed 3, address 1 holds 10, and 0x5B00 holds 0x03
    // (0x27D03 cut to its low byte).
    for (uint32_t a = 0; a < bytes.size(); ++a) bytes[a] = static_cast<uint8_t>(a * 7 + seed);
  }
  LoadMemory load() { return LoadMemory{bytes.data(), bytes.data() + 0xC000}; }
};

// Names are padded to 15 characters because blocksOf reads exactly 15 name bytes from a record's
// head. "Nobody         " below is padded the same way.
const char kGameA[] = "Adventure A    ";
const char kGameB[] = "Quest B        ";

struct Block {
  std::string game;
  uint8_t flag;
  Bytes data;
};

std::vector<Block> blocksOf(const SavedTapeLog& log, const char* name) {
  std::vector<Block> out;
  // r is declared once, outside the body, so it lives from one call to the next. The loop ends
  // when nextSavedRecord returns false.
  for (SavedRecord r; nextSavedRecord(kRoom, log, name, r);) {
    Block b{"", r.flag, {}};
    // The name is the first 15 bytes of the 18-byte head that sits before r.data. Test one's used
    // count (4 heads of 18 bytes plus the data) agrees with this layout.
    for (uint32_t i = 0; i < 15; ++i) b.game.push_back(static_cast<char>(sram::readByte(r.data - 18 + i)));
    for (uint32_t i = 0; i < r.length; ++i) b.data.push_back(sram::readByte(r.data + i));
    out.push_back(b);
  }
  return out;
}

Bytes z80Bytes(const Memory& m, uint16_t from, uint32_t length) {
  Bytes out;
  // The mask wraps past 0xFFFF the way the appended block does. From 0xFFF0 with length 0x20, it
  // gives 0xFFF0..0xFFFF, then 0x0000..0x000F.
  for (uint32_t i = 0; i < length; ++i) out.push_back(m.bytes[(from + i) & 0xFFFF]);
  return out;
}

SavedTapeCheck check(SavedTapeLog& log, std::string* why = nullptr) {
  // Zeroed, so a reason the reader never writes comes back as an empty string.
  char text[40] = {};
  const SavedTapeCheck c = readSavedTape(kRoom, log, text);
  if (why) *why = text;
  return c;
}

class SavedTapeLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gba::host::resetTwin();
    // 0xFF everywhere stands for erased SRAM, which the reader reports as kNone.
    std::memset(room(), 0xFF, kSavedTapeRoomSize);
  }
  Memory memory{3};
};

TEST_F(SavedTapeLogTest, BlocksOfTwoGamesComeBackInOrderWithTheirBytes) {
  SavedTapeLog log;
  EXPECT_EQ(check(log), SavedTapeCheck::kNone) << "an SRAM never written";
  startSavedTape(kRoom, log);
  ASSERT_TRUE(appendSavedBlock(kRoom, log, kGameA, 0x00, memory.load(), 0x5B00, 17));
  ASSERT_TRUE(appendSavedBlock(kRoom, log, kGameB, 0xFF, memory.load(), 0x8000, 300));
  // A 0x20-byte block from 0xFFF0 wraps to 0x0000 halfway through.
  ASSERT_TRUE(appendSavedBlock(kRoom, log, kGameA, 0xFF, memory.load(), 0xFFF0, 0x20));  // IX wraps to 0
  // A block with no data still takes a head.
  ASSERT_TRUE(appendSavedBlock(kRoom, log, kGameA, 0xFF, memory.load(), 0x6000, 0));

  SavedTapeLog read;
  ASSERT_EQ(check(read), SavedTapeCheck::kIntact);
  EXPECT_EQ(read.used, log.used);
  // 4 * 18 + 17 + 300 + 32 = 421.
  EXPECT_EQ(read.used, 4 * 18 + 17 + 300 + 0x20u);
  const std::vector<Block> a = blocksOf(read, kGameA);
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0].flag, 0x00);
  EXPECT_EQ(a[0].data, z80Bytes(memory, 0x5B00, 17));
  EXPECT_EQ(a[1].data, z80Bytes(memory, 0xFFF0, 0x20));
  EXPECT_TRUE(a[2].data.empty());
  const std::vector<Block> b = blocksOf(read, kGameB);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].game, kGameB);
  EXPECT_EQ(b[0].data, z80Bytes(memory, 0x8000, 300));
  // nullptr counts every game's blocks: three of A and one of B.
  EXPECT_EQ(savedBlocksOf(kRoom, read, nullptr), 4u);
  EXPECT_EQ(savedBlocksOf(kRoom, read, "Nobody         "), 0u);
}

// Every byte the append changes, in the order it writes them (the record, then the other commit
// slot): cut after any of them, the log is the old one or, once the last is written, the new.
TEST_F(SavedTapeLogTest, AnAppendCutShortLeavesTheLogAsBefore) {
  SavedTapeLog log;
  startSavedTape(kRoom, log);
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(appendSavedBlock(kRoom, log, kGameA, 0xFF, memory.load(), 0x8000 + k, 40));
  const Bytes before = roomBytes();
  const SavedTapeLog old = log;
  ASSERT_TRUE(appendSavedBlock(kRoom, log, kGameB, 0x00, memory.load(), 0x9000, 100));
  const Bytes after = roomBytes();
  // The record area changes first and the commit slots below kSavedTapeRecords last, matching the
  // append's own order of writes.
  std::vector<uint32_t> order;
  for (uint32_t i = kSavedTapeRecords; i < after.size(); ++i)
    if (before[i] != after[i]) order.push_back(i);
  for (uint32_t i = 0; i < kSavedTapeRecords; ++i)
    if (before[i] != after[i]) order.push_back(i);
  // More than 100 bytes, because the new record alone holds 100 data bytes.
  ASSERT_GT(order.size(), 100u);
  Bytes cut = before;
  for (size_t k = 0; k < order.size(); ++k) {
    // Bytes are applied cumulatively: each step adds one more of the append's writes to the same
    // copy.
    cut[order[k]] = after[order[k]];
    setRoom(cut);
    SavedTapeLog read;
    ASSERT_EQ(check(read), SavedTapeCheck::kIntact) << "cut after byte " << k;
    // Only the last byte, which completes the commit, makes the new block visible.
    const bool whole = k + 1 == order.size();
    EXPECT_EQ(read.used, whole ? log.used : old.used) << "cut after byte " << k;
    EXPECT_EQ(blocksOf(read, kGameB).size(), whole ? 1u : 0u) << "cut after byte " << k;
    EXPECT_EQ(blocksOf(read, kGameA).size(), 3u);
  }
}

// Rooms the reader refuses, each with its reason, and rooms it takes.
struct Damage {
  const char* name;
  // Applied to the room after two 40-byte blocks of one game have been appended.
  void (*change)(uint8_t* room, const SavedTapeLog& log);
  SavedTapeCheck expected;
  // Compared only when the expected result is neither kNone nor kIntact.
  const char* why;
};

void put32(uint8_t* p, uint32_t v) {
  // Little-endian, lowest byte first.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Both slots' checksums made to match whatever the records hold now.
void reseal(uint8_t* r) {
  for (uint32_t slot : {kSavedTapeSlotA, kSavedTapeSlotB}) {
    uint32_t used = 0;
    // A slot's used count sits at offset 4. Its checksum, at offset 8, covers the slot's first 8
    // bytes and then the first `used` record bytes, capped at the record room.
    std::memcpy(&used, r + slot + 4, 4);
    sram::Fletcher f;
    for (uint32_t i = 0; i < 8; ++i) f.add(r[slot + i]);
    for (uint32_t i = 0; i < used && i < kSavedTapeRecordRoom; ++i) f.add(r[kSavedTapeRecords + i]);
    put32(r + slot + 8, f.value());
  }
}

const Damage kDamages[] = {
    {"no_mark", [](uint8_t* r, const SavedTapeLog&) { r[0] = 'X'; }, SavedTapeCheck::kNone, ""},
    {"later_version", [](uint8_t* r, const SavedTapeLog&) { r[4] = 2; }, SavedTapeCheck::kNewer,
     "Saved tape: a later format"},
    {"version_0", [](uint8_t* r, const SavedTapeLog&) { r[4] = 0; }, SavedTapeCheck::kDamaged,
     "Saved tape damaged: version 0"},
    // The first record lies under both slots' checksums.
    {"first_record_changed", [](uint8_t* r, const SavedTapeLog&) { r[kSavedTapeRecords + 20] ^= 1; },
     SavedTapeCheck::kDamaged, "Saved tape damaged: checksum"},
    {"both_lengths_too_long",
     [](uint8_t* r, const SavedTapeLog&) {
       put32(r + kSavedTapeSlotA + 4, kSavedTapeRecordRoom + 1);
       // Both slots are spoilt, so neither commit can stand in for the other.
       put32(r + kSavedTapeSlotB + 4, 0xFFFFFFFF);
     },
     SavedTapeCheck::kDamaged, "Saved tape damaged: length"},
    // Sealed as if written so, a record whose length runs past the used bytes.
    {"record_past_the_end",
     [](uint8_t* r, const SavedTapeLog&) {
       // This changes the byte after kSavedRecordLength in the second record, which begins after
       // the first record's kSavedRecordData bytes and its 40 data bytes. Resealing makes the
       // checksums pass, so only the record walk can refuse the room.
       r[kSavedTapeRecords + kSavedRecordData + 40 + kSavedRecordLength + 1] = 0xFF;
       reseal(r);
     },
     SavedTapeCheck::kDamaged, "Saved tape damaged: rec. 2"},
    {"used_inside_a_head",
     [](uint8_t* r, const SavedTapeLog& log) {
       // log.slot is the latest commit. Its used count is cut 3 bytes short, so the second record
       // no longer ends where used does.
       put32(r + log.slot + 4, log.used - 3);
       reseal(r);
     },
     SavedTapeCheck::kDamaged, "Saved tape damaged: rec. 2"},
    // The last record changed: the slot before it still holds, without that record.
    {"last_record_changed", [](uint8_t* r, const SavedTapeLog& log) { r[kSavedTapeRecords + log.used - 1] ^= 0x80; },
     SavedTapeCheck::kIntact, ""},
};

class SavedTapeDamage : public SavedTapeLogTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(SavedTapeDamage, TheReaderSaysWhy) {
  const Damage& d = GetParam();
  SavedTapeLog log;
  startSavedTape(kRoom, log);
  ASSERT_TRUE(appendSavedBlock(kRoom, log, kGameA, 0xFF, memory.load(), 0x8000, 40));
  ASSERT_TRUE(appendSavedBlock(kRoom, log, kGameA, 0xFF, memory.load(), 0x9000, 40));
  d.change(room(), log);
  SavedTapeLog read;
  std::string why;
  EXPECT_EQ(check(read, &why), d.expected);
  if (d.expected == SavedTapeCheck::kIntact) {
    // The earlier commit holds one block, not two.
    EXPECT_EQ(blocksOf(read, kGameA).size(), 1u) << "the earlier commit";
  } else {
    // A refused room leaves nothing counted as used.
    EXPECT_EQ(read.used, 0u) << "nothing to read from it";
    if (d.expected != SavedTapeCheck::kNone) {
      EXPECT_EQ(why, d.why);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rooms, SavedTapeDamage, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST_F(SavedTapeLogTest, ABlockThatDoesNotFitChangesNothing) {
  SavedTapeLog log;
  startSavedTape(kRoom, log);
  EXPECT_EQ(savedTapeFree(log), kSavedBlockMost);
  ASSERT_TRUE(appendSavedBlock(kRoom, log, kGameA, 0xFF, memory.load(), 0x4000, 6912));
  const uint32_t free = savedTapeFree(log);
  // The next block's head is already subtracted, so free counts data bytes only. For example, a
  // 10000-byte room would leave 10000 - 6930 - 18 = 3052.
  EXPECT_EQ(free, kSavedTapeRecordRoom - (18 + 6912) - 18);
  const Bytes before = roomBytes();
  EXPECT_FALSE(appendSavedBlock(kRoom, log, kGameB, 0xFF, memory.load(), 0x8000, free + 1));
  // A refused append must not have written a single byte of the room.
  EXPECT_EQ(roomBytes(), before) << "not a byte written";
  ASSERT_TRUE(appendSavedBlock(kRoom, log, kGameB, 0xFF, memory.load(), 0x8000, free)) << "exactly what is free";
  EXPECT_EQ(savedTapeFree(log), 0u);
  // Even a zero-length block needs 18 bytes of head, and none are left.
  EXPECT_FALSE(appendSavedBlock(kRoom, log, kGameB, 0xFF, memory.load(), 0x8000, 0)) << "not even a head's room";
  SavedTapeLog read;
  ASSERT_EQ(check(read), SavedTapeCheck::kIntact);
  // The two blocks fill the record room exactly.
  EXPECT_EQ(read.used, kSavedTapeRecordRoom);
  EXPECT_EQ(blocksOf(read, kGameB)[0].data, z80Bytes(memory, 0x8000, free));
}

TEST_F(SavedTapeLogTest, ForgettingOneGameKeepsTheOthersInOrder) {
  SavedTapeLog log;
  startSavedTape(kRoom, log);
  const char* games[] = {kGameA, kGameB, kGameA, kGameB, kGameB};
  for (uint32_t k = 0; k < 5; ++k)
    ASSERT_TRUE(appendSavedBlock(kRoom, log, games[k], static_cast<uint8_t>(k), memory.load(), 0x8000 + 100 * k, 10 + k));
  forgetSavedBlocks(kRoom, log, kGameA);
  SavedTapeLog read;
  ASSERT_EQ(check(read), SavedTapeCheck::kIntact);
  EXPECT_TRUE(blocksOf(read, kGameA).empty());
  const std::vector<Block> b = blocksOf(read, kGameB);
  ASSERT_EQ(b.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    // This maps i = 0, 1, 2 to k = 1, 3, 4, the positions of game B's blocks.
    const uint32_t k = i == 0 ? 1 : i + 2;
    EXPECT_EQ(b[i].flag, k);
    EXPECT_EQ(b[i].data, z80Bytes(memory, static_cast<uint16_t>(0x8000 + 100 * k), 10 + k));
  }
  // The log read back after the first forget drives the second one. With both games forgotten, the
  // log is still intact but has used 0.
  forgetSavedBlocks(kRoom, read, kGameB);
  SavedTapeLog empty;
  ASSERT_EQ(check(empty), SavedTapeCheck::kIntact);
  EXPECT_EQ(empty.used, 0u);
}

}  // namespace
}  // namespace tmb
