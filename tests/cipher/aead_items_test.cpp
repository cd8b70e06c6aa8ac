// The "AES_CMAC", "AES_GCM", "AES_CCM", "SM4_CMAC", "SM4_GCM" and "SM4_CCM"
// items: the published examples as the exact text a user sees, the step
// listings, every refusal line (Result kept), and a decryption whose tag
// does not match showing nothing but its refusal.
#include "items/cipher/aead_items.h"

#include <openssl/core_names.h>
#include <openssl/params.h>

#include "aes_des_support.h"

namespace korvex::test {
namespace {

using ItemFn = Outcome (*)(Workbench&);

// Finds a record by its name. The result refers into rows, so the vector must outlive it; the
// callers keep theirs in a local variable.
const VectorRecord& record(const std::vector<VectorRecord>& rows, const std::string& name)
{
    for (const auto& r : rows)
        if (r.at("name") == name)
            return r;
    // The test is already marked as failed here. The first record is returned only so that there
    // is something to refer to, which needs rows to hold at least one.
    ADD_FAILURE() << "no record " << name;
    return rows.front();
}

// Fills the fields both directions share. ivKey is a parameter because the GCM file names the
// value "iv" and the CCM file "nonce". Result, InputE and InputH are left as they are.
void fillAead(Bench& b, const VectorRecord& r, const std::string& ivKey, std::u16string_view direction,
              const std::string& data)
{
    b.set(Field::InputA, u16(data));
    b.set(Field::InputB, u16(r.at("key")));
    b.set(Field::InputC, direction);
    b.set(Field::InputD, u16(r.at(ivKey)));
    b.set(Field::InputF, u16(r.at("aad")));
    // The record holds the tag as hex, two digits a byte, so 32 digits become the text "16".
    b.set(Field::InputG, u16(std::to_string(r.at("tag").size() / 2)));
}

// Encryption of the published example, then decryption of its ciphertext
// with its tag: the exact sections.
TEST(AeadItems, PublishedExamplesBothDirectionsExactText)
{
    // The cases below keep pointers to these two vectors, and r refers into them, so both must
    // stay alive for the whole loop.
    const auto gcm = readVectorFile("gcm_sp800_38d.txt");
    const auto ccm = readVectorFile("ccm_sp800_38c.txt");
    const struct {
        ItemFn fn;
        const std::vector<VectorRecord>* rows;
        const char* name;
        const char* ivKey;
        const char* label;
    } cases[] = {
        {calcAesGcm, &gcm, "GCM test case 4", "iv", "aes-128 gcm"},
        {calcAesGcm, &gcm, "GCM test case 6", "iv", "aes-128 gcm"},
        {calcSm4Gcm, &gcm, "RFC 8998 A.1 SM4-GCM", "iv", "sm4 gcm"},
        {calcAesCcm, &ccm, "SP 800-38C example 2", "nonce", "aes-128 ccm"},
        {calcSm4Ccm, &ccm, "RFC 8998 A.2 SM4-CCM", "nonce", "sm4 ccm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VectorRecord& r = record(*c.rows, c.name);
        const Bytes ct = bytesFromHex(r.at("ciphertext")), tag = bytesFromHex(r.at("tag"));
        Bench b;
        // Old text is put in Result first; the exact comparison below then shows that a successful
        // run replaces it rather than adding to it.
        b.set(Field::Result, u"before\r\n");
        fillAead(b, r, c.ivKey, u"1", r.at("plaintext"));
        EXPECT_EQ(c.fn(b.wb), Outcome::Ok);
        EXPECT_EQ(u8(b.result()), u8(section(std::string(c.label) + " encrypt:\r\n", ct) + section("tag:\r\n", tag)));

        fillAead(b, r, c.ivKey, u"2", r.at("ciphertext"));
        // fillAead has just written the tag length again. It is cleared to show that decryption
        // needs no InputG: the length comes from the tag in InputH.
        b.set(Field::InputG, u"");
        b.set(Field::InputH, u16(r.at("tag")));
        EXPECT_EQ(c.fn(b.wb), Outcome::Ok);
        EXPECT_EQ(u8(b.result()),
                  u8(section(std::string(c.label) + " decrypt:\r\n", bytesFromHex(r.at("plaintext")))) + "tag ok\r\n");
    }
}

TEST(AeadItems, KeyLengthNamesTheAesVariant)
{
    // The three AES key sizes; 8 * keyBytes gives the 128, 192 or 256 expected in the header.
    for (const std::size_t keyBytes : {16u, 24u, 32u}) {
        Bench b;
        b.set(Field::InputA, u"00");
        b.set(Field::InputB, typed(Bytes(keyBytes, 7)));
        b.set(Field::InputC, u"1");
        b.set(Field::InputD, u"000000000000000000000000");
        ASSERT_EQ(calcAesGcm(b.wb), Outcome::Ok);
        const std::string header = "aes-" + std::to_string(8 * keyBytes) + " gcm encrypt:\r\n";
        // Only the start of Result is compared, since this test is about the variant's name and
        // has no published ciphertext for these made-up keys.
        EXPECT_EQ(u8(b.result()).substr(0, header.size()), header);
    }
}

// OpenSSL's CMAC over SM4-CBC of one block under the SM4 example key.
Bytes opensslCmacSm4()
{
    const Bytes key = bytesFromHex("0123456789abcdeffedcba9876543210");
    const Bytes m = bytesFromHex("6bc1bee22e409f96e93d7e117393172a");
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "CMAC", nullptr);
    EVP_MAC_CTX* ctx = mac ? EVP_MAC_CTX_new(mac) : nullptr;
    // A writable array, because the OSSL_PARAM constructor takes a char pointer that is not const.
    // The parameter only points at it, so it has to live until EVP_MAC_init has read it. The size
    // 0 tells OpenSSL to measure the string itself.
    char cipher[] = "SM4-CBC";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_CIPHER, cipher, 0),
                           OSSL_PARAM_construct_end()};
    Bytes out(16);
    std::size_t len = 0;
    // The chain stops at the first step that fails, so no later call runs on a context that is
    // null or was not set up.
    const bool ok = ctx && EVP_MAC_init(ctx, key.data(), key.size(), params) == 1 &&
                    EVP_MAC_update(ctx, m.data(), m.size()) == 1 && EVP_MAC_final(ctx, out.data(), &len, 16) == 1;
    // Both free functions accept null, so they run whatever happened above, and ok is checked only
    // after them.
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(mac);
    EXPECT_TRUE(ok);
    return out;
}

