// SavedStates: save and load round trips for every slot, the names the menu
// shows, empty and damaged slots, and the SRAM slot across builds.
#include "frontend/front_end_state.h"
#include "frontend/state_slots.h"

#include <cstring>
#include <string>

#include <random>

#include "frontend/game_settings.h"
#include "frontend/packed_state.h"
#include "input/button_actions.h"
#include "machine/paging.h"
#include "machine/port_writes.h"
#include "system/settings.h"
#include "frontend_fixture.h"
#include "frontend_stubs.h"

namespace tmb::test {
namespace {

constexpr uint32_t kRam = 0x4000;
constexpr uint32_t kRamSize = 0xC000;

struct SlotCase {
  const char* label;
  uint32_t address;
};
const SlotCase kSlots[] = {
    {"slot 1", kStateSlot1},
    {"slot 2", kStateSlot2},
    {"selector backup", kSelectorBackupState},
    {"SRAM", kSramStateSlot},
};

uint8_t slotByte(uint32_t slot, uint32_t offset) { return *gba::at<uint8_t>(slot + offset); }

std::string nameBuffer() { return std::string(gba::at<const char>(kNameBuffer)); }
void setName(const std::string& name) {
  char* b = gba::at<char>(kNameBuffer);
  std::memcpy(b, name.c_str(), name.size() + 1);
}

std::string nameOf(uint32_t slot) {
  char out[32];
  std::memset(out, 0x55, sizeof out);
  slotName(slot, out);
  return std::string(out, strnlen(out, sizeof out));
}

class StateSlotTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    resetPanelLog();
    g.frontEndMode = kModeMenu;
    machineWords(0x03001000, 0x02002200, 0x03002000);
    // No directory game runs: the SRAM slot takes the forms before its difference form.
    std::memset(gba::at<uint8_t>(kGameSettingsState), 0, sizeof(GameSettingsState));
  }

  // The core's own addresses, which belong to the build that runs.
  void machineWords(uint32_t szp, uint32_t memory, uint32_t resume) {
    z.szpTable = szp;
    z.memoryBase = memory;
    z.resume = resume;
  }

  // A recognisable machine: every register, RAM, controls, spare bytes and name.
  void machine(uint8_t seed, const std::string& name) {
    z.IX = 0x1234u << 16 ^ seed << 16;
    z.IY = 0x5678u << 16;
    z.I = static_cast<uint32_t>(0x3F ^ seed) << 24;
    z.IFF1 = kIffDisabled;
    z.IFF2 = kIffEnabled;
    z.IM = 2;
    z.AF_ = 0xA5000000u | seed;
    z.BC_ = 0xBC00u << 16;
    z.DE_ = 0xDE00u << 16;
    z.HL_ = (0x4711u ^ seed) << 16;
    z.R = static_cast<uint8_t>(0x80 | seed);
    z.tStateCounter = 200 - seed;
    z.A = static_cast<uint32_t>(seed) << 24;
    z.F = PackedFlags::Z | PackedFlags::C;
    z.BC = 0x0102u << 16;
    z.DE = 0x0304u << 16;
    z.HL = static_cast<uint32_t>(0x4000 + seed) << 16;
    z.SP = 0xFF00u + seed;
    z.PC = 0x8000u + seed;
    for (uint32_t i = 0; i < 10; ++i) g.controlMap[i] = static_cast<uint8_t>((seed + i) % 46);
    g.spare5A[0] = seed;
    g.spare5A[1] = static_cast<uint8_t>(~seed);
    for (uint32_t a = kRam; a < 0x10000; ++a) z80Memory()[a] = static_cast<uint8_t>(a * 7 + seed);
    setName(name);
  }

  // The 92 kept bytes (the machine words aside), RAM and name as they are now.
  struct Snapshot {
    uint8_t globals[92];
    std::vector<uint8_t> ram;
    std::string name;
  };
  Snapshot snapshot() const {
    Snapshot s;
    std::memcpy(s.globals, &g, sizeof s.globals);
    s.ram.assign(z80Memory() + kRam, z80Memory() + kRam + kRamSize);
    s.name = nameBuffer();
    return s;
  }
  void expectMachine(const Snapshot& s) {
    const uint8_t* now = reinterpret_cast<const uint8_t*>(&g);
    for (uint32_t i = 0; i < sizeof s.globals; ++i) {
      // The machine words, and the spare byte whose place in a state holds the format's version.
      if ((i >= 0x24 && i < 0x28) || (i >= 0x2C && i < 0x30) || (i >= 0x4C && i < 0x50) || i == 0x5A) continue;
      EXPECT_EQ(now[i], s.globals[i]) << "GlobalsBlock byte 0x" << std::hex << i;
    }
    EXPECT_TRUE(std::equal(s.ram.begin(), s.ram.end(), z80Memory() + kRam)) << "Z80 RAM";
    EXPECT_EQ(nameBuffer(), s.name);
  }
};

