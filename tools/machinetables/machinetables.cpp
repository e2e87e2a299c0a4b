// machinetables OUTPUT.cpp
//
// Generates the data the Spectrum screen needs, so that nothing is computed
// on the GBA: the NibbleMaskTable and ColourIndexTable of the game-screen
// renderer with its colour words, the PreviewMaskTable of the half-size renderer, the ScaleTable of
// the sprite geometry and the six SpectrumPalettes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Read from byte 128 of the ColourIndexTable in the second flash phase.
constexpr unsigned kColourFlashOffsetHere = 128;

// Colour index of Spectrum colour c (0-7) with the bright flag: black is 8
// whether bright or not, the others 1-7 normal and 9-15 bright.
unsigned colourIndex(unsigned c, unsigned bright) { return c == 0 ? 8 : c + 8 * bright; }

// Nibble x set to 0xF exactly when bit 7 - x of b is set (pixel 0 leftmost).
uint32_t nibbleMask(unsigned b) {
  uint32_t m = 0;
  for (unsigned x = 0; x < 8; ++x)
    if (b & (0x80u >> x)) m |= 0xFu << (4 * x);
  return m;
}

// The preview takes the cell's pixels 1, 3, 5, 7 as its four pixels.
uint16_t previewMask(unsigned b) {
  uint16_t m = 0;
  for (unsigned x = 0; x < 4; ++x)
    if (b & (0x80u >> (2 * x + 1))) m = static_cast<uint16_t>(m | 0xFu << (4 * x));
  return m;
}

uint16_t bgr555(unsigned r, unsigned g, unsigned b) { return static_cast<uint16_t>(r | g << 5 | b << 10); }

// Spectrum colour c has blue in bit 0, red in bit 1, green in bit 2.
uint16_t spectrumColour(unsigned c, unsigned level) {
  return bgr555(c & 2 ? level : 0, c & 4 ? level : 0, c & 1 ? level : 0);
}

std::vector<uint16_t> palettes() {
  // Component of the normal colours in the colour banks "Normal", "Bright", "Dark";
  // bright colours are always full intensity.
  const unsigned normalLevel[3] = {24, 28, 16};
  // Grey level by the number of lit components (1, 2, 3), normal then bright
  // colours, for the three black-and-white banks.
  const unsigned grey[3][2][3] = {
      {{7, 15, 24}, {15, 30, 31}},
      {{9, 18, 28}, {17, 31, 31}},
      {{5, 10, 16}, {10, 20, 31}},
  };
  std::vector<uint16_t> out;
  for (unsigned bank = 0; bank < 6; ++bank) {
    for (unsigned index = 0; index < 16; ++index) {
      const unsigned bright = index >= 8;
      const unsigned c = index & 7;
      if (index == 0 || index == 8) {
        out.push_back(0);  // transparent, black
      } else if (bank < 3) {
        out.push_back(spectrumColour(c, bright ? 31 : normalLevel[bank]));
      } else {
        const unsigned lit = (c & 1) + ((c >> 1) & 1) + ((c >> 2) & 1);
        const unsigned g = grey[bank - 3][bright][lit - 1];
        out.push_back(bgr555(g, g, g));
      }
    }
  }
  return out;
}

template <class T>
void writeArray(FILE* f, const char* decl, const std::vector<T>& v, int perLine, int digits) {
  std::fprintf(f, "%s = {\n", decl);
  for (size_t i = 0; i < v.size(); ++i) {
    std::fprintf(f, "%s0x%0*X,%s", i % perLine == 0 ? "    " : " ", digits, static_cast<unsigned>(v[i]),
                 (i % perLine == static_cast<size_t>(perLine - 1) || i + 1 == v.size()) ? "\n" : "");
  }
  std::fprintf(f, "};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: machinetables OUTPUT.cpp\n");
    return 2;
  }
  FILE* f = std::fopen(argv[1], "w");
  if (!f) {
    std::fprintf(stderr, "machinetables: cannot write %s\n", argv[1]);
    return 1;
  }

  std::vector<uint32_t> masks;
  std::vector<uint16_t> preview;
  for (unsigned b = 0; b < 256; ++b) {
    masks.push_back(nibbleMask(b));
    preview.push_back(previewMask(b));
  }

  // Ink of every attribute, paper of every attribute, then the ink of the
  // flashing attributes again: read from byte 128 on, a flashing attribute
  // finds its paper as ink and its ink as paper.
  std::vector<uint8_t> colours;
  for (unsigned a = 0; a < 256; ++a) colours.push_back(static_cast<uint8_t>(colourIndex(a & 7, (a >> 6) & 1) * 0x11));
  for (unsigned a = 0; a < 256; ++a)
    colours.push_back(static_cast<uint8_t>(colourIndex((a >> 3) & 7, (a >> 6) & 1) * 0x11));
  for (unsigned k = 0; k < 128; ++k) colours.push_back(colours[0x80 + k]);

  // The game renderer's colour words, per flash phase and attribute: the
  // paper's index in every nibble, then ink ^ paper in every nibble.
  auto spread = [](uint8_t both) { return uint32_t{both} * 0x01010101u; };
  std::vector<uint32_t> colourWords;
  for (unsigned phase = 0; phase < 2; ++phase) {
    for (unsigned a = 0; a < 256; ++a) {
      const unsigned from = phase && (a & 0x80) ? kColourFlashOffsetHere : 0;
      const uint32_t paper = spread(colours[256 + a + from]);
      colourWords.push_back(paper);
      colourWords.push_back(spread(colours[a + from]) ^ paper);
    }
  }
  // The same for the mask cache: paper 0 and ink 0xF whatever the attribute.
  std::vector<uint32_t> maskWords;
  for (unsigned a = 0; a < 256; ++a) {
    maskWords.push_back(0);
    maskWords.push_back(0xFFFFFFFFu);
  }

  std::vector<uint16_t> scale;
  for (unsigned n = 0; n < 128; ++n) scale.push_back(static_cast<uint16_t>(n <= 1 ? 0x4000 : 0x4000 / n));

  std::fprintf(f, "// Generated by tools/machinetables. Do not edit.\n");
  std::fprintf(f, "#include \"machine/machine_tables.h\"\n\nnamespace tmb {\n\n");
  writeArray(f, "alignas(4) TMB_IWRAM_DATA const uint32_t NibbleMaskTable[256]", masks, 8, 8);
  writeArray(f, "alignas(4) const uint8_t ColourIndexTable[640]", colours, 16, 2);
  writeArray(f, "alignas(4) const uint32_t ColourWordTable[1024]", colourWords, 8, 8);
  writeArray(f, "alignas(4) const uint32_t MaskColourWordTable[512]", maskWords, 8, 8);
  writeArray(f, "alignas(4) TMB_PREVIEW_RENDERER_DATA const uint16_t PreviewMaskTable[256]", preview, 8, 4);
  writeArray(f, "alignas(4) const uint16_t ScaleTable[128]", scale, 8, 4);
  writeArray(f, "alignas(4) const uint16_t SpectrumPalettes[96]", palettes(), 8, 4);
  std::fprintf(f, "}  // namespace tmb\n");
  if (std::fclose(f) != 0) {
    std::fprintf(stderr, "machinetables: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
