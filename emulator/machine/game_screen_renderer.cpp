// The game screen: every cell of a third becomes one 4-bit tile, but only
// where the screen memory was written since the cell was last drawn (the
// ScreenMarks), or where a cell flashes and the phase turned. Four cells are
// done side by side, so one word read from the display file serves four tile
// rows and one word of the attributes four cells; a row is then one mask
// lookup, two logical operations and one store (hand-written ARM on the
// cartridge, the same in C++ on the host).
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

// The mask of display byte k of word w, from the table indexed by byte offset.
template <int K>
__attribute__((always_inline)) inline uint32_t mask(const uint8_t* masks, uint32_t w) {
  constexpr uint32_t field = 0xFFu << (8 * K);
  const uint32_t offset = K == 0 ? (w & field) << 2 : (w & field) >> (8 * K - 2);
  return *reinterpret_cast<const AliasWord*>(masks + offset);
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

// `count` runs of four cells side by side, each converted in the pixel lines
// whose bits are set in `lines` (0xFF: all eight, straight through).
#if defined(__arm__) && !defined(TMB_HOST)
// By hand: GCC spills colour words out of the line loop, and this loop is
// the whole cost of a changed screen. r0 display bytes, r1 tile words,
// r4-r7 paper words and r8-r11 ink ^ paper words of the four cells,
// r12 NibbleMaskTable, lr the display word of a line, r2 scratch; the
// attributes' distance from the display bytes, the colour table, the
// attributes the colour words were made from and the end of the display
// bytes wait on the stack. Colour words are kept while four cells have the
// same attributes as the four before (wide areas of one colour are common);
// an empty display byte (mask 0, plain paper) skips its table load: the
// extraction's flags decide.
TMB_GAME_RENDERER_HELPER __attribute__((naked)) static void convertQuads(const uint8_t*, uint32_t*, const uint8_t*,
                                                                         const uint8_t*, uint32_t, uint32_t) {
  asm(R"(
        .macro tmbQuadLine from, to
        ldr     lr, [r0, #\from]
        ands    r2, lr, #0xFF
        ldrne   r2, [r12, r2, lsl #2]
        and     r2, r2, r8
        eor     r2, r2, r4
        str     r2, [r1, #\to]
        ands    r2, lr, #0xFF00
        ldrne   r2, [r12, r2, lsr #6]
        and     r2, r2, r9
        eor     r2, r2, r5
        str     r2, [r1, #\to + 32]
        ands    r2, lr, #0xFF0000
        ldrne   r2, [r12, r2, lsr #14]
        and     r2, r2, r10
        eor     r2, r2, r6
        str     r2, [r1, #\to + 64]
        ands    r2, lr, #0xFF000000
        ldrne   r2, [r12, r2, lsr #22]
        and     r2, r2, r11
        eor     r2, r2, r7
        str     r2, [r1, #\to + 96]
        .endm
        push    {r4-r11, lr}
        ldr     lr, [sp, #40]
        sub     r2, r2, r0
        ldr     r12, [r0, r2]
        add     lr, r0, lr, lsl #2
        mvn     r12, r12
        push    {r2, r3, r12, lr}
1:      ldmia   sp, {r2, r3, r12}
        ldr     lr, [r0, r2]
        cmp     lr, r12
        beq     7f
        str     lr, [sp, #8]
        add     r12, r3, #256
        and     r2, lr, #0xFF
        ldrb    r4, [r12, r2]
        ldrb    r8, [r3, r2]
        and     r2, lr, #0xFF00
        ldrb    r5, [r12, r2, lsr #8]
        ldrb    r9, [r3, r2, lsr #8]
        and     r2, lr, #0xFF0000
        ldrb    r6, [r12, r2, lsr #16]
        ldrb    r10, [r3, r2, lsr #16]
        ldrb    r7, [r12, lr, lsr #24]
        ldrb    r11, [r3, lr, lsr #24]
        eor     r8, r8, r4
        eor     r9, r9, r5
        eor     r10, r10, r6
        eor     r11, r11, r7
        orr     r4, r4, r4, lsl #8
        orr     r4, r4, r4, lsl #16
        orr     r5, r5, r5, lsl #8
        orr     r5, r5, r5, lsl #16
        orr     r6, r6, r6, lsl #8
        orr     r6, r6, r6, lsl #16
        orr     r7, r7, r7, lsl #8
        orr     r7, r7, r7, lsl #16
        orr     r8, r8, r8, lsl #8
        orr     r8, r8, r8, lsl #16
        orr     r9, r9, r9, lsl #8
        orr     r9, r9, r9, lsl #16
        orr     r10, r10, r10, lsl #8
        orr     r10, r10, r10, lsl #16
        orr     r11, r11, r11, lsl #8
        orr     r11, r11, r11, lsl #16
7:      ldr     r12, 5f
        ldr     r3, [sp, #52]
        cmp     r3, #0xFF
        bne     3f
        tmbQuadLine 0x000, 0
        tmbQuadLine 0x100, 4
        tmbQuadLine 0x200, 8
        tmbQuadLine 0x300, 12
        tmbQuadLine 0x400, 16
        tmbQuadLine 0x500, 20
        tmbQuadLine 0x600, 24
        tmbQuadLine 0x700, 28
2:      add     r0, r0, #4
        add     r1, r1, #128
        ldr     r3, [sp, #12]
        cmp     r0, r3
        bne     1b
        add     sp, sp, #16
        pop     {r4-r11, lr}
        bx      lr
3:      orr     r3, r3, #0x100
4:      tst     r3, #1
        beq     6f
        tmbQuadLine 0, 0
6:      add     r0, r0, #0x100
        add     r1, r1, #4
        mov     r3, r3, lsr #1
        cmp     r3, #1
        bne     4b
        sub     r0, r0, #0x800
        sub     r1, r1, #32
        b       2b
5:      .word   _ZN3tmb15NibbleMaskTableE
        .purgem tmbQuadLine
  )");
}
#else
TMB_GAME_RENDERER_HELPER static void convertQuads(const uint8_t* bytes, uint32_t* tile, const uint8_t* attributes,
                                                  const uint8_t* colours, uint32_t lines, uint32_t count) {
  const uint8_t* const masks = reinterpret_cast<const uint8_t*>(NibbleMaskTable);
  do {
    const Colours c = coloursOf(load32(attributes), colours);
    const uint8_t* b = bytes;
    uint32_t* t = tile;
    for (uint32_t l = lines; l != 0; l >>= 1, b += 0x100, ++t) {
      if (l & 1) convertLine(masks, b, t, c);
    }
    bytes += 4;
    tile += 32;
    attributes += 4;
  } while (--count != 0);
}
#endif

// Per row of cells, not per pixel line: compiled for size to fit the slot (clang, which builds
// it only for the host, has no per-function optimisation level).
#if defined(__clang__)
#define TMB_FOR_SIZE
#else
#define TMB_FOR_SIZE __attribute__((optimize("Os")))
#endif
TMB_GAME_RENDERER_CODE TMB_FOR_SIZE void GameScreenRenderer(const uint8_t* memory, const uint8_t* colours,
                                                           uint32_t* target, uint32_t third) {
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
    static_assert(kMarkDrawn == 0xFF && kMarkWritten == 0, "a mark's complement says written");
    const uint32_t whole = ~load32(attributeMarks + 4 * row) | (load32(flashing + 4 * row) & turned);
    const uint32_t cells = 32 * row;
    uint32_t any = whole;
    if (whole == ~0u) {
      // The whole row in one go: its line marks need not be read.
      convertQuads(display + cells, out + 8 * cells, attributes + cells, colours, 0xFF, 8);
    } else {
      uint32_t lines[8];
#pragma GCC unroll 1
      for (uint32_t l = 0; l < 8; ++l) {
        lines[l] = ~load32(lineMarks + 32 * l + 4 * row);
        any |= lines[l];
      }
      if (any == 0) continue;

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
        const uint32_t cell = cells + 8 * group;
        convertQuads(display + cell, out + 8 * cell, attributes + cell, colours, bits, 2);
      }
    }
    // Which of the groups drawn hold a flashing cell.
    uint32_t flashes = 0;
#pragma GCC unroll 1
    for (uint32_t group = 0; group < 4; ++group) {
      const uint32_t cell = cells + 8 * group;
      if ((load32(attributes + cell) | load32(attributes + cell + 4)) & 0x80808080u) flashes |= 0xFFu << (8 * group);
    }
    // Groups left alone keep what they had.
    store32(flashing + 4 * row, (load32(flashing + 4 * row) & ~any) | (flashes & any));
    constexpr uint32_t drawn = kMarkDrawn * 0x01010101u;
    store32(attributeMarks + 4 * row, drawn);
#pragma GCC unroll 8
    for (uint32_t l = 0; l < 8; ++l) store32(lineMarks + 32 * l + 4 * row, drawn);
  }
}

}  // namespace tmb