TEST(AeadItems, CmacExampleAndSteps)
{
    {
        // The item's example: RFC 4493, example 3.
        Bench b;
        b.set(Field::InputA, kCmacRfc4493Message);
        b.set(Field::InputB, kCmacRfc4493Key);
        ASSERT_EQ(calcAesCmac(b.wb), Outcome::Ok);
        EXPECT_EQ(u8(b.result()), "aes-128 cmac:\r\ndf a6 67 47 de 9a e6 30 30 ca 32 61 14 97 c8 27 \r\n");
    }
    const auto rows = readVectorFile("aes_cmac_rfc4493.txt");
    const VectorRecord& r = record(rows, "RFC 4493 example 1 AES-128");
    Bench b;
    // With an empty message the single block is all padding, which makes this the K2 case of CMAC.
    // InputE = 1 asks for the step listing.
    b.set(Field::InputA, u"");
    b.set(Field::InputB, u16(r.at("key")));
    b.set(Field::InputE, u"1");
    ASSERT_EQ(calcAesCmac(b.wb), Outcome::Ok);
    // The values can be checked by hand. L starts with 7d, top bit clear, so K1 is L shifted left
    // by one: fb ee d6... K1 has its top bit set, so K2 is the shifted value with 87 XORed into
    // the last byte: de becomes bc, and bc XOR 87 = 3b. The padded empty block is 80 followed by
    // zeros, so only the first byte of K2 changes: f7 XOR 80 = 77.
    EXPECT_EQ(u8(b.result()), "aes-128 cmac:\r\nbb 1d 69 29 e9 59 37 28 7f a3 7d 12 9b 75 67 46 \r\n"
                              "aes cmac steps (NIST SP 800-38B):\r\n"
                              "L = 7d f7 6b 0c 1a b8 99 b3 3e 42 f0 47 b9 1b 54 6f \r\n"
                              "K1 = fb ee d6 18 35 71 33 66 7c 85 e0 8f 72 36 a8 de \r\n"
                              "K2 = f7 dd ac 30 6a e2 66 cc f9 0b c1 1e e4 6d 51 3b \r\n"
                              "Mn*^K2 = 77 dd ac 30 6a e2 66 cc f9 0b c1 1e e4 6d 51 3b \r\n");
    // SM4-CMAC of the same message under the SM4 example key, against OpenSSL's CMAC.
    b.set(Field::InputA, u"6BC1BEE22E409F96E93D7E117393172A");
    // The key and message must stay equal to those inside opensslCmacSm4, or the two tags have
    // nothing to do with each other.
    b.set(Field::InputB, u"0123456789ABCDEFFEDCBA9876543210");
    // The same Bench is used again, so the request for steps has to be cleared; otherwise the
    // listing would follow the tag and the exact comparison would fail.
    b.set(Field::InputE, u"");
    ASSERT_EQ(calcSm4Cmac(b.wb), Outcome::Ok);
    EXPECT_EQ(u8(b.result()), "sm4 cmac:\r\n" + spacedHex(opensslCmacSm4()) + "\r\n");
}

