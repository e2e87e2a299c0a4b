/*
 * Parses a .POK text line by line into cheats, and packs a game's first cheats into the
 * cartridge's cheat record. readPokFile tracks one flag for a cheat still waiting for its Z line
 * and a file-wide count of pokes without an original value. pokeProblem checks each poke's
 * numbers. The first fault ends parsing with its 1-based line number; the Y line ends it with
 * success, so nothing after Y is read.
 */
#include "core/pok_file.h"

#include <algorithm>
#include <cstring>

#include "layout/cheats.h"

namespace tmb {

namespace {

constexpr unsigned kFirstRamAddress = 16384;
constexpr unsigned kAskValue = 256;
// Banks below 8 must be the bank a 48K Spectrum has at the address; 8 and above are accepted at
// any address.
constexpr unsigned kAnyBank = 8;

// The lines of the text without their line ends ("\r\n", "\n" or "\r").
std::vector<std::string> linesOf(ByteView text) {
  // Starts with one empty line and opens another at each line end. So text ending in a line end
  // gives a final empty line, and empty text gives one empty line.
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size; ++i) {
    const char c = static_cast<char>(text.data[i]);
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size && text.data[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

bool blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

// Whitespace-separated decimal numbers; false on anything else or a number over 65535.
bool numbersOf(const std::string& text, std::vector<unsigned>& out) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    if (text[i] < '0' || text[i] > '9') return false;
    unsigned v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      v = v * 10 + static_cast<unsigned>(text[i] - '0');
      // Checked per digit, so a long run of digits fails before v can overflow.
      if (v > 65535) return false;
    }
    out.push_back(v);
  }
  return true;
}

// The bank a 48K Spectrum has at this address: 5, 2 and 0 from 16384, 32768 and 49152.
unsigned bankAt(unsigned address) { return address < 0x8000 ? 5 : address < 0xC000 ? 2 : 0; }

std::optional<std::string> pokeProblem(const std::string& fields, Poke& poke) {
  std::vector<unsigned> n;
  // Three numbers mean no original value. Since numbersOf stops at 65535, the address never passes
  // the top of RAM.
  if (!numbersOf(fields, n) || n.size() < 3 || n.size() > 4)
    return std::string("a poke needs bank, address, value and original value as numbers");
  const unsigned bank = n[0], address = n[1], value = n[2];
  if (address < kFirstRamAddress) return "address " + std::to_string(address) + " is in the ROM, not in RAM (16384-65535)";
  if (value > kAskValue) return "value " + std::to_string(value) + " is over 255 (256 asks for the value)";
  if (n.size() == 4 && n[3] > 255) return "original value " + std::to_string(n[3]) + " is over 255";
  if (bank > 255) return "bank " + std::to_string(bank) + " is over 255";
  // Example: "2 16384 0" fails, since 16384 is in bank 5.
  if (bank < kAnyBank && bank != bankAt(address))
    return "bank " + std::to_string(bank) + " is not at address " + std::to_string(address) +
           " in a 48K Spectrum (that is bank " + std::to_string(bankAt(address)) + ")";
  poke.bank = static_cast<std::uint8_t>(bank);
  poke.address = static_cast<std::uint16_t>(address);
  poke.value = static_cast<std::uint16_t>(value);
  if (n.size() == 4) poke.original = static_cast<std::uint8_t>(n[3]);
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<Cheat>> readPokFile(ByteView text, std::string* problem) {
  std::vector<Cheat> cheats;
  bool open = false;  // a cheat whose "Z" line has not come yet
  unsigned withoutOriginal = 0;
  const std::vector<std::string> lines = linesOf(text);
  auto fail = [&](std::size_t line, const std::string& reason) {
    *problem = "line " + std::to_string(line + 1) + ": " + reason;
    return std::nullopt;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) {
      if (i + 1 == lines.size()) break;  // the line end of the last line
      return fail(i, "an empty line; every line starts with N, M, Z or Y");
    }
    switch (line[0]) {
      case 'N': {
        if (open) return fail(i, "a new cheat starts before the last poke (Z) of \"" + cheats.back().name + "\"");
        std::string name = line.substr(1);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
        // Trailing blanks are trimmed, but blanks right after N are kept.
        if (blank(name)) return fail(i, "a cheat without a name");
        cheats.push_back({name, {}});
        open = true;
        break;
      }
      case 'M':
      case 'Z': {
        if (!open) return fail(i, "a poke outside a cheat (no N line before it)");
        Poke poke;
        if (const auto why = pokeProblem(line.substr(1), poke)) return fail(i, *why);
        // The count runs over the whole file, not per cheat.
        if (!poke.original && ++withoutOriginal > TMB_CHEAT_SAVED_SLOTS)
          return fail(i, "more than " + std::to_string(TMB_CHEAT_SAVED_SLOTS) + " pokes without an original value");
        cheats.back().pokes.push_back(poke);
        // M keeps the cheat open for more pokes; Z closes it.
        open = line[0] == 'M';
        break;
      }
      case 'Y':
        if (open) return fail(i, "the file ends before the last poke (Z) of \"" + cheats.back().name + "\"");
        if (cheats.empty()) return fail(i, "the file holds no cheat");
        return cheats;
      default:
        return fail(i, std::string("a line starting with \"") + line[0] + "\"; lines start with N, M, Z or Y");
    }
  }
  // Reached only when no Y line came; the last line is named.
  return fail(lines.size() - 1, "the file ends without its closing Y line");
}

// Layout: the header with the cheat and poke counts, then one entry per kept cheat, then the pokes
// of all kept cheats in order. Example: cheats of 2 and 3 pokes give firstPoke 0 and 2 and a poke
// count of 5.
Bytes gameCheatsRecord(const std::vector<Cheat>& all, std::size_t* dropped) {
  const std::size_t kept = std::min<std::size_t>(all.size(), TMB_CHEATS_PER_GAME);
  if (dropped) *dropped = all.size() - kept;
  std::size_t pokes = 0;
  for (std::size_t c = 0; c < kept; ++c) pokes += all[c].pokes.size();
  // Zero-filled, and each name is cut to one byte less than its field, so every name ends in a
  // zero byte.
  Bytes out(sizeof(TmbGameCheats) + kept * sizeof(TmbCheat) + pokes * sizeof(TmbPoke), 0);
  putLe16(out, 0, static_cast<unsigned>(kept));
  putLe16(out, 2, static_cast<unsigned>(pokes));
  std::size_t poke = 0;
  unsigned saved = 0;
  for (std::size_t c = 0; c < kept; ++c) {
    const std::size_t at = sizeof(TmbGameCheats) + c * sizeof(TmbCheat);
    const std::string& name = all[c].name;
    std::memcpy(&out[at], name.data(), std::min<std::size_t>(name.size(), TMB_CHEAT_NAME_BYTES - 1));
    putLe16(out, at + offsetof(TmbCheat, firstPoke), static_cast<unsigned>(poke));
    putLe16(out, at + offsetof(TmbCheat, pokes), static_cast<unsigned>(all[c].pokes.size()));
    for (const Poke& p : all[c].pokes) {
      const std::size_t r = sizeof(TmbGameCheats) + kept * sizeof(TmbCheat) + poke++ * sizeof(TmbPoke);
      putLe16(out, r + offsetof(TmbPoke, address), p.address);
      // A value of 256 is stored as 0, with the asks-value flag set below.
      out[r + offsetof(TmbPoke, value)] = static_cast<std::uint8_t>(p.value);
      out[r + offsetof(TmbPoke, original)] = p.original.value_or(0);
      out[r + offsetof(TmbPoke, flags)] = static_cast<std::uint8_t>((p.value == kAskValue ? TMB_POKE_ASKS_VALUE : 0) |
                                                                   (p.original ? TMB_POKE_HAS_ORIGINAL : 0));
      out[r + offsetof(TmbPoke, bank)] = p.bank;
      // The reader allows no more such pokes than there are slots.
      if (!p.original) out[r + offsetof(TmbPoke, savedSlot)] = static_cast<std::uint8_t>(saved++);
    }
  }
  return out;
}

}  // namespace tmb
