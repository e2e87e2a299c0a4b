// slotlayout: lays a Z80 core's unprefixed handlers out at fixed offsets.
//
// The core (z80/z80_core_body.h) dispatches through its handler table:
//   ldrgt pc, [r9, lr, lsl #2]      5 GBA cycles in IWRAM
// GCC cannot place a label at a chosen address, so this tool works on the
// assembly GCC writes for a core's unit. It puts handler n at table + 32 n,
// where the table was, and turns every load through the table into
//   addgt pc, r9, lr, lsl #5        3 GBA cycles
// Slot n holds handler n's code up to its first unconditional jump when
// that fits in 8 instructions; otherwise its first 7 and a branch to the
// rest, which stays where GCC put it. A handler one instruction over may
// run on into the next slot (buildSlots), and a slot that jumps through one
// of GCC's case tables (the prefixes CB, ED, DD and FD) reaches a copy of
// it after the slots. Branches to a handler go to its slot; code no longer
// reached is dropped, and short blocks of the rest that end in a jump fill
// the slots' spare room, so the core grows by little more than the tables'
// alignment.
//
//   slotlayout IN.s OUT.s           the transformation
//   slotlayout --cc COMMAND...      a compiler launcher: runs COMMAND, or,
//                                   for a unit compiled with -DZ80_SLOTS,
//                                   compiles it to assembly, lays it out
//                                   and assembles the result in its place
//
// It refuses (exit 1, with the reason) what it does not understand rather
// than guess: no table, a handler it cannot find, a load through r9 that is
// not a dispatch, a slot that would overflow.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSlotInstructions = 8;  // 32 bytes: the shift in "lsl #5"
constexpr int kHandlers = 256;

[[noreturn]] void fail(const std::string& file, const std::string& why) {
  std::fprintf(stderr, "slotlayout: %s: %s\n", file.c_str(), why.c_str());
  std::exit(1);
}

std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

enum class Kind { Label, Instruction, Word, Directive };

struct Item {
  Kind kind;
  std::string text;  // the label's name, or the line without its comment
  bool divided;      // the syntax the instruction was written in
  int extra = 0;     // instructions put before it (written in text, never moved)
};

const std::regex kLabelLine(R"(^(\.L\w+):$)");
const std::regex kLocalLabel(R"(\.L\w+)");

