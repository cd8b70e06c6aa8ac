// Strict DER parser and writers, ITU-T X.690 (08/2015) sections 8 and 10.
#include "algo/asn1/der.h"

#include "platform/secret.h"

#include <algorithm>
#include <cstdio>

namespace korvex::asn1 {
namespace {

// What oidToText accepts, without writing the text (a certificate bundle
// has an OID every few elements): contents that end with the last octet of
// a sub-identifier, no sub-identifier starting with 0x80 (X.690 8.19.2).
bool validOidContents(std::span<const std::uint8_t> contents)
{
    // The last octet of a sub-identifier has its high bit clear, so a set high bit at the end
    // means the contents were cut short. The empty test comes first because back() needs at least
    // one octet.
    if (contents.empty() || (contents.back() & 0x80) != 0)
        return false;
    // True when the next octet opens a sub-identifier. Only there is 0x80 refused, as a leading
    // zero digit; inside one it is an ordinary zero digit, so 81 80 00 passes and 80 01 does not.
    bool atStart = true;
    for (const std::uint8_t b : contents) {
        if (atStart && b == 0x80)
            return false;
        atStart = (b & 0x80) == 0;
    }
    return true;
}

// Recursive descent over one buffer: element() decodes a header, has checkUniversal() judge the
// contents, then calls itself for the children, or through openEncapsulated() for DER inside a
// string. Offsets count from the start of the whole buffer at every level. The first fault is
// written by fail() and travels up as false, except inside an encapsulated string, where it is
// swallowed.
class Parser {
public:
    // Limits and error are held by reference, so both must outlive the parser.
    Parser(std::span<const std::uint8_t> data, const DerLimits& limits, DerError& error)
        : d_(data), limits_(limits), error_(error)
    {}

