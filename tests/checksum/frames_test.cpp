// The framings: the COBS paper's examples, RFC 1055's escapes, RFC 1662's
// good-FCS values over encoded frames (the FCS computed by RFC 1662
// Appendix C's bitwise code, written out here), every fault, and random and
// long malformed streams that must split without harm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "algo/checksum/frames.h"
#include "algo/crc/crc_catalogue.h"
#include "algo/crc/crc_engine.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using frames::Fault;
using frames::Framing;
using frames::Layout;
using test::bytesFromHex;
using test::hexOf;
using test::randomBytes;

// Encodes body and returns the wire bytes. A refusal by encode is recorded with EXPECT, so the
// calling test goes on with whatever out holds. The payload argument matters for Length framing,
// where it is the number written in the length field; the other framings here leave it at 0.
std::vector<std::uint8_t> encoded(const Layout& l, const std::vector<std::uint8_t>& body, std::size_t payload = 0)
{
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(frames::encode(l, body, payload, out));
    return out;
}

// Gives the bytes from..to, both ends included, so run(0x01, 0xfe) has 254 bytes.
std::vector<std::uint8_t> run(std::uint8_t from, std::uint8_t to)
{
    std::vector<std::uint8_t> v;
    // The counter is wider than a byte on purpose: with to = 0xff a std::uint8_t would wrap from
    // 255 to 0 and the loop would not end.
    for (unsigned b = from; b <= to; ++b)
        v.push_back(static_cast<std::uint8_t>(b));
    return v;
}

// Takes a by value, so the append works on a copy and calls can be nested to build a long expected
// string piece by piece.
std::vector<std::uint8_t> cat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Frames, CobsExamples)
{
    struct Case {
        std::vector<std::uint8_t> data, cobs;
    };
    // The long cases sit around the largest group. Code ff stands for 254 data bytes with no zero
    // implied after them, so 01..ff (255 bytes) needs a second group, 02 ff. With 02..ff then 00,
    // the full group cannot carry the zero, hence 01 01. With 03..ff there are only 253 bytes, so
    // code fe carries the following zero itself and 02 01 holds the last byte.
    const Case cases[] = {
        {bytesFromHex("00"), bytesFromHex("010100")},
        {bytesFromHex("0000"), bytesFromHex("01010100")},
        {bytesFromHex("11220033"), bytesFromHex("0311220233 00")},
        {bytesFromHex("11223344"), bytesFromHex("051122334400")},
        {bytesFromHex("11000000"), bytesFromHex("021101010100")},
        {run(0x01, 0xfe), cat(cat({0xff}, run(0x01, 0xfe)), {0x00})},
        {run(0x00, 0xfe), cat(cat({0x01, 0xff}, run(0x01, 0xfe)), {0x00})},
        {run(0x01, 0xff), cat(cat({0xff}, run(0x01, 0xfe)), {0x02, 0xff, 0x00})},
        {cat(run(0x02, 0xff), {0x00}), cat(cat({0xff}, run(0x02, 0xff)), {0x01, 0x01, 0x00})},
        {cat(run(0x03, 0xff), {0x00, 0x01}), cat(cat({0xfe}, run(0x03, 0xff)), {0x02, 0x01, 0x00})},
    };
    const Layout cobs{.framing = Framing::Cobs};
    for (const Case& c : cases) {
        // Both sides are compared as hex text, so a mismatch prints readable bytes.
        EXPECT_EQ(hexOf(encoded(cobs, c.data)), hexOf(c.cobs)) << hexOf(c.data);
        const auto list = frames::split(cobs, c.cobs);
        // ASSERT rather than EXPECT, because the lines below index list[0].
        ASSERT_EQ(list.size(), 1u) << hexOf(c.data);
        EXPECT_EQ(list[0].fault, Fault::None);
        EXPECT_EQ(hexOf(list[0].bytes), hexOf(c.data));
        EXPECT_EQ(list[0].offset, 0u);
        // The frame's size counts its closing 00 as well as the code bytes, so a lone frame covers
        // the whole stream.
        EXPECT_EQ(list[0].size, c.cobs.size());
    }
}

