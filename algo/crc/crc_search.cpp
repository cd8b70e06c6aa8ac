// The algebraic CRC search; the method is described in crc_search.h.
#include "algo/crc/crc_search.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <random>

#include "algo/crc/gf2_poly.h"

namespace korvex::crc {
namespace {

// Register arithmetic modulo a generator of degree w <= 64 (x^w implied).
struct ModP {
    // Operands must already be reduced, with no bit at w or above; the results then are reduced
    // too.
    int w;
    std::uint64_t poly;
    std::uint64_t mask;

    std::uint64_t timesX(std::uint64_t a) const
    {
        // The top bit is read before the shift because the mask then drops it. It stands for x^w,
        // which equals poly modulo P: with w = 8 and poly 0x07, 0x80 becomes 0x07.
        const bool top = (a >> (w - 1) & 1u) != 0;
        a = (a << 1) & mask;
        return top ? a ^ poly : a;
    }
    std::uint64_t mul(std::uint64_t a, std::uint64_t b) const
    {
        std::uint64_t r = 0;
        // Horner's scheme from the highest bit of b: the sum so far is multiplied by x, then a is
        // added where b has a bit.
        for (int k = w - 1; k >= 0; --k) {
            r = timesX(r);
            if (b >> k & 1u)
                r ^= a;
        }
        return r;
    }
    // x^e mod P.
    std::uint64_t powX(std::uint64_t e) const
    {
        std::uint64_t result = 1;
        // For w = 1 the value 2 would not fit the one-bit register; modulo x + p, x is the
        // constant p.
        std::uint64_t base = w == 1 ? (poly & 1u) : 2u;  // x mod P
        // Square and multiply. For e = 24 (binary 11000) the base passes x^8 and x^16, and their
        // product is the result, so even a long message costs at most 64 rounds.
        for (; e; e >>= 1) {
            if (e & 1u)
                result = mul(result, base);
            base = mul(base, base);
        }
        return result;
    }
};

// One equation over the unknowns: bit k of `a` is init bit k, bit k of `b`
// xorout bit k (refout undone).
struct Row {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    bool rhs = false;
};

bool parity(std::uint64_t v)
{
    return (std::popcount(v) & 1) != 0;
}

// Reduced row echelon form of a growing system.
class System {
public:
    explicit System(int w) : w_(w) {}

    // False when the row contradicts the rows before it.
    bool add(Row r)
    {
        // A pivot column occurs in no other stored row, so one pass in any order clears them all
        // from r.
        for (const Row& p : rows_)
            if (has(r, pivotOf(p)))
                reduce(r, p);
        // A row with no column left reads 0 = rhs: redundant when rhs is 0, a contradiction when
        // it is 1. Neither is stored, so rank() counts independent equations and a refused row
        // leaves the system unchanged.
        const int col = firstColumn(r);
        if (col < 0)
            return !r.rhs;
        // Clears the new column from the older rows. Their own pivots stay first, since r starts
        // at col and col lies above the pivot of any older row that holds it; that is why pivots
        // need not be stored.
        for (Row& p : rows_)
            if (has(p, col))
                reduce(p, r);
        rows_.push_back(r);
        return true;
    }

    int rank() const { return static_cast<int>(rows_.size()); }

    // The solution with every free unknown 0, then one vector per free
    // unknown spanning the solutions of the homogeneous system.
    void solutions(Row& particular, std::vector<Row>& kernel) const
    {
        particular = {};
        std::vector<bool> isPivot(128, false);
        for (const Row& p : rows_) {
            const int col = pivotOf(p);
            isPivot[static_cast<std::size_t>(col)] = true;
            if (p.rhs)
                set(particular, col);
        }
        kernel.clear();
        for (int col = 0; col < 64 + w_; ++col) {
            // Init takes columns 0..w-1 and xorout 64..64+w-1. The gap holds no unknowns and would
            // otherwise be counted as free ones.
            if (col >= w_ && col < 64)
                continue;
            if (isPivot[static_cast<std::size_t>(col)])
                continue;
            Row v;
            set(v, col);
            // Setting the free unknown upsets the sum of each row that holds it; flipping that
            // row's pivot, which no other row has, brings the sum back to 0.
            for (const Row& p : rows_)
                if (has(p, col))
                    set(v, pivotOf(p));
            kernel.push_back(v);
        }
    }

