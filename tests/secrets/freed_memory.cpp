/*
 * Replaces free, realloc and operator delete so that each block is searched for registered byte
 * patterns just before glibc gets it back. A test calls reset, adds its secrets, calls arm, runs
 * the code under test, calls disarm and then reads the results. Matches go to a fixed array and,
 * on request, whole blocks are copied to a mapped log, so the hook itself needs no heap. The
 * pattern list has no lock and must stay unchanged while the watch is armed.
 */
#include "secrets/freed_memory.h"

#include <execinfo.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

// glibc's own entry points, under the replaced ones.
extern "C" {
void __libc_free(void* p);
void* __libc_malloc(std::size_t n);
}

namespace korvex::test::freed {
namespace {

struct Needle {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// Holds an index into gNeedles, so a hit can be named only until reset() clears that list.
struct Hit {
    std::size_t needle;
    std::size_t blockSize;
};

// Filled only while the watch is off, so nothing here is allocated or freed
// from inside the hook.
std::vector<Needle> gNeedles;
constexpr std::size_t kMaxHits = 64;
Hit gHits[kMaxHits];
std::atomic<std::size_t> gHitCount{0};
std::atomic<std::size_t> gBlocks{0};
std::atomic<bool> gArmed{false};
std::atomic<bool> gLogging{false};
bool gTrace = false;

// The log of freed blocks: anonymous memory reserved once, never from malloc.
constexpr std::size_t kLogSize = std::size_t(256) << 20;
// Mapped by the first arm(true) and kept for later runs; null if the mapping failed.
std::uint8_t* gLog = nullptr;
std::atomic<std::size_t> gLogUsed{0};
std::atomic<bool> gLogOverflow{false};

// Frees made by the hook itself, for instance under backtrace, pass through unscanned instead of
// recursing.
thread_local bool tInHook = false;

void watch(void* p)
{
    // The acquire load pairs with the release store in arm(), so a thread that sees the flag also
    // sees the finished needle list.
    if (p == nullptr || !gArmed.load(std::memory_order_acquire) || tInHook)
        return;
    tInHook = true;
    // The usable size can exceed the requested one, so the slack at the end of a block is searched
    // too.
    const std::size_t size = malloc_usable_size(p);
    gBlocks.fetch_add(1, std::memory_order_relaxed);
    for (std::size_t i = 0; i < gNeedles.size(); ++i) {
        const std::vector<std::uint8_t>& n = gNeedles[i].bytes;
        if (memmem(p, size, n.data(), n.size()) == nullptr)
            continue;
        // The count runs on past kMaxHits, which gives each thread its own slot and lets hits()
        // report the surplus.
        const std::size_t at = gHitCount.fetch_add(1, std::memory_order_relaxed);
        if (at < kMaxHits)
            gHits[at] = {i, size};
        if (gTrace) {
            void* frames[32];
            const int depth = backtrace(frames, 32);
            static const char kHeader[] = "--- secret in a freed block:\n";
            (void)!write(2, kHeader, sizeof kHeader - 1);
            backtrace_symbols_fd(frames, depth, 2);
        }
    }
    if (gLogging.load(std::memory_order_relaxed) && gLog != nullptr) {
        // Reserves a range before copying, so concurrent frees never overlap. A block that would
        // end past kLogSize is not copied and only raises the overflow flag.
        const std::size_t at = gLogUsed.fetch_add(size, std::memory_order_relaxed);
        if (at + size <= kLogSize)
            std::memcpy(gLog + at, p, size);
        else
            gLogOverflow.store(true);
    }
    tInHook = false;
}

// The spaced form ends in a space too: 0x0A gives "0a ".
std::string hexText(const std::vector<std::uint8_t>& v, bool spaced, bool upper)
{
    const char* const kDigits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string s;
    for (const std::uint8_t b : v) {
        s.push_back(kDigits[b >> 4]);
        s.push_back(kDigits[b & 15]);
        if (spaced)
            s.push_back(' ');
    }
    return s;
}

std::vector<std::uint8_t> ascii(const std::string& s)
{
    return {s.begin(), s.end()};
}

std::vector<std::uint8_t> utf16(const std::string& s)
{
    std::vector<std::uint8_t> out;
    for (const char c : s) {
        // Going through unsigned char keeps bytes from 0x80 up from being sign-extended. The units
        // have host byte order, so '4' is 34 00 on a little-endian machine.
        const char16_t u = static_cast<unsigned char>(c);
        const auto* p = reinterpret_cast<const std::uint8_t*>(&u);
        out.insert(out.end(), p, p + sizeof u);
    }
    return out;
}

}  // namespace

void reset()
{
    // Must come first: clearing the needles frees memory, which would otherwise run the hook over
    // the list being destroyed.
    gArmed.store(false);
    gNeedles.clear();
    gHitCount.store(0);
    gBlocks.store(0);
    gLogUsed.store(0);
    gLogOverflow.store(false);
}

void addNeedle(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    gNeedles.push_back({name, bytes});
}

// Adds five needles, the raw bytes and four lower-case hex forms, or nine with upper case.
void addSecret(const std::string& name, const std::vector<std::uint8_t>& secret, bool upperCaseToo)
{
    addNeedle(name + " bytes", secret);
    for (const bool upper : {false, true}) {
        if (upper && !upperCaseToo)
            break;
        for (const bool spaced : {false, true}) {
            const std::string hex = hexText(secret, spaced, upper);
            const std::string form = std::string(" \"%02") + (upper ? "X" : "x") + (spaced ? " \"" : "\"") + " hex";
            addNeedle(name + form + " ASCII", ascii(hex));
            addNeedle(name + form + " UTF-16", utf16(hex));
        }
    }
}

void arm(bool keepLog)
{
    gTrace = std::getenv("KORVEX_FREED_TRACE") != nullptr;
    if (gTrace) {
        // The first backtrace loads the unwinder, which allocates.
        void* frames[4];
        backtrace(frames, 4);
    }
    if (keepLog && gLog == nullptr) {
        void* m = mmap(nullptr, kLogSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        gLog = m == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(m);
    }
    // The log restarts with each arm(), while hits and block counts add up until reset().
    gLogUsed.store(0);
    gLogging.store(keepLog && gLog != nullptr);
    gArmed.store(true, std::memory_order_release);
}

void disarm()
{
    gArmed.store(false, std::memory_order_release);
    gLogging.store(false);
}

std::vector<std::string> hits()
{
    std::vector<std::string> lines;
    // With 70 hits this gives 64 lines and then "and 6 more".
    const std::size_t n = std::min(gHitCount.load(), kMaxHits);
    for (std::size_t i = 0; i < n; ++i)
        lines.push_back(gNeedles[gHits[i].needle].name + " in a freed block of " + std::to_string(gHits[i].blockSize) +
                        " bytes");
    if (gHitCount.load() > kMaxHits)
        lines.push_back("and " + std::to_string(gHitCount.load() - kMaxHits) + " more");
    return lines;
}

// Also finds needles added after disarm(), since the log holds whole blocks.
std::vector<std::string> searchLog()
{
    std::vector<std::string> lines;
    const std::size_t used = std::min(gLogUsed.load(), kLogSize);
    if (gLog == nullptr)
        return {"no log was kept"};
    for (const Needle& n : gNeedles)
        if (memmem(gLog, used, n.bytes.data(), n.bytes.size()) != nullptr)
            lines.push_back(n.name + " in the log of freed blocks");
    return lines;
}

bool logOverflowed()
{
    return gLogOverflow.load();
}

// Zero means that no block was scanned, so an empty hits() proves nothing.
std::size_t blocksSeen()
{
    return gBlocks.load();
}

}  // namespace korvex::test::freed

// ---- the replaced entry points ---------------------------------------------

extern "C" void free(void* p)
{
    // The search has to come first, as glibc may overwrite part of a block once it is freed.
    korvex::test::freed::watch(p);
    __libc_free(p);
}

// Always a new block: a block grown in place would never be freed, and one
// moved by glibc's own realloc would be freed inside glibc, out of sight.
extern "C" void* realloc(void* p, std::size_t n)
{
    if (p == nullptr)
        return __libc_malloc(n);
    if (n == 0) {
        free(p);
        return nullptr;
    }
    void* q = __libc_malloc(n);
    // On failure the old block stays valid and owned by the caller, as realloc promises.
    if (q == nullptr)
        return nullptr;
    // Copies no more than the smaller block holds: shrinking to 40 bytes copies 40, growing copies
    // the old usable size.
    std::memcpy(q, p, std::min(n, malloc_usable_size(p)));
    free(p);
    return q;
}

// This and the forms below go through the free above, so memory from new is searched as well. Size
// and alignment can be ignored because the hook asks malloc for the size.
void operator delete(void* p) noexcept
{
    free(p);
}
void operator delete[](void* p) noexcept
{
    free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    free(p);
}
