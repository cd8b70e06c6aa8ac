// The "DES" and "3DES" items: exact output against OpenSSL's DES and DES-EDE,
// the MACs against constructions from OpenSSL's DES, the checks and their
// order, the MAC initial value rules, parity bits and K1 = K2.
#define OPENSSL_SUPPRESS_DEPRECATED  // the low-level DES calls serve as the reference
#include "items/cipher/des_items.h"

#include <openssl/des.h>

#include <cstring>

#include "des_reference.h"
#include "items/cipher/aes_items.h"

namespace korvex::test {
namespace {

// CBC-MAC: the last block of DES-CBC from the IV.
Bytes refCbcMac(const Bytes& key8, const Bytes& iv, const Bytes& data)
{
    Bytes chain = iv;
    for (std::size_t off = 0; off < data.size(); off += 8) {
        for (int i = 0; i < 8; ++i)
            chain[i] ^= data[off + i];
        chain = refDesEcb(key8, chain, true);
    }
    return chain;
}

Bytes refRetailMac(const Bytes& key16, const Bytes& iv, const Bytes& data)
{
    const Bytes k1(key16.begin(), key16.begin() + 8), k2(key16.begin() + 8, key16.end());
    return refDesEcb(k1, refDesEcb(k2, refCbcMac(k1, iv, data), false), true);
}

// The three sections the item shows, from OpenSSL. `iv` is the 8-byte MAC
// initial value in effect.
std::u16string expectedDes(const Bytes& key, const Bytes& iv, const Bytes& data)
{
    return section("des encript result:\r\n", refDesEcb(key, data, true)) +
           section("des decript result:\r\n", refDesEcb(key, data, false)) +
           section("des mac result:\r\n", refCbcMac(key, iv, data));
}

std::u16string expected3Des(const Bytes& key, const Bytes& iv, const Bytes& data)
{
    return section("des encript result:\r\n", evpCrypt(EVP_des_ede_ecb(), true, key, {}, data)) +
           section("des decript result:\r\n", evpCrypt(EVP_des_ede_ecb(), false, key, {}, data)) +
           section("des mac result:\r\n", refRetailMac(key, iv, data));
}

std::u16string run(ItemFunction item, std::u16string_view a, std::u16string_view b, std::u16string_view c,
                   std::u16string_view before = u"")
{
    Bench bench;
    bench.set(Field::Result, before);
    bench.set(Field::InputA, a);
    bench.set(Field::InputB, b);
    bench.set(Field::InputC, c);
    item(bench.wb);
    EXPECT_EQ(bench.get(Field::InputA), a) << "input fields are not written";
    return bench.result();
}

TEST(DesItems, Fips46ExampleThroughDes)
{
    EXPECT_EQ(u8(run(calcDes, u"0123456789ABCDEF", u"133457799BBCDFF1", u"", u"earlier\r\n")),
              "des encript result:\r\n85 e8 13 54 0f 0a b4 05 \r\n"
              "des decript result:\r\n" +
                  spacedHex(refDesEcb(bytesFromHex("133457799BBCDFF1"), bytesFromHex("0123456789ABCDEF"), false)) +
                  "\r\n"
                  "des mac result:\r\n85 e8 13 54 0f 0a b4 05 \r\n");
}

TEST(DesItems, RandomDataMatchesOpenSsl)
{
    std::mt19937 rng(3);
    for (int trial = 0; trial < 40; ++trial) {
        const Bytes data = randomBytes(rng, 16 * (1 + rng() % 12));
        const Bytes key8 = randomBytes(rng, 8), key16 = randomBytes(rng, 16), iv = randomBytes(rng, 8);
        SCOPED_TRACE("trial " + std::to_string(trial));
        EXPECT_EQ(run(calcDes, typed(data), typed(key8), typed(iv)), expectedDes(key8, iv, data));
        EXPECT_EQ(run(calc3Des, typed(data), typed(key16), typed(iv)), expected3Des(key16, iv, data));
    }
}

// Pasting the encryption section back into InputA shows the plaintext in the
// decryption section: both work on InputA, not on each other.
TEST(DesItems, PasteBack)
{
    const Bytes data = bytesFromHex("A1A2A3A4A5A6A7A83132333435363738");
    const Bytes key16 = bytesFromHex("7C0E5A92D4B16F38E2907A5C13D8B46F");
    const Bytes key8(key16.begin(), key16.begin() + 8);
    const std::u16string des = run(calcDes, u16(spacedHex(refDesEcb(key8, data, true))), typed(key8), u"");
    EXPECT_NE(des.find(u16("des decript result:\r\n" + spacedHex(data) + "\r\n")), std::u16string::npos);
    const std::u16string des3 =
        run(calc3Des, u16(spacedHex(evpCrypt(EVP_des_ede_ecb(), true, key16, {}, data))), typed(key16), u"");
    EXPECT_NE(des3.find(u16("des decript result:\r\n" + spacedHex(data) + "\r\n")), std::u16string::npos);
}

TEST(DesItems, ChecksInOrder)
{
    const std::u16string k8 = u"133457799BBCDFF1", k16 = u"133457799BBCDFF10123456789ABCDEF";
    const std::u16string b8 = u"0123456789ABCDEF", b16 = b8 + b8;
    struct Case {
        ItemFunction item;
        std::u16string a, b, c;
        const char* expected;
    } cases[] = {
        {calcDes, u"", k8, u"", "InputA len err\r\n"},
        {calcDes, u"01234567", k8, u"", "InputA len err\r\n"},
        {calcDes, b8 + u"00", k8, u"", "InputA len err\r\n"},
        {calcDes, b8 + u"0", k8, u"", "mod 2 not zero\r\nInputA len err\r\n"},
        {calcDes, std::u16string(2 * 20008, u'0'), k8, u"", "maxLen not enough\r\nInputA len err\r\n"},
        {calc3Des, b8, k16, u"", "InputA len err\r\n"},
        {calc3Des, b16 + b8, k16, u"", "InputA len err\r\n"},
        {calcDes, b8, u"", u"", "InputB key len err\r\n"},
        {calcDes, b8, k16, u"", "InputB key len err\r\n"},
        {calcDes, b8, k8 + u"0", u"", "mod 2 not zero\r\nInputB key len err\r\n"},
        {calc3Des, b16, k8, u"", "InputB key len err\r\n"},
        {calc3Des, b16, k16 + u"00", u"", "InputB key len err\r\n"},
        {calcDes, b8, k8, u"01020304", "InputC len err\r\n"},
        {calc3Des, b16, k16, u"0102030405060708090a", "InputC len err\r\n"},
        // The first failing check wins.
        {calc3Des, b8, u"00", u"01", "InputA len err\r\n"},
        {calcDes, b8, u"00", u"01", "InputB key len err\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(u8(c.a.substr(0, 40)) + " / " + u8(c.b) + " / " + u8(c.c));
        EXPECT_EQ(run(c.item, c.a, c.b, c.c, u"before\r\n"), u"before\r\n" + u16(c.expected));
    }
}

// 8 and 24 bytes: one and three DES blocks, accepted by "DES" only.
TEST(DesItems, DataUnits)
{
    const Bytes key8 = bytesFromHex("0123456789ABCDEF");
    for (std::size_t n : {8u, 24u}) {
        const Bytes data(n, 0x5a);
        EXPECT_EQ(run(calcDes, typed(data), typed(key8), u""), expectedDes(key8, Bytes(8, 0), data));
        EXPECT_EQ(run(calc3Des, typed(data), typed(key8) + typed(key8), u""), u"InputA len err\r\n");
    }
}

// Empty, eight zero bytes, or a longer value starting with eight zero bytes:
// the same MAC. Of a longer value only the first 8 bytes count.
TEST(DesItems, MacInitialValue)
{
    const std::u16string data = u"A1A2A3A4A5A6A7A83132333435363738", key16 = u"7C0E5A92D4B16F38E2907A5C13D8B46F";
    const std::u16string key8 = key16.substr(0, 16);
    for (ItemFunction item : {calcDes, calc3Des}) {
        const std::u16string key = item == calcDes ? key8 : key16;
        const std::u16string zero = run(item, data, key, u"");
        EXPECT_EQ(run(item, data, key, u"0000000000000000"), zero);
        EXPECT_EQ(run(item, data, key, u"00000000 00000000 FFFFFFFF FFFFFFFF"), zero);
        // A value the parser refuses leaves the zero initial value; its
        // message is emptied away with the rest of Result.
        EXPECT_EQ(run(item, data, key, u"000", u"before\r\n"), zero);
        EXPECT_EQ(run(item, data, key, u"4F2A9D06C8E1B375"),
                  run(item, data, key, u"4F2A9D06C8E1B375 0102030405060708"));
        EXPECT_NE(run(item, data, key, u"4F2A9D06C8E1B375"), zero);
    }
    EXPECT_EQ(run(calcDes, data, key8, u"4F2A9D06C8E1B375"),
              expectedDes(bytesFromHex(u8(key8)), bytesFromHex("4F2A9D06C8E1B375"), bytesFromHex(u8(data))));
}

// With one block and a zero IV, the "DES" MAC equals the encryption section.
TEST(DesItems, OneBlockZeroIvMacIsEncryption)
{
    const std::u16string out = run(calcDes, u"3132333435363738", u"E07B9C24A6D5138F", u"");
    const auto enc = out.substr(21, 24);
    EXPECT_EQ(out.substr(out.size() - 26, 24), enc);
    EXPECT_EQ(out.substr(0, 21), u"des encript result:\r\n");
}

TEST(DesItems, ParityBitsIgnored)
{
    const std::u16string data = u"A1A2A3A4A5A6A7A83132333435363738";
    const Bytes key16 = bytesFromHex("7C0E5A92D4B16F38E2907A5C13D8B46F");
    for (std::size_t i = 0; i < 16; ++i) {
        Bytes flipped = key16;
        flipped[i] ^= 1;
        EXPECT_EQ(run(calc3Des, data, typed(flipped), u"11"), run(calc3Des, data, typed(key16), u"11")) << i;
        if (i < 8) {
            EXPECT_EQ(run(calcDes, data, typed(Bytes(flipped.begin(), flipped.begin() + 8)), u""),
                      run(calcDes, data, typed(Bytes(key16.begin(), key16.begin() + 8)), u""))
                << i;
        }
    }
}

TEST(DesItems, TripleDesWithEqualKeysEqualsDes)
{
    std::mt19937 rng(12);
    for (int trial = 0; trial < 10; ++trial) {
        const Bytes data = randomBytes(rng, 16 * (1 + rng() % 8));
        const Bytes k = randomBytes(rng, 8), iv = randomBytes(rng, 8);
        EXPECT_EQ(run(calc3Des, typed(data), typed(k) + typed(k), typed(iv)),
                  run(calcDes, typed(data), typed(k), typed(iv)));
    }
}

// 20000 bytes, the capacity: all three sections; the decryption and MAC
// sections each land in an over-long Result, which the output channel
// empties first, so the MAC section is what stays.
TEST(DesItems, CapacityData)
{
    std::mt19937 rng(20000);
    const Bytes data = randomBytes(rng, 20000);
    const Bytes key16 = randomBytes(rng, 16), iv = randomBytes(rng, 8);
    const Bytes key8(key16.begin(), key16.begin() + 8);
    for (ItemFunction item : {calcDes, calc3Des}) {
        AppendRecorder host;
        Workbench wb(&host);
        wb.setField(Field::InputA, typed(data));
        wb.setField(Field::InputB, item == calcDes ? typed(key8) : typed(key16));
        wb.setField(Field::InputC, typed(iv));
        item(wb);
        ASSERT_EQ(host.appends.size(), 3u);
        // Compared as a whole (no diff of 120000 characters on failure).
        EXPECT_TRUE(host.appends[0] + host.appends[1] + host.appends[2] ==
                    (item == calcDes ? expectedDes(key8, iv, data) : expected3Des(key16, iv, data)));
        EXPECT_EQ(wb.field(Field::Result), host.appends[2]);
    }
}

// The worked examples (the values choosing the item writes) as the exact text
// a user sees; what Result held before is emptied away. Checked with
// the openssl command line tool (DES-ECB, DES-EDE-ECB, and the MACs from
// DES-CBC under K1 with D(K2), E(K1) after it for the retail MAC).
TEST(DesItems, WorkedExamplesExactText)
{
    struct Case {
        const char16_t* key;
        ItemFunction run;
        const char* expected;
    } cases[] = {
        {u"E07B9C24A6D5138F", calcDes,
         "des encript result:\r\nbe 5b 6d 1d ec 41 26 31 e0 9d 83 69 61 dc 7d 81 \r\n"
         "des decript result:\r\n32 3a a6 d6 00 49 d1 02 db 79 04 eb 0b 67 e9 e9 \r\n"
         "des mac result:\r\n8f 9e 0b ee 88 16 48 14 \r\n"},
        {u"7C0E5A92D4B16F38E2907A5C13D8B46F", calc3Des,
         "des encript result:\r\nd8 71 f8 db 05 c4 11 24 df 3e da be a9 8b 44 4d \r\n"
         "des decript result:\r\n43 e9 6f 16 20 6b 56 39 86 bd 71 53 65 3d c1 76 \r\n"
         "des mac result:\r\nd9 1f 10 a5 dd 43 72 52 \r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(u8(c.key));
        EXPECT_EQ(run(c.run, u"A1A2A3A4A5A6A7A83132333435363738", c.key, u"4F2A9D06C8E1B375", u"des，des_mac\r\n"),
                  u16(c.expected));
    }
}

// Whatever the fields hold (CJK, lone surrogates, zero code units, huge text),
// every item ends with a complete line: a message or its sections.
TEST(AesDesItems, OddFieldTextEndsInALine)
{
    const std::u16string odd[] = {
        u"中文中文中文中文中文中文中文中文中文中文中文中文中文中文中文中文",
        std::u16string{char16_t(0xd800), char16_t(0xdc00), char16_t(0xd800), u'a', u'b', u'c'},
        std::u16string(u"00") + char16_t(0) + char16_t(0) + u"112233445566778899aabbccddeeff",
        std::u16string(2 * 20000 + 2, u'f'),  // one byte over the capacity
        u"\t\v\f\u3000",
        u"+1-1 1-1+f-f+00000000000000000000000000",
    };
    const ItemFunction items[] = {calcAes128, calcAes192, calcAes256, calcDes, calc3Des};
    for (ItemFunction item : items) {
        for (const auto& text : odd) {
            for (Field f : {Field::InputA, Field::InputB, Field::InputC, Field::InputD}) {
                Bench b;
                b.set(Field::InputA, u"00112233445566778899aabbccddeeff");
                b.set(Field::InputB, item == calcDes ? u"0011223344556677" : u"00112233445566778899aabbccddeeff");
                b.set(Field::InputC, item == calcDes || item == calc3Des ? u"" : u"2");
                b.set(Field::InputD, u"000102030405060708090a0b0c0d0e0f");
                b.set(f, text);
                item(b.wb);
                ASSERT_GE(b.result().size(), 2u);
                EXPECT_EQ(b.result().substr(b.result().size() - 2), u"\r\n");
            }
        }
    }
}

}  // namespace
}  // namespace korvex::test