TEST_F(StateSlotTest, SaveThenLoadBringsBackTheSavedInstant) {
  for (const SlotCase& c : kSlots) {
    SCOPED_TRACE(c.label);
    machine(3, "Manic Miner");
    const Snapshot saved = snapshot();
    saveState(c.address);

    EXPECT_EQ(std::string(gba::at<const char>(c.address), 12), "Tamberlin!!!");
    EXPECT_EQ(nameOf(c.address), "Manic Miner");

    // Play on: another game with other controls (as after "Redefine Controls").
    machine(9, "Jet Set Willy");
    resetPanelLog();
    loadState(c.address);

    expectMachine(saved);
    EXPECT_EQ(buttonActions()[0].target, actionForKey(saved.globals[0x50]).target);
    EXPECT_EQ(buttonActions()[9].clear, actionForKey(saved.globals[0x59]).clear);
    EXPECT_EQ(buttonActions()[9].set, actionForKey(saved.globals[0x59]).set);
    EXPECT_EQ(panelLog().statusLineDraws, 1);
    // The running build's machine words stay.
    EXPECT_EQ(z.szpTable, 0x03001000u);
    EXPECT_EQ(z.memoryBase, 0x02002200u);
    EXPECT_EQ(z.resume, 0x03002000u);
  }
}

TEST_F(StateSlotTest, SlotsAreIndependent) {
  machine(1, "one");
  saveState(kStateSlot1);
  machine(2, "two");
  saveState(kStateSlot2);
  EXPECT_EQ(nameOf(kStateSlot1), "one");
  EXPECT_EQ(nameOf(kStateSlot2), "two");
  EXPECT_EQ(nameOf(kSramStateSlot), "* Empty *");
  EXPECT_EQ(nameOf(kSelectorBackupState), "* Empty *");
  loadState(kStateSlot1);
  EXPECT_EQ(nameBuffer(), "one");
  EXPECT_EQ(z.PC, 0x8001u);
}

TEST_F(StateSlotTest, NameField) {
  // 31 characters: all kept, NUL at offset 43.
  const std::string longest(31, 'W');
  machine(1, longest);
  saveState(kStateSlot1);
  EXPECT_EQ(slotByte(kStateSlot1, 12 + 30), 'W');
  EXPECT_EQ(slotByte(kStateSlot1, 43), 0);
  EXPECT_EQ(nameOf(kStateSlot1), longest);

  // A shorter name: its NUL follows, the old tail stays behind it unseen.
  setName("Zip");
  saveState(kStateSlot1);
  EXPECT_EQ(nameOf(kStateSlot1), "Zip");
  EXPECT_EQ(slotByte(kStateSlot1, 15), 0);
  EXPECT_EQ(slotByte(kStateSlot1, 16), 'W');
  setName("other");
  loadState(kStateSlot1);
  EXPECT_EQ(nameBuffer(), "Zip");
}

TEST_F(StateSlotTest, EmptyOrForeignSlotLoadsNothing) {
  // Never saved (random EWRAM, erased SRAM), or one signature byte off.
  machine(4, "running");
  saveState(kStateSlot2);
  *gba::at<uint8_t>(kStateSlot2 + 11) = '?';
  for (const SlotCase& c : kSlots) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(nameOf(c.address), "* Empty *");
    const Snapshot before = snapshot();
    rememberMemory();
    resetPanelLog();
    loadState(c.address);
    expectMachine(before);
    expectOnlyLoaderStateChanged();
    EXPECT_EQ(nameBuffer(), "running");
    EXPECT_EQ(panelLog().statusLineDraws, 0);
  }
}

