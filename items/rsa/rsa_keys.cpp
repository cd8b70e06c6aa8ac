// RSA key text parsing with a printed trace.
//
// The DER walks are deliberately simple: the public key is read at the fixed
// offsets of a SubjectPublicKeyInfo whose outer lengths fit one byte (keys of
// about 1024 bits), the private key element by element. Every read is checked
// against the number of decoded bytes: a walk that would step past them stops
// with the failure of the element it was reading.
#include "items/rsa/rsa_keys.h"

#include <cstring>
#include <string>
#include <vector>

#include "algo/codec/base64.h"
#include "text/hex_text.h"
#include "workbench/hex_readers.h"

namespace korvex {
namespace {

RsaKeyStore gKeyStore{};

// Copies an element into its store slot; lengths the slot cannot hold (or a
// negative length left by dropping the 00 byte of an empty element) store
// as 0 with nothing copied.
std::uint16_t storeNumber(std::uint8_t* slot, const std::uint8_t* data, std::int32_t length)
{
    if (length < 0 || length > kRsaKeyStoreBytes)
        return 0;
    if (length > 0)
        std::memcpy(slot, data, static_cast<std::size_t>(length));
    return static_cast<std::uint16_t>(length);
}

// The DER bytes of one parse with checked access.
struct Der {
    const std::uint8_t* p;
    std::int32_t d;
    bool has(std::int64_t pos) const { return pos >= 0 && pos < d; }
    std::uint8_t at(std::int64_t pos) const { return p[pos]; }
};

// A private key's text and DER are secrets.
struct KeyText {
    platform::SecretBytes bytes;  // the converted text, body over its front
    std::int32_t bodyLength = 0;
    platform::SecretBytes der;
    std::int32_t derLength = 0;
};

// Steps shared by both parsers, up to the check of the first DER byte.
bool readKeyText(Workbench& wb, Field field, bool isPublic, KeyText& kt)
{
    const std::u16string_view lenErr = isPublic ? u"public key len err" : u"private key len err";
    const std::u16string& text = wb.field(field);
    if (text.empty() || text.size() > static_cast<std::size_t>(kRsaKeyTextMaxChars)) {
        wb.refusalBox(lenErr);
        return false;
    }
    kt.bytes.assign(kFieldCapacity, 0);
    std::int32_t n = 0;
    UnicodeToAscii(kt.bytes.data(), kFieldCapacity, text, n);
    if (n == 0 || (isPublic && n > kRsaKeyTextMaxChars)) {
        wb.refusalBox(lenErr);
        return false;
    }

    const std::int32_t j = extractPemBody(kt.bytes.data(), n, kt.bytes.data());
    kt.bodyLength = j;
    const std::uint8_t* body = kt.bytes.data();

    wb.clearResult();
    // The sections show the key's text and DER: each is built in a text
    // that wipes every block it gives back.
    platform::SecretText section =
        isPublic ? u"parse public pem format,result\r\n" : u"parse private pem format,result\r\n";
    section += formatAscii("after del header and ends,del 0x0A. bytes = %d\r\n", j);
    for (std::int32_t i = 0; i < j; ++i)
        section.push_back(static_cast<char16_t>(body[i]));
    section += u"\r\n";
    wb.appendResult(section);

    section = formatAscii("change ascii to hex, bytes = %d\r\n", j);
    appendHexRun(section, body, static_cast<std::size_t>(j), "%02X ");
    section += u"\r\n";
    wb.appendResult(section);

    kt.der.assign(static_cast<std::size_t>(base64DecodeBufferSize(j)) + 4, 0);
    if (base64Decode(body, j, kt.der.data(), kt.derLength)) {
        wb.refusalBox(u"base64Decode err");
        return false;
    }
    const std::int32_t d = kt.derLength;
    section = isPublic ? formatAscii("base64 decode, bytes = %d\r\n", d)
                       : formatAscii("base64 decode, bytes = %d, hex:\r\n", d);
    appendHexRun(section, kt.der.data(), static_cast<std::size_t>(d), "%02X ");
    section += u"\r\n";
    wb.appendResult(section);

    wb.appendResult(u"parse all pem bytes, asn1 type simple decode\r\n");
    if (d < 1 || kt.der[0] > 0x30) {
        wb.appendRefusal(u"can not find first tag 0 ~ 0x30\r\n");
        return false;
    }
    return true;
}

constexpr std::uint8_t kRsaEncryptionOid[9] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x01};

// The trace lines of one INTEGER of the public key walk: the long form's
// length byte as "<longForm><byte>" and its tail, the others as
// "<name> = <value>\r\n"; a null name prints nothing.
struct IntegerTrace {
    const char* longForm;  // the length byte, when it is 0x80 or more
    std::u16string_view longFormTail;
    const char* longLength;   // the length read from the next bytes
    const char* shortForm;    // the length byte, when it is the length
    const char* droppedZero;  // the length after dropping a leading 00
};

constexpr IntegerTrace kModulusTrace{"len type: ", u", ", "key len", nullptr, "data 0 = 00,so key len - 1"};
constexpr IntegerTrace kExponentTrace{"E len type: ", u"， ", "exp_len", "len", nullptr};

// Reads the length of the INTEGER whose tag is at `tag` and finds its
// content: a length byte of 0x80 or more is followed by one length byte when
// its low two bits are 01, by two otherwise; a leading 00 of the content is
// dropped. False when the length or the content runs past the DER bytes.
bool readPublicInteger(const Der& der, std::int64_t tag, const IntegerTrace& trace, std::u16string& collected,
                       std::int64_t& start, std::int64_t& length)
{
    if (!der.has(tag + 1))
        return false;
    const std::uint8_t lenByte = der.at(tag + 1);
    if (lenByte >= 0x80) {
        collected += formatAscii("%s%02X", trace.longForm, lenByte);
        collected += trace.longFormTail;
        if ((lenByte & 0x03) == 0x01) {
            if (!der.has(tag + 2))
                return false;
            length = der.at(tag + 2);
            start = tag + 3;
        } else {
            if (!der.has(tag + 3))
                return false;
            length = der.at(tag + 2) * 256 + der.at(tag + 3);
            start = tag + 4;
        }
        collected += formatAscii("%s = %d\r\n", trace.longLength, static_cast<int>(length));
    } else {
        if (trace.shortForm != nullptr)
            collected += formatAscii("%s = %02X\r\n", trace.shortForm, lenByte);
        length = lenByte;
        start = tag + 2;
    }
    if (!der.has(start))
        return false;
    if (der.at(start) == 0x00) {
        ++start;
        --length;
        if (trace.droppedZero != nullptr)
            collected += formatAscii("%s = %d\r\n", trace.droppedZero, static_cast<int>(length));
    }
    return start + length <= der.d;
}

// The public walk stops in one of three ways; `collected` is what it has
// gathered so far.
enum class PublicStop { Done, NoIntegerTag, LengthLess };

PublicStop walkPublicDer(const Der& der, std::u16string& collected, RsaKeyStore& store)
{
    // AlgorithmIdentifier: SEQUENCE at byte 3, OBJECT IDENTIFIER of 9 bytes at 5.
    if (der.d >= 16 && der.at(3) == 0x30 && der.at(5) == 0x06 && der.at(6) == 0x09) {
        collected += u"tag rsa oid: ";
        collected += hexRun(der.p + 3, 4, "%02X ");
        collected += u"\r\noid:";
        collected += hexRun(der.p + 7, 9, "%02X ");
        collected += u"\r\n";
        if (std::memcmp(der.p + 7, kRsaEncryptionOid, sizeof kRsaEncryptionOid) == 0)
            collected += u"OID: 1.2.840.113549.1.1.1 means the algorithm is RSA\r\n";
    }

    // The modulus INTEGER at byte 25.
    if (!der.has(25) || der.at(25) != 0x02)
        return PublicStop::NoIntegerTag;
    collected += formatAscii("key data type: %02X\r\n", 2);
    std::int64_t start;
    std::int64_t length;
    if (!readPublicInteger(der, 25, kModulusTrace, collected, start, length))
        return PublicStop::LengthLess;
    collected += u"key data:\r\n";
    if (length > 0)
        collected += hexRun(der.p + start, static_cast<std::size_t>(length), "%02X ");
    collected += u"\r\n";
    store.publicModulusLength = storeNumber(store.publicModulus, der.p + start, static_cast<std::int32_t>(length));

    // The public exponent INTEGER right after the modulus.
    const std::int64_t pos = start + length;
    if (!der.has(pos) || der.at(pos) != 0x02)
        return PublicStop::NoIntegerTag;
    collected += formatAscii("key data type: %02X\r\n", 2);
    if (!readPublicInteger(der, pos, kExponentTrace, collected, start, length))
        return PublicStop::LengthLess;
    collected += u"Exponential:\r\n";
    if (length > 0)
        collected += hexRun(der.p + start, static_cast<std::size_t>(length), "%02X ");
    collected += u"\r\n";
    store.publicExponentLength = storeNumber(store.publicExponent, der.p + start, static_cast<std::int32_t>(length));
    return PublicStop::Done;
}

struct PrivateElement {
    const char* tagMessage;
    const char* lengthMessage;
    const char* extentMessage;
    const char* name;  // the data header: "<name> data: len = <n>\r\n"
    int maxLengthBytes;
    bool dropLeadingZero;
};

constexpr PrivateElement kPrivateElements[8] = {
    {"module tag not 02\r\n", "module len too big\r\n", "module bytes too long\r\n", "module", 3, true},
    {"Exponent tag not 02\r\n", "Exponent len too big\r\n", "Exponent bytes too long\r\n", "Exponent", 2, false},
    {"privateExponent tag not 02\r\n", "privateExponent len too big\r\n", "privateExponent bytes too long\r\n",
     "privateExponent", 3, true},
    {"prime1 tag not 02\r\n", "prime1 len too big\r\n", "prime1 bytes too long\r\n", "prime1", 3, true},
    {"prime2 tag not 02\r\n", "prime2 len too big\r\n", "prime2 bytes too long\r\n", "prime2", 3, true},
    {"exponent1 tag not 02\r\n", "exponent1 len too big\r\n", "exponent1 bytes too long\r\n", "exponent1", 3, true},
    {"exponent2 tag not 02\r\n", "exponent2 len too big\r\n", "exponent2 bytes too long\r\n", "exponent2", 3, true},
    {"coefficient tag not 02\r\n", "coefficient len too big\r\n", "coefficient bytes too long\r\n", "coefficient", 3,
     true},
};

}  // namespace

