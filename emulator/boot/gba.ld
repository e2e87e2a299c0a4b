/* Link of the cartridge image. ROM at 0x08000000 runs in place; IWRAM and
   EWRAM contents are stored in ROM and copied by the boot. The image ends with
   the intro snapshot, and the builder's data follows its last byte. */

OUTPUT_ARCH(arm)
ENTRY(_start)

MEMORY {
  rom   (rx)  : ORIGIN = 0x08000000, LENGTH = 32M
  ewram (rwx) : ORIGIN = 0x02000000, LENGTH = 256K
  iwram (rwx) : ORIGIN = 0x03000000, LENGTH = 32K
}

RENDERER_SLOT_SIZE = 1600;
IWRAM_CLEAR_END = 0x03007A80;   /* above it: the stack */
TAPE_DECK = 0x03007A00;         /* below it: the tape deck (system/memory_map.h) */
CORE_TABLE_FROM_SLOT = 0x300;   /* a core's handler slots after its flag tables */

SECTIONS {
  .header : { KEEP(*(.header)) } > rom

  .text : ALIGN(4) {
    /* The exit to Pogoshell: ARM code that runs from the RendererSlot. */
    . = ALIGN(4);
    __exit_sequence_start = .;
    KEEP(*(.exit.sequence))
    . = ALIGN(4);
    __exit_sequence_end = .;
    *(.text .text.*)
    /* The Z80 core with the page at 0xC000 paged: it runs only while a 128
       has a page there other than the one the flat view holds. */
    KEEP(*(.core.paged.text .core.paged.text.*))
    KEEP(*(.core.paged.data .core.paged.data.*))  /* its handler slots */
    *(.glue_7 .glue_7t .vfp11_veneer .v4_bx)
  } > rom

  .rodata : ALIGN(4) {
    *(.rodata .rodata.*)
    . = ALIGN(4);
  } > rom

  /* Fixed shared state, zeroed by the boot's IWRAM clear. */
  .globals 0x03000000 (NOLOAD) : {
    __globals_start = .;
    . += 256;
  } > iwram

  /* The cores that take the core slot's place (machine/paging.h), each
     linked to run where the flat core that leaves R alone begins the IWRAM
     overlay, and loaded there in its place: the paged core's copies for a
     128 that pages often, and the copies that count R for a game that has
     read or set it. Before the overlay, so that the overlay can leave the
     longest of them room. */
  .core_slot128 0x03000100 : ALIGN(4) {  /* the paged core, counting R */
    KEEP(*(.core.slot128.flags.1incdec))
    KEEP(*(.core.slot128.flags.2szp))
    . = CORE_TABLE_FROM_SLOT;  /* the handler slots, 32-byte aligned */
    *(.core.slot128.data .core.slot128.data.*)
    KEEP(*(.core.slot128.text .core.slot128.text.*))
    . = ALIGN(4);
    __core_slot128_end = .;
  } AT > rom
  __core_slot128_load = LOADADDR(.core_slot128);

  .core_slot128_r_unread 0x03000100 : ALIGN(4) {  /* the paged core, R left alone */
    KEEP(*(.core.slot128_r_unread.flags.1incdec))
    KEEP(*(.core.slot128_r_unread.flags.2szp))
    . = CORE_TABLE_FROM_SLOT;  /* the handler slots, 32-byte aligned */
    *(.core.slot128_r_unread.data .core.slot128_r_unread.data.*)
    KEEP(*(.core.slot128_r_unread.text .core.slot128_r_unread.text.*))
    . = ALIGN(4);
    __core_slot128_r_unread_end = .;
  } AT > rom
  __core_slot128_r_unread_load = LOADADDR(.core_slot128_r_unread);

  .core_flat 0x03000100 : ALIGN(4) {  /* the flat core, counting R */
    KEEP(*(.core.flat.flags.1incdec))
    KEEP(*(.core.flat.flags.2szp))
    . = CORE_TABLE_FROM_SLOT;  /* the handler slots, 32-byte aligned */
    *(.core.flat.data .core.flat.data.*)
    KEEP(*(.core.flat.text .core.flat.text.*))
    . = ALIGN(4);
    __core_flat_end = .;
  } AT > rom
  __core_flat_load = LOADADDR(.core_flat);

  /* Core overlay: speed-critical code and its data, run from IWRAM. The
     core slot comes first: the flag tables, the flat core's handler slots
     (or table) at their fixed offset from them (z80/z80_tables.h), the core,
     then room up to the longest other core's end. */
  .iwram 0x03000100 : ALIGN(4) {
    __iwram_start = .;
    __core_slot = .;
    KEEP(*(.iwram.data.z80flags.1incdec))
    KEEP(*(.iwram.data.z80flags.2szp))
    . = CORE_TABLE_FROM_SLOT;  /* the handler slots, 32-byte aligned */
    *(.iwram.data.z80dispatch)
    *(.iwram.text.z80core)
    . = ALIGN(4);
    __core_flat_r_unread_end = .;
    . = MAX(., MAX(__core_flat_end, MAX(__core_slot128_end, __core_slot128_r_unread_end)));
    __core_slot_end = .;
    *(.iwram.text .iwram.text.*)
    *(.iwram.data .iwram.data.*)
    *(.data .data.*)
    . = ALIGN(4);
    __iwram_end = .;
  } > iwram AT > rom
  __iwram_load = LOADADDR(.iwram);

  /* RendererSlot: one renderer at a time; the boot loads the normal one. */
  __renderer_slot = ALIGN(__iwram_end, 4);
  .renderer_normal __renderer_slot : {
    KEEP(*(.renderer.normal.code))  /* the entry first */
    KEEP(*(.renderer.normal .renderer.normal.*))
    . = ALIGN(4);
    __renderer_normal_end = .;
  } AT > rom
  __renderer_normal_load = LOADADDR(.renderer_normal);
  .renderer_preview __renderer_slot : {
    KEEP(*(.renderer.preview.code))
    KEEP(*(.renderer.preview .renderer.preview.*))
    . = ALIGN(4);
    __renderer_preview_end = .;
  } AT > rom
  __renderer_preview_load = LOADADDR(.renderer_preview);

  .bss (__renderer_slot + RENDERER_SLOT_SIZE) (NOLOAD) : ALIGN(4) {
    *(.bss .bss.* COMMON)
    . = ALIGN(4);
    __bss_end = .;
  } > iwram

  /* Table overlay at the bottom of EWRAM, below the Z80 address space. */
  .ewram 0x02000000 : ALIGN(4) {
    __ewram_start = .;
    *(.ewram .ewram.*)
    . = ALIGN(4);
    __ewram_end = .;
  } > ewram AT > rom
  __ewram_load = LOADADDR(.ewram);

  /* ROM 1 (the 48K ROM), then the Spectrum 128's ROM 0. */
  .spectrum_rom : ALIGN(4) { KEEP(*(.spectrum_rom)) KEEP(*(.spectrum_rom0)) } > rom

  /* Last: the intro snapshot and its fill byte end the image. */
  .intro : ALIGN(4) { KEEP(*(.intro_snapshot)) } > rom
  __image_end = LOADADDR(.intro) + SIZEOF(.intro);
  __image_length = __image_end - ORIGIN(rom);

  /DISCARD/ : { *(.ARM.exidx*) *(.ARM.extab*) *(.init) *(.fini) *(.init_array*) *(.fini_array*) *(.comment) }
}