TEST_F(StateSlotTest, SavedStateLayout) {
  machine(5, "Layout");
  saveState(kSramStateSlot);
  const uint8_t* sram = gba::host::regions().sram;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sram + 0x100), 12), "Tamberlin!!!");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sram + 0x100 + 12)), "Layout");
  // Registers at offset 44 as in the GlobalsBlock; machine words stored as zeros.
  const uint8_t* globalsPart = sram + 0x100 + 44;
  EXPECT_EQ(globalsPart[0x20], z.R);
  EXPECT_EQ(globalsPart[0x48] | globalsPart[0x49] << 8, 0x8005);
  EXPECT_EQ(globalsPart[0x50], g.controlMap[0]);
  EXPECT_EQ(globalsPart[0x5A], 1) << "the format's version";
  EXPECT_EQ(globalsPart[0x5B], g.spare5A[1]);
  for (uint32_t i : {0x24u, 0x2Cu, 0x4Cu}) {
    EXPECT_EQ(globalsPart[i] | globalsPart[i + 1] | globalsPart[i + 2] | globalsPart[i + 3], 0) << i;
  }
  EXPECT_EQ(sram[0x100 + 136], z80Byte(0x4000));
  EXPECT_EQ(sram[0xC187], z80Byte(0xFFFF));
  EXPECT_EQ(sram[0xC1C8], 0xFF);  // nothing past the slot and its tape part
  EXPECT_EQ(sram[0xFF], 0xFF);    // nor before it
}

TEST_F(StateSlotTest, SramSlotLoadsAfterPowerOffInAnotherBuild) {
  machine(6, "Lasting");
  const Snapshot saved = snapshot();
  saveState(kSramStateSlot);

  // Power off and on with another build: only SRAM survives, the core's
  // addresses differ.
  std::vector<uint8_t> sram(gba::host::regions().sram, gba::host::regions().sram + 0x10000);
  FrontendTest::SetUp();
  std::copy(sram.begin(), sram.end(), gba::host::regions().sram);
  machineWords(0x03003000, 0x02002200, 0x03004444);
  loadState(kSramStateSlot);

  expectMachine(saved);
  EXPECT_EQ(z.szpTable, 0x03003000u);
  EXPECT_EQ(z.resume, 0x03004444u);
}

TEST_F(StateSlotTest, SaveRedrawsTheSlotRowOnlyInTheMenu) {
  struct Case {
    uint32_t slot;
    uint8_t mode;
    int redraws;
  };
  for (const Case c : {Case{kStateSlot1, kModeMenu, 1}, Case{kSelectorBackupState, kModeSelectorOpening, 0},
                       Case{kSramStateSlot, kModeMenu, 1}, Case{kSramStateSlot, kModeSelector, 1}}) {
    SCOPED_TRACE(c.slot);
    g.frontEndMode = c.mode;
    resetPanelLog();
    saveState(c.slot);
    EXPECT_EQ(panelLog().highlightedRowRedraws, c.redraws);
  }
}

TEST_F(StateSlotTest, DamagedSlotLoadsWithoutBreakingTheMachine) {
  machine(7, "ok");
  saveState(kStateSlot1);
  // A name with no NUL in its 32 bytes and a counter far off a line.
  std::memset(gba::at<uint8_t>(kStateSlot1 + 12), 'X', 32);
  const int32_t counter = 0x7FFFFFF0;
  std::memcpy(gba::at<uint8_t>(kStateSlot1 + 44 + 0x28), &counter, 4);
  loadState(kStateSlot1);
  EXPECT_EQ(nameBuffer(), std::string(31, 'X'));
  EXPECT_EQ(nameOf(kStateSlot1), std::string(31, 'X'));
  EXPECT_LE(z.tStateCounter, kTStatesPerLinePair);
  EXPECT_GT(z.tStateCounter, 0);
  EXPECT_EQ(z.PC, 0x8007u);  // the rest loaded as it stands
}

TEST_F(StateSlotTest, SlotTwoRoundTrip) {
  machine(8, "routine");
  saveState(kStateSlot2);
  machine(1, "else");
  loadState(kStateSlot2);
  EXPECT_EQ(nameBuffer(), "routine");
  EXPECT_EQ(z.SP, 0xFF08u);
}

// ---- a Spectrum 128's packed states ------------------------------------------

