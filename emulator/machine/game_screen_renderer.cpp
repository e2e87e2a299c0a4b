// The game screen: every cell of a third becomes one 4-bit tile, but only
// where the screen memory was written since the cell was last drawn (the
// ScreenMarks), or where a cell flashes and the phase turned.
//
// A cell whose pixels were written is converted from the display file: four
// cells side by side, so one word read from the display file serves four
// tile rows and one word of the attributes four cells; a row is then one
// mask lookup, two logical operations and one store (hand-written ARM on the
// cartridge, the same in C++ on the host).
//
// A cell whose colours alone changed (its attribute, or the flash phase) is
// coloured from the mask cache, a tile of its pixels alone kept in VRAM:
// eight words in one block load, two operations a row, one block store, and
// its colour words in one block load from the table in VRAM. Its pixels go
// into the cache the first time they are needed there; a conversion from
// the display file leaves the cache behind (a scroll would pay for a cache
// it never reads), so it then marks the cells not cached.
#include "machine/gba_pointer.h"
#include "machine/machine_tables.h"
#include "machine/screen.h"

namespace tmb {

namespace {

// Display file, attributes and marks are read a word at a time: four cells.
typedef uint32_t __attribute__((may_alias)) AliasWord;
__attribute__((always_inline)) inline uint32_t load32(const uint8_t* p) { return *reinterpret_cast<const AliasWord*>(p); }
__attribute__((always_inline)) inline void store32(uint8_t* p, uint32_t w) { *reinterpret_cast<AliasWord*>(p) = w; }

// The mask of display byte k of word w, from the table indexed by byte offset.
template <int K>
__attribute__((always_inline)) inline uint32_t mask(const uint8_t* masks, uint32_t w) {
  constexpr uint32_t field = 0xFFu << (8 * K);
  const uint32_t offset = K == 0 ? (w & field) << 2 : (w & field) >> (8 * K - 2);
  return *reinterpret_cast<const AliasWord*>(masks + offset);
}

// One pixel line of four cells: four tile rows, eight words apart.
__attribute__((always_inline)) inline void convertLine(const uint8_t* masks, const uint8_t* display, uint32_t* out,
                                                       const uint32_t* p, const uint32_t* x) {
  const uint32_t w = load32(display);
  out[0] = p[0] ^ (mask<0>(masks, w) & x[0]);
  out[8] = p[1] ^ (mask<1>(masks, w) & x[1]);
  out[16] = p[2] ^ (mask<2>(masks, w) & x[2]);
  out[24] = p[3] ^ (mask<3>(masks, w) & x[3]);
}

// The rows' states in ScreenMarks::cached.
constexpr uint8_t kCacheFill = 4;
constexpr uint8_t kCacheHeld = kCacheFill + 2;

}  // namespace

// `count` runs of four cells side by side, all eight pixel lines (four and
// four straight through), coloured by `words` (ColourWordTable's form:
// paper, then ink ^ paper, per attribute). A group of eight cells with any
// line written is converted whole: games write the cells they draw in whole,
// and a line loop would cost every full conversion.
#if defined(__arm__) && !defined(TMB_HOST)
// By hand: GCC spills colour words out of the line loop, and this loop is
// the whole cost of a changed screen. r0 display bytes, r1 tile words,
// r4-r7 paper words and r8-r11 ink ^ paper words of the four cells,
// r12 NibbleMaskTable, lr the display word of a line, r2 scratch; the
// attributes' distance from the display bytes, the colour words, the
// attributes the colour words were taken for and the end of the display
// bytes wait on the stack. Colour words are kept while four cells have the
// same attributes as the four before (wide areas of one colour are common);
// an empty display byte (mask 0, plain paper) skips its table load: the
// extraction's flags decide.
TMB_GAME_RENDERER_HELPER __attribute__((naked)) static void convertQuads(const uint8_t*, uint32_t*, const uint8_t*,
                                                                         const uint32_t*, uint32_t) {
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
        ldr     lr, [sp, #36]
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
        and     r2, lr, #0xFF
        add     r2, r3, r2, lsl #3
        ldmia   r2, {r4, r8}
        and     r2, lr, #0xFF00
        add     r2, r3, r2, lsr #5
        ldmia   r2, {r5, r9}
        and     r2, lr, #0xFF0000
        add     r2, r3, r2, lsr #13
        ldmia   r2, {r6, r10}
        mov     r2, lr, lsr #24
        add     r2, r3, r2, lsl #3
        ldmia   r2, {r7, r11}
7:      ldr     r12, 5f
8:      tmbQuadLine 0x000, 0
        tmbQuadLine 0x100, 4
        tmbQuadLine 0x200, 8
        tmbQuadLine 0x300, 12
        eor     r1, r1, #16
        tst     r1, #16
        addne   r0, r0, #0x400
        bne     8b
        sub     r0, r0, #0x3FC
        add     r1, r1, #128
        ldr     r3, [sp, #12]
        cmp     r0, r3
        bne     1b
        add     sp, sp, #16
        pop     {r4-r11, lr}
        bx      lr
5:      .word   _ZN3tmb15NibbleMaskTableE
        .purgem tmbQuadLine
  )");
}

// A row of 32 cells coloured from their tiles in the mask cache, four cells
// a turn. r0 the attributes, r1 the cache, r2 the tiles, r3 the colour
// words; r4-r11 a cell's eight rows, r12 its paper word, lr its ink ^ paper
// word; sp holds the attributes of four cells (the interrupt runs on its own
// stack) and the stack pointer waits behind the code.
TMB_GAME_RENDERER_HELPER __attribute__((naked)) static void colourCells(const uint8_t*, const uint32_t*, uint32_t*,
                                                                        const uint32_t*) {
  asm(R"(
        .macro tmbColourCell
        ldmia   r4, {r12, lr}
        ldmia   r1!, {r4-r11}
        and     r4, r4, lr
        eor     r4, r4, r12
        and     r5, r5, lr
        eor     r5, r5, r12
        and     r6, r6, lr
        eor     r6, r6, r12
        and     r7, r7, lr
        eor     r7, r7, r12
        and     r8, r8, lr
        eor     r8, r8, r12
        and     r9, r9, lr
        eor     r9, r9, r12
        and     r10, r10, lr
        eor     r10, r10, r12
        and     r11, r11, lr
        eor     r11, r11, r12
        stmia   r2!, {r4-r11}
        .endm
        push    {r4-r11, lr}
        str     sp, 9f
2:      ldr     sp, [r0], #4
        and     r4, sp, #0xFF
        add     r4, r3, r4, lsl #3
        tmbColourCell
        and     r4, sp, #0xFF00
        add     r4, r3, r4, lsr #5
        tmbColourCell
        and     r4, sp, #0xFF0000
        add     r4, r3, r4, lsr #13
        tmbColourCell
        mov     r4, sp, lsr #24
        add     r4, r3, r4, lsl #3
        tmbColourCell
        tst     r2, #0x380
        bne     2b
        ldr     sp, 9f
        pop     {r4-r11, lr}
        bx      lr
9:      .word   0
        .purgem tmbColourCell
  )");
}
#else
TMB_GAME_RENDERER_HELPER static void convertQuads(const uint8_t* bytes, uint32_t* tile, const uint8_t* attributes,
                                                  const uint32_t* words, uint32_t count) {
  const uint8_t* const masks = reinterpret_cast<const uint8_t*>(NibbleMaskTable);
  do {
    const uint32_t a = load32(attributes);
    uint32_t p[4], x[4];
    for (uint32_t k = 0; k < 4; ++k) {
      p[k] = words[2 * ((a >> (8 * k)) & 0xFF)];
      x[k] = words[2 * ((a >> (8 * k)) & 0xFF) + 1];
    }
    for (uint32_t l = 0; l < 8; ++l) convertLine(masks, bytes + 0x100 * l, tile + l, p, x);
    bytes += 4;
    tile += 32;
    attributes += 4;
  } while (--count != 0);
}

TMB_GAME_RENDERER_HELPER static void colourCells(const uint8_t* attributes, const uint32_t* cache, uint32_t* tile,
                                                 const uint32_t* words) {
  for (uint32_t c = 0; c < 32; ++c) {
    const uint32_t paper = words[2 * attributes[c]], x = words[2 * attributes[c] + 1];
    for (uint32_t l = 0; l < 8; ++l) tile[8 * c + l] = (cache[8 * c + l] & x) ^ paper;
  }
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
  const uint32_t* const words = block<const uint32_t>(kColourWords + phase * kColourWordsPhaseSize, kColourWordsPhaseSize);

  const uint8_t* const display = memory + 0x4000 + 0x800 * third;
  const uint8_t* const attributes = memory + 0x5800 + 0x100 * third;
  uint8_t* const lineMarks = marks.display + 256 * third;
  uint8_t* const attributeMarks = marks.attributes + 32 * third;
  uint8_t* const flashing = marks.flashing + 32 * third;
  uint8_t* const cached = marks.cached + 8 * third;
  uint32_t* const out = target + 8 * 256 * third;
  // Thirds 0 and 1 side by side, third 2 apart: no branch.
  constexpr uint32_t kThird2Gap = kMaskCacheThird2 - kMaskCacheThird0 - 2 * kMaskCacheThirdSize;
  uint32_t* const cache =
      block<uint32_t>(kMaskCacheThird0 + kMaskCacheThirdSize * third + (third >> 1) * kThird2Gap, kMaskCacheThirdSize);

#pragma GCC unroll 1
  for (uint32_t row = 0; row < 8; ++row) {
    // A byte per group of eight cells: 0xFF where its attributes were
    // written, or it flashes across a phase turn; in `written`, 0xFF where
    // one of its display lines was written.
    static_assert(kMarkDrawn == 0xFF && kMarkWritten == 0, "a mark's complement says written");
    const uint32_t whole = ~load32(attributeMarks + 4 * row) | (load32(flashing + 4 * row) & turned);
    const uint32_t cells = 32 * row;
    uint32_t drawnLines = ~0u;
#pragma GCC unroll 8
    for (uint32_t l = 0; l < 8; ++l) drawnLines &= load32(lineMarks + 32 * l + 4 * row);
    const uint32_t written = ~drawnLines;
    const uint32_t any = whole | written;
    if (any == 0) continue;


    // kCacheHeld: the cache holds the row's pixels as drawn; up to
    // kCacheFill, how many draws running changed the row's colours alone.
    // The cache is filled at the draw after, so a scroll that turns the
    // colours too, whose rows sit still for a frame or two, never pays for it.
    uint32_t state = cached[row];
    if (whole == ~0u) {
      // The whole row in one go: from the display file into the tiles, or
      // into the cache and coloured from it, or coloured from it alone.
      if (written != 0) {
        state = 0;
      } else if (state <= kCacheFill) {
        ++state;
      }
      const bool fromCache = state > kCacheFill;
      if (state != kCacheHeld)
        convertQuads(display + cells, (fromCache ? cache : out) + 8 * cells, attributes + cells,
                     fromCache ? MaskColourWordTable : words, 8);
      if (fromCache) {
        state = kCacheHeld;
        colourCells(attributes + cells, cache + 8 * cells, out + 8 * cells, words);
      }
    } else {
#pragma GCC unroll 1
      for (uint32_t group = 0; group < 4; ++group) {  // eight cells
        const uint32_t shift = 8 * group;
        if (((any >> shift) & 0xFF) == 0) continue;
        const uint32_t cell = cells + 8 * group;
        convertQuads(display + cell, out + 8 * cell, attributes + cell, words, 2);
      }
      state = 0;
    }
    cached[row] = static_cast<uint8_t>(state);
    // Whether the row holds a flashing cell: then all its groups drawn count
    // as flashing (a phase turn draws them again, now and then).
    uint32_t flags = 0;
#pragma GCC unroll 8
    for (uint32_t k = 0; k < 8; ++k) flags |= load32(attributes + cells + 4 * k);
    const uint32_t flashes = flags & 0x80808080u ? ~0u : 0;
    // Groups left alone keep what they had.
    store32(flashing + 4 * row, (load32(flashing + 4 * row) & ~any) | (flashes & any));
    constexpr uint32_t drawn = kMarkDrawn * 0x01010101u;
    store32(attributeMarks + 4 * row, drawn);
    if (written == 0) continue;  // the line marks say drawn already
#pragma GCC unroll 8
    for (uint32_t l = 0; l < 8; ++l) store32(lineMarks + 32 * l + 4 * row, drawn);
  }
}

}  // namespace tmb
