// The body of the core's run function: the hot registers, the handler
// tables and every handler. Included by z80_core.h (the host's Z80Run) and
// z80_core_entry.h (the GBA's entry) inside their function, with `Machine`
// naming the machine; nothing else includes it, and it has no guard.
//
// The unprefixed table holds the addresses of its handlers' labels and each
// of them ends in its own dispatch (Z_CHARGE_THREADED). The four prefixed
// tables (CB, ED, DD/FD, DD CB by row) are switches whose handlers share the
// ending at test_fetch.

// Tables of label addresses and jumps through them: a GCC extension.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
  Z80StateRecord& s = Machine::State();
  uint8_t* mem = Machine::Memory();
  Z80_OPAQUE(mem);  // keep the base in a register rather than rebuilding the constant
  const uint8_t* pcBase = mem;  // used only with a paged top quarter
  const uint8_t* pcQuarter = mem;  // the same
  (void)pcBase;
  (void)pcQuarter;
  uint8_t* zTop = mem;  // TopBank(), only with a paged top quarter
  (void)zTop;

#if !Z80_PINNED_REGISTERS
  uint32_t zA, zF, zBC, zDE, zHL;
#if !defined(Z80_PINNED_PC)
  const uint8_t* zpc;  // PC as a pointer into memory
#endif
  int32_t zT;
  const void* const* zTab;
#endif
  uint32_t zR;  // R's count since the core resumed (Z_R_VALUE), where r9 does not keep it
  // Every dispatch counts an M1 cycle in R, and so does each prefixed
  // opcode's second fetch; bit 7 stays in s.R as LD R,A wrote it.
  uint32_t zSP;  // SP << 16; the least used of the hot values, left to the compiler
  uint32_t op, v, t, r, addr;
  Z80Exit why;  // set on the way to park
  uint32_t* IR = &s.IX;  // IndexRegisterPointer

  // The unprefixed handler table, in IWRAM beside the handlers.
  Z80_CORE_TABLE static const void* const kMainTable[256] = Z_TABLE(m_);

resume:
  // Reload the hot block. Masking keeps a damaged saved state from breaking
  // the representation invariants the handlers rely on.
  zA = s.A & 0xFF000000;
  zF = s.F & 0xFF;
  zBC = s.BC & 0xFFFF0000;
  zDE = s.DE & 0xFFFF0000;
  zHL = s.HL & 0xFFFF0000;
  zSP = s.SP << 16;
  if constexpr (Z_PAGED_TOP) zTop = z80core::TopBank<Machine>(mem, 0);
  Z_JP(s.PC & 0xFFFF);
  zT = s.tStateCounter;
  zTab = kMainTable;
  zR = 0;

#if Z80_PINNED_REGISTERS
  if (0) {
  z_hub: __attribute__((unused));
    Z_DISPATCH_HUB();
  }
#endif
test_fetch:
  Z_TEST_FETCH();
line_end: {
    int32_t counter = zT;
    const bool frameEnded = Machine::LineEnd(counter);
    zT = counter;
    if (!frameEnded) {
      Z_R_TRIM();
      // A line is far shorter than the GuardMirror: PC comes back into
      // 0x0000-0xFFFF (with a paged top quarter, only once it left its quarter).
      if constexpr (Z_PAGED_TOP) {
        if ((uint32_t)(zpc - pcQuarter) >= 0x4000u) Z_JP(Z_PC & 0xFFFF);
      } else {
        Z_JP(Z_PC & 0xFFFF);
      }
      Z_DISPATCH();
    }
  }
  why = Z80Exit::kFrameOver;
  // The frame is over, the machine asked the core to stop here (after an
  // OUT), or the trap: every register parked, and the machine told why.
