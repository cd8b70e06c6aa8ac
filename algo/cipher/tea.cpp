// TEA: D. Wheeler, R. Needham, "TEA, a Tiny Encryption Algorithm" (FSE 1994).
// XTEA and XXTEA: D. Wheeler, R. Needham, "Tea extensions" (1997) and
// "Correction to xtea" (1998).
#include "algo/cipher/tea.h"

#include <vector>

#include "platform/secret.h"

// Constant time as written: the rounds are additions, shifts by fixed
// amounts and XORs. The key word a round uses (XTEA's k[sum & 3] and
// k[(sum >> 11) & 3], XXTEA's k[(p & 3) ^ e]) is chosen by the round sum and
// the word position, which are the same for every key and every message of
// the same length, so the key and the data reach no address or branch.

namespace korvex {

namespace {

// Runs TEA, XTEA and XXTEA over byte buffers by turning bytes into big-endian words, applying a
// word-level cipher and storing the words back. The block functions work on two words and are
// driven by runBlocks, which handles buffers of any length in 8-byte steps. The bteaEncrypt and
// bteaDecrypt pair goes through runWhole instead, which treats the buffer as a single XXTEA block.
// Both drivers expand the key bytes into a Key that lives for one call, so no state is kept
// between calls. All arithmetic is on unsigned 32-bit words and wraps mod 2^32, and each
// decryption starts from the final sum of its encryption and steps back.
constexpr std::uint32_t kTeaSum32 = 0xC6EF3720u;  // 32 * delta mod 2^32

std::uint32_t loadBE(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

void storeBE(std::uint8_t* p, std::uint32_t w)
{
    p[0] = static_cast<std::uint8_t>(w >> 24);
    p[1] = static_cast<std::uint8_t>(w >> 16);
    p[2] = static_cast<std::uint8_t>(w >> 8);
    p[3] = static_cast<std::uint8_t>(w);
}

struct KeyWords {
    std::uint32_t k[4];
};

// The key as four big-endian words, wiped when the call ends.
struct Key : platform::Secret<KeyWords> {
    explicit Key(const std::uint8_t* bytes)
    {
        // Reads 16 bytes, so the caller's key must be at least that long.
        for (int i = 0; i < 4; ++i)
            k[i] = loadBE(bytes + 4 * i);
    }
};

using BlockFunction = void (*)(std::uint32_t v[2], const std::uint32_t k[4]);

void teaEncryptBlock(std::uint32_t v[2], const std::uint32_t k[4])
{
    std::uint32_t l = v[0], r = v[1], sum = 0;
    for (int i = 0; i < 32; ++i) {
        // The sum is raised before either half is updated, so the first cycle already uses delta
        // and the last uses kTeaSum32.
        sum += kTeaDelta;
        l += ((r << 4) + k[0]) ^ (r + sum) ^ ((r >> 5) + k[1]);
        // Works from the l just computed. Decryption therefore has to restore r first, while that
        // l is still there.
        r += ((l << 4) + k[2]) ^ (l + sum) ^ ((l >> 5) + k[3]);
    }
    v[0] = l;
    v[1] = r;
}

void teaDecryptBlock(std::uint32_t v[2], const std::uint32_t k[4])
{
    std::uint32_t l = v[0], r = v[1], sum = kTeaSum32;
    for (int i = 0; i < 32; ++i) {
        // Undoes the cycle in reverse: r first, then l from the restored r, and only then the sum.
        r -= ((l << 4) + k[2]) ^ (l + sum) ^ ((l >> 5) + k[3]);
        l -= ((r << 4) + k[0]) ^ (r + sum) ^ ((r >> 5) + k[1]);
        sum -= kTeaDelta;
    }
    v[0] = l;
    v[1] = r;
}

void xteaEncryptBlock(std::uint32_t v[2], const std::uint32_t k[4])
{
    std::uint32_t l = v[0], r = v[1], sum = 0;
    for (int i = 0; i < 32; ++i) {
        // The left half uses the sum before it is raised and the right half the sum after. In the
        // first cycle that is k[0] for sum 0, then k[3], since bits 11 and 12 of 0x9E3779B9 are
        // both set.
        l += (((r << 4) ^ (r >> 5)) + r) ^ (sum + k[sum & 3]);
        sum += kTeaDelta;
        r += (((l << 4) ^ (l >> 5)) + l) ^ (sum + k[(sum >> 11) & 3]);
    }
    v[0] = l;
    v[1] = r;
}

void xteaDecryptBlock(std::uint32_t v[2], const std::uint32_t k[4])
{
    std::uint32_t l = v[0], r = v[1], sum = kTeaSum32;
    for (int i = 0; i < 32; ++i) {
        r -= (((l << 4) ^ (l >> 5)) + l) ^ (sum + k[(sum >> 11) & 3]);
        // The sum is lowered between the halves, mirroring the place where encryption raises it.
        // Moving this line would select other key words.
        sum -= kTeaDelta;
        l -= (((r << 4) ^ (r >> 5)) + r) ^ (sum + k[sum & 3]);
    }
    v[0] = l;
    v[1] = r;
}

// The XXTEA mixing value for word p, from its left neighbour z and right neighbour y. Both p & 3
// and e lie in 0..3, so their XOR is always a valid key index.
std::uint32_t mx(std::uint32_t z, std::uint32_t y, std::uint32_t sum, std::uint32_t p, std::uint32_t e,
                 const std::uint32_t k[4])
{
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

// Short blocks get more cycles: n = 2 gives 6 + 26 = 32, and from n = 53 on it is 6. n must not be
// 0.
std::uint32_t xxteaCycles(std::uint32_t n)
{
    return 6 + 52 / n;
}

// XXTEA over n >= 1 words.
void xxteaEncryptWords(std::uint32_t* v, std::uint32_t n, const std::uint32_t k[4])
{
    // The words form a ring, so the left neighbour of v[0] is the last word.
    std::uint32_t z = v[n - 1], sum = 0;
    for (std::uint32_t c = xxteaCycles(n); c > 0; --c) {
        sum += kTeaDelta;
        const std::uint32_t e = (sum >> 2) & 3;
        std::uint32_t p = 0;
        for (; p < n - 1; ++p) {
            const std::uint32_t y = v[p + 1];
            // z takes the updated word, which is the left neighbour for the next position.
            z = v[p] += mx(z, y, sum, p, e, k);
        }
        // The last word's right neighbour is v[0], already changed in this cycle. Here p equals n
        // - 1.
        const std::uint32_t y = v[0];
        z = v[n - 1] += mx(z, y, sum, p, e, k);
    }
}

void xxteaDecryptWords(std::uint32_t* v, std::uint32_t n, const std::uint32_t k[4])
{
    const std::uint32_t cycles = xxteaCycles(n);
    // The product wraps mod 2^32 and equals the sum that encryption ended with. For n = 2 it is 32
    // * delta, the value of kTeaSum32.
    std::uint32_t y = v[0], sum = cycles * kTeaDelta;
    // delta is odd, so sum first reaches 0 after exactly `cycles` rounds.
    for (std::uint32_t c = cycles; c > 0; --c) {
        const std::uint32_t e = (sum >> 2) & 3;
        std::uint32_t p = n - 1;
        // Goes from the last word down, so each word is restored while its left neighbour still
        // has the value that encryption mixed in.
        for (; p > 0; --p) {
            const std::uint32_t z = v[p - 1];
            y = v[p] -= mx(z, y, sum, p, e, k);
        }
        const std::uint32_t z = v[n - 1];
        y = v[0] -= mx(z, y, sum, p, e, k);
        sum -= kTeaDelta;
    }
}

void xxteaEncryptBlock(std::uint32_t v[2], const std::uint32_t k[4])
{
    xxteaEncryptWords(v, 2, k);
}

void xxteaDecryptBlock(std::uint32_t v[2], const std::uint32_t k[4])
{
    xxteaDecryptWords(v, 2, k);
}

// Runs a block function over ceil(length / 8) blocks; a short last block is
// completed with zero bytes and cut back to its length on the way out.
void runBlocks(BlockFunction fn, const std::uint8_t* input, std::int32_t length, std::uint8_t* output,
               const std::uint8_t* keyBytes)
{
    if (length <= 0)
        return;
    const Key key(keyBytes);
    for (std::int32_t pos = 0; pos < length; pos += kTeaBlockBytes) {
        // For length 13 the first pass takes 8 bytes and the second 5, leaving three zero bytes in
        // the block.
        const std::int32_t take = length - pos < kTeaBlockBytes ? length - pos : kTeaBlockBytes;
        std::uint8_t block[kTeaBlockBytes] = {};
        // The block is copied out before output is written, so input and output may be the same
        // buffer.
        for (std::int32_t i = 0; i < take; ++i)
            block[i] = input[pos + i];
        std::uint32_t v[2] = {loadBE(block), loadBE(block + 4)};
        fn(v, key.k);
        storeBE(block, v[0]);
        storeBE(block + 4, v[1]);
        for (std::int32_t i = 0; i < take; ++i)
            output[pos + i] = block[i];
    }
}

using WordsFunction = void (*)(std::uint32_t* v, std::uint32_t n, const std::uint32_t k[4]);

void runWhole(WordsFunction fn, std::uint8_t* buffer, std::int32_t length, const std::uint8_t* keyBytes)
{
    if (length < 4)
        return;
    // Whole words only: a length of 10 gives n = 2, and bytes 8 and 9 are neither read nor
    // written. The check above guarantees n >= 1, which the word functions need.
    const std::uint32_t n = static_cast<std::uint32_t>(length / 4);
    std::vector<std::uint32_t> v(n);
    for (std::uint32_t i = 0; i < n; ++i)
        v[i] = loadBE(buffer + 4 * i);
    const Key key(keyBytes);
    fn(v.data(), n, key.k);
    for (std::uint32_t i = 0; i < n; ++i)
        storeBE(buffer + 4 * i, v[i]);
}

}  // namespace

void teaEncrypt(const std::uint8_t* input, std::int32_t length, std::uint8_t* output,
                const std::uint8_t key[kTeaKeyBytes])
{
    runBlocks(teaEncryptBlock, input, length, output, key);
}

void teaDecrypt(const std::uint8_t* input, std::int32_t length, std::uint8_t* output,
                const std::uint8_t key[kTeaKeyBytes])
{
    runBlocks(teaDecryptBlock, input, length, output, key);
}

void xteaEncrypt(const std::uint8_t* input, std::int32_t length, std::uint8_t* output,
                 const std::uint8_t key[kTeaKeyBytes])
{
    runBlocks(xteaEncryptBlock, input, length, output, key);
}

void xteaDecrypt(const std::uint8_t* input, std::int32_t length, std::uint8_t* output,
                 const std::uint8_t key[kTeaKeyBytes])
{
    runBlocks(xteaDecryptBlock, input, length, output, key);
}

void xxteaEncrypt(const std::uint8_t* input, std::int32_t length, std::uint8_t* output,
                  const std::uint8_t key[kTeaKeyBytes])
{
    runBlocks(xxteaEncryptBlock, input, length, output, key);
}

void xxteaDecrypt(const std::uint8_t* input, std::int32_t length, std::uint8_t* output,
                  const std::uint8_t key[kTeaKeyBytes])
{
    runBlocks(xxteaDecryptBlock, input, length, output, key);
}

void bteaEncrypt(std::uint8_t* buffer, std::int32_t length, const std::uint8_t key[kTeaKeyBytes])
{
    runWhole(xxteaEncryptWords, buffer, length, key);
}

void bteaDecrypt(std::uint8_t* buffer, std::int32_t length, const std::uint8_t key[kTeaKeyBytes])
{
    runWhole(xxteaDecryptWords, buffer, length, key);
}

}  // namespace korvex
