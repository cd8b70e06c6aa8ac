// The message file of the signature items (ECDSA_P256, Ed25519, RSA签名,
// RSA验证签名): InputA names a file whose digest is signed, read in chunks
// as long work with progress and Cancel.
#pragma once

#include <cstdint>

#include "algo/keys/rsa_schemes.h"
#include "workbench/workbench.h"

namespace korvex {

// The digest of the file InputA names (InputA holds neither hex data nor an
// empty text). False after appending the item's line: "InputA is neither
// hex data nor the path of a file", "calculation cancelled" or the read
// error; `size` gets the bytes read.
bool digestMessageFile(Workbench& wb, keys::RsaHash hash, keys::Bytes& digest, std::uint64_t& size);

}  // namespace korvex
