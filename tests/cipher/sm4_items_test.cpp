// The "SM4" item: exact output in every mode, the checks and their order,
// and the round listing of InputE = "1".
#include "items/cipher/sm4_items.h"

#include "aes_des_support.h"
#include "sm4_annex_a.h"

namespace korvex::test {
namespace {

const char* const kModeNames[] = {"ecb", "cbc", "ctr"};

std::string header(int mode, bool encrypt)
{
    return std::string("sm4 ") + kModeNames[mode] + (encrypt ? " encrypt:\r\n" : " decrypt:\r\n");
}

const EVP_CIPHER* openssl(int mode)
{
    return mode == 0 ? EVP_sm4_ecb() : mode == 1 ? EVP_sm4_cbc() : EVP_sm4_ctr();
}

// Both sections for InputA = data in mode 0/1/2, computed with OpenSSL.
std::u16string expectedOutput(int mode, const Bytes& key, const Bytes& iv, const Bytes& data)
{
    const Bytes ivOrNone = mode == 0 ? Bytes{} : iv;
    return section(header(mode, true), evpCrypt(openssl(mode), true, key, ivOrNone, data)) +
           section(header(mode, false), evpCrypt(openssl(mode), false, key, ivOrNone, data));
}

void fill(Bench& b, const Bytes& data, const Bytes& key, std::u16string_view mode, const Bytes& iv)
{
    b.set(Field::InputA, typed(data));
    b.set(Field::InputB, typed(key));
    b.set(Field::InputC, mode);
    b.set(Field::InputD, typed(iv));
}

std::u16string modeText(int mode)
{
    return std::u16string(1, static_cast<char16_t>(u'1' + mode));
}

// The item's example values (key = data = 0123456789abcdeffedcba9876543210)
// in each mode, as the exact text a user sees; what Result held before is
// emptied away. The values were checked with the openssl command line tool;
// the ECB encryption is GB/T 32907-2016, Annex A, example 1.
TEST(Sm4Item, WorkedExampleExactText)
{
    struct Case {
        const char16_t* mode;
        const char* expected;
    } cases[] = {
        {u"1", "sm4 ecb encrypt:\r\n68 1e df 34 d2 06 96 5e 86 b3 e9 4f 53 6e 42 46 \r\n"
               "sm4 ecb decrypt:\r\n93 38 37 5e 82 ee c1 cb be f6 5e df 87 57 a6 31 \r\n"},
        {u"2", "sm4 cbc encrypt:\r\n68 11 af 7e 09 73 64 e7 86 fb 45 ce 5d 9a 60 f0 \r\n"
               "sm4 cbc decrypt:\r\n6d e4 8d c6 f4 ba f3 db bf d5 1b b8 0e fc 6b de \r\n"},
        {u"3", "sm4 ctr encrypt:\r\nf1 81 f5 19 ed 76 e1 ca 6e 25 84 d6 ab c4 c9 a4 \r\n"
               "sm4 ctr decrypt:\r\nf1 81 f5 19 ed 76 e1 ca 6e 25 84 d6 ab c4 c9 a4 \r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(u8(c.mode));
        Bench b;
        b.set(Field::Result, u"InputC输入1为ECB，2为CBC，3为CTR\r\n");
        b.set(Field::InputA, u"0123456789abcdeffedcba9876543210");
        b.set(Field::InputB, u"0123456789abcdeffedcba9876543210");
        b.set(Field::InputC, c.mode);
        b.set(Field::InputD, u"FEDCBA98765432100123456789ABCDEF");
        calcSm4(b.wb);
        EXPECT_EQ(u8(b.result()), c.expected);
    }
}

// Random keys, IVs and data in every mode against OpenSSL; pasting the
// encryption section back into InputA shows the first plaintext in the
// decryption section; in CTR both sections are equal.
TEST(Sm4Item, RandomDataAndPasteBack)
{
    std::mt19937 rng(4);
    for (int mode = 0; mode < 3; ++mode) {
        for (int trial = 0; trial < 5; ++trial) {
            SCOPED_TRACE(std::string(kModeNames[mode]) + " trial " + std::to_string(trial));
            const Bytes key = randomBytes(rng, 16);
            const Bytes iv = randomBytes(rng, 16);
            const Bytes pt = randomBytes(rng, 16 * (1 + rng() % 8));
            Bench b;
            fill(b, pt, key, modeText(mode), iv);
            calcSm4(b.wb);
            ASSERT_EQ(b.result(), expectedOutput(mode, key, iv, pt));
            const Bytes enc = evpCrypt(openssl(mode), true, key, mode == 0 ? Bytes{} : iv, pt);
            fill(b, enc, key, modeText(mode), iv);
            calcSm4(b.wb);
            const std::u16string out = b.result();
            EXPECT_EQ(out.substr(out.size() - 3 * pt.size() - 2), u16(spacedHex(pt) + "\r\n"));
            if (mode == 2) {
                EXPECT_EQ(out.substr(18, 3 * pt.size() + 2), out.substr(out.size() - 3 * pt.size() - 2));
            }
            EXPECT_EQ(b.get(Field::InputD), typed(iv)) << "the IV field is not written";
        }
    }
}

// The checks in order: data, key, mode, then the IV for CBC and CTR. A
// failed check appends its line to what Result holds and changes nothing else.
TEST(Sm4Item, ChecksAndMessages)
{
    const std::u16string block = u"00112233445566778899aabbccddeeff";
    const std::u16string key = u"0123456789abcdeffedcba9876543210";
    const std::u16string iv = u"000102030405060708090a0b0c0d0e0f";
    const std::u16string bigData(2 * 20001, u'a');  // one byte over the capacity
    struct Case {
        std::u16string data, key, mode, iv;
        const char* expected;  // nullptr: the run succeeds
    } cases[] = {
        {u"", key, u"1", iv, "InputA 数据 data: a multiple of 16 bytes, got nothing\r\n"},
        {u" \r\n ", key, u"1", iv, "InputA 数据 data: a multiple of 16 bytes, got nothing\r\n"},
        {block.substr(0, 30), key, u"1", iv, "InputA 数据 data: a multiple of 16 bytes, got 15\r\n"},
        {block + u"00", key, u"1", iv, "InputA 数据 data: a multiple of 16 bytes, got 17\r\n"},
        {block.substr(0, 31), key, u"1", iv, "InputA 数据 data: whole bytes of hex, got 31 hex digits\r\n"},
        {bigData, key, u"1", iv, "InputA 数据 data: a multiple of 16 bytes, got 20001\r\n"},
        {block, u"", u"1", iv, "InputB 密钥 key: 16 bytes, got nothing\r\n"},
        {block, key.substr(0, 30), u"1", iv, "InputB 密钥 key: 16 bytes, got 15\r\n"},
        {block, key + u"00", u"1", iv, "InputB 密钥 key: 16 bytes, got 17\r\n"},
        {block, key + key, u"1", iv, "InputB 密钥 key: 16 bytes, got 32\r\n"},
        {block, u"0", u"1", iv, "InputB 密钥 key: whole bytes of hex, got 1 hex digit\r\n"},
        {block, key, u"4", iv, "InputC 模式 mode: 1 (ECB), 2 (CBC) or 3 (CTR), got '4'\r\n"},
        {block, key, u"4", u"00",
         "InputC 模式 mode: 1 (ECB), 2 (CBC) or 3 (CTR), got '4'\r\n"},  // the mode is known before the IV is read
        {block, key, u"2", u"", "InputD IV: 16 bytes for CBC and CTR, got nothing\r\n"},
        {block, key, u"2", iv.substr(0, 30), "InputD IV: 16 bytes, got 15\r\n"},
        {block, key, u"3", iv + u"10", "InputD IV: 16 bytes, got 17\r\n"},
        {block, key, u"3", u"012", "InputD IV: whole bytes of hex, got 3 hex digits\r\n"},
        {block, key, u"1", u"", nullptr},     // ECB has no IV
        {block, key, u"1", u"012", nullptr},  // and does not read InputD
        {block, key, u"2", iv, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("data length " + std::to_string(c.data.size()) + " key [" + u8(c.key) + "] mode [" + u8(c.mode) +
                     "] iv [" + u8(c.iv) + "]");
        Bench b;
        b.set(Field::Result, u"before\r\n");
        b.set(Field::InputA, c.data);
        b.set(Field::InputB, c.key);
        b.set(Field::InputC, c.mode);
        b.set(Field::InputD, c.iv);
        const Outcome outcome = calcSm4(b.wb);
        EXPECT_EQ(outcome, c.expected ? Outcome::Failed : Outcome::Ok);
        if (c.expected) {
            EXPECT_EQ(b.result(), u"before\r\n" + u16(c.expected));
        } else {
            const int mode = c.mode[0] - u'1';
            EXPECT_EQ(b.result(),
                      expectedOutput(mode, bytesFromHex(u8(c.key)), bytesFromHex(u8(c.iv)), bytesFromHex(u8(c.data))));
        }
        EXPECT_TRUE(b.host.messages.empty());
    }
}

TEST(Sm4Item, ModeTextIsComparedExactly)
{
    const struct {
        const char16_t* mode;
        const char* got;  // as the refusal quotes it: as typed, a line end as blanks
    } cases[] = {{u"1 ", "'1 '"}, {u" 1", "' 1'"},     {u"01", "'01'"},     {u"", "nothing"}, {u"0", "'0'"},
                 {u"4", "'4'"},   {u"\r\n2", "'  2'"}, {u"3\r\n", "'3  '"}, {u"１", "'１'"},  {u"ECB", "'ECB'"}};
    for (const auto& c : cases) {
        Bench b;
        b.set(Field::InputA, u"00112233445566778899aabbccddeeff");
        b.set(Field::InputB, u"0123456789abcdeffedcba9876543210");
        b.set(Field::InputC, c.mode);
        b.set(Field::InputD, u"000102030405060708090a0b0c0d0e0f");
        EXPECT_EQ(calcSm4(b.wb), Outcome::Failed);
        EXPECT_EQ(u8(b.result()), std::string("InputC 模式 mode: 1 (ECB), 2 (CBC) or 3 (CTR), got ") + c.got + "\r\n")
            << "mode [" << u8(c.mode) << "]";
    }
}

// One standard line per bad field, the first bad field in reading order.
TEST(Sm4Item, RefusalLines)
{
    const FieldText base[] = {{Field::InputA, u"00112233445566778899aabbccddeeff"},
                              {Field::InputB, u"0123456789abcdeffedcba9876543210"},
                              {Field::InputC, u"2"},
                              {Field::InputD, u"000102030405060708090a0b0c0d0e0f"},
                              {Field::InputE, u""}};
    const RefusalCase cases[] = {
        {"data not hex", calcSm4, {{Field::InputA, u"0011x2"}}, u"InputA 数据 data: hex, got 'x' (character 5)"},
        {"key not hex",
         calcSm4,
         {{Field::InputB, u"0123456789abcdeffedcba987654321g"}},
         u"InputB 密钥 key: hex, got 'g' (character 32)"},
        {"key 8 bytes", calcSm4, {{Field::InputB, u"0123456789abcdef"}}, u"InputB 密钥 key: 16 bytes, got 8"},
        {"mode ECB by name",
         calcSm4,
         {{Field::InputC, u"ECB"}},
         u"InputC 模式 mode: 1 (ECB), 2 (CBC) or 3 (CTR), got 'ECB'"},
        {"IV not hex", calcSm4, {{Field::InputD, u"IV"}}, u"InputD IV: hex, got 'I' (character 1)"},
        {"trace 2",
         calcSm4,
         {{Field::InputE, u"2"}},
         u"InputE 列出步骤 trace: empty (no trace) or 1 (list the steps), got '2'"},
    };
    expectRefusals(base, cases);
}

std::string annexAListing()
{
    std::string s = "sm4 encrypt rounds, first block:\r\nX0 = 01234567 X1 = 89abcdef X2 = fedcba98 X3 = 76543210\r\n";
    char line[64];
    for (int i = 0; i < 32; ++i) {
        std::snprintf(line, sizeof line, "rk%d = %08x X%d = %08x\r\n", i, static_cast<unsigned>(kAnnexARoundKeys[i]),
                      i + 4, static_cast<unsigned>(kAnnexARoundOutputs[i]));
        s += line;
    }
    return s;
}

// InputE = "1" lists rk0..rk31 and X4..X35 of the first block after both
// sections: for the worked example these are the values of GB/T 32907-2016,
// Annex A. An empty InputE lists nothing; any other text is refused.
TEST(Sm4Item, RoundListingOfTheWorkedExample)
{
    Bench b;
    b.set(Field::InputA, u"0123456789ABCDEFFEDCBA9876543210 00112233445566778899aabbccddeeff");
    b.set(Field::InputB, u"0123456789abcdeffedcba9876543210");
    b.set(Field::InputC, u"1");
    b.set(Field::InputE, u"1");
    calcSm4(b.wb);
    const Bytes key = bytesFromHex("0123456789abcdeffedcba9876543210");
    const Bytes data = bytesFromHex("0123456789abcdeffedcba987654321000112233445566778899aabbccddeeff");
    const std::u16string sections = expectedOutput(0, key, {}, data);
    EXPECT_EQ(u8(b.result()), u8(sections) + annexAListing());
    EXPECT_EQ(u8(b.result()).substr(0, 18 + 48),
              "sm4 ecb encrypt:\r\n68 1e df 34 d2 06 96 5e 86 b3 e9 4f 53 6e 42 46 ");
    EXPECT_NE(b.result().find(u"rk0 = f12186f9 X4 = 27fad345\r\n"), std::u16string::npos);
    EXPECT_EQ(b.result().substr(b.result().size() - 32), u"rk31 = 9124a012 X35 = 681edf34\r\n");

    b.set(Field::InputE, u"");
    EXPECT_EQ(calcSm4(b.wb), Outcome::Ok);
    EXPECT_EQ(b.result(), sections);
    for (const char16_t* off : {u"0", u"01", u"2"}) {
        b.set(Field::Result, u"");
        b.set(Field::InputE, off);
        EXPECT_EQ(calcSm4(b.wb), Outcome::Failed);
        EXPECT_EQ(u8(b.result()),
                  "InputE 列出步骤 trace: empty (no trace) or 1 (list the steps), got '" + u8(off) + "'\r\n");
    }
}

// The listed block is the one the encryption puts through the cipher first:
// data XOR IV in CBC, the IV itself in CTR. Its last four round outputs are
// the first ciphertext block (CBC) or keystream block (CTR), reversed.
TEST(Sm4Item, RoundListingFollowsTheMode)
{
    const Bytes key = bytesFromHex("0123456789abcdeffedcba9876543210");
    const Bytes iv = bytesFromHex("0123456789abcdeffedcba9876543210");
    for (int mode : {1, 2}) {
        SCOPED_TRACE(kModeNames[mode]);
        // CBC: data = 0 makes data XOR IV the example block; CTR: the IV is.
        Bench b;
        fill(b, Bytes(32, 0), key, modeText(mode), iv);
        b.set(Field::InputE, u"1");
        calcSm4(b.wb);
        EXPECT_EQ(u8(b.result()), u8(expectedOutput(mode, key, iv, Bytes(32, 0))) + annexAListing());
    }
}

// 20000 bytes, the capacity, in each mode. The decryption section lands in
// an already over-long Result, which the output channel empties first.
TEST(Sm4Item, CapacityData)
{
    std::mt19937 rng(98);
    const Bytes data = randomBytes(rng, 20000);
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(kModeNames[mode]);
        const Bytes key = randomBytes(rng, 16);
        const Bytes iv = randomBytes(rng, 16);
        AppendRecorder host;
        Workbench wb(&host);
        wb.setField(Field::InputA, typed(data));
        wb.setField(Field::InputB, typed(key));
        wb.setField(Field::InputC, modeText(mode));
        wb.setField(Field::InputD, typed(iv));
        calcSm4(wb);
        ASSERT_EQ(host.appends.size(), 2u);
        EXPECT_TRUE(host.appends[0] + host.appends[1] ==
                    expectedOutput(mode, key, iv, data));  // no 120000-character diff
        EXPECT_EQ(wb.field(Field::Result), host.appends[1]);
    }
}

}  // namespace
}  // namespace korvex::test
