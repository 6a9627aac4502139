// Interrupt dispatch: one handler per source of the interrupt controller.
#pragma once

#include <cstdint>

#include "hal.h"

using isr_t = void (*)();

extern isr_t isr_vectors[HAL_IRQ_SOURCES];

void default_isr();
void interrupt_init();
void interrupt_set_isr(unsigned source, isr_t handler);
void interrupt_enable(unsigned source, int fast);
void interrupt_disable(unsigned source);
