// One parametric CRC engine for every width from 1 to 64 bits, in the
// parameter model of the CRC catalogues (Williams, "A Painless Guide to CRC
// Error Detection Algorithms", 1993): width, poly (without its x^width term,
// most significant bit first), init (the register before the first bit, not
// reflected), refin, refout, xorout (applied after refout).
//
// Engine holds only tables built from a Model and is immutable after
// construction, so one Engine serves any number of streams at once:
//
//     const crc::Engine e(model);
//     std::uint64_t reg = e.start();
//     reg = e.update(reg, chunk1, n1);   // any split of the data,
//     reg = e.update(reg, chunk2, n2);   // any number of calls
//     std::uint64_t value = e.finish(reg);
//
// The register value between calls is internal (reflected or left-aligned,
// see crc_engine.cpp); only finish() turns it into the CRC.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvex::crc {

inline constexpr int kMinWidth = 1;
inline constexpr int kMaxWidth = 64;

struct Model {
    int width = 0;           // 1..64
    std::uint64_t poly = 0;  // x^width term implied
    std::uint64_t init = 0;
    bool refin = false;   // each input byte taken least significant bit first
    bool refout = false;  // register reflected before xorout
    std::uint64_t xorout = 0;

    friend bool operator==(const Model&, const Model&) = default;
};

// All ones in the low `width` bits (width 1..64).
constexpr std::uint64_t widthMask(int width)
{
    return width >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
}

// Bit k of the low `width` bits moved to bit width-1-k; higher bits dropped.
std::uint64_t reflect(std::uint64_t value, int width);

// True when width is 1..64 and every parameter fits the width.
bool isValid(const Model& model);

// The CRC straight from the definition, one bit at a time, no table: the
// reference every faster path is checked against. `model` must be valid.
std::uint64_t bitwiseCrc(const Model& model, const std::uint8_t* data, std::size_t n);

class Engine {
public:
    // `model` must be valid (isValid); out-of-range parameters are masked.
    explicit Engine(const Model& model);

    const Model& model() const { return model_; }

    std::uint64_t start() const { return start_; }
    // Over the bulk of the data: carry-less multiplication (folding 64 bytes
    // a step) where the processor has it, else tables, eight bytes a step.
    std::uint64_t update(std::uint64_t reg, const std::uint8_t* data, std::size_t n) const;
    std::uint64_t finish(std::uint64_t reg) const;

    std::uint64_t compute(const std::uint8_t* data, std::size_t n) const { return finish(update(start_, data, n)); }

    // Entry i of the one-byte table in the engine's register form: for refin
    // models the reflected register (low `width` bits) after eight shifts of
    // i; otherwise the register aligned to the top of 64 bits after eight
    // shifts of i << 56.
    std::uint64_t byteTableEntry(std::size_t index) const { return table_[0][index & 0xffu]; }

    // Whether update() folds with carry-less multiplication on this machine.
    bool usesCarrylessMultiply() const { return clmul_; }
    // The table path alone, whatever the machine has (for cross-checks).
    std::uint64_t updateWithTables(std::uint64_t reg, const std::uint8_t* data, std::size_t n) const;

private:
    std::uint64_t updateReflected(std::uint64_t reg, const std::uint8_t* p, std::size_t n) const;
    std::uint64_t updateNormal(std::uint64_t reg, const std::uint8_t* p, std::size_t n) const;
    std::uint64_t updateFolding(std::uint64_t reg, const std::uint8_t* p, std::size_t n) const;

    Model model_;
    std::uint64_t start_ = 0;
    // table_[k][i]: byte i followed by k zero bytes.
    std::array<std::array<std::uint64_t, 256>, 8> table_{};
    // Folding constants (see crc_engine.cpp): across 512 and 128 bits, for
    // the first and second 64-bit half of a 128-bit block.
    bool clmul_ = false;
    std::uint64_t fold512_[2] = {};
    std::uint64_t fold128_[2] = {};
};

// One-shot convenience over a temporary Engine (builds the tables each call).
std::uint64_t compute(const Model& model, const std::uint8_t* data, std::size_t n);

}  // namespace korvex::crc
