// The checksums: published values (RFC 1071's worked example, the Fletcher
// values of their definitions, Adler-32 of RFC 1950, Modbus ASCII's LRC),
// Python's zlib.adler32 and an independent Python implementation of every
// named checksum over random data, the C functions compiled and run, and the
// search over samples.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "algo/checksum/checksum.h"
#include "support/openssl_command.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using test::bytesFromHex;
using test::randomBytes;

std::vector<std::uint8_t> ascii(std::string_view s)
{
    return {s.begin(), s.end()};
}

std::uint32_t named(std::string_view name, const std::vector<std::uint8_t>& data)
{
    const checksum::Named* n = checksum::findChecksum(name);
    EXPECT_NE(n, nullptr) << name;
    return n ? checksum::compute(n->model, data) : 0;
}

TEST(Checksum, PublishedValues)
{
    struct Case {
        std::string_view name;
        std::vector<std::uint8_t> data;
        std::uint32_t value;
    };
    const Case cases[] = {
        // RFC 1071 4.1: the sum ddf2 of the words 0001 f203 f4f5 f6f7, complemented.
        {"INTERNET", bytesFromHex("0001f203f4f5f6f7"), 0x220d},
        {"WORDSUM-16/BE", bytesFromHex("0001f203f4f5f6f7"), 0xddf0},
        // Fletcher-16 over bytes, Fletcher-32 over little-endian 16-bit words
        // (the short last word padded with zero).
        {"FLETCHER-16", ascii("abcde"), 0xc8f0},
        {"FLETCHER-16", ascii("abcdef"), 0x2057},
        {"FLETCHER-16", ascii("abcdefgh"), 0x0627},
        {"FLETCHER-32/LE", ascii("abcde"), 0xf04fc729},
        {"FLETCHER-32/LE", ascii("abcdef"), 0x56502d2a},
        {"FLETCHER-32/LE", ascii("abcdefgh"), 0xebe19591},
        // RFC 1950: Adler-32 starts at 1; of nothing it is 1.
        {"ADLER-32", {}, 0x00000001},
        {"ADLER-32", ascii("Wikipedia"), 0x11e60398},
        // Modbus over serial line: the ASCII frames ":010300000001FB" and ":1103006B00037E".
        {"LRC", bytesFromHex("010300000001"), 0xfb},
        {"LRC", bytesFromHex("1103006b0003"), 0x7e},
        {"bcc", bytesFromHex("0102040880"), 0x8f},
        {" sum-8/ones ", bytesFromHex("ff01"), 0xff},
        {"SUM-32/TWOS", bytesFromHex("01"), 0xffffffff},
    };
    for (const Case& c : cases)
        EXPECT_EQ(named(c.name, c.data), c.value) << c.name << " " << test::hexOf(c.data);
    EXPECT_EQ(checksum::findChecksum("SUM-7"), nullptr);
}

// Every named checksum written again in Python, the Adler-32 from zlib.
constexpr char kPythonChecksums[] = R"PY(
import sys, zlib
def words(d, n, order):
    d = d + bytes(-len(d) % n)
    return [int.from_bytes(d[i:i+n], order) for i in range(0, len(d), n)]
def internet(d):
    s = sum(words(d, 2, 'big'))
    while s >> 16: s = (s & 0xffff) + (s >> 16)
    return ~s & 0xffff
def fletcher(ws, m):
    a = b = 0
    for w in ws:
        a = (a + w) % m; b = (b + a) % m
    return a, b
for line in sys.stdin:
    d = bytes.fromhex(line.strip())
    s = sum(d); out = []
    for w in (8, 16, 32):
        m = (1 << w) - 1
        out += [s & m, -s & m, ~s & m]
    out += [sum(words(d, 2, 'big')) & 0xffff, sum(words(d, 2, 'little')) & 0xffff,
            sum(words(d, 4, 'big')) & 0xffffffff, sum(words(d, 4, 'little')) & 0xffffffff, internet(d)]
    a, b = fletcher(d, 255); out.append(b << 8 | a)
    for order in ('little', 'big'):
        a, b = fletcher(words(d, 2, order), 65535); out.append(b << 16 | a)
    out.append(zlib.adler32(d))
    out.append(-s & 0xff)
    x = 0
    for c in d: x ^= c
    out.append(x)
    print(' '.join('%x' % v for v in out))
)PY";

TEST(Checksum, EveryNamedChecksumAgreesWithPython)
{
    test::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    std::string input, expected;
    // Lengths around the word sizes and past Adler-32's 5552-byte run; the
    // all-ones data is the worst case for its sums.
    std::vector<std::vector<std::uint8_t>> inputs;
    for (std::size_t n : {0, 1, 2, 3, 5, 7, 64, 255, 256, 5551, 5552, 5553, 20000})
        inputs.push_back(randomBytes(n, static_cast<std::uint32_t>(n + 7)));
    inputs.emplace_back(20000, 0xff);
    for (const auto& d : inputs) {
        input += test::hexOf(d) + "\n";
        std::ostringstream line;
        for (const checksum::Named& n : checksum::namedChecksums())
            line << (&n == checksum::namedChecksums().data() ? "" : " ") << std::hex << checksum::compute(n.model, d);
        expected += line.str() + "\n";
    }
    test::writeTextFile(dir.file("in.txt"), input);
    test::writeTextFile(dir.file("check.py"), kPythonChecksums);
    EXPECT_EQ(test::runTool("python3 " + dir.file("check.py") + " < " + dir.file("in.txt")), expected);
}

