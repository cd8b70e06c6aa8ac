// "ASN.1解析": the DER tree of InputA, one line per element, with the fields
// of X.509 certificates (RFC 5280 4.1) and PKCS #10 requests (RFC 2986 4)
// labelled.
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>

#include "algo/asn1/der.h"
#include "algo/asn1/oid_names.h"
#include "algo/keys/der_input.h"
#include "items/keys/key_field_readers.h"
#include "items/keys/keys_fields.h"
#include "items/keys/keys_items.h"
#include "text/hex_text.h"

namespace korvex {
namespace {

using asn1::Node;
using Span = std::span<const std::uint8_t>;

// Values longer than this many bytes are shown by their start and length.
constexpr std::size_t kShownValueBytes = 512;

// UTF-8 to UTF-16; false for a malformed sequence.
bool utf8ToUtf16(Span s, std::u16string& out)
{
    // After a false return the text may hold what was decoded before the bad sequence.
    out.clear();
    for (std::size_t i = 0; i < s.size();) {
        const std::uint8_t b = s[i];
        std::uint32_t cp = 0;
        std::size_t extra = 0;
        if (b < 0x80) {
            // The lead byte gives the length and the first bits. 0x80 to 0xc1 are refused as
            // continuation bytes or leads of overlong forms, and 0xf5 up as beyond U+10FFFF. For
            // e2 82 ac the lead leaves 2, then 0x82, then 0x20ac.
            cp = b;
        } else if (b >= 0xc2 && b < 0xe0) {
            cp = b & 0x1fu;
            extra = 1;
        } else if (b >= 0xe0 && b < 0xf0) {
            cp = b & 0x0fu;
            extra = 2;
        } else if (b >= 0xf0 && b < 0xf5) {
            cp = b & 0x07u;
            extra = 3;
        } else {
            return false;
        }
        // Written as a subtraction that can't wrap, since i is below s.size(). It keeps the loop
        // below from reading past the end.
        if (extra > s.size() - i - 1)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xc0) != 0x80)
                return false;
            cp = cp << 6 | (s[i + k] & 0x3fu);
        }
        // Refuses overlong forms, surrogates and values past the last code point. Two-byte forms
        // need no test here: a lead from 0xc2 up already gives at least 0x80.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10ffff)) ||
            (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        // Beyond 16 bits a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, whose upper
        // bits 0x3D give D83D and lower ten bits 0x200 give DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xd800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xdc00 + (cp & 0x3ff)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += extra + 1;
    }
    return true;
}