TEST(Frames, SlipAndHdlcEscapes)
{
    // RFC 1055: END (c0) as ESC ESC_END (db dc), ESC (db) as ESC ESC_ESC (db dd),
    // an END before and after the packet.
    const Layout slip{.framing = Framing::Slip}, hdlc{.framing = Framing::Hdlc};
    EXPECT_EQ(hexOf(encoded(slip, bytesFromHex("01c0db02"))), "c001dbdcdbdd02c0");
    // An empty packet still encodes to its two END bytes, although split lists no frame for such a
    // pair of delimiters.
    EXPECT_EQ(hexOf(encoded(slip, {})), "c0c0");
    // RFC 1662 4.2: 7e and 7d as 7d and the byte XOR 0x20.
    EXPECT_EQ(hexOf(encoded(hdlc, bytesFromHex("7e7d207f"))), "7e7d5e7d5d207f7e");
    // Decoding takes any byte after 7d, as RFC 1662 has control characters escaped too.
    const auto list = frames::split(hdlc, bytesFromHex("7e7d21417d5e7e"));
    ASSERT_EQ(list.size(), 1u);
    // Traced: 7d 21 gives 21 XOR 20 = 01, 41 passes unchanged, and 7d 5e gives 7e. The decoded 7e
    // is data and does not end the frame.
    EXPECT_EQ(hexOf(list[0].bytes), "01417e");
    // The offset is that of the first byte after the opening flag. The size counts raw bytes,
    // escapes and closing flag included: 7d 21 41 7d 5e 7e is 6, although only 3 bytes were
    // decoded.
    EXPECT_EQ(list[0].offset, 1u);
    EXPECT_EQ(list[0].size, 6u);
}

// RFC 1662 Appendix C.2 and C.3, bit by bit: the FCS register after the
// frame and its FCS is the good value.
std::uint32_t pppfcs(std::uint32_t fcs, std::uint32_t poly, const std::vector<std::uint8_t>& d)
{
    for (std::uint8_t b : d) {
        // The byte enters at the low end and the register shifts right, so the polynomials passed
        // in are the bit-reversed forms. There is no final XOR: the good values are those of the
        // raw register.
        fcs ^= b;
        for (int i = 0; i < 8; ++i)
            fcs = fcs & 1 ? fcs >> 1 ^ poly : fcs >> 1;
    }
    return fcs;
}

TEST(Frames, HdlcFramesWithTheirFcsGiveRfc1662sGoodValue)
{
    const Layout hdlc{.framing = Framing::Hdlc};
    const crc::CatalogueModel* fcs16 = crc::findCatalogueModel(std::string_view("CRC-16/IBM-SDLC"));
    const crc::CatalogueModel* fcs32 = crc::findCatalogueModel(std::string_view("CRC-32/ISO-HDLC"));
    ASSERT_TRUE(fcs16 && fcs32);
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        // Lengths run from 7 to 140 bytes, and the seed makes each payload repeatable.
        const std::vector<std::uint8_t> payload = randomBytes(seed * 7, seed);
        for (int bytes : {2, 4}) {
            const crc::Model& m = bytes == 2 ? fcs16->model : fcs32->model;
            std::vector<std::uint8_t> body = payload;
            // The CRC comes from the engine under test while the check below uses pppfcs, so an
            // error in one is not hidden by the same error in the other.
            const std::uint64_t v = crc::compute(m, payload.data(), payload.size());
            for (int i = 0; i < bytes; ++i)  // least significant byte first
                body.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
            const auto list = frames::split(hdlc, encoded(hdlc, body));
            ASSERT_EQ(list.size(), 1u);
            ASSERT_EQ(list[0].fault, Fault::None);
            // list[0].bytes still ends with the FCS, since split removes only flags and escapes.
            // Running the register over payload and FCS together is what gives a constant that
            // does not depend on the payload.
            if (bytes == 2)
                EXPECT_EQ(pppfcs(0xffff, 0x8408, list[0].bytes), 0xf0b8u);
            else
                EXPECT_EQ(pppfcs(0xffffffff, 0xedb88320, list[0].bytes), 0xdebb20e3u);
        }
    }
}

TEST(Frames, LengthFraming)
{
    const Layout one{.framing = Framing::Length, .start = 0xaa, .lengthBytes = 1, .checkBytes = 1};
    const Layout twoLe{.framing = Framing::Length, .start = 0x55, .lengthBytes = 2, .lengthBigEndian = false};
    // The length field is 02, not 03: it counts the payload alone, and the check byte ff follows
    // outside the count.
    EXPECT_EQ(hexOf(encoded(one, bytesFromHex("0102ff"), 2)), "aa020102ff");
    EXPECT_EQ(hexOf(encoded(twoLe, bytesFromHex("01"), 1)), "55010001");
    std::vector<std::uint8_t> out;
    // The body is 256 payload bytes plus 1 check byte, so the sizes agree with each other and the
    // refusal comes from 256 not fitting a one-byte length field.
    EXPECT_FALSE(frames::encode(one, std::vector<std::uint8_t>(257), 256, out));
    // Noise, a frame, a frame of nothing, a frame cut short.
    const auto list = frames::split(one, bytesFromHex("1234aa020102ffaa0000aa0501"));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].fault, Fault::NotStart);
    EXPECT_EQ(list[0].size, 2u);
    EXPECT_EQ(hexOf(list[1].bytes), "0102ff");
    EXPECT_EQ(list[1].offset, 2u);
    // The bytes of a Length frame leave out the start and length but keep the check byte, so a
    // frame with no payload still gives one byte.
    EXPECT_EQ(hexOf(list[2].bytes), "00");
    EXPECT_EQ(list[3].fault, Fault::ShortLength);
    EXPECT_EQ(list[3].offset, 10u);
}

