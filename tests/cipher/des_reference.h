// Single DES in ECB through OpenSSL's low-level DES calls: the reference the
// DES core and the DES items are checked against. Include after defining
// OPENSSL_SUPPRESS_DEPRECATED.
#pragma once

#include <openssl/des.h>

#include <cstring>

#include "aes_des_support.h"

namespace korvex::test {

inline Bytes refDesEcb(const Bytes& key, const Bytes& in, bool encrypt)
{
    DES_cblock k;
    std::memcpy(k, key.data(), 8);
    DES_key_schedule ks;
    DES_set_key_unchecked(&k, &ks);
    Bytes out(in.size());
    for (std::size_t off = 0; off + 8 <= in.size(); off += 8) {
        DES_cblock block, result;
        std::memcpy(block, in.data() + off, 8);
        DES_ecb_encrypt(&block, &result, &ks, encrypt ? DES_ENCRYPT : DES_DECRYPT);
        std::memcpy(out.data() + off, result, 8);
    }
    return out;
}

}  // namespace korvex::test