std::string opcodeOf(const std::string& ins) {
  const size_t end = ins.find_first_of(" \t");
  return ins.substr(0, end);
}
std::vector<std::string> operandsOf(const std::string& ins) {
  std::vector<std::string> out;
  const size_t start = ins.find_first_of(" \t");
  if (start == std::string::npos) return out;
  std::string rest = ins.substr(start), cur;
  int depth = 0;
  for (char c : rest) {
    if (c == '[' || c == '{') ++depth;
    if (c == ']' || c == '}') --depth;
    if (c == ',' && depth == 0) {
      out.push_back(trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!trim(cur).empty()) out.push_back(trim(cur));
  return out;
}

bool isBranch(const std::string& op) {
  static const std::regex branch("^bl?(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?$");
  return std::regex_match(op, branch);
}

// Whether control never goes on to the next instruction. A jump after
// "mov lr, pc" is a call (ARMv4T has no blx), which comes back to it.
bool isCallSetup(const std::string& ins) { return std::regex_match(ins, std::regex(R"(^mov\s+lr,\s*pc$)")); }
bool endsFlow(const std::string& ins, const std::string& before) {
  if (isCallSetup(before)) return false;
  const std::string op = opcodeOf(ins);
  const std::vector<std::string> args = operandsOf(ins);
  if (op == "b" || op == "bx") return true;
  if ((op == "ldr" || op == "mov" || op == "add" || op == "sub" || op == "orr" || op == "bic") && !args.empty() &&
      args[0] == "pc")
    return true;
  if (op == "pop" || op == "ldm" || op == "ldmfd" || op == "ldmia") {
    for (const std::string& a : args)
      if (a.find("pc") != std::string::npos) return true;
  }
  return false;
}

// Whether the instruction may run anywhere: no PC-relative operand (a
// literal, a jump table after it) and no label but a branch's.
bool movable(const std::string& ins) {
  if (isCallSetup(ins)) return false;  // the return address is two instructions on
  const std::string op = opcodeOf(ins);
  if (op == "pop" || op == "push" || op.rfind("ldm", 0) == 0 || op.rfind("stm", 0) == 0) return true;
  const std::vector<std::string> args = operandsOf(ins);
  if (ins.find('=') != std::string::npos) return false;
  for (size_t i = 1; i < args.size(); ++i) {
    if (std::regex_search(args[i], std::regex(R"((^|[^\w])pc([^\w]|$))"))) return false;
  }
  if (std::regex_search(ins, kLocalLabel) && !isBranch(op)) return false;
  return true;
}

std::vector<std::string> labelsIn(const std::string& text) {
  std::vector<std::string> out;
  for (std::sregex_iterator it(text.begin(), text.end(), kLocalLabel), end; it != end; ++it) out.push_back(it->str());
  return out;
}

// ldr<cond> <reg>, [r9, <reg>, lsl #2]: a load through the handler table.
const std::regex kTableLoad(R"(^ldr((?:eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le)?)\s+(\w+),\s*\[r9,\s*(\w+),\s*lsl #2\]$)");

struct Layout {
  std::string file;
  std::vector<std::string> lines;
  size_t bodyBegin = 0, bodyEnd = 0;    // the function's lines, label excluded, .size excluded
  size_t tableBegin = 0, tableEnd = 0;  // the table's section line up to its last .word
  std::string table, tableSection;
  std::vector<std::string> handlers;  // the table's labels
  std::vector<Item> items;
  std::map<std::string, size_t> labelAt;
  std::vector<std::vector<Item>> slots;
  std::map<size_t, std::string> splitLabels;  // item index -> label inserted before it
  std::vector<bool> live, moved;
  std::vector<bool> fallsThrough;  // slots that run on into the next one
  std::map<std::string, std::string> switchCopies;  // a case table -> its copy after the slots
  std::map<std::string, int> handlerSlot;           // a handler's label -> the slot that runs it
  std::vector<std::string> slotEntry;               // per slot: its entry label, or "" 
  int rewritten = 0;
};

void readAssembly(Layout& l) {
  std::ifstream in(l.file);
  if (!in) fail(l.file, "cannot read");
  std::string line;
  while (std::getline(in, line)) l.lines.push_back(line);
}

void findTableAndFunction(Layout& l) {
  static const std::regex tableLabel(R"(^(_ZZ(\d+)(\w+)E10kMainTable):$)");
  std::smatch m;
  size_t at = 0;
  for (; at < l.lines.size(); ++at)
    if (std::regex_match(l.lines[at], m, tableLabel)) break;
  if (at == l.lines.size()) fail(l.file, "no handler table (kMainTable) in the assembly");
  l.table = m[1];
  const int nameLength = std::stoi(m[2]);
  const std::string function = std::string(m[3]).substr(0, nameLength);
  for (int i = 0; i < kHandlers; ++i) {
    const std::string w = trim(l.lines.at(at + 1 + i));
    if (w.rfind(".word", 0) != 0) fail(l.file, "the handler table has fewer than 256 entries");
    l.handlers.push_back(trim(w.substr(5)));
  }
  l.tableEnd = at + kHandlers;
  // The table's section line, a few lines above its label.
  l.tableBegin = at;
  while (l.tableBegin > 0 && trim(l.lines[l.tableBegin]).rfind(".section", 0) != 0) --l.tableBegin;
  if (at - l.tableBegin > 6) fail(l.file, "the handler table's section not found");
  const std::string sec = trim(l.lines[l.tableBegin]).substr(8);
  l.tableSection = trim(sec.substr(0, sec.find(',')));

  size_t f = 0;
  for (; f < l.lines.size(); ++f)
    if (l.lines[f] == function + ":") break;
  if (f == l.lines.size()) fail(l.file, "the core's function " + function + " not found");
  l.bodyBegin = f + 1;
  const std::string size = "\t.size\t" + function + ", .-" + function;
  size_t e = l.bodyBegin;
  while (e < l.lines.size() && l.lines[e] != size) ++e;
  if (e == l.lines.size()) fail(l.file, "the end of " + function + " not found");
  l.bodyEnd = e;
}

void parseBody(Layout& l) {
  bool divided = false;
  std::smatch m;
  for (size_t i = l.bodyBegin; i < l.bodyEnd; ++i) {
    std::string s = l.lines[i];
    const size_t comment = s.find('@');
    if (comment != std::string::npos) s = s.substr(0, comment);
    s = trim(s);
    if (s.empty() || s == ".arm") continue;
    if (s.rfind(".syntax", 0) == 0) {
      divided = s.find("divided") != std::string::npos;
      continue;
    }
    if (std::regex_match(s, m, kLabelLine)) {
      l.labelAt[m[1]] = l.items.size();
      l.items.push_back({Kind::Label, m[1], divided});
    } else if (s.rfind(".word", 0) == 0) {
      l.items.push_back({Kind::Word, s, divided});
    } else if (s[0] == '.') {
      if (s.rfind(".thumb", 0) == 0 || s.rfind(".code", 0) == 0) fail(l.file, "Thumb code in the core: " + s);
      l.items.push_back({Kind::Directive, s, divided});
    } else {
      l.items.push_back({Kind::Instruction, s, divided});
    }
  }
}

void rewriteDispatch(Layout& l, Item& it) {
  if (it.kind != Kind::Instruction) return;
  std::smatch m;
  if (std::regex_match(it.text, m, kTableLoad)) {
    it.text = "add" + std::string(m[1]) + "\t" + std::string(m[2]) + ", r9, " + std::string(m[3]) + ", lsl #5";
    ++l.rewritten;
    return;
  }
  if (std::regex_search(it.text, std::regex(R"(\[r9,[^\]]*lsl #2\])")))
    fail(l.file, "a load through the table that is not a dispatch: " + it.text);
}

// Handler n's code from its label up to its first unconditional jump, or as
// much of it as may move; the item where the rest begins when it does not fit.
// A walk follows a branch into the code it goes to when all of that fits,
// and takes a jump through one of GCC's tables of case labels (placed after
// the jump, so not movable as it is) with a copy of the table after the
// slots, found by an add to r9: a register the walk has not touched, not
// live when a handler is entered (the core keeps its state in r3-r11 and
// on the stack), carries its address.
//
// A handler one instruction too long whose last is the jump to the line end
// (taken only when the conditional dispatch before it was not) may fall
// through into the next slot, when that one starts with the same jump made
// conditional: every dispatch into a slot leaves the flags "greater than"
// (guardsSafe), so there it costs a cycle and does nothing.
struct Chain {
  std::vector<Item> code;
  std::vector<size_t> from;  // each instruction's item; npos where no split may fall before it
  bool complete = false;
  size_t stop = 0;  // where the walk stopped
};

const std::regex kCaseJump(R"(^ldr(\w*)\s+pc,\s*\[pc,\s*(\w+),\s*(?:asl|lsl) #2\]$)");
const std::regex kBranch(R"(^b\s+(\.L\w+)$)");

bool mentions(const std::vector<Item>& code, const std::string& reg) {
  const std::regex word("(^|[^\\w])" + reg + "([^\\w]|$)");
  for (const Item& it : code)
    if (std::regex_search(it.text, word)) return true;
  return false;
}

// The word a literal load reads: "ldr rX, .Lpool+off" -> "ldr rX, =word".
std::string literalLoad(const Layout& l, const std::string& ins) {
  static const std::regex load(R"(^ldr\s+(\w+),\s*(\.L\w+)(?:\+(\d+))?$)");
  std::smatch m;
  if (!std::regex_match(ins, m, load)) return "";
  const auto pool = l.labelAt.find(m[2]);
  if (pool == l.labelAt.end()) return "";
  const size_t word = pool->second + 1 + (m[3].matched ? std::stoul(m[3]) / 4 : 0);
  if ((m[3].matched && std::stoul(m[3]) % 4 != 0) || word >= l.items.size() || l.items[word].kind != Kind::Word)
    return "";
  return "ldr\t" + m[1].str() + ", =" + trim(l.items[word].text.substr(5));
}

// literals: whether the slot lies near enough the literal pool after the
// slots for a load from it.
Chain walk(Layout& l, size_t i, bool literals) {
  Chain c;
  std::smatch m;
  for (; i < l.items.size(); ++i) {
    const Item& it = l.items[i];
    if (it.kind == Kind::Label) continue;
    if (it.kind != Kind::Instruction || it.extra) break;
    if (const std::string load = literalLoad(l, it.text); literals && !load.empty()) {
      c.code.push_back({Kind::Instruction, load, false});
      c.from.push_back(i);
      continue;
    }
    if (std::regex_match(it.text, m, kCaseJump)) {
      // ldr<cc> pc, [pc, rI, lsl #2]; b default; table: its words.
      if (i + 2 >= l.items.size() || l.items[i + 1].kind != Kind::Instruction ||
          !std::regex_match(l.items[i + 1].text, kBranch) || l.items[i + 2].kind != Kind::Label)
        break;
      std::string scratch;
      for (const char* r : {"ip", "lr", "r0", "r2", "r1"})
        if (r != m[2].str() && !mentions(c.code, r)) {
          scratch = r;
          break;
        }
      if (scratch.empty()) break;
      const std::string table = l.items[i + 2].text;
      auto copy = l.switchCopies.find(table);
      if (copy == l.switchCopies.end())
        copy = l.switchCopies.emplace(table, ".Lcases_" + std::to_string(l.switchCopies.size())).first;
      std::string cc = m[1];
      size_t resume = i;  // a split before the add goes on at the original jump
      // A byte's index needs no bound: "ldrb rI, ...; cmp rI, #255" tests nothing.
      const size_t n = c.code.size();
      if (cc == "ls" && n >= 2 && c.code[n - 1].text == "cmp\t" + m[2].str() + ", #255" &&
          std::regex_match(c.code[n - 2].text, std::regex("^ldrb\\s+" + m[2].str() + ",.*"))) {
        resume = c.from.back();  // there, the compare the jump needs
        c.code.pop_back();
        c.from.pop_back();
        cc.clear();
      }
      c.code.push_back({Kind::Instruction, "add" + cc + "\t" + scratch + ", r9, #(" + copy->second + " - " + l.table + ")", false});
      c.code.push_back({Kind::Instruction, "ldr" + cc + "\tpc, [" + scratch + ", " + m[2].str() + ", lsl #2]", false});
      c.from.push_back(resume);
      c.from.push_back(std::string::npos);
      if (!cc.empty()) {
        c.code.push_back(l.items[i + 1]);
        c.from.push_back(std::string::npos);
      }
      c.complete = true;
      return c;
    }
    if (!movable(it.text)) break;
    c.code.push_back(it);
    c.from.push_back(i);
    if (endsFlow(it.text, "")) {  // a call's setup never moves
      c.complete = true;
      break;
    }
  }
  c.stop = i;
  return c;
}

// The chain with the code its last branch goes to, while all of it fits.
Chain follow(Layout& l, Chain c, size_t room, bool literals) {
  std::smatch b;
  for (int depth = 0; depth < 4 && c.complete && c.code.size() <= room + 1; ++depth) {
    if (!std::regex_match(c.code.back().text, b, kBranch)) break;
    const auto target = l.labelAt.find(b[1]);
    if (target == l.labelAt.end()) break;
    const Chain more = walk(l, target->second + 1, literals);
    if (!more.complete || c.code.size() - 1 + more.code.size() > room) break;
    c.code.pop_back();
    c.from.pop_back();
    c.code.insert(c.code.end(), more.code.begin(), more.code.end());
    c.from.insert(c.from.end(), more.from.size(), std::string::npos);
  }
  return c;
}

// The slots' literal pool follows the last slot; a load reaches 4 KB back.
bool nearPool(int n) { return (kHandlers - n) * 32 <= 4096 - 64; }

void buildSlots(Layout& l, bool guardsSafe) {
  std::vector<Chain> chains(kHandlers);
  for (int n = 0; n < kHandlers; ++n) {
    const auto found = l.labelAt.find(l.handlers[n]);
    if (found == l.labelAt.end()) fail(l.file, "handler label " + l.handlers[n] + " not in the core's function");
    chains[n] = walk(l, found->second + 1, nearPool(n));
  }
  static const std::regex gtDispatch(R"(^addgt\s+pc,\s*r9,\s*\w+,\s*lsl #5$)");
  std::vector<std::string> guard(kHandlers + 1);  // the slot's first instruction, if any
  std::vector<bool> fallsThrough(kHandlers, false);
  std::smatch m;
  for (int n = 0; guardsSafe && n + 1 < kHandlers; ++n) {
    const Chain& c = chains[n];
    const Chain& next = chains[n + 1];
    if (!guard[n].empty() || !c.complete || c.code.size() != static_cast<size_t>(kSlotInstructions) + 1) continue;
    if (!std::regex_match(c.code.back().text, m, kBranch) ||
        !std::regex_match(c.code[kSlotInstructions - 1].text, gtDispatch))
      continue;
    if (!next.complete || next.code.size() > static_cast<size_t>(kSlotInstructions) - 1) continue;
    fallsThrough[n] = true;
    guard[n + 1] = "ble\t" + std::string(m[1]);
  }
  l.slots.resize(kHandlers);
  l.slotEntry.assign(kHandlers, "");
  for (int n = 0; n < kHandlers; ++n) {
    const Chain& c = chains[n];
    std::vector<Item>& slot = l.slots[n];
    if (!guard[n].empty()) slot.push_back({Kind::Instruction, guard[n], false});
    const size_t room = kSlotInstructions - slot.size();
    // Where a branch from elsewhere may enter the handler's copy: past the guard.
    const std::string entry = ".Lslot_entry_" + std::to_string(n);
    slot.push_back({Kind::Label, entry, false});
    if (fallsThrough[n]) {
      slot.insert(slot.end(), c.code.begin(), c.code.begin() + room);
    } else if (const Chain f = follow(l, c, room, nearPool(n)); f.complete && f.code.size() <= room) {
      slot.insert(slot.end(), f.code.begin(), f.code.end());
    } else {
      size_t take = std::min(c.code.size(), room - 1);
      while (take > 0 && take < c.code.size() && c.from[take] == std::string::npos) --take;  // a case jump stays whole
      slot.insert(slot.end(), c.code.begin(), c.code.begin() + take);
      const size_t rest = take < c.code.size() ? c.from[take] : c.stop;
      if (take == 0) {
        slot.push_back({Kind::Instruction, "b\t" + l.handlers[n], false});
        continue;  // the handler stays where it is, and so do branches to it
      }
      auto label = l.splitLabels.find(rest);
      if (label == l.splitLabels.end())
        label = l.splitLabels.emplace(rest, ".Lslot_" + std::to_string(n)).first;
      slot.push_back({Kind::Instruction, "b\t" + label->second, false});
    }
    if (!l.handlerSlot.count(l.handlers[n])) l.handlerSlot[l.handlers[n]] = n;
    l.slotEntry[n] = entry;
  }
  l.fallsThrough = fallsThrough;
}

// What still runs: the function's entry, what the slots reach and all that
// code reached from there reaches (branches, literal pools, jump tables).
void findLive(Layout& l) {
  l.live.assign(l.items.size(), false);
  std::vector<size_t> work{0};
  auto reach = [&](const std::string& text) {
    for (const std::string& name : labelsIn(text)) {
      if (l.handlerSlot.count(name)) continue;  // a branch there goes to the slot
      const auto at = l.labelAt.find(name);
      if (at != l.labelAt.end()) work.push_back(at->second);
    }
  };
  for (const auto& slot : l.slots)
    for (const Item& it : slot)
      if (it.kind != Kind::Label) reach(it.text);
  for (const auto& copy : l.switchCopies)
    for (size_t w = l.labelAt.at(copy.first) + 1; w < l.items.size() && l.items[w].kind == Kind::Word; ++w)
      reach(l.items[w].text);
  for (const auto& split : l.splitLabels) work.push_back(split.first);
  while (!work.empty()) {
    size_t i = work.back();
    work.pop_back();
    std::string before;
    for (; i < l.items.size() && !l.live[i]; ++i) {
      l.live[i] = true;
      const Item& it = l.items[i];
      if (it.kind == Kind::Label) continue;
      reach(it.text);
      if (it.kind == Kind::Word) {
        if (i + 1 < l.items.size() && l.items[i + 1].kind != Kind::Word) break;  // a pool or table ends
        continue;
      }
      if (it.kind != Kind::Instruction) continue;
      // A jump table follows the instruction after a load of PC from PC.
      if (opcodeOf(it.text).rfind("ldr", 0) == 0 && operandsOf(it.text).size() > 1 &&
          operandsOf(it.text)[0] == "pc" && operandsOf(it.text)[1].rfind("[pc", 0) == 0) {
        size_t t = i + 1;
        while (t < l.items.size() && l.items[t].kind != Kind::Label) ++t;
        work.push_back(t);
      }
      if (endsFlow(it.text, before)) break;
      before = it.text;
    }
  }
}

int slotInstructions(const std::vector<Item>& slot) {
  int n = 0;
  for (const Item& it : slot) n += it.kind == Kind::Instruction;
  return n;
}

// Blocks of the rest that only a jump enters and that end in one fill the
// slots' spare room, largest first.
void fillSlots(Layout& l) {
  l.moved.assign(l.items.size(), false);
  struct Unit {
    size_t begin, end;  // items [begin, end]
    int size;
  };
  std::vector<Unit> units;
  bool enteredByJumpOnly = true;  // the last live instruction before ends the flow
  std::string before;
  for (size_t i = 0; i < l.items.size(); ++i) {
    if (!l.live[i]) continue;
    const Item& it = l.items[i];
    if (it.kind == Kind::Label && enteredByJumpOnly && !l.splitLabels.count(i)) {
      size_t j = i;
      int size = 0;
      bool ok = false;
      for (; j < l.items.size() && l.live[j]; ++j) {
        const Item& u = l.items[j];
        if (l.splitLabels.count(j)) break;
        if (u.kind == Kind::Label) continue;
        if (u.kind != Kind::Instruction || !movable(u.text) || u.extra) break;
        ++size;
        if (endsFlow(u.text, "")) {  // units hold no call's setup
          ok = true;
          break;
        }
      }
      if (ok) units.push_back({i, j, size});
    }
    if (it.kind == Kind::Instruction) {
      enteredByJumpOnly = endsFlow(it.text, before);
      before = it.text;
    }
    if (it.kind == Kind::Word) enteredByJumpOnly = true;
  }
  std::stable_sort(units.begin(), units.end(), [](const Unit& a, const Unit& b) { return a.size > b.size; });
  for (const Unit& u : units) {
    for (int n = 0; n < kHandlers; ++n) {
      std::vector<Item>& slot = l.slots[n];
      if (l.fallsThrough[n] || kSlotInstructions - slotInstructions(slot) < u.size) continue;
      for (size_t k = u.begin; k <= u.end; ++k) {
        slot.push_back(l.items[k]);
        l.moved[k] = true;
      }
      break;
    }
  }
}

// Whether every jump into a slot leaves the flags "greater than": the
// dispatches conditional on the charge's subs do; a few unconditional ones
// (after the line end) get a compare of the counter before them, which
// sends a counter at or below 0 to the line end as a dispatch would. A core
// that dispatches otherwise (the one in the cartridge ROM) gets no guards.
bool prepareGuards(Layout& l) {
  static const std::regex any(R"(^add(\w*)\s+(\w+),\s*r9,\s*\w+,\s*lsl #5$)");
  std::vector<size_t> plain;
  std::smatch m;
  for (size_t i = 0; i < l.items.size(); ++i) {
    if (l.items[i].kind != Kind::Instruction || !std::regex_match(l.items[i].text, m, any)) continue;
    if (m[1] == "gt" && m[2] == "pc") continue;
    if (!m[1].str().empty()) return false;
    plain.push_back(i);  // a jump, or the address of one (GCC's hub, which never runs)
  }
  if (plain.size() > 4) return false;
  for (size_t i : plain) l.items[i].extra = 1;
  return true;
}

// A branch or table entry that names a handler's label goes to its slot.
std::string redirected(const Layout& l, const std::string& text) {
  std::string out;
  size_t from = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), kLocalLabel), end; it != end; ++it) {
    out += text.substr(from, it->position() - from);
    const auto slot = l.handlerSlot.find(it->str());
    out += slot == l.handlerSlot.end() ? it->str() : l.slotEntry[slot->second];
    from = it->position() + it->length();
  }
  return out + text.substr(from);
}

