/* Memory map of the controller board (ARM926EJ-S).
 *
 * FLASH  parallel NOR flash on chip select 0, at address 0 after reset: vector table, code,
 *        constants and the load image of .data; the firmware runs from it in place.
 * IRAM   the system-on-chip's internal SRAM: the stacks of the processor modes in use.
 * SDRAM  external SDRAM: the frame buffer the LCD controller scans out, the resource image
 *        buffer, .bss, .data, and what is left over as the heap (at least HEAP_MIN_SIZE).
 *
 * The link fails when a region overflows or the two large buffers are not where they belong.
 */

MEMORY
{
    FLASH (rx)  : ORIGIN = 0x00000000, LENGTH = 4M
    IRAM  (rwx) : ORIGIN = 0x00300000, LENGTH = 64K
    SDRAM (rwx) : ORIGIN = 0x20000000, LENGTH = 32M
}

ENTRY(_start)

SVC_STACK_SIZE = 32K;   /* the main loop and everything it calls */
IRQ_STACK_SIZE = 4K;    /* handlers never nest */
ABT_STACK_SIZE = 256;   /* the exception stops use no more than a few words */
UND_STACK_SIZE = 256;
FIQ_STACK_SIZE = 256;
HEAP_MIN_SIZE = 1M;

FRAME_BUFFER_SIZE = 800 * 480 * 2;
RESOURCE_BUFFER_SIZE = 0xB00000;

SECTIONS
{
    .vectors :
    {
        KEEP(*(.vectors))
    } > FLASH

    .text :
    {
        *(.text .text.* .gnu.linkonce.t.*)
        *(.glue_7 .glue_7t .vfp11_veneer .v4_bx)
    } > FLASH

    .rodata :
    {
        *(.rodata .rodata.* .gnu.linkonce.r.*)
    } > FLASH

    .ARM.extab :
    {
        *(.ARM.extab* .gnu.linkonce.armextab.*)
    } > FLASH

    .ARM.exidx :
    {
        __exidx_start = .;
        *(.ARM.exidx* .gnu.linkonce.armexidx.*)
        __exidx_end = .;
    } > FLASH

    .init_array :
    {
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(SORT(.init_array.*)))
        KEEP(*(.init_array))
        __init_array_end = .;
    } > FLASH

    /* Zero-filled at reset, from __bss_start to __bss_end: the frame buffer, the resource
     * buffer, then the rest of .bss. */
    .framebuffer (NOLOAD) :
    {
        . = ALIGN(16);
        __bss_start = .;
        __frame_buffer_start = .;
        *(.bss.vram)
        . = ALIGN(16);
    } > SDRAM

    .resources (NOLOAD) :
    {
        __resource_buffer_start = .;
        *(.bss.ExtMemBuffer)
        . = ALIGN(16);
    } > SDRAM

    .bss (NOLOAD) :
    {
        *(.bss .bss.* .gnu.linkonce.b.*)
        *(COMMON)
        . = ALIGN(16);
        __bss_end = .;
    } > SDRAM

    .data :
    {
        . = ALIGN(4);
        __data_start = .;
        *(.data .data.* .gnu.linkonce.d.*)
        . = ALIGN(4);
        __data_end = .;
    } > SDRAM AT > FLASH
    __data_load = LOADADDR(.data);

    .ARM.attributes 0 : { KEEP(*(.ARM.attributes)) }
}

/* What SDRAM keeps free after .data is the heap; the stacks fill the internal SRAM from its
 * start. Neither holds data of the image, so neither is a section. */
__heap_start = ALIGN(ADDR(.data) + SIZEOF(.data), 8);
__heap_end = ORIGIN(SDRAM) + LENGTH(SDRAM);
__und_stack_top = ORIGIN(IRAM) + UND_STACK_SIZE;
__abt_stack_top = __und_stack_top + ABT_STACK_SIZE;
__fiq_stack_top = __abt_stack_top + FIQ_STACK_SIZE;
__irq_stack_top = __fiq_stack_top + IRQ_STACK_SIZE;
__svc_stack_top = __irq_stack_top + SVC_STACK_SIZE;

ASSERT(__svc_stack_top <= ORIGIN(IRAM) + LENGTH(IRAM), "the stacks do not fit in the internal SRAM")
ASSERT(SIZEOF(.framebuffer) == FRAME_BUFFER_SIZE,
       "the frame buffer (vram) is not in .framebuffer, or has another size")
ASSERT(SIZEOF(.resources) == RESOURCE_BUFFER_SIZE,
       "the resource buffer (ExtMemBuffer) is not in .resources, or has another size")
ASSERT(__heap_start + HEAP_MIN_SIZE <= __heap_end, "SDRAM is too full to leave the heap 1 MiB")
