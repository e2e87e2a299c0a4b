// The Spectrum machine's speed in mGBA, counted in emulated GBA cycles, with
// Throttle off: Spectrum frames per emulated second at frameskip 0 and 3 for
// game-like programs, and the cost of one draw of an unchanged, a partly
// changed and a fully changed screen. Prints figures; never fails on speed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cartridge.h"

namespace tmb::test {
namespace {

// Never halts: loads, ALU, stores, 16-bit steps and a DJNZ loop over RAM.
const Bytes kBusy = {0xF3, 0x21, 0x00, 0x40, 0x11, 0x00, 0xC0, 0x06, 0x00, 0x7E, 0x80, 0x12, 0x23, 0x13, 0xCB, 0x27,
                     0xB1, 0x4F, 0x10, 0xF5, 0x7C, 0xE6, 0x5F, 0xF6, 0x40, 0x67, 0x7A, 0xF6, 0xC0, 0x57, 0x18, 0xE7};

constexpr double kSpectrumHz = 16777216.0 / (1048 * 320);  // 50.03 frames a second

// A program the build assembled (emulator/harness/programs).
Bytes assembled(const char* name) {
  const std::string path = std::string(TMB_HARNESS_PROGRAMS) + "/" + name + ".bin";
  Bytes code = readFile(path);
  if (code.empty()) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    std::exit(1);
  }
  return code;
}

// How the screen starts: every display byte `pixels`; the attributes all 0,
// or mixed so that no four cells have the colours of the four before.
struct Screen {
  uint8_t pixels = 0;
  bool mixedColours = false;
};

// Spectrum frames per emulated second over `seconds`, after `warmUp` frames.
// On a 128 when `on128`: the directory sends the 48K snapshot to one.
double framesPerSecond(const Bytes& program, uint8_t frameskip, double seconds, int warmUp, Screen screen,
                       bool on128 = false, bool autoControls = false, std::map<uint32_t, uint8_t> settings = {}) {
  Bytes sna = snapshot(program);
  std::fill(sna.begin() + 27, sna.begin() + 27 + 0x1800, screen.pixels);
  for (int i = 0; screen.mixedColours && i < 768; ++i) sna[27 + 0x1800 + i] = static_cast<uint8_t>((i * 0x1D) & 0x7F);
  Gba gba;
  Bytes image = cartridge({{"Bench", sna}});
  if (on128) image[emulatorImage().size() + 21] |= 0x80;  // RomEntry byte 21, bit 7: a Spectrum 128
  if (autoControls) image[emulatorImage().size() + 21] |= 0x20;  // bit 5: Auto, watched after the menu's close
  settings.insert({{kSramShowIntro, 0}, {kSramThrottle, 0}, {kSramFrameskip, frameskip}});
  start(gba, std::move(image), settingsSram(settings));
  runToGame(gba);
  gba.runFrames(warmUp);
  return spectrumFrameRate(gba, seconds);
}

struct Speed {
  double fs0, fs3;
};

// With the Throttle on and frameskip "Auto": Spectrum frames and drawn frames
// per emulated second over `seconds`.
struct Paced {
  double frames, drawn;
};
Paced pacedRates(const Bytes& program, double seconds) {
  constexpr uint32_t kDrawCounter = kGlobals + 0x8D;
  Gba gba;
  start(gba, cartridge({{"Bench", snapshot(program)}}),
        settingsSram({{kSramShowIntro, 0}, {kSramThrottle, 1}, {kSramFrameskip, 4}}));
  runToGame(gba);
  gba.runFrames(60);
  const uint64_t from = gba.cycles();
  uint32_t frames = 0, drawn = 0;
  uint8_t lastFrame = gba.read8(kFrameCounter), lastDraw = gba.read8(kDrawCounter);
  while (gba.cycles() - from < seconds * kGbaHz) {
    gba.runFrames(1);
    const uint8_t frame = gba.read8(kFrameCounter), draw = gba.read8(kDrawCounter);
    frames += static_cast<uint8_t>(frame - lastFrame);
    drawn += static_cast<uint8_t>(draw - lastDraw);
    lastFrame = frame;
    lastDraw = draw;
  }
  const double elapsed = static_cast<double>(gba.cycles() - from) / kGbaHz;
  return {frames / elapsed, drawn / elapsed};
}

// GBA cycles one instruction costs, dispatch included: per frame a program
// runs `blocks` runs of 256 copies of it, then halts; the difference between
// 16 and 4 runs, over the 3,072 instructions more, leaves the rest of the
// frame out. A is 0xFF throughout and BC is `bc` (0xFEFE: every IN reads the
// keyboard, or with an odd port the joystick). On a 128 (`paging` not 0)
// port 0x7FFD is `paging` while they run: 0x10 keeps page 0, in the view, for
// the flat core; 0x11 selects page 1 for a paged core, for under half a
// frame, so that page 1 never becomes resident. The runs then decide which
// (`paged`, machine/paging.h): 3 and 8 runs keep page 1 in for a sixteenth
// of the frame or more, and the paged core in IWRAM's core slot runs
// throughout; 1 and 2 runs of 128 copies stay below it, and the ROM's runs
// while page 1 is selected. With `readR` the program reads R first, and the
// cores that count it run.
enum class PagedCore { kRom, kSlot };
double cyclesPerInstruction(const Bytes& instruction, uint8_t paging = 0, uint16_t bc = 0xFEFE, bool watched = false,
                            PagedCore paged = PagedCore::kRom, bool readR = false) {
  const int perBlock = paging == 0x11 && paged == PagedCore::kRom ? 128 : 256;
  auto program = [&](uint8_t blocks) {
    // DI; LD BC,7FFDh; LD A,paging; OUT (C),A; LD BC,bc; LD A,FFh; LD D,blocks
    Bytes p = {0xF3, 0x01, 0xFD, 0x7F, 0x3E, paging != 0 ? paging : uint8_t{0x10}, 0xED, 0x79,
               0x01, static_cast<uint8_t>(bc), static_cast<uint8_t>(bc >> 8), 0x3E, 0xFF, 0x16, blocks};
    if (paging == 0) p.erase(p.begin() + 1, p.begin() + 8);  // no port 0x7FFD on a 48K
    if (readR) p.insert(p.begin() + 1, {0xED, 0x5F});           // LD A,R
    const size_t block = 0x8000 + p.size();
    for (int i = 0; i < perBlock; ++i) p.insert(p.end(), instruction.begin(), instruction.end());
    // DEC D; JP NZ,block; LD BC,7FFDh; LD A,10h; OUT (C),A; HALT; JP 8001h
    const Bytes tail = {0x15, 0xC2, static_cast<uint8_t>(block), static_cast<uint8_t>(block >> 8), 0x01, 0xFD, 0x7F,
                        0x3E, 0x10, 0xED, 0x79, 0x76, 0xC3, 0x01, 0x80};
    p.insert(p.end(), tail.begin(), tail.end());
    return p;
  };
  const bool on128 = paging != 0;
  uint8_t fewRuns = 4, manyRuns = 16;
  if (paging == 0x11) {
    // 11 T-states an instruction make about 6 lines a block of 128.
    fewRuns = paged == PagedCore::kRom ? 1 : 3;
    manyRuns = paged == PagedCore::kRom ? 2 : 8;
  }
  // The Auto controls' watch lasts 200 Spectrum frames from the menu's close: measured within.
  const double seconds = watched ? 0.5 : 3;
  const int warmUp = watched ? 2 : 10;
  const double few = framesPerSecond(program(fewRuns), 0, seconds, warmUp, {}, on128, watched);
  const double many = framesPerSecond(program(manyRuns), 0, seconds, warmUp, {}, on128, watched);
  return (kGbaHz / many - kGbaHz / few) / ((manyRuns - fewRuns) * perBlock);
}

Speed measure(const Bytes& program, int warmUp, double seconds = 3, Screen screen = {}) {
  return {framesPerSecond(program, 0, seconds, warmUp, screen), framesPerSecond(program, 3, seconds, warmUp, screen)};
}

// Frameskip 3 draws one frame in four and the Z80's work per frame is the
// same, so three quarters of a draw per frame is the difference.
double cyclesPerDraw(const Speed& s) { return (kGbaHz / s.fs0 - kGbaHz / s.fs3) * 4 / 3; }

// GBA cycles of one OUT (0x7FFD) that switches the page at 0xC000, from
// `first` to first ^ `flip` and back: per frame a program makes 2 or 6 such
// OUTs, selects page 0 again (so that no other page becomes resident) and
// halts. From page 0, which the view holds, each switch changes cores; from
// page 1 to page 4 or 5 the paged core runs on.
double cyclesPerPageSwitch(uint8_t first, uint8_t flip) {
  auto program = [&](uint8_t outs) {
    // DI; LD BC,7FFDh; again: LD A,first; LD D,outs; loop: OUT (C),A; XOR flip; DEC D; JR NZ,loop;
    // LD A,10h; OUT (C),A; HALT; JP again
    return Bytes{0xF3, 0x01, 0xFD, 0x7F, 0x3E, first, 0x16, outs, 0xED, 0x79, 0xEE, flip, 0x15,
                 0x20, 0xF9, 0x3E, 0x10, 0xED, 0x79, 0x76, 0xC3, 0x04, 0x80};
  };
  const double few = framesPerSecond(program(2), 0, 3, 10, {}, true);
  const double many = framesPerSecond(program(6), 0, 3, 10, {}, true);
  return (kGbaHz / many - kGbaHz / few) / 4;
}

// GBA cycles per T-state of game-like work (a read, an add and a write
// through HL at 0xD000, and a 16-bit count) on a 128 with port 0x7FFD at
// `paging` while it runs: 0x10 keeps page 0, resident in the view, for the
// flat core in IWRAM; 0x11 selects page 1 for a paged core (`paged`). Page
// 0 comes back before the HALT.
double cyclesPerTState128(uint8_t paging, PagedCore paged = PagedCore::kRom) {
  auto program = [&](uint16_t n) {
    // 8000 EI
    // 8001 LD BC,7FFDh; LD A,paging; OUT (C),A; LD DE,n
    // 800B w: LD HL,0D000h; LD A,(HL); ADD A,E; LD (HL),A; INC HL; DEC DE; LD A,D; OR E; JR NZ,w
    // 8019 LD A,10h; OUT (C),A; HALT; JR 8001h
    return Bytes{0xFB, 0x01, 0xFD, 0x7F, 0x3E, paging, 0xED, 0x79, 0x11, static_cast<uint8_t>(n),
                 static_cast<uint8_t>(n >> 8), 0x21, 0x00, 0xD0, 0x7E, 0x83, 0x77, 0x23, 0x1B, 0x7A,
                 0xB3, 0x20, 0xF4, 0x3E, 0x10, 0xED, 0x79, 0x76, 0x18, 0xE3};
  };
  constexpr int kTStatesPerLoop = 10 + 7 + 4 + 7 + 6 + 6 + 4 + 4 + 12;
  // Under half a frame each, so that page 1 never becomes resident; for the
  // ROM's core under a sixteenth (a loop is about a quarter of a line).
  const uint16_t fewLoops = paged == PagedCore::kRom ? 20 : 150;
  const uint16_t manyLoops = paged == PagedCore::kRom ? 60 : 300;
  const double few = framesPerSecond(program(fewLoops), 0, 3, 10, {}, true);
  const double many = framesPerSecond(program(manyLoops), 0, 3, 10, {}, true);
  return (kGbaHz / many - kGbaHz / few) / ((manyLoops - fewLoops) * double{kTStatesPerLoop});
}

// The sound chip's cost per frame with three channels at full level, tones
// and noise as the `mixer` says: a halted program on a 128 against the same
// on a 48K, where the chip does not answer.
double soundChipCyclesPerFrame(uint8_t mixer, uint8_t stereo = 0, uint8_t volumeA = 15, uint8_t envelopeCoarse = 0) {
  Bytes p = {0xF3};  // DI
  const uint8_t regs[][2] = {{0, 200}, {1, 0}, {2, 150}, {3, 0}, {4, 100}, {5, 0}, {6, 8}, {7, mixer},
                             {8, volumeA}, {9, 15}, {10, 15}, {11, 40}, {12, envelopeCoarse}, {13, 10}};
  for (const auto& r : regs) {
    // LD BC,FFFDh; LD A,r; OUT (C),A; LD B,BFh; LD A,v; OUT (C),A
    const Bytes w = {0x01, 0xFD, 0xFF, 0x3E, r[0], 0xED, 0x79, 0x06, 0xBF, 0x3E, r[1], 0xED, 0x79};
    p.insert(p.end(), w.begin(), w.end());
  }
  const uint16_t halt = static_cast<uint16_t>(0x8000 + p.size());
  const Bytes tail = {0x76, 0xC3, static_cast<uint8_t>(halt), static_cast<uint8_t>(halt >> 8)};  // HALT; JP halt
  p.insert(p.end(), tail.begin(), tail.end());
  const double on48 = framesPerSecond(p, 0, 6, 10, {});
  const double on128 =
      framesPerSecond(p, 0, 6, 10, {}, true, false, {{kSramVersion, 3}, {kSramResume, 0}, {kSramAyStereo, stereo}});
  return kGbaHz / on128 - kGbaHz / on48;
}

// What one OUT that changes channel A's volume costs in a sample player's
// loop (emulator/harness/programs/sample128.asm, one a line): the loop
// against the same loop writing a level that does not change.
double sampleWriteCycles() {
  const Bytes changing = assembled("sample128");
  Bytes steady = changing;
  const Bytes newLevel = {0xEE, 0x01, 0xED, 0x79};  // XOR 1; OUT (C),A
  const auto at = std::search(steady.begin(), steady.end(), newLevel.begin(), newLevel.end());
  if (at == steady.end()) return 0;
  at[1] = 0x00;  // XOR 0: the same level, the same T-states
  constexpr int kTStatesPerLoop = 7 + 12 + 7 + 14 * 16 - 5 + 4 + 12;
  const double writesPerFrame = 70908.0 / kTStatesPerLoop;  // a 128's frame
  return (kGbaHz / framesPerSecond(changing, 0, 3, 10, {}, true) - kGbaHz / framesPerSecond(steady, 0, 3, 10, {}, true)) /
         writesPerFrame;
}

// The cost of single instructions on the 48K, IN among them.
void instructionCosts() {
  struct Cost {
    const char* name;
    Bytes instruction;
  };
  const Cost costs[] = {{"LD A,(nn)    13 T", {0x3A, 0x00, 0x90}},
                        {"IN A,(0FEh)  11 T", {0xDB, 0xFE}},
                        {"IN A,(C)     12 T", {0xED, 0x78}},
                        {"IN A,(1Fh)   11 T (Kempston)", {0xDB, 0x1F}}};
  std::printf("GBA cycles per instruction, dispatch included (aim: IN A,(0FEh) 45 or less):\n");
  for (const Cost& c : costs) std::printf("  %-29s %9.1f\n", c.name, cyclesPerInstruction(c.instruction));
  // A NOP is the charge, the line test, the fetch and the jump alone.
  std::printf("  %-29s %9.1f\n", "NOP           4 T (dispatch)", cyclesPerInstruction({0x00}));
  std::printf("  %-29s %9.1f\n", "the same, R counted",
              cyclesPerInstruction({0x00}, 0, 0xFEFE, false, PagedCore::kRom, true));
}

// The cost of one draw of the game screen, unchanged, partly and fully changed.
void drawCosts() {
  // Whole frames are counted: longer runs keep the difference of two rates exact enough.
  const Speed unchanged = measure(kHaltedProgram, 10, 12);
  const Speed partly = measure(assembled("draw_partial"), 10, 12);
  const Speed fully = measure(assembled("draw_full"), 10, 12);
  // Colours alone rewritten: the cells are coloured from the mask cache once
  // it holds them, whatever their pixels and colours; a conversion from the
  // display file (every pixel changed) costs more where bytes are set and
  // where four cells are not coloured like the four before.
  const Speed fullyPixels = measure(assembled("draw_full"), 10, 12, {0xA5, false});
  const Speed fullyBusy = measure(assembled("draw_full"), 10, 12, {0xA5, true});
  // Every cell's pixels, its colours kept: converted from the display file.
  const Speed pixels = measure(assembled("draw_pixels"), 10, 12, {0, true});
  std::printf("GBA cycles per draw of the game screen (aims: unchanged 15,000, fully changed 60,000):\n");
  std::printf("  %-27s %11.0f\n", "unchanged screen", cyclesPerDraw(unchanged));
  std::printf("  %-27s %11.0f\n", "24 cells changed", cyclesPerDraw(partly));
  std::printf("  %-27s %11.0f\n", "all 768 cells changed", cyclesPerDraw(fully));
  std::printf("  %-27s %11.0f\n", "  no empty byte", cyclesPerDraw(fullyPixels));
  std::printf("  %-27s %11.0f\n", "  and mixed colours", cyclesPerDraw(fullyBusy));
  std::printf("  %-27s %11.0f\n", "every pixel changed", cyclesPerDraw(pixels));
}

void spectrum128Figures() {
  std::printf("Spectrum 128, Throttle off, frameskip 0:\n");
  const double game48 = framesPerSecond(assembled("sprite_game"), 0, 3, 50, {});
  const double music = framesPerSecond(assembled("music128"), 0, 3, 50, {}, true);
  const double heavy = framesPerSecond(assembled("music128_heavy"), 0, 3, 50, {}, true);
  std::printf("  %-45s %7.1f fps\n", "sprite game on a 48K", game48);
  std::printf("  %-45s %7.1f fps\n", "the same with paged AY music, on a 128", music);
  std::printf("  %-45s %7.1f fps\n", "the same, player a tenth of the frame paged", heavy);
  const Bytes inFe = {0xDB, 0xFE}, inC = {0xED, 0x78};
  std::printf("  %-45s %7.1f GBA cycles (aim: 45 or less)\n", "IN A,(0FEh), flat core", cyclesPerInstruction(inFe, 0x10));
  std::printf("  %-45s %7.1f GBA cycles (aim: 45 or less)\n", "IN A,(0FEh), paged core in ROM", cyclesPerInstruction(inFe, 0x11));
  std::printf("  %-45s %7.1f GBA cycles (aim: 45 or less)\n", "IN A,(0FEh), paged core in the core slot",
              cyclesPerInstruction(inFe, 0x11, 0xFEFE, false, PagedCore::kSlot));
  std::printf("  %-45s %7.1f GBA cycles\n", "IN A,(0FEh), flat core, while Auto watches", cyclesPerInstruction(inFe, 0x10, 0xFEFE, true));
  std::printf("  %-45s %7.0f GBA cycles\n", "a sample player's write to a volume", sampleWriteCycles());
  // A is 0xFF: IN A,(0FDh) reads port FFFDh, the chip's selected register.
  const Bytes inFd = {0xDB, 0xFD};
  std::printf("  %-45s %7.1f GBA cycles (aim: 45 or less)\n", "IN A,(0FDh) of the sound chip, flat core",
              cyclesPerInstruction(inFd, 0x10));
  std::printf("  %-45s %7.1f GBA cycles (aim: 45 or less)\n", "IN A,(0FDh) of the sound chip, paged core in ROM",
              cyclesPerInstruction(inFd, 0x11));
  std::printf("  %-45s %7.1f GBA cycles (aim: 45 or less)\n", "IN A,(0FDh) of the sound chip, in the slot",
              cyclesPerInstruction(inFd, 0x11, 0xFEFE, false, PagedCore::kSlot));
  std::printf("  %-45s %7.1f GBA cycles\n", "IN A,(C) of the sound chip (FFFDh), flat core",
              cyclesPerInstruction(inC, 0x10, 0xFFFD));
  std::printf("  %-45s %7.0f GBA cycles\n", "page switch, page 0 (in the view) and page 1", cyclesPerPageSwitch(0x10, 0x01));
  std::printf("  %-45s %7.0f GBA cycles\n", "page switch, page 1 and page 4", cyclesPerPageSwitch(0x11, 0x05));
  std::printf("  %-45s %7.0f GBA cycles\n", "page switch, page 1 and page 5", cyclesPerPageSwitch(0x11, 0x04));
  const double flat = cyclesPerTState128(0x10), paged = cyclesPerTState128(0x11);
  const double slot = cyclesPerTState128(0x11, PagedCore::kSlot);
  std::printf("  %-45s %7.2f GBA cycles a T-state\n", "Z80 work, page 0 selected (flat core, IWRAM)", flat);
  std::printf("  %-45s %7.2f GBA cycles a T-state (%.2fx)\n", "Z80 work, page 1 selected (paged core, ROM)", paged,
              paged / flat);
  std::printf("  %-45s %7.2f GBA cycles a T-state (%.2fx)\n", "the same, paged core in the core slot", slot,
              slot / flat);
  std::printf("  %-45s %7.0f GBA cycles\n", "sound chip a frame, three tones", soundChipCyclesPerFrame(0x38));
  std::printf("  %-45s %7.0f GBA cycles\n", "the same, AY Stereo ABC", soundChipCyclesPerFrame(0x38, 1));
  std::printf("  %-45s %7.0f GBA cycles\n", "the same, one on the envelope", soundChipCyclesPerFrame(0x38, 0, 0x10));
  std::printf("  %-45s %7.0f GBA cycles\n", "the same, a slow envelope (period 1,064)",
              soundChipCyclesPerFrame(0x38, 0, 0x10, 4));
  std::printf("  %-45s %7.0f GBA cycles\n", "sound chip a frame, three tones and noise", soundChipCyclesPerFrame(0x30));
  std::printf("  %-45s %7.0f GBA cycles\n", "the same, AY Stereo ABC", soundChipCyclesPerFrame(0x30, 1));
  // Tones off hold every channel open, so every sample loads all three levels.
  std::printf("  %-45s %7.0f GBA cycles\n", "sound chip a frame, noise alone on all three", soundChipCyclesPerFrame(0x07));
}

// Where the GBA's cycles go while one of our programs runs (frameskip 0, Throttle off): the
// share of each function of the image, by the ELF's symbols, over `seconds` after the warm-up.
void profile(const char* name, bool on128, double seconds, bool byOpcode) {
  // The image's functions by address, from arm-none-eabi-nm -n -C.
  std::map<uint32_t, std::string> symbols;
  uint32_t slot = 0, slotSize = 0;  // the renderers' shared IWRAM, which their symbols overlap
  FILE* nm = popen("arm-none-eabi-nm -n -C " TMB_GBA_ELF, "r");
  char line[1024];
  while (nm && std::fgets(line, sizeof line, nm)) {
    char* end = nullptr;
    const uint32_t address = static_cast<uint32_t>(std::strtoul(line, &end, 16)) & ~1u;
    if (end == line || end[0] != ' ') continue;
    std::string text(end + 3);
    text.erase(text.find_last_not_of("\n") + 1);
    if (text == "__renderer_slot") slot = address;
    if (text == "RENDERER_SLOT_SIZE") slotSize = address;
    for (size_t at; (at = text.find("(anonymous namespace)::")) != std::string::npos;) text.erase(at, 23);
    // The core slot's cores share their addresses: named below by the one it held.
    if (address >= 0x03000100 && address < 0x03008000 && text.rfind("SpectrumCore", 0) == 0) continue;
    if (std::strchr("tTwW", end[1]) != nullptr && text.compare(0, 2, "__") != 0)
      symbols[address] = text.substr(0, text.find('('));
  }
  if (nm) pclose(nm);
  for (auto at = symbols.lower_bound(slot); at != symbols.end() && at->first < slot + slotSize;)
    at = symbols.erase(at);
  symbols[slot] = "the renderer in its IWRAM slot";
  const std::string kCoreSlotName = "the core slot";
  symbols[0x03000400] = kCoreSlotName;  // its handlers and code, after the flag tables
  symbols[slot + slotSize] = "?";
  Gba gba;
  Bytes image = cartridge({{"Bench", snapshot(assembled(name))}});
  if (on128) image[emulatorImage().size() + 21] |= 0x80;
  start(gba, std::move(image), settingsSram({{kSramShowIntro, 0}, {kSramThrottle, 0}, {kSramFrameskip, 0}}));
  runToGame(gba);
  gba.runFrames(50);
  std::map<std::string, uint64_t> cycles;
  // By opcode: the core slot's handlers, each in its 32 bytes; an opcode's
  // cycles run from its handler's entry to the next one's.
  std::map<uint32_t, bool> handlers;
  constexpr uint32_t kCoreSlotHandlers = 0x03000400;
  for (uint32_t op = 0; byOpcode && op < 256; ++op) handlers[kCoreSlotHandlers + 32 * op] = true;
  std::map<uint32_t, std::pair<uint64_t, uint64_t>> byOp;  // opcode: cycles, count
  uint32_t opcode = 0x100;
  const uint64_t from = gba.cycles();
  uint64_t last = from;
  uint32_t pc = gba.pc();
  const uint8_t firstFrame = gba.read8(kFrameCounter);
  gba.stepUntil(
      [&](Gba& g) {
        const uint64_t now = g.cycles();
        auto at = symbols.upper_bound(pc);
        cycles[at == symbols.begin() ? "?" : std::prev(at)->second] += now - last;
        if (byOpcode) byOp[opcode].first += now - last;
        last = now;
        pc = g.pc();
        // A core that counts R runs its handlers in IWRAM's mirrors.
        if (pc >> 24 == 3) pc = 0x03000000 | (pc & 0x7FFF);
        if (byOpcode && handlers.count(pc - 4)) {
          opcode = g.read8(g.reg(10) - 1);
          ++byOp[opcode].second;
        }
        return now - from >= seconds * kGbaHz;
      },
      static_cast<uint64_t>(seconds * kGbaHz) + 1000);
  const uint32_t frames = static_cast<uint8_t>(gba.read8(kFrameCounter) - firstFrame);
  // GlobalsBlock.coreSlot (the paged core's copy or the flat core) and
  // coreSlotCountsR, as the run ended.
  const auto inSlot = cycles.find(kCoreSlotName);
  if (inSlot != cycles.end()) {
    cycles[kCoreSlotName + (gba.read8(kGlobals + 0xF5) ? ": paged core" : ": flat core") +
           (gba.read8(kGlobals + 0x8E) ? ", R counted" : ", R left alone")] = inSlot->second;
    cycles.erase(inSlot);
  }
  std::vector<std::pair<uint64_t, std::string>> order;
  for (const auto& [function, c] : cycles) order.emplace_back(c, function);
  std::sort(order.rbegin(), order.rend());
  std::printf("%s%s: %u Spectrum frames in %.2f GBA s; GBA cycles a Spectrum frame by function:\n", name,
              on128 ? " on a 128" : "", frames, seconds);
  for (size_t i = 0; i < order.size() && i < 20; ++i)
    std::printf("  %9.0f %5.1f%%  %s\n", static_cast<double>(order[i].first) / frames,
                100.0 * order[i].first / (last - from), order[i].second.c_str());
  if (!byOpcode) return;
  std::vector<std::pair<uint64_t, uint32_t>> ops;
  uint64_t count = 0;
  for (const auto& [op, c] : byOp) {
    ops.emplace_back(c.first, op);
    count += c.second;
  }
  std::sort(ops.rbegin(), ops.rend());
  std::printf("%.0f opcodes a frame; GBA cycles a frame from each opcode's handler entry to the next:\n",
              static_cast<double>(count) / frames);
  for (size_t i = 0; i < ops.size() && i < 40; ++i) {
    const auto& c = byOp[ops[i].second];
    std::printf("  %02X  %9.0f %5.1f%%  %7.0f a frame, %5.1f cycles each\n", ops[i].second,
                static_cast<double>(c.first) / frames, 100.0 * c.first / (last - from),
                static_cast<double>(c.second) / frames, c.second ? static_cast<double>(c.first) / c.second : 0.0);
  }
}

}  // namespace
}  // namespace tmb::test