    // The element starting at pos, which must end at or before limit. `keep`:
    // its children (and what it encapsulates) go into the tree while there
    // is room; otherwise they are checked and counted only.
    bool element(std::size_t pos, std::size_t limit, int depth, Node& n, bool keep)
    {
        // The node is cleared and given its position before any check, so nothing from an earlier
        // use of it is left behind.
        n = Node{};
        n.offset = pos;
        n.depth = depth;
        if (depth > limits_.maxDepth)
            return fail(DerFault::TooDeep, pos);
        // Tested before counting, so with a limit of 4 the fifth element is the one that fails.
        if (limits_.refuseBeyondMaxElements && count_.elements >= limits_.maxElements)
            return fail(DerFault::TooManyElements, pos);
        // An element is counted when it starts, before its header is read, so one with a fault in
        // it is in the count too.
        ++count_.elements;
        if (keep)
            ++count_.kept;
        if (pos >= limit)
            return fail(DerFault::TruncatedHeader, pos);

        // The identifier octet holds the class in its top two bits, the constructed flag in the
        // next and the tag number in the low five: 0x30 is universal, constructed, 16; 0xa0 is
        // context-specific, constructed, 0.
        const std::uint8_t id = d_[pos];
        n.tagClass = static_cast<TagClass>(id >> 6);
        n.constructed = (id & 0x20) != 0;
        std::size_t p = pos + 1;
        if ((id & 0x1f) != 0x1f) {
            n.tagNumber = id & 0x1fu;
        } else {
            // High-tag-number form: base-128 digits, most significant first.
            std::uint64_t number = 0;
            // A first digit of 0x80 is a leading zero, which makes the number longer than needed;
            // later zeros are ordinary digits.
            bool first = true;
            for (;;) {
                if (p >= limit)
                    return fail(DerFault::TruncatedHeader, pos);
                const std::uint8_t b = d_[p++];
                if (first && b == 0x80)
                    return fail(DerFault::TagNumberNonMinimal, pos);
                first = false;
                // The number is at most 32 bits before each shift, so the shifted value fits
                // easily in 64 bits and the test below sees it whole. The octets 81 00 give 1 *
                // 128 + 0 = 128.
                number = (number << 7) | (b & 0x7fu);
                if (number > 0xffffffffu)
                    return fail(DerFault::TagNumberTooLarge, pos);
                if ((b & 0x80) == 0)
                    break;
            }
            // Numbers up to 30 fit in the identifier octet itself, so DER allows them no second
            // spelling here.
            if (number < 31)
                return fail(DerFault::TagNumberNonMinimal, pos);
            n.tagNumber = static_cast<std::uint32_t>(number);
        }

        if (p >= limit)
            return fail(DerFault::TruncatedHeader, pos);
        const std::uint8_t lb = d_[p++];
        std::uint64_t length = 0;
        // Below 0x80 the octet is the length itself. Otherwise its low seven bits say how many
        // length octets follow, with 0x80 and 0xff set apart first.
        if (lb < 0x80) {
            length = lb;
        } else if (lb == 0x80) {
            return fail(DerFault::IndefiniteLength, pos);
        } else if (lb == 0xff) {
            return fail(DerFault::ReservedLength, pos);
        } else {
            const std::size_t count = lb & 0x7fu;
            // Eight octets are all that the 64-bit length can take without losing its top bits.
            if (count > 8)
                return fail(DerFault::LengthTooLarge, pos);
            // p is at most limit here, so the subtraction cannot wrap. The count is at least 1, so
            // passing this test also makes the read of d_[p] below a valid one.
            if (count > limit - p)
                return fail(DerFault::TruncatedHeader, pos);
            if (d_[p] == 0)
                return fail(DerFault::LengthNonMinimal, pos);
            for (std::size_t i = 0; i < count; ++i)
                length = (length << 8) | d_[p + i];
            p += count;
            // The short form covers everything under 128: 81 7f is refused, 81 80 is accepted as
            // 128.
            if (length < 0x80)
                return fail(DerFault::LengthNonMinimal, pos);
        }
        n.headerLength = p - pos;
        // Compared with the room left rather than by adding to p, since p + length could overflow
        // with a huge length. Passing it keeps the element inside its parent and makes the
        // narrowing to size_t below lossless.
        if (length > limit - p)
            return fail(DerFault::LengthBeyondData, pos);
        n.length = static_cast<std::size_t>(length);

        // Runs only after the bounds test, because it reads the contents without checking the
        // limit again.
        if (n.tagClass == TagClass::Universal && !checkUniversal(n))
            return false;

        if (n.constructed) {
            std::size_t q = p;
            const std::size_t end = n.end();
            // Each child takes at least two octets and may not pass end, so the loop advances
            // every time and stops exactly at end.
            while (q < end) {
                // Asked again for each child, as the budget can run out partway through the
                // siblings. Once a node is not kept, its descendants are not either, so no kept
                // node lacks its parent.
                if (room(keep)) {
                    // The child is built in place. The recursion adds only to the child's own
                    // vectors, so the reference to back() stays valid throughout.
                    n.children.emplace_back();
                    if (!element(q, end, depth + 1, n.children.back(), true))
                        return false;
                    q = n.children.back().end();
                } else {
                    // A throwaway node gets the same checks and supplies the end offset needed to
                    // find the next sibling.
                    Node skipped;
                    if (!element(q, end, depth + 1, skipped, false))
                        return false;
                    q = skipped.end();
                }
            }
        } else if (limits_.openEncapsulated && n.tagClass == TagClass::Universal &&
                   (n.tagNumber == tag::OctetString || n.tagNumber == tag::BitString)) {
            // There is no result to test: a string whose contents do not parse is still a good
            // string.
            openEncapsulated(n, keep);
        }
        return true;
    }

    const DerCount& count() const { return count_; }

private:
    // Kept elements are counted over the whole tree, not per level.
    bool room(bool keep) const { return keep && count_.kept < limits_.maxElements; }

    bool fail(DerFault fault, std::size_t offset)
    {
        error_ = {fault, offset};
        return false;
    }