    // `y` is xorout with refout undone, as in the rows. Fixed init or xorout bits are rows too, so
    // they are tested here as well.
    bool satisfiedBy(std::uint64_t init, std::uint64_t y) const
    {
        for (const Row& p : rows_)
            if ((parity(p.a & init) ^ parity(p.b & y)) != p.rhs)
                return false;
        return true;
    }

private:
    static bool has(const Row& r, int col) { return col < 64 ? (r.a >> col & 1u) : (r.b >> (col - 64) & 1u); }
    static void set(Row& r, int col)
    {
        // This toggles, but the callers start from zero and touch a bit only once, so the bit ends
        // up set.
        if (col < 64)
            r.a ^= std::uint64_t{1} << col;
        else
            r.b ^= std::uint64_t{1} << (col - 64);
    }
    static int firstColumn(const Row& r)
    {
        // Init columns go first, so pivots fall there where they can. With samples of one length,
        // a generator with a constant term and nothing fixed, the free bits are then the xorout
        // bits, which are 0 in the particular solution.
        if (r.a)
            return std::countr_zero(r.a);
        if (r.b)
            return 64 + std::countr_zero(r.b);
        return -1;
    }
    static int pivotOf(const Row& r) { return firstColumn(r); }
    static void reduce(Row& r, const Row& by)
    {
        r.a ^= by.a;
        r.b ^= by.b;
        r.rhs ^= by.rhs;
    }

    int w_;
    std::vector<Row> rows_;
};

// A generator with a constant term has no factor x, so dropping those factors from a multiple
// loses nothing and keeps the GCD small. Zero stays zero.
Gf2Poly withoutX(const Gf2Poly& p)
{
    return p.shiftedDown(p.lowZeros());
}

struct Config {
    int w;
    bool refin;
    bool refout;
    ByteOrder order;
};

// Divisors of degree w of G (no factor x), at most kMaxCandidates + 1.
std::vector<Gf2Poly> divisorsOfDegree(const Gf2Poly& g, int w, std::mt19937_64& rng)
{
    // The only divisor of full degree is g itself, so nothing needs factoring.
    if (g.degree() == w)
        return {g};
    std::vector<Gf2Poly> factors = smallFactors(g, w, rng);
    // Group equal factors: (factor, multiplicity).
    std::vector<std::pair<Gf2Poly, int>> groups;
    for (const Gf2Poly& f : factors) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& p) { return p.first == f; });
        if (it == groups.end())
            groups.push_back({f, 1});
        else
            ++it->second;
    }
    // reach[i]: the degrees the groups i.. can still add (bit d: degree d).
    std::vector<std::bitset<kMaxWidth + 1>> reach(groups.size() + 1);
    reach[groups.size()].set(0);
    for (std::size_t i = groups.size(); i-- > 0;) {
        // Example with w = 4, a factor of degree 1 twice and one of degree 3 once: reach[2] = {0},
        // reach[1] = {0, 3}, reach[0] = {0, 1, 2, 3, 4, 5}. Degree 4 is reachable as 1 + 3.
        const int deg = groups[i].first.degree();
        for (int e = 0; e <= groups[i].second && e * deg <= w; ++e)
            reach[i] |= reach[i + 1] << static_cast<std::size_t>(e) * static_cast<std::size_t>(deg);
    }
    std::vector<Gf2Poly> out;
    if (!reach[0].test(static_cast<std::size_t>(w)))
        return out;
    // Depth-first over the exponent of each group, entering only choices from
    // which degree w stays reachable: every path ends in a divisor.
    struct Frame {
        std::size_t group;
        Gf2Poly product;
    };
    std::vector<Frame> stack{{0, Gf2Poly::monomial(0)}};
    // One result beyond the cap is collected so that the caller can tell a cut list from one of
    // exactly kMaxCandidates.
    while (!stack.empty() && out.size() <= kMaxCandidates) {
        Frame f = std::move(stack.back());
        stack.pop_back();
        if (f.group == groups.size()) {
            out.push_back(std::move(f.product));
            continue;
        }
        const auto& [factor, mult] = groups[f.group];
        Gf2Poly p = f.product;
        // The degree test keeps `rest` from going negative; a product that has outgrown w is
        // dropped with all higher exponents.
        for (int e = 0; e <= mult && p.degree() <= w; ++e) {
            const int rest = w - p.degree();
            if (reach[f.group + 1].test(static_cast<std::size_t>(rest)))
                stack.push_back({f.group + 1, p});
            p = p.mul(factor);
        }
    }
    return out;
}