park:
  s.szpTable = (uint32_t)(uintptr_t)SzpTable;
  s.tStateCounter = zT;
  s.memoryBase = (uint32_t)(uintptr_t)mem;
  s.A = zA;
  s.F = zF;
  s.BC = zBC;
  s.DE = zDE;
  s.HL = zHL;
  s.SP = zSP >> 16;
  s.PC = Z_PC & 0xFFFF;
  s.R = Z_R_VALUE();  // resume starts the count afresh
  s.resume = 0;
  if (!Machine::Parked(why)) return;
  goto resume;

    // GCC gives each label of a shared handler its own branch to it: NOP,
    // common in delays, has its own ending.
    m_00:
      Z_CHARGE(4);
    m_40: m_49: m_52: m_5B: m_64: m_6D: m_7F:
      Z_CHARGE(4);  // LD r,r
    m_01: Z_FETCH16(t); zBC = t << 16; Z_CHARGE(10);
    m_11: Z_FETCH16(t); zDE = t << 16; Z_CHARGE(10);
    m_21: Z_FETCH16(t); zHL = t << 16; Z_CHARGE(10);
    m_31: Z_FETCH16(t); zSP = t << 16; Z_CHARGE(10);
    m_02: Z_STORE_END_HIGH(a_store, 7, 7, zBC, Z_A);
    m_12: Z_STORE_END_HIGH(a_store, 7, 7, zDE, Z_A);
    m_0A: Z_SET_A(Z_RD(zBC >> 16)); Z_CHARGE(7);
    m_1A: Z_SET_A(Z_RD(zDE >> 16)); Z_CHARGE(7);
    m_03: zBC += 0x10000; Z_CHARGE(6);
    m_13: zDE += 0x10000; Z_CHARGE(6);
    m_23: zHL += 0x10000; Z_CHARGE(6);
    m_33: zSP += 0x10000; Z_CHARGE(6);
    m_0B: zBC -= 0x10000; Z_CHARGE(6);
    m_1B: zDE -= 0x10000; Z_CHARGE(6);
    m_2B: zHL -= 0x10000; Z_CHARGE(6);
    m_3B: zSP -= 0x10000; Z_CHARGE(6);
    m_04: Z_INC_TOP(zBC); Z_CHARGE(4);
    m_0C: Z_INC32(Z_C32); Z_SET_C32(t); Z_CHARGE(4);
    m_14: Z_INC_TOP(zDE); Z_CHARGE(4);
    m_1C: Z_INC32(Z_E32); Z_SET_E32(t); Z_CHARGE(4);
    m_24: Z_INC_TOP(zHL); Z_CHARGE(4);
    m_2C: Z_INC32(Z_L32); Z_SET_L32(t); Z_CHARGE(4);
    m_34: addr = zHL >> 16; Z_INC(Z_RD(addr)); Z_STORE_END_HIGH(cb_hl_store, 15, 11, zHL, r);
    m_3C: Z_INC32(Z_A32); Z_SET_A32(t); Z_CHARGE(4);
    m_05: Z_DEC_TOP(zBC); Z_CHARGE(4);
    m_0D: Z_DEC32(Z_C32); Z_SET_C32(t); Z_CHARGE(4);
    m_15: Z_DEC_TOP(zDE); Z_CHARGE(4);
    m_1D: Z_DEC32(Z_E32); Z_SET_E32(t); Z_CHARGE(4);
    m_25: Z_DEC_TOP(zHL); Z_CHARGE(4);
    m_2D: Z_DEC32(Z_L32); Z_SET_L32(t); Z_CHARGE(4);
    m_35: addr = zHL >> 16; Z_DEC(Z_RD(addr)); Z_STORE_END_HIGH(cb_hl_store, 15, 11, zHL, r);
    m_3D: Z_DEC32(Z_A32); Z_SET_A32(t); Z_CHARGE(4);
    m_06: Z_SET_B(Z_FETCH()); Z_CHARGE(7);
    m_0E: Z_SET_C(Z_FETCH()); Z_CHARGE(7);
    m_16: Z_SET_D(Z_FETCH()); Z_CHARGE(7);
    m_1E: Z_SET_E(Z_FETCH()); Z_CHARGE(7);
    m_26: Z_SET_H(Z_FETCH()); Z_CHARGE(7);
    m_2E: Z_SET_L(Z_FETCH()); Z_CHARGE(7);
    m_36: v = Z_FETCH(); Z_STORE_END_HIGH(hl_store, 7, 10, zHL, v);
    m_3E: Z_SET_A(Z_FETCH()); Z_CHARGE(7);
    m_07: t = Z_A >> 7; zA = (zA << 1) | (t << 24); zF = (zF & 0xCD) | (t << 1); Z_CHARGE(4);
    m_0F: t = (zA >> 24) & 1; zA = ((zA >> 1) & 0xFF000000) | (t << 31); zF = (zF & 0xCD) | (t << 1); Z_CHARGE(4);
    m_17: t = Z_A >> 7; zA = (zA << 1) | ((zF & 0x02) << 23); zF = (zF & 0xCD) | (t << 1); Z_CHARGE(4);
    m_1F: t = (zA >> 24) & 1; zA = ((zA >> 1) & 0x7F000000) | ((zF & 0x02) << 30); zF = (zF & 0xCD) | (t << 1); Z_CHARGE(4);
    m_08:
      t = s.AF_;
      s.AF_ = zA | Z80Tables.PackedToFlagsTable[zF];
      zA = t & 0xFF000000;
      zF = Z80Tables.FlagsToPackedTable[t & 0xFF];
      Z_CHARGE(4);
    m_09: Z_ADD16(zHL, zHL, zBC); Z_CHARGE(11);
    m_19: Z_ADD16(zHL, zHL, zDE); Z_CHARGE(11);
    m_29: Z_ADD16(zHL, zHL, zHL); Z_CHARGE(11);
    m_39: Z_ADD16(zHL, zHL, zSP); Z_CHARGE(11);
    m_10:  // DJNZ
      zBC -= 0x01000000;
      if (zBC >> 24) {  // the loop's own jump: its copy of the jump in every core
        Z_JR();
        Z_CHARGE(13);
      }
      zpc += 1;
      Z_CHARGE(8);
    m_18: Z_PAGED_GOTO(jr_taken); Z_JR(); Z_CHARGE(12);
    Z_JR_CASE(m_20, 0) Z_JR_CASE(m_28, 1) Z_JR_CASE(m_30, 2) Z_JR_CASE(m_38, 3)
    m_22:
      t = zHL >> 16;
      if constexpr (Z_PAGED_TOP) {
        zT += 20 - 16;
        goto store16_nn;
      }
      Z_FETCH16(addr);
      Z_WR16(addr, t);
      Z_CHARGE(16);
    m_2A: Z_FETCH16(addr); Z_RD16(t, addr); zHL = t << 16; Z_CHARGE(16);
    m_32: Z_FETCH16(addr); Z_STORE_END(a_store, 7, 13, addr, Z_A);
    a_store: __attribute__((unused));  // the paged core's LD (BC),A, LD (DE),A and LD (nn),A
      Z_WR(addr, Z_A);
      Z_CHARGE(7);
    m_3A: Z_FETCH16(addr); Z_SET_A(Z_RD(addr)); Z_CHARGE(13);
    m_27:
      t = Z80Tables.DaaTable[(Z_A << 3) | ((zF & 0x02) << 1) | ((zF & 0x20) >> 4) | ((zF & 0x10) >> 4)];
      Z_SET_A(t & 0xFF);
      zF = t >> 24;
      Z_CHARGE(4);
    m_2F: zA = ~zA & 0xFF000000; zF |= PackedFlags::H | PackedFlags::N; Z_CHARGE(4);
    m_37: zF = (zF & 0xCD) | PackedFlags::C; Z_CHARGE(4);
    m_3F: zF = (zF & 0xCD) | ((zF & 0x02) << 3) | ((zF & 0x02) ^ 0x02); Z_CHARGE(4);

    Z_LD_CASE(m_41, B, C) Z_LD_CASE(m_42, B, D) Z_LD_CASE(m_43, B, E)
    Z_LD_CASE(m_44, B, H) Z_LD_CASE(m_45, B, L) Z_LD_CASE(m_47, B, A)
    Z_LD_CASE(m_48, C, B) Z_LD_CASE(m_4A, C, D) Z_LD_CASE(m_4B, C, E)
    Z_LD_CASE(m_4C, C, H) Z_LD_CASE(m_4D, C, L) m_4F: zBC = (zBC & ~0x00FF0000u) | (zA >> 8); Z_CHARGE(4);
    Z_LD_CASE(m_50, D, B) Z_LD_CASE(m_51, D, C) Z_LD_CASE(m_53, D, E)
    Z_LD_CASE(m_54, D, H) Z_LD_CASE(m_55, D, L) Z_LD_CASE(m_57, D, A)
    Z_LD_CASE(m_58, E, B) Z_LD_CASE(m_59, E, C) Z_LD_CASE(m_5A, E, D)
    Z_LD_CASE(m_5C, E, H) Z_LD_CASE(m_5D, E, L) m_5F: zDE = (zDE & ~0x00FF0000u) | (zA >> 8); Z_CHARGE(4);
    Z_LD_CASE(m_60, H, B) Z_LD_CASE(m_61, H, C) Z_LD_CASE(m_62, H, D)
    Z_LD_CASE(m_63, H, E) Z_LD_CASE(m_65, H, L) Z_LD_CASE(m_67, H, A)
    Z_LD_CASE(m_68, L, B) Z_LD_CASE(m_69, L, C) Z_LD_CASE(m_6A, L, D)
    Z_LD_CASE(m_6B, L, E) Z_LD_CASE(m_6C, L, H) m_6F: zHL = (zHL & ~0x00FF0000u) | (zA >> 8); Z_CHARGE(4);
    Z_LD_CASE(m_78, A, B) Z_LD_CASE(m_79, A, C) Z_LD_CASE(m_7A, A, D)
    Z_LD_CASE(m_7B, A, E) Z_LD_CASE(m_7C, A, H) Z_LD_CASE(m_7D, A, L)
    m_46: Z_SET_B(Z_RD(zHL >> 16)); Z_CHARGE(7);
    m_4E: Z_SET_C(Z_RD(zHL >> 16)); Z_CHARGE(7);
    m_56: Z_SET_D(Z_RD(zHL >> 16)); Z_CHARGE(7);
    m_5E: Z_SET_E(Z_RD(zHL >> 16)); Z_CHARGE(7);
    m_66: Z_SET_H(Z_RD(zHL >> 16)); Z_CHARGE(7);
    m_6E: Z_SET_L(Z_RD(zHL >> 16)); Z_CHARGE(7);
    m_7E: Z_SET_A(Z_RD(zHL >> 16)); Z_CHARGE(7);
    m_70: v = Z_B; Z_STORE_END_HIGH(hl_store, 7, 7, zHL, v);
    m_71: v = Z_C; Z_STORE_END_HIGH(hl_store, 7, 7, zHL, v);
    m_72: v = Z_D; Z_STORE_END_HIGH(hl_store, 7, 7, zHL, v);
    m_73: v = Z_E; Z_STORE_END_HIGH(hl_store, 7, 7, zHL, v);
    m_74: v = Z_H; Z_STORE_END_HIGH(hl_store, 7, 7, zHL, v);
    m_75: v = Z_L; Z_STORE_END_HIGH(hl_store, 7, 7, zHL, v);
    m_77: v = Z_A; Z_STORE_END_HIGH(hl_store, 7, 7, zHL, v);
    m_76:  // HALT ends the frame: no cost of its own
      // Halted, the Z80 fetches (and counts in R) a NOP every 4 T-states
      // until the frame's interrupt.
      s.R = (uint8_t)((s.R & 0x80) | ((s.R + z80core::HaltedFetches<Machine>(zT, 0)) & 0x7F));
      Machine::Halt(zT);
      zT = 0;
      goto test_fetch;

    Z_ALU_ROW(m_8, Z_LO, Z_ADD)
    Z_ALU_ROW(m_8, Z_HI, Z_ADC)
    Z_ALU_ROW(m_9, Z_LO, Z_SUB)
    Z_ALU_ROW(m_9, Z_HI, Z_SBC)
    Z_ALU_ROW(m_A, Z_LO, Z_AND)
    Z_ALU_ROW(m_A, Z_HI, Z_XOR)
    Z_ALU_ROW(m_B, Z_LO, Z_OR)
    Z_ALU_ROW(m_B, Z_HI, Z_CP)
    m_C6: Z_ADD((uint32_t)Z_FETCH() << 24, 7);
    m_CE: Z_ADC((uint32_t)Z_FETCH() << 24, 7);
    m_D6: Z_SUB((uint32_t)Z_FETCH() << 24, 7);
    m_DE: Z_SBC((uint32_t)Z_FETCH() << 24, 7);
    m_E6: Z_AND((uint32_t)Z_FETCH() << 24, 7);
    m_EE: Z_XOR((uint32_t)Z_FETCH() << 24, 7);
    m_F6: Z_OR((uint32_t)Z_FETCH() << 24, 7);
    m_FE: Z_CP((uint32_t)Z_FETCH() << 24, 7);

    Z_RET_CASE(m_C0, 0) Z_RET_CASE(m_C8, 1) Z_RET_CASE(m_D0, 2) Z_RET_CASE(m_D8, 3)
    Z_RET_CASE(m_E0, 4) Z_RET_CASE(m_E8, 5) Z_RET_CASE(m_F0, 6) Z_RET_CASE(m_F8, 7)
    m_C9:
      if constexpr (Z_PAGED_TOP) {
        zT += 11 - 10;
        goto ret_taken;
      }
      Z_POP(t);
      Z_JP(t);
      Z_CHARGE(10);
    m_C1: Z_PAGED_GOTO(pop_rr); Z_POP(t); zBC = t << 16; Z_CHARGE(10);
    m_D1: Z_PAGED_GOTO(pop_rr); Z_POP(t); zDE = t << 16; Z_CHARGE(10);
    m_E1: Z_PAGED_GOTO(pop_rr); Z_POP(t); zHL = t << 16; Z_CHARGE(10);
    m_F1:
      zF = Z80Tables.FlagsToPackedTable[Z_RD(zSP >> 16)];
      zSP += 0x10000;
      Z_SET_A(Z_RD(zSP >> 16));
      zSP += 0x10000;
      Z_CHARGE(10);
    m_C5: v = zBC >> 16; Z_PAGED_GOTO(push_v); Z_PUSH(v); Z_CHARGE(11);
    m_D5: v = zDE >> 16; Z_PAGED_GOTO(push_v); Z_PUSH(v); Z_CHARGE(11);
    m_E5: v = zHL >> 16; Z_PAGED_GOTO(push_v); Z_PUSH(v); Z_CHARGE(11);
    m_F5: v = (zA >> 16) | Z80Tables.PackedToFlagsTable[zF]; Z_PAGED_GOTO(push_v); Z_PUSH(v); Z_CHARGE(11);
    Z_JP_CASE(m_C2, 0) Z_JP_CASE(m_CA, 1) Z_JP_CASE(m_D2, 2) Z_JP_CASE(m_DA, 3)
    Z_JP_CASE(m_E2, 4) Z_JP_CASE(m_EA, 5) Z_JP_CASE(m_F2, 6) Z_JP_CASE(m_FA, 7)
    m_C3: Z_PAGED_GOTO(jp_taken); Z_FETCH16(t); Z_JP(t); Z_CHARGE(10);
    Z_CALL_CASE(m_C4, 0) Z_CALL_CASE(m_CC, 1) Z_CALL_CASE(m_D4, 2) Z_CALL_CASE(m_DC, 3)
    Z_CALL_CASE(m_E4, 4) Z_CALL_CASE(m_EC, 5) Z_CALL_CASE(m_F4, 6) Z_CALL_CASE(m_FC, 7)
    m_CD:
    call:
      Z_FETCH16(t);
      Z_PUSH(Z_PC & 0xFFFF);
      Z_JP(t);
      Z_CHARGE(17);
    m_C7: m_CF: m_D7: m_DF: m_E7: m_EF: m_F7: m_FF:
      v = zpc[-1] & 0x38;  // the opcode, just fetched (before the push may overwrite it)
      Z_PUSH(Z_PC & 0xFFFF);
      Z_JP(v);
      Z_CHARGE(11);
    m_D3:
      v = Z_FETCH();
      if (v == 0xFE)
        z80core::SpeakerOut<Machine>((zA & 0x10000000) ? 0x80 : 0x00, zT, 0);
      else
      {
        z80core::OtherOut<Machine>((zA >> 16) | v, zA >> 24, zT, 0);
        Z_AFTER_OUT(11);
      }
      Z_CHARGE(11);
    m_DB: v = Z_FETCH(); Z_SET_A(Machine::PortRead((zA >> 16) | v, zT)); Z_CHARGE(11);
    m_D9:
      t = s.BC_; s.BC_ = zBC; zBC = t & 0xFFFF0000;
      t = s.DE_; s.DE_ = zDE; zDE = t & 0xFFFF0000;
      t = s.HL_; s.HL_ = zHL; zHL = t & 0xFFFF0000;
      Z_CHARGE(4);
    m_E3: Z_RD16(t, zSP >> 16); Z_WR16(zSP >> 16, zHL >> 16); zHL = t << 16; Z_CHARGE(19);
    m_E9: Z_JP(zHL >> 16); Z_CHARGE(4);
    m_EB: t = zDE; zDE = zHL; zHL = t; Z_CHARGE(4);
    m_F3: s.IFF1 = kIffDisabled; s.IFF2 = kIffDisabled; Z_CHARGE(4);
    m_FB: s.IFF1 = kIffEnabled; s.IFF2 = kIffEnabled; Z_CHARGE(4);
    m_F9: zSP = zHL; Z_CHARGE(6);
    m_CB: goto prefix_cb;
    m_ED: goto prefix_ed;
    m_DD: IR = &s.IX; goto prefix_index;
    m_FD: IR = &s.IY; goto prefix_index;

    // The tails the paged core shares (Z_PAGED_GOTO); the flat core's
    // handlers each keep their own copy, and nothing reaches these there.
    jr_taken: __attribute__((unused));
      Z_JR(); Z_CHARGE(12);
    ret_taken: __attribute__((unused));
      Z_POP(t); Z_JP(t); Z_CHARGE(11);
    jp_taken: __attribute__((unused));
      Z_FETCH16(t); Z_JP(t); Z_CHARGE(10);
    push_v: __attribute__((unused));
      Z_PUSH(v); Z_CHARGE(11);
    pop_rr: __attribute__((unused));  // POP BC, DE or HL as the opcode says
      Z_POP(t);
      t <<= 16;
      switch (zpc[-1] & 0x30) {
        case 0x00: zBC = t; break;
        case 0x10: zDE = t; break;
        default: zHL = t; break;
      }
      Z_CHARGE(10);
    hl_store: __attribute__((unused));
      Z_WR_HIGH(zHL, v); Z_CHARGE(7);

