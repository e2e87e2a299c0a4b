#include "machine/tape/load_typing.h"

#include "machine/paging.h"
#include "machine/ports.h"
#include "system/globals.h"
#include "system/memory_map.h"

namespace tmb {

namespace {

// LOAD "" as a user types it. J first: a ROM with keyword entry (the
// Sinclair ROMs) makes it LOAD, one that takes words letter by letter (the
// default ROM) a "j", which is deleted and the word typed out. Then SYMBOL
// SHIFT + P (") twice and ENTER.
struct TypedKey {
  uint8_t rows[2];  // half-row indexes: 0 is A15 (SPACE...B), 7 is A8 (CAPS SHIFT...V)
  uint8_t bits[2];
};
constexpr TypedKey kJ = {{1, 0}, {0x08, 0}};
constexpr TypedKey kQuote = {{0, 2}, {0x02, 0x01}};  // SYMBOL SHIFT + P
constexpr TypedKey kEnter = {{1, 0}, {0x01, 0}};
constexpr TypedKey kKeywordTail[] = {kQuote, kQuote, kEnter};
constexpr TypedKey kLetterTail[] = {
    {{7, 3}, {0x01, 0x01}},  // CAPS SHIFT + 0: DELETE
    {{1, 0}, {0x02, 0}},     // L
    {{2, 0}, {0x02, 0}},     // O
    {{6, 0}, {0x01, 0}},     // A
    {{6, 0}, {0x04, 0}},     // D
    kQuote, kQuote, kEnter};

// The keys go in as the ROM's own keyboard handling takes them, read from the
// system variables every ROM of the Spectrum's lineage keeps where the
// Sinclair ROM has them (no address of the ROM's code is assumed):
// - the interrupt's key scan keeps two slots, KSTATE and KSTATE+4: a key
//   code (bit 7 set: the slot is free) and a count that is 5 while the key is
//   held and runs down to a free slot over five interrupts after it is let go;
//   a key already in a slot is not a new key, so the same key twice waits for
//   its slot to be free;
// - a new key sets bit 5 of FLAGS, which the editor clears as it takes it;
// - the editor waits with interrupts on, channel K current (CURCHL at the
//   first channel, CHANS), mode K/L (MODE 0) and its error return, a ROM
//   address, on the stack at ERR_SP.
constexpr uint32_t kKstate = 0x5C00;
constexpr uint8_t kSlotFree = 0x80;
constexpr uint8_t kSlotHeld = 5;
constexpr uint32_t kFlags = 0x5C3B;
constexpr uint8_t kFlagsNewKey = 0x20;
constexpr uint32_t kErrSp = 0x5C3D;
constexpr uint32_t kMode = 0x5C41;
constexpr uint32_t kChans = 0x5C4F;
constexpr uint32_t kCurchl = 0x5C51;
constexpr uint32_t kELine = 0x5C59;  // the line being edited
constexpr uint8_t kLoadToken = 0xEF;
constexpr uint8_t kEndOfLine = 0x0D;

// The editor must look ready at two frame ends in a row (an interrupt in
// between: the key scan runs), so a key does not go in while the ROM's
// start-up still opens channel K, which throws a waiting key away.
constexpr uint8_t kReadyFrames = 2;
// A key the ROM has not taken within a second is let go, and after two more
// seconds without the ROM ready the next key goes in anyway: the typing always
// ends. A J the editor lost (its line still empty) is typed again, a few times.
constexpr uint8_t kHoldFrames = 50;
constexpr uint8_t kWaitFrames = 100;
constexpr uint8_t kJTries = 4;

// typing: the key's step times two, plus one while it is held.
constexpr uint8_t kHeld = 1;

uint8_t* z80Memory() { return gba::at<uint8_t>(kZ80Memory); }
// System variables lie in page 5, always in view; the stack and the edited
// line may lie in a 128's page at 0xC000.
uint32_t word(const uint8_t* m, uint32_t at) { return m[at] | m[at + 1] << 8; }
uint8_t z80Byte(uint32_t at) { return *gba::at<const uint8_t>(z80ByteAddress(at & 0xFFFF)); }
uint32_t z80Word(uint32_t at) { return z80Byte(at) | z80Byte(at + 1) << 8; }

bool slotFree(const uint8_t* m, uint32_t slot) { return (m[kKstate + 4 * slot] & kSlotFree) != 0; }
bool slotHeld(const uint8_t* m, uint32_t slot) { return !slotFree(m, slot) && m[kKstate + 4 * slot + 1] == kSlotHeld; }
bool anyHeld(const uint8_t* m) { return slotHeld(m, 0) || slotHeld(m, 1); }
bool bothFree(const uint8_t* m) { return slotFree(m, 0) && slotFree(m, 1); }
bool keyWaiting(const uint8_t* m) { return (m[kFlags] & kFlagsNewKey) != 0; }

// The editor waits for its first key.
bool editorWaiting(const uint8_t* m) {
  const Z80StateRecord& z = globals().z80;
  const uint32_t errSp = word(m, kErrSp);
  return z.IFF1 != kIffDisabled && z.IM == 1 && bothFree(m) && !keyWaiting(m) && m[kMode] == 0 &&
         word(m, kCurchl) == word(m, kChans) && errSp >= 0x4000 && z80Word(errSp) < 0x4000;
}

// The key typed at `step`: J, then the tail the ROM's answer to J chose;
// null past the end.
const TypedKey* typedKey(const TapeDeck& d, uint32_t step) {
  if (step == 0) return &kJ;
  const uint32_t k = step - 1;
  if (d.letterEntry) return k < sizeof kLetterTail / sizeof kLetterTail[0] ? &kLetterTail[k] : nullptr;
  return k < sizeof kKeywordTail / sizeof kKeywordTail[0] ? &kKeywordTail[k] : nullptr;
}

bool sameKey(const TypedKey* a, const TypedKey* b) {
  return a->rows[0] == b->rows[0] && a->bits[0] == b->bits[0] && a->rows[1] == b->rows[1] && a->bits[1] == b->bits[1];
}

void press(TapeDeck& d, const TypedKey& key) {
  for (uint32_t i = 0; i < 2; ++i) {
    d.typedRows[i] = key.rows[i];
    d.typedBits[i] = key.bits[i];
  }
  globals().keyInputSampled = kKeyInputUnsampled;  // the key table is built again
}

void toStep(TapeDeck& d, uint32_t step, uint8_t held) {
  d.typing = static_cast<uint8_t>(2 * step + held);
  d.typingWait = 0;
}

// J has gone in and out of its slot: the edited line starts with LOAD, with a
// letter, or (the key was lost) with nothing. Returns false to type J again.
bool answerToJ(TapeDeck& d, const uint8_t* m) {
  const uint32_t line = word(m, kELine);
  const uint8_t first = line >= 0x4000 ? z80Byte(line) : kEndOfLine;
  if (first == kEndOfLine && ++d.typingTries < kJTries) return false;
  d.letterEntry = first != kLoadToken && first != kEndOfLine ? 1 : 0;
  return true;
}

// A 128 here runs 48 BASIC with paging unlocked. Programs page as the 128's
// ROMs do, reading the port's last value from BANK_M and writing it back
// changed; the ROM's start-up has cleared it, and a 0 there would page ROM 0
// in with the next page (whose interrupt routine calls through code 128
// BASIC keeps in the printer buffer, which is not there). So BANK_M gets the
// port's value once the start-up is over.
constexpr uint32_t kBankM = 0x5B5C;
void keepPagingInBankM() {
  const GlobalsBlock& g = globals();
  if (g.machine == kMachine128) z80Memory()[kBankM] = g.paging;
}

}  // namespace

void typeLoadQuote(TapeDeck& d) {
  if (d.typing == kTypingDone) return;
  const uint8_t* m = z80Memory();
  const uint32_t step = d.typing / 2;
  if (d.typing & kHeld) {
    // Held until the key scan has put it in a slot.
    if (!anyHeld(m) && ++d.typingWait < kHoldFrames) return;
    releaseTypedKeys(d);
    if (typedKey(d, step + 1) == nullptr) {
      d.typing = kTypingDone;
      tapePlay();  // the tape starts with the LOAD
      return;
    }
    toStep(d, step + 1, 0);
    return;
  }
  const TypedKey* key = typedKey(d, step);
  bool ready;
  if (step == 0) {
    // A J already typed and lost leaves its slot first.
    d.typingWait = editorWaiting(m) ? static_cast<uint8_t>(d.typingWait + 1) : 0;
    ready = d.typingWait >= kReadyFrames;
  } else {
    // The last key taken by the editor and out of the key scan's hold; a
    // slot free for this one, or both when it is the same key again. Before
    // the second key the ROM's answer to J is read, once J is quite gone.
    const TypedKey* last = step == 1 ? &kJ : typedKey(d, step - 1);
    const bool free = step == 1 || sameKey(key, last) ? bothFree(m) : slotFree(m, 0) || slotFree(m, 1);
    ready = !keyWaiting(m) && !anyHeld(m) && free;
    if (!ready && ++d.typingWait >= kWaitFrames) ready = true;
    if (ready && step == 1) {
      if (!answerToJ(d, m)) {
        toStep(d, 0, 0);
        return;
      }
      key = typedKey(d, step);
    }
  }
  if (!ready) return;
  if (step == 0) keepPagingInBankM();
  press(d, *key);
  toStep(d, step, kHeld);
}

void releaseTypedKeys(TapeDeck& d) {
  d.typedRows[0] = d.typedRows[1] = 0;
  d.typedBits[0] = d.typedBits[1] = 0;
  globals().keyInputSampled = kKeyInputUnsampled;  // the key table is built again
}

void pressTypedKeys(uint8_t rows[8]) {
  const TapeDeck& d = tapeDeck();
  for (uint32_t i = 0; i < 2; ++i) {
    rows[d.typedRows[i] & 7] = static_cast<uint8_t>(rows[d.typedRows[i] & 7] & ~d.typedBits[i]);
  }
}

}  // namespace tmb
