// Strict DER (ITU-T X.690, section 10: the Distinguished Encoding Rules) as
// pure functions over a byte buffer: a parser that builds the tree of
// elements with their offsets, and a few writers for the structures keys and
// signatures are made of.
//
// The parser accepts DER only. A BER liberty (indefinite length, a length or
// tag number in more bytes than needed, a constructed string, an INTEGER with
// a redundant leading byte) is a fault reported with the offset of the
// element it was found in; so is data after the outermost element, a child
// that runs past its parent, and nesting deeper than the depth limit.
// Nothing is read outside the buffer, whatever it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvex::asn1 {

// Larger inputs are refused before anything is parsed.
inline constexpr std::size_t kMaxDerSize = 16 * 1024 * 1024;
// The outermost element is at depth 0; certificates reach about 8.
inline constexpr int kMaxDerDepth = 64;
// Elements a tree keeps by default: a 1 MB certificate bundle has some
// 100000; 16 MiB of empty SEQUENCEs (8 million) would take gigabytes.
inline constexpr std::size_t kMaxDerKeptElements = 1u << 18;
// An OID of more arcs, or with a sub-identifier of more base-128 digits (19
// hold the 128-bit UUID arcs under 2.25), is no name anyone registered: it
// is shown as bytes, so its text (and the time to make it) stays small
// whatever the input holds.
inline constexpr std::size_t kMaxOidArcs = 64;
inline constexpr std::size_t kMaxOidArcDigits = 19;

enum class TagClass : std::uint8_t { Universal = 0, Application = 1, ContextSpecific = 2, Private = 3 };

// Universal tag numbers (X.680, 8.4).
namespace tag {
inline constexpr std::uint32_t Boolean = 1, Integer = 2, BitString = 3, OctetString = 4, Null = 5, ObjectIdentifier = 6,
                               Enumerated = 10, Utf8String = 12, Sequence = 16, Set = 17, NumericString = 18,
                               PrintableString = 19, T61String = 20, Ia5String = 22, UtcTime = 23, GeneralizedTime = 24,
                               VisibleString = 26, UniversalString = 28, BmpString = 30;
}  // namespace tag

struct Node {
    std::size_t offset = 0;        // of the identifier octet, in the whole buffer
    std::size_t headerLength = 0;  // identifier and length octets
    TagClass tagClass = TagClass::Universal;
    std::uint32_t tagNumber = 0;
    bool constructed = false;
    std::size_t length = 0;  // of the contents
    int depth = 0;
    std::vector<Node> children;
    // DER found inside a BIT STRING or OCTET STRING (one SEQUENCE or SET
    // filling the contents, after the unused-bits octet of a BIT STRING).
    std::vector<Node> encapsulated;

    std::size_t valueOffset() const { return offset + headerLength; }
    std::size_t end() const { return offset + headerLength + length; }
    bool is(TagClass c, std::uint32_t number) const { return tagClass == c && tagNumber == number; }
    bool isUniversal(std::uint32_t number) const { return is(TagClass::Universal, number); }
    bool isContext(std::uint32_t number) const { return is(TagClass::ContextSpecific, number); }
};

enum class DerFault {
    None,
    Empty,
    TooLarge,              // more than the size limit
    TruncatedHeader,       // the data ends inside identifier or length octets
    TagNumberNonMinimal,   // high-tag-number form with a leading 0x80, or for a number below 31
    TagNumberTooLarge,     // more than 32 bits
    IndefiniteLength,      // length octet 0x80 (BER only)
    ReservedLength,        // length octet 0xff
    LengthNonMinimal,      // long form where the short form or fewer octets do
    LengthTooLarge,        // more than 8 length octets
    LengthBeyondData,      // the contents run past the data or the enclosing element
    TrailingBytes,         // data after the outermost element
    TooDeep,               // nesting beyond the depth limit
    EndOfContents,         // tag 0 (only BER's indefinite form ends with it)
    ConstructedPrimitive,  // BOOLEAN, INTEGER, NULL, OID, ... or a string in constructed form
    PrimitiveConstructed,  // SEQUENCE or SET in primitive form
    BadBoolean,            // not one octet of 0x00 or 0xff
    BadNull,               // contents not empty
    BadInteger,            // empty, or a redundant leading 0x00 / 0xff
    BadBitString,          // no unused-bits octet, more than 7, or unused bits set
    BadObjectIdentifier,   // empty, a sub-identifier with a leading 0x80, or cut short
    TooManyElements,       // more elements than the caller's limit
};