    // The content rules DER puts on the universal types this parser knows.
    bool checkUniversal(const Node& n)
    {
        const std::size_t v = n.valueOffset();
        const std::uint32_t t = n.tagNumber;
        // Tag 0 ends an indefinite length in BER. Those lengths are refused, so it has no place
        // here.
        if (t == 0)
            return fail(DerFault::EndOfContents, n.offset);
        if (t == tag::Sequence || t == tag::Set) {
            if (!n.constructed)
                return fail(DerFault::PrimitiveConstructed, n.offset);
            return true;
        }
        // Every other universal type this parser names is primitive in DER
        // (strings included: X.690 10.2).
        const bool known = t <= 14 || (t >= 18 && t <= 30);
        if (known && n.constructed)
            return fail(DerFault::ConstructedPrimitive, n.offset);
        switch (t) {
        case tag::Boolean:
            // The length is tested first, so d_[v] is read only when there is a content octet.
            if (n.length != 1 || (d_[v] != 0x00 && d_[v] != 0xff))
                return fail(DerFault::BadBoolean, n.offset);
            break;
        case tag::Null:
            if (n.length != 0)
                return fail(DerFault::BadNull, n.offset);
            break;
        case tag::Integer:
        case tag::Enumerated:
            if (n.length == 0)
                return fail(DerFault::BadInteger, n.offset);
            // Redundant when the first nine bits are all alike. 00 7f and ff 80 are refused, since
            // 7f and 80 alone mean the same; 00 80 (128) and ff 7f (-129) need both octets.
            if (n.length >= 2 &&
                ((d_[v] == 0x00 && (d_[v + 1] & 0x80) == 0) || (d_[v] == 0xff && (d_[v + 1] & 0x80) != 0)))
                return fail(DerFault::BadInteger, n.offset);
            break;
        case tag::BitString: {
            // The first octet says how many low bits of the last octet are unused, 0 to 7. With no
            // data octets it has to be 0; this also keeps the mask test below from taking the
            // count octet for data.
            if (n.length == 0 || d_[v] > 7 || (n.length == 1 && d_[v] != 0))
                return fail(DerFault::BadBitString, n.offset);
            const unsigned unused = d_[v];
            // DER wants the unused bits zero. With 4 unused the mask is 0x0f, so a last octet of
            // f0 passes and f1 does not.
            if (unused != 0 && (d_[n.end() - 1] & ((1u << unused) - 1)) != 0)
                return fail(DerFault::BadBitString, n.offset);
            break;
        }
        case tag::ObjectIdentifier:
            if (!validOidContents(d_.subspan(v, n.length)))
                return fail(DerFault::BadObjectIdentifier, n.offset);
            break;
        default:
            break;
        }
        return true;
    }

    // A SEQUENCE or SET that fills the string's contents exactly is shown
    // opened; anything else (or a fault inside) leaves the string as bytes.
    void openEncapsulated(Node& n, bool keep)
    {
        std::size_t start = n.valueOffset();
        if (n.tagNumber == tag::BitString) {
            // checkUniversal() has already refused an empty BIT STRING, so this octet exists.
            // Encapsulated DER is whole octets, hence no unused bits.
            if (d_[start] != 0)
                return;
            ++start;
        }
        const std::size_t end = n.end();
        // The shortest element is two octets. Looking at the first one for SEQUENCE (0x30) or SET
        // (0x31) spares most plain byte strings a trial parse.
        if (end - start < 2 || (d_[start] != 0x30 && d_[start] != 0x31))
            return;
        // A trial parse can write a fault and raise the counts. Both are saved so that a failed
        // attempt leaves no trace.
        const DerError saved = error_;
        const DerCount before = count_;
        // Decided before the call, because parsing the inner element itself uses up the budget.
        const bool keepInner = room(keep);
        Node inner;
        // Parsing without a fault is not enough: octets left over after the inner element also
        // mean the string stays closed.
        if (element(start, end, n.depth + 1, inner, keepInner) && inner.end() == end) {
            if (keepInner)
                n.encapsulated.push_back(std::move(inner));
        } else {
            // The inner tree is dropped here, so its elements must leave both counts, or they
            // would use up room meant for later ones.
            count_ = before;
        }
        error_ = saved;
    }

