@ Vector table and reset code of the controller board (ARM926EJ-S).
@
@ The processor starts at address 0, in the NOR flash, in supervisor mode with interrupts off.
@ The reset code gives each mode in use its stack in the internal SRAM, lets the board set up its
@ clocks and SDRAM, copies .data from flash, clears .bss (the frame buffer and the resource
@ buffer with it), runs the constructors of static objects and enters the firmware's main.

    .syntax unified
    .arm

    .equ MODE_FIQ, 0x11
    .equ MODE_IRQ, 0x12
    .equ MODE_SVC, 0x13
    .equ MODE_ABT, 0x17
    .equ MODE_UND, 0x1B
    .equ NO_INTERRUPTS, 0xC0            @ I and F bits

    .section .vectors, "ax", %progbits
    .global _start
_start:
    ldr pc, reset_address
    ldr pc, undefined_address
    ldr pc, software_interrupt_address
    ldr pc, prefetch_abort_address
    ldr pc, data_abort_address
    nop                                 @ reserved vector
    ldr pc, irq_address
    ldr pc, fiq_address

reset_address:              .word reset_entry
undefined_address:          .word undefined_entry
software_interrupt_address: .word software_interrupt_entry
prefetch_abort_address:     .word prefetch_abort_entry
data_abort_address:         .word data_abort_entry
irq_address:                .word irq_entry
fiq_address:                .word fiq_entry

    .text
    .type reset_entry, %function
reset_entry:
    msr cpsr_c, #(MODE_UND | NO_INTERRUPTS)
    ldr sp, =__und_stack_top
    msr cpsr_c, #(MODE_ABT | NO_INTERRUPTS)
    ldr sp, =__abt_stack_top
    msr cpsr_c, #(MODE_FIQ | NO_INTERRUPTS)
    ldr sp, =__fiq_stack_top
    msr cpsr_c, #(MODE_IRQ | NO_INTERRUPTS)
    ldr sp, =__irq_stack_top
    msr cpsr_c, #(MODE_SVC | NO_INTERRUPTS)   @ the firmware runs in supervisor mode
    ldr sp, =__svc_stack_top

    bl board_early_init                 @ before anything in SDRAM is touched

    ldr r0, =__data_load                @ .data: its image in flash to its place in SDRAM
    ldr r1, =__data_start
    ldr r2, =__data_end
1:  cmp r1, r2
    ldrlo r3, [r0], #4
    strlo r3, [r1], #4
    blo 1b

    ldr r1, =__bss_start                @ .bss, the frame buffer and the resource buffer: zeros
    ldr r2, =__bss_end
    mov r3, #0
    mov r4, #0
    mov r5, #0
    mov r6, #0
2:  cmp r1, r2
    stmialo r1!, {r3-r6}
    blo 2b

    ldr r4, =__init_array_start         @ constructors of static objects
    ldr r5, =__init_array_end
3:  cmp r4, r5
    bhs 4f
    ldr r3, [r4], #4
    blx r3
    b 3b

4:  bl main                             @ never returns
    b .
    .size reset_entry, . - reset_entry

@ Normal interrupts: the firmware's dispatch, with the registers a call may change saved.
    .type irq_entry, %function
irq_entry:
    sub lr, lr, #4
    stmfd sp!, {r0-r3, r12, lr}
    bl board_irq
    ldmfd sp!, {r0-r3, r12, pc}^
    .size irq_entry, . - irq_entry

@ Nothing is routed to the fast interrupt, and the firmware raises no exception: each of these
@ stops where a debugger will find it, in the mode that took it.
undefined_entry:            b undefined_entry
software_interrupt_entry:   b software_interrupt_entry
prefetch_abort_entry:       b prefetch_abort_entry
data_abort_entry:           b data_abort_entry
fiq_entry:                  b fiq_entry

    .ltorg
