// Helpers of the RSA tests: base64 through OpenSSL (an encoder
// independent of ours), and the hex runs the traces print.
#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "support/vector_file.h"

namespace korvex::rsatest {

using Bytes = std::vector<std::uint8_t>;

struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// The base64 body of a PEM text: every line that is not an armour line,
// joined without line ends.
inline std::string pemBody(const std::string& pem)
{
    std::string body;
    std::istringstream in(pem);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("-----", 0) == 0)
            continue;
        body += line;
    }
    return body;
}

inline Bytes b64Decode(const std::string& text)
{
    Bytes out(text.size() / 4 * 3 + 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0)
        return {};
    std::size_t len = static_cast<std::size_t>(n);
    // EVP_DecodeBlock keeps the bytes of the padding: drop them.
    if (!text.empty() && text.back() == '=')
        --len;
    if (text.size() > 1 && text[text.size() - 2] == '=')
        --len;
    out.resize(len);
    return out;
}

inline std::string b64Encode(const Bytes& data)
{
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(),
                                  static_cast<int>(data.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// PEM text with 64-character lines and LF line ends.
inline std::string toPem(const std::string& label, const Bytes& der)
{
    const std::string body = b64Encode(der);
    std::string out = "-----BEGIN " + label + "-----\n";
    for (std::size_t i = 0; i < body.size(); i += 64)
        out += body.substr(i, 64) + "\n";
    out += "-----END " + label + "-----\n";
    return out;
}

inline std::string hexRunOf(const Bytes& data, const char* format)
{
    std::string out;
    char piece[8];
    for (std::uint8_t b : data) {
        std::snprintf(piece, sizeof piece, format, b);
        out += piece;
    }
    return out;
}

inline std::string hexRunOf(const std::string& text, const char* format)
{
    return hexRunOf(Bytes(text.begin(), text.end()), format);
}

}  // namespace korvex::rsatest
