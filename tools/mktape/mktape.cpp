// mktape: writes a .TZX or .TAP file from a script of blocks, one per line, for our samples and
// tests. Numbers may be decimal or 0x hex; FILE names are relative to the working directory.
//
//   basic NAME LINE            a BASIC program (header and data blocks) that starts at LINE,
//     10 CLEAR 32767: ...      its lines indented below it
//   code NAME ADDR FILE        a CODE file (header and data blocks) loaded to ADDR
//   data FILE [flag=255]       a headerless block in the ROM's format
//   turbo FILE pilot= sync1= sync2= zero= one= pilots= [flag=255] [bits=8] [pause=1000]
//                              FILE's bytes with a flag and checksum at other timings
//   pure FILE zero= one= [bits=8] [pause=0] [flag=255]
//   tone LENGTH COUNT | pulses L1 L2 ... | pause MS | stop48 | level 0|1
//   group NAME | groupend | text TEXT | loop COUNT | loopend | jump OFFSET
//   hardware48                 a hardware block: runs on a 48K Spectrum
//   hardware128                a hardware block: uses the Spectrum 128's own hardware
// Every block but basic and code takes pause=MS (default 1000 for the ROM's blocks); blocks
// of a FILE take size=N, which pads the file's bytes with zeros to N.
// With --tap only basic, code and data may be used.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tape_writer.h"

using namespace tapewriter;

