// The "ChaCha20_Poly1305" item: RFC 8439 2.8.2 as the exact text a user sees
// (both directions and the listing), every Wycheproof case through the
// item, OpenSSL's EVP_chacha20_poly1305 on random inputs up to the longest
// field, the refusal lines, and a tag that does not match showing nothing
// but its refusal.
#include <openssl/evp.h>

#include "aes_des_support.h"
#include "items/cipher/aead_items.h"

namespace korvex::test {
namespace {

// OpenSSL's seal: ciphertext || tag.
Bytes opensslChaChaPolySeal(const Bytes& key, const Bytes& nonce, const Bytes& aad, const Bytes& msg)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // Room for the ciphertext, as long as the message, and the 16-byte tag after it.
    Bytes out(msg.size() + 16);
    int n = 0;
    // data() of an empty vector may be null, so an empty AAD or message is passed as a pointer to
    // this byte with length 0, and the byte is not read.
    const std::uint8_t none = 0;
    // The && chain keeps OpenSSL's required order and stops at the first failure: key and nonce,
    // AAD (marked by a null output), message, final, and only then the tag. A null ctx stops it
    // before the first call.
    const bool ok =
        ctx && EVP_EncryptInit_ex(ctx, EVP_chacha20_poly1305(), nullptr, key.data(), nonce.data()) == 1 &&
        EVP_EncryptUpdate(ctx, nullptr, &n, aad.empty() ? &none : aad.data(), static_cast<int>(aad.size())) == 1 &&
        EVP_EncryptUpdate(ctx, out.data(), &n, msg.empty() ? &none : msg.data(), static_cast<int>(msg.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx, out.data() + msg.size(), &n) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, 16, out.data() + msg.size()) == 1;
    // Reached on success and failure alike; freeing a null context does nothing.
    EVP_CIPHER_CTX_free(ctx);
    // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
    // Bytes.
    EXPECT_TRUE(ok) << "OpenSSL ChaCha20-Poly1305 failed";
    return out;
}

// Sets the six boxes a run needs, with direction 1 to encrypt and 2 to decrypt. InputE, which asks
// for the steps, and Result are left as they were, so a test that wants a listing or an earlier
// result sets them itself.
void fill(Bench& b, std::u16string_view data, std::u16string_view key, std::u16string_view direction,
          std::u16string_view nonce, std::u16string_view aad, std::u16string_view tag)
{
    b.set(Field::InputA, data);
    b.set(Field::InputB, key);
    b.set(Field::InputC, direction);
    b.set(Field::InputD, nonce);
    b.set(Field::InputF, aad);
    b.set(Field::InputH, tag);
}

// Written as the item prints it, in lower case with a space after every byte, the last included,
// so it can be joined into the expected text. bytesFromHex reads the same string back to 114
// bytes.
const char kRfc8439Ciphertext[] =
    "d3 1a 8d 34 64 8e 60 db 7b 86 af bc 53 ef 7e c2 a4 ad ed 51 29 6e 08 fe a9 e2 b5 a7 36 ee 62 d6 3d be a4 5e 8c a9 "
    "67 12 82 fa fb 69 da 92 72 8b 1a 71 de 0a 9e 06 0b 29 05 d6 a5 b6 7e cd 3b 36 92 dd bd 7f 2d 77 8b 8c 98 03 ae e3 "
    "28 09 1b 58 fa b3 24 e4 fa d6 75 94 55 85 80 8b 48 31 d7 bc 3f f4 de f0 8e 4b 7a 9d e5 76 d2 65 86 ce c6 4b 61 "
    "16 ";

// RFC 8439, 2.8.2: the item's example, its ciphertext and tag; decrypted
// again with that tag; and the listing, whose last accumulator plus s is
// the tag (2.5).
TEST(ChaChaPolyItem, Rfc8439ExampleBothDirectionsAndListing)
{
    Bench b;
    // Text from before the run: the exact comparisons below show that a successful run replaces
    // it, while a refusal keeps it and adds a line.
    b.set(Field::Result, u"before\r\n");
    fill(b, kChaChaRfc8439Plaintext, kChaChaRfc8439Key, u"1", kChaChaRfc8439Nonce, kChaChaRfc8439Aad, u"");
    ASSERT_EQ(calcChaCha20Poly1305(b.wb), Outcome::Ok);
    const std::string encrypted = std::string("chacha20-poly1305 encrypt:\r\n") + kRfc8439Ciphertext +
                                  "\r\ntag:\r\n1a e1 0b 59 4f 09 e2 6a 7e 90 2e cb d0 60 06 91 \r\n";
    EXPECT_EQ(u8(b.result()), encrypted);

    const Bytes ct = bytesFromHex(kRfc8439Ciphertext);
    // The printed tag was spaced and in lower case; here it is typed in upper case without spaces,
    // and must be read as the same bytes.
    fill(b, typed(ct), kChaChaRfc8439Key, u"2", kChaChaRfc8439Nonce, kChaChaRfc8439Aad,
         u"1AE10B594F09E26A7E902ECBD0600691");
    ASSERT_EQ(calcChaCha20Poly1305(b.wb), Outcome::Ok);
    EXPECT_EQ(b.result(),
              section("chacha20-poly1305 decrypt:\r\n", bytesFromHex(u8(kChaChaRfc8439Plaintext))) + u"tag ok\r\n");

    fill(b, kChaChaRfc8439Plaintext, kChaChaRfc8439Key, u"1", kChaChaRfc8439Nonce, kChaChaRfc8439Aad, u"");
    // Set after fill, which doesn't touch InputE. The listing is added after the normal answer, so
    // the expected text begins with encrypted unchanged.
    b.set(Field::InputE, u"1");
    ASSERT_EQ(calcChaCha20Poly1305(b.wb), Outcome::Ok);
    // The one-time key of 2.8.2, the padded AAD block, eight of ciphertext
    // and the lengths 12 and 114, each followed by h as a number.
    EXPECT_EQ(u8(b.result()),
              encrypted +
                  "chacha20-poly1305 steps (RFC 8439):\r\n"
                  "Poly1305 key = 7b ac 2b 25 2d b4 47 af 09 b6 7a 55 a4 e9 55 84 0a e1 d6 73 10 75 d9 eb 2a 93 75 78 "
                  "3e d5 53 ff \r\n"
                  "Block1 = 50 51 52 53 c0 c1 c2 c3 c4 c5 c6 c7 00 00 00 00 \r\n"
                  "Acc1 = 01bb22680babc3dcdc0a0c9a383695c4a3\r\n"
                  "Block2 = d3 1a 8d 34 64 8e 60 db 7b 86 af bc 53 ef 7e c2 \r\n"
                  "Acc2 = 02c28892718bbf4b439094be1a6c562472\r\n"
                  "Block3 = a4 ad ed 51 29 6e 08 fe a9 e2 b5 a7 36 ee 62 d6 \r\n"
                  "Acc3 = 00eac8e912bae4da39e51785abd7d75a22\r\n"
                  "Block4 = 3d be a4 5e 8c a9 67 12 82 fa fb 69 da 92 72 8b \r\n"
                  "Acc4 = 02e436ba90aad02f9f26f5ba1fb88aa27e\r\n"
                  "Block5 = 1a 71 de 0a 9e 06 0b 29 05 d6 a5 b6 7e cd 3b 36 \r\n"
                  "Acc5 = 031f99048e9c70cca600087c406d08158b\r\n"
                  "Block6 = 92 dd bd 7f 2d 77 8b 8c 98 03 ae e3 28 09 1b 58 \r\n"
                  "Acc6 = 0354f953520211257e35c6d4defa90b0be\r\n"
                  "Block7 = fa b3 24 e4 fa d6 75 94 55 85 80 8b 48 31 d7 bc \r\n"
                  "Acc7 = 024a6f87100374b108dc05c7e15ec3bdfd\r\n"
                  "Block8 = 3f f4 de f0 8e 4b 7a 9d e5 76 d2 65 86 ce c6 4b \r\n"
                  "Acc8 = 00c3349da19703f736bc0fd003f69230ec\r\n"
                  "Block9 = 61 16 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \r\n"
                  "Acc9 = 03a0ca8e12eb289ffe3e49c4533704051d\r\n"
                  "Block10 = 0c 00 00 00 00 00 00 00 72 00 00 00 00 00 00 00 \r\n"
                  "Acc10 = 0191b28b9252b8fd537f08943ee5350010\r\n");
    // Acc10 + s mod 2^128, s the key's second half, is the tag.
    const Bytes acc = bytesFromHex("91b28b9252b8fd537f08943ee5350010");
    // The last 16 bytes of the Poly1305 key in the listing. They form a little-endian number,
    // while acc is written with its highest byte first; the leading 01 of Acc10 is already left
    // out of acc, as it lies above 2^128.
    const Bytes s = bytesFromHex("0ae1d6731075d9eb2a9375783ed553ff");
    Bytes sum(16);
    unsigned carry = 0;
    // Adds from the lowest byte up, reading acc backwards and s forwards. The first step is 10 +
    // 0a = 1a, the first tag byte; the third is 35 + d6 = 10b, which stores 0b and carries 1 into
    // e5 + 73 + 1 = 159, storing 59. The carry left after byte 15 is dropped, which is the
    // reduction modulo 2^128.
    for (int i = 0; i < 16; ++i) {
        carry += acc[15 - i] + s[i];
        sum[i] = static_cast<std::uint8_t>(carry);
        carry >>= 8;
    }
    EXPECT_EQ(hexOf(sum), "1ae10b594f09e26a7e902ecbd0600691");
}

// Every Wycheproof case with the item's nonce and tag lengths: a valid one
// decrypts to its message (and encrypts to its ciphertext and tag), an
// invalid one gives the one refusal line.
TEST(ChaChaPolyItem, EveryWycheproofCaseThroughTheItem)
{
    // Counted because rows can be skipped below: the checks at the end show that at least one case
    // of each kind did run.
    int decrypted = 0, refused = 0;
    for (const auto& r : readVectorFile("chacha20_poly1305_wycheproof.txt")) {
        SCOPED_TRACE(r.where() + " " + r.at("name"));
        const Bytes nonce = bytesFromHex(r.at("nonce")), tag = bytesFromHex(r.at("tag"));
        const Bytes ct = bytesFromHex(r.at("ct")), msg = bytesFromHex(r.at("msg"));
        // The item takes exactly these nonce and tag lengths and at most 20000 bytes of data.
        // Other rows would get a field refusal, not the authentication line expected here.
        if (nonce.size() != 12 || tag.size() != 16 || ct.size() > 20000)
            continue;
        const bool valid = r.at("result") == "valid";
        Bench b;
        // Shows both outcomes: a refusal must keep this text and add its line, a success must
        // replace it.
        b.set(Field::Result, u"kept\r\n");
        fill(b, typed(ct), u16(r.at("key")), u"2", u16(r.at("nonce")), u16(r.at("aad")), u16(r.at("tag")));
        if (!valid) {
            EXPECT_EQ(calcChaCha20Poly1305(b.wb), Outcome::Failed);
            EXPECT_EQ(u8(b.result()), "kept\r\ntag err: authentication failed, nothing decrypted\r\n");
            ++refused;
            continue;
        }
        ASSERT_EQ(calcChaCha20Poly1305(b.wb), Outcome::Ok);
        EXPECT_EQ(b.result(), section("chacha20-poly1305 decrypt:\r\n", msg) + u"tag ok\r\n");
        // Only the data and the direction change. Key, nonce and AAD stay from the decryption, and
        // so does the tag box, which is still filled while encrypting; the tag in the answer must
        // match the row all the same.
        b.set(Field::InputA, typed(msg));
        b.set(Field::InputC, u"1");
        ASSERT_EQ(calcChaCha20Poly1305(b.wb), Outcome::Ok);
        EXPECT_EQ(b.result(), section("chacha20-poly1305 encrypt:\r\n", ct) + section("tag:\r\n", tag));
        ++decrypted;
    }
    EXPECT_GT(decrypted, 0);
    EXPECT_GT(refused, 0);
}

// Random keys, nonces, AAD and data against OpenSSL, up to the 20000 bytes
// the data box holds: the whole answer arrives in one piece, however long.
TEST(ChaChaPolyItem, MatchesOpenSslOnRandomInputs)
{
    std::mt19937 rng(8439);
    // Lengths on and next to the 16-byte Poly1305 block and the 64-byte ChaCha20 block, then the
    // empty message and the longest one the item takes.
    for (const std::size_t n : {0u, 1u, 15u, 16u, 17u, 63u, 64u, 65u, 255u, 3000u, 20000u}) {
        SCOPED_TRACE(n);
        const Bytes key = randomBytes(rng, 32), nonce = randomBytes(rng, 12);
        // The AAD length varies with n: none at n = 0, 26 bytes at 63 and 20 bytes at 20000.
        const Bytes aad = randomBytes(rng, n % 37), msg = randomBytes(rng, n);
        const Bytes sealed = opensslChaChaPolySeal(key, nonce, aad, msg);
        // The first n bytes of the sealed buffer are the ciphertext and the last 16 the tag; for n
        // = 0 the ciphertext is empty and the tag is the whole buffer.
        const Bytes ct(sealed.begin(), sealed.begin() + static_cast<std::ptrdiff_t>(n));
        const Bytes tag(sealed.end() - 16, sealed.end());
        Bench b;
        b.set(Field::Result, u"before\r\n");
        fill(b, typed(msg), typed(key), u"1", typed(nonce), typed(aad), u"");
        ASSERT_EQ(calcChaCha20Poly1305(b.wb), Outcome::Ok);
        EXPECT_EQ(b.result(), section("chacha20-poly1305 encrypt:\r\n", ct) + section("tag:\r\n", tag));
        // Reuses the bench without clearing it, so the decrypted answer must replace the encrypted
        // one completely.
        fill(b, typed(ct), typed(key), u"2", typed(nonce), typed(aad), typed(tag));
        ASSERT_EQ(calcChaCha20Poly1305(b.wb), Outcome::Ok);
        EXPECT_EQ(b.result(), section("chacha20-poly1305 decrypt:\r\n", msg) + u"tag ok\r\n");
    }
}

TEST(ChaChaPolyItem, RefusalLines)
{
    // A complete encryption request, with trace, AAD and tag not given. A case lists only the
    // boxes it changes, so its refusal comes from those changes.
    const FieldText base[] = {{Field::InputA, u"00112233"},
                              {Field::InputB, kChaChaRfc8439Key},
                              {Field::InputC, u"1"},
                              {Field::InputD, kChaChaRfc8439Nonce}};
    // One byte over the limit; the random test above shows that 20000 itself is accepted.
    const std::u16string tooLong = typed(Bytes(20001, 1));
    // Odd input is reported in hex digits, wrong sizes in bytes, and a bad character by its
    // position counted from 1, so 'g' in "0g" is character 2. The tag cases also switch to
    // decryption, because encryption accepts an empty tag.
    const RefusalCase cases[] = {
        {"data odd",
         calcChaCha20Poly1305,
         {{Field::InputA, u"001"}},
         u"InputA 数据 data: whole bytes of hex, got 3 hex digits"},
        {"data 20001",
         calcChaCha20Poly1305,
         {{Field::InputA, tooLong}},
         u"InputA 数据 data: at most 20000 bytes, got 20001"},
        {"key 16",
         calcChaCha20Poly1305,
         {{Field::InputB, u"000102030405060708090A0B0C0D0E0F"}},
         u"InputB 密钥 key: 32 bytes, got 16"},
        {"key empty", calcChaCha20Poly1305, {{Field::InputB, u""}}, u"InputB 密钥 key: 32 bytes, got nothing"},
        {"key not hex", calcChaCha20Poly1305, {{Field::InputB, u"0g"}}, u"InputB 密钥 key: hex, got 'g' (character 2)"},
        {"direction 3",
         calcChaCha20Poly1305,
         {{Field::InputC, u"3"}},
         u"InputC 方向 direction: 1 (encrypt) or 2 (decrypt), got '3'"},
        {"direction empty",
         calcChaCha20Poly1305,
         {{Field::InputC, u""}},
         u"InputC 方向 direction: 1 (encrypt) or 2 (decrypt), got nothing"},
        {"nonce 8", calcChaCha20Poly1305, {{Field::InputD, u"0001020304050607"}}, u"InputD nonce: 12 bytes, got 8"},
        {"nonce empty", calcChaCha20Poly1305, {{Field::InputD, u""}}, u"InputD nonce: 12 bytes, got nothing"},
        {"trace 2",
         calcChaCha20Poly1305,
         {{Field::InputE, u"2"}},
         u"InputE 列出步骤 trace: empty (no trace) or 1 (list the steps), got '2'"},
        {"AAD odd",
         calcChaCha20Poly1305,
         {{Field::InputF, u"ABC"}},
         u"InputF 附加数据 AAD: whole bytes of hex, got 3 hex digits"},
        {"tag empty",
         calcChaCha20Poly1305,
         {{Field::InputC, u"2"}, {Field::InputH, u""}},
         u"InputH 标签 tag: 16 bytes, got nothing"},
        {"tag 12",
         calcChaCha20Poly1305,
         {{Field::InputC, u"2"}, {Field::InputH, u"000102030405060708090A0B"}},
         u"InputH 标签 tag: 16 bytes, got 12"},
    };
    expectRefusals(base, cases);
}

// A wrong tag, ciphertext, nonce or AAD: one refusal line, Result otherwise
// untouched, no plaintext and no listing even when the steps were asked for.
TEST(ChaChaPolyItem, MismatchShowsOnlyTheRefusal)
{
    const Bytes ct = bytesFromHex(kRfc8439Ciphertext);
    // Starts as the correct tag and becomes wrong only by the flip below, so a single bit must be
    // enough for a refusal.
    Bytes badTag = bytesFromHex("1ae10b594f09e26a7e902ecbd0600691"), badCt = ct;
    badTag[15] ^= 1;
    // Index 113 is the last of the 114 ciphertext bytes and turns from 16 to 96. It lies in the
    // final 2-byte block, so the padded tail is shown to be authenticated too.
    badCt[113] ^= 0x80;
    // One change per run, with everything else correct. The first AAD entry is the right AAD
    // without its last byte, c7; the second leaves the AAD out altogether.
    const struct {
        Field field;
        std::u16string value;
    } changes[] = {
        {Field::InputH, typed(badTag)},
        {Field::InputA, typed(badCt)},
        {Field::InputD, u"070000004041424344454648"},
        {Field::InputF, u"50515253C0C1C2C3C4C5C6"},
        {Field::InputF, u""},
    };
    for (const auto& change : changes) {
        Bench b;
        fill(b, typed(ct), kChaChaRfc8439Key, u"2", kChaChaRfc8439Nonce, kChaChaRfc8439Aad,
             u"1AE10B594F09E26A7E902ECBD0600691");
        b.set(Field::InputE, u"1");
        // Must follow fill, which would otherwise put the correct value back.
        b.set(change.field, change.value);
        b.set(Field::Result, u"kept\r\n");
        // The outcome is checked as well as the text, since the caller learns of the refusal
        // through both.
        EXPECT_EQ(calcChaCha20Poly1305(b.wb), Outcome::Failed);
        EXPECT_EQ(u8(b.result()), "kept\r\ntag err: authentication failed, nothing decrypted\r\n");
    }
}

}  // namespace
}  // namespace korvex::test