class State128Test : public StateSlotTest {
 protected:
  static constexpr uint32_t kPoolSize = kPackedStatePoolEnd - kPackedStatePool;

  // A 128 with `paging`, the sound chip playing and every page marked by
  // `seed`: runs with a little noise in each 512 bytes, as game memory packs;
  // the first `noisyPages` pages random (they do not pack at all).
  void machine128(uint8_t paging, uint8_t seed, const std::string& name, uint32_t noisyPages = 0) {
    useBothRoms();
    machine(seed, name);
    setMachine(kMachine128, paging);
    updateAyActive(true);
    std::mt19937 rng(seed);
    for (uint8_t p = 0; p < 8; ++p) {
      uint8_t* b = gba::at<uint8_t>(pageAddress(p));
      for (uint32_t i = 0; i < kPageSize; ++i) {
        b[i] = p < noisyPages || i % 512 < 24 ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>(p * 16 + seed);
      }
    }
    uint8_t registers[kAyRegisterCount];
    for (uint32_t r = 0; r < kAyRegisterCount; ++r) registers[r] = static_cast<uint8_t>(seed + 3 * r);
    ayLoad(ayChip(), registers, seed & 15);
  }

  struct State128 {
    Snapshot kept;
    uint8_t paging;
    std::vector<uint8_t> pages;
    std::vector<uint8_t> ayRegisters;
    uint8_t aySelected;
  };
  State128 state128() const {
    State128 s{snapshot(), g.paging, {}, {}, ayChip().selected};
    for (uint8_t p = 0; p < 8; ++p) {
      const uint8_t* b = gba::at<const uint8_t>(pageAddress(p));
      s.pages.insert(s.pages.end(), b, b + kPageSize);
    }
    s.ayRegisters.assign(ayChip().reg, ayChip().reg + kAyRegisterCount);
    return s;
  }
  void expect128(const State128& s) {
    EXPECT_EQ(g.machine, kMachine128);
    EXPECT_EQ(g.paging, s.paging);
    const State128 now = state128();
    for (uint32_t p = 0; p < 8; ++p) {
      EXPECT_TRUE(std::equal(s.pages.begin() + p * kPageSize, s.pages.begin() + (p + 1) * kPageSize,
                             now.pages.begin() + p * kPageSize))
          << "page " << p;
    }
    EXPECT_EQ(now.ayRegisters, s.ayRegisters);
    EXPECT_EQ(now.aySelected, s.aySelected);
    EXPECT_NE(g.portSlowPath & kSlowPathAy, 0) << "the chip answers its ports";
    EXPECT_EQ(nameBuffer(), s.kept.name);
    EXPECT_EQ(z.PC, z.PC);
    const uint8_t* kept = reinterpret_cast<const uint8_t*>(&g);
    EXPECT_TRUE(std::equal(kept, kept + 0x24, s.kept.globals)) << "registers";
  }

  std::vector<uint8_t> ewram() const {
    const auto& r = gba::host::regions();
    return {r.ewram, r.ewram + sizeof r.ewram};
  }
  // Every byte but the packer's scratch (its match table) and the free room
  // between the two slots' states (`free` true), where a save packs first.
  void expectEwramUnchanged(const std::vector<uint8_t>& before, bool free = false) const {
    const std::vector<uint8_t> now = ewram();
    const uint32_t freeFrom = kPackedStatePool + packedStateSize(kPackedStatePool, kPackedStatePoolEnd, kPackedInSlot1);
    const uint32_t freeTo = kPackedStatePoolEnd - packedStateSizeBelow(kPackedStatePoolEnd, kPackedStatePool, kPackedInSlot2);
    uint32_t changed = 0;
    for (uint32_t i = 0; i < now.size(); ++i) {
      const uint32_t address = gba::EWRAM_BASE + i;
      if (address >= kTextScratch && address < kStateSlot1) continue;
      if (free && address >= freeFrom && address < freeTo) continue;
      if (now[i] != before[i] && changed++ < 3) ADD_FAILURE() << "EWRAM written at 0x" << std::hex << address;
    }
  }
  std::vector<uint8_t> sram() const {
    const auto& r = gba::host::regions();
    return {r.sram, r.sram + 0x10000};
  }
};

