// Items of "密钥与证书": the DER viewer, SM2 values between their raw and
// standard encodings, keys between every common form, and ECDSA P-256 and
// Ed25519 signatures, RSA signatures (PKCS#1 v1.5, PSS) and OAEP, X25519
// and ECDH key agreement.
#pragma once

#include "workbench/workbench.h"

namespace korvex {

// "ASN.1解析"
Outcome calcAsn1View(Workbench& wb);
// "SM2格式转换"
Outcome calcSm2Format(Workbench& wb);
// "密钥格式转换"
Outcome calcKeyConvert(Workbench& wb);
// "ECDSA_P256"
Outcome calcEcdsaP256(Workbench& wb);
// "Ed25519"
Outcome calcEd25519(Workbench& wb);
// "RSA密钥生成"
Outcome calcRsaKeygen(Workbench& wb);
// Its prime search as work for a front end to run with progress and Cancel.
std::uint64_t rsaKeygenWorkSize(const Workbench& wb);
// "RSA签名"
Outcome calcRsaSign(Workbench& wb);
// The bytes of the file the signature items (ECDSA_P256, Ed25519, RSA签名,
// RSA验证签名) would read from InputA; 0 for hex data.
std::uint64_t messageFileWorkSize(const Workbench& wb);
// "RSA验证签名"
Outcome calcRsaVerify(Workbench& wb);
// "RSA_OAEP"
Outcome calcRsaOaep(Workbench& wb);
// "X25519"
Outcome calcX25519(Workbench& wb);
// "ECDH"
Outcome calcEcdh(Workbench& wb);

}  // namespace korvex