// ---- prefixed handlers: a switch each, and one shared ending ----
// A core that leaves R alone, smaller by the count at every dispatch, has
// the room to end the commonest of them as an unprefixed handler does.
#define Z_CHARGE_OWN(n)                              \
  do {                                               \
    if constexpr (!Z_COUNTS_R) Z_CHARGE_THREADED(n); \
    Z_CHARGE_SHARED(n);                              \
  } while (0)

#undef Z_CHARGE
#define Z_CHARGE(n) Z_CHARGE_OWN(n)  // the (HL) rotates, RES and SET: scrolling and sprite code
prefix_cb:
  Z_R_ADD(1);
  op = Z_FETCH();
  switch (op) {
    Z_CB_ROT_ROW(0) Z_CB_ROT_ROW(1) Z_CB_ROT_ROW(2) Z_CB_ROT_ROW(3)
    Z_CB_ROT_ROW(4) Z_CB_ROT_ROW(5) Z_CB_ROT_ROW(6) Z_CB_ROT_ROW(7)
    Z_CB_BIT_ROW(0) Z_CB_BIT_ROW(1) Z_CB_BIT_ROW(2) Z_CB_BIT_ROW(3)
    Z_CB_BIT_ROW(4) Z_CB_BIT_ROW(5) Z_CB_BIT_ROW(6) Z_CB_BIT_ROW(7)
    Z_CB_RES_ROW(0) Z_CB_RES_ROW(1) Z_CB_RES_ROW(2) Z_CB_RES_ROW(3)
    Z_CB_RES_ROW(4) Z_CB_RES_ROW(5) Z_CB_RES_ROW(6) Z_CB_RES_ROW(7)
    Z_CB_SET_ROW(0) Z_CB_SET_ROW(1) Z_CB_SET_ROW(2) Z_CB_SET_ROW(3)
    Z_CB_SET_ROW(4) Z_CB_SET_ROW(5) Z_CB_SET_ROW(6) Z_CB_SET_ROW(7)
    default: __builtin_unreachable();
  }