void emitItem(const Layout& l, std::ostream& out, Item it, bool& divided) {
  if (it.kind == Kind::Label) {
    out << it.text << ":\n";
    return;
  }
  it.text = redirected(l, it.text);
  if (it.kind == Kind::Instruction && it.divided != divided) {
    divided = it.divided;
    out << "\t.syntax " << (divided ? "divided" : "unified") << "\n";
  }
  if (it.extra) out << "\tcmp\tfp, #0\n";  // the flags every dispatch leaves (guardsSafe)
  out << "\t" << it.text << "\n";
}

void write(const Layout& l, const std::string& path) {
  std::ostringstream out;
  for (size_t i = 0; i < l.bodyBegin; ++i) out << l.lines[i] << "\n";
  bool divided = false;
  out << "\t.syntax unified\n";
  for (size_t i = 0; i < l.items.size(); ++i) {
    const auto split = l.splitLabels.find(i);
    if (split != l.splitLabels.end()) out << split->second << ":\n";
    if (!l.live[i] || l.moved[i]) continue;
    emitItem(l, out, l.items[i], divided);
  }
  out << "\t.syntax unified\n";
  for (size_t i = l.bodyEnd; i < l.tableBegin; ++i) out << l.lines[i] << "\n";
  // The slots, where the table was.
  out << "\t.section\t" << l.tableSection << ",\"ax\",%progbits\n";
  out << "\t.arm\n\t.syntax unified\n\t.p2align\t5\n";
  out << "\t.type\t" << l.table << ", %function\n";
  out << l.table << ":\n";
  divided = false;
  for (int n = 0; n < kHandlers; ++n) {
    out << "\t.p2align\t5\n.Lslot_start_" << n << ":\n";
    for (const Item& it : l.slots[n]) emitItem(l, out, it, divided);
    out << "\t.if . - .Lslot_start_" << n << " > 32\n\t.error \"slot " << n << " overflows\"\n\t.endif\n";
  }
  out << "\t.ltorg\n";  // the literals of the upper half's slots
  // The case tables the slots jump through, each 64-byte aligned: one add
  // to r9 then reaches it (an offset under 16 KB that is a multiple of 64
  // is an ARM immediate).
  for (const auto& copy : l.switchCopies) {
    out << "\t.p2align\t6\n" << copy.second << ":\n";
    for (size_t w = l.labelAt.at(copy.first) + 1; w < l.items.size() && l.items[w].kind == Kind::Word; ++w)
      emitItem(l, out, l.items[w], divided);
  }
  out << "\t.syntax unified\n";
  out << "\t.size\t" << l.table << ", .-" << l.table << "\n";
  // The table's lines (its section, type, size, label and words) gave way
  // to the slots; what follows them is written as it was.
  for (size_t i = l.tableEnd + 1; i < l.lines.size(); ++i) out << l.lines[i] << "\n";
  std::ofstream file(path);
  file << out.str();
  if (!file) fail(path, "cannot write");
}