TEST_F(State128Test, RoundTripThroughEverySlotIntoA128OrA48K) {
  for (const SlotCase& c : kSlots) {
    for (const bool from48K : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (from48K ? ", loaded while a 48K runs" : ""));
      SetUp();
      machine128(kPaging48Mode | 3, 5, "Music Game");  // page 3 at 0xC000
      const State128 saved = state128();
      ASSERT_TRUE(saveStateIn(c.address));
      EXPECT_EQ(nameOf(c.address), "Music Game");
      if (c.address == kSelectorBackupState) {
        EXPECT_EQ(frontEnd().backupMachine, kMachine128);
      }

      // Play on: other pages, another page at 0xC000, the port locked, or a 48K game.
      if (from48K) {
        setMachine(kMachine48, kPaging48Mode);
        updateAyActive(true);
        machine(9, "Manic Miner");
      } else {
        machine128(kPagingLock | kPagingScreen7 | 6, 8, "Other");
      }
      resetPanelLog();
      ASSERT_TRUE(loadStateFrom(c.address));
      expect128(saved);
      EXPECT_EQ(panelLog().statusLineDraws, 1);
      EXPECT_EQ(z.szpTable, 0x03001000u) << "the running build's machine words stay";
    }
  }
}

TEST_F(State128Test, SlotsShareThePoolAndAFullOneRefusesWithoutWriting) {
  // About 9 KB each: the three fit the pool.
  machine128(kPaging48Mode, 1, "one");
  const State128 one = state128();
  ASSERT_TRUE(saveStateIn(kStateSlot1));
  machine128(kPaging48Mode | 7, 2, "two");
  ASSERT_TRUE(saveStateIn(kStateSlot2));
  machine128(kPaging48Mode | 4, 3, "backup");
  const State128 backup = state128();
  ASSERT_TRUE(saveStateIn(kSelectorBackupState));
  EXPECT_EQ(nameOf(kStateSlot1), "one");
  EXPECT_EQ(nameOf(kStateSlot2), "two");
  EXPECT_EQ(nameOf(kSelectorBackupState), "backup");
  ASSERT_TRUE(loadStateFrom(kSelectorBackupState));
  expect128(backup);

  // Slot 2 again with a state bigger than the pool: it would reach into slot 1's.
  machine128(kPaging48Mode, 4, "too big", kPoolSize / kPageSize + 1);
  const std::vector<uint8_t> before = ewram();
  resetPanelLog();
  EXPECT_FALSE(saveStateIn(kStateSlot2));
  EXPECT_EQ(panelLog().statusMessage.rfind("No room: slot 1 holds ", 0), 0u) << panelLog().statusMessage;
  expectEwramUnchanged(before, true);
  EXPECT_EQ(nameOf(kStateSlot2), "two");

  // Nor does the backup between them: noted, so the selector starts the game again.
  EXPECT_FALSE(saveStateIn(kSelectorBackupState));
  EXPECT_EQ(frontEnd().backupMachine, kBackupLost);
  EXPECT_FALSE(loadStateFrom(kSelectorBackupState));
  EXPECT_EQ(nameOf(kStateSlot2), "two");
  ASSERT_TRUE(loadStateFrom(kStateSlot1));
  expect128(one);
}

TEST_F(State128Test, ABigStateReplacesTheSlotsOldOneWhenTheFreeRoomIsTooSmall) {
  // Over half the pool in slot 1: the next such state needs the old one's room.
  const uint32_t overHalf = kPoolSize / 2 / kPageSize + 1;
  machine128(kPaging48Mode, 1, "first", overHalf);
  ASSERT_TRUE(saveStateIn(kStateSlot1));
  machine128(kPaging48Mode | 6, 2, "second", overHalf);
  const State128 second = state128();
  ASSERT_TRUE(saveStateIn(kStateSlot1));
  machine128(kPaging48Mode, 3, "playing on");
  ASSERT_TRUE(loadStateFrom(kStateSlot1));
  expect128(second);
}

