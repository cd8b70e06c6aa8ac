// RSA items: key trace, PKCS#1 v1.5 blocking and one modular exponentiation
// per block. The private operations use the private exponent directly; the
// CRT values are parsed and shown but not used.
#include "items/rsa/rsa_items.h"

#include <algorithm>
#include <string>
#include <vector>

#include "algo/codec/base64.h"
#include "algo/rsa/bignum.h"
#include "algo/rsa/pkcs1.h"
#include "items/rsa/rsa_keys.h"
#include "platform/secret.h"
#include "workbench/hex_readers.h"

namespace korvex {
namespace {

// InputA's text goes into a field-sized buffer, at least a byte a character.
constexpr std::size_t kInputMaxChars = kFieldCapacity;
constexpr int kPlainMax = 1000;
constexpr int kPaddedArea = 2048;
constexpr int kPrivateCipherTextMax = 1000;

// The key numbers leave with the run, however it ends.
struct KeyStoreWipe {
    KeyStoreWipe() = default;
    KeyStoreWipe(const KeyStoreWipe&) = delete;
    KeyStoreWipe& operator=(const KeyStoreWipe&) = delete;
    ~KeyStoreWipe() { rsaKeyStore().wipe(); }
};

struct KeyView {
    const std::uint8_t* modulus;
    std::int32_t k;
    const std::uint8_t* exponent;
    std::int32_t exponentLength;
};

KeyView publicKey()
{
    const RsaKeyStore& s = rsaKeyStore();
    return {s.publicModulus, s.publicModulusLength, s.publicExponent, s.publicExponentLength};
}

KeyView privateKey()
{
    const RsaKeyStore& s = rsaKeyStore();
    return {s.privateModulus, s.privateModulusLength, s.privateExponent, s.privateExponentLength};
}

// Reads the item's key text into the key store and checks that InputA holds
// 1 to 20000 characters; false when the item stops here.
bool readKeyAndInput(Workbench& wb, bool isPublic, KeyView& key)
{
    if (!(isPublic ? parsePublicKeyText(wb) : parsePrivateKeyText(wb)))
        return false;
    key = isPublic ? publicKey() : privateKey();
    const std::u16string& text = wb.field(Field::InputA);
    if (text.empty() || text.size() > kInputMaxChars) {
        wb.refusalBox(u"len err");
        return false;
    }
    return true;
}

Outcome encrypt(Workbench& wb, bool isPublic)
{
    const KeyStoreWipe storeWipe;
    KeyView key{};
    if (!readKeyAndInput(wb, isPublic, key))
        return Outcome::Failed;
    std::vector<std::uint8_t> plain(kFieldCapacity, 0);
    std::int32_t n = 0;
    hexStringToBytes(wb, Field::InputA, plain.data(), kFieldCapacity, n);
    if (n == 0 || n > kPlainMax) {
        wb.refusalBox(u"plain_len err");
        return Outcome::Failed;
    }
    wb.appendResult(resultSection(u"orig plain hex:\r\n", plain.data(), static_cast<std::size_t>(n), "%02x "));

    if (!isPublic)
        wb.appendResult(u"\r\npkcs_1_v1_5_encode:\r\n");

    const std::int32_t k = key.k;
    // A block carries k - 11 data bytes; a modulus of 11 bytes or less
    // carries none, so no blocking exists for it.
    if (k <= kPkcs1Overhead) {
        return refuse(wb, isPublic ? u"need first input public key then know data blocks length\r\n"
                                   : u"input private key then know data blocks length\r\n");
    }
    const std::int32_t bs = k - kPkcs1Overhead;
    const std::int32_t blocks = (n + bs - 1) / bs;
    wb.appendResult(formatAscii("data len = %d, blocks = %d, blocksize = %d\r\n", n, blocks, bs));

    const std::int64_t total = static_cast<std::int64_t>(blocks) * k;
    if (total > kPaddedArea) {
        // Only very short moduli get here: their blocks would overflow the
        // padded-data area, so the plaintext is refused before any block.
        return refuse(wb, formatAscii("padding data len = %lld, more than %d, plaintext too long for this key\r\n",
                                      static_cast<long long>(total), kPaddedArea));
    }
    // The encoded blocks; type-2 blocks carry fresh random padding. Buffers
    // of key-dependent values are secrets, wiped on every way out.
    platform::SecretBytes padded(kPaddedArea);
    for (std::int32_t i = 0; i < blocks; ++i) {
        const std::int32_t from = i * bs;
        const std::int32_t len = std::min(n, from + bs) - from;
        std::int32_t outLength = k;
        if (pkcs1V15Encode(plain.data() + from, len, isPublic ? 2 : 1, k * 8, padded.data() + i * k, outLength) !=
            Pkcs1Status::Ok) {
            // Only the secure generator can fail here; no block goes out
            // without its random padding.
            wb.refusalBox(u"pkcs_1_v1_5_encode error");
            return Outcome::Failed;
        }
    }
    const std::int32_t totalLength = static_cast<std::int32_t>(total);

    wb.appendResult(formatAscii("padding data: len = %d\r\n", totalLength));
    wb.appendResult(hexRun(padded.data(), static_cast<std::size_t>(totalLength), "%02X "));

    if (key.exponentLength == 0) {
        wb.refusalBox(isPublic ? u"public pem exp len none" : u"please open private pem then parse it");
        return Outcome::Failed;
    }

    platform::SecretBytes result(kFieldCapacity);
    // A public-key run goes on to list what it has after a failed block.
    bool blockFailed = false;
    for (std::int32_t i = 0; i < blocks; ++i) {
        if (rsaModExp(key.modulus, k, key.exponent, key.exponentLength, padded.data() + i * k, k,
                      result.data() + i * k) != RsaStatus::Ok) {
            if (isPublic) {
                wb.refusalBox(u"rsa encode error");
                blockFailed = true;
                break;
            }
            wb.refusalBox(u"rsa decode error");
            return Outcome::Failed;
        }
    }

    std::u16string section = isPublic ? formatAscii("encrypt len = %d, encrypt hex:\r\n", totalLength)
                                      : formatAscii("encrypt len = %d, hex:\r\n", totalLength);
    section += hexRun(result.data(), static_cast<std::size_t>(totalLength), "%02X ");
    if (isPublic)
        section += u"\r\n";
    wb.appendResult(section);

    std::vector<std::uint8_t> b64(4 * ((kPaddedArea + 2) / 3) + 1, 0);
    std::int32_t m = static_cast<std::int32_t>(b64.size());
    if (base64Encode(result.data(), totalLength, b64.data(), m) != 0) {
        wb.refusalBox(u"base64Encode error!");
        return Outcome::Failed;
    }
    wb.appendResult(isPublic ? formatAscii("base64 encode, bytes = %d\r\n", m)
                             : formatAscii("base64 encode, bytes = %d, hex:\r\n", m));
    section = hexRun(b64.data(), static_cast<std::size_t>(m), "%02X ");
    section += isPublic ? u"\r\n\r\n" : u"\r\n";
    wb.appendResult(section);
    wb.appendResult(formatAscii("ascii show, bytes = %d\r\n", m));
    wb.appendResult(formatCharRun(b64.data(), m));
    return blockFailed ? Outcome::Failed : Outcome::Ok;
}

Outcome decrypt(Workbench& wb, bool isPublic)
{
    const KeyStoreWipe storeWipe;
    KeyView key{};
    if (!readKeyAndInput(wb, isPublic, key))
        return Outcome::Failed;
    const std::u16string& text = wb.field(Field::InputA);
    std::vector<std::uint8_t> ascii(kFieldCapacity, 0);
    std::int32_t L = 0;
    UnicodeToAscii(ascii.data(), kFieldCapacity, text, L);
    if (isPublic) {
        if (L == 0) {
            wb.refusalBox(u"len err");
            return Outcome::Failed;
        }
    } else {
        if (L == 0 || L > kPrivateCipherTextMax) {
            wb.refusalBox(u"plain_len err");
            return Outcome::Failed;
        }
        wb.appendResult(resultSection(u"orig plain hex:\r\n", ascii.data(), static_cast<std::size_t>(L), "%02x "));
    }

    // 3 L / 4 bytes at most: 15000 for the largest text, within the buffer.
    std::vector<std::uint8_t> cipher(kFieldCapacity, 0);
    std::int32_t c = 0;
    if (base64Decode(ascii.data(), L, cipher.data(), c)) {
        wb.refusalBox(u"base64Decode err");
        return Outcome::Failed;
    }
    if (isPublic)
        wb.appendResult(
            resultSection(u"base64 decode result, hex:\r\n", cipher.data(), static_cast<std::size_t>(c), "%02x "));
    else
        wb.appendResult(resultSection(formatAscii("base64 decode, bytes = %d, hex:\r\n", c), cipher.data(),
                                      static_cast<std::size_t>(c), "%02X "));

    const std::int32_t k = key.k;
    if (isPublic) {
        if (k == 0) {
            wb.refusalBox(u"public pem len none");
            return Outcome::Failed;
        }
        if (key.exponentLength == 0) {
            wb.refusalBox(u"public pem exp len none");
            return Outcome::Failed;
        }
        if (c % k != 0) {
            wb.refusalBox(u"input data length mod key len not zero");
            return Outcome::Failed;
        }
    } else {
        if (k == 0 || key.exponentLength == 0) {
            wb.refusalBox(u"please open private pem then parse it");
            return Outcome::Failed;
        }
        if (c % k != 0) {
            wb.refusalBox(u"input data lenght mod key len not zero");
            return Outcome::Failed;
        }
    }

    // Blocks left uncomputed after a failure show their ciphertext bytes.
    platform::SecretBytes result(cipher.begin(), cipher.end());
    bool blockFailed = false;
    const std::int32_t blocks = c / k;
    for (std::int32_t i = 0; i < blocks; ++i) {
        if (rsaModExp(key.modulus, k, key.exponent, key.exponentLength, cipher.data() + i * k, k,
                      result.data() + i * k) != RsaStatus::Ok) {
            wb.refusalBox(u"rsa decode error");
            if (isPublic) {
                blockFailed = true;
                break;
            }
            return Outcome::Failed;
        }
    }

    std::u16string section =
        isPublic ? formatAscii("decrypt len = %d, hex:\r\n", c) : formatAscii("decrypt len = %d\r\n", c);
    section += hexRun(result.data(), static_cast<std::size_t>(c), "%02X ");
    wb.appendResult(section);
    wb.appendResult(u"\r\npkcs_1_v1_5_decode:\r\n");
    for (std::int32_t i = 0; i < blocks; ++i) {
        const std::uint8_t* block = result.data() + i * k;
        std::int32_t offset = 0;
        if (!pkcs1V15Decode(block, k, offset)) {
            wb.refusalBox(u"pkcs_1_v1_5_decode error");
            return Outcome::Failed;
        }
        wb.appendResult(resultSection(u"", block + offset, static_cast<std::size_t>(k - offset), "%02X "));
    }
    return blockFailed ? Outcome::Failed : Outcome::Ok;
}

}  // namespace

Outcome calcRsaPublicEncrypt(Workbench& wb)
{
    return encrypt(wb, true);
}

Outcome calcRsaPublicDecrypt(Workbench& wb)
{
    return decrypt(wb, true);
}

Outcome calcRsaPrivateEncrypt(Workbench& wb)
{
    return encrypt(wb, false);
}

Outcome calcRsaPrivateDecrypt(Workbench& wb)
{
    return decrypt(wb, false);
}

}  // namespace korvex
