// The "AES128", "AES192" and "AES256" items: exact output, the checks and
// their order, and the IV rules that differ between AES128 and the others.
#include "items/cipher/aes_items.h"

#include "aes_des_support.h"
#include "text/hex_text.h"

namespace korvex::test {
namespace {

// Runs the three AES items through a workbench and compares the text they leave in Result with
// text built from OpenSSL or written out in full. A kItems row ties an item to its key size and
// reference ciphers; expectedOutput turns such a row, a mode index and the inputs into the
// complete two-section text, and fill writes the same inputs into the fields. A successful run is
// expected to replace what Result held, a failing one to append its messages to it. Modes count 0,
// 1, 2 in the code but are typed as "1", "2", "3" in InputC.
struct ItemUnderTest {
    const char* name;
    ItemFunction run;
    int bits;
    const EVP_CIPHER* (*ecb)();
    const EVP_CIPHER* (*cbc)();
    const EVP_CIPHER* (*ctr)();
};

// The order matters: the case tables below pick an item by index, and
// PublishedVectorsThroughTheItems maps a key of 16, 24 or 32 bytes to 0, 1 or 2.
const ItemUnderTest kItems[] = {
    {"AES128", calcAes128, 128, EVP_aes_128_ecb, EVP_aes_128_cbc, EVP_aes_128_ctr},
    {"AES192", calcAes192, 192, EVP_aes_192_ecb, EVP_aes_192_cbc, EVP_aes_192_ctr},
    {"AES256", calcAes256, 256, EVP_aes_256_ecb, EVP_aes_256_cbc, EVP_aes_256_ctr},
};

const char* const kModeNames[] = {"ecb", "cbc", "ctr"};

// The result is 22 characters for each item and mode, because the key sizes have three digits, the
// mode names three letters, and the two closing words are equally long. Tests that cut Result at
// 22 rely on this. The wording must match the items' output letter for letter.
std::string header(int bits, int mode, bool encrypt)
{
    return "aes " + std::to_string(bits) + " " + kModeNames[mode] + (encrypt ? " encript:\r\n" : " decript:\r\n");
}

// What the item shows for InputA = data in mode 0/1/2, computed with OpenSSL.
std::u16string expectedOutput(const ItemUnderTest& item, int mode, const Bytes& key, const Bytes& iv, const Bytes& data)
{
    const EVP_CIPHER* c = mode == 0 ? item.ecb() : mode == 1 ? item.cbc() : item.ctr();
    const Bytes ivOrNone = mode == 0 ? Bytes{} : iv;
    const Bytes enc = evpCrypt(c, true, key, ivOrNone, data);
    const Bytes dec = evpCrypt(c, false, key, ivOrNone, data);
    return section(header(item.bits, mode, true), enc) + section(header(item.bits, mode, false), dec);
}

// Leaves Result alone, so a test can put earlier text there first or run the same bench twice.
void fill(Bench& b, const Bytes& data, const Bytes& key, std::u16string_view mode, const Bytes& iv)
{
    b.set(Field::InputA, typed(data));
    b.set(Field::InputB, typed(key));
    b.set(Field::InputC, mode);
    b.set(Field::InputD, typed(iv));
}

// SP 800-38A through the items: the encryption section is the published
// ciphertext; the decryption section is the decryption of the same InputA.
TEST(AesItems, PublishedVectorsThroughTheItems)
{
    for (const auto& r : readVectorFile("aes_vectors.txt")) {
        SCOPED_TRACE(r.at("name"));
        const Bytes key = bytesFromHex(r.at("key"));
        // ECB rows may carry no IV, yet AES192 and AES256 refuse an InputD that is not 16 bytes
        // long even in ECB. The filler's value has no effect, because expectedOutput drops the IV
        // for mode 0.
        const Bytes iv = r.has("iv") ? bytesFromHex(r.at("iv")) : Bytes(16, 0x3c);
        const Bytes pt = bytesFromHex(r.at("plaintext"));
        const Bytes ct = bytesFromHex(r.at("ciphertext"));
        const int mode = r.at("mode") == "ECB" ? 0 : r.at("mode") == "CBC" ? 1 : 2;
        const ItemUnderTest& item = kItems[key.size() == 16 ? 0 : key.size() == 24 ? 1 : 2];
        Bench b;
        b.set(Field::Result, u"earlier output\r\n");
        fill(b, pt, key, mode == 0 ? u"1" : mode == 1 ? u"2" : u"3", iv);
        item.run(b.wb);
        // Checks the start of Result against the vector file, independently of OpenSSL. Each byte
        // prints as two digits and a space, so a 64-byte ciphertext covers 22 + 3 * 64 = 214
        // characters.
        EXPECT_EQ(u8(b.result()).substr(0, header(item.bits, mode, true).size() + 3 * ct.size()),
                  header(item.bits, mode, true) + spacedHex(ct));
        EXPECT_EQ(b.result(), expectedOutput(item, mode, key, iv, pt));
        EXPECT_EQ(b.get(Field::InputD), typed(iv)) << "the IV field is not written";
    }
}

// Pasting the encryption section back into InputA shows the first plaintext
// in the decryption section (ECB and CBC); in CTR both sections are equal.
TEST(AesItems, PasteBackAndCtrSymmetry)
{
    std::mt19937 rng(7);
    for (const auto& item : kItems) {
        for (int mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE(std::string(item.name) + " " + kModeNames[mode]);
            const Bytes key = randomBytes(rng, static_cast<std::size_t>(item.bits / 8));
            const Bytes iv = randomBytes(rng, 16);
            const Bytes pt = randomBytes(rng, 48);
            const std::u16string modeText(1, static_cast<char16_t>(u'1' + mode));
            Bench b;
            fill(b, pt, key, modeText, iv);
            item.run(b.wb);
            const Bytes enc = evpCrypt(mode == 0   ? item.ecb()
                                       : mode == 1 ? item.cbc()
                                                   : item.ctr(),
                                       true, key, mode == 0 ? Bytes{} : iv, pt);
            fill(b, enc, key, modeText, iv);
            item.run(b.wb);
            const std::u16string out = b.result();
            EXPECT_EQ(out.substr(out.size() - 3 * pt.size() - 2), u16(spacedHex(pt) + "\r\n"));
            if (mode == 2) {
                const auto split = out.find(u"aes", 1);
                ASSERT_NE(split, std::u16string::npos);
                EXPECT_EQ(out.substr(22, split - 22), out.substr(split + 22));
            }
        }
    }
}

// The checks in order. AES128 looks at the IV only once the mode needs it;
// AES192 and AES256 demand 16 IV bytes before reading the mode, ECB included.
TEST(AesItems, IvChecksDifferBetweenAes128AndTheOthers)
{
    const Bytes data = bytesFromHex("00112233445566778899aabbccddeeff");
    // Rows name the item by its index in kItems. Data and key are valid in each of them, so the
    // outcome depends on mode and IV alone; the rows with both wrong show which check comes first.
    struct Case {
        int item;
        const char16_t* mode;
        const char16_t* iv;
        const char* expected;  // nullptr: the run succeeds
    } cases[] = {
        {0, u"1", u"", nullptr},
        {0, u"1", u"0102", nullptr},
        {1, u"1", u"", "return IV len err\r\n"},
        {2, u"1", u"0102", "return IV len err\r\n"},
        {1, u"1", u"000102030405060708090a0b0c0d0e0f", nullptr},
        {0, u"2", u"", "return IV len err\r\n"},
        {0, u"3", u"000102030405060708090a0b0c0d0e", "return IV len err\r\n"},
        {0, u"3", u"000102030405060708090a0b0c0d0e0f10", "return IV len err\r\n"},
        {1, u"2", u"00", "return IV len err\r\n"},
        {2, u"3", u"", "return IV len err\r\n"},
        // A wrong IV and a wrong mode: AES128 reports the mode, the others the IV.
        {0, u"4", u"00", "aes type err\r\n"},
        {1, u"4", u"00", "return IV len err\r\n"},
        {2, u"4", u"00", "return IV len err\r\n"},
        {1, u"4", u"000102030405060708090a0b0c0d0e0f", "aes type err\r\n"},
        // A parser message for InputD stays when the IV check fails...
        {1, u"1", u"012", "mod 2 not zero\r\nreturn IV len err\r\n"},
        {0, u"2", u"012", "mod 2 not zero\r\nreturn IV len err\r\n"},
    };
    for (const auto& c : cases) {
        const ItemUnderTest& item = kItems[c.item];
        SCOPED_TRACE(std::string(item.name) + " mode " + u8(c.mode) + " iv " + u8(c.iv));
        Bench b;
        b.set(Field::Result, u"before\r\n");
        b.set(Field::InputA, typed(data));
        b.set(Field::InputB, typed(Bytes(static_cast<std::size_t>(item.bits / 8), 0x11)));
        b.set(Field::InputC, c.mode);
        b.set(Field::InputD, c.iv);
        item.run(b.wb);
        if (c.expected) {
            // A failed run keeps what Result held and adds its messages behind it, in the order
            // they arose.
            EXPECT_EQ(b.result(), u"before\r\n" + u16(c.expected));
        } else {
            // A successful run puts its first header at offset 0, which shows that "before" is
            // gone. Mode 0 is enough here because the rows that expect success all type "1".
            EXPECT_EQ(b.result().substr(0, 22), u16(header(item.bits, 0, true)));
        }
    }
    // ...and in AES128 ECB it is emptied away with the rest of Result.
    Bench b;
    b.set(Field::InputA, typed(data));
    b.set(Field::InputB, typed(Bytes(16, 0x11)));
    b.set(Field::InputC, u"1");
    b.set(Field::InputD, u"012");
    calcAes128(b.wb);
    EXPECT_EQ(b.result(), expectedOutput(kItems[0], 0, Bytes(16, 0x11), {}, data));
}

// Covers padded digits, a leading zero, the numbers just outside 1 to 3, a full-width digit, a
// name and empty text. Trimming the field or reading it as a number would let " 1" or "01" through
// as ECB.
TEST(AesItems, ModeTextIsComparedExactly)
{
    for (const char16_t* mode : {u"1 ", u" 1", u"01", u"", u"0", u"4", u"\r\n2", u"3\r\n", u"１", u"ECB"}) {
        for (const auto& item : kItems) {
            Bench b;
            b.set(Field::InputA, u"00112233445566778899aabbccddeeff");
            b.set(Field::InputB, typed(Bytes(static_cast<std::size_t>(item.bits / 8), 0x22)));
            b.set(Field::InputC, mode);
            // Sixteen bytes, because AES192 and AES256 would otherwise stop at the IV before
            // looking at the mode.
            b.set(Field::InputD, u"000102030405060708090a0b0c0d0e0f");
            item.run(b.wb);
            EXPECT_EQ(b.result(), u"aes type err\r\n") << item.name << " mode [" << u8(mode) << "]";
        }
    }
}

TEST(AesItems, DataAndKeyLengthChecks)
{
    const std::u16string block = u"00112233445566778899aabbccddeeff";
    const std::u16string bigData(2 * 20001, u'a');  // one byte over the capacity
    struct Case {
        int item;
        std::u16string data;
        std::u16string key;  // empty: the item's own key length of 0x33 bytes
        const char* expected;
    } cases[] = {
        {0, u"", u"", "return len err\r\n"},
        {0, u" \r\n ", u"", "return len err\r\n"},
        {0, block.substr(0, 30), u"", "return len err\r\n"},
        {1, block + u"00", u"", "return len err\r\n"},
        {2, block.substr(0, 31), u"", "mod 2 not zero\r\nreturn len err\r\n"},
        {0, bigData, u"", "maxLen not enough\r\nreturn len err\r\n"},
        {0, block, u"000102030405060708090a0b0c0d0e", "aes_calc key len err \r\n"},
        {0, block, u"000102030405060708090a0b0c0d0e0f1011121314151617", "aes_calc key len err \r\n"},
        {1, block, u"000102030405060708090a0b0c0d0e0f", "aes_calc key len err \r\n"},
        {2, block, u"000102030405060708090a0b0c0d0e0f1011121314151617", "aes_calc key len err \r\n"},
        {2, block, u"0", "mod 2 not zero\r\naes_calc key len err \r\n"},
        {1, block, u"-", "InputB第1个字符'-'不是hex\r\naes_calc key len err \r\n"},
        // One mistyped key digit is refused, never read as another key.
        {0, block, u"2b7e151628aed2a6abf7158809cf4f3x", "InputB第32个字符'x'不是hex\r\naes_calc key len err \r\n"},
    };
    for (const auto& c : cases) {
        const ItemUnderTest& item = kItems[c.item];
        SCOPED_TRACE(std::string(item.name) + " data length " + std::to_string(c.data.size()));
        Bench b;
        b.set(Field::Result, u"before\r\n");
        b.set(Field::InputA, c.data);
        b.set(Field::InputB, c.key.empty() ? typed(Bytes(static_cast<std::size_t>(item.bits / 8), 0x33)) : c.key);
        b.set(Field::InputC, u"9");
        b.set(Field::InputD, u"");
        item.run(b.wb);
        EXPECT_EQ(b.result(), u"before\r\n" + u16(c.expected));
    }
}

// Spaces, CR LF and either case are accepted by the hex parser.
TEST(AesItems, TolerantHexInput)
{
    const Bytes key = bytesFromHex("2b7e151628aed2a6abf7158809cf4f3c");
    Bench b;
    b.set(Field::InputA, u"  6b c1 be e2 2e 40 9f 96\r\ne9 3d 7e 11 73 93 17 2A \r\n");
    b.set(Field::InputB, u"2B7E1516 28AED2A6 ABF71588 09CF4F3C");
    b.set(Field::InputC, u"1");
    calcAes128(b.wb);
    EXPECT_EQ(b.result(), expectedOutput(kItems[0], 0, key, {}, bytesFromHex("6bc1bee22e409f96e93d7e117393172a")));
}

// 20000 bytes, the capacity: every item and every mode once. The decryption
// section lands in an already over-long Result, which the output channel
// empties first.
TEST(AesItems, CapacityData)
{
    std::mt19937 rng(99);
    // 20000 bytes are 1250 whole blocks and 40000 typed digits. Each section then has 22 + 3 *
    // 20000 + 2 = 60024 characters, far over the 10000-unit limit.
    const Bytes data = randomBytes(rng, 20000);
    for (int i = 0; i < 3; ++i) {
        const auto& item = kItems[i];
        {
            // Shifts the mode against the item: AES128 runs CBC, AES192 CTR and AES256 ECB.
            const int mode = (i + 1) % 3;
            SCOPED_TRACE(std::string(item.name) + " " + kModeNames[mode]);
            const Bytes key = randomBytes(rng, static_cast<std::size_t>(item.bits / 8));
            const Bytes iv = randomBytes(rng, 16);
            // Result keeps only the second section here, so the first has to be caught by a
            // recording host as it is appended.
            AppendRecorder host;
            Workbench wb(&host);
            wb.setField(Field::InputA, typed(data));
            wb.setField(Field::InputB, typed(key));
            wb.setField(Field::InputC, std::u16string(1, static_cast<char16_t>(u'1' + mode)));
            wb.setField(Field::InputD, typed(iv));
            item.run(wb);
            const std::u16string expected = expectedOutput(item, mode, key, iv, data);
            ASSERT_EQ(host.appends.size(), 2u);
            EXPECT_TRUE(host.appends[0] + host.appends[1] == expected);  // no 80000-character diff
            EXPECT_EQ(wb.field(Field::Result), host.appends[1]);
        }
    }
}

// The worked example of each item (the values choosing the item writes), in
// each mode, as the exact text a user sees; what Result held before is
// emptied away. The values were checked with the openssl command line tool.
TEST(AesItems, WorkedExamplesExactText)
{
    // All rows share one 16-byte block and IV, so they can be checked against each other: CBC
    // decryption is the ECB decryption XORed with the IV. For AES128 the first bytes are e3 ^ 6d =
    // 8e and a6 ^ 21 = 87. In CTR both sections match because the same keystream is XORed in
    // either direction.
    struct Case {
        const char16_t* key;
        ItemFunction run;
        const char16_t* mode;
        const char* expected;
    } cases[] = {
        {u"7C0E5A92D4B16F38E2907A5C13D8B46F", calcAes128, u"1",
         "aes 128 ecb encript:\r\n40 f8 ad 9f 9b 24 0c 98 7c 44 87 48 93 48 3c 9c \r\n"
         "aes 128 ecb decript:\r\ne3 a6 56 70 04 bb ea 47 da 2c 29 a5 af 2a 9b 94 \r\n"},
        {u"7C0E5A92D4B16F38E2907A5C13D8B46F", calcAes128, u"2",
         "aes 128 cbc encript:\r\n7b 0c 31 fe 4f 4b 1e 02 0f d5 9f 5b f8 ed 69 0c \r\n"
         "aes 128 cbc decript:\r\n8e 87 a6 d8 c7 e5 7d f3 d4 a6 05 ca b2 b9 2e ea \r\n"},
        {u"7C0E5A92D4B16F38E2907A5C13D8B46F", calcAes128, u"3",
         "aes 128 ctr encript:\r\n57 02 23 28 fd 61 69 d2 6e 79 e7 2a 73 7e 7d 4d \r\n"
         "aes 128 ctr decript:\r\n57 02 23 28 fd 61 69 d2 6e 79 e7 2a 73 7e 7d 4d \r\n"},
        {u"3A7F05C9E1B82D64F09E7B3C5A1D86E24C0B9F7A3E6D5128", calcAes192, u"1",
         "aes 192 ecb encript:\r\nd8 7c 7e d2 a4 46 d2 bb ee 89 61 01 55 e4 e2 9a \r\n"
         "aes 192 ecb decript:\r\n42 32 f3 d1 0a b6 6e 5c ef 9d 31 de 3d 58 7e c2 \r\n"},
        {u"3A7F05C9E1B82D64F09E7B3C5A1D86E24C0B9F7A3E6D5128", calcAes192, u"2",
         "aes 192 cbc encript:\r\nc7 e5 72 cc 98 53 a8 31 be e4 ca 99 dc ec 7f 17 \r\n"
         "aes 192 cbc decript:\r\n2f 13 03 79 c9 e8 f9 e8 e1 17 1d b1 20 cb cb bc \r\n"},
        {u"3A7F05C9E1B82D64F09E7B3C5A1D86E24C0B9F7A3E6D5128", calcAes192, u"3",
         "aes 192 ctr encript:\r\n56 1a ca f3 a3 e8 5f 0f 82 bf 00 23 ae 90 6e 5a \r\n"
         "aes 192 ctr decript:\r\n56 1a ca f3 a3 e8 5f 0f 82 bf 00 23 ae 90 6e 5a \r\n"},
        {u"8E4D1A6C9F07B3E25D6A0C94F1B8E7237A5C0D9E2B4F6813C7E9A05D3B1F8C64", calcAes256, u"1",
         "aes 256 ecb encript:\r\n91 51 dc a0 ca 3c 22 b2 78 6d 75 28 dc 4e 6a 76 \r\n"
         "aes 256 ecb decript:\r\nb1 eb 97 2e 0c 19 fd 8c ba 01 6f 9a a3 1a b0 8e \r\n"},
        {u"8E4D1A6C9F07B3E25D6A0C94F1B8E7237A5C0D9E2B4F6813C7E9A05D3B1F8C64", calcAes256, u"2",
         "aes 256 cbc encript:\r\n46 af bf dd 5b c7 a3 2e 96 b7 7e 24 7a ff 20 69 \r\n"
         "aes 256 cbc decript:\r\ndc ca 67 86 cf 47 6a 38 b4 8b 43 f5 be 89 05 f0 \r\n"},
        {u"8E4D1A6C9F07B3E25D6A0C94F1B8E7237A5C0D9E2B4F6813C7E9A05D3B1F8C64", calcAes256, u"3",
         "aes 256 ctr encript:\r\n99 5a 9c 1c b0 62 54 18 dd 3f 8d de 95 b8 d0 5b \r\n"
         "aes 256 ctr decript:\r\n99 5a 9c 1c b0 62 54 18 dd 3f 8d de 95 b8 d0 5b \r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(u8(c.key) + " mode " + u8(c.mode));
        Bench b;
        b.set(Field::Result, u"InputC输入1为ECB，2为CBC，3为CTR\r\n");
        b.set(Field::InputA, u"A1A2A3A4A5A6A7A83132333435363738");
        b.set(Field::InputB, c.key);
        b.set(Field::InputC, c.mode);
        b.set(Field::InputD, u"6D21F0A8C35E97B40E8A2C6F1D93B57E");
        c.run(b.wb);
        EXPECT_EQ(u8(b.result()), c.expected);
    }
}

// Alternating key sizes: no run depends on the parameter set a previous one left.
TEST(AesItems, KeySizesAlternate)
{
    std::mt19937 rng(3);
    const Bytes data = randomBytes(rng, 32);
    const Bytes iv = randomBytes(rng, 16);
    for (int round = 0; round < 2; ++round) {
        // Run twice, this order covers each change between two different sizes: 2-0, 0-1, 1-2, 2-1
        // and 1-0 within a round, and 0-2 where the second round starts.
        for (int i : {2, 0, 1, 2, 1, 0}) {
            const auto& item = kItems[i];
            const Bytes key = randomBytes(rng, static_cast<std::size_t>(item.bits / 8));
            Bench b;
            fill(b, data, key, u"2", iv);
            item.run(b.wb);
            EXPECT_EQ(b.result(), expectedOutput(item, 1, key, iv, data)) << item.name;
        }
    }
}

}  // namespace
}  // namespace korvex::test
