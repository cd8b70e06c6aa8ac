/* A minimal Cortex-M4 application at 0x08004000: a vector table, some code,
   initialised data (VMA in RAM, LMA in flash), zeroed data, and a table placed
   in its own section after an alignment gap, so that the image has a hole. */
#include <stdint.h>

extern uint32_t _sidata, _sdata, _edata, _sbss, _ebss, _estack;

static volatile uint32_t ticks = 0x12345678u;
static uint32_t counters[32];

/* A calibration table at a 256-byte boundary: the bytes before it are a gap. */
__attribute__((section(".calib"), used)) const uint32_t calib[8] = {
    0xC0FFEE01u, 0xC0FFEE02u, 0xC0FFEE03u, 0xC0FFEE04u, 0xC0FFEE05u, 0xC0FFEE06u, 0xC0FFEE07u, 0xC0FFEE08u,
};

void Reset_Handler(void);
void Default_Handler(void);
void SysTick_Handler(void);

__attribute__((section(".isr_vector"), used)) const void* const vectors[16] = {
    &_estack, Reset_Handler, Default_Handler, Default_Handler, Default_Handler, Default_Handler,
    Default_Handler, 0, 0, 0, 0, Default_Handler, Default_Handler, 0, Default_Handler, SysTick_Handler,
};

void Default_Handler(void)
{
    for (;;) {
    }
}

void SysTick_Handler(void)
{
    ticks++;
    counters[ticks & 31]++;
}

void Reset_Handler(void)
{
    uint32_t *src = &_sidata, *dst = &_sdata;
    while (dst < &_edata)
        *dst++ = *src++;
    for (dst = &_sbss; dst < &_ebss;)
        *dst++ = 0;
    for (;;)
        counters[0] += calib[ticks & 7];
}
