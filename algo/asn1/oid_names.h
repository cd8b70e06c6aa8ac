// Names of the object identifiers keys, certificates and signatures use:
// PKIX (RFC 5280, RFC 8410), SEC 2, PKCS #1/#5/#7/#8/#9, the NIST algorithm
// arcs, and the Chinese commercial algorithms under 1.2.156.10197
// (GM/T 0006: SM2, SM3, SM4, SM2 signatures with SM3).
#pragma once

#include <string_view>

namespace korvex::asn1 {

// The short name of a dotted OID ("1.2.840.10045.2.1" -> "ecPublicKey");
// empty when it is not one this table knows.
std::string_view oidName(std::string_view dotted);

// Well-known OIDs the key code builds and compares.
namespace oid {
inline constexpr std::string_view RsaEncryption = "1.2.840.113549.1.1.1";
inline constexpr std::string_view EcPublicKey = "1.2.840.10045.2.1";
inline constexpr std::string_view Prime256v1 = "1.2.840.10045.3.1.7";
inline constexpr std::string_view Secp384r1 = "1.3.132.0.34";
inline constexpr std::string_view Sm2Curve = "1.2.156.10197.1.301";
inline constexpr std::string_view Ed25519 = "1.3.101.112";
inline constexpr std::string_view Sm3 = "1.2.156.10197.1.401";
}  // namespace oid

}  // namespace korvex::asn1
