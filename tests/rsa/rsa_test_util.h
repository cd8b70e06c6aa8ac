// Helpers of the RSA tests: PEM texts (their base64 through OpenSSL, an
// encoder independent of ours), and the hex runs the traces print.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/openssl_support.h"
#include "support/test_support.h"
#include "support/vector_file.h"

namespace korvex::rsatest {

using Bytes = std::vector<std::uint8_t>;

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

// PEM text with 64-character lines and LF line ends.
inline std::string toPem(const std::string& label, const Bytes& der)
{
    const std::string body = test::opensslBase64Encode(der);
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
