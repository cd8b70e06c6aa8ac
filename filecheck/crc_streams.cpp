// The file checks' CRCs over a small engine of their own: reflected 32-bit
// CRCs, eight bytes a step with eight tables (slicing-by-8).
#include "filecheck/crc_streams.h"

#include <array>
#include <cctype>

namespace korvex::filecheck {
namespace {

using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

// Entry i of table 0 is the register after eight shifts of byte i: 0x80 shifts down to 1 in seven
// steps, and the eighth leaves exactly reflectedPoly.
Tables buildTables(std::uint32_t reflectedPoly)
{
    Tables t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t r = i;
        for (int k = 0; k < 8; ++k)
            r = (r >> 1) ^ ((r & 1u) ? reflectedPoly : 0u);
        t[0][i] = r;
    }
    // Table s holds the effect of a byte followed by s zero bytes. Each row is built from the one
    // before, so table 0 must be complete first.
    for (std::size_t s = 1; s < 8; ++s)
        for (std::size_t i = 0; i < 256; ++i)
            t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xffu];
    return t;
}

// init and xorout all ones, refin and refout, as both models have them.
class Reflected32 : public CrcStream {
public:
    explicit Reflected32(const Tables& tables) : t_(tables) {}
    void update(const std::uint8_t* p, std::size_t n) override
    {
        std::uint32_t r = reg_;
        for (; n >= 8; n -= 8, p += 8) {
            // The 32-bit register overlaps only the first four bytes; the other four index their
            // tables directly. Assembling by shifts gives the same word on any host byte order.
            // p[0] has seven bytes after it, hence table 7.
            const std::uint32_t lo = r ^ (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                          std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
            r = t_[7][lo & 0xffu] ^ t_[6][(lo >> 8) & 0xffu] ^ t_[5][(lo >> 16) & 0xffu] ^ t_[4][lo >> 24] ^
                t_[3][p[4]] ^ t_[2][p[5]] ^ t_[1][p[6]] ^ t_[0][p[7]];
        }
        // Handles the last 0 to 7 bytes: 13 bytes take one wide step and five single ones.
        for (; n > 0; --n, ++p)
            r = (r >> 8) ^ t_[0][(r ^ *p) & 0xffu];
        reg_ = r;
    }
    // Leaves reg_ untouched, so updates may continue afterwards. With no data the result is 0.
    std::uint64_t value() const override { return reg_ ^ 0xffffffffu; }
    int width() const override { return 32; }

private:
    // Held by reference: the tables must outlive the stream, as the function-local statics below
    // do.
    const Tables& t_;
    std::uint32_t reg_ = 0xffffffffu;
};

const Tables& isoHdlcTables()
{
    static const Tables t = buildTables(0xedb88320u);
    return t;
}

const Tables& iscsiTables()
{
    static const Tables t = buildTables(0x82f63b78u);
    return t;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // The casts matter because std::tolower is undefined for negative char values.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::unique_ptr<CrcStream> makeCrc32()
{
    return std::make_unique<Reflected32>(isoHdlcTables());
}

std::unique_ptr<CrcStream> makeCrc32c()
{
    return std::make_unique<Reflected32>(iscsiTables());
}

// Writes canonicalName only on a match; an unknown name returns null and leaves it unchanged.
std::unique_ptr<CrcStream> makeCatalogueCrc(std::string_view name, std::string& canonicalName)
{
    if (sameName(name, "CRC-32/ISO-HDLC") || sameName(name, "CRC-32")) {
        canonicalName = "CRC-32/ISO-HDLC";
        return makeCrc32();
    }
    if (sameName(name, "CRC-32/ISCSI") || sameName(name, "CRC-32C")) {
        canonicalName = "CRC-32/ISCSI";
        return makeCrc32c();
    }
    return nullptr;
}

}  // namespace korvex::filecheck