#undef Z_CHARGE
#define Z_CHARGE(n) Z_CHARGE_SHARED(n)

  Z_CB_ROT_TAIL(0) Z_CB_ROT_TAIL(1) Z_CB_ROT_TAIL(2) Z_CB_ROT_TAIL(3)
  Z_CB_ROT_TAIL(4) Z_CB_ROT_TAIL(5) Z_CB_ROT_TAIL(6) Z_CB_ROT_TAIL(7)
cb_put:
  switch (op & 7) {
    case 0: Z_SET_B(r); break;
    case 1: Z_SET_C(r); break;
    case 2: Z_SET_D(r); break;
    case 3: Z_SET_E(r); break;
    case 4: Z_SET_H(r); break;
    case 5: Z_SET_L(r); break;
    default: Z_SET_A(r); break;
  }
  Z_CHARGE_THREADED(8);  // the CB register forms, common in sprite code, end as an unprefixed handler does

cb_res_set:
  // RES b,r / SET b,r: bit b of the register's byte in its word (A, B, D and
  // H in the top byte, C, E and L below it).
  t = 1u << (((op >> 3) & 7) + ((op & 1) && (op & 7) != 7 ? 16 : 24));
  v = (op & 0x40) ? t : 0;  // what the bit becomes
  switch ((op & 7) >> 1) {
    case 0: zBC = (zBC & ~t) | v; break;
    case 1: zDE = (zDE & ~t) | v; break;
    case 2: zHL = (zHL & ~t) | v; break;
    default: zA = (zA & ~t) | v; break;
  }
  Z_CHARGE_THREADED(8);