RsaKeyStore& rsaKeyStore()
{
    return gKeyStore;
}

std::u16string formatCharRun(const std::uint8_t* data, std::int32_t n)
{
    return widenLatin1(std::string_view(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n)));
}

std::int32_t extractPemBody(const std::uint8_t* bytes, std::int32_t count, std::uint8_t* body)
{
    int s = 0;
    std::int32_t j = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t c = bytes[i];
        if (c == 0x09 || c == 0x0A || c == 0x0D || c == 0x20)
            continue;
        const bool dash = c == '-';
        if (s == 0) {
            if (dash)
                s = 1;
        } else if (s == 1) {  // dashes of the header
            if (!dash)
                s = 2;
        } else if (s == 2) {  // header label
            if (dash)
                s = 3;
        } else if (s == 3) {  // dashes closing the header
            if (!dash) {
                body[j++] = c;
                s = 4;
            }
        } else if (s == 4) {  // body
            if (dash)
                s = 5;
            else
                body[j++] = c;
        } else {
            break;  // the first byte after the body's closing dash
        }
    }
    if (s == 0) {
        // No armour at all: bare base64, less its line ends.
        j = 0;
        for (std::int32_t i = 0; i < count; ++i)
            if (bytes[i] != 0x0A && bytes[i] != 0x0D)
                body[j++] = bytes[i];
    }
    return j;
}