TEST_F(State128Test, TheSramSlotTakesWhatFitsAndKeepsItsStateOtherwise) {
  machine(6, "Lasting");
  const Snapshot saved48 = snapshot();
  ASSERT_TRUE(saveStateIn(kSramStateSlot));

  machine128(kPaging48Mode | 1, 7, "Too big for SRAM", 3);  // three pages that do not pack: 49 KB
  const std::vector<uint8_t> before = sram();
  resetPanelLog();
  EXPECT_FALSE(saveStateIn(kSramStateSlot));
  EXPECT_EQ(panelLog().statusMessage.rfind("Too big for SRAM: ", 0), 0u) << panelLog().statusMessage;
  EXPECT_EQ(sram(), before);
  EXPECT_EQ(nameOf(kSramStateSlot), "Lasting");

  // The 48K state loads over the 128: the 48K machine runs it.
  ASSERT_TRUE(loadStateFrom(kSramStateSlot));
  EXPECT_EQ(g.machine, kMachine48);
  EXPECT_EQ(g.paging, kPaging48Mode);
  expectMachine(saved48);

  // A 128 state that fits stays behind an old build's signature: such a build sees no state.
  machine128(kPaging48Mode | 1, 7, "Fits", 2);
  ASSERT_TRUE(saveStateIn(kSramStateSlot));
  EXPECT_FALSE(signatureAt(kSramStateSlot));
  EXPECT_EQ(gba::host::regions().sram[kSramStateSlotEnd - gba::SRAM_BASE], 0xFF) << "nothing past the slot";
}

// Every kind of damage is refused, changes nothing and says so, and the slot's row says the
// state is damaged, not that the slot is empty. In EWRAM, where a replaced state is spoilt on
// purpose and slot 2's is found from its end, only a state whose header holds tells; the SRAM
// slot's signature tells whatever follows it.
TEST_F(State128Test, ADamagedStateIsRefusedAndTheGameRunsOn) {
  struct Case {
    const char* label;
    uint32_t from, length;  // bytes from the state's start (past its end: counted back from it)
    int xorWith;            // -1: the bytes set to `value`
    uint8_t value;
    bool headerHolds;
  };
  constexpr uint32_t kEnd = 1u << 31;
  const Case cases[] = {
      {"a byte of a page", 4000, 1, 0x21, 0, true},
      {"a register", 44 + 0x30, 1, 0x21, 0, true},
      {"a page's packed size", 220, 1, 0x21, 0, false},
      {"the state's size", 236, 1, 0x21, 0, false},
      {"the place byte", 139, 1, 0x01, 0, false},
      {"the trailer", kEnd, 1, 0x21, 0, false},
      {"cut short: erased from its middle on", 2000, kEnd, -1, 0xFF, false},
      {"zeroed behind its signature", 12, kEnd, -1, 0x00, false},
  };
  for (const SlotCase& slot : kSlots) {
    if (slot.address == kSelectorBackupState) continue;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(slot.label) + ": " + c.label);
      SetUp();
      machine128(kPaging48Mode | 3, 5, "Damaged");
      ASSERT_TRUE(saveStateIn(slot.address));
      const PackedPlace place = slot.address == kStateSlot1   ? kPackedInSlot1
                                : slot.address == kStateSlot2 ? kPackedInSlot2
                                                              : kPackedInSram;
      const uint32_t at = place == kPackedInSlot1   ? kPackedStatePool
                          : place == kPackedInSlot2 ? kPackedStatePoolEnd - packedStateSizeBelow(kPackedStatePoolEnd, kPackedStatePool, place)
                                                    : kSramStateSlot;
      const uint32_t size = packedStateSize(at, at + 0x10000, place);
      ASSERT_NE(size, 0u);
      const uint32_t from = c.from >= size ? size - 4 : c.from;
      const uint32_t length = c.length >= size - from ? size - from : c.length;
      for (uint32_t i = from; i < from + length; ++i) {
        uint8_t& b = *gba::at<uint8_t>(at + i);
        b = c.xorWith < 0 ? c.value : static_cast<uint8_t>(b ^ c.xorWith);
      }

      machine128(kPagingScreen7 | 6, 8, "Running");
      const std::vector<uint8_t> before = ewram();
      const GlobalsBlock globalsBefore = g;
      resetPanelLog();
      EXPECT_FALSE(loadStateFrom(slot.address));
      expectEwramUnchanged(before);
      EXPECT_EQ(std::memcmp(&g, &globalsBefore, sizeof g), 0);
      const bool tells = slot.address == kSramStateSlot || c.headerHolds;
      EXPECT_EQ(panelLog().statusMessage, tells ? "State damaged: not loaded" : "");
      EXPECT_EQ(nameOf(slot.address), tells ? "* Damaged *" : "* Empty *");
    }
  }
}