// The decoded text of a string type, or false when its bytes are not what
// the type allows.
bool stringText(std::uint32_t tagNumber, Span b, std::u16string& out)
{
    namespace t = asn1::tag;
    // Cleared first, so a caller can pass the same scratch string again and again.
    out.clear();
    switch (tagNumber) {
    case t::Utf8String:
        return utf8ToUtf16(b, out);
    case t::NumericString:
    case t::PrintableString:
    case t::Ia5String:
    case t::VisibleString:
        // The four types share one test, that the byte is below 0x80.
        for (const std::uint8_t c : b) {
            if (c >= 0x80)
                return false;
            out.push_back(c);
        }
        return true;
    // Bytes are taken as the code units of the same value, so this type can't fail.
    case t::T61String:
        for (const std::uint8_t c : b)
            out.push_back(c);
        return true;
    // Two bytes a unit, high byte first: 20 ac becomes U+20AC. An odd length can't be whole units
    // and is refused.
    case t::BmpString:
        if (b.size() % 2 != 0)
            return false;
        for (std::size_t i = 0; i < b.size(); i += 2)
            out.push_back(static_cast<char16_t>(b[i] << 8 | b[i + 1]));
        return true;
    case t::UniversalString:
        if (b.size() % 4 != 0)
            return false;
        for (std::size_t i = 0; i < b.size(); i += 4) {
            // The first byte is made unsigned before the shift; as an int, a value from 0x80 up
            // would reach the sign bit.
            std::uint32_t cp = static_cast<std::uint32_t>(b[i]) << 24 | b[i + 1] << 16 | b[i + 2] << 8 | b[i + 3];
            if (cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
                return false;
            if (cp >= 0x10000) {
                cp -= 0x10000;
                out.push_back(static_cast<char16_t>(0xd800 + (cp >> 10)));
                out.push_back(static_cast<char16_t>(0xdc00 + (cp & 0x3ff)));
            } else {
                out.push_back(static_cast<char16_t>(cp));
            }
        }
        return true;
    // False also stands for "not a string type", and value() then falls back to hex.
    default:
        return false;
    }
}

// Text gathered in a fixed buffer and added to a string some kilobytes at a
// time: appending each small piece to the string costs more than the text.
class BufferedText {
public:
    static constexpr std::size_t kSize = 8192;
    // hexValue() asks for its digits in one piece, 2 * 512 = 1024 units, and room() can't give
    // more than the buffer holds.
    static_assert(2 * kShownValueBytes <= kSize);

    explicit BufferedText(std::u16string& out) : out_(out) {}
    // The last text reaches the string only here or by flush(), so the string is not complete
    // while the object lives.
    ~BufferedText() { flush(); }
    // A copy would hold the same pending text and append it a second time.
    BufferedText(const BufferedText&) = delete;
    BufferedText& operator=(const BufferedText&) = delete;

    void flush()
    {
        out_.append(buf_, n_);
        n_ = 0;
    }
    // Room for `k` (at most kSize) units, filled up to the pointer given to
    // commit().
    char16_t* room(std::size_t k)
    {
        // n_ never exceeds kSize, so the difference can't wrap. The pointer returned holds only
        // until the next call that adds text, because a flush starts the buffer again from its
        // beginning.
        if (k > kSize - n_)
            flush();
        return buf_ + n_;
    }
    // `end` must come from the latest room() with nothing added in between. Room asked for and not
    // used is simply given back.
    void commit(const char16_t* end) { n_ = static_cast<std::size_t>(end - buf_); }
    void put(char16_t c)
    {
        if (n_ == kSize)
            flush();
        buf_[n_++] = c;
    }
    void put(std::u16string_view s)
    {
        if (s.size() > kSize - n_) {
            // Flushed first to keep the order of the text. A piece larger than the whole buffer
            // then goes straight to the string.
            flush();
            if (s.size() > kSize) {
                out_.append(s);
                return;
            }
        }
        std::copy(s.begin(), s.end(), buf_ + n_);
        n_ += s.size();
    }
    // Bytes as the code units of the same value (ASCII, Latin-1).
    template <typename Byte>
    void putBytes(std::basic_string_view<Byte> s)
    {
        // Made unsigned before widening: a signed char of 0xE9 would otherwise become 0xFFE9.
        for (const Byte c : s)
            put(static_cast<char16_t>(static_cast<std::make_unsigned_t<Byte>>(c)));
    }
    void fill(std::size_t count, char16_t c)
    {
        for (std::size_t i = 0; i < count; ++i)
            put(c);
    }

private:
    std::u16string& out_;
    // The buffer is part of the object, so a BufferedText, and a TreeWriter with it, takes some 16
    // KB wherever it is created.
    char16_t buf_[kSize];
    std::size_t n_ = 0;
};

// The tree, element after element, written through a buffer at the end of
// the string it is shown in: a 1 MB certificate bundle is some 80000 lines,
// and building each line of small temporary strings (and printf for every
// number) cost more than parsing the DER.
class TreeWriter {
public:
    // The DER, the labels and the string are referred to, not copied, so they must outlive the
    // writer.
    TreeWriter(Span der, const std::map<const Node*, std::u16string>& labels, std::u16string& out)
        : der_(der), labels_(labels), out_(out)
    {}

    // About the length of the text node() writes for `n`, rather more than
    // less (long values are cut), so the text is laid out once and not
    // copied as it grows; room reserved and not written is never touched.
    static std::size_t sizeBound(const Node& n, const std::map<const Node*, std::u16string>& labels)
    {
        // The characters decimal() writes for v when padded to `least`: 42 with 6 gives 6, and
        // 1234567 with 6 gives 7.
        const auto width = [](std::size_t v, std::size_t least) {
            std::size_t digits = 1;
            for (; v >= 10; v /= 10)
                ++digits;
            return std::max(digits, least);
        };
        // The heading of the line, exactly; the longest tag name; CR LF.
        std::size_t size = width(n.offset, 6) + 3 + width(static_cast<std::size_t>(n.depth), 2) + 4 +
                           width(n.headerLength, 1) + 3 + width(n.length, 5) + 7 + width(n.tagNumber, 3) + 1 +
                           2 * static_cast<std::size_t>(n.depth) + 24 + 2;
        // Hex of the shown bytes and the notes after it, text of up to one
        // unit a byte, or an OID's arcs and name.
        if (!n.constructed)
            size += 2 * std::min(n.length, kShownValueBytes) + n.length + 64;
        if (const auto it = labels.find(&n); it != labels.end())
            size += it->second.size() + 4;
        // Goes through the same elements as node(), children and encapsulated ones, so that no
        // line is missed in the sum.
        for (const Node& c : n.children)
            size += sizeBound(c, labels);
        for (const Node& c : n.encapsulated)
            size += sizeBound(c, labels);
        return size;
    }

    void node(const Node& n)
    {
        // "%6zu d=%-2d hl=%zu l=%5zu %s %c%-3u ", laid out in place.
        static const char16_t kClass[] = {u'U', u'A', u'C', u'P'};
        // Covers the whole heading in one request: five numbers of at most 20 digits and 18 fixed
        // characters make 118 units. Anything added to the heading has to stay within the 160.
        char16_t* const head = out_.room(160);
        char16_t* p = head;
        p = decimal(p, n.offset, 6, false);
        p = put(p, " d=");
        p = decimal(p, static_cast<std::size_t>(n.depth), 2, true);
        p = put(p, " hl=");
        p = decimal(p, n.headerLength, 0, false);
        p = put(p, " l=");
        p = decimal(p, n.length, 5, false);
        p = put(p, n.constructed ? " cons " : " prim ");
        *p++ = kClass[static_cast<int>(n.tagClass)];
        p = decimal(p, n.tagNumber, 3, true);
        *p++ = u' ';
        out_.commit(p);
        // The indent grows with the depth, so it is written separately and not counted in the room
        // above.
        out_.fill(2 * static_cast<std::size_t>(n.depth), u' ');
        out_.put(tagName(n));
        value(n);
        // Labels are found by the address of the node, so the tree must not be moved or copied
        // between labelling and writing.
        if (!labels_.empty())
            if (const auto it = labels_.find(&n); it != labels_.end()) {
                ascii("  -- ");
                out_.put(it->second);
            }
        ascii("\r\n");
        // The element's own line is finished before its inner elements are written, which gives
        // the order of the DER.
        for (const Node& c : n.children)
            node(c);
        for (const Node& c : n.encapsulated)
            node(c);
    }

private:
    void ascii(std::string_view s) { out_.putBytes(s); }

    static char16_t* put(char16_t* p, std::string_view s)
    {
        for (const char c : s)
            *p++ = static_cast<char16_t>(c);
        return p;
    }

    // Decimal, padded with spaces to `width` on the left (or, `leftAlign`,
    // on the right), as printf's %5zu and %-3u; at most 20 digits + padding.
    static char16_t* decimal(char16_t* p, std::size_t v, std::size_t width, bool leftAlign)
    {
        char16_t digits[24];
        std::size_t n = 0;
        // Digits come lowest first and are written out backwards below. The body runs at least
        // once, so 0 gives "0".
        do {
            digits[n++] = static_cast<char16_t>(u'0' + v % 10);
            v /= 10;
        } while (v != 0);
        // A number wider than `width` is never cut: 42 in width 5 gets 3 spaces, 123456 gets none.
        const std::size_t pad = width > n ? width - n : 0;
        for (std::size_t i = 0; !leftAlign && i < pad; ++i)
            *p++ = u' ';
        while (n > 0)
            *p++ = digits[--n];
        for (std::size_t i = 0; leftAlign && i < pad; ++i)
            *p++ = u' ';
        return p;
    }

    void number(std::size_t v) { out_.commit(decimal(out_.room(24), v, 0, false)); }

    // Lower-case hex of the first kShownValueBytes, then the whole length.
    void hexValue(Span b)
    {
        static const char16_t kDigits[] = u"0123456789abcdef";
        // A value of 600 bytes shows its first 512 as 1024 digits, followed by "... (600 bytes)".
        const std::size_t shown = std::min(b.size(), kShownValueBytes);
        char16_t* p = out_.room(2 * shown);
        for (std::size_t i = 0; i < shown; ++i) {
            *p++ = kDigits[b[i] >> 4];
            *p++ = kDigits[b[i] & 15];
        }
        out_.commit(p);
        if (b.size() > kShownValueBytes) {
            ascii("... (");
            number(b.size());
            ascii(" bytes)");
        }
    }

    // Control characters would break the one-line-per-element layout.
    void printable(std::u16string_view s)
    {
        // Replaced one for one by dots, including DEL and the range 0x80 to 0x9f.
        for (const char16_t c : s)
            out_.put((c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0)) ? u'.' : c);
    }

    // asn1::tagName's text, widened once per tag.
    const std::u16string& tagName(const Node& n)
    {
        // The class goes in the upper half and the number in the lower, so context tag 3 and
        // universal tag 3 have separate entries.
        const std::uint64_t key = static_cast<std::uint64_t>(n.tagClass) << 32 | n.tagNumber;
        auto it = tagNames_.find(key);
        if (it == tagNames_.end())
            it = tagNames_.emplace(key, widenLatin1(asn1::tagName(n))).first;
        // The reference stays good as the cache grows, since an unordered_map doesn't move its
        // elements when it rehashes.
        return it->second;
    }

    // The dotted OID and its name, made once per distinct OID.
    const std::u16string& oidText(Span b)
    {
        // The raw bytes are the key, so an OID seen before is found without building its dotted
        // text again.
        const std::string key(b.begin(), b.end());
        auto it = oids_.find(key);
        if (it == oids_.end()) {
            const std::string dotted = asn1::oidToText(b);
            const std::string_view name = asn1::oidName(dotted);
            // An OID without a known name is shown by its numbers alone.
            it = oids_.emplace(key, widenLatin1(dotted) + (name.empty() ? u"" : u" " + widenLatin1(name))).first;
        }
        return it->second;
    }

    void value(const Node& n)
    {
        namespace t = asn1::tag;
        const Span b = asn1::contents(der_, n);
        // A constructed element has no text of its own; its content follows as lines of their own.
        if (n.constructed)
            return;
        if (n.tagClass != asn1::TagClass::Universal) {
            // Implicitly tagged strings (GeneralName's dNSName, URI, email)
            // read best as text when they are printable ASCII.
            bool isAscii = !b.empty();
            // One byte outside printable ASCII sends the whole value to hex. An empty value fails
            // both tests below and shows nothing.
            for (const std::uint8_t c : b)
                isAscii = isAscii && c >= 0x20 && c < 0x7f;
            if (isAscii) {
                ascii(": \"");
                out_.putBytes(std::basic_string_view<std::uint8_t>(b.data(), b.size()));
                out_.put(u'"');
            } else if (!b.empty()) {
                ascii(": ");
                hexValue(b);
            }
            return;
        }
        switch (n.tagNumber) {
        case t::Boolean:
            // Needs a content byte, as the INTEGER and BIT STRING cases do: the tree given must
            // hold no empty ones.
            ascii(b[0] ? ": TRUE" : ": FALSE");
            return;
        case t::Null:
            return;
        case t::Integer:
        case t::Enumerated: {
            ascii(": ");
            hexValue(b);
            // A set top bit means a negative number in two's complement; it is shown in hex only,
            // without a size or a decimal value.
            if ((b[0] & 0x80) != 0) {
                ascii(" (negative)");
                return;
            }
            // A leading 00 only keeps the number positive and doesn't count as part of it: 00 80
            // is 8 bits and 128.
            std::size_t skip = (b.size() > 1 && b[0] == 0) ? 1 : 0;
            std::size_t bits = (b.size() - skip) * 8;
            // Takes off the zero bits at the top: 01 00 01 starts at 24 and loses 7, giving 17
            // bits. The test of bits ends the loop for the value 0, shown as 0 bits.
            for (std::uint8_t top = b[skip]; bits > 0 && (top & 0x80) == 0; top = static_cast<std::uint8_t>(top << 1))
                --bits;
            ascii(" (");
            number(bits);
            ascii(" bits)");
            // Up to 8 bytes fit the 64-bit value, so the decimal form is added only for those.
            if (b.size() - skip <= 8) {
                unsigned long long v = 0;
                for (std::size_t i = skip; i < b.size(); ++i)
                    v = v << 8 | b[i];
                ascii(" = ");
                number(static_cast<std::size_t>(v));
            }
            return;
        }
        case t::ObjectIdentifier:
            ascii(": ");
            if (asn1::oidShownAsText(b)) {
                out_.put(oidText(b));
                return;
            }
            hexValue(b);
            // hexValue() gives the length itself once it cuts a value, so it is added here only
            // for the shorter ones and appears once either way.
            if (b.size() <= kShownValueBytes) {
                ascii(" (");
                number(b.size());
                ascii(" bytes)");
            }
            return;
        case t::UtcTime:
        case t::GeneralizedTime: {
            const std::string time = asn1::derTimeText(n.tagNumber, b);
            ascii(": ");
            // An empty text means the time has no valid DER form; its characters are then shown as
            // they stand, with a note.
            if (!time.empty()) {
                ascii(time);
                return;
            }
            stringText(t::Ia5String, b, scratch_);
            printable(scratch_);
            ascii(" (not in DER form)");
            return;
        }
        case t::BitString:
            // The bytes aren't repeated in hex, as node() writes the elements inside them on the
            // lines that follow.
            if (!n.encapsulated.empty()) {
                out_.put(u": 内含DER，展开如下");
                return;
            }
            ascii(": unused ");
            // The first content byte is the number of unused bits at the end, and the bits come
            // after it: 05 a0 is shown as "unused 5, a0".
            number(b[0]);
            ascii(", ");
            hexValue(b.subspan(1));
            return;
        case t::OctetString:
            if (!n.encapsulated.empty()) {
                out_.put(u": 内含DER，展开如下");
                return;
            }
            if (!b.empty()) {
                ascii(": ");
                hexValue(b);
            }
            return;
        default:
            // String types are shown as text; other types, and strings with bytes their type
            // doesn't allow, as hex.
            if (stringText(n.tagNumber, b, scratch_)) {
                ascii(": ");
                printable(scratch_);
            } else if (!b.empty()) {
                ascii(": ");
                hexValue(b);
            }
            return;
        }
    }

    Span der_;
    const std::map<const Node*, std::u16string>& labels_;
    BufferedText out_;
    // Reused from value to value to save allocations; its text holds only until the next
    // stringText() call.
    std::u16string scratch_;
    std::unordered_map<std::uint64_t, std::u16string> tagNames_;
    std::unordered_map<std::string, std::u16string> oids_;
};