store16_nn: __attribute__((unused));  // LD (nn),rr: t to the address that follows
  Z_FETCH16(addr);
  Z_WR16(addr, t);
  Z_CHARGE(20);

cb_hl_store: __attribute__((unused));  // r to addr: the paged core's (HL) rotates, RES, SET, INC and DEC; (IX+d)'s in both
  Z_WR(addr, r);
  Z_CHARGE_OWN(15);

bit_tail:  // BIT b: v is the operand AND the bit
  zF = Z_SZP[v] | PackedFlags::H | (zF & PackedFlags::C);
  Z_CHARGE_THREADED(8);

prefix_ed:
  Z_R_ADD(1);
  op = Z_FETCH();  // PC is past both bytes; repeats step back by 2
  switch (op) {
    case 0x40: v = Machine::PortRead(zBC >> 16, zT); Z_SET_B(v); zF = (zF & 0x02) | Z_SZP[v]; Z_CHARGE(12);
    case 0x48: v = Machine::PortRead(zBC >> 16, zT); Z_SET_C(v); zF = (zF & 0x02) | Z_SZP[v]; Z_CHARGE(12);
    case 0x50: v = Machine::PortRead(zBC >> 16, zT); Z_SET_D(v); zF = (zF & 0x02) | Z_SZP[v]; Z_CHARGE(12);
    case 0x58: v = Machine::PortRead(zBC >> 16, zT); Z_SET_E(v); zF = (zF & 0x02) | Z_SZP[v]; Z_CHARGE(12);
    case 0x60: v = Machine::PortRead(zBC >> 16, zT); Z_SET_H(v); zF = (zF & 0x02) | Z_SZP[v]; Z_CHARGE(12);
    case 0x68: v = Machine::PortRead(zBC >> 16, zT); Z_SET_L(v); zF = (zF & 0x02) | Z_SZP[v]; Z_CHARGE(12);
    case 0x70: v = Machine::PortRead(zBC >> 16, zT); zF = (zF & 0x02) | Z_SZP[v]; Z_CHARGE(12);
    case 0x78:  // IN A,(C), how games read the keyboard and the sound chip
      v = Machine::PortRead(zBC >> 16, zT);
      Z_SET_A(v);
      zF = (zF & 0x02) | Z_SZP[v];
      Z_CHARGE_OWN(12);
    case 0x41: v = Z_B; goto out_c;
    case 0x49: v = Z_C; goto out_c;
    case 0x51: v = Z_D; goto out_c;
    case 0x59: v = Z_E; goto out_c;
    case 0x61: v = Z_H; goto out_c;
    case 0x69: v = Z_L; goto out_c;
    case 0x71: v = 0; goto out_c;
    case 0x79: v = Z_A; goto out_c;
    case 0x42: t = zHL >> 16; v = zBC >> 16; goto sbc16;
    case 0x52: t = zHL >> 16; v = zDE >> 16; goto sbc16;
    case 0x62: t = zHL >> 16; v = t; goto sbc16;
    case 0x72: t = zHL >> 16; v = zSP >> 16; goto sbc16;
    case 0x4A: t = zHL >> 16; v = zBC >> 16; goto adc16;
    case 0x5A: t = zHL >> 16; v = zDE >> 16; goto adc16;
    case 0x6A: t = zHL >> 16; v = t; goto adc16;
    case 0x7A: t = zHL >> 16; v = zSP >> 16; goto adc16;
    case 0x43: t = zBC >> 16; goto store16_nn;
    case 0x53: t = zDE >> 16; goto store16_nn;
    case 0x63: t = zHL >> 16; goto store16_nn;
    case 0x73: t = zSP >> 16; goto store16_nn;
    case 0x4B: Z_FETCH16(addr); Z_RD16(t, addr); zBC = t << 16; Z_CHARGE(20);
    case 0x5B: Z_FETCH16(addr); Z_RD16(t, addr); zDE = t << 16; Z_CHARGE(20);
    case 0x6B: Z_FETCH16(addr); Z_RD16(t, addr); zHL = t << 16; Z_CHARGE(20);
    case 0x7B: Z_FETCH16(addr); Z_RD16(t, addr); zSP = t << 16; Z_CHARGE(20);
    case 0x44: case 0x4C: case 0x54: case 0x5C: case 0x64: case 0x6C: case 0x74: case 0x7C:
      v = Z_A; r = 0u - v; zF = z80flags::Sub8(0, v, r); Z_SET_A(r & 0xFF); Z_CHARGE(8);
    case 0x45: case 0x55: case 0x65: case 0x75:  // RETN
      Z_POP_BYTES(t);
      Z_JP(t);
      s.IFF1 = s.IFF2;
      Z_CHARGE(14);
    case 0x4D: case 0x5D: case 0x6D: case 0x7D:  // RETI
      Z_POP_BYTES(t);
      Z_JP(t);
      Z_CHARGE(14);
    case 0x46: case 0x4E: case 0x66: case 0x6E: s.IM = 0; Z_CHARGE(8);
    case 0x56: case 0x76: s.IM = 1; Z_CHARGE(8);
    case 0x5E: case 0x7E: s.IM = 2; Z_CHARGE(8);
    case 0x47: s.I = zA; Z_CHARGE(9);
    case 0x4F:
      s.R = (uint8_t)Z_A;
      Z_R_CLEAR();
      s.rUsed = 1;
      if constexpr (!Z_COUNTS_R) Z_LEAVE_CORE(9);
      Z_CHARGE(9);
    case 0x57:
      v = s.I >> 24;
      Z_SET_A(v);
      zF = (zF & 0x02) | (Z_SZP[v] & 0x0C) | (s.IFF1 == kIffEnabled);
      Z_CHARGE(9);
    case 0x5F:  // R after this instruction's two fetches
      s.rUsed = 1;
      if constexpr (!Z_COUNTS_R) {
        // The first read of a core that has not counted: as the machine's
        // RRegisterMode says, R from the time (the T-states left in the
        // line: as varied as a real one that a program reads once to seed
        // its random numbers) or the stored R stepped by 1 to 3; counted
        // from here.
        const uint32_t mode = Machine::RRegisterMode() & 3;
        v = (s.R & 0x80) | ((mode == 0 ? (uint32_t)zT : s.R + mode) & 0x7F);
        s.R = (uint8_t)v;
      } else {
        v = Z_R_VALUE();
      }
      Z_SET_A(v);
      zF = (zF & 0x02) | (Z_SZP[v] & 0x0C) | (s.IFF1 == kIffEnabled);
      if constexpr (!Z_COUNTS_R) Z_LEAVE_CORE(9);
      Z_CHARGE(9);
    case 0x67:  // RRD
      addr = zHL >> 16;
      v = Z_RD(addr);
      t = Z_A;
      Z_WR(addr, ((t << 4) | (v >> 4)) & 0xFF);
      t = (t & 0xF0) | (v & 0x0F);
      Z_SET_A(t);
      zF = (zF & 0x02) | Z_SZP[t];
      Z_CHARGE(18);
    case 0x6F:  // RLD
      addr = zHL >> 16;
      v = Z_RD(addr);
      t = Z_A;
      Z_WR(addr, ((v << 4) | (t & 0x0F)) & 0xFF);
      t = (t & 0xF0) | (v >> 4);
      Z_SET_A(t);
      zF = (zF & 0x02) | Z_SZP[t];
      Z_CHARGE(18);
    case 0xA0: case 0xA8: {  // LDI LDD
      Z_WR_HIGH(zDE, Z_RD(zHL >> 16));
      t = (op & 0x08) ? 0xFFFF0000u : 0x00010000u;
      zHL += t;
      zDE += t;
      zBC -= 0x10000;
      zF = (zF & 0xCE) | (zBC != 0);
      Z_CHARGE(16);
    }
    case 0xB0: case 0xB8: {  // LDIR LDDR
      const uint32_t step = (op & 0x08) ? 0xFFFF0000u : 0x00010000u;
      // A copy that writes over the instruction's own two bytes must stop
      // there, so that they are fetched afresh. v: the writes before the
      // first that lands on them (rising: the ED is reached first, falling:
      // the byte after it). When that falls within this line, part of the
      // counter (r) is held back so that the loop's own line test stops it
      // right after that write: the copy loop itself stays as it is.
      const uint32_t at = (Z_PC - 2) & 0xFFFF;
      v = ((op & 0x08) ? (zDE >> 16) - at - 1 : at - (zDE >> 16)) & 0xFFFF;
      if (v == 0xFFFF) v = 0;
      r = 0;
      if ((int32_t)(v * 21 + 20) < zT) {
        r = zT - (v * 21 + 20);
        zT -= r;
      }
      for (;;) {
        Z_WR_HIGH(zDE, Z_RD(zHL >> 16));
        zHL += step;
        zDE += step;
        zBC -= 0x10000;
        if (zBC == 0) {
          zT += r;
          zF &= 0xCE;
          Z_CHARGE(16);
        }
        zT -= 21;
        if (zT < 0) {
          zT += r;
          zF = (zF & 0xCE) | PackedFlags::PV;
          zpc -= 2;
          goto test_fetch;
        }
        Z_R_ADD(2);  // the next turn fetches ED B0 again
      }
    }
    case 0xA1: case 0xA9: case 0xB1: case 0xB9: {  // CPI CPD CPIR CPDR
      const uint32_t step = (op & 0x08) ? 0xFFFF0000u : 0x00010000u;
      for (;;) {
        v = Z_RD(zHL >> 16);
        t = Z_A;
        r = t - v;
        zHL += step;
        zBC -= 0x10000;
        zF = (zF & 0x02) | PackedFlags::N | (Z_SZP[r & 0xFF] & 0x0C) | ((t ^ v ^ r) & 0x10) | (zBC != 0);
        if (!(op & 0x10) || zBC == 0 || t == v) Z_CHARGE(16);
        zT -= 21;
        if (zT < 0) {
          zpc -= 2;
          goto test_fetch;
        }
        Z_R_ADD(2);
      }
    }
    case 0xA2: case 0xAA: case 0xB2: case 0xBA:  // INI IND INIR INDR
      v = Machine::PortRead(zBC >> 16, zT);
      Z_WR(zHL >> 16, v);
      zHL += (op & 0x08) ? 0xFFFF0000u : 0x00010000u;
      zBC -= 0x01000000;
      t = (Z_C + ((op & 0x08) ? 0xFF : 1)) & 0xFF;  // C + 1 or C - 1
      goto block_io_end;
    case 0xA3: case 0xAB: case 0xB3: case 0xBB:  // OUTI OUTD OTIR OTDR
      v = Z_RD(zHL >> 16);
      zHL += (op & 0x08) ? 0xFFFF0000u : 0x00010000u;
      zBC -= 0x01000000;
      if (((zBC >> 16) & 0xFF) == 0xFE)
        z80core::SpeakerOut<Machine>((v & 0x10) ? 0x80 : 0x00, zT, 0);
      else
      {
        z80core::OtherOut<Machine>(zBC >> 16, v, zT, 0);
        Z_REFIND_PC();  // the core may leave at block_io_end
      }
      t = Z_L;  // L after the step
      goto block_io_end;
    default:
      // The trap is tested here rather than as a case: the switch's jump
      // table then ends at 0xBB, not at kTrapOpcode (0xF5).
      if (z80core::HasEdTrap<Machine>(0) && op == z80core::kTrapOpcode) {
        why = Z80Exit::kTrap;
        goto park;
      }
      if (z80core::EdgeDelay<Machine>(0) && op == z80core::kEdgeDelayOpcode) {
        zA = 0;  // DEC A's last turn, and JR NZ's fall through to PC + 3
        zF = (zF & PackedFlags::C) | Z_INCDEC[256];
        Z_R_ADD(45 - 2);
        zpc += 3;
        Z_CHARGE(7 + 22 * 4 + 21 * 12 + 7);
      }
      Z_JP(Z_PC & 0xFFFF);  // no ED instruction: a two-byte no-op of two M1 cycles
      Z_CHARGE(8);
  }

