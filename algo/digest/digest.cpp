// The digest registry and its streams. MD5 and the SHA-1/SHA-2 through
// OpenSSL's EVP (each EVP_MD fetched once for the process), SM3 through
// sm3.h, SHA-3 through sha3.h, BLAKE2b through blake2.h.
#include "algo/digest/digest.h"

#include <openssl/evp.h>

#include <new>
#include <type_traits>

#include "algo/digest/blake2.h"
#include "algo/digest/sha3.h"
#include "algo/digest/sm3.h"
#include "platform/secret.h"

namespace korvex {
namespace {

// Describes the digests, reads their typed names and runs any of them as a stream behind one
// interface. The table's rows are indexed by the value of DigestKind, so they must stay in the
// enum's order. A stream's Impl chooses between the project's own code and an EVP context when it
// is built, and update, finish and assignment follow that choice. Assignment copies the running
// state, which is also how a finished stream becomes usable again. The computeDigest functions run
// a temporary stream from start to finish.
constexpr DigestInfo kDigests[] = {
    {DigestKind::Md5, "MD5", "MD5", 16, 64},
    {DigestKind::Sha1, "SHA1", "SHA-1", 20, 64},
    {DigestKind::Sha224, "SHA224", "SHA-224", 28, 64},
    {DigestKind::Sha256, "SHA256", "SHA-256", 32, 64},
    {DigestKind::Sha384, "SHA384", "SHA-384", 48, 128},
    {DigestKind::Sha512, "SHA512", "SHA-512", 64, 128},
    {DigestKind::Sm3, "SM3", "SM3", 32, 64},
    {DigestKind::Sha3_256, "SHA3-256", "SHA3-256", 32, 136},
    {DigestKind::Sha3_384, "SHA3-384", "SHA3-384", 48, 104},
    {DigestKind::Sha3_512, "SHA3-512", "SHA3-512", 64, 72},
    {DigestKind::Blake2b512, "BLAKE2b512", "BLAKE2b-512", 64, 128},
};

// Other spellings, folded: the SHA-2 sizes typed alone ("256" for SHA-256),
// BLAKE2b without its size (b2sum's default, 512 bits).
struct Alias {
    // Must be written already folded, in capitals and without separators, since readName compares
    // it as it stands.
    const char* text;
    DigestKind kind;
};
constexpr Alias kAliases[] = {
    {"224", DigestKind::Sha224}, {"256", DigestKind::Sha256},         {"384", DigestKind::Sha384},
    {"512", DigestKind::Sha512}, {"BLAKE2B", DigestKind::Blake2b512},
};

// The longest name folded ("BLAKE2B512") is 10 characters; a longer one
// names nothing, and the reading stops there however long the field is.
constexpr std::size_t kMaxFoldedName = 12;

// A registry name in capitals without its '-' ("SHA3-256" -> "SHA3256").
bool equalsFolded(std::string_view folded, const char* name)
{
    std::size_t i = 0;
    for (const char* p = name; *p; ++p) {
        if (*p == '-')
            continue;
        const char c = *p >= 'a' && *p <= 'z' ? static_cast<char>(*p - 'a' + 'A') : *p;
        // The size test comes first, so a short text is never read past its end: "SHA3" against
        // "SHA3-256" stops at i = 4.
        if (i == folded.size() || folded[i] != c)
            return false;
        ++i;
    }
    // Rejects leftover characters: "MD55" matches all of "MD5" but ends with i = 3 of 4.
    return i == folded.size();
}

// Unicode's White_Space (UCD PropList.txt): what a field's text may carry
// around a name, a full-width space or a line end included.
bool isBlank(std::uint32_t c)
{
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

// Trims the ends, folds the rest into a small buffer, then tries the registry and after it the
// aliases. " sha_256 " becomes "SHA256" and matches a registry row; "256" matches only an alias.
template <typename Char>
std::optional<DigestKind> readName(std::basic_string_view<Char> text)
{
    const auto at = [&text](std::size_t i) {
        // Without the unsigned step, a plain char of 0xE3 would sign-extend to 0xFFFFFFE3 where
        // char is signed.
        return static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Char>>(text[i]));
    };
    std::size_t begin = 0, end = text.size();
    while (begin < end && isBlank(at(begin)))
        ++begin;
    while (end > begin && isBlank(at(end - 1)))
        --end;
    char folded[kMaxFoldedName];
    std::size_t n = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const std::uint32_t c = at(i);
        // Separators are dropped before the length test, so they take no room in the buffer.
        if (c == '-' || c == '_' || c == ' ')
            continue;
        // Refuses control characters inside the name and anything beyond ASCII. The count test
        // keeps the write below within the array: a thirteenth kept character ends the reading.
        if (c > 0x7e || c < 0x21 || n == kMaxFoldedName)
            return std::nullopt;
        folded[n++] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    const std::string_view name(folded, n);
    // Reached by blank text and by text of separators alone, such as "--".
    if (name.empty())
        return std::nullopt;
    for (const DigestInfo& d : kDigests)
        if (equalsFolded(name, d.name))
            return d.kind;
    for (const Alias& a : kAliases)
        if (name == a.text)
            return a.kind;
    return std::nullopt;
}

// Non-null for exactly the kinds that ownOf maps to Own::None. The two must stay in step, or a
// stream would initialise EVP with a null digest.
const char* evpName(DigestKind kind)
{
    switch (kind) {
    case DigestKind::Md5:
        return "MD5";
    case DigestKind::Sha1:
        return "SHA1";
    case DigestKind::Sha224:
        return "SHA224";
    case DigestKind::Sha256:
        return "SHA256";
    case DigestKind::Sha384:
        return "SHA384";
    case DigestKind::Sha512:
        return "SHA512";
    case DigestKind::Sm3:
    case DigestKind::Sha3_256:
    case DigestKind::Sha3_384:
    case DigestKind::Sha3_512:
    case DigestKind::Blake2b512:
        break;
    }
    return nullptr;
}

// Fetching an EVP_MD looks it up in the provider tables under a lock; each
// is fetched once and kept for the process.
const EVP_MD* evpDigest(DigestKind kind)
{
    // Indexed by DigestKind; the entries of kinds without an EVP name stay null.
    struct Fetched {
        EVP_MD* md[std::size(kDigests)] = {};
        Fetched()
        {
            for (const DigestInfo& d : kDigests)
                if (const char* name = evpName(d.kind))
                    md[static_cast<std::size_t>(d.kind)] = EVP_MD_fetch(nullptr, name, nullptr);
        }
        ~Fetched()
        {
            for (EVP_MD* m : md)
                EVP_MD_free(m);
        }
    };
    // Built on the first call. The language makes this initialisation run once even when several
    // threads arrive together.
    static const Fetched fetched;
    return fetched.md[static_cast<std::size_t>(kind)];
}

}  // namespace

std::span<const DigestInfo> digestRegistry()
{
    return kDigests;
}

const DigestInfo& digestInfo(DigestKind kind)
{
    const auto i = static_cast<std::size_t>(kind);
    // A value outside the enum gets the first row, so the returned reference always points into
    // the table.
    return i < std::size(kDigests) ? kDigests[i] : kDigests[0];
}

std::optional<DigestKind> readDigestName(std::u16string_view text)
{
    return readName(text);
}
std::optional<DigestKind> readDigestName(std::string_view text)
{
    return readName(text);
}

// ---- DigestStream -------------------------------------------------------------

namespace {

// Our own digests; the others run on EVP.
enum class Own { None, Sm3, Sha3, Blake2b };

// A new digest that doesn't run on EVP needs a case here, since the default sends it to EVP.
Own ownOf(DigestKind kind)
{
    switch (kind) {
    case DigestKind::Sm3:
        return Own::Sm3;
    case DigestKind::Sha3_256:
    case DigestKind::Sha3_384:
    case DigestKind::Sha3_512:
        return Own::Sha3;
    case DigestKind::Blake2b512:
        return Own::Blake2b;
    default:
        return Own::None;
    }
}

// Any kind other than the first two yields SHA3-512, so call it only for SHA-3 kinds, as Impl
// does.
Sha3Kind sha3Of(DigestKind kind)
{
    return kind == DigestKind::Sha3_256   ? Sha3Kind::Sha3_256
           : kind == DigestKind::Sha3_384 ? Sha3Kind::Sha3_384
                                          : Sha3Kind::Sha3_512;
}

}  // namespace

// Only the member that own selects is in use; the others sit idle. own is fixed at construction.
struct DigestStream::Impl {
    EVP_MD_CTX* evp = nullptr;  // MD5 and the SHA-1/SHA-2
    Own own = Own::None;
    platform::Secret<Sm3State> sm3;
    platform::Secret<Sha3State> sha3;
    platform::Secret<Blake2bState> blake2b;

