// Our AES (ECB, CBC, CTR), DES, two-key triple DES and SM4 (ECB, CBC) beside
// OpenSSL on the same data, then a table of ours/OpenSSL time ratios.
//
// Our AES runs on the AES instructions (and VAES) where the processor has
// them, as OpenSSL does; the "/portable" rows force our constant-time
// bitsliced AES, to compare with the table-driven AES it replaced. DES is
// constant time (S-box truth tables read by shifts: AVX2 lanes, or scalar
// rotations on the "/portable" rows); OpenSSL's DES is table-driven. SM4 is table-driven C on both sides (combined S-box and L
// word tables); the goal for ours is at most 1.3 times OpenSSL's time. For a
// software-to-software comparison run it with AES-NI turned off in OpenSSL:
//   OPENSSL_ia32cap="~0x200000200000000" ./bench_cipher_bench
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVEX_BUILD_BENCH=ON -DKORVEX_BUILD_APP=OFF
//   cmake --build build-bench --target bench_cipher_bench && ./build-bench/bench/bench_cipher_bench
#define OPENSSL_SUPPRESS_DEPRECATED  // low-level single DES: EVP needs the legacy provider for it
#include <openssl/des.h>
#include <openssl/evp.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "algo/cipher/aead.h"
#include "algo/cipher/aes.h"
#include "algo/cipher/des.h"
#include "algo/cipher/sm4.h"
#include "items/cipher/aes_items.h"
#include "items/cipher/des_items.h"
#include "platform/cpu_features.h"
#include "workbench/workbench.h"

namespace {

using korvex::AesKeySize;
using korvex::AesParameterSet;

// The items' largest input: 20000 bytes, rounded down to whole AES blocks.
constexpr std::size_t kDataBytes = 19984;

// Repeatable test data. The multiplier is odd, so i * 131 alone would repeat every 256 bytes; the
// i >> 7 term shifts the sequence by one every 128 bytes and breaks that cycle. With seed 1 the
// first bytes are 1, 132 and 7 (263 modulo 256).
std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t seed)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(seed + i * 131u + (i >> 7));
    return v;
}

// Shared by every cipher here: AES-256 reads all 32 bytes, the shorter keys are its leading bytes
// (16 for SM4 and two-key triple DES, 8 for DES).
const std::vector<std::uint8_t> kKey = pattern(32, 0x2b);
// One full 16-byte block for CBC and CTR; the GCM rows use its first 12 bytes.
const std::vector<std::uint8_t> kIv = pattern(16, 0xf0);

// The order matters: registerAll indexes its modeNames array with these values.
enum Mode { Ecb, Cbc, Ctr };

// Any value other than 128 or 192 selects AES-256, the same fallback as in evpAes, so both sides
// run the same key size.
AesKeySize sizeOf(int bits)
{
    return bits == 128 ? AesKeySize::Aes128 : bits == 192 ? AesKeySize::Aes192 : AesKeySize::Aes256;
}

// The returned objects belong to OpenSSL and are not freed by the caller. Ctr is handled by the
// default branch.
const EVP_CIPHER* evpAes(int bits, Mode m)
{
    switch (m) {
    case Ecb:
        return bits == 128 ? EVP_aes_128_ecb() : bits == 192 ? EVP_aes_192_ecb() : EVP_aes_256_ecb();
    case Cbc:
        return bits == 128 ? EVP_aes_128_cbc() : bits == 192 ? EVP_aes_192_cbc() : EVP_aes_256_cbc();
    default:
        return bits == 128 ? EVP_aes_128_ctr() : bits == 192 ? EVP_aes_192_ctr() : EVP_aes_256_ctr();
    }
}