struct DerError {
    DerFault fault = DerFault::None;
    std::size_t offset = 0;
};

// One line of English for a fault, e.g. "non-minimal length".
std::string_view derFaultText(DerFault fault);

struct DerLimits {
    std::size_t maxSize = kMaxDerSize;
    int maxDepth = kMaxDerDepth;
    // Open BIT STRING and OCTET STRING contents that are DER (Node::encapsulated).
    bool openEncapsulated = true;
    // Elements kept in the tree, counted in the order they start (the
    // outermost first). Beyond them the data is still checked to its end
    // and counted (DerCount), but not kept, unless `refuseBeyondMaxElements`
    // makes one more element a fault.
    std::size_t maxElements = kMaxDerKeptElements;
    bool refuseBeyondMaxElements = false;
};

struct DerCount {
    std::size_t elements = 0;  // every element the data holds (encapsulated ones too)
    std::size_t kept = 0;      // those in the tree
};

// Parses exactly one element filling `der`. On a fault, `error` names it and
// the offset of the element where it was found, and `root` is unspecified.
bool parseDer(std::span<const std::uint8_t> der, Node& root, DerError& error, const DerLimits& limits = {},
              DerCount* count = nullptr);

// Parses the element at the start of `der` and says where it ends (no check
// for trailing bytes; the offsets in `root` count from der[0]).
bool parseDerPrefix(std::span<const std::uint8_t> der, Node& root, DerError& error, std::size_t& end,
                    const DerLimits& limits = {}, DerCount* count = nullptr);

// The contents of a node within the buffer it was parsed from.
inline std::span<const std::uint8_t> contents(std::span<const std::uint8_t> der, const Node& n)
{
    return der.subspan(n.valueOffset(), n.length);
}

// "SEQUENCE", "INTEGER", "[0]", "[APPLICATION 3]", "[PRIVATE 7]", "[UNIVERSAL 9]".
std::string tagName(const Node& n);

// --- values ------------------------------------------------------------------

// Dotted text of OBJECT IDENTIFIER contents ("1.2.840.10045.2.1"); empty when
// they are not a valid encoding or not oidShownAsText. Arcs larger than 64
// bits are written in decimal all the same.
std::string oidToText(std::span<const std::uint8_t> contents);
// Valid contents of at most kMaxOidArcs arcs, no sub-identifier longer
// than kMaxOidArcDigits octets.
bool oidShownAsText(std::span<const std::uint8_t> contents);
// Whether the contents are the encoding of a dotted text, compared byte for
// byte (X.690 8.19 gives each OID one encoding), never through the text.
bool oidIs(std::span<const std::uint8_t> contents, std::string_view dotted);
// Contents for a dotted text; empty for a malformed text or one beyond the
// bounds of oidShownAsText (more arcs, an arc of more than 40 digits).
std::vector<std::uint8_t> oidFromText(std::string_view dotted);

// UTCTime or GeneralizedTime contents in their DER form (Z, seconds present)
// as "2026-12-15 19:48:31 UTC" (fractions of a second kept); empty otherwise.
std::string derTimeText(std::uint32_t tagNumber, std::span<const std::uint8_t> contents);

// --- writers -----------------------------------------------------------------

// Identifier (low tag number form, tag < 31) + minimal length + contents.
std::vector<std::uint8_t> derTlv(std::uint8_t identifier, std::span<const std::uint8_t> contents);
// A non-negative INTEGER from big-endian magnitude bytes (leading zeros
// dropped, a 0x00 put before a set high bit; no bytes is 0).
std::vector<std::uint8_t> derUnsignedInteger(std::span<const std::uint8_t> magnitude);
std::vector<std::uint8_t> derSmallInteger(unsigned value);
std::vector<std::uint8_t> derOid(std::string_view dotted);
std::vector<std::uint8_t> derOctetString(std::span<const std::uint8_t> bytes);
// BIT STRING with no unused bits.
std::vector<std::uint8_t> derBitString(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> derNull();
// SEQUENCE of the given encodings, in order.
std::vector<std::uint8_t> derSequence(std::initializer_list<std::span<const std::uint8_t>> parts);
// [n] EXPLICIT (constructed context tag) around one encoding.
std::vector<std::uint8_t> derExplicit(std::uint8_t number, std::span<const std::uint8_t> inner);

// The magnitude of a non-negative INTEGER's contents (leading 0x00 dropped);
// false for a negative one.
bool integerMagnitude(std::span<const std::uint8_t> contents, std::vector<std::uint8_t>& magnitude);

}  // namespace korvex::asn1
