// What the SM2 tests share: the test helpers under their short names, a
// field read back as bytes, and a curve taken from a vector file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "algo/sm2/sm2_curve.h"
#include "sm2/openssl_sm2.h"
#include "support/test_support.h"
#include "support/vector_file.h"
#include "workbench/workbench.h"

namespace korvex {
namespace test {

// The hex text of a field as bytes.
inline Bytes fieldBytes(const Bench& b, Field f)
{
    return bytesFromHex(u8(b.get(f)));
}

// A curve of GB/T 32918 Annex A as given in a vector file: p, a, b, n, Gx, Gy.
inline Sm2CurveBytes curveFromVectors(const VectorRecord& v)
{
    Sm2CurveBytes c{};
    auto put = [&](const char* name, std::uint8_t* out) {
        const Bytes bytes = bytesFromHex(v.at(name));
        std::copy(bytes.begin(), bytes.end(), out);
    };
    put("p", c.p);
    put("a", c.a);
    put("b", c.b);
    put("n", c.n);
    put("Gx", c.gx);
    put("Gy", c.gy);
    return c;
}

}  // namespace test

using test::Bench;
using test::Bytes;
using test::bytesFromHex;
using test::curveFromVectors;
using test::fieldBytes;
using test::hexOf;
using test::u16;
using test::u8;

}  // namespace korvex
