#include "interrupt.h"

isr_t isr_vectors[HAL_IRQ_SOURCES];

// A source nobody claimed: stop here for good, where a debugger will find it.
void default_isr() {
    for (;;)
        hal_idle();
}

void interrupt_init() {
    for (auto& entry : isr_vectors)
        entry = default_isr;
    hal_intc_disable_all();
    hal_irq_enable();
}

void interrupt_set_isr(unsigned source, isr_t handler) {
    if (source < HAL_IRQ_SOURCES) isr_vectors[source] = handler;
}

void interrupt_enable(unsigned source, int fast) {
    hal_intc_enable(source, fast != 0);
}

void interrupt_disable(unsigned source) {
    hal_intc_disable(source);
}

void irq_handler() {
    int source = hal_intc_pending();
    if (source >= 0 && source < static_cast<int>(HAL_IRQ_SOURCES)) isr_vectors[source]();
}