bool parsePublicKeyText(Workbench& wb)
{
    KeyText kt;
    if (!readKeyText(wb, Field::InputB, true, kt))
        return false;
    std::u16string collected;
    const Der der{kt.der.data(), kt.derLength};
    switch (walkPublicDer(der, collected, gKeyStore)) {
    case PublicStop::Done:
        wb.appendResult(collected);
        return true;
    case PublicStop::NoIntegerTag:
        wb.appendRefusal(u"can not find first tag 0x02\r\n");
        return false;
    case PublicStop::LengthLess:
        wb.messageBox(u"length less\r\n");
        wb.appendRefusal(collected);
        return false;
    }
    return false;
}

bool parsePrivateKeyText(Workbench& wb)
{
    KeyText kt;
    if (!readKeyText(wb, Field::InputC, false, kt))
        return false;
    const Der der{kt.der.data(), kt.derLength};
    RsaKeyStore& store = gKeyStore;

    // SEQUENCE header; its length itself is not needed.
    std::int64_t pos = 2;
    if (der.has(1) && der.at(1) >= 0x80)
        pos = 2 + (der.at(1) & 0x0F);
    // Version 0 (two-prime keys).
    if (!der.has(pos + 2) || der.at(pos) != 0x02 || der.at(pos + 1) != 0x01 || der.at(pos + 2) != 0x00) {
        wb.appendRefusal(u"tag not 02 01 00\r\n");
        return false;
    }
    pos += 3;

    std::uint8_t* const slots[8] = {store.privateModulus,  store.privatePublicExponent,
                                    store.privateExponent, store.prime1,
                                    store.prime2,          store.exponent1,
                                    store.exponent2,       store.coefficient};
    for (int e = 0; e < 8; ++e) {
        const PrivateElement& el = kPrivateElements[e];
        if (!der.has(pos) || der.at(pos) != 0x02) {
            wb.appendRefusal(std::string_view(el.tagMessage));
            return false;
        }
        if (!der.has(pos + 1)) {
            wb.appendRefusal(std::string_view(el.extentMessage));
            return false;
        }
        const std::uint8_t lenByte = der.at(pos + 1);
        std::int64_t length;
        std::int64_t start;
        if (lenByte < 0x80) {
            length = lenByte;
            start = pos + 2;
        } else {
            const int count = lenByte & 0x0F;
            if (count < 1 || count > el.maxLengthBytes) {
                wb.appendRefusal(std::string_view(el.lengthMessage));
                return false;
            }
            if (!der.has(pos + 1 + count)) {
                wb.appendRefusal(std::string_view(el.extentMessage));
                return false;
            }
            length = 0;
            for (int k = 0; k < count; ++k)
                length = length * 256 + der.at(pos + 2 + k);
            start = pos + 2 + count;
        }
        if (el.dropLeadingZero) {
            if (!der.has(start)) {
                wb.appendRefusal(std::string_view(el.extentMessage));
                return false;
            }
            if (der.at(start) == 0x00) {
                ++start;
                --length;
            }
        }
        if (start + length > der.d) {
            wb.appendRefusal(std::string_view(el.extentMessage));
            return false;
        }
        const std::uint16_t stored = storeNumber(slots[e], der.p + start, static_cast<std::int32_t>(length));
        if (e == 0)
            store.privateModulusLength = stored;
        else if (e == 2)
            store.privateExponentLength = stored;

        platform::SecretText section(formatAscii("%s data: len = %d\r\n", el.name, static_cast<int>(length)));
        if (length > 0)
            appendHexRun(section, der.p + start, static_cast<std::size_t>(length), "%02X ");
        section += u"\r\n\r\n";
        wb.appendResult(section);
        pos = start + length;
    }
    return true;
}

}  // namespace korvex
