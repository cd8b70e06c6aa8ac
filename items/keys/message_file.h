// The message file of the signature items (ECDSA_P256, Ed25519, RSA签名,
// RSA验证签名): InputA names a file whose digest is signed, read in chunks
// as long work with progress and Cancel.
#pragma once

#include <cstdint>

#include "algo/keys/rsa_schemes.h"
#include "workbench/field_readers.h"
#include "workbench/workbench.h"

namespace korvex {

// The digest of the file InputA names (InputA holds neither hex data nor an
// empty text). False after the refusal: the field's line through `r` when
// InputA names no file ("InputA 消息 message: hex or a file's path, got
// '...'"), else "calculation cancelled" or the read error; `size` gets the
// bytes read.
bool digestMessageFile(FieldReader& r, Workbench& wb, keys::RsaHash hash, keys::Bytes& digest, std::uint64_t& size);

}  // namespace korvex