ASSERT(__renderer_normal_end - __renderer_slot <= RENDERER_SLOT_SIZE, "normal renderer larger than the RendererSlot")
ASSERT(__renderer_preview_end - __renderer_slot <= RENDERER_SLOT_SIZE, "preview renderer larger than the RendererSlot")
ASSERT(__exit_sequence_end - __exit_sequence_start <= RENDERER_SLOT_SIZE, "exit sequence larger than the RendererSlot")
/* An image without a core (a benchmark's) has no flag tables: the checks
   below then see where they would be. */
PROVIDE(IncDecFlagsTable = __core_slot);
PROVIDE(SzpTable = IncDecFlagsTable + 0x200);
ASSERT(IncDecFlagsTable == __core_slot && SzpTable == IncDecFlagsTable + 0x200,
       "the flag tables are not where the cores in IWRAM look for them")
PROVIDE(IncDecFlagsTableSlot128 = IncDecFlagsTable);
PROVIDE(SzpTableSlot128 = SzpTable);
ASSERT(IncDecFlagsTableSlot128 == IncDecFlagsTable && SzpTableSlot128 == SzpTable,
       "the core slot's paged core carries its flag tables elsewhere")
PROVIDE(IncDecFlagsTableSlot128RUnread = IncDecFlagsTable);
PROVIDE(SzpTableSlot128RUnread = SzpTable);
ASSERT(IncDecFlagsTableSlot128RUnread == IncDecFlagsTable && SzpTableSlot128RUnread == SzpTable,
       "the core slot's paged core that leaves R alone carries its flag tables elsewhere")
PROVIDE(IncDecFlagsTableFlat = IncDecFlagsTable);
PROVIDE(SzpTableFlat = SzpTable);
ASSERT(IncDecFlagsTableFlat == IncDecFlagsTable && SzpTableFlat == SzpTable,
       "the core slot's flat core that counts R carries its flag tables elsewhere")
ASSERT(__bss_end <= TAPE_DECK, "IWRAM contents reach into the tape deck")
ASSERT(__ewram_end <= 0x02002200, "table overlay reaches into the Z80 address space")
