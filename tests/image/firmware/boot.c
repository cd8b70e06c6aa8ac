/* A minimal Cortex-M4 bootloader: checks the application's stack pointer and
   jumps to its reset handler. Built only to give the image tests a real ELF
   (vector table, .text, .rodata, .data with a load address in flash, .bss). */
#include <stdint.h>

#define APP_BASE 0x08004000u

extern uint32_t _sidata, _sdata, _edata, _sbss, _ebss, _estack;

static volatile uint32_t boot_count = 3;      /* .data: copied from flash */
static uint32_t scratch[16];                  /* .bss: zeroed */
static const char banner[] = "korvex boot 1.0"; /* .rodata */

void Reset_Handler(void);
void Default_Handler(void);

__attribute__((section(".isr_vector"), used)) const void* const vectors[16] = {
    &_estack, Reset_Handler, Default_Handler, Default_Handler, Default_Handler, Default_Handler,
    Default_Handler, 0, 0, 0, 0, Default_Handler, Default_Handler, 0, Default_Handler, Default_Handler,
};

void Default_Handler(void)
{
    for (;;) {
    }
}

void Reset_Handler(void)
{
    uint32_t *src = &_sidata, *dst = &_sdata;
    while (dst < &_edata)
        *dst++ = *src++;
    for (dst = &_sbss; dst < &_ebss;)
        *dst++ = 0;
    scratch[0] = boot_count + (uint32_t)banner[0];
    const uint32_t* app = (const uint32_t*)APP_BASE;
    if ((app[0] & 0x2FFE0000u) == 0x20000000u) {
        void (*entry)(void) = (void (*)(void))app[1];
        __asm__ volatile("msr msp, %0" : : "r"(app[0]));
        entry();
    }
    Default_Handler();
}
