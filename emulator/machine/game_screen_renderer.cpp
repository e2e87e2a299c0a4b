// The game screen: every cell of a third becomes one 4-bit tile, but only
// where the screen memory was written since the cell was last drawn (the
// ScreenMarks), or where a cell flashes and the phase turned. Four cells are
// done side by side, so one word read from the display file serves four tile
// rows and one word of the attributes four cells; a row is then one mask
// lookup, two logical operations and one store.
#include "machine/gba_pointer.h"
#include "machine/machine_tables.h"
#include "machine/screen.h"

namespace tmb {

namespace {

// Display file, attributes and marks are read a word at a time: four cells.
typedef uint32_t __attribute__((may_alias)) AliasWord;
__attribute__((always_inline)) inline uint32_t load32(const uint8_t* p) { return *reinterpret_cast<const AliasWord*>(p); }
__attribute__((always_inline)) inline void store32(uint8_t* p, uint32_t w) { *reinterpret_cast<AliasWord*>(p) = w; }

__attribute__((always_inline)) inline uint32_t spread(uint32_t colourByte) {
  colourByte |= colourByte << 8;
  return colourByte | colourByte << 16;
}

// The mask of display byte k of word w. The table is indexed by byte offset,
// so each byte takes one AND and the shift of the load's address; GCC would
// shift and mask in two steps.
template <int K>
__attribute__((always_inline)) inline uint32_t mask(const uint8_t* masks, uint32_t w) {
  constexpr uint32_t field = 0xFFu << (8 * K);
  uint32_t m;
#if defined(__arm__) && !defined(TMB_HOST)
  if (K == 0) {
    asm("and %0, %2, #255\n\tldr %0, [%1, %0, lsl #2]" : "=&r"(m) : "r"(masks), "r"(w));
  } else {
    asm("and %0, %2, %3\n\tldr %0, [%1, %0, lsr %4]" : "=&r"(m) : "r"(masks), "r"(w), "I"(field), "I"(8 * K - 2));
  }
#else
  const uint32_t offset = K == 0 ? (w & field) << 2 : (w & field) >> (8 * K - 2);
  m = *reinterpret_cast<const AliasWord*>(masks + offset);
#endif
  return m;
}

// Four cells' colours: row = paper ^ (mask & (ink ^ paper)), ink where the mask is set.
struct Colours {
  uint32_t p0, p1, p2, p3, x0, x1, x2, x3;
};

__attribute__((always_inline)) inline Colours coloursOf(uint32_t a, const uint8_t* colours) {
  const uint8_t* const paper = colours + kColourPaperOffset;
  Colours c;
  c.p0 = spread(paper[a & 0xFF]);
  c.p1 = spread(paper[(a >> 8) & 0xFF]);
  c.p2 = spread(paper[(a >> 16) & 0xFF]);
  c.p3 = spread(paper[a >> 24]);
  c.x0 = spread(colours[a & 0xFF]) ^ c.p0;
  c.x1 = spread(colours[(a >> 8) & 0xFF]) ^ c.p1;
  c.x2 = spread(colours[(a >> 16) & 0xFF]) ^ c.p2;
  c.x3 = spread(colours[a >> 24]) ^ c.p3;
  return c;
}

// One pixel line of four cells: four tile rows, eight words apart.
__attribute__((always_inline)) inline void convertLine(const uint8_t* masks, const uint8_t* display, uint32_t* out,
                                                       const Colours& c) {
  const uint32_t w = load32(display);
  out[0] = c.p0 ^ (mask<0>(masks, w) & c.x0);
  out[8] = c.p1 ^ (mask<1>(masks, w) & c.x1);
  out[16] = c.p2 ^ (mask<2>(masks, w) & c.x2);
  out[24] = c.p3 ^ (mask<3>(masks, w) & c.x3);
}

}  // namespace

// Four cells side by side, the pixel lines whose bits are set in `lines`.
// A call of its own, so that all eight colour words stay in registers.
TMB_GAME_RENDERER_HELPER static void convertQuad(const uint8_t* bytes, uint32_t* tile, uint32_t attributes,
                                        const uint8_t* colours, uint32_t lines) {
  const uint8_t* const masks = reinterpret_cast<const uint8_t*>(NibbleMaskTable);
  const Colours c = coloursOf(attributes, colours);
  if (lines == 0xFF) {
#pragma GCC unroll 8
    for (uint32_t l = 0; l < 8; ++l) convertLine(masks, bytes + 0x100 * l, tile + l, c);
    return;
  }
  for (; lines != 0; lines >>= 1, bytes += 0x100, ++tile) {
    if (lines & 1) convertLine(masks, bytes, tile, c);
  }
}

TMB_GAME_RENDERER_CODE void GameScreenRenderer(const uint8_t* memory, const uint8_t* colours, uint32_t* target,
                                               uint32_t third) {
  ScreenMarks& marks = *block<ScreenMarks>(kScreenMarks, sizeof(ScreenMarks));
  const uint8_t phase = colours != ColourIndexTable;
  // Per group of eight cells (one byte), flashing ones count as written when the phase turned.
  const uint32_t turned = marks.drawnPhase[third] != phase ? ~0u : 0;
  marks.drawnPhase[third] = phase;

  const uint8_t* const display = memory + 0x4000 + 0x800 * third;
  const uint8_t* const attributes = memory + 0x5800 + 0x100 * third;
  uint8_t* const lineMarks = marks.display + 256 * third;
  uint8_t* const attributeMarks = marks.attributes + 32 * third;
  uint8_t* const flashing = marks.flashing + 32 * third;
  uint32_t* const out = target + 8 * 256 * third;

#pragma GCC unroll 1
  for (uint32_t row = 0; row < 8; ++row) {
    // A byte per group of eight cells: 0xFF where every line is to be
    // drawn (attributes written, or flashing across a phase turn); per line,
    // 0xFF where that line's display bytes were written.
    const uint32_t whole = ~load32(attributeMarks + 4 * row) | (load32(flashing + 4 * row) & turned);
    uint32_t lines[8];
    uint32_t any = whole;
#pragma GCC unroll 1
    for (uint32_t l = 0; l < 8; ++l) {
      lines[l] = ~load32(lineMarks + 32 * l + 4 * row);
      any |= lines[l];
    }
    if (any == 0) continue;

    uint32_t flashes = 0;
#pragma GCC unroll 1
    for (uint32_t group = 0; group < 4; ++group) {  // eight cells
      const uint32_t shift = 8 * group;
      if (((any >> shift) & 0xFF) == 0) continue;
      uint32_t bits = 0xFF;
      if (((whole >> shift) & 0xFF) == 0) {
        bits = 0;
#pragma GCC unroll 1
        for (uint32_t l = 0; l < 8; ++l) bits |= ((lines[l] >> shift) & 1u) << l;
      }
      const uint32_t cell = 32 * row + 8 * group;
      const uint32_t a0 = load32(attributes + cell);
      const uint32_t a1 = load32(attributes + cell + 4);
      if ((a0 | a1) & 0x80808080u) flashes |= 0xFFu << shift;
      convertQuad(display + cell, out + 8 * cell, a0, colours, bits);
      convertQuad(display + cell + 4, out + 8 * (cell + 4), a1, colours, bits);
    }
    // Groups left alone keep what they had.
    store32(flashing + 4 * row, (load32(flashing + 4 * row) & ~any) | (flashes & any));
    store32(attributeMarks + 4 * row, ~0u);
#pragma GCC unroll 1
    for (uint32_t l = 0; l < 8; ++l) store32(lineMarks + 32 * l + 4 * row, ~0u);
  }
}

}  // namespace tmb
