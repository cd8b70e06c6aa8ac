#!/usr/bin/env bash
# Rebuilds the ELF fixtures and the references objcopy and srec_cat give for
# them (committed, so the tests need no cross tool chain). Needs Debian's
# gcc-arm-none-eabi, binutils-arm-none-eabi and srecord.
set -euo pipefail
cd "$(dirname "$0")"
cc="arm-none-eabi-gcc -mcpu=cortex-m4 -mthumb -Os -ffreestanding -nostdlib -Wl,--build-id=none -T cortex-m.ld"
$cc -Wl,--defsym=FLASH_ORIGIN=0x08000000 -Wl,--defsym=FLASH_LENGTH=16K -o boot.elf boot.c
$cc -Wl,--defsym=FLASH_ORIGIN=0x08004000 -Wl,--defsym=FLASH_LENGTH=240K -o app.elf app.c
# The same application linked with 64 KiB pages: its first segment starts
# 0x4000 below the vector table and holds the ELF and program headers.
$cc -Wl,--defsym=FLASH_ORIGIN=0x08004000 -Wl,--defsym=FLASH_LENGTH=240K -Wl,-z,max-page-size=0x10000 \
    -o app-64k.elf app.c
# A big-endian ELF32 of the same application.
$cc -mbig-endian -Wl,--defsym=FLASH_ORIGIN=0x08004000 -Wl,--defsym=FLASH_LENGTH=240K -o app-be.elf app.c
arm-none-eabi-gcc -mcpu=cortex-m4 -mthumb -Os -c -o app.o app.c
for e in boot app app-64k app-be; do
  arm-none-eabi-objcopy -O binary $e.elf $e.objcopy.bin
  arm-none-eabi-objcopy -O ihex $e.elf $e.objcopy.hex
  arm-none-eabi-objcopy -O srec $e.elf $e.objcopy.srec
done
# An ELF64 from the host's gcc and binutils (x86-64 here), static, without a
# C library: its first PT_LOAD holds only the ELF and program headers.
gcc -Os -static -nostdlib -fno-pie -no-pie -fno-asynchronous-unwind-tables -Wl,--build-id=none -o host64.elf host64.c
objcopy -O binary host64.elf host64.objcopy.bin
objcopy -O ihex host64.elf host64.objcopy.hex
objcopy -O srec host64.elf host64.objcopy.srec
# The CRC-32 (little-endian, stored at the end) over the application area, as
# srec_cat computes it over objcopy's HEX.
srec_cat app.objcopy.hex -intel -fill 0xFF 0x08004000 0x08005FFC -crop 0x08004000 0x08005FFC \
    -crc32-l-e 0x08005FFC -o app.crc32.srec_cat.hex -intel
