// What the three parts of the key codec share: the EC and Ed25519 keys
// (ec_keys.cpp), the RSA keys (rsa_keys.cpp) and the PKCS#8 /
// SubjectPublicKeyInfo wrapping around them (key_wrapping.cpp). Only those
// files include this; the interface is key_codec.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>

#include "algo/asn1/der.h"
#include "algo/keys/key_codec.h"
#include "platform/secret.h"

namespace korvex::keys::detail {

using asn1::Node;
using Bytes = std::vector<std::uint8_t>;
using Span = std::span<const std::uint8_t>;

constexpr std::size_t kEdSize = 32;

struct BnFree {
    void operator()(BIGNUM* b) const { BN_clear_free(b); }
};
struct CtxFree {
    void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
struct GroupFree {
    void operator()(EC_GROUP* g) const { EC_GROUP_free(g); }
};
struct PointFree {
    void operator()(EC_POINT* p) const { EC_POINT_clear_free(p); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using BnPtr = std::unique_ptr<BIGNUM, BnFree>;
using CtxPtr = std::unique_ptr<BN_CTX, CtxFree>;
using GroupPtr = std::unique_ptr<EC_GROUP, GroupFree>;
using PointPtr = std::unique_ptr<EC_POINT, PointFree>;

inline BnPtr bn(Span bytes)
{
    return BnPtr(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
}
inline BnPtr bnNew()
{
    return BnPtr(BN_new());
}

inline bool isEc(KeyType type)
{
    return type == KeyType::Sm2 || type == KeyType::P256 || type == KeyType::P384;
}

// The key type a named curve's OID stands for (None for another curve).
KeyType typeOfCurveOid(Span contents);

// The OID for a message: dotted with its name, or its length where it is
// too long to be shown as text.
std::string oidLabel(Span contents);

// The DER of a curve's OID.
Bytes ecOid(KeyType type);

// The AlgorithmIdentifier of a key's type.
Bytes algorithmId(const Key& key);

// DER that holds a private key, taken over by the wiping type.
platform::SecretBytes secretOf(Bytes&& der);

// SEC 1 ECPrivateKey; `withCurve` adds [0] (the standalone form does, the
// one inside PKCS#8 leaves it to the AlgorithmIdentifier).
platform::SecretBytes sec1Der(const Key& key, bool withCurve);

// The RSA half of completeAndCheck.
bool completeAndCheckRsa(Key& key, bool& publicWasChecked, std::string& error);

// Reads the key forms from DER; each part of the codec defines the forms
// it owns. Every refusal is one line of English in `error`.
class Reader {
public:
    Reader(Span der, std::string& error) : der_(der), error_(error) {}

    bool parse(Node& root);
    bool fail(std::string text)
    {
        error_ = std::move(text);
        return false;
    }
    Span body(const Node& n) const { return asn1::contents(der_, n); }
    bool unsignedInt(const Node& n, Bytes& out);
    bool smallInt(const Node& n, unsigned& value);
    // AlgorithmIdentifier: the key type it names, and for EC the curve.
    bool algorithm(const Node& alg, KeyType& type);
    // The contents of a BIT STRING without unused bits.
    bool bitString(const Node& n, Span& out);

    // key_wrapping.cpp
    bool pkcs8(const Node& root, Key& key);
    bool spki(const Node& root, Key& key);
    // ec_keys.cpp
    bool ecPoint(KeyType type, Span bits, Bytes& pub);
    bool sec1(const Node& root, KeyType curve, Key& key);
    // rsa_keys.cpp
    bool pkcs1Private(const Node& root, Key& key);
    bool pkcs1Public(const Node& root, Key& key);

private:
    Span der_;
    std::string& error_;
};

}  // namespace korvex::keys::detail