// "profile PROGRAM [128] [ops]": where the cycles go while a program of ours runs
// (with "ops", also by Z80 opcode).
// An argument runs only the programs of the first table whose name holds it;
// "128" only the Spectrum 128's figures, "costs" only the single instructions' costs, "draw"
// only the draw costs.
int main(int argc, char** argv) {
  using namespace tmb::test;
  const std::string only = argc > 1 ? argv[1] : "";
  if (only == "profile" && argc > 2) {
    bool on128 = false, byOpcode = false;
    for (int i = 3; i < argc; ++i) {
      on128 |= std::string(argv[i]) == "128";
      byOpcode |= std::string(argv[i]) == "ops";
    }
    profile(argv[2], on128, 1.0, byOpcode);
    return 0;
  }
  if (only == "128") {
    spectrum128Figures();
    return 0;
  }
  if (only == "costs") {
    instructionCosts();
    return 0;
  }
  if (only == "draw") {
    drawCosts();
    return 0;
  }
  struct Row {
    const char* name;
    Bytes program;
    int warmUp;
  };
  const Row rows[] = {{"halted (frame loop only)", kHaltedProgram, 10},
                      {"ROM keyboard loop", kRomStartProgram, 200},
                      {"busy program, never halts", kBusy, 10},
                      {"sprite game (a few cells)", assembled("sprite_game"), 50},
                      {"scroller (whole screen)", assembled("scroller"), 50},
                      {"multicolour (all colours)", assembled("multicolour"), 50},
                      {"title screen, polls keys", assembled("title_poll"), 50},
                      {"Kempston game loop", assembled("kempston_poll"), 50},
                      {"edge-timing loop (tape)", assembled("edge_loop"), 50}};
  std::printf("Spectrum frames per emulated second, Throttle off (a real Spectrum makes %.2f):\n", kSpectrumHz);
  std::printf("  %-27s %11s %9s %13s %11s\n", "program", "frameskip 0", "of 50.03", "cycles/frame", "frameskip 3");
  for (const Row& r : rows) {
    if (std::string(r.name).find(only) == std::string::npos) continue;
    const Speed s = measure(r.program, r.warmUp);
    std::printf("  %-27s %11.1f %8.0f%% %13.0f %11.1f\n", r.name, s.fs0, 100 * s.fs0 / kSpectrumHz, kGbaHz / s.fs0,
                s.fs3);
  }
  if (!only.empty()) return 0;
  // The second does not fit a draw in every frame, only its Z80 work does.
  std::printf("Throttle on, frameskip Auto: Spectrum frames and drawn frames per emulated second\n");
  std::printf("  %-27s %11s %9s %21s\n", "program", "frames", "drawn", "unthrottled fs 0 / 3");
  const Row paced[] = {{"scroller (whole screen)", assembled("scroller"), 50},
                       {"heavier than a draw a frame", assembled("heavy"), 50}};
  for (const Row& r : paced) {
    const Paced p = pacedRates(r.program, 10);
    const Speed s = measure(r.program, r.warmUp);
    std::printf("  %-27s %11.2f %9.2f %13.1f / %.1f\n", r.name, p.frames, p.drawn, s.fs0, s.fs3);
  }
  instructionCosts();
  drawCosts();
  spectrum128Figures();
  return 0;
}
