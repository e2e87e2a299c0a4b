#include "frontend/game_settings.h"

#include "frontend/game_directory.h"
#include "frontend/resume.h"
#include "frontend/saved_tape.h"
#include "frontend/sram_bytes.h"
#include "input/auto_controls.h"
#include "input/button_actions.h"
#include "layout/rom_entry.h"
#include "machine/front_end_hook.h"
#include "machine/video.h"
#include "system/settings.h"

namespace tmb {

namespace {

constexpr char kTableMark[] = "TMBGAMES";
constexpr uint32_t kMarkSize = 8;
constexpr uint32_t kNameBytes = kRomEntryNameLength;
constexpr uint32_t kFlag = 15;
constexpr uint32_t kFields = 16;  // the GameFields
constexpr uint8_t kNeverUsed = 0xFF, kFree = 0, kUsed = 1, kUsedAuto = 2;
static_assert(kFields + sizeof(GameFields) == kGameRecordSize, "a record ends with its GameFields");
static_assert(setting::videoMode.highest + 1 == kVideoModes, "every video mode is a value of the setting");

RunningGame& state() { return gba::at<GameSettingsState>(kGameSettingsState)->running; }

using namespace sram;  // the table is read and written a byte at a time

// `count` records as the header says; new records are taken only among the
// first `usable`: the saved tape's room follows them (frontend/saved_tape.h),
// and on a 32 KB SRAM Resume's room after it (frontend/resume.h). While a
// saved tape or a Resume record lies in its room, no record there is read
// either: a table of an older build that has records there keeps them, and
// the room stays unused.
struct Table {
  uint32_t base, count, usable;
};

// Records up to Resume's room on a 32 KB SRAM (what builds before the saved tape read there).
constexpr uint32_t kBelowResumeIn32K = (kResume32K - kGameSettings32K - kGameTableHeader) / kGameRecordSize;
static_assert(kBelowResumeIn32K == 402, "records below Resume on a 32 KB SRAM");
static_assert(kGameRecordsUsable32K < kBelowResumeIn32K, "the saved tape lies below Resume");

Table table() {
  return !sramIs64K() ? Table{kGameSettings32K, kGameRecordsIn32K, kGameRecordsUsable32K}
                      : Table{kGameSettings64K, kGameRecordsIn64K, kGameRecordsUsable64K};
}

// The records a scan may read.
uint32_t readable(const Table& t) {
  if (savedTapeMarkAt(savedTapeRoom())) return t.usable;
  // Resume's signature alone: its reader needs the state slots, which not every user of the table links.
  if (!sramIs64K() && bytesAre(kResume32K, kDiffSignature, sizeof kDiffSignature - 1)) return kBelowResumeIn32K;
  return t.count;
}

// The table's mark and shape, whatever its version.
bool tableMarked(const Table& t) {
  if (!bytesAre(t.base, kTableMark, kMarkSize)) return false;
  return readByte(t.base + 8) == (t.count & 0xFF) && readByte(t.base + 9) == (t.count >> 8) &&
         readByte(t.base + 10) == kGameRecordSize;
}

// A table in a format this build reads.
bool tableExists(const Table& t) {
  return tableMarked(t) && readByte(t.base + kGameTableVersionOffset) <= kGameTableVersion;
}

// The header, and every record marked never used: whatever the SRAM held there before goes.
void makeTable(const Table& t) {
  writeBytes(t.base, kTableMark, kMarkSize);
  writeByte(t.base + 8, static_cast<uint8_t>(t.count));
  writeByte(t.base + 9, static_cast<uint8_t>(t.count >> 8));
  writeByte(t.base + 10, kGameRecordSize);
  for (uint32_t i = 11; i < kGameTableHeader; ++i) writeByte(t.base + i, 0);
  writeByte(t.base + kGameTableVersionOffset, kGameTableVersion);
  for (uint32_t r = 0; r < t.usable; ++r) writeByte(t.base + kGameTableHeader + r * kGameRecordSize + kFlag, kNeverUsed);
}

uint32_t recordAt(const Table& t, uint32_t r) { return t.base + kGameTableHeader + r * kGameRecordSize; }

// The running game's record; with `make`, a free one taken for it (0 when the table is full).
uint32_t findRecord(const char* name, bool make) {
  const Table t = table();
  if (!tableExists(t)) {
    // A later build's table is left as it is: its games keep their settings there.
    if (!make || tableMarked(t)) return 0;
    makeTable(t);
  }
  uint32_t freeRecord = 0;
  const uint32_t records = readable(t);
  for (uint32_t r = 0; r < records; ++r) {
    const uint32_t record = recordAt(t, r);
    const uint8_t flag = readByte(record + kFlag);
    const bool used = flag == kUsed || flag == kUsedAuto;
    if (used && bytesAre(record, name, kNameBytes)) return record;
    if (!used && freeRecord == 0 && r < t.usable) freeRecord = record;
    if (flag == kNeverUsed) break;  // records are taken first come: none used beyond
  }
  if (!make || freeRecord == 0) return 0;
  writeBytes(freeRecord, name, kNameBytes);
  writeByte(freeRecord + kFlag, kUsed);
  return freeRecord;
}

uint8_t* globalsBytes() { return reinterpret_cast<uint8_t*>(&globals()); }

// The per-game settings and the ControlMap, from the GlobalsBlock.
GameFields current() {
  GameFields f{};
  uint8_t* out = reinterpret_cast<uint8_t*>(&f);
  const uint8_t* g = globalsBytes();
  for (const SettingEntry& e : kSettings) {
    if (!e.perGame()) continue;
    for (uint32_t i = 0; i < e.size; ++i) out[e.gameOffset + i] = g[e.globalsOffset + i];
  }
  for (uint32_t i = 0; i < 10; ++i) f.controlMap[i] = globals().controlMap[i];
  return f;
}

bool same(const GameFields& a, const GameFields& b) {
  const uint8_t* x = reinterpret_cast<const uint8_t*>(&a);
  const uint8_t* y = reinterpret_cast<const uint8_t*>(&b);
  for (uint32_t i = 0; i < sizeof(GameFields); ++i)
    if (x[i] != y[i]) return false;
  return true;
}

void readFields(uint32_t record, GameFields& f) { readBytes(record + kFields, &f, sizeof(GameFields)); }

void writeFields(uint32_t record, const GameFields& f) { writeBytes(record + kFields, &f, sizeof(GameFields)); }

void useFields(const GameFields& f) {
  const uint8_t* in = reinterpret_cast<const uint8_t*>(&f);
  uint8_t* g = globalsBytes();
  for (const SettingEntry& e : kSettings) {
    if (!e.perGame()) continue;
    for (uint32_t i = 0; i < e.size; ++i) g[e.globalsOffset + i] = in[e.gameOffset + i];
  }
  if (globals().videoMode >= kVideoModes) globals().videoMode = 0;  // a damaged record
  for (uint32_t i = 0; i < 10; ++i) globals().controlMap[i] = f.controlMap[i];
}

// The values in force without a record: the global ones, the builder's video mode, the
// entry's ControlMap (already taken).
void useDefaults(uint8_t builderMode) {
  loadGameFields();
  if (builderMode != 0 && builderMode <= kVideoModes) globals().videoMode = static_cast<uint8_t>(builderMode - 1);
}

void apply() {
  applyControlMap();
  applyVideoMode();
  state().applied = current();
}

bool sameMap(const uint8_t* a, const uint8_t* b) {
  for (uint32_t i = 0; i < kButtonCount; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// The keys in force are Auto's: what the next watch starts from.
void takeAutoMap(RunningGame& s) {
  for (uint32_t i = 0; i < kButtonCount; ++i) s.autoMap[i] = s.applied.controlMap[i] = globals().controlMap[i];
}

// `on`: the controls are Auto, as the record or the entry says; the watch starts.
void beginAuto(RunningGame& s, bool on) {
  s.autoControls = s.appliedAuto = on;
  s.autoFound = kSchemeNone;
  takeAutoMap(s);
  if (on)
    startInputWatch();
  else
    stopInputWatch();
}

bool entryIsAuto(uint32_t entry) { return (gba::at<const uint8_t>(entry)[kRomEntryOptions] & kRomEntryAutoControls) != 0; }

}  // namespace

void gameLoaded(uint32_t entry, uint8_t builderMode) {
  RunningGame& s = state();
  const char* name = gba::at<const char>(entry);
  for (uint32_t i = 0; i < kNameBytes; ++i) s.name[i] = name[i];
  s.name[kNameBytes] = 0;
  s.entry = entry;
  s.builderMode = builderMode;
  savedTapeGameChanged();
  s.record = findRecord(s.name, false);
  if (s.record != 0) {
    GameFields f;
    readFields(s.record, f);
    useFields(f);
  } else {
    useDefaults(builderMode);
  }
  apply();
  beginAuto(s, s.record != 0 ? readByte(s.record + kFlag) == kUsedAuto : entryIsAuto(entry));
}

void gameLoadedWithoutName() {
  RunningGame& s = state();
  s.entry = 0;
  s.record = 0;
  savedTapeGameChanged();
  s.applied = current();
  beginAuto(s, false);
}

bool rememberGameSettings() {
  RunningGame& s = state();
  if (s.entry == 0) return false;
  const GameFields now = current();
  if (s.autoControls && !sameMap(now.controlMap, s.autoMap)) {  // keys the user set win
    s.autoControls = 0;
    stopInputWatch();
  }
  if (same(now, s.applied) && s.autoControls == s.appliedAuto) return s.record != 0 || s.builderMode != 0;
  if (s.record == 0) s.record = findRecord(s.name, true);
  if (s.record == 0) return s.builderMode != 0;  // the table is full: the change is global, as before
  writeFields(s.record, now);
  writeByte(s.record + kFlag, s.autoControls ? kUsedAuto : kUsed);
  s.applied = now;
  s.appliedAuto = s.autoControls;
  return true;
}

void keepGameSettings() {
  GameSettingsState& s = *gba::at<GameSettingsState>(kGameSettingsState);
  s.kept = s.running;
  s.keptNow = current();
}

void restoreGameSettings() {
  GameSettingsState& s = *gba::at<GameSettingsState>(kGameSettingsState);
  s.running = s.kept;
  savedTapeGameChanged();
  useFields(s.keptNow);  // the ControlMap came back with the machine: the same
  applyVideoMode();
  if (!s.running.autoControls) stopInputWatch();  // one a game looked at in the selector began
}

bool gameRecordsReach(uint32_t address) {
  const Table t = table();
  if (!tableMarked(t)) return false;
  if (!tableExists(t)) return true;  // a later format: its records may lie anywhere
  const uint32_t records = readable(t);
  for (uint32_t r = 0; r < records; ++r) {
    const uint32_t record = recordAt(t, r);
    const uint8_t flag = readByte(record + kFlag);
    if (flag == kNeverUsed) break;
    if ((flag == kUsed || flag == kUsedAuto) && record + kGameRecordSize > address) return true;
  }
  return false;
}

void forgetGameSettings() {
  RunningGame& s = state();
  if (s.entry == 0) return;
  if (s.record != 0) writeByte(s.record + kFlag, kFree);
  s.record = 0;
  const uint8_t* e = gba::at<const uint8_t>(s.entry);
  uint8_t* map = globals().controlMap;
  for (uint32_t i = 0; i < 10; ++i) map[i] = e[kRomEntryControlMap + i];
  useDefaults(e[kRomEntryVideoMode] & kRomEntryVideoModeMask);
  apply();
  beginAuto(s, entryIsAuto(s.entry));
}

void autoControlsMenuClosed() {
  if (state().autoControls) startInputWatch();
}

void chooseAutoControls() {
  RunningGame& s = state();
  if (s.entry == 0) return;  // a Pogoshell start keeps no record to say so
  if (!s.autoControls) {
    s.autoControls = 1;
    s.autoFound = kSchemeNone;
  }
  for (uint32_t i = 0; i < kButtonCount; ++i) s.autoMap[i] = globals().controlMap[i];
}

void controlMapLoaded() {
  RunningGame& s = state();
  if (s.autoControls) takeAutoMap(s);
}

const char* controlsText() {
  const RunningGame& s = state();
  // Keys set in this menu end Auto when it closes: shown so already.
  if (!s.autoControls || !sameMap(globals().controlMap, s.autoMap)) return "Controls: set by hand";
  switch (s.autoFound) {
    case kSchemeKempston: return "Controls: Auto (Kempston)";
    case kSchemeSinclair1: return "Controls: Auto (Sinclair 1)";
    case kSchemeSinclair2: return "Controls: Auto (Sinclair 2)";
    case kSchemeCursor: return "Controls: Auto (Cursor)";
    case kSchemeQaop: return "Controls: Auto (QAOP)";
    default: return "Controls: Auto (none yet)";
  }
}

// The watch of a game with Auto controls has ended. Its answer is taken only
// while the game has the buttons: with the menu up the user may be setting
// keys, and its close starts a new watch.
void inputWatchEnded() {
  RunningGame& s = state();
  if (!s.autoControls || globals().frontEndMode != kModeRunning) return;
  const uint8_t scheme = chooseScheme(inputWatch().reads);
  if (scheme == kSchemeNone) return;  // the keys stay as they were
  s.autoFound = scheme;
  schemeControlMap(scheme, globals().controlMap);
  takeAutoMap(s);
  applyControlMap();
}

}  // namespace tmb