    std::span<const std::uint8_t> d_;
    const DerLimits& limits_;
    DerError& error_;
    DerCount count_;
};

// Sub-identifiers (X.690 8.19.2) of valid contents; false when one is longer
// than `maxDigits` octets or there are more than `maxCount`.
bool subIdentifiersWithin(std::span<const std::uint8_t> contents, std::size_t maxCount, std::size_t maxDigits)
{
    // `digits` is the length of the sub-identifier being read, and starts again at 0 after each
    // final octet.
    std::size_t count = 0, digits = 0;
    for (const std::uint8_t b : contents) {
        if (++digits > maxDigits)
            return false;
        if ((b & 0x80) == 0) {
            if (++count > maxCount)
                return false;
            digits = 0;
        }
    }
    return true;
}

// Decimal digits (least significant first) of a number given in base-128
// digits, so arcs of any size come out exact.
std::string base128ToDecimal(std::span<const std::uint8_t> digits, unsigned subtract)
{
    // Starts as the single digit 0, so a value of zero still gives "0".
    std::vector<std::uint8_t> dec{0};
    for (const std::uint8_t b : digits) {
        // Each round turns the value into value * 128 + digit. For 86 f7 0d it goes 6, then 6 *
        // 128 + 119 = 887, then 887 * 128 + 13 = 113549.
        unsigned carry = b & 0x7fu;
        for (auto& d : dec) {
            // At most 9 * 128 + 127 = 1279, so the carry never exceeds 127 and nothing overflows,
            // however long the number is.
            const unsigned x = d * 128u + carry;
            d = static_cast<std::uint8_t>(x % 10);
            carry = x / 10;
        }
        while (carry != 0) {
            dec.push_back(static_cast<std::uint8_t>(carry % 10));
            carry /= 10;
        }
    }
    // subtract is at most 80 and never more than the value.
    unsigned borrow = subtract;
    // Schoolbook subtraction, taking the lowest digit of what is left to subtract each time. For
    // 120 - 80: 0 - 0 gives 0, then 2 - 8 gives 4 and borrows 1, then 1 - 1 gives 0.
    for (auto& d : dec) {
        if (borrow == 0)
            break;
        const int x = static_cast<int>(d) - static_cast<int>(borrow % 10);
        borrow /= 10;
        if (x < 0) {
            d = static_cast<std::uint8_t>(x + 10);
            ++borrow;
        } else {
            d = static_cast<std::uint8_t>(x);
        }
    }
    // Subtracting can leave zeros at the top, as in 040 above; the last digit stays even when it
    // is 0.
    while (dec.size() > 1 && dec.back() == 0)
        dec.pop_back();
    std::string s;
    for (auto it = dec.rbegin(); it != dec.rend(); ++it)
        s.push_back(static_cast<char>('0' + *it));
    return s;
}

void appendLength(std::vector<std::uint8_t>& out, std::size_t length)
{
    if (length < 0x80) {
        out.push_back(static_cast<std::uint8_t>(length));
        return;
    }
    // The octets are gathered lowest first and written out in reverse. A length of 300 (0x12c)
    // becomes 82 01 2c, with no leading zero because the loop stops once nothing is left.
    std::uint8_t bytes[sizeof(std::size_t)];
    int count = 0;
    for (std::size_t l = length; l != 0; l >>= 8)
        bytes[count++] = static_cast<std::uint8_t>(l & 0xff);
    out.push_back(static_cast<std::uint8_t>(0x80 | count));
    while (count > 0)
        out.push_back(bytes[--count]);
}

bool allDigits(std::span<const std::uint8_t> s)
{
    // True for an empty span, so callers check the size themselves.
    return std::all_of(s.begin(), s.end(), [](std::uint8_t c) { return c >= '0' && c <= '9'; });
}

int number(std::span<const std::uint8_t> s, std::size_t at, std::size_t count)
{
    // Expects the range to lie inside s and to have passed allDigits(); neither is checked here.
    int v = 0;
    for (std::size_t i = 0; i < count; ++i)
        v = v * 10 + (s[at + i] - '0');
    return v;
}

}  // namespace

std::string_view derFaultText(DerFault fault)
{
    switch (fault) {
    case DerFault::None:
        return "no fault";
    case DerFault::Empty:
        return "no data";
    case DerFault::TooLarge:
        return "too large";
    case DerFault::TruncatedHeader:
        return "data ends inside tag or length";
    case DerFault::TagNumberNonMinimal:
        return "tag number not in its shortest form";
    case DerFault::TagNumberTooLarge:
        return "tag number above 32 bits";
    case DerFault::IndefiniteLength:
        return "indefinite length (BER, not DER)";
    case DerFault::ReservedLength:
        return "reserved length octet 0xff";
    case DerFault::LengthNonMinimal:
        return "length not in its shortest form";
    case DerFault::LengthTooLarge:
        return "length of more than 8 octets";
    case DerFault::LengthBeyondData:
        return "length runs past the end of the data";
    case DerFault::TrailingBytes:
        return "trailing bytes after the outermost element";
    case DerFault::TooDeep:
        return "nesting too deep";
    case DerFault::EndOfContents:
        return "end-of-contents tag (BER, not DER)";
    case DerFault::ConstructedPrimitive:
        return "constructed form of a primitive type";
    case DerFault::PrimitiveConstructed:
        return "SEQUENCE or SET in primitive form";
    case DerFault::BadBoolean:
        return "BOOLEAN not one octet 00 or ff";
    case DerFault::BadNull:
        return "NULL with contents";
    case DerFault::BadInteger:
        return "INTEGER empty or not in its shortest form";
    case DerFault::BadBitString:
        return "BIT STRING with a bad unused-bits octet";
    case DerFault::BadObjectIdentifier:
        return "malformed OBJECT IDENTIFIER";
    case DerFault::TooManyElements:
        return "more elements than a key has";
    }
    // Reached only by a value that is none of the enumerators.
    return "unknown fault";
}

bool parseDerPrefix(std::span<const std::uint8_t> der, Node& root, DerError& error, std::size_t& end,
                    const DerLimits& limits, DerCount* count)
{
    // Cleared ahead of the early returns, so input refused for its size reports zero elements.
    if (count != nullptr)
        *count = {};
    error = {};
    end = 0;
    if (der.empty()) {
        error = {DerFault::Empty, 0};
        return false;
    }
    if (der.size() > limits.maxSize) {
        error = {DerFault::TooLarge, 0};
        return false;
    }
    Parser parser(der, limits, error);
    // The outermost element is always marked as kept, without asking for room, so root is filled
    // in directly.
    const bool ok = parser.element(0, der.size(), 0, root, true);
    // Copied after a fault as well, when it tells how many elements had been started.
    if (count != nullptr)
        *count = parser.count();
    if (!ok)
        return false;
    end = root.end();
    return true;
}

bool parseDer(std::span<const std::uint8_t> der, Node& root, DerError& error, const DerLimits& limits, DerCount* count)
{
    std::size_t end = 0;
    if (!parseDerPrefix(der, root, error, end, limits, count))
        return false;
    // Here the offset is that of the first extra octet, not of an element.
    if (end != der.size()) {
        error = {DerFault::TrailingBytes, end};
        return false;
    }
    return true;
}

std::string tagName(const Node& n)
{
    static const char* const kUniversal[31] = {"EOC",
                                               "BOOLEAN",
                                               "INTEGER",
                                               "BIT STRING",
                                               "OCTET STRING",
                                               "NULL",
                                               "OBJECT IDENTIFIER",
                                               "ObjectDescriptor",
                                               "EXTERNAL",
                                               "REAL",
                                               "ENUMERATED",
                                               "EMBEDDED PDV",
                                               "UTF8String",
                                               "RELATIVE-OID",
                                               "TIME",
                                               nullptr,
                                               "SEQUENCE",
                                               "SET",
                                               "NumericString",
                                               "PrintableString",
                                               "T61String",
                                               "VideotexString",
                                               "IA5String",
                                               "UTCTime",
                                               "GeneralizedTime",
                                               "GraphicString",
                                               "VisibleString",
                                               "GeneralString",
                                               "UniversalString",
                                               "CHARACTER STRING",
                                               "BMPString"};
    // The longest text, "[APPLICATION 4294967295]", has 24 characters.
    char buf[48];
    switch (n.tagClass) {
    case TagClass::Universal:
        // Number 15 has no name in the table, so like those from 31 up it is written in the
        // numbered form.
        if (n.tagNumber < 31 && kUniversal[n.tagNumber] != nullptr)
            return kUniversal[n.tagNumber];
        std::snprintf(buf, sizeof buf, "[UNIVERSAL %u]", n.tagNumber);
        break;
    case TagClass::Application:
        std::snprintf(buf, sizeof buf, "[APPLICATION %u]", n.tagNumber);
        break;
    case TagClass::ContextSpecific:
        std::snprintf(buf, sizeof buf, "[%u]", n.tagNumber);
        break;
    case TagClass::Private:
        std::snprintf(buf, sizeof buf, "[PRIVATE %u]", n.tagNumber);
        break;
    }
    return buf;
}

// Both tests take one pass over the octets, which makes this cheap enough to ask before any
// conversion.
bool oidShownAsText(std::span<const std::uint8_t> contents)
{
    // The first sub-identifier holds two arcs.
    return validOidContents(contents) && subIdentifiersWithin(contents, kMaxOidArcs - 1, kMaxOidArcDigits);
}

bool oidIs(std::span<const std::uint8_t> contents, std::string_view dotted)
{
    const std::vector<std::uint8_t> expected = oidFromText(dotted);
    // oidFromText() answers malformed text with an empty vector. Without the first test, empty
    // contents would match any such text.
    return !expected.empty() && std::equal(contents.begin(), contents.end(), expected.begin(), expected.end());
}

std::string oidToText(std::span<const std::uint8_t> contents)
{
    // base128ToDecimal takes time in the square of an arc's length.
    if (!oidShownAsText(contents))
        return {};
    std::string text;
    std::size_t start = 0;
    bool first = true;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        if (i == start && contents[i] == 0x80)
            return {};
        // A set high bit means the sub-identifier goes on; the digits are converted when its last
        // octet is reached.
        if ((contents[i] & 0x80) != 0)
            continue;
        const auto digits = contents.subspan(start, i + 1 - start);
        if (first) {
            // The first sub-identifier joins the first two arcs: 40 * X + Y,
            // with X at most 2 (X.690 8.19.4).
            std::uint64_t v = 0;
            // Eight base-128 digits are 56 bits and fit in v. A longer sub-identifier has no
            // leading zero digit, so it is far above 80 and belongs under arc 2 without being
            // computed.
            const bool small = digits.size() <= 8;
            if (small)
                for (const std::uint8_t b : digits)
                    v = (v << 7) | (b & 0x7fu);
            // 2a is 42, so "1.2"; 88 37 is 8 * 128 + 55 = 1079, so "2.999".
            if (small && v < 40)
                text = "0." + std::to_string(v);
            else if (small && v < 80)
                text = "1." + std::to_string(v - 40);
            else
                text = "2." + base128ToDecimal(digits, 80);
            first = false;
        } else {
            text += '.';
            text += base128ToDecimal(digits, 0);
        }
        start = i + 1;
    }
    return text;
}

