/*
 * Holds the UF2 board family table with its lookups by ID and by short name, and computes the
 * running CRC used for the DFU suffix. The lookups scan the one constant table and return pointers
 * into it, so callers neither free the results nor need to copy them. The CRC part is independent
 * of the table: the caller keeps the register and passes it back in for each block, while the
 * engine behind it is built once and shared by all calls.
 */
#include "algo/image/image_container.h"

#include <algorithm>

#include "algo/crc/crc_catalogue.h"
#include "algo/crc/crc_engine.h"

namespace korvex::image {
namespace {

// The board family list as published with the format (78 entries).
constexpr Uf2Family kFamilies[] = {
    {0xA0C97B8Eu, "AT32F415", "ArteryTek AT32F415"},
    {0x16573617u, "ATMEGA32", "Microchip (Atmel) ATmega32"},
    {0x7B3EF230u, "BK7231N", "Beken 7231N"},
    {0x675A40B0u, "BK7231U", "Beken 7231U/7231T"},
    {0x6A82CC42u, "BK7251", "Beken 7251/7252"},
    {0xDE1270B7u, "BL602", "Boufallo 602"},
    {0x699B62ECu, "CH32V", "WCH CH32V2xx and CH32V3xx"},
    {0x4F6ACE52u, "CSK4", "LISTENAI CSK300x/400x"},
    {0x6E7348A8u, "CSK6", "LISTENAI CSK60xx"},
    {0x1C5F21B0u, "ESP32", "ESP32"},
    {0x2B88D29Cu, "ESP32C2", "ESP32-C2"},
    {0xD42BA06Cu, "ESP32C3", "ESP32-C3"},
    {0xF71C0343u, "ESP32C5", "ESP32-C5"},
    {0x540DDF62u, "ESP32C6", "ESP32-C6"},
    {0x77D850C4u, "ESP32C61", "ESP32-C61"},
    {0x332726F6u, "ESP32H2", "ESP32-H2"},
    {0xB6DD00AFu, "ESP32H21", "ESP32-H21"},
    {0x9E0BAA8Au, "ESP32H4", "ESP32-H4"},
    {0x3D308E94u, "ESP32P4", "ESP32-P4"},
    {0xBFDD4EEEu, "ESP32S2", "ESP32-S2"},
    {0xC47E5767u, "ESP32S3", "ESP32-S3"},
    {0x3101F7C1u, "ESP32S31", "ESP32-S31"},
    {0x7EAB61EDu, "ESP8266", "ESP8266"},
    {0x5A18069Bu, "FX2", "Cypress FX2"},
    {0x31D228C6u, "GD32F350", "GD32F350"},
    {0x9AF03E33u, "GD32VF103", "GigaDevice GD32VF103"},
    {0x7F83E793u, "KL32L2", "NXP KL32L2x"},
    {0x2ABC77ECu, "LPC55", "NXP LPC55xx"},
    {0x11DE784Au, "M0SENSE", "M0SENSE BL702"},
    {0x4B684D71u, "MaixPlay-U4", "Sipeed MaixPlay-U4(BL618)"},
    {0xD63F8632u, "MAX32650", "Analog Devices MAX32650/1/2"},
    {0xF0C30D71u, "MAX32666", "Analog Devices MAX32665/6"},
    {0x7410520Au, "MAX32690", "Analog Devices MAX32690"},
    {0x91D3FD18u, "MAX78002", "Analog Devices MAX78002"},
    {0x4FB2D5BDu, "MIMXRT10XX", "NXP i.MX RT10XX"},
    {0x1B57745Fu, "NRF52", "Nordic NRF52"},
    {0x820D9A5Fu, "NRF52820", "Nordic NRF52820_xxAA"},
    {0x72721D4Eu, "NRF52832xxAA", "Nordic NRF52832xxAA"},
    {0x6F752678u, "NRF52832xxAB", "Nordic NRF52832xxAB"},
    {0x621E937Au, "NRF52833", "Nordic NRF52833"},
    {0xADA52840u, "NRF52840", "Nordic NRF52840"},
    {0x7D7A66EFu, "PY32F071-UVK5-V3", "Quansheng UV-K5 V3 amateur radio based on Puya Semiconductor PY32F071"},
    {0x7BE8976Du, "RA4M1", "Renesas RA4M1"},
    {0xE48BFF56u, "RP2040", "Raspberry Pi RP2040"},
    {0xE48BFF5Bu, "RP2350_ARM_NS", "Raspberry Pi RP2350, Non-secure Arm image"},
    {0xE48BFF59u, "RP2350_ARM_S", "Raspberry Pi RP2350, Secure Arm image"},
    {0xE48BFF5Au, "RP2350_RISCV", "Raspberry Pi RP2350, RISC-V image"},
    {0xE48BFF57u, "RP2XXX_ABSOLUTE", "Raspberry Pi Microcontrollers: Absolute (unpartitioned) download"},
    {0xE48BFF58u, "RP2XXX_DATA", "Raspberry Pi Microcontrollers: Data partition download"},
    {0x9FFFD543u, "RTL8710A", "Realtek Ameba1 RTL8710A"},
    {0x22E0D6FCu, "RTL8710B", "Realtek AmebaZ RTL8710B"},
    {0xE08F7564u, "RTL8720C", "Realtek AmebaZ2 RTL8720C"},
    {0x3379CFE2u, "RTL8720D", "Realtek AmebaD RTL8720D"},
    {0x9517422Fu, "RZA1LU", "Renesas RZ/A1LU (R7S7210xx)"},
    {0x68ED2B88u, "SAMD21", "Microchip (Atmel) SAMD21"},
    {0x55114460u, "SAMD51", "Microchip (Atmel) SAMD51"},
    {0x1851780Au, "SAML21", "Microchip (Atmel) SAML21"},
    {0x647824B6u, "STM32F0", "ST STM32F0xx"},
    {0x5EE21072u, "STM32F1", "ST STM32F103"},
    {0x5D1A0A2Eu, "STM32F2", "ST STM32F2xx"},
    {0x6B846188u, "STM32F3", "ST STM32F3xx"},
    {0x57755A57u, "STM32F4", "ST STM32F4xx"},
    {0x6D0922FAu, "STM32F407", "ST STM32F407"},
    {0x8FB060FEu, "STM32F407VG", "ST STM32F407VG"},
    {0x06D1097Bu, "STM32F411xC", "ST STM32F411xC"},
    {0x2DC309C5u, "STM32F411xE", "ST STM32F411xE"},
    {0x53B80F00u, "STM32F7", "ST STM32F7xx"},
    {0x300F5633u, "STM32G0", "ST STM32G0xx"},
    {0x4C71240Au, "STM32G4", "ST STM32G4xx"},
    {0x4E8F1C5Du, "STM32H5", "ST STM32H5xx"},
    {0x6DB66082u, "STM32H7", "ST STM32H7xx"},
    {0x202E3A91u, "STM32L0", "ST STM32L0xx"},
    {0x1E1F432Du, "STM32L1", "ST STM32L1xx"},
    {0x00FF6919u, "STM32L4", "ST STM32L4xx"},
    {0x04240BDFu, "STM32L5", "ST STM32L5xx"},
    {0x70D16653u, "STM32WB", "ST STM32WBxx"},
    {0x21460FF0u, "STM32WL", "ST STM32WLxx"},
    {0x51E903A8u, "XR809", "Xradiotech 809"},
};

// A plain range test, since std::tolower depends on the locale and is undefined for negative char
// values.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// The span views the static table itself, so it stays valid for the whole run of the program.
std::span<const Uf2Family> uf2Families()
{
    return kFamilies;
}

// Returns the first match, so a second entry with the same ID would never be found. An unknown ID
// gives nullptr, which callers have to expect from any file naming a newer board.
const Uf2Family* uf2FamilyById(std::uint32_t id)
{
    for (const Uf2Family& f : kFamilies)
        if (f.id == id)
            return &f;
    return nullptr;
}

// Compares the short name only, never the chip text: "stm32f407" finds its entry, "ST STM32F407"
// does not. Punctuation counts, so "RP2350-ARM-S" does not match "RP2350_ARM_S".
const Uf2Family* uf2FamilyByName(std::string_view name)
{
    for (const Uf2Family& f : kFamilies) {
        const std::string_view n = f.name;
        // The sizes must be compared first: this form of std::equal takes no end for `name` and
        // would read past a shorter one. It also rules out prefixes, so "nrf52" finds NRF52 and
        // not NRF52832xxAA.
        if (n.size() == name.size() &&
            std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) { return lower(a) == lower(b); }))
            return &f;
    }
    return nullptr;
}

// Feeding a file in several blocks gives the same result as one call, provided each call gets the
// register the last one returned. From kDfuCrcStart, the ASCII digits "123456789" give 0x340BC6D9,
// the bitwise inverse of the common CRC-32's 0xCBF43926.
std::uint32_t dfuCrcUpdate(std::uint32_t reg, const std::uint8_t* data, std::size_t n)
{
    // Built on the first call; C++ makes that initialisation thread-safe. The lookup result is
    // dereferenced directly, so this model has to stay in the catalogue under a name the lookup
    // accepts.
    static const crc::Engine engine(crc::findCatalogueModel("CRC-32/JAMCRC")->model);
    return static_cast<std::uint32_t>(engine.update(reg, data, n));
}

}  // namespace korvex::image