// As the items run them: one key expansion, then the whole buffer. `bytes`
// is the items' 19984 or the 16 KiB and 1 MiB buffers; `portable` forces the
// constant-time path without AES instructions.
void oursAes(benchmark::State& state, int bits, Mode mode, bool encrypt, std::size_t bytes, bool portable)
{
    // Lives until the function returns, so every timed iteration runs with the same choice of
    // processor features.
    const korvex::platform::ScopedCpuFeatures features(portable ? korvex::platform::kPortableOnly
                                                                : korvex::platform::detectedCpuFeatures());
    // The buffer is processed in place, so each iteration works on the output of the one before.
    // The contents change but the length, and so the number of blocks, does not.
    std::vector<std::uint8_t> data = pattern(bytes, 1);
    const AesParameterSet p = korvex::aesParameters(sizeOf(bits));
    // Sized for the largest key, so one buffer fits all three key sizes.
    std::uint8_t rk[korvex::kAesMaxRoundKeyBytes];
    const std::size_t blocks = bytes / 16;
    for (auto _ : state) {
        // CTR is handed the raw key and so does its own expansion inside the call. The other modes
        // expand explicitly within the loop, which means that every row includes key setup in its
        // time.
        if (mode == Ctr) {
            (void)korvex::aesCtrCrypt(sizeOf(bits), data.data(), static_cast<std::int32_t>(bytes), kKey.data(),
                                      kIv.data());
        } else {
            korvex::aesExpandKey(p, rk, kKey.data());
            if (mode == Ecb) {
                encrypt ? korvex::aesEcbEncrypt(p, rk, data.data(), blocks)
                        : korvex::aesEcbDecrypt(p, rk, data.data(), blocks);
            } else {
                encrypt ? korvex::aesCbcEncrypt(p, rk, kIv.data(), data.data(), blocks)
                        : korvex::aesCbcDecrypt(p, rk, kIv.data(), data.data(), blocks);
            }
        }
        // The pair makes the compiler treat the buffer as read and memory as changed. Without it,
        // work whose result is never used could be dropped or moved out of the loop.
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// Initialising inside the loop makes OpenSSL pay for its key schedule in every iteration, as
// oursAes does. Unlike oursAes it writes to a separate buffer, so its input stays the same
// throughout.
void opensslAes(benchmark::State& state, int bits, Mode mode, bool encrypt, std::size_t bytes)
{
    std::vector<std::uint8_t> data = pattern(bytes, 1);
    // One block of slack, the room EVP_CipherUpdate may need in general beyond the input length.
    std::vector<std::uint8_t> out(bytes + 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int len = 0;
        // ECB takes no IV, hence the null pointer.
        EVP_CipherInit_ex(ctx, evpAes(bits, mode), nullptr, kKey.data(), mode == Ecb ? nullptr : kIv.data(),
                          encrypt ? 1 : 0);
        // Padding is set after the init call, once the context has its cipher. With padding off
        // and a length of whole blocks, the update call alone yields all the output; with it on,
        // decryption would hold back the last block until a final call.
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EVP_CipherUpdate(ctx, out.data(), &len, data.data(), static_cast<int>(bytes));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// The length must be a multiple of 8; the three sizes registered below are (19984 is 2498 blocks).
// Source and destination are the same buffer. Both variants get the raw key on each call, so key
// setup is timed, and the triple form reads the first 16 bytes of kKey where the single form reads
// 8.
void oursDes(benchmark::State& state, bool triple, bool encrypt, std::size_t bytes, bool portable)
{
    const korvex::platform::ScopedCpuFeatures forced(portable ? korvex::platform::kPortableOnly
                                                              : korvex::platform::detectedCpuFeatures());
    std::vector<std::uint8_t> data = pattern(bytes, 2);
    for (auto _ : state) {
        if (triple) {
            encrypt ? korvex::des3Encrypt(kKey.data(), data.data(), bytes, data.data())
                    : korvex::des3Decrypt(kKey.data(), data.data(), bytes, data.data());
        } else {
            encrypt ? korvex::desEncrypt(kKey.data(), data.data(), bytes, data.data())
                    : korvex::desDecrypt(kKey.data(), data.data(), bytes, data.data());
        }
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// Uses the low-level DES calls, with the key schedule rebuilt in each iteration to match the
// raw-key calls in oursDes.
void opensslDes(benchmark::State& state, bool encrypt, std::size_t bytes)
{
    std::vector<std::uint8_t> data = pattern(bytes, 2);
    for (auto _ : state) {
        DES_cblock key;
        std::memcpy(key, kKey.data(), 8);
        DES_key_schedule ks;
        // The unchecked variant is needed because the pattern key ignores DES parity bits. Its
        // first byte, 0x2b, has four bits set, while DES parity wants an odd count, so the checked
        // variant would refuse the key.
        DES_set_key_unchecked(&key, &ks);
        // DES_ecb_encrypt handles one 8-byte block per call, so a 16 KiB buffer takes 2048 calls.
        // The two copies around each call are part of the measured time.
        for (std::size_t off = 0; off < bytes; off += 8) {
            DES_cblock in, out;
            std::memcpy(in, data.data() + off, 8);
            DES_ecb_encrypt(&in, &out, &ks, encrypt ? DES_ENCRYPT : DES_DECRYPT);
            std::memcpy(data.data() + off, out, 8);
        }
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// Follows the same scheme as opensslAes: init and key schedule inside the loop, separate output,
// no padding, no final call. The slack is 8 bytes here, one DES block.
void openssl3Des(benchmark::State& state, bool encrypt, std::size_t bytes)
{
    std::vector<std::uint8_t> data = pattern(bytes, 2);
    std::vector<std::uint8_t> out(bytes + 8);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int len = 0;
        // The ede cipher without a 3 is the two-key form: it takes 16 key bytes and uses the first
        // half again for the third pass, matching the key length that des3Encrypt is given.
        EVP_CipherInit_ex(ctx, EVP_des_ede_ecb(), nullptr, kKey.data(), nullptr, encrypt ? 1 : 0);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EVP_CipherUpdate(ctx, out.data(), &len, data.data(), static_cast<int>(bytes));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// The SM4 item's largest input, 20000 bytes, is a whole number of blocks.
constexpr std::size_t kSm4DataBytes = 20000;

// As the item runs it: one key schedule, then the whole buffer.
void oursSm4(benchmark::State& state, Mode mode, bool encrypt)
{
    // The seed matches the one in opensslSm4, so both sides start from identical data; here it is
    // then overwritten in place.
    std::vector<std::uint8_t> data = pattern(kSm4DataBytes, 4);
    const std::size_t blocks = kSm4DataBytes / 16;
    for (auto _ : state) {
        // One schedule serves both directions: the decrypt calls below take the same ks as the
        // encrypt calls.
        korvex::Sm4Key ks;
        korvex::sm4SetKey(ks, kKey.data());
        if (mode == Ecb) {
            encrypt ? korvex::sm4EcbEncrypt(ks, data.data(), blocks) : korvex::sm4EcbDecrypt(ks, data.data(), blocks);
        } else {
            encrypt ? korvex::sm4CbcEncrypt(ks, kIv.data(), data.data(), blocks)
                    : korvex::sm4CbcDecrypt(ks, kIv.data(), data.data(), blocks);
        }
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSm4DataBytes));
}

// The reference for oursSm4, with key setup timed in every iteration as well.
void opensslSm4(benchmark::State& state, Mode mode, bool encrypt)
{
    std::vector<std::uint8_t> data = pattern(kSm4DataBytes, 4);
    std::vector<std::uint8_t> out(kSm4DataBytes + 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int len = 0;
        EVP_CipherInit_ex(ctx, mode == Ecb ? EVP_sm4_ecb() : EVP_sm4_cbc(), nullptr, kKey.data(),
                          mode == Ecb ? nullptr : kIv.data(), encrypt ? 1 : 0);
        // 20000 bytes are exactly 1250 blocks, so without padding a single update call processes
        // everything.
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EVP_CipherUpdate(ctx, out.data(), &len, data.data(), static_cast<int>(kSm4DataBytes));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSm4DataBytes));
}

// SM4 ECB and CTR over 16 KiB and 1 MiB buffers, and SM4-GCM beside them
// (OpenSSL 3.0 has no SM4-GCM; its SM4-CTR is the nearest reference). The
// "portable" rows force the constant-time path without AES-NI.
void oursSm4Sized(benchmark::State& state, Mode mode, std::size_t bytes, bool portable)
{
    // The key schedule is made once before the loop, unlike in oursSm4, so these rows time only
    // the bulk work. Do not compare them directly with the 20000-byte rows.
    std::vector<std::uint8_t> data = pattern(bytes, 4);
    korvex::Sm4Key ks;
    korvex::sm4SetKey(ks, kKey.data());
    const korvex::platform::ScopedCpuFeatures features(portable ? korvex::platform::kPortableOnly
                                                                : korvex::platform::detectedCpuFeatures());
    for (auto _ : state) {
        // Encryption only; any mode other than Ecb runs as CTR. Both calls count in blocks, so the
        // byte count must be a multiple of 16.
        if (mode == Ecb)
            korvex::sm4EcbEncrypt(ks, data.data(), bytes / 16);
        else
            korvex::sm4CtrCrypt(ks, kIv.data(), data.data(), bytes / 16);
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// Init happens once, before the loop, to match oursSm4Sized. In CTR mode the counter therefore
// runs on from one iteration to the next, where ours starts again from kIv; the amount of work per
// buffer is the same.
void opensslSm4Sized(benchmark::State& state, Mode mode, std::size_t bytes)
{
    std::vector<std::uint8_t> data = pattern(bytes, 4);
    std::vector<std::uint8_t> out(bytes + 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, mode == Ecb ? EVP_sm4_ecb() : EVP_sm4_ctr(), nullptr, kKey.data(),
                      mode == Ecb ? nullptr : kIv.data(), 1);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    for (auto _ : state) {
        int len = 0;
        EVP_CipherUpdate(ctx, out.data(), &len, data.data(), static_cast<int>(bytes));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// The key schedule is outside the timed loop, while the full GCM operation, tag included, is
// inside it.
void oursSm4Gcm(benchmark::State& state, std::size_t bytes, bool portable)
{
    std::vector<std::uint8_t> data = pattern(bytes, 4);
    korvex::Sm4Key ks;
    korvex::sm4SetKey(ks, kKey.data());
    const korvex::platform::ScopedCpuFeatures features(portable ? korvex::platform::kPortableOnly
                                                                : korvex::platform::detectedCpuFeatures());
    std::uint8_t tag[16];
    for (auto _ : state) {
        // A 12-byte IV, the first 20 bytes of kKey reused as associated data, and a 16-byte tag.
        // The data is encrypted in place, so later iterations encrypt earlier ciphertext.
        korvex::gcmEncrypt(korvex::blockCipherOf(ks), kIv.data(), 12, kKey.data(), 20, data.data(), bytes, tag, 16);
        benchmark::DoNotOptimize(tag);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// A whole item run on its largest input: hex parsing of 40000 digits, both
// directions and the "%02x " sections, as "StartCalc" does it. No reference;
// it shows how small a share the cipher itself has.
void itemRun(benchmark::State& state, korvex::ItemFunction item, const char16_t* key, const char16_t* mode)
{
    // 20000 bytes become 40000 hex digits, high nibble first: 0x3c is written as 3C.
    const std::vector<std::uint8_t> data = pattern(20000, 3);
    std::u16string hex;
    static const char digits[] = "0123456789ABCDEF";
    for (auto b : data) {
        hex += static_cast<char16_t>(digits[b >> 4]);
        hex += static_cast<char16_t>(digits[b & 15]);
    }
    // The inputs are set once; the loop repeats only the item call, which parses them anew each
    // time.
    korvex::Workbench wb;
    wb.setField(korvex::Field::InputA, hex);
    wb.setField(korvex::Field::InputB, key);
    wb.setField(korvex::Field::InputC, mode);
    wb.setField(korvex::Field::InputD, u"000102030405060708090A0B0C0D0E0F");
    for (auto _ : state) {
        item(wb);
        // Touching the result text keeps the formatting work from being treated as unused.
        benchmark::DoNotOptimize(wb.field(korvex::Field::Result).data());
    }
    // Throughput counts the 20000 data bytes, not the 40000 digits that represent them.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 20000));
}

// Row names are a contract with RatioReporter::printRatios: it pairs a row ending in /ours with
// the row that has the same base and ends in /openssl. For example, aes128_cbc_decrypt_16k/ours is
// divided by aes128_cbc_decrypt_16k/openssl. A changed suffix on one side silently drops the pair
// from the table.
void registerAll()
{
    // Indexed by Mode, so it must keep the order Ecb, Cbc, Ctr.
    const char* modeNames[] = {"ecb", "cbc", "ctr"};
    for (int bits : {128, 192, 256}) {
        for (Mode m : {Ecb, Cbc, Ctr}) {
            for (bool enc : {true, false}) {
                if (m == Ctr && !enc)
                    continue;  // one operation both ways
                const std::string name =
                    "aes" + std::to_string(bits) + "_" + modeNames[m] + (enc ? "_encrypt" : "_decrypt");
                benchmark::RegisterBenchmark((name + "/ours").c_str(), oursAes, bits, m, enc, kDataBytes, false);
                benchmark::RegisterBenchmark((name + "/openssl").c_str(), opensslAes, bits, m, enc, kDataBytes);
                // The 16 KiB and 1 MiB buffers, and the portable path beside them.
                for (const auto& [suffix, bytes] :
                     {std::pair{"_16k", std::size_t{16384}}, std::pair{"_1m", std::size_t{1} << 20}}) {
                    const std::string sized = name + suffix;
                    benchmark::RegisterBenchmark((sized + "/ours").c_str(), oursAes, bits, m, enc, bytes, false);
                    benchmark::RegisterBenchmark((sized + "/openssl").c_str(), opensslAes, bits, m, enc, bytes);
                    // These rows end in /portable, so they appear in the console output but get no
                    // line in the ratio table.
                    benchmark::RegisterBenchmark((sized + "/portable").c_str(), oursAes, bits, m, enc, bytes, true);
                }
            }
        }
    }
    for (bool enc : {true, false}) {
        const std::string dir = enc ? "_encrypt" : "_decrypt";
        // All three sizes are multiples of the 8-byte DES block, as opensslDes needs for its block
        // loop.
        for (const auto& [suffix, bytes] : {std::pair{"", kDataBytes}, std::pair{"_16k", std::size_t{16384}},
                                            std::pair{"_1m", std::size_t{1} << 20}}) {
            const std::string des = "des_ecb" + dir + suffix, des3 = "3des_ecb" + dir + suffix;
            benchmark::RegisterBenchmark((des + "/ours").c_str(), oursDes, false, enc, bytes, false);
            benchmark::RegisterBenchmark((des + "/openssl").c_str(), opensslDes, enc, bytes);
            benchmark::RegisterBenchmark((des3 + "/ours").c_str(), oursDes, true, enc, bytes, false);
            benchmark::RegisterBenchmark((des3 + "/openssl").c_str(), openssl3Des, enc, bytes);
            if (*suffix != '\0') {  // the portable rounds beside them
                benchmark::RegisterBenchmark((des + "/portable").c_str(), oursDes, false, enc, bytes, true);
                benchmark::RegisterBenchmark((des3 + "/portable").c_str(), oursDes, true, enc, bytes, true);
            }
        }
    }
    for (Mode m : {Ecb, Cbc}) {
        for (bool enc : {true, false}) {
            const std::string name = std::string("sm4_") + modeNames[m] + (enc ? "_encrypt" : "_decrypt");
            benchmark::RegisterBenchmark((name + "/ours").c_str(), oursSm4, m, enc);
            benchmark::RegisterBenchmark((name + "/openssl").c_str(), opensslSm4, m, enc);
        }
    }
    for (const std::size_t bytes : {std::size_t{16384}, std::size_t{1} << 20}) {
        // Must stay in step with the sizes in the loop above: anything but 16384 is labelled 1m.
        const std::string size = bytes == 16384 ? "16k" : "1m";
        for (Mode m : {Ecb, Ctr}) {
            const std::string name = std::string("sm4_") + modeNames[m] + "_" + size;
            benchmark::RegisterBenchmark((name + "/ours").c_str(), oursSm4Sized, m, bytes, false);
            benchmark::RegisterBenchmark((name + "/openssl").c_str(), opensslSm4Sized, m, bytes);
            // Here the portable mark is part of the base name, so this row does get a ratio,
            // unlike the AES and DES portable rows.
            benchmark::RegisterBenchmark((name + "_portable/ours").c_str(), oursSm4Sized, m, bytes, true);
            // The same OpenSSL run as two lines up, registered again under the portable base name
            // so that printRatios finds a partner for it.
            benchmark::RegisterBenchmark((name + "_portable/openssl").c_str(), opensslSm4Sized, m, bytes);
        }
        // There is no /openssl partner for the GCM rows, so they show up only in the console
        // output.
        benchmark::RegisterBenchmark(("sm4_gcm_" + size + "/ours").c_str(), oursSm4Gcm, bytes, false);
        benchmark::RegisterBenchmark(("sm4_gcm_" + size + "_portable/ours").c_str(), oursSm4Gcm, bytes, true);
    }
    // The item names contain no /ours, which keeps them out of the ratio table.
    benchmark::RegisterBenchmark("item_AES128_cbc_20000", itemRun, korvex::calcAes128,
                                 u"2B7E151628AED2A6ABF7158809CF4F3C", u"2");
    benchmark::RegisterBenchmark("item_DES_20000", itemRun, korvex::calcDes, u"133457799BBCDFF1", u"");
    benchmark::RegisterBenchmark("item_3DES_20000", itemRun, korvex::calc3Des, u"133457799BBCDFF10123456789ABCDEF",
                                 u"");
}

// Prints the usual console lines and keeps each run's time for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The base class prints the normal console lines first; the times are only collected
        // afterwards.
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            // Failed runs have no usable time, and aggregate rows such as mean or median are not
            // measurements of their own.
            if (r.error_occurred || r.run_type != Run::RT_Iteration)
                continue;
            // With repetitions the runs share one name, so the last repetition's time is the one
            // kept.
            times_[r.benchmark_name()] = r.GetAdjustedCPUTime();
        }
    }
    // Call it after the benchmarks have run, since it reads only what ReportRuns has stored. Lines
    // come out in name order because times_ is a sorted map, not in order of registration.
    void printRatios() const
    {
        std::printf("\n%-24s %14s %14s %10s\n", "CPU time per buffer", "ours", "openssl", "ours/ref");
        for (const auto& [name, t] : times_) {
            // Only /ours rows start a line; the /openssl rows are looked up from them.
            const auto slash = name.find("/ours");
            if (slash == std::string::npos)
                continue;
            const std::string base = name.substr(0, slash);
            const auto ref = times_.find(base + "/openssl");
            // The partner is absent when a command-line filter left it out or its run failed. The
            // check for a positive time also prevents a division by zero.
            if (ref == times_.end() || ref->second <= 0)
                continue;
            // Nanoseconds are divided by 1000 for display. With 30000 ns for ours and 20000 ns for
            // OpenSSL the line shows 30.0 us, 20.0 us and 1.50; a ratio above 1 means ours is
            // slower.
            std::printf("%-24s %11.1f us %11.1f us %10.2f\n", base.c_str(), t / 1000.0, ref->second / 1000.0,
                        t / ref->second);
        }
    }

private:
    // CPU nanoseconds per iteration: steadier than wall time on a shared machine.
    std::map<std::string, double> times_;
};

}  // namespace

// The rows are registered at run time because their names and arguments are built in loops. A
// custom main is needed to pass in the reporter and print its table once all runs are done.
int main(int argc, char** argv)
{
    registerAll();
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows from argv, so anything still left is a mistake and
    // ends the program before a long run starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    // Passing the reporter replaces the default console output; RatioReporter still prints it
    // through its base class.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