std::vector<std::uint8_t> oidFromText(std::string_view dotted)
{
    // Each arc as decimal digits; converted to base 128 by long division, so
    // arcs of any size (UUIDs under 2.25) are exact.
    std::vector<std::string> arcs;
    std::size_t i = 0;
    // With <= rather than <, empty text and a trailing dot ("1.2.") each yield an empty piece,
    // which is refused.
    while (i <= dotted.size()) {
        const std::size_t dot = std::min(dotted.find('.', i), dotted.size());
        const std::string_view piece = dotted.substr(i, dot - i);
        // A leading zero is refused so that an arc has one spelling; "0" by itself is fine.
        if (piece.empty() || (piece.size() > 1 && piece[0] == '0'))
            return {};
        for (const char c : piece)
            if (c < '0' || c > '9')
                return {};
        arcs.emplace_back(piece);
        i = dot + 1;
    }
    // The bounds of oidShownAsText: an arc of 40 decimal digits is below
    // 2^133, 19 octets of base 128; longer text would cost its square.
    if (arcs.size() > kMaxOidArcs)
        return {};
    for (const std::string& arc : arcs)
        if (arc.size() > 40)
            return {};
    // Under 0 and 1 the second arc stops at 39, or it would run into the next root's range. stoi
    // is reached only with at most two digits, so it cannot throw.
    if (arcs.size() < 2 || arcs[0].size() != 1 || arcs[0][0] > '2' ||
        (arcs[0][0] < '2' && (arcs[1].size() > 2 || std::stoi(arcs[1]) > 39)))
        return {};
    // 40 * X + Y as decimal: Y plus 0, 40 or 80.
    {
        std::string& y = arcs[1];
        unsigned carry = static_cast<unsigned>(arcs[0][0] - '0') * 40;
        // Adds to the lowest digit first. For "2.999" the carry starts at 80: 9 + 80 leaves 9
        // carry 8, 9 + 8 leaves 7 carry 1, 9 + 1 leaves 0 carry 1, and the loop below puts the 1
        // in front: 1079.
        for (std::size_t k = y.size(); k-- > 0 && carry != 0;) {
            const unsigned v = static_cast<unsigned>(y[k] - '0') + carry;
            y[k] = static_cast<char>('0' + v % 10);
            carry = v / 10;
        }
        while (carry != 0) {
            y.insert(y.begin(), static_cast<char>('0' + carry % 10));
            carry /= 10;
        }
    }
    std::vector<std::uint8_t> out;
    // Starts at 1 because the first arc is already part of the second.
    for (std::size_t k = 1; k < arcs.size(); ++k) {
        std::string dec = arcs[k];
        std::vector<std::uint8_t> digits;  // base 128, least significant first
        // Each round divides by 128 and keeps the remainder as a digit: 1079 gives 55 and quotient
        // 8, then 8 and quotient 0. Testing at the end lets an arc of 0 still produce one digit.
        do {
            std::string quotient;
            unsigned rem = 0;
            for (const char c : dec) {
                const unsigned v = rem * 10 + static_cast<unsigned>(c - '0');
                // The remainder is at most 127, so v is at most 1279 and v / 128 is a single
                // decimal digit. Leading zeros are left out, or the quotient would not reach the
                // plain "0" that ends the loop.
                if (!quotient.empty() || v / 128 != 0)
                    quotient.push_back(static_cast<char>('0' + v / 128));
                rem = v % 128;
            }
            digits.push_back(static_cast<std::uint8_t>(rem));
            dec = quotient.empty() ? "0" : quotient;
        } while (dec != "0");
        // Every digit but the last carries the continuation bit, so 8 and 55 come out as 88 37.
        for (std::size_t d = digits.size(); d-- > 1;)
            out.push_back(static_cast<std::uint8_t>(0x80 | digits[d]));
        out.push_back(digits[0]);
    }
    return out;
}

