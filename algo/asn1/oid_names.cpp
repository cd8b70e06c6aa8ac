/*
 * Turns the dotted text of an object identifier into a short readable name, using a fixed table
 * built into the program. The table is ordered by the text of its keys, a compile-time check
 * enforces that order, and the lookup relies on it for a binary search. Nothing is allocated or
 * changed at run time, so lookups can run from several threads at once. The match is on the exact
 * text, so a key has to be spelled as oidToText() would write it, without leading zeros or spaces.
 */
#include "algo/asn1/oid_names.h"

#include <algorithm>
#include <iterator>

namespace korvex::asn1 {
namespace {

// Both views refer to string literals, which last for the whole run. That is why oidName() can
// return a name without copying it and callers may keep the result.
struct OidEntry {
    std::string_view dotted;
    std::string_view name;
};

// Sorted by dotted text (byte order), so a lookup is a binary search.
constexpr OidEntry kOids[] = {
    {"0.9.2342.19200300.100.1.1", "userId"},
    {"0.9.2342.19200300.100.1.25", "domainComponent"},
    {"1.2.156.10197.1.104", "sm4"},
    {"1.2.156.10197.1.104.1", "sm4-ecb"},
    {"1.2.156.10197.1.104.2", "sm4-cbc"},
    {"1.2.156.10197.1.104.3", "sm4-ofb"},
    {"1.2.156.10197.1.104.4", "sm4-cfb"},
    {"1.2.156.10197.1.104.7", "sm4-ctr"},
    {"1.2.156.10197.1.104.8", "sm4-gcm"},
    {"1.2.156.10197.1.104.9", "sm4-ccm"},
    {"1.2.156.10197.1.301", "sm2"},
    {"1.2.156.10197.1.301.1", "sm2sign"},
    {"1.2.156.10197.1.301.2", "sm2exchange"},
    {"1.2.156.10197.1.301.3", "sm2encrypt"},
    {"1.2.156.10197.1.401", "sm3"},
    {"1.2.156.10197.1.401.1", "sm3WithoutKey"},
    {"1.2.156.10197.1.401.2", "hmac-sm3"},
    {"1.2.156.10197.1.501", "SM2-with-SM3"},
    {"1.2.156.10197.1.502", "SM2-with-SHA1"},
    {"1.2.156.10197.1.503", "SM2-with-SHA256"},
    {"1.2.156.10197.6.1.4.2.1", "sm2-data"},
    {"1.2.156.10197.6.1.4.2.2", "sm2-signedData"},
    {"1.2.156.10197.6.1.4.2.3", "sm2-envelopedData"},
    {"1.2.840.10040.4.1", "dsa"},
    {"1.2.840.10040.4.3", "dsa-with-sha1"},
    {"1.2.840.10045.2.1", "ecPublicKey"},
    {"1.2.840.10045.3.1.1", "prime192v1"},
    {"1.2.840.10045.3.1.7", "prime256v1"},
    {"1.2.840.10045.4.1", "ecdsa-with-SHA1"},
    {"1.2.840.10045.4.3.1", "ecdsa-with-SHA224"},
    {"1.2.840.10045.4.3.2", "ecdsa-with-SHA256"},
    {"1.2.840.10045.4.3.3", "ecdsa-with-SHA384"},
    {"1.2.840.10045.4.3.4", "ecdsa-with-SHA512"},
    {"1.2.840.113549.1.1.1", "rsaEncryption"},
    {"1.2.840.113549.1.1.10", "RSASSA-PSS"},
    {"1.2.840.113549.1.1.11", "sha256WithRSAEncryption"},
    {"1.2.840.113549.1.1.12", "sha384WithRSAEncryption"},
    {"1.2.840.113549.1.1.13", "sha512WithRSAEncryption"},
    {"1.2.840.113549.1.1.14", "sha224WithRSAEncryption"},
    {"1.2.840.113549.1.1.4", "md5WithRSAEncryption"},
    {"1.2.840.113549.1.1.5", "sha1WithRSAEncryption"},
    {"1.2.840.113549.1.1.7", "RSAES-OAEP"},
    {"1.2.840.113549.1.1.8", "mgf1"},
    {"1.2.840.113549.1.1.9", "pSpecified"},
    {"1.2.840.113549.1.12.10.1.2", "pkcs8ShroudedKeyBag"},
    {"1.2.840.113549.1.5.12", "PBKDF2"},
    {"1.2.840.113549.1.5.13", "PBES2"},
    {"1.2.840.113549.1.7.1", "pkcs7-data"},
    {"1.2.840.113549.1.7.2", "pkcs7-signedData"},
    {"1.2.840.113549.1.7.3", "pkcs7-envelopedData"},
    {"1.2.840.113549.1.7.6", "pkcs7-encryptedData"},
    {"1.2.840.113549.1.9.1", "emailAddress"},
    {"1.2.840.113549.1.9.14", "extensionRequest"},
    {"1.2.840.113549.1.9.3", "contentType"},
    {"1.2.840.113549.1.9.4", "messageDigest"},
    {"1.2.840.113549.1.9.5", "signingTime"},
    {"1.2.840.113549.1.9.7", "challengePassword"},
    {"1.2.840.113549.2.10", "hmacWithSHA384"},
    {"1.2.840.113549.2.11", "hmacWithSHA512"},
    {"1.2.840.113549.2.5", "md5"},
    {"1.2.840.113549.2.7", "hmacWithSHA1"},
    {"1.2.840.113549.2.9", "hmacWithSHA256"},
    {"1.3.101.110", "X25519"},
    {"1.3.101.111", "X448"},
    {"1.3.101.112", "Ed25519"},
    {"1.3.101.113", "Ed448"},
    {"1.3.132.0.10", "secp256k1"},
    {"1.3.132.0.33", "secp224r1"},
    {"1.3.132.0.34", "secp384r1"},
    {"1.3.132.0.35", "secp521r1"},
    {"1.3.132.1.12", "ecDH"},
    {"1.3.14.3.2.26", "sha1"},
    {"1.3.6.1.4.1.11129.2.4.2", "ctPrecertificateSCTs"},
    {"1.3.6.1.4.1.311.20.2.3", "msUPN"},
    {"1.3.6.1.5.5.7.1.1", "authorityInfoAccess"},
    {"1.3.6.1.5.5.7.3.1", "serverAuth"},
    {"1.3.6.1.5.5.7.3.2", "clientAuth"},
    {"1.3.6.1.5.5.7.3.3", "codeSigning"},
    {"1.3.6.1.5.5.7.3.4", "emailProtection"},
    {"1.3.6.1.5.5.7.3.8", "timeStamping"},
    {"1.3.6.1.5.5.7.3.9", "OCSPSigning"},
    {"1.3.6.1.5.5.7.48.1", "ocsp"},
    {"1.3.6.1.5.5.7.48.2", "caIssuers"},
    {"2.16.840.1.101.3.4.1.2", "aes-128-cbc"},
    {"2.16.840.1.101.3.4.1.22", "aes-192-cbc"},
    {"2.16.840.1.101.3.4.1.42", "aes-256-cbc"},
    {"2.16.840.1.101.3.4.1.46", "aes-256-gcm"},
    {"2.16.840.1.101.3.4.1.6", "aes-128-gcm"},
    {"2.16.840.1.101.3.4.2.1", "sha256"},
    {"2.16.840.1.101.3.4.2.2", "sha384"},
    {"2.16.840.1.101.3.4.2.3", "sha512"},
    {"2.16.840.1.101.3.4.2.4", "sha224"},
    {"2.16.840.1.101.3.4.2.8", "sha3-256"},
    {"2.16.840.1.101.3.4.3.10", "ecdsa-with-SHA3-256"},
    {"2.5.29.14", "subjectKeyIdentifier"},
    {"2.5.29.15", "keyUsage"},
    {"2.5.29.17", "subjectAltName"},
    {"2.5.29.18", "issuerAltName"},
    {"2.5.29.19", "basicConstraints"},
    {"2.5.29.30", "nameConstraints"},
    {"2.5.29.31", "cRLDistributionPoints"},
    {"2.5.29.32", "certificatePolicies"},
    {"2.5.29.32.0", "anyPolicy"},
    {"2.5.29.35", "authorityKeyIdentifier"},
    {"2.5.29.36", "policyConstraints"},
    {"2.5.29.37", "extKeyUsage"},
    {"2.5.4.10", "organizationName"},
    {"2.5.4.11", "organizationalUnitName"},
    {"2.5.4.12", "title"},
    {"2.5.4.17", "postalCode"},
    {"2.5.4.3", "commonName"},
    {"2.5.4.4", "surname"},
    {"2.5.4.42", "givenName"},
    {"2.5.4.5", "serialNumber"},
    {"2.5.4.6", "countryName"},
    {"2.5.4.7", "localityName"},
    {"2.5.4.8", "stateOrProvinceName"},
    {"2.5.4.9", "streetAddress"},
};

constexpr bool sorted()
{
    for (std::size_t i = 1; i < std::size(kOids); ++i)
        if (!(kOids[i - 1].dotted < kOids[i].dotted))
            return false;
    return true;
}
// A new entry in the wrong place stops the build here. Without this the program would still
// compile, and the search could miss entries that are in the table.
static_assert(sorted(), "kOids must stay sorted for the binary search");

}  // namespace

// An unknown identifier gives an empty view, so callers can test empty() and fall back to the
// dotted text. An empty argument, which is what oidToText() returns for malformed contents,
// matches no key and also gives an empty view.
std::string_view oidName(std::string_view dotted)
{
    // Finds the first key that is not less than the text asked for, which is the match if there is
    // one and otherwise the place where it would be inserted.
    const auto it = std::lower_bound(std::begin(kOids), std::end(kOids), dotted,
                                     [](const OidEntry& e, std::string_view d) { return e.dotted < d; });
    if (it != std::end(kOids) && it->dotted == dotted)
        return it->name;
    return {};
}

}  // namespace korvex::asn1