int layOut(const std::string& in, const std::string& outPath) {
  Layout l;
  l.file = in;
  readAssembly(l);
  findTableAndFunction(l);
  parseBody(l);
  for (Item& it : l.items) rewriteDispatch(l, it);
  if (l.rewritten == 0) fail(in, "no dispatch through r9 found");
  buildSlots(l, prepareGuards(l));
  findLive(l);
  fillSlots(l);
  for (int n = 0; n < kHandlers; ++n)
    if (slotInstructions(l.slots[n]) > kSlotInstructions) fail(in, "slot " + std::to_string(n) + " overflows");
  write(l, outPath);
  return 0;
}

int run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[0], argv.data());
    std::perror(argv[0]);
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0) return 127;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// As a launcher: COMMAND is "[launcher...] compiler flags... -o OBJ -c SOURCE".
int launch(const std::vector<std::string>& command) {
  const bool slots = std::find(command.begin(), command.end(), "-DZ80_SLOTS") != command.end();
  const auto c = std::find(command.begin(), command.end(), "-c");
  const auto o = std::find(command.begin(), command.end(), "-o");
  if (!slots || c == command.end() || o == command.end() || o + 1 == command.end()) return run(command);
  const std::string object = *(o + 1);
  const std::string generated = object + ".gcc.s", laidOut = object + ".slots.s";
  std::vector<std::string> compile = command;
  compile[c - command.begin()] = "-S";
  compile[o - command.begin() + 1] = generated;
  if (const int rc = run(compile)) return rc;
  if (const int rc = layOut(generated, laidOut)) return rc;
  // Assemble: the same command without the launcher's own words before the
  // compiler, its dependency flags and its source.
  std::vector<std::string> assemble;
  for (size_t i = 0; i < command.size(); ++i) {
    const std::string& a = command[i];
    if (a == "-MD" || a == "-MMD") continue;
    if (a == "-MT" || a == "-MF") {
      ++i;
      continue;
    }
    if (i == static_cast<size_t>(c - command.begin()) + 1) continue;  // the source
    if (a.rfind("-std=", 0) == 0 || a.rfind("-W", 0) == 0 || a.rfind("-f", 0) == 0 || a.rfind("-D", 0) == 0 ||
        a.rfind("-I", 0) == 0 || a.rfind("-O", 0) == 0)
      continue;
    assemble.push_back(a);
  }
  assemble.push_back("-x");
  assemble.push_back("assembler");
  assemble.push_back(laidOut);
  return run(assemble);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--cc") return launch(std::vector<std::string>(argv + 2, argv + argc));
  if (argc == 3) return layOut(argv[1], argv[2]);
  std::fprintf(stderr,
               "usage: slotlayout IN.s OUT.s\n"
               "       slotlayout --cc COMPILER-COMMAND...\n");
  return 2;
}