TEST(Frames, BrokenFramesAreListedWithTheirFault)
{
    struct Case {
        const char* what;
        Framing framing;
        const char* stream;
        std::vector<Fault> faults;
    };
    // After a fault, reading resumes at the next delimiter. In 05112200 021100 the code 05
    // promises four bytes but the zero comes after two, and the next frame is read normally. In
    // the SLIP and HDLC streams one delimiter both closes a frame and opens the next: the 7e after
    // 7d ends the aborted frame and starts the one holding 03.
    const Case cases[] = {
        {"cobs without its zero", Framing::Cobs, "0211", {Fault::Unterminated}},
        {"cobs code past the end", Framing::Cobs, "05112200 021100", {Fault::CobsOverrun, Fault::None}},
        {"slip bad escape", Framing::Slip, "c001db41c0 02c0", {Fault::BadEscape, Fault::None}},
        {"slip escape at the end", Framing::Slip, "c001dbc0", {Fault::EscapeAtEnd}},
        {"slip unterminated", Framing::Slip, "c00102c00304", {Fault::None, Fault::Unterminated}},
        {"hdlc abort", Framing::Hdlc, "7e01027d7e037e", {Fault::EscapeAtEnd, Fault::None}},
        {"hdlc unterminated", Framing::Hdlc, "7e0102", {Fault::Unterminated}},
        {"empty frames skipped", Framing::Hdlc, "7e7e7e7e", {}},
    };
    for (const Case& c : cases) {
        const auto list = frames::split({.framing = c.framing}, bytesFromHex(c.stream));
        std::vector<Fault> got;
        for (const auto& f : list)
            got.push_back(f.fault);
        // Comparing the whole list also checks the number of frames and their order, so an extra
        // or a missing frame fails as well.
        EXPECT_EQ(got, c.faults) << c.what;
    }
    const auto bad = frames::split({.framing = Framing::Slip}, bytesFromHex("c001db41c0"));
    // badByte holds the byte that followed the escape, not the escape itself.
    EXPECT_EQ(bad[0].badByte, 0x41);
}

TEST(Frames, RandomPayloadsRoundTripAndRandomStreamsSplitSafely)
{
    const Layout layouts[] = {{.framing = Framing::Cobs},
                              {.framing = Framing::Slip},
                              {.framing = Framing::Hdlc},
                              {.framing = Framing::Length, .start = 0x7e, .lengthBytes = 2, .checkBytes = 2}};
    for (const Layout& l : layouts) {
        // Payloads full of the delimiters and escapes, up to 1000 bytes.
        std::vector<std::uint8_t> stream;
        std::vector<std::vector<std::uint8_t>> sent;
        for (std::uint32_t seed = 0; seed < 40; ++seed) {
            std::vector<std::uint8_t> p = randomBytes(1 + seed * 25, seed);
            // Every third byte is replaced. As i goes 0, 3, 6, 9, 12, i % 5 goes 0, 3, 1, 4, 2, so
            // all five special values take turns.
            for (std::size_t i = 0; i < p.size(); i += 3)
                p[i] = static_cast<std::uint8_t>(std::vector<int>{0x00, 0xc0, 0xdb, 0x7e, 0x7d}[i % 5]);
            // The last two bytes of p act as the check bytes. For the one-byte p of seed 0 the
            // subtraction wraps, but the continue below drops that round before the value is used,
            // so Length framing sends 39 frames and the others 40.
            const std::size_t payload = l.framing == Framing::Length ? p.size() - 2 : 0;
            if (l.framing == Framing::Length && p.size() < 2)
                continue;
            const auto frame = encoded(l, p, payload);
            stream.insert(stream.end(), frame.begin(), frame.end());
            sent.push_back(std::move(p));
        }
        const auto list = frames::split(l, stream);
        // The frames were joined end to end, so this also checks that the doubled delimiters
        // between neighbours add no empty frames to the list.
        ASSERT_EQ(list.size(), sent.size());
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(list[i].fault, Fault::None);
            EXPECT_EQ(hexOf(list[i].bytes), hexOf(sent[i]));
        }
        // Random streams as long as a full field: every frame lies inside the
        // stream, in order, and none is larger than its bytes there.
        for (std::uint32_t seed = 0; seed < 20; ++seed) {
            const std::vector<std::uint8_t> noise = randomBytes(20000, 1000 + seed);
            std::size_t end = 0;
            for (const auto& f : frames::split(l, noise)) {
                // Gaps between frames are allowed, as delimiters may belong to none, but overlaps
                // are not.
                EXPECT_GE(f.offset, end);
                EXPECT_LE(f.offset + f.size, noise.size());
                EXPECT_LE(f.bytes.size(), f.size);
                end = f.offset + f.size;
            }
        }
    }
}

}  // namespace
}  // namespace korvex