block_io_end:
  // v is the byte moved, t the value added to it for H, C and P/V. S and Z
  // come from the new B, N from bit 7 of the byte; every execution sets them.
  t += v;
  r = zBC >> 24;
  zF = (Z_SZP[r] & 0x0C) | ((v >> 2) & PackedFlags::N) | (t > 0xFF ? PackedFlags::H | PackedFlags::C : 0) |
       (Z_SZP[(t & 7) ^ r] & PackedFlags::PV);
  // The repeating forms step back to their ED while B is not 0.
  if ((op & 0x10) && r) {
    zpc -= 2;
    Z_LEAVE_IF_ASKED(21);
    Z_CHARGE(21);
  }
  Z_LEAVE_IF_ASKED(16);
  Z_CHARGE(16);

out_c:
  if (((zBC >> 16) & 0xFF) == 0xFE)
    z80core::SpeakerOut<Machine>((v & 0x10) ? 0x80 : 0x00, zT, 0);
  else {
    z80core::OtherOut<Machine>(zBC >> 16, v, zT, 0);
    Z_AFTER_OUT(12);
  }
  Z_CHARGE_OWN(12);  // OUT (C),r: the sound chip's writes

adc8:
  t = Z_A;
  r = t + v + ((zF >> 1) & 1);
  zF = z80flags::Add8(t, v, r);
  Z_SET_A(r & 0xFF);
  goto test_fetch;

