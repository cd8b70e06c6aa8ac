// Each digest of the registry as OpenSSL names it: the independent side of
// the digest tests, written from the standards' names, not from our table.
#pragma once

#include <openssl/evp.h>

#include "algo/digest/digest.h"

namespace korvex::test {

inline const EVP_MD* evpOf(DigestKind k)
{
    switch (k) {
    case DigestKind::Md5:
        return EVP_md5();
    case DigestKind::Sha1:
        return EVP_sha1();
    case DigestKind::Sha224:
        return EVP_sha224();
    case DigestKind::Sha256:
        return EVP_sha256();
    case DigestKind::Sha384:
        return EVP_sha384();
    case DigestKind::Sha512:
        return EVP_sha512();
    case DigestKind::Sm3:
        return EVP_sm3();
    case DigestKind::Sha3_256:
        return EVP_sha3_256();
    case DigestKind::Sha3_384:
        return EVP_sha3_384();
    case DigestKind::Sha3_512:
        return EVP_sha3_512();
    case DigestKind::Blake2b512:
        return EVP_blake2b512();
    }
    return nullptr;
}

}  // namespace korvex::test