// --- X.509 and PKCS #10 --------------------------------------------------------

bool isSeq(const Node& n)
{
    return n.isUniversal(asn1::tag::Sequence);
}

// Recognises the shape of a parsed tree and stores labels under the addresses of its nodes. Each
// public method tests the shape completely before it sets a label, so one that returns false
// leaves the map as it was and the next can be tried. Certificates and requests may also gain
// nodes, where an extension's value is opened.
class Labeller {
public:
    // `room`: elements the tree may still take.
    Labeller(Span der, std::map<const Node*, std::u16string>& labels, std::size_t room)
        : der_(der), labels_(labels), room_(room)
    {}

    // Certificate ::= SEQUENCE { tbsCertificate, signatureAlgorithm, signatureValue }
    bool certificate(Node& root)
    {
        if (!signedShape(root))
            return false;
        Node& tbs = root.children[0];
        auto& c = tbs.children;
        std::size_t i = 0;
        // The version is optional. When it is there, i becomes 1 and the fields below are counted
        // from the serial number in either case.
        const bool hasVersion = !c.empty() && c[0].isContext(0) && c[0].constructed;
        if (hasVersion)
            ++i;
        // Six fields must follow in this order: serial number, algorithm, issuer, validity,
        // subject and key. Validity must have two children, as both are labelled by index below.
        if (c.size() < i + 6 || !c[i].isUniversal(asn1::tag::Integer) || !isSeq(c[i + 1]) || !isSeq(c[i + 2]) ||
            !isSeq(c[i + 3]) || c[i + 3].children.size() != 2 || !isSeq(c[i + 4]) || !isSeq(c[i + 5]))
            return false;
        labels_[&root] = u"证书 Certificate";
        labels_[&tbs] = u"待签名部分 tbsCertificate";
        if (hasVersion) {
            labels_[&c[0]] = u"版本 version";
            // The version is stored as one less than its name, so a byte of 2 is shown as v3.
            // Other shapes keep their plain value.
            if (c[0].children.size() == 1 && c[0].children[0].isUniversal(asn1::tag::Integer) &&
                c[0].children[0].length == 1)
                labels_[&c[0].children[0]] =
                    formatAscii("v%u", static_cast<unsigned>(der_[c[0].children[0].valueOffset()]) + 1);
        }
        labels_[&c[i]] = u"序列号 serialNumber";
        labels_[&c[i + 1]] = u"签名算法 signature";
        labels_[&c[i + 2]] = u"颁发者 issuer";
        labels_[&c[i + 3]] = u"有效期 validity";
        labels_[&c[i + 3].children[0]] = u"起始 notBefore";
        labels_[&c[i + 3].children[1]] = u"截止 notAfter";
        labels_[&c[i + 4]] = u"主体 subject";
        publicKey(c[i + 5]);
        // The optional fields at the end are told apart by their context tags, and others stay
        // without a label. The extensions need exactly one child, because extensions() goes
        // straight to the first.
        for (std::size_t k = i + 6; k < c.size(); ++k) {
            if (c[k].isContext(1))
                labels_[&c[k]] = u"颁发者唯一标识 issuerUniqueID";
            else if (c[k].isContext(2))
                labels_[&c[k]] = u"主体唯一标识 subjectUniqueID";
            else if (c[k].isContext(3) && c[k].children.size() == 1)
                extensions(c[k]);
        }
        signature(root);
        return true;
    }

