// "AES密钥封装": RFC 3394 4 and RFC 5649 6 as the exact texts a user sees,
// the steps of W and W^-1, every Wycheproof case of both variants through
// the item, OpenSSL's AES-*-WRAP and -WRAP-PAD on random keys, the refusal
// lines, and an integrity check that fails showing nothing but its refusal.
#include <openssl/evp.h>

#include "aes_des_support.h"
#include "items/cipher/key_wrap_items.h"

namespace korvex::test {
namespace {

void fill(Bench& b, std::u16string_view data, std::u16string_view kek, std::u16string_view direction,
          std::u16string_view variant, std::u16string_view trace = u"")
{
    b.set(Field::InputA, data);
    b.set(Field::InputB, kek);
    b.set(Field::InputC, direction);
    b.set(Field::InputD, variant);
    b.set(Field::InputE, trace);
}

std::string spaced(std::u16string_view hex)
{
    return spacedHex(bytesFromHex(u8(hex)));
}

// OpenSSL's wrap (RFC 3394 or, with `pad`, RFC 5649) of `data` under `kek`.
Bytes opensslWrap(const Bytes& kek, const Bytes& data, bool pad)
{
    const std::string name = "AES-" + std::to_string(8 * kek.size()) + (pad ? "-WRAP-PAD" : "-WRAP");
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name.c_str(), nullptr);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    Bytes out(data.size() + 16);
    int n = 0, m = 0;
    const bool ok = cipher && ctx && EVP_EncryptInit_ex(ctx, cipher, nullptr, kek.data(), nullptr) == 1 &&
                    EVP_EncryptUpdate(ctx, out.data(), &n, data.data(), static_cast<int>(data.size())) == 1 &&
                    EVP_EncryptFinal_ex(ctx, out.data() + n, &m) == 1;
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    EXPECT_TRUE(ok) << "OpenSSL " << name << " failed";
    out.resize(ok ? static_cast<std::size_t>(n + m) : 0);
    return out;
}

// RFC 3394 4.1 both ways; RFC 5649 6 (20 and 7 bytes, the latter one AES
// block) both ways.
TEST(KeyWrapItem, PublishedVectorsBothWays)
{
    const struct {
        std::u16string_view kek, data, wrapped, variant;
        const char* name;
    } cases[] = {
        {kRfc3394Kek128, kRfc3394KeyData128, kRfc3394Wrapped128, u"", "aes-128 kw"},
        {kRfc5649Kek, kRfc5649KeyData20, kRfc5649Wrapped20, u"KWP", "aes-192 kwp"},
        {kRfc5649Kek, kRfc5649KeyData7, kRfc5649Wrapped7, u"KWP", "aes-192 kwp"},
    };
    for (const auto& c : cases) {
        Bench b;
        fill(b, c.data, c.kek, u"1", c.variant);
        ASSERT_EQ(calcAesKeyWrap(b.wb), Outcome::Ok) << c.name;
        EXPECT_EQ(u8(b.result()), std::string(c.name) + " wrap:\r\n" + spaced(c.wrapped) + "\r\n");
        fill(b, c.wrapped, c.kek, u"2", c.variant);
        ASSERT_EQ(calcAesKeyWrap(b.wb), Outcome::Ok) << c.name;
        const std::string check =
            c.variant.empty() ? "integrity check ok (IV)\r\n" : "integrity check ok (AIV, length and padding)\r\n";
        EXPECT_EQ(u8(b.result()), std::string(c.name) + " unwrap:\r\n" + spaced(c.data) + "\r\n" + check);
    }
}

// The steps: W ends with t = 12 giving the wrapped key's A and R2 (RFC 3394
// 4.1); W^-1 ends at t = 1 with the IV and the key data's first block.
TEST(KeyWrapItem, StepsEndAtTheWrappedAndTheUnwrappedBlocks)
{
    Bench b;
    fill(b, kRfc3394KeyData128, kRfc3394Kek128, u"1", u"KW", u"1");
    ASSERT_EQ(calcAesKeyWrap(b.wb), Outcome::Ok);
    const std::string wrapped = u8(b.result());
    EXPECT_NE(wrapped.find("aes kw steps (RFC 3394):\r\nt = 1: A = "), std::string::npos) << wrapped;
    EXPECT_NE(wrapped.find("R1 = ae f3 4b d8 fb 5a 7b 82 \r\n"
                           "t = 12: A = 1f a6 8b 0a 81 12 b4 47  R2 = 9d 3e 86 23 71 d2 cf e5 \r\n"),
              std::string::npos)
        << wrapped;
    EXPECT_TRUE(wrapped.ends_with("t = 12: A = 1f a6 8b 0a 81 12 b4 47  R2 = 9d 3e 86 23 71 d2 cf e5 \r\n"));

    fill(b, kRfc3394Wrapped128, kRfc3394Kek128, u"2", u"KW", u"1");
    ASSERT_EQ(calcAesKeyWrap(b.wb), Outcome::Ok);
    const std::string unwrapped = u8(b.result());
    EXPECT_NE(unwrapped.find("integrity check ok (IV)\r\naes kw steps (RFC 3394):\r\nt = 12: A = "), std::string::npos);
    EXPECT_TRUE(unwrapped.ends_with("t = 1: A = a6 a6 a6 a6 a6 a6 a6 a6  R1 = 00 11 22 33 44 55 66 77 \r\n"))
        << unwrapped;

    fill(b, kRfc5649KeyData7, kRfc5649Kek, u"1", u"KWP", u"1");
    ASSERT_EQ(calcAesKeyWrap(b.wb), Outcome::Ok);
    EXPECT_TRUE(u8(b.result()).ends_with("aes kwp steps (RFC 5649):\r\none block: C = AES(KEK, AIV || P)\r\n"));
}

// Wycheproof: a valid case wraps to its ct and unwraps back; an invalid one
// is refused when unwrapped, with the integrity line or a length refusal,
// and Result holds nothing of it. KW's "acceptable" cases (8-byte keys) are
// refused by length, as RFC 3394 takes two blocks at least.
TEST(KeyWrapItem, WycheproofKwAndKwp)
{
    for (const char* file : {"aes_kw_wycheproof.txt", "aes_kwp_wycheproof.txt"}) {
        const bool kwp = std::string(file).starts_with("aes_kwp");
        const std::u16string variant = kwp ? u"KWP" : u"KW";
        for (const auto& v : readVectorFile(file)) {
            const std::u16string key = u16(v.at("key")), msg = u16(v.at("msg")), ct = u16(v.at("ct"));
            const std::string result = v.at("result");
            Bench b;
            fill(b, ct, key, u"2", variant);
            b.set(Field::Result, u"kept\r\n");
            const Outcome unwrap = calcAesKeyWrap(b.wb);
            if (result == "valid") {
                ASSERT_EQ(unwrap, Outcome::Ok) << v.where();
                EXPECT_TRUE(u8(b.result()).find(spacedHex(bytesFromHex(v.at("msg"))) + "\r\n") != std::string::npos)
                    << v.where();
                fill(b, msg, key, u"1", variant);
                ASSERT_EQ(calcAesKeyWrap(b.wb), Outcome::Ok) << v.where();
                EXPECT_TRUE(u8(b.result()).ends_with(" wrap:\r\n" + spacedHex(bytesFromHex(v.at("ct"))) + "\r\n"))
                    << v.where();
            } else if (result == "invalid") {
                EXPECT_EQ(unwrap, Outcome::Failed) << v.where();
                const std::string text = u8(b.result());
                EXPECT_TRUE(text.starts_with("kept\r\n") && text.find("unwrap:") == std::string::npos) << v.where();
            }
        }
    }
}

// OpenSSL's AES-{128,192,256}-WRAP and -WRAP-PAD on random KEKs and keys of
// every length KW (16..64, multiples of 8) and KWP (1..72) take.
TEST(KeyWrapItem, AgreesWithOpenssl)
{
    std::mt19937 rng(3394);
    for (std::size_t kekBytes : {16, 24, 32})
        for (bool pad : {false, true})
            for (std::size_t n = pad ? 1 : 16; n <= (pad ? 72U : 64U); n += pad ? 1 : 8) {
                const Bytes kek = randomBytes(rng, kekBytes), data = randomBytes(rng, n);
                const Bytes expected = opensslWrap(kek, data, pad);
                Bench b;
                fill(b, typed(data), typed(kek), u"1", pad ? u"KWP" : u"KW");
                ASSERT_EQ(calcAesKeyWrap(b.wb), Outcome::Ok);
                EXPECT_TRUE(u8(b.result()).ends_with(" wrap:\r\n" + spacedHex(expected) + "\r\n")) << n;
                fill(b, typed(expected), typed(kek), u"2", pad ? u"KWP" : u"KW");
                ASSERT_EQ(calcAesKeyWrap(b.wb), Outcome::Ok);
                EXPECT_NE(u8(b.result()).find(" unwrap:\r\n" + spacedHex(data) + "\r\n"), std::string::npos) << n;
            }
}

TEST(KeyWrapItem, Refusals)
{
    const std::vector<FieldText> base = {{Field::InputA, kRfc3394KeyData128},
                                         {Field::InputB, kRfc3394Kek128},
                                         {Field::InputC, u"1"},
                                         {Field::InputD, u""},
                                         {Field::InputE, u""}};
    const std::vector<RefusalCase> cases = {
        {"key data of 8 bytes for KW",
         calcAesKeyWrap,
         {{Field::InputA, u"0011223344556677"}},
         u"InputA 数据 data: a key of at least 16 bytes, a multiple of 8 (KWP pads any length), got 8 bytes"},
        {"key data of 20 bytes for KW",
         calcAesKeyWrap,
         {{Field::InputA, kRfc5649KeyData20}},
         u"InputA 数据 data: a key of at least 16 bytes, a multiple of 8 (KWP pads any length), got 20 bytes"},
        {"KW wrapped key of 16 bytes",
         calcAesKeyWrap,
         {{Field::InputA, u"1fa68b0a8112b447aef34bd8fb5a7b82"}, {Field::InputC, u"2"}},
         u"InputA 数据 data: a wrapped key of at least 24 bytes, a multiple of 8, got 16 bytes"},
        {"KWP wrapped key of 20 bytes",
         calcAesKeyWrap,
         {{Field::InputA, kRfc5649KeyData20}, {Field::InputC, u"2"}, {Field::InputD, u"KWP"}},
         u"InputA 数据 data: a wrapped key of at least 16 bytes, a multiple of 8, got 20 bytes"},
        {"empty data", calcAesKeyWrap, {{Field::InputA, u""}}, u"InputA 数据 data: 1 to 4096 bytes, got nothing"},
        {"KEK of 15 bytes",
         calcAesKeyWrap,
         {{Field::InputB, u"000102030405060708090a0b0c0d0e"}},
         u"InputB 密钥 key: 16, 24 or 32 bytes, got 15"},
        {"direction 3",
         calcAesKeyWrap,
         {{Field::InputC, u"3"}},
         u"InputC 方向 direction: 1 (wrap) or 2 (unwrap), got '3'"},
        {"variant 5649",
         calcAesKeyWrap,
         {{Field::InputD, u"5649"}},
         u"InputD 填充 padding: KW (RFC 3394) or KWP (RFC 5649 with padding), got '5649'"},
    };
    expectRefusals(base, cases);
}

// A wrapped key changed in any byte, the other variant or another KEK: the
// one refusal line, Result otherwise untouched, no steps though asked for.
TEST(KeyWrapItem, IntegrityFailureShowsOnlyTheRefusal)
{
    Bytes badCt = bytesFromHex(u8(kRfc3394Wrapped128));
    badCt[23] ^= 1;
    Bytes badPad = bytesFromHex(u8(kRfc5649Wrapped20));
    badPad[0] ^= 0x80;
    const struct {
        std::u16string data, kek, variant;
    } cases[] = {
        {typed(badCt), std::u16string(kRfc3394Kek128), u""},
        {std::u16string(kRfc3394Wrapped128), u"000102030405060708090a0b0c0d0e0e", u""},
        {std::u16string(kRfc3394Wrapped128), std::u16string(kRfc3394Kek128), u"KWP"},
        {std::u16string(kRfc5649Wrapped20), std::u16string(kRfc5649Kek), u"KW"},
        {typed(badPad), std::u16string(kRfc5649Kek), u"KWP"},
        {std::u16string(kRfc5649Wrapped7.substr(0, 30)) + u"4e", std::u16string(kRfc5649Kek), u"KWP"},
    };
    for (const auto& c : cases) {
        Bench b;
        fill(b, c.data, c.kek, u"2", c.variant, u"1");
        b.set(Field::Result, u"kept\r\n");
        EXPECT_EQ(calcAesKeyWrap(b.wb), Outcome::Failed) << u8(c.data);
        EXPECT_EQ(u8(b.result()),
                  "kept\r\nintegrity check err: the wrapped key does not unwrap under this KEK, nothing unwrapped\r\n");
    }
}

}  // namespace
}  // namespace korvex::test
