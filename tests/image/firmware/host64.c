/* A host (x86-64 or other 64-bit) program linked statically without a C
   library: an ELF64 whose image is read by its sections, with initialised
   data, zeroed data and read-only data after the code. */
static volatile unsigned long ticks = 0x1122334455667788ul;
static unsigned long counters[16];
static const unsigned char table[24] = "section view, 64-bit";

void _start(void)
{
    for (;;)
        counters[ticks++ & 15] += table[ticks % sizeof table];
}
