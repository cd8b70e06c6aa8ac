// base-n and bit-fields: RFC 4648's test vectors, the Base58 and Z85
// examples, Bitcoin's Base58Check address example, random bytes against
// Python's base64 and hashlib, the refusals; bit fields taken apart and
// composed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "items/numbers/numbers_items.h"
#include "numbers/python_reference.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using test::Bench;
using test::u16;
using test::u8;

// Runs the base-N converter and the bit-field tool on text typed into a Bench's input fields and
// compares the result text with expected strings, exactly for results and refusals. The round
// trips go through two helpers: runBase does one conversion on its own bench and reports a failed
// outcome, and body strips the heading line so that only the converted data is compared. Encoding
// takes its data as hex, which is why plain text passes through hexOfText first. The random
// comparison checks each decoding on the spot but gathers the encodings in one table, which a
// single Python run judges at the end.
std::string runBase(const std::string& data, const std::string& encoding, const std::string& direction)
{
    Bench b;
    b.set(Field::InputA, u16(data));
    b.set(Field::InputB, u16(encoding));
    b.set(Field::InputC, u16(direction));
    const bool ok = calcBaseN(b.wb) == Outcome::Ok;
    // A non-fatal check: after a refusal the text is still returned, so the caller's comparison
    // fails as well and the log shows the refusal message beside the input.
    EXPECT_TRUE(ok) << data << " " << encoding << " " << u8(b.result());
    return u8(b.result());
}

// The text line of an encoding, the hex run of a decoding.
std::string body(const std::string& result)
{
    // Relies on the result having a heading line ended by CRLF. For "z85, 10
    // characters:\r\nHelloWorld\r\n" the find gives 19, so the data starts at 21.
    const std::size_t start = result.find("\r\n") + 2;
    // The final 2 takes off the closing CRLF: 33 characters in all, minus 21, minus 2, leaves the
    // 10 of HelloWorld. The blank after the last byte of a decoding stays, so expected hex runs
    // must end in a blank too.
    return result.substr(start, result.size() - start - 2);
}