    explicit Impl(DigestKind kind) : own(ownOf(kind))
    {
        switch (own) {
        case Own::Sm3:
            sm3Start(sm3);
            return;
        case Own::Sha3:
            sha3Start(sha3, sha3Of(kind));
            return;
        case Own::Blake2b:
            // The result needs no check: the maximum length without a key is always in range.
            blake2bStart(blake2b, kBlake2bMaxBytes);
            return;
        case Own::None:
            break;
        }
        evp = EVP_MD_CTX_new();
        // With a digest of the default provider, allocation is the only way
        // these fail.
        if (!evp || EVP_DigestInit_ex(evp, evpDigest(kind), nullptr) != 1) {
            // The destructor doesn't run when a constructor throws, so the context is released
            // here. Freeing null is allowed.
            EVP_MD_CTX_free(evp);
            throw std::bad_alloc();
        }
    }
    ~Impl()
    {
        EVP_MD_CTX_free(evp);  // the providers clear their digest state
    }
    // A memberwise copy would free the same context twice. DigestStream copies the running state
    // itself.
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
};

DigestStream::DigestStream(DigestKind kind) : kind_(kind), impl_(std::make_unique<Impl>(kind)) {}

// Builds a fresh Impl of the same kind first, because the assignment needs a destination, in
// particular an EVP context, to copy into.
DigestStream::DigestStream(const DigestStream& other) : kind_(other.kind_), impl_(std::make_unique<Impl>(other.kind_))
{
    *this = other;
}

DigestStream& DigestStream::operator=(const DigestStream& other)
{
    if (this == &other)
        return *this;
    if (kind_ != other.kind_) {
        kind_ = other.kind_;
        // The old Impl can't be reused, as its own value and its EVP context belong to the
        // previous kind.
        impl_ = std::make_unique<Impl>(kind_);
    }
    // Both sides now have the same kind, so one switch on own serves source and destination.
    switch (impl_->own) {
    case Own::Sm3:
        impl_->sm3 = other.impl_->sm3;
        break;
    case Own::Sha3:
        impl_->sha3 = other.impl_->sha3;
        break;
    case Own::Blake2b:
        impl_->blake2b = other.impl_->blake2b;
        break;
    case Own::None:
        if (EVP_MD_CTX_copy_ex(impl_->evp, other.impl_->evp) != 1)
            throw std::bad_alloc();
        break;
    }
    return *this;
}

DigestStream::~DigestStream() = default;

void DigestStream::update(const std::uint8_t* data, std::size_t length)
{
    // Lets callers pass a null pointer with length 0, as HmacKey::mac does for its unused parts.
    if (length == 0)
        return;
    switch (impl_->own) {
    case Own::Sm3:
        sm3Feed(impl_->sm3, data, length);
        break;
    case Own::Sha3:
        sha3Feed(impl_->sha3, data, length);
        break;
    case Own::Blake2b:
        blake2bFeed(impl_->blake2b, data, length);
        break;
    case Own::None:
        EVP_DigestUpdate(impl_->evp, data, length);
        break;
    }
}

void DigestStream::finish(std::uint8_t* digest)
{
    switch (impl_->own) {
    case Own::Sm3:
        sm3Finish(impl_->sm3, digest);
        return;
    case Own::Sha3:
        // SHA-3 is told how many bytes to squeeze. BLAKE2b below writes the length given to its
        // start, 64, which equals the registry's size.
        sha3Squeeze(impl_->sha3, digest, bytes());
        return;
    case Own::Blake2b:
        blake2bFinish(impl_->blake2b, digest);
        return;
    case Own::None:
        break;
    }
    unsigned int n = 0;
    // Ends the context's digest: it takes no more input until another state is copied over it.
    EVP_DigestFinal_ex(impl_->evp, digest, &n);
}

std::vector<std::uint8_t> DigestStream::finish()
{
    std::vector<std::uint8_t> out(bytes());
    finish(out.data());
    return out;
}

void computeDigest(DigestKind kind, const std::uint8_t* data, std::size_t length, std::uint8_t* out)
{
    // Each call has its own stream, so calls share only the table of fetched EVP digests.
    DigestStream s(kind);
    s.update(data, length);
    s.finish(out);
}

std::vector<std::uint8_t> computeDigest(DigestKind kind, std::span<const std::uint8_t> data)
{
    DigestStream s(kind);
    s.update(data);
    return s.finish();
}

}  // namespace korvex