std::string derTimeText(std::uint32_t tagNumber, std::span<const std::uint8_t> s)
{
    // DER: UTCTime YYMMDDHHMMSSZ; GeneralizedTime YYYYMMDDHHMMSS[.f+]Z
    // without trailing zeros in the fraction (X.690 11.7, 11.8).
    int year = 0;
    std::size_t p = 0;
    if (tagNumber == tag::UtcTime) {
        // The size is tested first, which keeps first(12) and s[12] within the span.
        if (s.size() != 13 || !allDigits(s.first(12)) || s[12] != 'Z')
            return {};
        year = number(s, 0, 2);
        // Two-digit years 00 to 49 are 2000 to 2049, and 50 to 99 are 1950 to 1999.
        year += year < 50 ? 2000 : 1900;
        p = 2;
    } else if (tagNumber == tag::GeneralizedTime) {
        if (s.size() < 15 || !allDigits(s.first(14)) || s.back() != 'Z')
            return {};
        year = number(s, 0, 4);
        p = 4;
    } else {
        return {};
    }
    // p is just past the year in either form, so the same offsets serve both.
    const int month = number(s, p, 2), day = number(s, p + 2, 2), hour = number(s, p + 4, 2),
              minute = number(s, p + 6, 2), second = number(s, p + 8, 2);
    // Second 60 is let through for leap seconds.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return {};
    std::string fraction;
    const std::size_t rest = p + 10;
    // s has at least 15 octets here, so rest is at most the index of the Z. Being equal to it
    // means there is no fraction.
    if (tagNumber == tag::GeneralizedTime && rest != s.size() - 1) {
        const auto f = s.subspan(rest, s.size() - 1 - rest);
        // ".25" is accepted; a lone ".", ",5" and ".50" are not. The size test also matters
        // because allDigits() is true for no digits at all.
        if (f.size() < 2 || f[0] != '.' || !allDigits(f.subspan(1)) || f.back() == '0')
            return {};
        fraction.assign(f.begin(), f.end());
    }
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return std::string(buf) + fraction + " UTC";
}