TEST(AeadItems, GcmAndCcmStepListings)
{
    // One Bench serves both halves of this test. InputC and InputE are set once here and still
    // hold for the GCM run below.
    Bench b;
    // SP 800-38C example 1: one AAD block, one payload block.
    b.set(Field::InputA, u"20212223");
    b.set(Field::InputB, u"404142434445464748494A4B4C4D4E4F");
    b.set(Field::InputC, u"1");
    b.set(Field::InputD, u"10111213141516");
    b.set(Field::InputE, u"1");
    b.set(Field::InputF, u"0001020304050607");
    b.set(Field::InputG, u"4");
    ASSERT_EQ(calcAesCcm(b.wb), Outcome::Ok);
    const std::string ccm = u8(b.result());
    // The 7-byte nonce leaves 15 - 7 = 8 bytes for the length. The first byte of B0 is 40 for the
    // presence of AAD, plus 8 for a 4-byte tag, plus 7 for the length size less one: 4f. The
    // length 4 fills the last 8 bytes. A1 is the AAD length 00 08, the 8 AAD bytes and 6 zeros up
    // to 16.
    EXPECT_NE(ccm.find("aes ccm steps (NIST SP 800-38C):\r\nB0 = 4f 10 11 12 13 14 15 16 00 00 00 00 00 00 00 04 \r\n"
                       "A1 = 00 08 00 01 02 03 04 05 06 07 00 00 00 00 00 00 \r\nY0 = "),
              std::string::npos)
        << ccm;
    // B0, the AAD block and the payload block make three chained values, so the last is Y2. Its
    // presence is checked, not its value.
    EXPECT_NE(ccm.find("\r\nY2 = "), std::string::npos);
    // The counter blocks keep only the length size less one in their first byte, 07, then the
    // nonce and a counter. Ctr0 masks the tag and Ctr1 the one payload block.
    EXPECT_NE(ccm.find("\r\nCtr0 = 07 10 11 12 13 14 15 16 00 00 00 00 00 00 00 00 \r\n"
                       "Ctr1 = 07 10 11 12 13 14 15 16 00 00 00 00 00 00 00 01 \r\n"),
              std::string::npos);

    // GCM test case 2: H and J0 as in the GCM submission, X1 and X2 (the
    // ciphertext block and the length block), S, and T equal to the tag.
    b.set(Field::InputA, u"00000000000000000000000000000000");
    b.set(Field::InputB, u"00000000000000000000000000000000");
    b.set(Field::InputD, u"000000000000000000000000");
    // The AAD of the CCM run must go, or it would add a block to the hash and change X1, X2 and
    // the tag. Clearing InputG as well leaves the full 16-byte tag.
    b.set(Field::InputF, u"");
    b.set(Field::InputG, u"");
    ASSERT_EQ(calcAesGcm(b.wb), Outcome::Ok);
    // A 12-byte IV gives J0 directly, as the IV followed by 00 00 00 01. S repeats X2 because the
    // length block is the last one hashed. T is S masked with the encryption of J0, which is why
    // it differs from S although nothing is cut off.
    EXPECT_EQ(u8(b.result()), "aes-128 gcm encrypt:\r\n03 88 da ce 60 b6 a3 92 f3 28 c2 b9 71 b2 fe 78 \r\n"
                              "tag:\r\nab 6e 47 d4 2c ec 13 bd f5 3a 67 b2 12 57 bd df \r\n"
                              "aes gcm steps (NIST SP 800-38D):\r\n"
                              "H = 66 e9 4b d4 ef 8a 2c 3b 88 4c fa 59 ca 34 2b 2e \r\n"
                              "J0 = 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 \r\n"
                              "X1 = 5e 2e c7 46 91 70 62 88 2c 85 b0 68 53 53 de b7 \r\n"
                              "X2 = f3 8c bb 1a d6 92 23 dc c3 45 7a e5 b6 b0 f8 85 \r\n"
                              "S = f3 8c bb 1a d6 92 23 dc c3 45 7a e5 b6 b0 f8 85 \r\n"
                              "T = ab 6e 47 d4 2c ec 13 bd f5 3a 67 b2 12 57 bd df \r\n");
}