namespace {

[[noreturn]] void usage() {
  std::fprintf(stderr, "usage: mktape [--tap] -o OUT SCRIPT\n");
  std::exit(2);
}

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

unsigned long num(const std::string& s) {
  std::size_t used = 0;
  const unsigned long v = std::stoul(s, &used, 0);
  if (used != s.size()) throw std::runtime_error("not a number: " + s);
  return v;
}

struct Line {
  std::vector<std::string> words;
  std::map<std::string, unsigned long> options;
  unsigned long option(const std::string& key, unsigned long fallback) const {
    auto it = options.find(key);
    return it == options.end() ? fallback : it->second;
  }
  unsigned long required(const std::string& key) const {
    auto it = options.find(key);
    if (it == options.end()) throw std::runtime_error(words[0] + " needs " + key + "=");
    return it->second;
  }
};

Line split(const std::string& text) {
  Line l;
  std::istringstream in(text);
  std::string w;
  while (in >> w) {
    const auto eq = w.find('=');
    if (eq != std::string::npos && eq > 0) l.options[w.substr(0, eq)] = num(w.substr(eq + 1));
    else l.words.push_back(w);
  }
  return l;
}

std::uint16_t u16(unsigned long v) { return static_cast<std::uint16_t>(v); }

// The words after the block's name, as written.
std::string restOf(const std::string& line, const std::string& op) {
  std::size_t at = line.find(op) + op.size();
  while (at < line.size() && line[at] == ' ') ++at;
  return line.substr(at);
}

Bytes fileOf(const std::string& path, const Line& l) {
  Bytes b = readFile(path);
  if (b.size() < l.option("size", 0)) b.resize(l.option("size", 0), 0);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  bool asTap = false;
  std::string out, script;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--tap") asTap = true;
    else if (a == "-o" && i + 1 < argc) out = argv[++i];
    else if (script.empty()) script = a;
    else usage();
  }
  if (out.empty() || script.empty()) usage();
  try {
    std::ifstream in(script);
    if (!in) throw std::runtime_error("cannot read " + script);
    std::vector<std::string> lines;
    for (std::string s; std::getline(in, s);) lines.push_back(s);
    Tzx tzx;
    std::vector<Bytes> tapBlocks;
    auto rom = [&](const Bytes& block, std::uint16_t pause) {
      tapBlocks.push_back(block);
      tzx.standard(block, pause);
    };
    for (std::size_t n = 0; n < lines.size(); ++n) {
      const std::string& text = lines[n];
      const Line l = split(text.substr(0, text.find('#')));
      if (l.words.empty()) continue;
      const std::string& op = l.words[0];
      auto arg = [&](std::size_t i) -> const std::string& {
        if (i >= l.words.size()) throw std::runtime_error("line " + std::to_string(n + 1) + ": " + op + " needs more");
        return l.words[i];
      };
      const auto pause = u16(l.option("pause", 1000));
      if (asTap && op != "basic" && op != "code" && op != "data")
        throw std::runtime_error("line " + std::to_string(n + 1) + ": a TAP holds only basic, code and data");
      if (op == "basic") {
        Bytes program;
        while (n + 1 < lines.size() && !lines[n + 1].empty() && lines[n + 1][0] == ' ') {
          std::istringstream basic(lines[++n]);
          unsigned number = 0;
          basic >> number;
          std::string rest;
          std::getline(basic, rest);
          const Bytes line = basicLine(static_cast<std::uint16_t>(number), rest);
          program.insert(program.end(), line.begin(), line.end());
        }
        const auto size = static_cast<std::uint16_t>(program.size());
        rom(romBlock(0x00, headerBody(0, arg(1), size, u16(num(arg(2))), size)), pause);
        rom(romBlock(0xFF, program), pause);
      } else if (op == "code") {
        const Bytes body = fileOf(arg(3), l);
        rom(romBlock(0x00, headerBody(3, arg(1), static_cast<std::uint16_t>(body.size()), u16(num(arg(2))), 32768)),
            pause);
        rom(romBlock(0xFF, body), pause);
      } else if (op == "data") {
        rom(romBlock(static_cast<std::uint8_t>(l.option("flag", 0xFF)), fileOf(arg(1), l)), pause);
      } else if (op == "turbo") {
        const Bytes block = romBlock(static_cast<std::uint8_t>(l.option("flag", 0xFF)), fileOf(arg(1), l));
        tzx.turbo(block, u16(l.required("pilot")), u16(l.required("sync1")), u16(l.required("sync2")),
                  u16(l.required("zero")), u16(l.required("one")), u16(l.required("pilots")),
                  static_cast<std::uint8_t>(l.option("bits", 8)), pause);
      } else if (op == "pure") {
        const Bytes block = romBlock(static_cast<std::uint8_t>(l.option("flag", 0xFF)), fileOf(arg(1), l));
        tzx.pure(block, u16(l.required("zero")), u16(l.required("one")), static_cast<std::uint8_t>(l.option("bits", 8)),
                 u16(l.option("pause", 0)));
      } else if (op == "tone") {
        tzx.tone(u16(num(arg(1))), u16(num(arg(2))));
      } else if (op == "pulses") {
        std::vector<std::uint16_t> p;
        for (std::size_t i = 1; i < l.words.size(); ++i) p.push_back(u16(num(l.words[i])));
        tzx.pulses(p);
      } else if (op == "pause") {
        tzx.pause(u16(num(arg(1))));
      } else if (op == "stop48") {
        tzx.stop48();
      } else if (op == "level") {
        tzx.level(static_cast<std::uint8_t>(num(arg(1))));
      } else if (op == "group") {
        tzx.groupStart(restOf(text, op));
      } else if (op == "groupend") {
        tzx.groupEnd();
      } else if (op == "text") {
        tzx.text(restOf(text, op));
      } else if (op == "loop") {
        tzx.loopStart(u16(num(arg(1))));
      } else if (op == "loopend") {
        tzx.loopEnd();
      } else if (op == "jump") {
        tzx.jump(static_cast<std::int16_t>(std::stol(arg(1))));
      } else if (op == "hardware48") {
        tzx.hardware({0, 1, 0});
      } else if (op == "hardware128") {
        tzx.hardware({0, 3, 1});
      } else {
        throw std::runtime_error("line " + std::to_string(n + 1) + ": unknown block " + op);
      }
    }
    const Bytes bytes = asTap ? tap(tapBlocks) : tzx.bytes();
    std::ofstream o(out, std::ios::binary);
    o.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!o) throw std::runtime_error("cannot write " + out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mktape: %s\n", e.what());
    return 1;
  }
  return 0;
}