std::vector<std::uint8_t> derTlv(std::uint8_t identifier, std::span<const std::uint8_t> contents)
{
    std::vector<std::uint8_t> out;
    // Ten more octets cover the identifier and up to nine of length, so the vector never grows
    // while it is filled.
    out.reserve(contents.size() + 10);
    out.push_back(identifier);
    appendLength(out, contents.size());
    out.insert(out.end(), contents.begin(), contents.end());
    return out;
}

std::vector<std::uint8_t> derUnsignedInteger(std::span<const std::uint8_t> magnitude)
{
    // Written straight into a block of its final size: the magnitude may be
    // a private exponent or prime, and no other copy of it may be freed.
    std::size_t skip = 0;
    while (skip < magnitude.size() && magnitude[skip] == 0)
        ++skip;
    // Zero has no magnitude octets left and still needs one content octet; a set high bit would
    // read as negative. So 00 00 ff drops two zeros, gains one and becomes 02 02 00 ff.
    const bool pad = skip == magnitude.size() || (magnitude[skip] & 0x80) != 0;
    const std::size_t length = magnitude.size() - skip + (pad ? 1 : 0);
    std::vector<std::uint8_t> out;
    // Has to cover the whole result: growing later would move the bytes and free the old block
    // with the number still in it.
    out.reserve(length + 10);
    out.push_back(0x02);
    appendLength(out, length);
    if (pad)
        out.push_back(0);
    out.insert(out.end(), magnitude.begin() + static_cast<std::ptrdiff_t>(skip), magnitude.end());
    return out;
}