int multiplicityOfXPlus1(std::uint64_t poly, int w)
{
    // Divide by x + 1 while P(1) = 0, i.e. while the coefficient count is even.
    Gf2Poly p = Gf2Poly::fromLow(poly);
    // Puts back the implied x^w term; at w = 64 it lands in a second word.
    p.flip(w);
    const Gf2Poly xp1 = Gf2Poly::fromLow(3);
    int k = 0;
    // The count stops at 8 because x^8 + 1 = (x + 1)^8 over GF(2): higher powers hide no further
    // bits from whole-byte data. For 0x1021 with w = 16 there are 4 terms, so one division
    // succeeds; the quotient has 9 terms and k is 1.
    while (k < 8 && p.degree() > 0 && p.mod(xp1).isZero()) {
        p = p.div(xp1);
        ++k;
    }
    return k;
}

class Searcher {
public:
    // Keeps references only, so the samples, constraints and result must outlive the searcher.
    Searcher(const std::vector<Sample>& samples, const SearchConstraints& c, SearchResult& result)
        : samples_(samples), c_(c), result_(result)
    {}

    // Tries one configuration and adds hits or flags to the shared result. An early return rules
    // out this configuration alone; the caller goes on with the next.
    void run(const Config& cfg)
    {
        const int w = cfg.w;
        const std::uint64_t mask = widthMask(w);
        if ((c_.poly && (*c_.poly & ~mask)) || (c_.init && (*c_.init & ~mask)) || (c_.xorout && (*c_.xorout & ~mask)))
            return;
        std::vector<std::uint64_t> d;
        for (const Sample& s : samples_) {
            const std::uint64_t v = crcValue(s.crc, cfg.order);
            // A CRC of width w cannot have a bit at w or above. A sample value of 0x8005, for
            // example, rules out the widths 9 to 15.
            if (v & ~mask)
                return;
            d.push_back(cfg.refout ? reflect(v, w) : v);
        }

        std::vector<std::uint64_t> candidates;
        if (c_.poly) {
            // A given polynomial needs no GCD, so even a single sample can be examined this way.
            candidates.push_back(*c_.poly);
        } else {
            bool informative = false;
            const Gf2Poly g = knownMultiple(cfg, d, informative);
            if (!informative) {
                result_.generatorOpen = true;
                return;
            }
            // The generator divides g, so a g of lower degree means that no generator of this
            // width fits the samples.
            if (g.isZero() || g.degree() < w)
                return;
            if (g.degree() > w + kMaxFactoredExcess) {
                result_.generatorLoose = true;
                return;
            }
            const std::vector<Gf2Poly> divisors = divisorsOfDegree(g, w, rng_);
            if (divisors.size() > kMaxCandidates)
                result_.candidatesCapped = true;
            // Drops the x^w term, which Model leaves implied. At w = 64 low64() has already left
            // it out.
            for (std::size_t i = 0; i < divisors.size() && i < kMaxCandidates; ++i)
                candidates.push_back(divisors[i].low64() & mask);
        }
        for (std::uint64_t poly : candidates)
            tryGenerator(cfg, d, poly);
    }

private:
    // GCD of the known multiples of the generator, with factors x removed.
    Gf2Poly knownMultiple(const Config& cfg, const std::vector<std::uint64_t>& d, bool& informative) const
    {
        const int w = cfg.w;
        std::vector<Gf2Poly> a;
        for (std::size_t i = 0; i < samples_.size(); ++i) {
            const Sample& s = samples_[i];
            a.push_back(Gf2Poly::fromBytes(s.message.data(), s.message.size(), cfg.refin).shiftedUp(w) ^
                        Gf2Poly::fromLow(d[i]));
        }
        // Samples grouped by length, in order of first appearance.
        std::vector<std::vector<std::size_t>> groups;
        for (std::size_t i = 0; i < samples_.size(); ++i) {
            auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& grp) {
                return samples_[grp.front()].message.size() == samples_[i].message.size();
            });
            if (it == groups.end())
                groups.push_back({i});
            else
                it->push_back(i);
        }
        // Starts as zero, and gcd(0, m) = m, so the first multiple taken becomes g.
        Gf2Poly g;
        // Identical samples give the zero multiple, which says nothing.
        auto take = [&](const Gf2Poly& multiple) {
            if (multiple.isZero())
                return;
            informative = true;
            g = gcd(std::move(g), withoutX(multiple));
        };
        for (const auto& grp : groups) {
            // Differences against the first sample are enough: the difference of two others is the
            // sum of two of these.
            for (std::size_t j = 1; j < grp.size(); ++j) {
                take(a[grp.front()] ^ a[grp[j]]);
                // Further multiples can only lower the degree, so below w the outcome is settled
                // and run() rejects it.
                if (!g.isZero() && g.degree() < w)
                    return g;
            }
        }
        // One sample stands for each length here; the others of its group are already tied to it
        // by the differences above.
        if (groups.size() >= 3) {
            const std::size_t r0 = groups[0].front();
            const std::size_t r1 = groups[1].front();
            const int l0 = 8 * static_cast<int>(samples_[r0].message.size());
            const int l1 = 8 * static_cast<int>(samples_[r1].message.size());
            const Gf2Poly a01 = a[r0] ^ a[r1];
            for (std::size_t k = 2; k < groups.size(); ++k) {
                const std::size_t rk = groups[k].front();
                const int lk = 8 * static_cast<int>(samples_[rk].message.size());
                const Gf2Poly a0k = a[r0] ^ a[rk];
                // a01 is I(x^l0 + x^l1) and a0k is I(x^l0 + x^lk) modulo P. Each is multiplied by
                // the other's length factor, which makes them equal, so their sum is a multiple of
                // P.
                take(a01.shiftedUp(l0) ^ a01.shiftedUp(lk) ^ a0k.shiftedUp(l0) ^ a0k.shiftedUp(l1));
                if (!g.isZero() && g.degree() < w)
                    return g;
            }
        }
        return g;
    }

    // Solves for init and xorout under one generator and records a hit if at least one parameter
    // set passes the final check.
    void tryGenerator(const Config& cfg, const std::vector<std::uint64_t>& d, std::uint64_t poly)
    {
        const int w = cfg.w;
        const std::uint64_t mask = widthMask(w);
        const ModP m{w, poly, mask};
        // Register of each message from init 0, no reflection of the output.
        const Engine zero(Model{w, poly, 0, cfg.refin, false, 0});
        System sys(w);
        for (std::size_t i = 0; i < samples_.size(); ++i) {
            const Sample& s = samples_[i];
            const std::uint64_t rhs = d[i] ^ zero.compute(s.message.data(), s.message.size());
            // Column k: x^(8L + k) mod P, the register that init bit k leaves.
            std::uint64_t cols[64];
            cols[0] = m.powX(8 * static_cast<std::uint64_t>(s.message.size()));
            for (int k = 1; k < w; ++k)
                cols[k] = m.timesX(cols[k - 1]);
            // Row j collects bit j of each column, as a linear system needs one equation per
            // output bit. Xorout bit j enters only its own row.
            for (int j = 0; j < w; ++j) {
                Row r;
                for (int k = 0; k < w; ++k)
                    r.a |= (cols[k] >> j & 1u) << k;
                r.b = std::uint64_t{1} << j;
                r.rhs = (rhs >> j & 1u) != 0;
                // A contradiction means that no init and xorout make this generator fit all
                // samples.
                if (!sys.add(r))
                    return;
            }
        }
        // The unknown Y lies before refout, so a fixed xorout is reflected first: 0x01 at width 8
        // becomes 0x80.
        const std::uint64_t yGiven = c_.xorout ? (cfg.refout ? reflect(*c_.xorout, w) : *c_.xorout) : 0;
        for (int k = 0; k < w; ++k) {
            // Fixed values enter as one-unknown equations, so they count in the rank and lower the
            // number of free bits.
            if (c_.init && !sys.add({std::uint64_t{1} << k, 0, (*c_.init >> k & 1u) != 0}))
                return;
            if (c_.xorout && !sys.add({0, std::uint64_t{1} << k, (yGiven >> k & 1u) != 0}))
                return;
        }

        SearchHit hit;
        hit.order = cfg.order;
        hit.poly = poly;
        hit.shape = Model{w, poly, 0, cfg.refin, cfg.refout, 0};
        hit.freeBits = 2 * w - sys.rank();
        // Fixed init or xorout bits can settle what the data cannot, hence the limit to the bits
        // really open.
        hit.equivalentBits = std::min(multiplicityOfXPlus1(poly, w), hit.freeBits);
        // The first sample alone gives w independent rows, so freeBits is at most w. At w = 64 it
        // can reach 64, where a plain shift would be undefined.
        hit.totalSets = hit.freeBits >= 63 ? std::uint64_t{1} << 63 : std::uint64_t{1} << hit.freeBits;

        auto toModel = [&](std::uint64_t init, std::uint64_t y) {
            return Model{w, poly, init & mask, cfg.refin, cfg.refout, (cfg.refout ? reflect(y, w) : y) & mask};
        };
        std::vector<Model> listed;
        // Catalogued models of this shape that fit, first.
        for (const CatalogueModel& cm : catalogueModels()) {
            if (!cm.supported || cm.model.width != w || cm.model.poly != poly || cm.model.refin != cfg.refin ||
                cm.model.refout != cfg.refout)
                continue;
            // Catalogued sets are tested against the equations directly, so they are found even
            // when the solutions are too many to enumerate.
            const std::uint64_t y = cfg.refout ? reflect(cm.model.xorout, w) : cm.model.xorout;
            if (sys.satisfiedBy(cm.model.init, y))
                listed.push_back(cm.model);
        }
        Row particular;
        std::vector<Row> kernel;
        sys.solutions(particular, kernel);
        // Up to 4 free bits give at most 16 solutions, and all are built. Beyond that only the
        // particular one joins the catalogued sets, while totalSets still gives the full count.
        const std::size_t enumerate = kernel.size() <= 4 ? std::size_t{1} << kernel.size() : 1;
        // Bit k of mask2 adds kernel vector k: 0 is the particular solution itself, 5 adds vectors
        // 0 and 2.
        for (std::size_t mask2 = 0; mask2 < enumerate; ++mask2) {
            Row s = particular;
            for (std::size_t k = 0; k < kernel.size(); ++k)
                if (mask2 >> k & 1u) {
                    s.a ^= kernel[k].a;
                    s.b ^= kernel[k].b;
                }
            const Model mdl = toModel(s.a, s.b);
            if (std::find(listed.begin(), listed.end(), mdl) == listed.end())
                listed.push_back(mdl);
        }
        for (const Model& mdl : listed) {
            if (hit.sets.size() >= kListedSetsPerHit)
                break;
            // Checked again one bit at a time over every sample.
            bool ok = true;
            // This uses neither the tables nor the equations, and compares with the CRC as
            // received rather than with d.
            for (const Sample& s : samples_)
                ok = ok && bitwiseCrc(mdl, s.message.data(), s.message.size()) == crcValue(s.crc, cfg.order);
            if (ok)
                hit.sets.push_back({mdl, findCatalogueModel(mdl)});
        }
        if (!hit.sets.empty())
            result_.hits.push_back(std::move(hit));
    }

    const std::vector<Sample>& samples_;
    const SearchConstraints& c_;
    SearchResult& result_;
    // The fixed seed gives the same splits for the same input, and so the same candidates when the
    // cap cuts the list.
    std::mt19937_64 rng_{0x435243};
};

}  // namespace