// Each bad field gives its one line after what Result held; nothing else.
TEST(AeadItems, RefusalLines)
{
    // Values every listed item accepts: 16 bytes is a key for both AES and SM4, 12 bytes suits
    // both a GCM IV and a CCM nonce, and 16 is a tag length in both modes. Each case changes one
    // field, so its line can only come from that field.
    const test::FieldText base[] = {{Field::InputA, u"00112233"},
                                    {Field::InputB, u"000102030405060708090A0B0C0D0E0F"},
                                    {Field::InputC, u"1"},
                                    {Field::InputD, u"101112131415161718191A1B"},
                                    {Field::InputG, u"16"}};
    // The limits differ by mode. A tag length of 5 is within GCM's 4 to 16 but refused by CCM,
    // which takes even lengths only. Where a value can be measured the line gives its size, an
    // empty field reads "got nothing", and text that is no number is quoted.
    const test::RefusalCase cases[] = {
        {"AES key 15",
         calcAesGcm,
         {{Field::InputB, u"000102030405060708090A0B0C0D0E"}},
         u"InputB 密钥 key: 16, 24 or 32 bytes, got 15"},
        {"AES key 20",
         calcAesCcm,
         {{Field::InputB, u"0001020304050607080900010203040506070809"}},
         u"InputB 密钥 key: 16, 24 or 32 bytes, got 20"},
        {"AES key empty", calcAesCmac, {{Field::InputB, u""}}, u"InputB 密钥 key: 16, 24 or 32 bytes, got nothing"},
        {"SM4 key 24",
         calcSm4Gcm,
         {{Field::InputB, u"000102030405060708090A0B0C0D0E0F0001020304050607"}},
         u"InputB 密钥 key: 16 bytes, got 24"},
        {"SM4 key odd",
         calcSm4Cmac,
         {{Field::InputB, u"000"}},
         u"InputB 密钥 key: whole bytes of hex, got 3 hex digits"},
        {"direction 3",
         calcAesGcm,
         {{Field::InputC, u"3"}},
         u"InputC 方向 direction: 1 (encrypt) or 2 (decrypt), got '3'"},
        {"direction empty",
         calcSm4Ccm,
         {{Field::InputC, u""}},
         u"InputC 方向 direction: 1 (encrypt) or 2 (decrypt), got nothing"},
        {"GCM IV empty", calcAesGcm, {{Field::InputD, u""}}, u"InputD IV: at least 1 byte, got nothing"},
        {"CCM nonce 6", calcAesCcm, {{Field::InputD, u"101112131415"}}, u"InputD nonce: 7 to 13 bytes, got 6"},
        {"CCM nonce 14",
         calcSm4Ccm,
         {{Field::InputD, u"101112131415161718191A1B1C1D"}},
         u"InputD nonce: 7 to 13 bytes, got 14"},
        {"GCM tag 3", calcAesGcm, {{Field::InputG, u"3"}}, u"InputG 标签长度 tag length: 4 to 16, got 3"},
        {"GCM tag 17", calcSm4Gcm, {{Field::InputG, u"17"}}, u"InputG 标签长度 tag length: 4 to 16, got 17"},
        {"GCM tag text",
         calcAesGcm,
         {{Field::InputG, u"1 6"}},
         u"InputG 标签长度 tag length: 4 to 16 (decimal or 0x hex), got '1 6'"},
        {"CCM tag 5",
         calcAesCcm,
         {{Field::InputG, u"5"}},
         u"InputG 标签长度 tag length: 4, 6, 8, 10, 12, 14 or 16, got 5"},
        {"CCM tag 18",
         calcSm4Ccm,
         {{Field::InputG, u"18"}},
         u"InputG 标签长度 tag length: 4, 6, 8, 10, 12, 14 or 16, got 18"},
        {"AAD odd",
         calcAesGcm,
         {{Field::InputF, u"ABC"}},
         u"InputF 附加数据 AAD: whole bytes of hex, got 3 hex digits"},
    };
    test::expectRefusals(base, cases);
    // Decryption: the tag of InputH.
    const struct {
        // When decrypting, the tag's own length in InputH is what gets checked, under the same
        // limits per mode: 5 bytes are refused for CCM, 3 for GCM.
        ItemFn fn;
        const char16_t* tag;
        const char* line;
    } tags[] = {
        {calcAesGcm, u"", "InputH 标签 tag: 4 to 16 bytes, got nothing\r\n"},
        {calcAesGcm, u"000102", "InputH 标签 tag: 4 to 16 bytes, got 3\r\n"},
        {calcSm4Ccm, u"0001020304", "InputH 标签 tag: 4, 6, 8, 10, 12, 14 or 16 bytes, got 5\r\n"},
    };
    for (const auto& t : tags) {
        // A new Bench for each case, so no field is carried over from the one before. InputG is
        // not set at all.
        Bench b;
        b.set(Field::InputA, u"00112233");
        b.set(Field::InputB, u"000102030405060708090A0B0C0D0E0F");
        b.set(Field::InputC, u"2");
        b.set(Field::InputD, u"101112131415161718191A1B");
        b.set(Field::InputH, t.tag);
        b.set(Field::Result, u"kept\r\n");
        EXPECT_EQ(t.fn(b.wb), Outcome::Failed);
        // A refusal is added after the old text, unlike a success, which replaces it.
        EXPECT_EQ(u8(b.result()), std::string("kept\r\n") + t.line);
    }
    // A 13-byte nonce leaves two length bytes: 65535 bytes, more than the
    // field holds, so the longest field passes; a 14-byte length field is
    // refused above as a nonce length.
    Bench b;
    b.set(Field::InputA, typed(Bytes(20000, 1)));
    b.set(Field::InputB, u"000102030405060708090A0B0C0D0E0F");
    b.set(Field::InputC, u"1");
    b.set(Field::InputD, u"101112131415161718191A1B1C");
    EXPECT_EQ(calcAesCcm(b.wb), Outcome::Ok);
}