sbc8:
  t = Z_A;
  r = t - v - ((zF >> 1) & 1);
  zF = z80flags::Sub8(t, v, r);
  Z_SET_A(r & 0xFF);
  goto test_fetch;

sbc16:
  r = t - v - ((zF >> 1) & 1);
  zF = z80flags::Sbc16(t, v, r);
  zHL = r << 16;
  Z_CHARGE_OWN(15);  // SBC HL,rr: how games compare 16-bit values

adc16:
  r = t + v + ((zF >> 1) & 1);
  zF = z80flags::Adc16(t, v, r);
  zHL = r << 16;
  Z_CHARGE(15);

prefix_index:
  Z_R_ADD(1);
  op = Z_FETCH();
  switch (op) {
    case 0x09: Z_ADD16(*IR, *IR, zBC); Z_CHARGE(15);
    case 0x19: Z_ADD16(*IR, *IR, zDE); Z_CHARGE(15);
    case 0x29: Z_ADD16(*IR, *IR, *IR); Z_CHARGE(15);
    case 0x39: Z_ADD16(*IR, *IR, zSP); Z_CHARGE(15);
    case 0x21: Z_FETCH16(t); *IR = t << 16; Z_CHARGE(14);
    case 0x22: t = *IR >> 16; goto store16_nn;
    case 0x2A: Z_FETCH16(addr); Z_RD16(t, addr); *IR = t << 16; Z_CHARGE(20);
    case 0x23: *IR = ((*IR >> 16) + 1) << 16; Z_CHARGE(10);
    case 0x2B: *IR = ((*IR >> 16) - 1) << 16; Z_CHARGE(10);
    case 0x24: Z_INC32(Z_XH32); Z_SET_XH32(t); Z_CHARGE(9);
    case 0x25: Z_DEC32(Z_XH32); Z_SET_XH32(t); Z_CHARGE(9);
    case 0x2C: Z_INC32(Z_XL32); Z_SET_XL32(t); Z_CHARGE(9);
    case 0x2D: Z_DEC32(Z_XL32); Z_SET_XL32(t); Z_CHARGE(9);
    case 0x26: Z_SET_XH(Z_FETCH()); Z_CHARGE(9);
    case 0x2E: Z_SET_XL(Z_FETCH()); Z_CHARGE(9);
    case 0x34: addr = Z_IDX(); Z_INC(Z_RD(addr)); zT -= 23 - 15; goto cb_hl_store;
    case 0x35: addr = Z_IDX(); Z_DEC(Z_RD(addr)); zT -= 23 - 15; goto cb_hl_store;
    case 0x36: addr = Z_IDX(); v = Z_FETCH(); goto idx_store;
    case 0x44: Z_SET_B(Z_XH); Z_CHARGE(9);
    case 0x45: Z_SET_B(Z_XL); Z_CHARGE(9);
    case 0x4C: Z_SET_C(Z_XH); Z_CHARGE(9);
    case 0x4D: Z_SET_C(Z_XL); Z_CHARGE(9);
    case 0x54: Z_SET_D(Z_XH); Z_CHARGE(9);
    case 0x55: Z_SET_D(Z_XL); Z_CHARGE(9);
    case 0x5C: Z_SET_E(Z_XH); Z_CHARGE(9);
    case 0x5D: Z_SET_E(Z_XL); Z_CHARGE(9);
    case 0x7C: Z_SET_A(Z_XH); Z_CHARGE(9);
    case 0x7D: Z_SET_A(Z_XL); Z_CHARGE(9);
    case 0x60: Z_SET_XH(Z_B); Z_CHARGE(9);
    case 0x61: Z_SET_XH(Z_C); Z_CHARGE(9);
    case 0x62: Z_SET_XH(Z_D); Z_CHARGE(9);
    case 0x63: Z_SET_XH(Z_E); Z_CHARGE(9);
    case 0x64: Z_CHARGE(9);
    case 0x65: Z_SET_XH(Z_XL); Z_CHARGE(9);
    case 0x67: Z_SET_XH(Z_A); Z_CHARGE(9);
    case 0x68: Z_SET_XL(Z_B); Z_CHARGE(9);
    case 0x69: Z_SET_XL(Z_C); Z_CHARGE(9);
    case 0x6A: Z_SET_XL(Z_D); Z_CHARGE(9);
    case 0x6B: Z_SET_XL(Z_E); Z_CHARGE(9);
    case 0x6C: Z_SET_XL(Z_XH); Z_CHARGE(9);
    case 0x6D: Z_CHARGE(9);
    case 0x6F: Z_SET_XL(Z_A); Z_CHARGE(9);
// The loads, stores and arithmetic through (IX+d) and (IY+d), the commonest
// of them in games' object code, have their own ending where there is room.
#undef Z_CHARGE
#define Z_CHARGE(n) Z_CHARGE_OWN(n)
    case 0x46: addr = Z_IDX(); Z_SET_B(Z_RD(addr)); Z_CHARGE(19);
    case 0x4E: addr = Z_IDX(); Z_SET_C(Z_RD(addr)); Z_CHARGE(19);
    case 0x56: addr = Z_IDX(); Z_SET_D(Z_RD(addr)); Z_CHARGE(19);
    case 0x5E: addr = Z_IDX(); Z_SET_E(Z_RD(addr)); Z_CHARGE(19);
    case 0x66: addr = Z_IDX(); Z_SET_H(Z_RD(addr)); Z_CHARGE(19);
    case 0x6E: addr = Z_IDX(); Z_SET_L(Z_RD(addr)); Z_CHARGE(19);
    case 0x7E: addr = Z_IDX(); Z_SET_A(Z_RD(addr)); Z_CHARGE(19);
    case 0x70: addr = Z_IDX(); v = Z_B; Z_STORE_END(idx_store, 19, 19, addr, v);
    case 0x71: addr = Z_IDX(); v = Z_C; Z_STORE_END(idx_store, 19, 19, addr, v);
    case 0x72: addr = Z_IDX(); v = Z_D; Z_STORE_END(idx_store, 19, 19, addr, v);
    case 0x73: addr = Z_IDX(); v = Z_E; Z_STORE_END(idx_store, 19, 19, addr, v);
    case 0x74: addr = Z_IDX(); v = Z_H; Z_STORE_END(idx_store, 19, 19, addr, v);
    case 0x75: addr = Z_IDX(); v = Z_L; Z_STORE_END(idx_store, 19, 19, addr, v);
    case 0x77: addr = Z_IDX(); v = Z_A; Z_STORE_END(idx_store, 19, 19, addr, v);
    Z_ALU_ROW_X(0x80, Z_ADD)
    Z_ALU_ROW_X(0x88, Z_ADC)
    Z_ALU_ROW_X(0x90, Z_SUB)
    Z_ALU_ROW_X(0x98, Z_SBC)
    Z_ALU_ROW_X(0xA0, Z_AND)
    Z_ALU_ROW_X(0xA8, Z_XOR)
    Z_ALU_ROW_X(0xB0, Z_OR)
    Z_ALU_ROW_X(0xB8, Z_CP)
#undef Z_CHARGE
#define Z_CHARGE(n) Z_CHARGE_SHARED(n)
    case 0xE1: Z_POP_BYTES(t); *IR = t << 16; Z_CHARGE(14);
    case 0xE5:
      v = *IR >> 16;
      if constexpr (Z_PAGED_TOP) {
        zT -= 15 - 11;
        goto push_v;
      }
      Z_PUSH_BYTES(v);
      Z_CHARGE(15);
    case 0xE3: Z_RD16(t, zSP >> 16); Z_WR16(zSP >> 16, *IR >> 16); *IR = t << 16; Z_CHARGE(23);
    case 0xE9: Z_JP(*IR >> 16); Z_CHARGE(8);
    case 0xF9: zSP = *IR & 0xFFFF0000; Z_CHARGE(10);
    case 0xCB:
      addr = Z_IDX();
      v = Z_RD(addr);
      op = Z_FETCH();
      goto prefix_index_cb;
    default:
      // No index form: the prefix alone was a 4 T-state no-operation; the
      // byte is decoded afresh (a new prefix included: the last one counts),
      // and its fetch counted in R again then.
      zpc -= 1;
      Z_R_ADD(-1);
      Z_CHARGE(4);
  }

