#include "machine/tape/rom_load_trap.h"

#include "machine/frame_loop.h"
#include "machine/screen.h"
#include "system/globals.h"
#include "z80/z80_flags.h"
#include "z80/z80_tables.h"

namespace tmb {

namespace {

using namespace PackedFlags;

// The routine's registers as plain bytes; F and F' in PackedFlags order.
struct Regs {
  uint32_t a, f, a2, f2, b, c, d, e, h, l, ix;
  void exAf() {
    uint32_t t = a;
    a = a2;
    a2 = t;
    t = f;
    f = f2;
    f2 = t;
  }
  uint32_t de() const { return d << 8 | e; }
  void setDe(uint32_t v) {
    d = (v >> 8) & 0xFF;
    e = v & 0xFF;
  }
};

// LD-MARKER and LD-8-BITS: one byte from the tape into L, the parity in H,
// then LD A,D / OR E. A block that has run out times the edge search out on
// the byte's first bit (INC B reaching 0 with A cleared by the sampling).
bool readByte(Regs& r, const LdBytesBlock& block, uint32_t& next) {
  r.l = 1;
  if (next >= block.count) {
    r.a = 0;
    r.b = 0;
    r.f = IncDecFlagsTable[0];  // INC B from 0xFF; carry clear
    return false;
  }
  r.l = block.bytes[next++];
  r.b = 0xB0;
  r.a = r.h ^ r.l;  // LD A,H / XOR L / LD H,A
  r.h = r.a;
  r.a = r.d | r.e;
  r.f = SzpTable[r.a];
  return true;
}

void parityCheck(Regs& r) {  // LD A,H / CP $01: carry when the parity is 0
  r.a = r.h;
  r.f = z80flags::Sub8(r.h, 1, r.h - 1);
}

void writeBack(Z80StateRecord& s, const Regs& r, uint16_t returnTo) {
  s.A = r.a << 24;
  s.F = r.f;
  s.AF_ = r.a2 << 24 | Z80Tables.PackedToFlagsTable[r.f2];
  s.BC = (r.b << 8 | r.c) << 16;
  s.DE = r.de() << 16;
  s.HL = (r.h << 8 | r.l) << 16;
  s.IX = r.ix << 16;
  s.PC = returnTo;
  s.IFF1 = kIffDisabled;
  s.IFF2 = kIffDisabled;
}

}  // namespace

void runLdBytes(Z80StateRecord& s, const LoadMemory& memory, const LdBytesBlock& block, uint16_t returnTo) {
  Regs r;
  r.a = s.A >> 24;
  r.f = s.F & 0xFF;
  r.a2 = s.AF_ >> 24;
  r.f2 = Z80Tables.FlagsToPackedTable[s.AF_ & 0xFF];
  r.b = s.BC >> 24;
  r.c = (s.BC >> 16) & 0xFF;
  r.d = s.DE >> 24;
  r.e = (s.DE >> 16) & 0xFF;
  r.ix = s.IX >> 16;

  // INC D / EX AF,AF' / DEC D: F' keeps NZ (unless D was 0xFF) and the
  // load-or-verify carry.
  r.d = (r.d + 1) & 0xFF;
  r.f = (r.f & C) | IncDecFlagsTable[r.d];
  r.exAf();
  r.d = (r.d - 1) & 0xFF;
  // The edge loops keep the last EAR level in bit 5 of C and its border
  // colour below, complemented at every edge; the sync turns red/cyan into
  // blue/yellow. Data bits have two edges each, so C only depends on the
  // level at the start and the level once the block has passed.
  const uint32_t c0 = block.levelAtEntry ? 0x22 : 0x02;
  r.c = ((block.levelAtEntry == block.levelAfter) ? c0 : (~c0 & 0xFF)) ^ 0x03;
  r.a = r.c;  // LD A,C / XOR $03 / LD C,A
  r.f = SzpTable[r.c];
  r.h = 0;
  r.b = 0xB0;
  speakerOut(0, globals().z80.tStateCounter);  // the border OUTs leave the speaker bit clear

  uint32_t next = 0;
  if (readByte(r, block, next)) {
    if (r.a == 0) {
      parityCheck(r);
    } else {
      for (;;) {  // LD-LOOP
        r.exAf();
        if (!(r.f & Z)) {
          // LD-FLAG: RL C keeps the load carry, XOR L compares the flag.
          const uint32_t out = r.c >> 7;
          r.c = ((r.c << 1) | ((r.f >> 1) & 1)) & 0xFF;
          r.f = SzpTable[r.c] | (out << 1);
          r.a ^= r.l;
          r.f = SzpTable[r.a];
          if (r.a != 0) break;
          // LD A,C / RRA / LD C,A: the carry comes back out of C.
          r.a = r.c;
          const uint32_t low = r.a & 1;
          r.a = (r.a >> 1) | ((r.f & C) << 6);
          r.f = (r.f & 0xCD) | (low << 1);
          r.c = r.a;
        } else {
          if (!(r.f & C)) {  // LD-VERIFY
            r.a = memory[r.ix] ^ r.l;
            r.f = SzpTable[r.a];
            if (r.a != 0) break;
          } else {
            if (r.ix >= 0x4000) {  // never into the ROM; the screen marked as the core marks it
              memory[r.ix] = static_cast<uint8_t>(r.l);
              if (r.ix < 0xC000) noteScreenWrite(r.ix);
            }
          }
          r.ix = (r.ix + 1) & 0xFFFF;
          r.setDe((r.de() - 1) & 0xFFFF);
        }
        r.exAf();
        r.b = 0xB2;
        if (!readByte(r, block, next)) break;
        if (r.a == 0) {
          parityCheck(r);
          break;
        }
      }
    }
  }
  writeBack(s, r, returnTo);
}

uint16_t ldBytesReturnAddress(const uint8_t* rom) {
  // LD A,$0F / OUT ($FE),A / LD HL,nn / PUSH HL, as both the Sinclair ROM
  // and the ROMs built on it have them after the first four bytes.
  static constexpr uint8_t kShape[] = {0x3E, 0x0F, 0xD3, 0xFE, 0x21};
  for (uint32_t i = 0; i < sizeof kShape; ++i) {
    if (rom[kLdBytes + 4 + i] != kShape[i]) return 0;
  }
  if (rom[kLdBytesReturnLoad + 3] != 0xE5) return 0;
  return static_cast<uint16_t>(rom[kLdBytesReturnLoad + 1] | rom[kLdBytesReturnLoad + 2] << 8);
}

namespace {
bool coverableByte(uint8_t op) { return op == 0x00 || op == 0xF3 || op == 0x14 || op == 0x15 || op == 0x08; }
}  // namespace

bool coverable(const uint8_t covered[2]) { return coverableByte(covered[0]) && coverableByte(covered[1]); }

bool runCoveredInstructions(Z80StateRecord& s, const uint8_t covered[2]) {
  if (!coverable(covered)) return false;
  for (uint32_t i = 0; i < 2; ++i) {
    uint32_t d = s.DE >> 24;
    switch (covered[i]) {
      case 0xF3:
        s.IFF1 = kIffDisabled;
        s.IFF2 = kIffDisabled;
        break;
      case 0x14:
        d = (d + 1) & 0xFF;
        s.F = (s.F & C) | IncDecFlagsTable[d];
        break;
      case 0x15:
        d = (d - 1) & 0xFF;
        s.F = (s.F & C) | IncDecFlagsTable[256 + d];
        break;
      case 0x08: {
        const uint32_t t = s.AF_;
        s.AF_ = s.A | Z80Tables.PackedToFlagsTable[s.F & 0xFF];
        s.A = t & 0xFF000000;
        s.F = Z80Tables.FlagsToPackedTable[t & 0xFF];
        break;
      }
      default:
        break;
    }
    s.DE = (s.DE & 0x00FF0000) | (d << 24);
  }
  // The trap left PC past both bytes, where the routine goes on.
  s.tStateCounter -= 8;
  return true;
}

}  // namespace tmb
