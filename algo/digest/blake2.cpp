// BLAKE2b and BLAKE2s as RFC 7693 writes them (sections 3.1 to 3.3): the
// mixing function G, twelve (BLAKE2b) or ten (BLAKE2s) rounds over the
// message schedule SIGMA, and a last block flagged by f0 = all ones. The
// buffer always keeps the last block back, so the final one is known.
#include "algo/digest/blake2.h"

#include <cstring>

#include "platform/secure_wipe.h"

namespace korvex {
namespace {

// Hashes a byte stream in three steps written once for both word sizes: start loads the chaining
// words, feed compresses each block that more input follows, and finish pads and compresses the
// last block and writes the digest. The state carries the chaining words h, the byte counter t and
// a partly filled buffer between calls. The counter is advanced before each compression, which
// mixes it in. The public functions bind the templates to a state type, a word type and an IV
// table, and the one-shot functions run the three steps in order. After finish the state is wiped,
// so start must run again before more input.
constexpr std::uint8_t kSigma[12][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4}, {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13}, {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11}, {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5}, {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
};

constexpr std::uint64_t kIv64[8] = {0x6a09e667f3bcc908ull, 0xbb67ae8584caa73bull, 0x3c6ef372fe94f82bull,
                                    0xa54ff53a5f1d36f1ull, 0x510e527fade682d1ull, 0x9b05688c2b3e6c1full,
                                    0x1f83d9abfb41bd6bull, 0x5be0cd19137e2179ull};
constexpr std::uint32_t kIv32[8] = {0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au,
                                    0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u};

// Reads a little-endian word from its highest byte down, so the result doesn't depend on the
// host's byte order and p needs no alignment. The bytes 01 02 03 04 give 0x04, 0x0403, 0x040302
// and then 0x04030201.
template <typename Word>
Word load(const std::uint8_t* p)
{
    Word v = 0;
    for (int i = static_cast<int>(sizeof(Word)) - 1; i >= 0; --i)
        v = static_cast<Word>((v << 8) | p[i]);
    return v;
}

// n must lie strictly between 0 and the word's width: at 0 the left shift would be by the full
// width, which is undefined. The rotations in Params all keep to this.
template <typename Word>
Word rotr(Word v, int n)
{
    return static_cast<Word>((v >> n) | (v << (8 * sizeof(Word) - n)));
}

// The word size's parameters: rounds and the rotations R1..R4 (RFC 7693, 2.1).
template <typename Word>
struct Params;
template <>
struct Params<std::uint64_t> {
    static constexpr int rounds = 12, r1 = 32, r2 = 24, r3 = 16, r4 = 63;
};
template <>
struct Params<std::uint32_t> {
    static constexpr int rounds = 10, r1 = 16, r2 = 12, r3 = 8, r4 = 7;
};

// F of RFC 7693, 3.2.
template <typename Word>
void compress(Word h[8], const Word iv[8], const std::uint8_t* block, const Word t[2], bool last)
{
    using P = Params<Word>;
    Word m[16], v[16];
    for (int i = 0; i < 16; ++i)
        m[i] = load<Word>(block + sizeof(Word) * static_cast<std::size_t>(i));
    // The first half of v continues the hash so far, the second half starts from the constants in
    // every block.
    for (int i = 0; i < 8; ++i) {
        v[i] = h[i];
        v[i + 8] = iv[i];
    }
    // The counter makes equal blocks at different offsets compress differently. It must already
    // include this block's bytes.
    v[12] ^= t[0];
    v[13] ^= t[1];
    // Inverting the word is the XOR with an all-ones flag. v[15] stays as it is.
    if (last)
        v[14] = static_cast<Word>(~v[14]);
    // Works on v in place through the reference. Each line uses the result of the one before, so
    // their order is fixed; the additions wrap modulo the word size.
    const auto g = [&v](int a, int b, int c, int d, Word x, Word y) {
        v[a] = static_cast<Word>(v[a] + v[b] + x);
        v[d] = rotr<Word>(v[d] ^ v[a], P::r1);
        v[c] = static_cast<Word>(v[c] + v[d]);
        v[b] = rotr<Word>(v[b] ^ v[c], P::r2);
        v[a] = static_cast<Word>(v[a] + v[b] + y);
        v[d] = rotr<Word>(v[d] ^ v[a], P::r3);
        v[c] = static_cast<Word>(v[c] + v[d]);
        v[b] = rotr<Word>(v[b] ^ v[c], P::r4);
    };
    // Unrolled, the schedule's indices are constants: the message words stay
    // in registers instead of being looked up (by public indices) each round.
#pragma GCC unroll 12
    for (int r = 0; r < P::rounds; ++r) {
        const std::uint8_t* s = kSigma[r];
        // Seen as a 4x4 matrix, v is mixed by columns in the first four calls and by diagonals in
        // the next four. Calls within a group touch separate words, but the diagonals need the
        // finished columns.
        g(0, 4, 8, 12, m[s[0]], m[s[1]]);
        g(1, 5, 9, 13, m[s[2]], m[s[3]]);
        g(2, 6, 10, 14, m[s[4]], m[s[5]]);
        g(3, 7, 11, 15, m[s[6]], m[s[7]]);
        g(0, 5, 10, 15, m[s[8]], m[s[9]]);
        g(1, 6, 11, 12, m[s[10]], m[s[11]]);
        g(2, 7, 8, 13, m[s[12]], m[s[13]]);
        g(3, 4, 9, 14, m[s[14]], m[s[15]]);
    }
    // h still holds its value from before the rounds, which changed only v; XORing both halves of
    // v into it chains this block to the previous ones.
    for (int i = 0; i < 8; ++i)
        h[i] ^= v[i] ^ v[i + 8];
    // Both arrays can hold key material: a keyed hash sends the key through here as its first
    // block.
    platform::secureWipe(m, sizeof m);
    platform::secureWipe(v, sizeof v);
}

template <typename State, typename Word>
bool start(State& s, const Word iv[8], std::size_t maxBytes, std::size_t outBytes, const std::uint8_t* key,
           std::size_t keyBytes)
{
    // Checked before s is touched. The upper bounds also keep both lengths within one byte each,
    // which the parameter word below needs.
    if (outBytes == 0 || outBytes > maxBytes || keyBytes > maxBytes || (keyBytes != 0 && key == nullptr))
        return false;
    for (int i = 0; i < 8; ++i)
        s.h[i] = iv[i];
    // The parameter block's first word: digest length, key length, fanout 1, depth 1.
    s.h[0] ^= static_cast<Word>(0x01010000u ^ (keyBytes << 8) ^ outBytes);
    s.t[0] = s.t[1] = 0;
    s.used = 0;
    s.outBytes = outBytes;
    // A key shorter than the block gets its zero padding from this.
    std::memset(s.buffer, 0, sizeof s.buffer);
    if (keyBytes != 0) {
        std::memcpy(s.buffer, key, keyBytes);
        // Marked full but not compressed yet: feed does that when message bytes arrive, and finish
        // treats it as the last block when none do.
        s.used = sizeof s.buffer;  // the key's padded block is the first block
    }
    return true;
}

template <typename State, typename Word>
void addCount(State& s, std::size_t n)
{
    // Unsigned addition wraps, and a wrapped sum is smaller than n, which signals the carry. With
    // 32-bit words, 0xffffffc0 + 64 becomes 0, and 0 < 64 adds one to t[1].
    s.t[0] = static_cast<Word>(s.t[0] + n);
    if (s.t[0] < n)
        ++s.t[1];
}

template <typename State, typename Word>
void feed(State& s, const Word iv[8], const std::uint8_t* data, std::size_t length)
{
    constexpr std::size_t kBlock = sizeof s.buffer;
    // A zero length changes nothing and never reads data, so the pointer may then be null.
    while (length != 0) {
        if (s.used == kBlock) {
            // More is coming: the buffered block is not the last one.
            addCount<State, Word>(s, kBlock);
            compress<Word>(s.h, iv, s.buffer, s.t, false);
            s.used = 0;
        }
        // Whole blocks skip the buffer. The comparison is strict so that a final full block is
        // held back: 256 bytes into an empty BLAKE2b state compress 128 here and buffer the other
        // 128.
        if (s.used == 0 && length > kBlock) {
            addCount<State, Word>(s, kBlock);
            compress<Word>(s.h, iv, data, s.t, false);
            data += kBlock;
            length -= kBlock;
            continue;
        }
        // The buffer has room at this point, so take is at least 1 and the loop advances.
        const std::size_t take = length < kBlock - s.used ? length : kBlock - s.used;
        std::memcpy(s.buffer + s.used, data, take);
        s.used += take;
        data += take;
        length -= take;
    }
}

template <typename State, typename Word>
void finish(State& s, const Word iv[8], std::uint8_t* out)
{
    constexpr std::size_t kBlock = sizeof s.buffer;
    // Counts only real bytes, so it comes before the padding: a three-byte message without a key
    // ends with a count of 3.
    addCount<State, Word>(s, s.used);
    // The buffer may still hold bytes of an earlier block past used. For a full buffer the length
    // here is 0.
    std::memset(s.buffer + s.used, 0, kBlock - s.used);
    compress<Word>(s.h, iv, s.buffer, s.t, true);
    // Writes the words low byte first and may stop inside one. In BLAKE2b, byte 10 is h[1] shifted
    // right by 16 bits.
    for (std::size_t i = 0; i < s.outBytes; ++i)
        out[i] = static_cast<std::uint8_t>(s.h[i / sizeof(Word)] >> (8 * (i % sizeof(Word))));
    // Comes last because the loop above still reads h and outBytes.
    platform::secureWipe(&s, sizeof s);
}

}  // namespace

bool blake2bStart(Blake2bState& s, std::size_t outBytes, const std::uint8_t* key, std::size_t keyBytes)
{
    return start<Blake2bState, std::uint64_t>(s, kIv64, kBlake2bMaxBytes, outBytes, key, keyBytes);
}
void blake2bFeed(Blake2bState& s, const std::uint8_t* data, std::size_t length)
{
    feed<Blake2bState, std::uint64_t>(s, kIv64, data, length);
}
void blake2bFinish(Blake2bState& s, std::uint8_t* out)
{
    finish<Blake2bState, std::uint64_t>(s, kIv64, out);
}

bool blake2sStart(Blake2sState& s, std::size_t outBytes, const std::uint8_t* key, std::size_t keyBytes)
{
    return start<Blake2sState, std::uint32_t>(s, kIv32, kBlake2sMaxBytes, outBytes, key, keyBytes);
}
void blake2sFeed(Blake2sState& s, const std::uint8_t* data, std::size_t length)
{
    feed<Blake2sState, std::uint32_t>(s, kIv32, data, length);
}
void blake2sFinish(Blake2sState& s, std::uint8_t* out)
{
    finish<Blake2sState, std::uint32_t>(s, kIv32, out);
}

std::vector<std::uint8_t> blake2b(std::span<const std::uint8_t> data, std::size_t outBytes,
                                  std::span<const std::uint8_t> key)
{
    Blake2bState s;
    // A refused start leaves s uninitialised, so it must not be fed.
    if (!blake2bStart(s, outBytes, key.data(), key.size()))
        return {};
    blake2bFeed(s, data.data(), data.size());
    std::vector<std::uint8_t> out(outBytes);
    blake2bFinish(s, out.data());
    return out;
}

std::vector<std::uint8_t> blake2s(std::span<const std::uint8_t> data, std::size_t outBytes,
                                  std::span<const std::uint8_t> key)
{
    Blake2sState s;
    // The limit here is 32 bytes for digest and key alike, so lengths that blake2b accepts can
    // return empty.
    if (!blake2sStart(s, outBytes, key.data(), key.size()))
        return {};
    blake2sFeed(s, data.data(), data.size());
    std::vector<std::uint8_t> out(outBytes);
    blake2sFinish(s, out.data());
    return out;
}

}  // namespace korvex