std::uint64_t crcValue(const std::vector<std::uint8_t>& bytes, ByteOrder order)
{
    std::uint64_t v = 0;
    // Bytes past the eighth are ignored and an empty list gives 0. {0x12, 0x34} reads as 0x1234
    // most significant first and as 0x3412 least significant first; Single reads like MostFirst.
    const std::size_t n = std::min<std::size_t>(bytes.size(), 8);
    for (std::size_t i = 0; i < n; ++i)
        v = v << 8 | (order == ByteOrder::LeastFirst ? bytes[n - 1 - i] : bytes[i]);
    return v;
}

SearchResult searchCrc(const std::vector<Sample>& samples, const SearchConstraints& c)
{
    SearchResult result;
    if (samples.empty())
        return result;
    // The longest CRC sets the widths to try; a shorter one is still read as a value of its own.
    std::size_t crcBytes = samples.front().crc.size();
    for (const Sample& s : samples)
        crcBytes = std::max(crcBytes, s.crc.size());
    if (crcBytes == 0 || crcBytes > 8)
        return result;

    int lo = c.width;
    int hi = c.width;
    if (c.width == 0) {
        // Only widths that need this many bytes are tried: 9 to 16 for two bytes, 3 to 8 for one.
        lo = std::max(3, 8 * static_cast<int>(crcBytes) - 7);
        hi = 8 * static_cast<int>(crcBytes);
    }
    if (lo < kMinWidth || hi > kMaxWidth)
        return result;
    result.minWidth = lo;
    result.maxWidth = hi;

    std::vector<ByteOrder> orders;
    if (c.byteOrder) {
        orders.push_back(*c.byteOrder);
    } else if (crcBytes == 1) {
        orders.push_back(ByteOrder::Single);
    } else {
        orders.push_back(ByteOrder::MostFirst);
        // Only when reading the other way round changes some value.
        for (const Sample& s : samples)
            if (crcValue(s.crc, ByteOrder::MostFirst) != crcValue(s.crc, ByteOrder::LeastFirst)) {
                orders.push_back(ByteOrder::LeastFirst);
                break;
            }
    }
    std::vector<std::pair<bool, bool>> reflections;
    switch (c.reflection) {
    case Reflection::Any:
        // Hits are reported in the order tried: by width, then in this order of reflections, then
        // by byte order.
        reflections = {{false, false}, {true, true}, {true, false}, {false, true}};
        break;
    case Reflection::None:
        reflections = {{false, false}};
        break;
    case Reflection::Both:
        reflections = {{true, true}};
        break;
    case Reflection::In:
        reflections = {{true, false}};
        break;
    case Reflection::Out:
        reflections = {{false, true}};
        break;
    }

    Searcher searcher(samples, c, result);
    for (int w = lo; w <= hi; ++w)
        for (const auto& [refin, refout] : reflections)
            for (ByteOrder order : orders)
                searcher.run({w, refin, refout, order});
    return result;
}

}  // namespace korvex::crc