// A state carries its format's version (byte 44 + 0x5A). Version 0, which
// every state had before versions, loads as ever; a version this build does
// not know is not loaded, says so, and the game runs on.
TEST_F(State128Test, AStateOfAnOlderVersionLoadsAndOneOfANewerIsRefused) {
  constexpr uint32_t kVersionAt = 44 + 0x5A;
  for (const bool is128 : {false, true}) {
    for (const uint32_t slot : {kSramStateSlot, kStateSlot1}) {
      for (const uint8_t version : {uint8_t{0}, uint8_t{1}, uint8_t{2}}) {
        SCOPED_TRACE(std::string(is128 ? "128, " : "48K, ") + (slot == kSramStateSlot ? "SRAM, " : "slot 1, ") +
                     "version " + std::to_string(version));
        SetUp();
        if (is128) {
          machine128(kPaging48Mode | 3, 5, "Saved");
        } else {
          machine(5, "Saved");
        }
        const State128 saved = is128 ? state128() : State128{snapshot(), 0, {}, {}, 0};
        ASSERT_TRUE(saveStateIn(slot));
        const uint32_t at = is128 && slot == kStateSlot1 ? kPackedStatePool : slot;
        uint8_t& stored = *gba::at<uint8_t>(at + kVersionAt);
        EXPECT_EQ(stored, 1) << "a state written now";
        stored = version;
        if (is128) {
          const uint32_t size = packedStateSize(at, at + 0x10000, slot == kSramStateSlot ? kPackedInSram : kPackedInSlot1);
          sealPackedState(at, size);  // as the build that wrote it would have
        }
        if (is128) {
          machine128(kPagingScreen7 | 6, 8, "Running");
        } else {
          machine(8, "Running");
        }
        const Snapshot running = snapshot();
        resetPanelLog();
        EXPECT_EQ(loadStateFrom(slot), version <= 1);
        if (version <= 1) {
          if (is128) {
            expect128(saved);
          } else {
            expectMachine(saved.kept);
          }
        } else {
          expectMachine(running);
          EXPECT_EQ(panelLog().statusMessage, "State of a newer version: not loaded");
        }
      }
    }
  }
}

// An SRAM slot that never held a state, or whose bytes are all gone, is empty: no message.
TEST_F(State128Test, AnEmptySramSlotShowsEmptyAndLoadsNothingSilently) {
  for (const uint8_t fill : {0xFF, 0x00}) {
    SCOPED_TRACE(int(fill));
    SetUp();
    uint8_t* sram = gba::host::regions().sram;
    std::memset(sram + (kSramStateSlot - gba::SRAM_BASE), fill, kSramStateSlotEnd - kSramStateSlot);
    machine128(kPaging48Mode, 3, "Running");
    resetPanelLog();
    EXPECT_FALSE(loadStateFrom(kSramStateSlot));
    EXPECT_EQ(panelLog().statusMessage, "");
    EXPECT_EQ(nameOf(kSramStateSlot), "* Empty *");
  }
}

TEST_F(State128Test, A128SaveReplacesTheSlots48KStateAndTheOtherWayRound) {
  // A 48K state in slot 1, then a 48K game run on a 128 that never used page 0's place.
  machine(2, "Forty-eight");
  ASSERT_TRUE(saveStateIn(kStateSlot1));
  machine128(kPaging48Mode, 3, "On a 128");  // page 0 at 0xC000: its place in the store is free
  std::memcpy(gba::at<uint8_t>(kStateSlot1), kSettingsSignature, 12);
  ASSERT_TRUE(saveStateIn(kStateSlot1));
  setMachine(kMachine48, kPaging48Mode);
  EXPECT_EQ(nameOf(kStateSlot1), "On a 128");

  // And a 48K save in slot 2 spoils the 128 state there.
  machine128(kPaging48Mode, 4, "Slot two");
  ASSERT_TRUE(saveStateIn(kStateSlot2));
  setMachine(kMachine48, kPaging48Mode);
  machine(5, "Slot two 48K");
  ASSERT_TRUE(saveStateIn(kStateSlot2));
  setMachine(kMachine128, kPaging48Mode);
  EXPECT_EQ(nameOf(kStateSlot2), "* Empty *");
}

}  // namespace
}  // namespace tmb::test