std::vector<std::uint8_t> derSmallInteger(unsigned value)
{
    std::uint8_t bytes[sizeof value];
    // Shifts give big-endian order on any host. With a four-byte unsigned, 65537 becomes 00 01 00
    // 01, and derUnsignedInteger() trims it to 02 03 01 00 01.
    for (std::size_t i = 0; i < sizeof value; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * (sizeof value - 1 - i)));
    return derUnsignedInteger(bytes);
}

std::vector<std::uint8_t> derOid(std::string_view dotted)
{
    return derTlv(0x06, oidFromText(dotted));
}

std::vector<std::uint8_t> derOctetString(std::span<const std::uint8_t> bytes)
{
    return derTlv(0x04, bytes);
}

std::vector<std::uint8_t> derBitString(std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t> body;
    body.reserve(bytes.size() + 1);
    // The unused-bits octet, which counts as part of the contents and so of the length.
    body.push_back(0);
    body.insert(body.end(), bytes.begin(), bytes.end());
    return derTlv(0x03, body);
}

std::vector<std::uint8_t> derNull()
{
    return {0x05, 0x00};
}

std::vector<std::uint8_t> derSequence(std::initializer_list<std::span<const std::uint8_t>> parts)
{
    // Sized once and wiped: the parts may be a private key's.
    std::size_t size = 0;
    for (const auto& part : parts)
        size += part.size();
    platform::SecretBytes body;
    // With the full size reserved, the inserts below never move the data to a new block.
    body.reserve(size);
    for (const auto& part : parts)
        body.insert(body.end(), part.begin(), part.end());
    return derTlv(0x30, body);
}

std::vector<std::uint8_t> derExplicit(std::uint8_t number, std::span<const std::uint8_t> inner)
{
    // 0xa0 is the context-specific class plus the constructed bit, so 0 gives a0 and 3 gives a3.
    // The number should be below 31, as 0x1f announces the high-tag-number form.
    return derTlv(static_cast<std::uint8_t>(0xa0 | (number & 0x1f)), inner);
}

bool integerMagnitude(std::span<const std::uint8_t> contents, std::vector<std::uint8_t>& magnitude)
{
    // Cleared first, so a false return leaves it empty. For the same reason contents must not be a
    // view into magnitude.
    magnitude.clear();
    if (contents.empty() || (contents[0] & 0x80) != 0)
        return false;
    std::size_t skip = 0;
    // Zero (the single octet 00) ends up as an empty magnitude, which derUnsignedInteger() turns
    // back into 02 01 00.
    while (skip < contents.size() && contents[skip] == 0)
        ++skip;
    magnitude.assign(contents.begin() + static_cast<std::ptrdiff_t>(skip), contents.end());
    return true;
}

}  // namespace korvex::asn1