// The encode direction reads hex digits, so "f" has to be handed over as "66". The length comes
// from size(), not from a terminator, so a zero byte inside the text would be kept.
std::string hexOfText(const std::string& text)
{
    return test::hexOf(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

TEST(BaseN, ExampleIsZ85HelloWorld)
{
    // The whole result is compared here, heading included, because body would hide a wrong
    // character count or encoding name.
    EXPECT_EQ(runBase(u8(kBaseExample), "z85", "1"), "z85, 10 characters:\r\nHelloWorld\r\n");
    // The same example backwards. Ten Z85 characters are two groups of five, and each group stands
    // for four bytes, hence 8 bytes.
    EXPECT_EQ(runBase("HelloWorld", "z85", "2"), "z85 decoded, 8 bytes:\r\n86 4f d2 6f b5 59 f7 5b \r\n");
}

// RFC 4648, section 10, both directions.
TEST(BaseN, Rfc4648Vectors)
{
    // One input text with its encoding in three alphabets; the decoded form is built from the text
    // in the loop and needs no column.
    struct Case {
        const char* text;
        const char* base32;
        const char* base32hex;
        const char* base16;
    };
    // Lengths 1 to 6 go through each possible last group: 1, 2, 3, 4 and 5 bytes give 2, 4, 5, 7
    // and 8 characters before the padding, and 6 bytes start a second group. For "f", 0x66 is
    // 01100110, cut into 01100 (12) and 110 filled up to 11000 (24): M and Y in base32, C and O in
    // base32hex.
    const Case cases[] = {
        {"f", "MY======", "CO======", "66"},
        {"fo", "MZXQ====", "CPNG====", "666F"},
        {"foo", "MZXW6===", "CPNMU===", "666F6F"},
        {"foob", "MZXW6YQ=", "CPNMUOG=", "666F6F62"},
        {"fooba", "MZXW6YTB", "CPNMUOJ1", "666F6F6261"},
        {"foobar", "MZXW6YTBOI======", "CPNMUOJ1E8======", "666F6F626172"},
    };
    for (const Case& c : cases) {
        const std::string hex = hexOfText(c.text);
        EXPECT_EQ(body(runBase(hex, "base32", "1")), c.base32);
        EXPECT_EQ(body(runBase(hex, "base32hex", "1")), c.base32hex);
        // Base16 comes out in upper case although the hex typed in is lower case, so a plain copy
        // of the input would not pass for "fo".
        EXPECT_EQ(body(runBase(hex, "base16", "1")), c.base16);
        // The form in which a decoding prints its bytes: lower-case pairs, a blank after each one,
        // the last included. "666f" becomes "66 6f ".
        std::string spaced;
        for (std::size_t i = 0; i < hex.size(); i += 2)
            spaced += hex.substr(i, 2) + " ";
        EXPECT_EQ(body(runBase(c.base32, "base32", "2")), spaced);
        EXPECT_EQ(body(runBase(c.base32hex, "base32hex", "2")), spaced);
        EXPECT_EQ(body(runBase(c.base16, "base16", "2")), spaced);
    }
    // Lower case, no padding and blanks are read too.
    EXPECT_EQ(body(runBase("mzxw 6ytb\r\noi", "base32", "2")), "66 6f 6f 62 61 72 ");
}

// Base58: the examples of the IETF Base58 draft, draft-msporny-base58 (leading zero bytes as
// '1's); Base58Check: the Bitcoin address of a public key hash.
TEST(BaseN, Base58Vectors)
{
    // Base58 treats the whole input as one big number instead of fixed groups, so there is no
    // padding and a change in one byte can alter many characters.
    EXPECT_EQ(body(runBase(hexOfText("Hello World!"), "base58", "1")), "2NEpo7TZRRrLZSi2U");
    EXPECT_EQ(body(runBase(hexOfText("The quick brown fox jumps over the lazy dog."), "base58", "1")),
              "USm3fpXnKG5EUBx2ndxBDMPVciP5hGey2Jh4NDv6gmeo1LkMeiKrLJUUBk6Z");
    // The number alone loses leading zero bytes. They are written as one '1' each, so 00 00 in
    // front of 28 7f b4 cd gives the "11" before "233QC4"; the next check makes sure both zeros
    // come back.
    EXPECT_EQ(body(runBase("0000287fb4cd", "base58", "1")), "11233QC4");
    EXPECT_EQ(body(runBase("11233QC4", "base58", "2")), "00 00 28 7f b4 cd ");
    // The input is the 21-byte payload without a checksum; the encoder appends the first 4 bytes
    // of its double SHA-256 before converting, so 25 bytes are encoded.
    EXPECT_EQ(body(runBase("00010966776006953d5567439e5e39f86a0d273bee", "base58check", "1")),
              "16UwLL9Risc3QfPqBUvKofHmBQ7wMtjvM");
    // Compared in full because the heading carries the checksum verdict. The 21 bytes reported are
    // the payload: the 4 checksum bytes are checked and left out of the output.
    EXPECT_EQ(runBase("16UwLL9Risc3QfPqBUvKofHmBQ7wMtjvM", "base58check", "2"),
              "base58check decoded, 21 bytes, checksum matches:\r\n"
              "00 01 09 66 77 60 06 95 3d 55 67 43 9e 5e 39 f8 6a 0d 27 3b ee \r\n");
}

// Random bytes of every length to 40 against Python: base64's b32encode,
// b32hexencode, a85encode and b16encode, b85encode with Z85's alphabet put
// in place of RFC 1924's, Base58 by Python's integers, the Base58Check
// checksum by hashlib; and each text decoded back.
TEST(BaseN, AgreesWithPython)
{
    // The names serve twice: as the text of InputB and as the key that want() in the Python script
    // chooses by. A name added here needs a branch there, or want() returns None and its rows are
    // reported as wrong.
    const char* encodings[] = {"base32", "base32hex", "base58", "base58check", "ascii85", "z85", "base16"};
    // One row per encoding run: name, input hex and encoded text, parted by blanks. The script
    // splits on blanks, which works because the data has at least one byte and the alphabets used
    // contain no blank.
    std::string table;
    for (std::uint32_t n = 1; n <= 40; ++n) {
        for (std::uint32_t k = 0; k < 3; ++k) {
            // With k below 3 the seed 100 * n + k differs for each pair of length and draw, and a
            // failing input can be made again from its n and k.
            std::vector<std::uint8_t> data = test::randomBytes(n, 100 * n + k);
            // Up to nine bytes are cleared, so inputs of 9 bytes or fewer are all zeros. Nine
            // zeros are two full Ascii85 groups, written "zz", and one byte left over, which must
            // be written "!!" because 'z' stands for a full group.
            if (k == 1)  // zero runs: Ascii85's 'z', Base58's leading '1's
                for (std::size_t i = 0; i < data.size() && i < 9; ++i)
                    data[i] = 0;
            const std::string hex = test::hexOf(data);
            for (const char* e : encodings) {
                // Z85 has no form for a partial group and the item refuses other lengths, so 10 of
                // the 40 lengths remain. That makes 30 rows for z85 and 120 for each of the six
                // others, 750 in total.
                if (std::string(e) == "z85" && n % 4 != 0)
                    continue;
                const std::string text = body(runBase(hex, e, "1"));
                table += std::string(e) + " " + hex + " " + text + "\n";
                std::string spaced;
                for (std::size_t i = 0; i < hex.size(); i += 2)
                    spaced += hex.substr(i, 2) + " ";
                // The round trip is checked without Python, so an error made alike in encoder and
                // decoder passes here and is left for the script to find.
                EXPECT_EQ(body(runBase(text, e, "2")), spaced) << e << " " << text;
            }
        }
    }
    // Z85 and Python's b85encode turn four big-endian bytes into five digits in the same way and
    // differ in the alphabet, so a character-for-character translation suffices. The row count
    // must exceed 700, which the 750 rows meet; without it an empty table would count as
    // agreement. Changing the lengths, draws or encodings may mean changing that limit. At most
    // ten differences are printed.
    const std::string check = R"PY(
import base64, hashlib, sys
B58 = '123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz'
RFC1924 = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!#$%&()*+-;<=>?@^_`{|}~'
Z85 = '0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#'
def b58(b):
    n = int.from_bytes(b, 'big')
    s = ''
    while n:
        n, r = divmod(n, 58)
        s = B58[r] + s
    return '1' * (len(b) - len(b.lstrip(b'\0'))) + s
def want(e, b):
    if e == 'base32': return base64.b32encode(b).decode()
    if e == 'base32hex': return base64.b32hexencode(b).decode()
    if e == 'base58': return b58(b)
    if e == 'base58check': return b58(b + hashlib.sha256(hashlib.sha256(b).digest()).digest()[:4])
    if e == 'ascii85': return base64.a85encode(b).decode()
    if e == 'z85': return base64.b85encode(b).decode().translate(str.maketrans(RFC1924, Z85))
    if e == 'base16': return base64.b16encode(b).decode()
bad = []
rows = 0
for row in sys.stdin:
    e, hexs, got = row.split()
    rows += 1
    w = want(e, bytes.fromhex(hexs))
    if w != got: bad.append('%s %s: got %s, want %s' % (e, hexs, got, w))
print('\n'.join(bad[:10]) if bad else 'all agree' if rows > 700 else 'only %d rows' % rows)
)PY";
    // The script's output must be exactly this line, so a listed difference, a short table or a
    // script that stops before its print all fail.
    EXPECT_EQ(test::runPython(check, table), "all agree\n");
}

TEST(BitFields, ExampleTakesARegisterApart)
{
    Bench b;
    b.set(Field::InputA, kBitFieldsValue);
    b.set(Field::InputB, kBitFieldsList);
    b.set(Field::InputC, u"8");
    // An assertion that ends the test: after a refusal the comparison below would just report the
    // message as a wrong table.
    ASSERT_TRUE(calcBitFields(b.wb) == Outcome::Ok);
    // 0xb5 is 10110101. Bit 0 is 1, bits 2-1 are 10 (2), and bits 7-4 are 1011 (11). Bit 3 belongs
    // to no field and appears in the value row alone. The pictures put each field's bits under the
    // bit numbers and dots elsewhere, so the column widths are part of what is tested.
    EXPECT_EQ(u8(b.result()), "register 0xb5 = 181, 8 bits\r\n"
                              "EN     bit 0      0x1  1   0b1\r\n"
                              "MODE   bits 2-1   0x2  2   0b10\r\n"
                              "PRESC  bits 7-4   0xb  11  0b1011\r\n"
                              "bit    76543210\r\n"
                              "value  10110101\r\n"
                              "EN     .......1\r\n"
                              "MODE   .....10.\r\n"
                              "PRESC  1011....\r\n");
}

TEST(BitFields, ComposesAndCoversSixtyFourBits)
{
    Bench b;
    b.set(Field::InputA, u"0x12345678");
    // Mixes what the list reader accepts: a comma or a blank between fields, and bounds in either
    // order, since MODE:1-2 is shown as bits 2-1. The "=value" parts switch from taking apart to
    // composing.
    b.set(Field::InputB, u"EN:0=1, MODE:1-2=3 HI:31-16=0xBEEF");
    // An empty width means 32 bits, as the heading of the result shows.
    b.set(Field::InputC, u"");
    ASSERT_TRUE(calcBitFields(b.wb) == Outcome::Ok);
    // Fields replace their own bits and leave the rest: the low half 0x5678 gets bit 0 from EN and
    // bits 2-1 from MODE, giving 0x567f, and HI replaces the upper half with 0xbeef. Bits 15-3
    // still come from the typed register.
    EXPECT_EQ(u8(b.result()),
              "composed 0xbeef567f = 3203356287, 32 bits, from 0x12345678 with EN=0x1 MODE=0x3 HI=0xbeef\r\n"
              "EN     bit 0      0x1     1      0b1\r\n"
              "MODE   bits 2-1   0x3     3      0b11\r\n"
              "HI     bits 31-16 0xbeef  48879  0b1011111011101111\r\n"
              "bit    33222222222211111111110000000000\r\n"
              "       10987654321098765432109876543210\r\n"
              "value  10111110111011110101011001111111\r\n"
              "EN     ...............................1\r\n"
              "MODE   .............................11.\r\n"
              "HI     1011111011101111................\r\n");
    b.set(Field::InputA, u"0xFFFFFFFFFFFFFFFF");
    // A field of all 64 bits is the edge case for building a mask, because shifting a 64-bit
    // integer by 64 is undefined in C++. TOP lies inside ALL, so overlapping fields are accepted.
    b.set(Field::InputB, u"ALL:63-0 TOP:63");
    b.set(Field::InputC, u"64");
    ASSERT_TRUE(calcBitFields(b.wb) == Outcome::Ok);
    // Searches for one row instead of comparing the whole text; the wide hex and decimal columns
    // are what matters here.
    EXPECT_NE(
        u8(b.result())
            .find("ALL    bits 63-0  0xffffffffffffffff  18446744073709551615  0b" + std::string(64, '1') + "\r\n"),
        std::string::npos)
        << u8(b.result());
}

TEST(NumberItems, BaseAndBitFieldRefusals)
{
    // A valid base32 decoding that the cases start from. A case lists the fields it changes, so
    // those for base32 decoding often give InputA alone.
    const test::FieldText base[] = {{Field::InputA, u"MZXW6==="}, {Field::InputB, u"base32"}, {Field::InputC, u"2"}};
    // One character over the limit of 1400. '2' is a valid Base58 character, so the length is the
    // reason for the refusal.
    const std::u16string longBase58(1401, u'2');
    // 2050 hex digits are 1025 bytes, one over the limit for Base58 encoding.
    const std::u16string longHex(2050, u'a');
    // Each case holds a name, the function, the changed fields and the full message. Positions in
    // messages count from 1: the '1' ending "MZXW6YQ1" is character 8. Several inputs sit just
    // past an edge: "s8W-!" is 0xffffffff in Ascii85, so "s8W-\"" is one too big, and the address
    // ending in N instead of M raises the number by one, which turns the checksum f6 into f7. A3-1
    // has three bits, so 7 is its largest value and 9 is refused.
    const test::RefusalCase cases[] = {
        {"base32 character",
         calcBaseN,
         {{Field::InputA, u"MZXW6YQ1"}},
         u"InputA 数据 data: base32 characters (A-Z, 2-7, = at the end), got '1' (character 8)"},
        {"base32 group",
         calcBaseN,
         {{Field::InputA, u"MZXW6Y"}},
         u"InputA 数据 data: whole base32 groups of 8 characters, the last with 2, 4, 5, 7 or 8 before its = "
         u"padding, got 6 characters in the last group"},
        {"base32 padding",
         calcBaseN,
         {{Field::InputA, u"MZXW6YQ==="}},
         u"InputA 数据 data: whole base32 groups of 8 characters, the last with 2, 4, 5, 7 or 8 before its = "
         u"padding, got 7 characters in the last group, 3 ="},
        {"base32hex character",
         calcBaseN,
         {{Field::InputA, u"CPNMUW=="}, {Field::InputB, u"base32hex"}},
         u"InputA 数据 data: base32hex characters (0-9, A-V, = at the end), got 'W' (character 6)"},
        {"base58 zero",
         calcBaseN,
         {{Field::InputA, u"1O"}, {Field::InputB, u"base58"}},
         u"InputA 数据 data: base58 characters (1-9, A-Z and a-z without 0, O, I and l), got 'O' (character 2)"},
        {"base58 too long",
         calcBaseN,
         {{Field::InputA, longBase58}, {Field::InputB, u"base58"}},
         u"InputA 数据 data: at most 1400 base58 characters, got 1401"},
        {"base58 encode too long",
         calcBaseN,
         {{Field::InputA, longHex}, {Field::InputB, u"base58"}, {Field::InputC, u"1"}},
         u"InputA 数据 data: at most 1024 bytes for base58, got 1025"},
        {"base58check checksum",
         calcBaseN,
         {{Field::InputA, u"16UwLL9Risc3QfPqBUvKofHmBQ7wMtjvN"}, {Field::InputB, u"base58check"}},
         u"InputA 数据 data: base58check whose last 4 bytes are the payload's double SHA-256, got checksum "
         u"d61967f7, the payload's is d61967f6"},
        {"base58check short",
         calcBaseN,
         {{Field::InputA, u"2"}, {Field::InputB, u"base58check"}},
         u"InputA 数据 data: base58check of at least 4 bytes (the checksum), got 1 byte"},
        {"ascii85 character",
         calcBaseN,
         {{Field::InputA, u"87cU~"}, {Field::InputB, u"ascii85"}},
         u"InputA 数据 data: ascii85 characters (! to u, z for 4 zero bytes between groups), got '~' (character 5)"},
        {"ascii85 group too big",
         calcBaseN,
         {{Field::InputA, u"s8W-\""}, {Field::InputB, u"ascii85"}},
         u"InputA 数据 data: ascii85 groups of at most 0xffffffff, got a group ending at character 5"},
        {"ascii85 one left",
         calcBaseN,
         {{Field::InputA, u"87cURD"}, {Field::InputB, u"ascii85"}},
         u"InputA 数据 data: ascii85 groups of 2 to 5 characters, got 1 character in the last group"},
        {"z85 length",
         calcBaseN,
         {{Field::InputA, u"HelloWorl"}, {Field::InputB, u"z85"}},
         u"InputA 数据 data: z85 groups of 5 characters, got 9 characters"},
        {"z85 encode length",
         calcBaseN,
         {{Field::InputA, u"010203"}, {Field::InputB, u"z85"}, {Field::InputC, u"1"}},
         u"InputA 数据 data: a multiple of 4 bytes for z85, got 3"},
        {"base16 odd",
         calcBaseN,
         {{Field::InputA, u"ABC"}, {Field::InputB, u"base16"}},
         u"InputA 数据 data: base16 pairs of characters, got 3 characters"},
        {"not ASCII",
         calcBaseN,
         {{Field::InputA, u"MZ，XW"}},
         u"InputA 数据 data: base32 characters, got '，' (character 3)"},
        {"encode hex",
         calcBaseN,
         {{Field::InputA, u"0g"}, {Field::InputC, u"1"}},
         u"InputA 数据 data: hex, got 'g' (character 2)"},
        {"encoding base64",
         calcBaseN,
         {{Field::InputB, u"base64"}},
         u"InputB 编码 encoding: base32 (RFC 4648 Base32), base32hex (RFC 4648 Base32, hex alphabet), base58 "
         u"(Base58, the Bitcoin alphabet), base58check (Base58Check), ascii85 (Ascii85), z85 (Z85) or base16 "
         u"(Base16), got 'base64'"},
        {"direction 3",
         calcBaseN,
         {{Field::InputC, u"3"}},
         u"InputC 方向 direction: 1 (encode) or 2 (decode), got '3'"},
        {"register too wide",
         calcBitFields,
         {{Field::InputA, u"0x100"}, {Field::InputB, u"A:0"}, {Field::InputC, u"8"}},
         u"InputA 寄存器值 register value: 0 to 0xff for 8 bits, got '0x100'"},
        {"width 65",
         calcBitFields,
         {{Field::InputA, u"1"}, {Field::InputB, u"A:0"}, {Field::InputC, u"65"}},
         u"InputC 位宽 width: 8 to 64, got 65"},
        {"bit past the width",
         calcBitFields,
         {{Field::InputA, u"1"}, {Field::InputB, u"A:9"}, {Field::InputC, u"8"}},
         u"InputB 位域 fields: bits 0 to 7 (the register has 8 bits), got 'A:9'"},
        {"value too wide",
         calcBitFields,
         {{Field::InputA, u"1"}, {Field::InputB, u"A:3-1=9"}, {Field::InputC, u"8"}},
         u"InputB 位域 fields: a value within the field's 3 bits, got 'A:3-1=9'"},
        {"name twice",
         calcBitFields,
         {{Field::InputA, u"1"}, {Field::InputB, u"A:1 A:2"}, {Field::InputC, u"8"}},
         u"InputB 位域 fields: each name once, got 'A:2'"},
        {"name with a digit first",
         calcBitFields,
         {{Field::InputA, u"1"}, {Field::InputB, u"1A:1"}, {Field::InputC, u"8"}},
         u"InputB 位域 fields: name:high-low or name:bit, as EN:0 MODE:2-1, =value to compose, got '1A:1'"},
        {"no fields",
         calcBitFields,
         {{Field::InputA, u"1"}, {Field::InputB, u" , "}, {Field::InputC, u"8"}},
         u"InputB 位域 fields: name:high-low or name:bit, as EN:0 MODE:2-1, =value to compose, got nothing"},
    };
    test::expectRefusals(base, cases);
}

// Long and malformed field lists and base-N texts: refused or read.
TEST(NumberItems, LongAndMalformedTexts)
{
    // Builds F0:0 to F64:0, 65 fields with different names, so that the limit of 64 is what
    // refuses them and not the rule against repeated names. Sharing bit 0 is no error.
    std::u16string many;
    for (int i = 0; i < 65; ++i) {
        many += u'F';  // appended: GCC 12 at -O3 warns falsely on u"F" + std::u16string
        many += u16(std::to_string(i));
        many += u":0 ";
    }
    Bench b;
    b.set(Field::InputA, u"1");
    b.set(Field::InputB, many);
    b.set(Field::InputC, u"8");
    EXPECT_TRUE(calcBitFields(b.wb) == Outcome::Failed);
    EXPECT_NE(u8(b.result()).find("at most 64 fields"), std::string::npos);
    const std::vector<std::uint8_t> noise = test::randomBytes(20000, 5);
    std::u16string text;
    // Maps each byte to 0x20 through 0x7f, so the text stays within ASCII and holds blanks,
    // digits, letters and punctuation in no valid order.
    for (std::uint8_t c : noise)
        text += static_cast<char16_t>(0x20 + c % 0x60);
    for (const char16_t* e : {u"base32", u"base32hex", u"base58", u"base58check", u"ascii85", u"z85", u"base16"}) {
        Bench n;
        n.set(Field::InputA, text);
        n.set(Field::InputB, e);
        n.set(Field::InputC, u"2");
        const Outcome o = calcBaseN(n.wb);
        // Which outcome comes back does not matter; the check is that the call returns with one of
        // these two on 20000 characters of noise instead of crashing.
        EXPECT_TRUE(o == Outcome::Failed || o == Outcome::Ok);
    }
    Bench f;
    f.set(Field::InputA, u"0");
    // The first 5000 characters of the same noise, now read as a field list at the full width of
    // 64.
    f.set(Field::InputB, text.substr(0, 5000));
    f.set(Field::InputC, u"64");
    const Outcome o = calcBitFields(f.wb);
    EXPECT_TRUE(o == Outcome::Failed || o == Outcome::Ok);
}

}  // namespace
}  // namespace korvex
