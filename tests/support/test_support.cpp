/*
 * Gives the tests their text and hex conversions, repeatable random bytes, OpenSSL reference
 * results, scratch folders and a table-driven check of refusals. The OpenSSL helpers report a
 * failed digest or RSA operation as a test failure, while bad base64 or PEM comes back as an empty
 * or null result. Folder creation depends on the running test's name, so it belongs inside a test.
 * The refusal check builds a new Bench for each case, so no state passes between cases.
 */
#include "support/test_support.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>
#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif
#include <random>

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "support/openssl_support.h"

namespace korvex::test {

std::u16string u16(std::string_view utf8)
{
    return platform::utf8ToUtf16(utf8);
}

std::string u8(std::u16string_view text)
{
    return platform::utf16ToUtf8(text);
}

// Characters that are not hex digits are skipped, so spaces and line breaks may separate the
// digits. A last digit without a partner is dropped: "A1 b" gives the single byte 0xA1.
std::vector<std::uint8_t> bytesFromHex(std::string_view hex)
{
    std::vector<std::uint8_t> out;
    int pending = -1;
    for (char c : hex) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        // A negative value means no first digit is waiting. For "B6" the 11 is held, then joined
        // with 6 as 11 * 16 + 6 = 182.
        if (pending < 0) {
            pending = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(pending << 4 | v));
            pending = -1;
        }
    }
    return out;
}

std::string hexOf(const std::uint8_t* data, std::size_t n)
{
    std::string out;
    // Room for two digits and the terminating zero that snprintf writes.
    char piece[3];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(piece, sizeof piece, "%02x", data[i]);
        out += piece;
    }
    return out;
}

// The C++ standard fixes the output of mt19937, so a seed gives the same bytes on every platform
// and a failure can be repeated.
std::vector<std::uint8_t> randomBytes(std::size_t n, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> b(n);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(rng());
    return b;
}

// The name is looked up in OpenSSL's digest table, and the hex is lowercase as hexOf makes it.
std::string opensslDigestHex(const char* name, const std::uint8_t* data, std::size_t n)
{
    std::uint8_t d[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EXPECT_EQ(EVP_Digest(data, n, d, &len, EVP_get_digestbyname(name), nullptr), 1);
    return hexOf(d, len);
}

}  // namespace korvex::test

// ---- OpenSSL as the reference (support/openssl_support.h) -----------------

namespace korvex::test {

std::string opensslBase64Encode(const std::uint8_t* data, std::size_t n)
{
    // Every started group of 3 bytes gives 4 characters, and EVP_EncodeBlock adds a terminating
    // zero. For 4 bytes that is 9, and the resize below cuts it to 8.
    std::string out(4 * ((n + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(n));
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::vector<std::uint8_t> opensslBase64Decode(std::string_view text)
{
    std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
    const int n =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0)
        return {};
    std::size_t length = static_cast<std::size_t>(n);
    // EVP_DecodeBlock counts padding as data: "TQ==" reports 3 bytes, and the two "=" signs bring
    // that down to 1.
    if (!text.empty() && text.back() == '=')
        --length;
    if (text.size() > 1 && text[text.size() - 2] == '=')
        --length;
    out.resize(length);
    return out;
}

OwnedPkey opensslPrivateKeyFromPem(std::string_view pem)
{
    // The BIO reads the caller's text in place without copying it, and is freed once the key has
    // been parsed; the key does not depend on it.
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    OwnedPkey key(bio != nullptr ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr);
    BIO_free(bio);
    return key;
}

std::vector<std::uint8_t> opensslRsa(EVP_PKEY* key, const std::vector<std::uint8_t>& in, bool privateOp, int padding)
{
    OwnedPkeyCtx ctx(EVP_PKEY_CTX_new(key, nullptr));
    // 1024 bytes hold the result of a key of up to 8192 bits. outLength carries the capacity in
    // and the number of bytes written out.
    std::vector<std::uint8_t> out(1024);
    std::size_t outLength = out.size();
    // The chain stops at the first step that fails, so a null context is never used.
    const bool ok = ctx != nullptr &&
                    (privateOp ? EVP_PKEY_decrypt_init(ctx.get()) : EVP_PKEY_encrypt_init(ctx.get())) == 1 &&
                    EVP_PKEY_CTX_set_rsa_padding(ctx.get(), padding) == 1 &&
                    (privateOp ? EVP_PKEY_decrypt(ctx.get(), out.data(), &outLength, in.data(), in.size())
                               : EVP_PKEY_encrypt(ctx.get(), out.data(), &outLength, in.data(), in.size())) == 1;
    EXPECT_TRUE(ok) << (privateOp ? "private" : "public") << " RSA operation refused";
    out.resize(ok ? outLength : 0);
    return out;
}

std::filesystem::path makeTestFolder(std::string_view tag)
{
#if defined(_WIN32)
    const int pid = ::_getpid();
#else
    const int pid = static_cast<int>(::getpid());
#endif
    // The tag, process id and test name keep parallel runs and different tests apart.
    // current_test_info() is null outside a running test, so this must be called from within one.
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("korvex-" + std::string(tag) + "-" + std::to_string(pid) + "-" +
                                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    std::error_code ec;
    // Leftovers of an earlier run with the same process id are removed first, ignoring errors,
    // whereas a failure to create the folder throws.
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    return folder;
}

void removeTestFolder(const std::filesystem::path& folder)
{
    std::error_code ec;
    // The overload with an error code does not throw, so cleanup cannot end a test with an
    // exception.
    std::filesystem::remove_all(folder, ec);
}

void expectRefusals(std::span<const FieldText> base, std::span<const RefusalCase> cases)
{
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(std::string(c.what));
        Bench b;
        for (const FieldText& f : base)
            b.set(f.field, f.text);
        // The case's fields come after the base, so a case lists only what differs from a good
        // input.
        for (const FieldText& f : c.fields)
            b.set(f.field, f.text);
        // Old text is placed in the result last, to show whether a refusal adds to it or replaces
        // it.
        b.set(Field::Result, u"kept\r\n");
        const Outcome outcome = c.run(b.wb);
        EXPECT_EQ(outcome.status(), c.status);
        // As runItem gives it: the first line noted, else the outcome's own.
        EXPECT_EQ(u8(b.wb.refusal().empty() ? outcome.reason() : b.wb.refusal()), u8(c.line));
        const std::u16string& result = b.result();
        const std::u16string last = std::u16string(c.line) + u"\r\n";
        // With alone set, the result must be the old text plus this one line; otherwise other
        // lines may come before it. Comparing as UTF-8 keeps failure messages readable.
        if (c.alone)
            EXPECT_EQ(u8(result), u8(u"kept\r\n" + last));
        else
            EXPECT_TRUE(result.ends_with(last)) << u8(result);
    }
}

}  // namespace korvex::test