    // CertificationRequest ::= SEQUENCE { certificationRequestInfo, signatureAlgorithm, signature }
    bool request(Node& root)
    {
        if (!signedShape(root))
            return false;
        Node& info = root.children[0];
        auto& c = info.children;
        // Exactly four fields are asked for, so a certificate's first part, with at least six,
        // can't pass as a request.
        if (c.size() != 4 || !c[0].isUniversal(asn1::tag::Integer) || !isSeq(c[1]) || !isSeq(c[2]) ||
            !c[3].isContext(0))
            return false;
        labels_[&root] = u"证书请求 CertificationRequest";
        labels_[&info] = u"请求信息 certificationRequestInfo";
        labels_[&c[0]] = u"版本 version";
        labels_[&c[1]] = u"主体 subject";
        publicKey(c[2]);
        labels_[&c[3]] = u"属性 attributes";
        // The extensionRequest attribute holds Extensions in its SET.
        for (Node& attr : c[3].children)
            if (isSeq(attr) && attr.children.size() == 2 && attr.children[0].isUniversal(asn1::tag::ObjectIdentifier) &&
                asn1::oidIs(asn1::contents(der_, attr.children[0]), "1.2.840.113549.1.9.14") &&
                attr.children[1].children.size() == 1)
                extensionList(attr.children[1].children[0]);
        signature(root);
        return true;
    }

