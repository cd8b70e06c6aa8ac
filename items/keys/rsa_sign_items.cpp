// "RSA密钥生成", "RSA签名", "RSA验证签名" and "RSA_OAEP": RSA of RFC 8017
// at 1024 to 8192 bits for firmware signing and key transport, with every
// value of the encodings shown. Keys in any form 密钥格式转换 reads; the
// schemes are algo/keys/rsa_schemes.
#include <algorithm>
#include <string>

#include "algo/asn1/pem.h"
#include "algo/digest/digest.h"
#include "algo/keys/der_input.h"
#include "algo/keys/key_codec.h"
#include "algo/keys/rsa_schemes.h"
#include "items/keys/key_field_readers.h"
#include "items/keys/keys_fields.h"
#include "items/keys/keys_items.h"
#include "items/keys/message_file.h"
#include "platform/codepage.h"
#include "platform/secret.h"
#include "platform/secure_wipe.h"
#include "text/hex_text.h"
#include "text/number.h"
#include "workbench/fields.h"

namespace korvex {
namespace {

using keys::Bytes;
using keys::Key;
using keys::KeyType;
using keys::RsaEngine;
using keys::RsaHash;

std::u16string hexLine(std::u16string_view label, std::span<const std::uint8_t> v)
{
    return std::u16string(label) + hexRun(v.data(), v.size(), "%02x") + u"\r\n";
}

std::u16string latin(std::string_view s)
{
    return widenLatin1(s);
}

// What an RSA key box takes, in the words of a refusal.
constexpr std::u16string_view kRsaKeyForms = u"a key as hex, PEM, DER, a file's path or RSA components";
constexpr std::u16string_view kRsaValueForms = u"hex, base64 or a file's path";

// Any form 密钥格式转换 reads: PEM, DER as hex or base64, a file, or the
// components one "name = hex" line each. The key must be RSA of 1024 to
// 8192 bits; its private half, when given, must match the public one.
bool readRsaKey(FieldReader& r, Workbench& wb, Field field, const FieldDecl& decl, Key& key, RsaEngine& engine)
{
    std::string error;
    const std::u16string text = trim(wb.field(field));
    if (text.empty()) {
        r.refuse(field, decl, kRsaKeyForms, u"nothing");
        return false;
    }
    if (keys::readRsaComponents(text, key, error)) {
        if (!error.empty()) {
            wb.appendRefusal(u"key: " + latin(error) + u"\r\n");
            return false;
        }
    } else {
        keys::DerInput input;
        if (!readDerField(r, wb, field, decl, input, FileLine::Named, kRsaKeyForms))
            return false;
        if (input.encrypted || input.label == "ENCRYPTED PRIVATE KEY") {
            wb.appendRefusal(u"encrypted private key refused: only unencrypted keys are read\r\n");
            return false;
        }
        keys::KeyForm form{};
        bool ok = false;
        if (!input.label.empty()) {
            if (!keys::formOfPemLabel(input.label, form)) {
                wb.appendRefusal(latin("PEM label " + input.label + " is not a key") + u"\r\n");
                return false;
            }
            ok = keys::readDerKeyAs(form, input.der, key, error);
        } else {
            ok = keys::readDerKey(input.der, key, form, error);
        }
        if (!ok) {
            wb.appendRefusal(u"key: " + latin(error) + u"\r\n");
            return false;
        }
    }
    if (key.type != KeyType::Rsa) {
        wb.appendRefusal(u"key: a " + latin(keys::keyTypeName(key.type)) + u" key, not RSA\r\n");
        return false;
    }
    bool checked = false;
    if (!keys::completeAndCheck(key, checked, error) || !engine.load(key, error)) {
        wb.appendRefusal(u"key: " + latin(error) + u"\r\n");
        return false;
    }
    return true;
}

// A hex, base64 or file box (a signature, a ciphertext): PEM is no value.
bool readValue(FieldReader& r, Workbench& wb, Field field, const FieldDecl& decl, keys::DerInput& input)
{
    if (!readDerField(r, wb, field, decl, input, FileLine::Named, kRsaValueForms))
        return false;
    if (!input.label.empty()) {
        r.refuse(field, decl, kRsaValueForms, u"PEM \"" + latin(input.label) + u"\"");
        return false;
    }
    return true;
}

// The digests kRsaDigest lists, in its order.
constexpr RsaHash kRsaHashes[] = {DigestKind::Sha256, DigestKind::Sha384, DigestKind::Sha512};

// A digest named as every digest field names it ("sha384", "384").
std::optional<std::size_t> digestAlias(std::u16string_view typed)
{
    const std::optional<DigestKind> named = readDigestName(typed);
    for (std::size_t i = 0; named && i < std::size(kRsaHashes); ++i)
        if (*named == kRsaHashes[i])
            return i;
    return std::nullopt;
}

// PKCS#1 v1.5 and PSS by name, in any case, with or without '#', '-', '_'
// or blanks.
std::optional<std::size_t> paddingAlias(std::u16string_view typed)
{
    const std::u16string t = toUpperAscii(removeAll(typed, {u" ", u"#", u"-", u"_"}));
    if (t == u"V1.5" || t == u"PKCS1" || t == u"PKCS1V1.5")
        return 0;
    if (t == u"PSS")
        return 1;
    return std::nullopt;
}

// InputE: the PSS salt length in bytes, empty for the hash length; a
// verifier may also take "auto" (the length the encoding shows).
bool readSaltLength(FieldReader& r, Workbench& wb, RsaHash hash, bool allowAuto, std::uint64_t& salt, bool& fromEm)
{
    const std::u16string& t = wb.field(Field::InputE);
    fromEm = false;
    if (trimBlanks(t).empty()) {
        salt = keys::rsaHashLength(hash);
        return true;
    }
    if (!allowAuto) {
        const std::optional<std::uint64_t> v = r.number(Field::InputE, fields::kPssSaltLength);
        salt = v.value_or(0);
        return v.has_value();
    }
    if (toLowerAscii(trim(t)) == u"auto") {
        fromEm = true;
        return true;
    }
    const std::optional<std::uint64_t> v = parseUnsigned(t);
    if (!v) {
        r.refuse(Field::InputE, fields::kPssSaltLengthOrAuto, u"a number (decimal or 0x hex) or auto", quotedTyped(t));
        return false;
    }
    salt = *v;
    return true;
}

}  // namespace

namespace {

// mHash: the digest of InputA's hex data, or of the file it names (read in
// chunks, any size).
bool readMessageHash(FieldReader& r, Workbench& wb, RsaHash hash, Bytes& mHash, std::u16string& out)
{
    const std::u16string a = trim(wb.field(Field::InputA));
    const std::u16string name = latin(keys::rsaHashName(hash));
    Bytes message;
    if (a.empty() || keys::parseLooseHex(a, message)) {
        mHash = keys::rsaDigest(hash, message);
        out += a.empty() ? std::u16string(u"消息为空\r\n") : formatAscii("MsgLen = %zu\r\n", message.size());
        out += hexLine(u"mHash = " + name + u"(M) = ", mHash);
        return true;
    }
    std::uint64_t total = 0;
    if (!digestMessageFile(r, wb, hash, mHash, total))
        return false;
    out += formatAscii("file %llu bytes\r\n", static_cast<unsigned long long>(total));
    out += hexLine(u"mHash = " + name + u"(file) = ", mHash);
    return true;
}

std::u16string schemeLine(const RsaEngine& engine, bool pss, RsaHash hash, long salt)
{
    const std::string h(keys::rsaHashName(hash));
    std::string s = "RSA " + std::to_string(engine.modulusBits()) + " bits, ";
    if (!pss)
        return latin(s + "PKCS#1 v1.5, " + h) + u"\r\n";
    s += "PSS, " + h + ", MGF1-" + h + ", ";
    s += salt < 0 ? std::string("salt length from EM") : "salt " + std::to_string(salt) + " bytes";
    return latin(s) + u"\r\n";
}

std::u16string publicLines(const Key& key)
{
    return hexLine(u"公钥 n = ", key.rsa.n) + hexLine(u"公钥 e = ", key.rsa.e);
}

// The PSS values in the order a hand check runs: signing from the salt to
// EM, verifying from EM back to H'.
std::u16string pssLines(const keys::PssTrace& t, RsaHash hash, bool verifying)
{
    const std::u16string h = latin(keys::rsaHashName(hash));
    std::u16string o;
    const auto add = [&o](std::u16string_view label, const Bytes& v, bool show) {
        if (show)
            o += hexLine(label, v);
    };
    if (!verifying) {
        add(u"salt = ", t.salt, true);
        add(u"M' = 00*8||mHash||salt = ", t.mPrime, true);
        add(u"H = " + h + u"(M') = ", t.h, true);
        add(u"DB = PS||01||salt = ", t.db, true);
        add(u"dbMask = MGF1(H) = ", t.dbMask, true);
        add(u"maskedDB = DB xor dbMask = ", t.maskedDb, true);
        add(u"EM = maskedDB||H||bc = ", t.em, true);
        return o;
    }
    add(u"maskedDB = ", t.maskedDb, !t.maskedDb.empty());
    add(u"H = ", t.h, !t.h.empty());
    add(u"dbMask = MGF1(H) = ", t.dbMask, !t.dbMask.empty());
    add(u"DB = maskedDB xor dbMask = ", t.db, !t.db.empty());
    add(u"salt = ", t.salt, !t.mPrime.empty());
    add(u"M' = 00*8||mHash||salt = ", t.mPrime, !t.mPrime.empty());
    add(u"H' = " + h + u"(M') = ", t.hCheck, !t.hCheck.empty());
    return o;
}

struct SignSetup {
    Key key;
    RsaEngine engine;
    RsaHash hash = RsaHash::Sha256;
    bool pss = true;
    long salt = 0;
    Bytes mHash;
    std::u16string out;
};

// Reads every field the two signature items share, checks before writing.
bool readSignSetup(FieldReader& r, Workbench& wb, SignSetup& s, bool verifying)
{
    std::optional<std::size_t> padding, digest;
    if (!(padding = readChoice(r, wb, Field::InputC, fields::kRsaPadding, paddingAlias)) ||
        !(digest = readChoice(r, wb, Field::InputD, fields::kRsaDigest, digestAlias)))
        return false;
    s.pss = *padding == 1;
    s.hash = kRsaHashes[*digest];
    std::uint64_t salt = 0;
    bool saltFromEm = false;
    if (s.pss && !readSaltLength(r, wb, s.hash, verifying, salt, saltFromEm))
        return false;
    const FieldDecl& keyDecl = verifying ? fields::kRsaVerifyingKey : fields::kRsaSigningKey;
    if (!readMessageHash(r, wb, s.hash, s.mHash, s.out) || !readRsaKey(r, wb, Field::InputB, keyDecl, s.key, s.engine))
        return false;
    if (!verifying && !s.engine.hasPrivate()) {
        wb.appendRefusal(u"signing needs a private key in InputB\r\n");
        return false;
    }
    const std::size_t bits = s.engine.modulusBits();
    if (s.pss && !saltFromEm && salt > keys::pssMaxSalt(s.hash, bits)) {
        wb.appendRefusal(formatAscii("PSS salt of %llu bytes does not fit a %zu-bit key with %s (at most %zu)\r\n",
                                     static_cast<unsigned long long>(salt), bits,
                                     std::string(keys::rsaHashName(s.hash)).c_str(), keys::pssMaxSalt(s.hash, bits)));
        return false;
    }
    // Below the key's size now: a long holds it, -1 standing for the
    // length EM shows.
    s.salt = saltFromEm ? -1 : static_cast<long>(salt);
    return true;
}

// The sizes kRsaBits lists, in its order.
constexpr std::size_t kKeygenBits[] = {2048, 3072, 4096};

// InputA: one of kRsaBits's choices (empty = 2048); 0 for anything else.
std::size_t keygenBits(const Workbench& wb)
{
    const std::optional<std::size_t> i = matchChoice(fields::kRsaBits, wb.field(Field::InputA));
    return i ? kKeygenBits[*i] : 0;
}

// Work announced in the bytes of the other long items, so a front end runs
// the prime search away from its window with Cancel: it grows as bits^4
// (the number of candidates times the cost of testing one), 2048 bits
// taking about as long as hashing 64 MiB.
constexpr std::uint64_t kKeygenWork2048 = 64ull << 20;

}  // namespace

std::uint64_t rsaKeygenWorkSize(const Workbench& wb)
{
    const std::uint64_t q = keygenBits(wb) / 1024;
    return q == 0 ? 0 : kKeygenWork2048 * q * q * q * q / 16;
}

Outcome calcRsaKeygen(Workbench& wb)
{
    FieldReader r(wb);
    const std::optional<std::size_t> size = readChoice(r, wb, Field::InputA, fields::kRsaBits);
    if (!size)
        return r.refusal();
    const std::size_t bits = kKeygenBits[*size];
    // The prime search reports candidates, not a fraction done: the bar
    // moves towards the end and never reaches it before the key is there.
    const std::uint64_t total = rsaKeygenWorkSize(wb);
    const auto goOn = [&wb, total](std::uint64_t calls) {
        return wb.progress(total - total / (1 + calls / 64), total);
    };
    Key key;
    std::string error;
    const platform::RunEnd end = keys::rsaGenerate(bits, key, error, goOn);
    if (end != platform::RunEnd::Done) {
        return refuse(wb, end == platform::RunEnd::Cancelled ? std::u16string(kCancelledLine) : latin(error) + u"\r\n");
    }
    // The private key's PEM goes into a text that wipes every block it
    // gives back as it grows.
    std::string privPem = asn1::writePem("PRIVATE KEY", keys::writePkcs8(key), "\r\n");
    platform::SecretText out = u"RSA密钥对 ";
    out += formatAscii("%zu bits, e = 65537\r\n", keys::bitLength(key.rsa.n));
    out += hexLine(u"n = ", key.rsa.n);
    for (const unsigned char c : privPem)
        out.push_back(static_cast<char16_t>(c));
    platform::secureWipe(privPem.data(), privPem.size());
    out += latin(asn1::writePem("PUBLIC KEY", keys::writeSpki(key), "\r\n"));
    wb.appendResult(out);
    return Outcome::Ok;
}

Outcome calcRsaSign(Workbench& wb)
{
    FieldReader r(wb);
    SignSetup s;
    if (!readSignSetup(r, wb, s, false))
        return readerOutcome(r, wb);
    const std::size_t k = s.engine.modulusBytes();
    const std::size_t emBits = s.engine.modulusBits() - 1;
    std::u16string& o = s.out;
    o += schemeLine(s.engine, s.pss, s.hash, s.salt);
    // EM as the k-byte integer the private operation takes (a zero byte in
    // front when emLen = k - 1).
    Bytes m(k, 0);
    if (s.pss) {
        platform::SecretBytes salt(static_cast<std::size_t>(s.salt));
        if (!keys::randomBytes(salt)) {
            return refuse(wb, u"random number generator failed\r\n");
        }
        keys::PssTrace t;
        keys::emsaPssEncode(s.hash, s.mHash, salt, emBits, t);
        o += pssLines(t, s.hash, false);
        std::copy(t.em.begin(), t.em.end(), m.end() - static_cast<std::ptrdiff_t>(t.em.size()));
    } else {
        Bytes em;
        if (!keys::emsaPkcs1v15Encode(s.hash, s.mHash, k, em)) {
            return refuse(wb, u"key too small for this hash\r\n");
        }
        o += hexLine(u"DigestInfo = ", keys::digestInfo(s.hash, s.mHash));
        o += hexLine(u"EM = 00||01||FF..FF||00||DigestInfo = ", em);
        m = em;
    }
    platform::SecretBytes sig;
    if (!s.engine.privateOp(m, sig)) {
        return refuse(wb, u"RSA private-key operation failed\r\n");
    }
    o += hexLine(u"S = EM^d mod n = ", sig) + publicLines(s.key) + u"签名S放入inputF\r\n";
    wb.appendResult(o);
    wb.setField(Field::InputF, hexRun(sig.data(), sig.size(), "%02x"));
    return Outcome::Ok;
}

Outcome calcRsaVerify(Workbench& wb)
{
    FieldReader r(wb);
    SignSetup s;
    if (!readSignSetup(r, wb, s, true))
        return readerOutcome(r, wb);
    keys::DerInput sigInput;
    if (!readValue(r, wb, Field::InputF, fields::kRsaSignature, sigInput))
        return readerOutcome(r, wb);
    const Bytes& sig = sigInput.der;
    const std::size_t k = s.engine.modulusBytes();
    const std::size_t bits = s.engine.modulusBits();
    std::u16string& o = s.out;
    o += schemeLine(s.engine, s.pss, s.hash, s.salt);
    const auto fail = [&](const std::u16string& why) {
        return refuse(wb, o + publicLines(s.key) + u"verify result err: " + why + u"\r\n");
    };
    if (sig.size() != k)
        return fail(formatAscii("signature is %zu bytes, a %zu-bit key needs %zu", sig.size(), bits, k));
    o += hexLine(u"S = ", sig);
    Bytes em;
    if (!s.engine.publicOp(sig, em))
        return fail(u"signature S is not below n");
    o += hexLine(u"EM = S^e mod n = ", em);
    if (s.pss) {
        const std::size_t emBits = bits - 1;
        const std::size_t emLen = (emBits + 7) / 8;
        if (emLen < k) {
            if (em[0] != 0)
                return fail(u"bad padding: EM is longer than the modulus allows");
            em.erase(em.begin());
        }
        keys::PssTrace t;
        std::string why;
        const keys::VerifyFault fault = keys::emsaPssVerify(s.hash, s.mHash, em, emBits, s.salt, t, why);
        o += pssLines(t, s.hash, true);
        if (fault != keys::VerifyFault::None)
            return fail(latin(why));
    } else {
        Bytes expected;
        keys::emsaPkcs1v15Encode(s.hash, s.mHash, k, expected);
        o += hexLine(u"EM' = 00||01||FF..FF||00||DigestInfo = ", expected);
        if (em != expected) {
            // Which part differs: the padding, the DigestInfo around the
            // digest, or the digest itself.
            const std::size_t tLen = keys::digestInfo(s.hash, s.mHash).size();
            const std::size_t hLen = keys::rsaHashLength(s.hash);
            if (!std::equal(em.begin(), em.end() - static_cast<std::ptrdiff_t>(tLen), expected.begin()))
                return fail(u"bad padding: EM is not 00 01 FF..FF 00 DigestInfo");
            if (!std::equal(em.end() - static_cast<std::ptrdiff_t>(tLen), em.end() - static_cast<std::ptrdiff_t>(hLen),
                            expected.end() - static_cast<std::ptrdiff_t>(tLen)))
                return fail(u"bad padding: DigestInfo is not that of " + latin(keys::rsaHashName(s.hash)));
            return fail(u"hash mismatch: the digest in EM is not mHash");
        }
    }
    wb.appendResult(o + publicLines(s.key) + u"verify result ok\r\n");
    return Outcome::Ok;
}

Outcome calcRsaOaep(Workbench& wb)
{
    FieldReader r(wb);
    const std::optional<std::size_t> direction = readChoice(r, wb, Field::InputC, fields::kEncryptOrDecrypt);
    if (!direction)
        return r.refusal();
    const bool encrypt = *direction == 0;
    Bytes label;
    if (!r.hex(Field::InputD, fields::kOaepLabel, label))
        return r.refusal();
    platform::SecretBytes message;
    if (encrypt && !r.secretHex(Field::InputA, fields::kOaepPlaintext, message))
        return r.refusal();
    Key key;
    RsaEngine engine;
    if (!readRsaKey(r, wb, Field::InputB, fields::kRsaOaepKey, key, engine))
        return readerOutcome(r, wb);
    const std::size_t k = engine.modulusBytes();
    const std::size_t bits = engine.modulusBits();
    const auto lines = [](std::initializer_list<std::pair<std::u16string_view, std::span<const std::uint8_t>>> l) {
        std::u16string o;
        for (const auto& [name, v] : l)
            o += hexLine(name, v);
        return o;
    };
    // Holds the plaintext: every block it grows through is wiped.
    platform::SecretText o;
    o = formatAscii("RSA %zu bits, OAEP, SHA-256, MGF1-SHA-256\r\n", bits);

    if (encrypt) {
        if (message.size() > keys::oaepMaxMessage(k)) {
            return refuse(wb, formatAscii("message too long for OAEP: %zu bytes, a %zu-bit key takes at most %zu\r\n",
                                          message.size(), bits, keys::oaepMaxMessage(k)));
        }
        platform::SecretArray<32> seed;
        if (!keys::randomBytes(seed)) {
            return refuse(wb, u"random number generator failed\r\n");
        }
        keys::OaepTrace t;
        keys::oaepEncode(label, message, seed, k, t);
        Bytes c;
        if (!engine.publicOp(t.em, c)) {
            return refuse(wb, u"RSA public-key operation failed\r\n");
        }
        o += formatAscii("MsgLen = %zu (at most %zu)\r\n", message.size(), keys::oaepMaxMessage(k));
        o += lines({{u"L = ", label},
                    {u"lHash = SHA-256(L) = ", t.lHash},
                    {u"DB = lHash||PS||01||M = ", t.db},
                    {u"seed = ", t.seed},
                    {u"dbMask = MGF1(seed) = ", t.dbMask},
                    {u"maskedDB = DB xor dbMask = ", t.maskedDb},
                    {u"seedMask = MGF1(maskedDB) = ", t.seedMask},
                    {u"maskedSeed = seed xor seedMask = ", t.maskedSeed},
                    {u"EM = 00||maskedSeed||maskedDB = ", t.em},
                    {u"C = EM^e mod n = ", c}});
        o += publicLines(key) + u"密文C放入inputE\r\n";
        wb.appendResult(o);
        wb.setField(Field::InputE, hexRun(c.data(), c.size(), "%02x"));
        return Outcome::Ok;
    }

    if (!engine.hasPrivate()) {
        return refuse(wb, u"decryption needs a private key in InputB\r\n");
    }
    keys::DerInput cInput;
    if (!readValue(r, wb, Field::InputE, fields::kOaepCiphertext, cInput))
        return readerOutcome(r, wb);
    // From here every failure is the same line (RFC 8017 7.1.2 note): a
    // wrong length, C not below n and a bad encoding must not be told apart.
    platform::SecretBytes em;
    keys::OaepTrace t;
    if (cInput.der.size() != k || !engine.privateOp(cInput.der, em) || !keys::oaepDecode(label, em, t)) {
        return refuse(wb, u"decryption error\r\n");
    }
    o += lines({{u"L = ", label},
                {u"lHash = SHA-256(L) = ", t.lHash},
                {u"C = ", cInput.der},
                {u"EM = C^d mod n = ", t.em},
                {u"maskedSeed = ", t.maskedSeed},
                {u"maskedDB = ", t.maskedDb},
                {u"seedMask = MGF1(maskedDB) = ", t.seedMask},
                {u"seed = maskedSeed xor seedMask = ", t.seed},
                {u"dbMask = MGF1(seed) = ", t.dbMask},
                {u"DB = maskedDB xor dbMask = ", t.db},
                {u"M = ", t.message}});
    o += formatAscii("MsgLen = %zu\r\n", t.message.size());
    wb.appendResult(o);
    return Outcome::Ok;
}

}  // namespace korvex
