// The CMAC, GCM and CCM items, one body for AES and SM4 (the field layout is
// in aead_items.h). Every check runs before Result is emptied; a decryption
// whose tag does not match appends one refusal line and shows nothing
// derived from the key stream.
#include "items/cipher/aead_items.h"

#include <optional>
#include <string>
#include <vector>

#include "algo/cipher/aead.h"
#include "algo/cipher/aes.h"
#include "algo/cipher/sm4.h"
#include "platform/secret.h"
#include "workbench/hex_readers.h"

namespace korvex {
namespace {

enum class Cipher { Aes, Sm4 };

// The parsed fields; key material and data leave with the run.
struct Fields {
    platform::SecretBytes data = platform::SecretBytes(kFieldCapacity);  // a plaintext
    platform::SecretBytes key = platform::SecretBytes(kFieldCapacity);
    std::vector<std::uint8_t> iv = std::vector<std::uint8_t>(kFieldCapacity);
    std::vector<std::uint8_t> aad = std::vector<std::uint8_t>(kFieldCapacity);
    std::vector<std::uint8_t> tag = std::vector<std::uint8_t>(kFieldCapacity);
    std::int32_t dataBytes = 0, keyBytes = 0, ivBytes = 0, aadBytes = 0, tagBytes = 0;
    AesKey aes;
    Sm4Key sm4;
};

// Reads the key of InputB and sets up the cipher; false after a refusal line.
std::optional<BlockCipher> readKey(Workbench& wb, Cipher cipher, Fields& f)
{
    if (!hexStringToBytes(wb, Field::InputB, f.key.data(), kFieldCapacity, f.keyBytes))
        return std::nullopt;
    if (cipher == Cipher::Sm4) {
        if (f.keyBytes != kSm4KeyBytes) {
            wb.appendResult(u"InputB key len err: SM4 needs 16 bytes\r\n");
            return std::nullopt;
        }
        sm4SetKey(f.sm4, f.key.data());
        return blockCipherOf(f.sm4);
    }
    if (!aesSetKey(f.aes, f.key.data(), static_cast<std::size_t>(f.keyBytes))) {
        wb.appendResult(u"InputB key len err: AES needs 16, 24 or 32 bytes\r\n");
        return std::nullopt;
    }
    return blockCipherOf(f.aes);
}

std::u16string blockLine(const char* name, const std::uint8_t* b)
{
    std::u16string line = formatAscii("%s = ", name);
    line += hexRun(b, 16, "%02x ");
    line += u"\r\n";
    return line;
}

std::u16string blockLine(const std::string& name, const Block16& b)
{
    return blockLine(name.c_str(), b.data());
}

// "X1", "Ctr0", ...: appended, not "X" + std::to_string(n), where GCC 12 at
// -O3 reports a false -Wrestrict inside the operator+.
std::u16string blockLine(const char* name, std::size_t n, const Block16& b)
{
    std::string numbered(name);
    numbered += std::to_string(n);
    return blockLine(numbered, b);
}

std::u16string prefix(Cipher c)
{
    return c == Cipher::Aes ? u"aes" : u"sm4";
}

std::u16string keySizeText(Cipher c, const Fields& f)
{
    return c == Cipher::Aes ? formatAscii("aes-%d", 8 * f.keyBytes) : u"sm4";
}

// ---- CMAC -----------------------------------------------------------------

Outcome runCmac(Workbench& wb, Cipher c)
{
    Fields f;
    if (!hexStringToBytes(wb, Field::InputA, f.data.data(), kFieldCapacity, f.dataBytes))
        return Outcome::Failed;
    const std::optional<BlockCipher> cipher = readKey(wb, c, f);
    if (!cipher)
        return Outcome::Failed;
    const bool listSteps = wb.field(Field::InputE) == u"1";

    std::uint8_t mac[16];
    CmacTrace trace;
    cmac(*cipher, f.data.data(), static_cast<std::size_t>(f.dataBytes), mac, listSteps ? &trace : nullptr);
    wb.clearResult();
    wb.appendResult(resultSection(keySizeText(c, f) + u" cmac:\r\n", mac, sizeof mac));
    if (listSteps) {
        std::u16string text = prefix(c) + u" cmac steps (NIST SP 800-38B):\r\n";
        text += blockLine("L", trace.l);
        text += blockLine("K1", trace.k1);
        text += blockLine("K2", trace.k2);
        text += blockLine(f.dataBytes != 0 && f.dataBytes % 16 == 0 ? "Mn^K1" : "Mn*^K2", trace.last);
        wb.appendResult(text);
    }
    return Outcome::Ok;
}

// ---- GCM and CCM ------------------------------------------------------------

enum class Aead { Gcm, Ccm };

// Decimal digits only, 1 to 2 of them; nullopt otherwise.
std::optional<std::size_t> readSmallNumber(const std::u16string& text)
{
    if (text.empty() || text.size() > 2)
        return std::nullopt;
    std::size_t v = 0;
    for (const char16_t ch : text) {
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        v = 10 * v + static_cast<std::size_t>(ch - u'0');
    }
    return v;
}

bool tagLengthValid(Aead mode, std::size_t t)
{
    return mode == Aead::Gcm ? t >= kGcmMinTagBytes && t <= kGcmMaxTagBytes : ccmTagBytesValid(t);
}

const char16_t* tagLengthRule(Aead mode)
{
    return mode == Aead::Gcm ? u"4 to 16" : u"4, 6, 8, 10, 12, 14 or 16";
}

std::u16string gcmListing(Cipher c, const GcmTrace& t)
{
    std::u16string text = prefix(c) + u" gcm steps (NIST SP 800-38D):\r\n";
    text += blockLine("H", t.h);
    text += blockLine("J0", t.j0);
    for (std::size_t i = 0; i < t.ghash.size(); ++i)
        text += blockLine("X", i + 1, t.ghash[i]);
    text += blockLine("S", t.s);
    text += blockLine("T", t.t);
    return text;
}

std::u16string ccmListing(Cipher c, const CcmTrace& t)
{
    std::u16string text = prefix(c) + u" ccm steps (NIST SP 800-38C):\r\n";
    text += blockLine("B0", t.b0);
    for (std::size_t i = 0; i < t.aadBlocks.size(); ++i)
        text += blockLine("A", i + 1, t.aadBlocks[i]);
    for (std::size_t i = 0; i < t.chain.size(); ++i)
        text += blockLine("Y", i, t.chain[i]);
    for (std::size_t i = 0; i < t.counters.size(); ++i)
        text += blockLine("Ctr", i, t.counters[i]);
    return text;
}

Outcome runAead(Workbench& wb, Cipher c, Aead mode)
{
    Fields f;
    if (!hexStringToBytes(wb, Field::InputA, f.data.data(), kFieldCapacity, f.dataBytes))
        return Outcome::Failed;
    const std::optional<BlockCipher> cipher = readKey(wb, c, f);
    if (!cipher)
        return Outcome::Failed;

    const std::u16string& direction = wb.field(Field::InputC);
    if (direction != u"1" && direction != u"2") {
        wb.appendResult(u"InputC type err: 1 encrypt, 2 decrypt\r\n");
        return Outcome::Failed;
    }
    const bool encrypt = direction == u"1";

    if (!hexStringToBytes(wb, Field::InputD, f.iv.data(), kFieldCapacity, f.ivBytes))
        return Outcome::Failed;
    if (mode == Aead::Gcm && f.ivBytes == 0) {
        wb.appendResult(u"InputD IV len err: at least 1 byte, 12 the usual\r\n");
        return Outcome::Failed;
    }
    if (mode == Aead::Ccm && (f.ivBytes < static_cast<std::int32_t>(kCcmMinNonceBytes) ||
                              f.ivBytes > static_cast<std::int32_t>(kCcmMaxNonceBytes))) {
        wb.appendResult(u"InputD nonce len err: 7 to 13 bytes\r\n");
        return Outcome::Failed;
    }
    if (!hexStringToBytes(wb, Field::InputF, f.aad.data(), kFieldCapacity, f.aadBytes))
        return Outcome::Failed;

    std::size_t tagBytes = 16;
    if (encrypt) {
        if (!wb.field(Field::InputG).empty()) {
            const std::optional<std::size_t> t = readSmallNumber(wb.field(Field::InputG));
            if (!t || !tagLengthValid(mode, *t)) {
                wb.appendResult(u"InputG tag len err: " + std::u16string(tagLengthRule(mode)) + u" bytes\r\n");
                return Outcome::Failed;
            }
            tagBytes = *t;
        }
    } else {
        if (!hexStringToBytes(wb, Field::InputH, f.tag.data(), kFieldCapacity, f.tagBytes))
            return Outcome::Failed;
        if (!tagLengthValid(mode, static_cast<std::size_t>(f.tagBytes))) {
            wb.appendResult(u"InputH tag len err: " + std::u16string(tagLengthRule(mode)) + u" bytes\r\n");
            return Outcome::Failed;
        }
        tagBytes = static_cast<std::size_t>(f.tagBytes);
    }
    // CCM writes the payload length into the 15 - n bytes the nonce leaves.
    const std::size_t q = 15 - static_cast<std::size_t>(f.ivBytes);
    if (mode == Aead::Ccm && q < 3 && static_cast<std::size_t>(f.dataBytes) >> (8 * q) != 0) {
        wb.appendResult(u"InputA len err: a 13-byte nonce leaves room for 65535 bytes\r\n");
        return Outcome::Failed;
    }
    const bool listSteps = wb.field(Field::InputE) == u"1";

    std::uint8_t* data = f.data.data();
    const auto n = static_cast<std::size_t>(f.dataBytes);
    const std::uint8_t *iv = f.iv.data(), *aad = f.aad.data();
    const auto ivBytes = static_cast<std::size_t>(f.ivBytes), aadBytes = static_cast<std::size_t>(f.aadBytes);
    // H, the GHASH values and the CBC-MAC chain come from the key: the traces
    // wipe them with the run.
    GcmTrace gcmTrace;
    CcmTrace ccmTrace;
    bool ok = false;
    if (mode == Aead::Gcm) {
        ok = encrypt ? gcmEncrypt(*cipher, iv, ivBytes, aad, aadBytes, data, n, f.tag.data(), tagBytes,
                                  listSteps ? &gcmTrace : nullptr)
                     : gcmDecrypt(*cipher, iv, ivBytes, aad, aadBytes, data, n, f.tag.data(), tagBytes,
                                  listSteps ? &gcmTrace : nullptr);
    } else {
        ok = (encrypt ? ccmEncrypt(*cipher, iv, ivBytes, aad, aadBytes, data, n, f.tag.data(), tagBytes,
                                   listSteps ? &ccmTrace : nullptr)
                      : ccmDecrypt(*cipher, iv, ivBytes, aad, aadBytes, data, n, f.tag.data(), tagBytes,
                                   listSteps ? &ccmTrace : nullptr)) == CcmStatus::Ok;
    }
    if (!ok) {
        // Only a tag mismatch is left: every length was checked above.
        wb.appendResult(u"tag err: authentication failed, nothing decrypted\r\n");
        return Outcome::Failed;
    }

    const std::u16string name = keySizeText(c, f) + (mode == Aead::Gcm ? u" gcm" : u" ccm");
    wb.clearResult();
    if (encrypt) {
        wb.appendResult(resultSection(name + u" encrypt:\r\n", data, n));
        wb.appendResult(resultSection(u"tag:\r\n", f.tag.data(), tagBytes));
    } else {
        wb.appendResult(resultSection(name + u" decrypt:\r\n", data, n));
        wb.appendResult(u"tag ok\r\n");
    }
    if (listSteps)
        wb.appendResult(mode == Aead::Gcm ? gcmListing(c, gcmTrace) : ccmListing(c, ccmTrace));
    return Outcome::Ok;
}

}  // namespace

Outcome calcAesCmac(Workbench& wb)
{
    return runCmac(wb, Cipher::Aes);
}
Outcome calcAesGcm(Workbench& wb)
{
    return runAead(wb, Cipher::Aes, Aead::Gcm);
}
Outcome calcAesCcm(Workbench& wb)
{
    return runAead(wb, Cipher::Aes, Aead::Ccm);
}
Outcome calcSm4Cmac(Workbench& wb)
{
    return runCmac(wb, Cipher::Sm4);
}
Outcome calcSm4Gcm(Workbench& wb)
{
    return runAead(wb, Cipher::Sm4, Aead::Gcm);
}
Outcome calcSm4Ccm(Workbench& wb)
{
    return runAead(wb, Cipher::Sm4, Aead::Ccm);
}

}  // namespace korvex