    // SubjectPublicKeyInfo on its own (a "PUBLIC KEY").
    bool publicKeyInfo(const Node& root)
    {
        // A sequence with a BIT STRING after it is a common shape, so the algorithm must also
        // begin with an OID before the tree is called a public key.
        if (!isSeq(root) || root.children.size() != 2 || !isSeq(root.children[0]) ||
            !root.children[1].isUniversal(asn1::tag::BitString) || root.children[0].children.empty() ||
            !root.children[0].children[0].isUniversal(asn1::tag::ObjectIdentifier))
            return false;
        publicKey(root);
        return true;
    }

private:
    bool signedShape(const Node& root) const
    {
        // The outer shape that certificates and requests share. It assures the three children that
        // the callers and signature() reach by index.
        return isSeq(root) && root.children.size() == 3 && isSeq(root.children[0]) && isSeq(root.children[1]) &&
               root.children[2].isUniversal(asn1::tag::BitString);
    }

    std::string oidOf(const Node& n) const
    {
        // An empty string tells the caller that the node is no OID.
        return n.isUniversal(asn1::tag::ObjectIdentifier) ? asn1::oidToText(asn1::contents(der_, n)) : "";
    }

    void signature(const Node& root)
    {
        labels_[&root.children[1]] = u"签名算法 signatureAlgorithm";
        labels_[&root.children[2]] = u"签名值 signatureValue";
    }