// A wrong tag, ciphertext, nonce or AAD: one refusal line, Result otherwise
// untouched, no plaintext and no listing even when the steps were asked for.
TEST(AeadItems, MismatchShowsOnlyTheRefusal)
{
    // One set of fields works for all four items. The 18 plaintext bytes make one full block and a
    // partial one, so the mismatch is also tried on data that is not a whole number of blocks.
    for (const ItemFn fn : {calcAesGcm, calcSm4Gcm, calcAesCcm, calcSm4Ccm}) {
        Bench b;
        b.set(Field::InputA, u"000102030405060708090A0B0C0D0E0F1011");
        b.set(Field::InputB, u"000102030405060708090A0B0C0D0E0F");
        b.set(Field::InputC, u"1");
        b.set(Field::InputD, u"101112131415161718191A1B");
        b.set(Field::InputF, u"AABBCC");
        b.set(Field::InputG, u"8");
        ASSERT_EQ(fn(b.wb), Outcome::Ok);
        const std::string out = u8(b.result());
        // Each byte is printed as two digits and a space, three characters, so 18 bytes take 54.
        // The first ":\r\n" is the end of the header line.
        const std::string ct = out.substr(out.find(":\r\n") + 3, 18 * 3);
        // 8 bytes, the length asked for in InputG; the two numbers must change together.
        const std::string tag = out.substr(out.find("tag:\r\n") + 6, 8 * 3);
        const Bytes ctBytes = bytesFromHex(ct), tagBytes = bytesFromHex(tag);
        b.set(Field::InputC, u"2");
        // The steps are asked for from here on, so each refusal below also shows that the listing
        // is held back.
        b.set(Field::InputE, u"1");
        b.set(Field::InputA, typed(ctBytes));
        b.set(Field::InputH, typed(tagBytes));
        // The unchanged values must decrypt first; without this a later failure could come from
        // badly copied ciphertext or tag instead of from the change.
        ASSERT_EQ(fn(b.wb), Outcome::Ok) << "the round trip";
        // A search rather than an exact comparison, because the step listing is part of this
        // Result too.
        EXPECT_NE(u8(b.result()).find("00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 \r\ntag ok\r\n"),
                  std::string::npos);
        const struct {
            Field field;
            std::u16string value;
        } changes[] = {
            {Field::InputH, typed([&] {
                 // Flips the lowest bit of the last tag byte, so a comparison that stopped early
                 // or ignored the end of the tag would be noticed.
                 Bytes t = tagBytes;
                 t[7] ^= 1;
                 return t;
             }())},
            {Field::InputA, typed([&] {
                 Bytes c = ctBytes;
                 c[0] ^= 0x80;
                 return c;
             }())},
            {Field::InputD, u"101112131415161718191A1C"},
            {Field::InputF, u"AABBCD"},
            {Field::InputF, u""},
        };
        for (const auto& change : changes) {
            // Each change starts from a fresh copy of the good fields, so the changes do not add
            // up and each must cause the refusal alone. InputG is not copied, as decryption takes
            // the tag length from InputH.
            Bench d;
            for (Field f : {Field::InputA, Field::InputB, Field::InputC, Field::InputD, Field::InputE, Field::InputF,
                            Field::InputH})
                d.set(f, b.get(f));
            // Has to come after the copy loop, which would otherwise put the good value back.
            d.set(change.field, change.value);
            d.set(Field::Result, u"kept\r\n");
            EXPECT_EQ(fn(d.wb), Outcome::Failed);
            // The exact comparison is the point of the test: plaintext, a "tag ok" or a step line
            // would each make the text longer than this.
            EXPECT_EQ(u8(d.result()), "kept\r\ntag err: authentication failed, nothing decrypted\r\n");
        }
    }
}

}  // namespace
}  // namespace korvex::test

