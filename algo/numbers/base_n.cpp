/*
 * Converts bytes to text in seven encodings and back. encodeBase picks one of three encoders, for
 * 5-byte groups, 4-byte groups or one whole number, and handles Base16 inline. decodeBase first
 * drops blanks through symbols, which ties the remaining characters to their places in the text,
 * then hands them to the matching decoder. A decoder that refuses its input fills the BaseFault
 * and returns nullopt, so the fault has meaning only after a failure. Base58Check is Base58 over
 * the payload plus base58Checksum, which both directions share.
 */
#include "algo/numbers/base_n.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace korvex::numbers {
namespace {

// In these tables a character's index is its digit value: encoders index into them and indexIn
// searches them, so reordering one changes both directions together.
constexpr const char* kBase32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr const char* kBase32Hex = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
constexpr const char* kBase58 = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
constexpr const char* kZ85 = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
constexpr const char* kBase16 = "0123456789ABCDEF";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string shown(char c, std::size_t position)
{
    std::string s = "'";
    s += c;
    s += "' (character " + std::to_string(position) + ")";
    return s;
}

// Returns the digit value of c, or -1. Folding turns a-z into A-Z before the search, so it suits
// the alphabets that hold upper case alone; Base58 and Z85 give the two cases different values and
// pass false.
int indexIn(const char* alphabet, char c, bool foldCase)
{
    if (foldCase && c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    const char* p = std::strchr(alphabet, c);
    // strchr also matches the terminating zero, so without the '\0' test a zero character in the
    // text would pass as a digit one past the end of the alphabet.
    return c != '\0' && p != nullptr ? static_cast<int>(p - alphabet) : -1;
}

// Packs 5 bytes into a 40-bit group and cuts it into eight 5-bit digits from the top. A short last
// group is filled with zero bits and its unused characters become '='.
std::string encode32(const std::vector<std::uint8_t>& data, const char* alphabet)
{
    std::string out;
    for (std::size_t i = 0; i < data.size(); i += 5) {
        std::uint64_t group = 0;
        const std::size_t n = data.size() - i < 5 ? data.size() - i : 5;
        for (std::size_t j = 0; j < 5; ++j)
            group = (group << 8) | (j < n ? data[i + j] : 0U);
        // Characters needed for n bytes, that is 8n / 5 rounded up. One byte 0xFF takes 2: the
        // digits are 31 and 28, giving "74======" in the Base32 alphabet.
        static constexpr std::size_t kChars[] = {0, 2, 4, 5, 7, 8};
        for (std::size_t j = 0; j < 8; ++j)
            out += j < kChars[n] ? alphabet[(group >> (35 - 5 * j)) & 31U] : '=';
    }
    return out;
}

// Treats the data as one big number: for each byte the digits so far are multiplied by 256 and the
// byte is added. For {1, 0} the digits go from [1] to [24, 4], since 4 * 58 + 24 = 256, and come
// out as "5R".
std::string encode58(const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> digits;  // base 58, least significant first
    for (std::uint8_t byte : data) {
        unsigned carry = byte;
        for (std::uint8_t& d : digits) {
            carry += static_cast<unsigned>(d) << 8;
            d = static_cast<std::uint8_t>(carry % 58);
            carry /= 58;
        }
        while (carry != 0) {
            digits.push_back(static_cast<std::uint8_t>(carry % 58));
            carry /= 58;
        }
    }
    // Leading zero bytes add nothing to the number, so they are written separately as one '1'
    // each; otherwise {0, 5} and {5} would give the same text.
    std::string out;
    for (std::size_t i = 0; i < data.size() && data[i] == 0; ++i)
        out += '1';
    for (std::size_t i = digits.size(); i-- > 0;)
        out += kBase58[digits[i]];
    return out;
}

// Reads 4 bytes as a big-endian 32-bit number and writes it as 5 base-85 digits. A last group of n
// bytes is filled with zeros and keeps its first n + 1 digits: the single byte 0x4D has digits 24,
// 63, 47, 13, 77 and becomes "9`" in Ascii85.
std::string encode85(const std::vector<std::uint8_t>& data, bool z85)
{
    std::string out;
    for (std::size_t i = 0; i < data.size(); i += 4) {
        const std::size_t n = data.size() - i < 4 ? data.size() - i : 4;
        std::uint32_t v = 0;
        for (std::size_t j = 0; j < 4; ++j)
            v = (v << 8) | (j < n ? data[i + j] : 0U);
        // The short form stands for four bytes, so a partial group of zeros must be written out:
        // one zero byte gives "!!". In Z85 'z' is an ordinary digit.
        if (!z85 && n == 4 && v == 0) {
            out += 'z';
            continue;
        }
        char group[5];
        // Remainders come out least significant first, so the group is filled from its end.
        for (int j = 4; j >= 0; --j) {
            const unsigned d = v % 85;
            group[j] = z85 ? kZ85[d] : static_cast<char>('!' + d);
            v /= 85;
        }
        out.append(group, n + 1);
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> base58Checksum(const std::uint8_t* data, std::size_t n)
{
    unsigned char first[EVP_MAX_MD_SIZE], second[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data, n, first, &len, EVP_sha256(), nullptr);
    // The second hash covers the first digest, 32 bytes long; len is read as the input length
    // before the call stores the new length in it.
    EVP_Digest(first, len, second, &len, EVP_sha256(), nullptr);
    return {second, second + 4};
}

std::string encodeBase(BaseEncoding e, const std::vector<std::uint8_t>& data)
{
    switch (e) {
    case BaseEncoding::Base32:
        return encode32(data, kBase32);
    case BaseEncoding::Base32Hex:
        return encode32(data, kBase32Hex);
    case BaseEncoding::Base58:
        return encode58(data);
    case BaseEncoding::Base58Check: {
        std::vector<std::uint8_t> full = data;
        const std::vector<std::uint8_t> check = base58Checksum(data.data(), data.size());
        full.insert(full.end(), check.begin(), check.end());
        return encode58(full);
    }
    case BaseEncoding::Ascii85:
        return encode85(data, false);
    case BaseEncoding::Z85:
        return encode85(data, true);
    case BaseEncoding::Base16: {
        std::string out;
        for (std::uint8_t b : data) {
            out += kBase16[b >> 4];
            out += kBase16[b & 15U];
        }
        return out;
    }
    }
    // Reached only when e holds none of the enumerators.
    return {};
}

namespace {

// The characters that count, each with its position in the text (from 1).
struct Symbol {
    char c;
    std::size_t position;
};

// Positions are taken from the original text, before blanks are dropped, so a fault points at the
// character the user sees: in "A 1" the '1' is character 3.
std::vector<Symbol> symbols(std::string_view text)
{
    std::vector<Symbol> out;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!isBlank(text[i]))
            out.push_back({text[i], i + 1});
    return out;
}

// Shifts 5 bits per character into acc and emits a byte whenever 8 are waiting. Trailing '=' are
// set aside first; one in the middle fails the alphabet lookup. Padding may be left out, but if
// present it must bring the count to a multiple of 8.
std::optional<std::vector<std::uint8_t>> decode32(const std::vector<Symbol>& s, const char* alphabet,
                                                  const std::string& name, BaseFault& fault)
{
    std::size_t dataChars = s.size();
    while (dataChars > 0 && s[dataChars - 1].c == '=')
        --dataChars;
    std::vector<std::uint8_t> out;
    std::uint64_t acc = 0;
    unsigned bits = 0;
    for (std::size_t i = 0; i < dataChars; ++i) {
        const int v = indexIn(alphabet, s[i].c, true);
        if (v < 0) {
            // Compares pointers, not text: this works because callers pass the table constants
            // themselves. A copy of the alphabet would get the wrong character range in the
            // message.
            fault.takes = name + " characters (" + (alphabet == kBase32 ? "A-Z, 2-7" : "0-9, A-V") + ", = at the end)";
            fault.got = shown(s[i].c, s[i].position);
            return std::nullopt;
        }
        acc = (acc << 5) | static_cast<unsigned>(v);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            // acc is not cleared between bytes; the cast keeps the 8 wanted bits, and older ones
            // move up and out of the 64-bit value.
            out.push_back(static_cast<std::uint8_t>(acc >> bits));
        }
    }
    const std::size_t last = dataChars % 8;
    const bool padded = dataChars != s.size();
    // Whole bytes never leave 1, 3 or 6 characters: 1, 2, 3 and 4 bytes need 2, 4, 5 and 7. In a
    // valid short group the spare bits are dropped, as the last 2 of the 10 in "74".
    if (last == 1 || last == 3 || last == 6 || (padded && s.size() % 8 != 0)) {
        fault.takes = "whole " + name + " groups of 8 characters, the last with 2, 4, 5, 7 or 8 before its = padding";
        fault.got = std::to_string(last) + (last == 1 ? " character" : " characters") + " in the last group" +
                    (padded ? ", " + std::to_string(s.size() - dataChars) + " =" : "");
        return std::nullopt;
    }
    return out;
}

// The reverse of encode58: multiplies the bytes so far by 58 and adds the next digit, so "5R"
// gives 4, then 4 * 58 + 24 = 256, or {1, 0}. Every character walks all the bytes so far, hence
// the length limit ahead of the loop.
std::optional<std::vector<std::uint8_t>> decode58(const std::vector<Symbol>& s, BaseFault& fault)
{
    if (s.size() > kBase58MaxChars) {
        fault.takes = "at most " + std::to_string(kBase58MaxChars) + " base58 characters";
        fault.got = std::to_string(s.size());
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;  // base 256, least significant first
    for (const Symbol& sym : s) {
        const int v = indexIn(kBase58, sym.c, false);
        if (v < 0) {
            fault.takes = "base58 characters (1-9, A-Z and a-z without 0, O, I and l)";
            fault.got = shown(sym.c, sym.position);
            return std::nullopt;
        }
        unsigned carry = static_cast<unsigned>(v);
        for (std::uint8_t& b : bytes) {
            carry += static_cast<unsigned>(b) * 58;
            b = static_cast<std::uint8_t>(carry);
            carry >>= 8;
        }
        while (carry != 0) {
            bytes.push_back(static_cast<std::uint8_t>(carry));
            carry >>= 8;
        }
    }
    std::vector<std::uint8_t> out;
    // Leading '1' digits have value 0 and push no bytes above, so they are restored here as one
    // zero byte each.
    for (std::size_t i = 0; i < s.size() && s[i].c == '1'; ++i)
        out.push_back(0);
    out.insert(out.end(), bytes.rbegin(), bytes.rend());
    return out;
}

// Takes the symbols by value because the Ascii85 wrapper may be cut off them. Digits gather in v,
// and flush turns a group of n characters into n - 1 bytes.
std::optional<std::vector<std::uint8_t>> decode85(std::vector<Symbol> s, bool z85, BaseFault& fault)
{
    const std::string name = z85 ? "z85" : "ascii85";
    // The length test keeps the opening and closing marks from sharing a character, as they would
    // in "<~>". Blanks are already gone, so the marks may be split by them.
    if (!z85 && s.size() >= 4 && s[0].c == '<' && s[1].c == '~' && s[s.size() - 2].c == '~' && s.back().c == '>')
        s = std::vector<Symbol>(s.begin() + 2, s.end() - 2);
    // Checked before the loop, so a Z85 text has no partial group and the steps after the loop
    // concern Ascii85 alone.
    if (z85 && s.size() % 5 != 0) {
        fault.takes = "z85 groups of 5 characters";
        fault.got = std::to_string(s.size()) + " characters";
        return std::nullopt;
    }
    std::vector<std::uint8_t> out;
    std::uint64_t v = 0;
    std::size_t inGroup = 0;
    auto flush = [&](std::size_t chars) {
        // For "9`" v is 2103; filling with 84 gives 1292118999, whose top byte is 0x4D again,
        // while filling with zeros would give 0x4C.
        for (std::size_t j = chars; j < 5; ++j)
            v = v * 85 + 84;  // pad with the last digit: the lost bytes round up
        for (std::size_t j = 0; j + 1 < chars; ++j)
            out.push_back(static_cast<std::uint8_t>(v >> (24 - 8 * j)));
    };
    for (const Symbol& sym : s) {
        // Inside a group 'z' falls through to the range check, which ends at 'u', and is refused.
        if (!z85 && sym.c == 'z' && inGroup == 0) {
            out.insert(out.end(), 4, 0);
            continue;
        }
        const int d = z85 ? indexIn(kZ85, sym.c, false) : (sym.c >= '!' && sym.c <= 'u' ? sym.c - '!' : -1);
        if (d < 0) {
            fault.takes = z85 ? "z85 characters (0-9, a-z, A-Z and .-:+=^!/*?&<>()[]{}@%$#)"
                              : "ascii85 characters (! to u, z for 4 zero bytes between groups)";
            fault.got = shown(sym.c, sym.position);
            return std::nullopt;
        }
        v = v * 85 + static_cast<unsigned>(d);
        if (++inGroup == 5) {
            // Five digits reach 85^5 - 1 = 4437053124, more than 32 bits hold, so v is 64 bits
            // wide and is tested before any byte is written.
            if (v > 0xFFFFFFFFU) {
                fault.takes = name + " groups of at most 0xffffffff";
                fault.got = "a group ending at character " + std::to_string(sym.position);
                return std::nullopt;
            }
            flush(5);
            v = 0;
            inGroup = 0;
        }
    }
    // One character carries under 7 bits, too few for a byte.
    if (inGroup == 1) {
        fault.takes = "ascii85 groups of 2 to 5 characters";
        fault.got = "1 character in the last group";
        return std::nullopt;
    }
    if (inGroup > 0) {
        flush(inGroup);
        // The value is complete only once flush has padded it, so the test comes after. "uu" pads
        // to 4437053124 and is refused; the bytes already appended are discarded with out.
        if (v > 0xFFFFFFFFU) {
            fault.takes = name + " groups of at most 0xffffffff";
            fault.got = "the last group";
            return std::nullopt;
        }
    }
    return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decodeBase(BaseEncoding e, std::string_view text, BaseFault& fault)
{
    const std::vector<Symbol> s = symbols(text);
    switch (e) {
    case BaseEncoding::Base32:
        return decode32(s, kBase32, "base32", fault);
    case BaseEncoding::Base32Hex:
        return decode32(s, kBase32Hex, "base32hex", fault);
    case BaseEncoding::Base58:
        return decode58(s, fault);
    case BaseEncoding::Base58Check: {
        std::optional<std::vector<std::uint8_t>> all = decode58(s, fault);
        if (!all)
            return std::nullopt;
        // Exactly 4 bytes is allowed: an empty payload followed by its checksum.
        if (all->size() < 4) {
            fault.takes = "base58check of at least 4 bytes (the checksum)";
            fault.got = std::to_string(all->size()) + (all->size() == 1 ? " byte" : " bytes");
            return std::nullopt;
        }
        const std::size_t n = all->size() - 4;
        const std::vector<std::uint8_t> check = base58Checksum(all->data(), n);
        if (!std::equal(check.begin(), check.end(), all->begin() + static_cast<std::ptrdiff_t>(n))) {
            char got[80];
            std::snprintf(got, sizeof got, "checksum %02x%02x%02x%02x, the payload's is %02x%02x%02x%02x", (*all)[n],
                          (*all)[n + 1], (*all)[n + 2], (*all)[n + 3], check[0], check[1], check[2], check[3]);
            fault.takes = "base58check whose last 4 bytes are the payload's double SHA-256";
            fault.got = got;
            return std::nullopt;
        }
        // The checksum has served its purpose; the caller gets the payload alone.
        all->resize(n);
        return all;
    }
    case BaseEncoding::Ascii85:
        return decode85(s, false, fault);
    case BaseEncoding::Z85:
        return decode85(s, true, fault);
    case BaseEncoding::Base16: {
        std::vector<std::uint8_t> out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const int v = indexIn(kBase16, s[i].c, true);
            if (v < 0) {
                fault.takes = "base16 characters (0-9, A-F)";
                fault.got = shown(s[i].c, s[i].position);
                return std::nullopt;
            }
            // The even character sets the high half with the low half zero, and the next one fills
            // it in: "4D" goes 0x40, then 0x4D.
            if (i % 2 == 0)
                out.push_back(static_cast<std::uint8_t>(v << 4));
            else
                out.back() = static_cast<std::uint8_t>(out.back() | v);
        }
        // Tested after the loop, so a wrong character is reported ahead of an odd count.
        if (s.size() % 2 != 0) {
            fault.takes = "base16 pairs of characters";
            fault.got = std::to_string(s.size()) + (s.size() == 1 ? " character" : " characters");
            return std::nullopt;
        }
        return out;
    }
    }
    return std::nullopt;
}

}  // namespace korvex::numbers