TEST(Checksum, TheCFunctionsComputeTheSameValues)
{
    // Each C function compiled with the C compiler and run over random data.
    int status = 0;
    test::runTool("cc --version > /dev/null 2>&1", &status);
    if (status != 0)
        GTEST_SKIP() << "no C compiler (cc) on this system";
    test::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    std::vector<checksum::Model> models;
    for (const checksum::Named& n : checksum::namedChecksums())
        models.push_back(n.model);
    models.push_back({.kind = checksum::Kind::Sum,
                      .unitBytes = 4,
                      .order = checksum::Order::Little,
                      .width = 32,
                      .init = 0x12345678,
                      .final = checksum::Final::Ones});
    models.push_back({.kind = checksum::Kind::Xor, .width = 8, .init = 0x5a, .final = checksum::Final::Ones});
    const std::vector<std::uint8_t> data = randomBytes(1001, 3);
    std::string program = "#include <stdio.h>\n";
    std::string calls, expected;
    for (std::size_t i = 0; i < models.size(); ++i) {
        std::string name(1, 'f');  // appended: GCC 12 at -O3 warns falsely on "f" + std::string
        name += std::to_string(i);
        program += checksum::cFunction(name, models[i]);
        calls += "    printf(\"%lx\\n\", (unsigned long)" + name + "(d, sizeof d));\n";
        std::ostringstream v;
        v << std::hex << checksum::compute(models[i], data) << "\n";
        expected += v.str();
    }
    program += "static const uint8_t d[] = {";
    for (std::uint8_t b : data)
        program += std::to_string(b) + ",";
    program += "};\nint main(void)\n{\n" + calls + "    return 0;\n}\n";
    test::writeTextFile(dir.file("c.c"), program);
    test::runTool("cc -std=c99 -Wall -Wextra -Werror -o " + dir.file("c") + " " + dir.file("c.c"));
    EXPECT_EQ(test::runTool(dir.file("c")), expected);
}

std::vector<checksum::Sample> samplesOf(const checksum::Model& m, std::size_t checkBytes, checksum::Order wire)
{
    std::vector<checksum::Sample> out;
    for (std::size_t n : {5, 12, 13, 40}) {
        checksum::Sample s{randomBytes(n, static_cast<std::uint32_t>(n)), {}};
        const std::uint32_t v = checksum::compute(m, s.message);
        for (std::size_t i = 0; i < checkBytes; ++i)
            s.check.push_back(
                static_cast<std::uint8_t>(v >> (8 * (wire == checksum::Order::Big ? checkBytes - 1 - i : i))));
        out.push_back(std::move(s));
    }
    return out;
}

TEST(Checksum, TheSearchFindsTheModelThatMadeTheSamples)
{
    using checksum::Final;
    using checksum::Kind;
    using checksum::Order;
    const checksum::Model cases[] = {
        {.kind = Kind::Sum, .unitBytes = 1, .width = 8, .init = 0x00, .final = Final::Twos},
        {.kind = Kind::Sum, .unitBytes = 2, .order = Order::Little, .width = 16, .init = 0x1d0f},
        {.kind = Kind::Sum, .unitBytes = 4, .order = Order::Big, .width = 32, .init = 0xdeadbeef, .final = Final::Ones},
        {.kind = Kind::Xor, .width = 8, .init = 0x55},
        {.kind = Kind::Fletcher16, .width = 16},
        {.kind = Kind::Fletcher32, .unitBytes = 2, .order = Order::Big, .width = 32},
        {.kind = Kind::Adler32, .width = 32},
        {.kind = Kind::Internet, .unitBytes = 2, .width = 16},
    };
    for (const checksum::Model& m : cases)
        for (Order wire : {Order::Big, Order::Little}) {
            const std::size_t bytes = static_cast<std::size_t>(m.width / 8);
            const auto found = checksum::search(samplesOf(m, bytes, wire));
            bool hit = false;
            for (const checksum::Match& f : found)
                hit = hit || (f.model == m && (bytes == 1 || f.wireOrder == wire));
            EXPECT_TRUE(hit) << checksum::describe(m);
        }
    // Checks of differing sizes, or of three bytes, fit no checksum.
    EXPECT_TRUE(checksum::search(std::vector<checksum::Sample>{{{1, 2}, {3}}, {{1}, {3, 4}}}).empty());
    EXPECT_TRUE(checksum::search(std::vector<checksum::Sample>{{{1, 2}, {3, 4, 5}}}).empty());
}

}  // namespace
}  // namespace korvex