namespace korvex::test {
namespace {

// The example constants the rows write give the published tags.
TEST(AeadItems, ExampleConstantsGiveThePublishedTags)
{
    // The two SM4 rows share key, IV, AAD and plaintext and differ only in the item called, so
    // their different tags also show that each item runs its own mode. tagBytes is the text for
    // InputG, and tag is the expected listing with its trailing space.
    const struct {
        ItemFn fn;
        std::u16string_view key, iv, aad, plaintext, tagBytes;
        const char* tag;
    } cases[] = {
        {calcAesGcm, kGcmCase4Key, kGcmCase4Iv, kGcmCase4Aad, kGcmCase4Plaintext, u"16",
         "5b c9 4f bc 32 21 a5 db 94 fa e9 5a e7 12 1a 47 "},
        {calcAesCcm, kCcmExample3Key, kCcmExample3Nonce, kCcmExample3Aad, kCcmExample3Plaintext, u"8",
         "48 43 92 fb c1 b0 99 51 "},
        {calcSm4Gcm, kRfc8998Key, kRfc8998Iv, kRfc8998Aad, kRfc8998Plaintext, u"16",
         "83 de 35 41 e4 c2 b5 81 77 e0 65 a9 bf 7b 62 ec "},
        {calcSm4Ccm, kRfc8998Key, kRfc8998Iv, kRfc8998Aad, kRfc8998Plaintext, u"16",
         "16 84 2d 4f a1 86 f5 6a b3 32 56 97 1f a1 10 f4 "},
    };
    for (const auto& c : cases) {
        // InputE stays unset, so no step listing comes after the tag.
        Bench b;
        b.set(Field::InputA, c.plaintext);
        b.set(Field::InputB, c.key);
        b.set(Field::InputC, u"1");
        b.set(Field::InputD, c.iv);
        b.set(Field::InputF, c.aad);
        b.set(Field::InputG, c.tagBytes);
        ASSERT_EQ(c.fn(b.wb), Outcome::Ok);
        const std::string out = u8(b.result());
        // The substring runs to the end of Result, so this checks that nothing follows the tag
        // line as well as the tag itself. The ciphertext before it is not compared here.
        EXPECT_EQ(out.substr(out.find("tag:\r\n") + 6), std::string(c.tag) + "\r\n");
    }
}

}  // namespace
}  // namespace korvex::test