    void publicKey(const Node& spki)
    {
        labels_[&spki] = u"公钥 subjectPublicKeyInfo";
        // Tested here because certificate() and request() only know that the node is a sequence,
        // not how many children it has.
        if (spki.children.size() == 2) {
            labels_[&spki.children[0]] = u"公钥算法 algorithm";
            labels_[&spki.children[1]] = u"公钥 subjectPublicKey";
        }
    }

    void extensions(Node& wrapper)
    {
        labels_[&wrapper] = u"扩展 extensions";
        extensionList(wrapper.children[0]);
    }

    // Extension ::= SEQUENCE { extnID, critical BOOLEAN DEFAULT FALSE, extnValue OCTET STRING }
    void extensionList(Node& list)
    {
        // An entry that doesn't look like an extension is passed over and shown without a label;
        // the others are still handled.
        for (Node& ext : list.children) {
            if (!isSeq(ext) || ext.children.size() < 2)
                continue;
            const std::string id = oidOf(ext.children[0]);
            if (id.empty())
                continue;
            const std::string_view name = asn1::oidName(id);
            labels_[&ext] = u"扩展 " + widenLatin1(name.empty() ? std::string_view(id) : name);
            // DER leaves out a default value, so the critical flag is there only when the
            // extension has three parts.
            if (ext.children.size() == 3 && ext.children[1].isUniversal(asn1::tag::Boolean))
                labels_[&ext.children[1]] = u"关键 critical";
            // The value is the last part with or without the critical flag.
            Node& value = ext.children.back();
            if (!value.isUniversal(asn1::tag::OctetString))
                continue;
            labels_[&value] = u"扩展值 extnValue";
            // extnValue always holds DER, primitive or not: open what the
            // parser left as bytes (a keyUsage BIT STRING, a key identifier).
            if (value.encapsulated.empty()) {
                Node inner;
                asn1::DerError error;
                std::size_t end = 0;
                asn1::DerLimits limits;
                // The inner tree starts at depth 0 and ends up below the value, so it may only use
                // the levels that are left: under a value at depth 5 it gets kMaxDerDepth - 6.
                limits.maxDepth = asn1::kMaxDerDepth - value.depth - 1;
                // What is opened here shares the tree's room for elements.
                limits.maxElements = room_;
                limits.refuseBeyondMaxElements = true;
                asn1::DerCount count;
                // Empty values and a used-up room are ruled out before parsing. The element must
                // also fill the value to its last byte; if anything follows it, the value stays as
                // hex.
                if (limits.maxDepth > 0 && value.length > 0 && room_ > 0 &&
                    asn1::parseDerPrefix(asn1::contents(der_, value), inner, error, end, limits, &count) &&
                    end == value.length) {
                    // The parser counted from the start of the value. Moved to the whole input, an
                    // inner offset of 2 in a value whose content starts at 500 becomes 502, and
                    // the node can then be read from der_ like any other.
                    shift(inner, value.valueOffset(), value.depth + 1);
                    value.encapsulated.push_back(std::move(inner));
                    // Lowers the room for the extensions still to come. The count must not exceed
                    // the limit given above, as the unsigned room_ would wrap.
                    room_ -= count.kept;
                }
            }
        }
    }

