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
#include "platform/secure_wipe.h"
#include "workbench/field_readers.h"
#include "workbench/fields.h"
#include "workbench/hex_readers.h"

namespace korvex {
namespace {

// Runs CMAC, GCM and CCM over a choice of AES or SM4 and writes the result as hex sections. Each
// public entry point only passes a cipher, and for the two authenticated modes a mode, to one of
// two shared bodies. A body reads the fields into a Request, sets up the key, runs the algorithm
// and then formats the output. The Request owns the buffers and key schedules for the whole run.
// When steps are asked for, the algorithm fills a trace that the listing helpers turn into
// labelled lines.
enum class Cipher { Aes, Sm4 };

// This choice settles the key length rule: setKey hands SM4 a bare pointer with no length, so a
// wrong key size has to be refused while the field is read.
const FieldDecl& keyDecl(Cipher c)
{
    return c == Cipher::Sm4 ? fields::kKey16 : fields::kAesKey;
}

// The request of a run; key material and data leave with it.
struct Request {
    // On decryption this starts as the ciphertext. The GCM and CCM calls work in place, so
    // afterwards the same buffer holds the output that is shown.
    platform::SecretBytes data;  // a plaintext
    platform::SecretBytes key;
    // The tag has two roles: an output buffer when encrypting, the expected value from InputH when
    // decrypting.
    std::vector<std::uint8_t> iv, aad, tag;
    bool encrypt = true;
    bool listSteps = false;
    std::size_t tagBytes = 16;
    // Both callers declare their Request before the BlockCipher made from it, so the key schedule
    // outlives the cipher.
    AesKey aes;  // both wipe themselves
    Sm4Key sm4;
};

// The key of InputB set up for the cipher (its length is the field's rule).
BlockCipher setKey(Cipher cipher, Request& q)
{
    // Only the chosen cipher's schedule is filled; the other member stays unused for the run.
    if (cipher == Cipher::Sm4) {
        sm4SetKey(q.sm4, q.key.data());
        return blockCipherOf(q.sm4);
    }
    aesSetKey(q.aes, q.key.data(), q.key.size());
    return blockCipherOf(q.aes);
}

std::u16string blockLine(const char* name, const std::uint8_t* b)
{
    // The caller must supply 16 readable bytes at b, since the length is fixed here and not
    // passed.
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

std::u16string keySizeText(Cipher c, const Request& q)
{
    // The key size is shown in bits: a 24-byte key gives 8 * 24 = 192, so "aes-192". The cast
    // matches the size_t product to %d.
    return c == Cipher::Aes ? formatAscii("aes-%d", static_cast<int>(8 * q.key.size())) : u"sm4";
}

// ---- CMAC -----------------------------------------------------------------

Outcome runCmac(Workbench& wb, Cipher c)
{
    FieldReader r(wb);
    Request q;
    std::optional<std::size_t> steps;
    // The reads short-circuit, so the first bad field ends the chain and is the one refused. The
    // assignment tests whether the optional holds a value, so choice index 0 still counts as
    // success.
    if (!r.secretHex(Field::InputA, fields::kHexMessage, q.data) || !r.secretHex(Field::InputB, keyDecl(c), q.key) ||
        !(steps = r.choice(Field::InputE, fields::kTraceSwitch)))
        return r.refusal();
    const BlockCipher cipher = setKey(c, q);
    const bool listSteps = *steps == 1;

    std::uint8_t mac[16];
    CmacTrace trace;
    // A null trace means no steps are collected. The trace is read below only under the same
    // listSteps flag.
    cmac(cipher, q.data.data(), q.data.size(), mac, listSteps ? &trace : nullptr);
    wb.clearResult();
    wb.appendResult(resultSection(keySizeText(c, q) + u" cmac:\r\n", mac, sizeof mac));
    if (listSteps) {
        std::u16string text = prefix(c) + u" cmac steps (NIST SP 800-38B):\r\n";
        text += blockLine("L", trace.l);
        text += blockLine("K1", trace.k1);
        text += blockLine("K2", trace.k2);
        // The label follows the CMAC rule for the last block: 32 bytes end on a full block and use
        // K1, while 40 bytes leave 8 over, so the block is padded and uses K2. An empty message
        // also takes K2, and needs its own test because 0 % 16 is 0.
        text += blockLine(!q.data.empty() && q.data.size() % 16 == 0 ? "Mn^K1" : "Mn*^K2", trace.last);
        wb.appendResult(text);
    }
    return Outcome::Ok;
}

// ---- GCM and CCM ------------------------------------------------------------

enum class Aead { Gcm, Ccm };

std::u16string gcmListing(Cipher c, const GcmTrace& t)
{
    std::u16string text = prefix(c) + u" gcm steps (NIST SP 800-38D):\r\n";
    text += blockLine("H", t.h);
    text += blockLine("J0", t.j0);
    // Labels count from 1 here, so ghash[0] is printed as X1.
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
    // Y and Ctr count from 0, so chain[0] is Y0, unlike the associated data blocks, which start at
    // A1.
    for (std::size_t i = 0; i < t.chain.size(); ++i)
        text += blockLine("Y", i, t.chain[i]);
    for (std::size_t i = 0; i < t.counters.size(); ++i)
        text += blockLine("Ctr", i, t.counters[i]);
    return text;
}

Outcome runAead(Workbench& wb, Cipher c, Aead mode)
{
    FieldReader r(wb);
    Request q;
    const bool gcm = mode == Aead::Gcm;
    std::optional<std::size_t> direction, trace;
    std::optional<std::uint64_t> tagLength;
    if (!r.secretHex(Field::InputA, fields::kAeadData, q.data) || !r.secretHex(Field::InputB, keyDecl(c), q.key) ||
        !(direction = r.choice(Field::InputC, fields::kEncryptOrDecrypt)) ||
        !r.hex(Field::InputD, gcm ? fields::kGcmIv : fields::kCcmNonce, q.iv) ||
        !(trace = r.choice(Field::InputE, fields::kTraceSwitch)) || !r.hex(Field::InputF, fields::kAad, q.aad))
        return r.refusal();
    q.encrypt = *direction == 0;
    q.listSteps = *trace == 1;
    const FieldDecl& tagDecl = gcm ? fields::kGcmTag : fields::kCcmTag;
    if (q.encrypt) {
        // InputG is read only when encrypting and InputH only when decrypting, so leftover text in
        // the other box cannot cause a refusal.
        if (!(tagLength = r.number(Field::InputG, gcm ? fields::kGcmTagLength : fields::kCcmTagLength)))
            return r.refusal();
        q.tagBytes = static_cast<std::size_t>(*tagLength);
        // The buffer must have its full size before the call, because encryption writes tagBytes
        // bytes through its pointer.
        q.tag.assign(q.tagBytes, 0);
    } else {
        if (!r.hex(Field::InputH, tagDecl, q.tag))
            return r.refusal();
        // The tag length is taken from the tag itself, so an empty one would leave nothing to
        // compare and is refused on its own.
        if (q.tag.empty())
            return r.refuse(Field::InputH, tagDecl, limitsText(tagDecl.limits, "byte"), u"nothing");
        q.tagBytes = q.tag.size();
    }
    // CCM writes the payload length into the 15 - n bytes the nonce leaves.
    const std::size_t room = 15 - q.iv.size();
    // With a 13-byte nonce room is 2: 65535 >> 16 is 0 and passes, 65536 >> 16 is 1 and is
    // refused. Testing room < 3 first also avoids a shift by 64 when a 7-byte nonce gives room 8.
    // A GCM IV longer than 15 bytes wraps room around, but !gcm stops the test before room is
    // used.
    if (!gcm && room < 3 && q.data.size() >> (8 * room) != 0)
        return r.refuse(Field::InputA, fields::kAeadData, u"at most 65535 bytes with a 13-byte nonce",
                        formatAscii("%zu", q.data.size()));
    const BlockCipher cipher = setKey(c, q);
    const bool encrypt = q.encrypt, listSteps = q.listSteps;
    const std::size_t tagBytes = q.tagBytes;
    // These pointers go into the Request's vectors and buffers, so nothing may resize those from
    // here on.
    std::uint8_t* data = q.data.data();
    const std::size_t n = q.data.size();
    const std::uint8_t *iv = q.iv.data(), *aad = q.aad.data();
    const std::size_t ivBytes = q.iv.size(), aadBytes = q.aad.size();
    // H, the GHASH values and the CBC-MAC chain come from the key: the traces
    // wipe them with the run.
    GcmTrace gcmTrace;
    CcmTrace ccmTrace;
    bool ok = false;
    if (mode == Aead::Gcm) {
        ok = encrypt ? gcmEncrypt(cipher, iv, ivBytes, aad, aadBytes, data, n, q.tag.data(), tagBytes,
                                  listSteps ? &gcmTrace : nullptr)
                     : gcmDecrypt(cipher, iv, ivBytes, aad, aadBytes, data, n, q.tag.data(), tagBytes,
                                  listSteps ? &gcmTrace : nullptr);
    } else {
        // The CCM calls return a status where the GCM ones give a bool; comparing with Ok lets
        // both modes share the failure path below.
        ok = (encrypt ? ccmEncrypt(cipher, iv, ivBytes, aad, aadBytes, data, n, q.tag.data(), tagBytes,
                                   listSteps ? &ccmTrace : nullptr)
                      : ccmDecrypt(cipher, iv, ivBytes, aad, aadBytes, data, n, q.tag.data(), tagBytes,
                                   listSteps ? &ccmTrace : nullptr)) == CcmStatus::Ok;
    }
    if (!ok) {
        // Only a tag mismatch is left: every length was checked above.
        return refuse(wb, u"tag err: authentication failed, nothing decrypted\r\n");
    }

    const std::u16string name = keySizeText(c, q) + (mode == Aead::Gcm ? u" gcm" : u" ccm");
    wb.clearResult();
    if (encrypt) {
        wb.appendResult(resultSection(name + u" encrypt:\r\n", data, n));
        wb.appendResult(resultSection(u"tag:\r\n", q.tag.data(), tagBytes));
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
// The SM4 items run the same bodies as the AES ones, so a change to runCmac or runAead affects
// both families.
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
