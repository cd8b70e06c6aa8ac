// Finding the CRC parameters behind sample frames (message, CRC as sent).
//
// Method. Fix the width w, refin, refout and the byte order of the CRC on
// the wire. Write d for the received CRC with refout undone, M for the
// message as a polynomial over GF(2) (its first bit the highest coefficient,
// each byte taken bit 0 first when refin), L for its length in bytes, I for
// init and Y for xorout with refout undone. The CRC is then affine:
//
//     d = (I x^(8L) + M x^w) mod P + Y
//
// so A = M x^w + d satisfies A = I x^(8L) + Y (mod P) for every sample.
// - Two samples of equal length: I and Y cancel, so P divides A1 + A2.
// - Three samples of lengths La, Lb, Lc: Y cancels in the differences and
//   I in their cross product, so P divides
//   (Aa + Ab)(x^(8La) + x^(8Lc)) + (Aa + Ac)(x^(8La) + x^(8Lb)).
// The GCD G of all such known multiples holds P. The candidate generators
// are the divisors of G of degree exactly w with a constant term, found from
// the factors of G of degree up to w (distinct-degree factorisation, then
// equal-degree splitting). For each candidate, init and xorout follow from
// the linear system over GF(2) that the samples give (w equations a sample,
// 2w unknowns), solved by elimination; its rank says how many bits the
// samples leave open. A generator with a factor (x + 1)^k, k <= 8, has 2^k
// init/xorout pairs that agree on all data of whole bytes; those bits no
// sample can settle. Every parameter set reported is checked again with the
// bit-by-bit model over every sample.
//
// Nothing is searched by trial: the work is a few GCDs of polynomials of
// degree about 8L + w, a factorisation only when the GCD is larger than the
// width, and one small elimination per candidate generator.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "algo/crc/crc_catalogue.h"
#include "algo/crc/crc_engine.h"

namespace korvex::crc {

struct Sample {
    std::vector<std::uint8_t> message;
    std::vector<std::uint8_t> crc;  // as on the wire, 1 to 8 bytes
};

// How the CRC bytes of a sample make the CRC value.
enum class ByteOrder {
    Single,      // one byte: no order
    MostFirst,   // most significant byte first on the wire
    LeastFirst,  // least significant byte first on the wire
};

enum class Reflection { Any, In, Out, Both, None };

struct SearchConstraints {
    int width = 0;  // 0: every width from 3 to 64 that the CRC bytes allow
    std::optional<std::uint64_t> poly;
    std::optional<std::uint64_t> init;
    std::optional<std::uint64_t> xorout;
    Reflection reflection = Reflection::Any;
    std::optional<ByteOrder> byteOrder;  // none: both orders are tried
};

struct ParameterSet {
    Model model;
    const CatalogueModel* catalogued = nullptr;
};

// One generator that fits, under one width, reflection and byte order.
struct SearchHit {
    ByteOrder order = ByteOrder::Single;
    std::uint64_t poly = 0;
    Model shape;                     // width, poly, refin, refout (init and xorout 0)
    int freeBits = 0;                // init/xorout bits the samples leave open
    int equivalentBits = 0;          // of them, bits no whole-byte data can settle
    std::vector<ParameterSet> sets;  // listed parameter sets, catalogued first
    std::uint64_t totalSets = 0;     // 2^freeBits, saturated at 2^63
};

struct SearchResult {
    int minWidth = 0;  // widths tried; 0 when none could be
    int maxWidth = 0;
    // The samples give no multiple of the generator (fewer than two of one
    // length and fewer than three lengths), so no generator can be named.
    bool generatorOpen = false;
    // The known multiples leave so large a GCD that its divisors are not
    // enumerated: too few samples for their length.
    bool generatorLoose = false;
    // More candidate generators than are tried; the hits are incomplete.
    bool candidatesCapped = false;
    std::vector<SearchHit> hits;
};

// Parameter sets listed per hit when more than that many fit.
inline constexpr std::size_t kListedSetsPerHit = 16;
// Candidate generators tried per width, reflection and byte order.
inline constexpr std::size_t kMaxCandidates = 256;
// Above width + this degree the GCD is not factored.
inline constexpr int kMaxFactoredExcess = 2048;

SearchResult searchCrc(const std::vector<Sample>& samples, const SearchConstraints& constraints);

// The CRC value of CRC bytes as the given order reads them.
std::uint64_t crcValue(const std::vector<std::uint8_t>& bytes, ByteOrder order);

}  // namespace korvex::crc