    // Both amounts are added on every level, not set, so the nodes keep their places relative to
    // each other.
    static void shift(Node& n, std::size_t offset, int depth)
    {
        n.offset += offset;
        n.depth += depth;
        for (Node& c : n.children)
            shift(c, offset, depth);
        for (Node& c : n.encapsulated)
            shift(c, offset, depth);
    }

    Span der_;
    std::map<const Node*, std::u16string>& labels_;
    std::size_t room_;
};

}  // namespace

// Takes the DER from InputA, parses it into a tree, labels the tree and writes it as text. The
// labels and the writer both refer to nodes of root, so root stays in place from the parsing to
// the last line.
Outcome calcAsn1View(Workbench& wb)
{
    FieldReader r(wb);
    keys::DerInput input;
    if (!readDerField(r, wb, Field::InputA, fields::kDerInput, input, FileLine::Bare))
        return readerOutcome(r, wb);
    // Tested before parsing, since an encrypted body would only give a misleading DER error.
    if (input.encrypted) {
        return refuse(wb, u"PEM is encrypted (Proc-Type: 4,ENCRYPTED), its body is not DER\r\n");
    }
    Node root;
    asn1::DerError derError;
    asn1::DerCount count;
    if (!asn1::parseDer(input.der, root, derError, {}, &count)) {
        return refuse(wb, formatAscii("DER error at offset %zu: ", derError.offset) +
                              widenLatin1(asn1::derFaultText(derError.fault)) + u"\r\n");
    }

    std::map<const Node*, std::u16string> labels;
    // Elements opened inside extensions share one limit with those the parser kept, so only the
    // remainder is passed on.
    Labeller labeller(input.der, labels, asn1::kMaxDerKeptElements - count.kept);
    std::u16string kind;
    // The shapes exclude each other, so at most one method sets labels. A tree that fits none is
    // shown without them.
    if (labeller.certificate(root))
        kind = u"X.509证书 certificate";
    else if (labeller.request(root))
        kind = u"PKCS#10证书请求 CSR";
    else if (labeller.publicKeyInfo(root))
        kind = u"公钥 SubjectPublicKeyInfo";

    std::u16string head =
        formatAscii("DER %zu bytes from ", input.der.size()) + widenLatin1(keys::sourceName(input.source));
    if (!input.label.empty())
        head += u", label " + widenLatin1(input.label);
    head += u"\r\n";
    if (!kind.empty())
        head += kind + u"\r\n";
    head += u"offset d=depth hl=header length l=length, U/A/C/P=universal/application/context/private tag\r\n";

    wb.appendResultInPlace([&](std::u16string& result) {
        // Comes after labelling, because the bound counts the labels and the elements opened on
        // the way.
        result.reserve(result.size() + head.size() + TreeWriter::sizeBound(root, labels));
        result += head;
        {
            // The block ends the writer's life here: its destructor flushes the last text, which
            // must be in the result before the closing line is appended.
            TreeWriter writer(input.der, labels, result);
            writer.node(root);
        }
        // The tree keeps the first elements; the rest were checked, not kept.
        if (count.elements > count.kept)
            result += formatAscii("... %zu more elements not shown (the first %zu are)\r\n",
                                  count.elements - count.kept, count.kept);
    });
    return Outcome::Ok;
}

}  // namespace korvex