idx_store: __attribute__((unused));  // v to addr: LD (IX+d),n, and the paged core's LD (IX+d),r
  Z_WR(addr, v);
  Z_CHARGE(19);

#undef Z_CHARGE
#define Z_CHARGE(n) Z_CHARGE_OWN(n)  // and BIT, SET and RES on them, which the ROM's interrupt uses
prefix_index_cb:
  switch (op >> 3) {
    Z_XCB_ROT_ROW(0) Z_XCB_ROT_ROW(1) Z_XCB_ROT_ROW(2) Z_XCB_ROT_ROW(3)
    Z_XCB_ROT_ROW(4) Z_XCB_ROT_ROW(5) Z_XCB_ROT_ROW(6) Z_XCB_ROT_ROW(7)
    Z_XCB_BIT_ROW(0) Z_XCB_BIT_ROW(1) Z_XCB_BIT_ROW(2) Z_XCB_BIT_ROW(3)
    Z_XCB_BIT_ROW(4) Z_XCB_BIT_ROW(5) Z_XCB_BIT_ROW(6) Z_XCB_BIT_ROW(7)
    Z_XCB_RES_ROW(0) Z_XCB_RES_ROW(1) Z_XCB_RES_ROW(2) Z_XCB_RES_ROW(3)
    Z_XCB_RES_ROW(4) Z_XCB_RES_ROW(5) Z_XCB_RES_ROW(6) Z_XCB_RES_ROW(7)
    Z_XCB_SET_ROW(0) Z_XCB_SET_ROW(1) Z_XCB_SET_ROW(2) Z_XCB_SET_ROW(3)
    Z_XCB_SET_ROW(4) Z_XCB_SET_ROW(5) Z_XCB_SET_ROW(6) Z_XCB_SET_ROW(7)
    default: __builtin_unreachable();
  }

xcb_store:
  // Back to memory, and for the undocumented forms into a register as well.
  Z_WR(addr, r);
  switch (op & 7) {
    case 0: Z_SET_B(r); break;
    case 1: Z_SET_C(r); break;
    case 2: Z_SET_D(r); break;
    case 3: Z_SET_E(r); break;
    case 4: Z_SET_H(r); break;
    case 5: Z_SET_L(r); break;
    case 7: Z_SET_A(r); break;
    default: break;
  }
  Z_CHARGE(23);
#undef Z_CHARGE
#undef Z_CHARGE_OWN
#define Z_CHARGE(n) Z_CHARGE_THREADED(n)
#pragma GCC diagnostic pop
