// "ASN.1解析": its lines for a certificate and a request OpenSSL makes, the
// same tree from every input form, and one line per malformed encoding.
#include <gtest/gtest.h>

#include "algo/asn1/der.h"
#include "algo/keys/der_input.h"
#include "algo/keys/signatures.h"
#include "items/keys/keys_examples.h"
#include "items/keys/keys_items.h"
#include "keys/keys_test_support.h"
#include "support/vector_file.h"

namespace korvex {
namespace {

using test::runTool;

// Drives the ASN.1 viewer item through a test bench and checks the text it leaves in the result
// box. Input goes into InputA as hex, base64, PEM or a path, calcAsn1View runs, and its outcome
// and text are compared. The item adds to the result box, so it is cleared first here, which lets
// one bench serve several runs. Small inputs are checked by whole lines, a large one by length and
// digest, and oversized ones by the line that stands for what was cut. Several tests need the
// openssl command and a scratch directory.
std::string view(test::Bench& b, const std::string& input, Outcome expected = Outcome::Ok)
{
    b.wb.clearResult();
    b.set(Field::InputA, test::u16(input));
    EXPECT_EQ(calcAsn1View(b.wb), expected) << test::u8(b.result());
    return test::u8(b.result());
}

// Result without its first line (which names the input form).
std::string tree(const std::string& result)
{
    // The result must hold at least one CRLF, since the cut is placed just after the first one.
    return result.substr(result.find("\r\n") + 2);
}

TEST(Asn1View, ExampleCertificateIsLabelled)
{
    test::Bench b;
    const std::string r = view(b, test::u8(kSm2ExampleCertificatePem));
    // Each entry is a run of neighbouring lines that must appear unbroken, and a leading CRLF pins
    // the start of a line. The offsets can be checked by hand: the outer SEQUENCE is 4 + 476 = 480
    // bytes. The BIT STRING at 405 has a 2-byte header and one byte for unused bits, so its nested
    // DER starts at 408, while the OCTET STRING at 387 has no such byte and its content starts at
    // 389.
    const char* const lines[] = {
        "DER 480 bytes from PEM, label CERTIFICATE\r\nX.509证书 certificate\r\n"
        "offset d=depth hl=header length l=length, U/A/C/P=universal/application/context/private tag\r\n"
        "     0 d=0  hl=4 l=  476 cons U16  SEQUENCE  -- 证书 Certificate\r\n",
        "\r\n     8 d=2  hl=2 l=    3 cons C0       [0]  -- 版本 version\r\n"
        "    10 d=3  hl=2 l=    1 prim U2         INTEGER: 02 (2 bits) = 2  -- v3\r\n",
        "    37 d=3  hl=2 l=    8 prim U6         OBJECT IDENTIFIER: 1.2.156.10197.1.501 SM2-with-SM3\r\n",
        "    88 d=5  hl=2 l=   18 prim U12            UTF8String: Korvex SM2 example\r\n",
        "   110 d=3  hl=2 l=   13 prim U23        UTCTime: 2026-12-15 20:04:05 UTC  -- 起始 notBefore\r\n",
        "   214 d=4  hl=2 l=    8 prim U6           OBJECT IDENTIFIER: 1.2.156.10197.1.301 sm2\r\n",
        "   384 d=5  hl=2 l=    1 prim U1             BOOLEAN: TRUE  -- 关键 critical\r\n"
        "   387 d=5  hl=2 l=    4 prim U4             OCTET STRING: 内含DER，展开如下  -- 扩展值 extnValue\r\n"
        "   389 d=6  hl=2 l=    2 prim U3               BIT STRING: unused 7, 80\r\n",
        "   405 d=1  hl=2 l=   73 prim U3     BIT STRING: 内含DER，展开如下  -- 签名值 signatureValue\r\n"
        "   408 d=2  hl=2 l=   70 cons U16      SEQUENCE\r\n"
        "   410 d=3  hl=2 l=   33 prim U2         INTEGER: "
        "00dde035e18330a86bc979d801dd16fd4504be56181f0a0b4b5505562540765313 (256 bits)\r\n",
    };
    // A missing line is reported with the whole result, so the difference can be read from the
    // test log.
    for (const char* line : lines)
        EXPECT_NE(r.find(line), std::string::npos) << line << "\n" << r;
}

TEST(Asn1View, EveryInputFormGivesTheSameTree)
{
    test::ScratchDir dir;
    // The key is new on each run, so the tree cannot be a fixed text. The hex form gives the
    // reference tree, and the other forms are compared with it.
    runTool("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out " + dir.file("k.pem"));
    // With -utf8 openssl reads the subject as UTF-8, which the UTF8String check below relies on.
    runTool("openssl req -new -key " + dir.file("k.pem") +
            " -subj '/CN=请求/O=Korvex' -utf8 -addext 'subjectAltName=DNS:a.example' -out " + dir.file("r.pem"));
    runTool("openssl req -in " + dir.file("r.pem") + " -outform DER -out " + dir.file("r.der"));
    const auto der = test::readBinaryFile(dir.file("r.der"));
    // Builds the aa:bb:cc notation, with a colon before each byte but the first.
    std::string colons;
    for (std::size_t i = 0; i < der.size(); ++i) {
        if (i != 0)
            colons += ':';
        colons += test::hexOf(&der[i], 1);
    }

    test::Bench b;
    const std::string reference = tree(view(b, test::hexOf(der)));
    EXPECT_NE(reference.find("PKCS#10证书请求 CSR\r\n"), std::string::npos);
    EXPECT_NE(reference.find("UTF8String: 请求\r\n"), std::string::npos) << reference;
    EXPECT_NE(reference.find("  -- 扩展 subjectAltName\r\n"), std::string::npos) << reference;
    // A DNS name in subjectAltName is implicitly tagged [2], so the encoding does not name a
    // string type and the viewer shows the tag number with the quoted text.
    EXPECT_NE(reference.find("[2]: \"a.example\"\r\n"), std::string::npos) << reference;
    EXPECT_NE(reference.find("  -- 公钥 subjectPublicKeyInfo\r\n"), std::string::npos);
    // The last two forms put a path in InputA, so the item has to open the file and tell DER from
    // PEM by its content.
    const std::pair<std::string, std::string> forms[] = {
        {"colons", colons},
        {"base64", runTool("openssl base64 -in " + dir.file("r.der"))},
        {"PEM", test::readTextFile(dir.file("r.pem"))},
        {"DER file", dir.file("r.der")},
        {"PEM file", dir.file("r.pem")},
    };
    // Only the first line may differ between the forms, because it names the form, so tree() drops
    // it before the comparison.
    for (const auto& [name, input] : forms)
        EXPECT_EQ(tree(view(b, input)), reference) << name;
}

TEST(Asn1View, MalformedDerGetsOneLineWithTheOffset)
{
    for (const auto& r : test::readVectorFile("asn1_malformed_der.txt")) {
        if (r.at("der").empty())
            continue;  // an empty field has a line of its own
        test::Bench b;
        // Text already in the box must survive, and the error must add exactly one line after it.
        // That is why this test sets the fields itself instead of calling view(), which clears the
        // box.
        b.set(Field::Result, u"before\r\n");
        b.set(Field::InputA, test::u16(r.at("der")));
        EXPECT_EQ(calcAsn1View(b.wb), Outcome::Failed);
        // Offset and fault text both come from the vector file, so a changed wording in the parser
        // has to be changed there too.
        EXPECT_EQ(test::u8(b.result()),
                  "before\r\nDER error at offset " + r.at("offset") + ": " + r.at("fault") + "\r\n")
            << r.where();
    }
}

TEST(Asn1View, InputsThatAreNoDer)
{
    test::ScratchDir dir;
    runTool("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out " + dir.file("k.pem"));
    // openssl ec writes the traditional PEM form, whose Proc-Type header marks the body as
    // encrypted. Such a body is ciphertext, so the item has to refuse it by the header instead of
    // parsing it.
    runTool("openssl ec -in " + dir.file("k.pem") + " -aes128 -passout pass:x -out " + dir.file("enc.pem") +
            " 2>/dev/null");
    // Blank input counts as nothing, just like an empty box. "30 0" has three hex digits, which
    // make no whole number of bytes, and the path must not exist on the machine that runs the
    // test.
    const std::pair<std::string, const char*> cases[] = {
        {"", "InputA DER: hex, base64, PEM or a file's path, got nothing\r\n"},
        {"   \r\n", "InputA DER: hex, base64, PEM or a file's path, got nothing\r\n"},
        {"30 0", "InputA DER: hex, base64, PEM or a file's path, got '30 0'\r\n"},
        {"/no/such/file.der", "InputA DER: hex, base64, PEM or a file's path, got '/no/such/file.der'\r\n"},
        {"-----BEGIN X-----\r\nMAA=\r\n-----END Y-----",
         "InputA DER: hex, base64, PEM or a file's path, got PEM (END label differs from BEGIN label)\r\n"},
        {test::readTextFile(dir.file("enc.pem")), "PEM is encrypted (Proc-Type: 4,ENCRYPTED), its body is not DER\r\n"},
    };
    for (const auto& [input, line] : cases) {
        test::Bench b;
        EXPECT_EQ(view(b, input, Outcome::Failed), line) << input;
    }
}

TEST(Asn1View, LongValuesAreCutAndControlCharactersHidden)
{
    test::Bench b;
    // Tag 04 with the long-form length 82 02 58, that is 0x0258 = 600 bytes, followed by 1200 hex
    // digits of content.
    std::string big = "04820258" + std::string(2 * 600, 'a');
    const std::string r = view(b, big);
    // 1024 digits are 512 bytes, the part of a long value that is printed before the dots. The
    // number in brackets is the full length, not the part left out.
    EXPECT_NE(r.find(std::string(1024, 'a') + "... (600 bytes)\r\n"), std::string::npos);
    // IA5String "a\r\nb": one line still.
    EXPECT_NE(view(b, "1604610d0a62").find("IA5String: a..b\r\n"), std::string::npos);
}

// One element of every kind the tree writer prints a value for, as DER hex.
// Each is a case of its own in the lines below: a negative and a 9-byte
// INTEGER, times in and out of DER form, each string type (with characters
// beyond ASCII, outside the BMP, control characters and bytes its type does
// not allow), implicitly tagged text and bytes, unknown and high tag
// numbers, a cut-off long value, DER inside BIT and OCTET STRINGs, and
// nesting past depth 9.
const char* const kEveryValueKind[] = {"020180",
                                       "0209010203040506070809",
                                       "0a0105",
                                       "0500",
                                       "010100",
                                       "06032a0304",
                                       "06082a8648ce3d030107",
                                       "181132303236313231353139343833312e355a",
                                       "170b323631323135313934385a",
                                       "13094b6f72766578205465",
                                       "16076d61696c406578",
                                       "1a03616263",
                                       "120431323334",
                                       "1404e9411b42",
                                       "1e064e916587004b",
                                       "1c08000000410001f600",
                                       "0c0a4b6f72f09f9880c3a90a",
                                       "0c03c328a1",
                                       "8209612e6578616d706c65",
                                       "80020102",
                                       "8100",
                                       "6103020100",
                                       "c1020a0b",
                                       "9f1f0107",
                                       "09020300",
                                       "040100",
                                       "0400",
                                       "0303000102",
                                       "03020780",
                                       "0406300402020101",
                                       "030600300302010a",
                                       "3106020101020102",
                                       "30183016301430123010300e300c300a30083006300430020500"};

std::vector<std::uint8_t> fromHex(const std::string& hex)
{
    // A failed parse marks the test as failed but does not stop it, as the function returns a
    // value. The hex in question is added to the message.
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(keys::parseLooseHex(test::u16(hex), out)) << hex;
    return out;
}

// The printed tree of a large input is pinned by its length and SHA-256, so
// work on the speed of the writer cannot change one byte of it.
TEST(Asn1View, LargeChainLikeDerPrintsTheSameBytes)
{
    keys::DerInput cert;
    std::string error;
    ASSERT_TRUE(keys::readDerInput(kSm2ExampleCertificatePem, cert, error, "InputA")) << error;
    std::vector<std::uint8_t> piece = cert.der;
    for (const char* hex : kEveryValueKind) {
        const std::vector<std::uint8_t> v = fromHex(hex);
        piece.insert(piece.end(), v.begin(), v.end());
    }
    // 600 bytes are more than the 512 that are printed, so each copy also takes the path that cuts
    // a long value.
    const std::vector<std::uint8_t> longOctets = asn1::derOctetString(std::vector<std::uint8_t>(600, 0x5a));
    piece.insert(piece.end(), longOctets.begin(), longOctets.end());
    std::vector<std::uint8_t> body;
    // The size is tested before a whole piece is added, so the body ends on a piece boundary and
    // may pass 1000000 bytes. Cutting it at an exact size would break the last element.
    while (body.size() < 1000000)
        body.insert(body.end(), piece.begin(), piece.end());
    // One outer SEQUENCE turns the row of separate elements into a single DER value.
    const std::vector<std::uint8_t> der = asn1::derTlv(0x30, body);

    test::ScratchDir dir;
    test::writeBinaryFile(dir.file("chain.der"), der);
    test::Bench b;
    const std::string r = view(b, dir.file("chain.der"));
    const std::string head = "DER " + std::to_string(der.size()) + " bytes from file\r\n";
    // A failure prints only the first 200 characters, because the whole result runs to several
    // megabytes.
    ASSERT_EQ(r.compare(0, head.size(), head), 0) << r.substr(0, 200);
    // Two values readable by eye, to help when the digest differs. In the OID the first byte 0x2a
    // is 42 = 1*40 + 2, giving 1.2, and the rest add 3 and 4. In the UniversalString the four-byte
    // unit 0001f600 becomes the UTF-8 bytes f0 9f 98 80.
    for (const std::string& line :
         {std::string("OBJECT IDENTIFIER: 1.2.3.4\r\n"), std::string("UniversalString: A\xf0\x9f\x98\x80\r\n")})
        EXPECT_NE(r.find(line), std::string::npos) << line;
    const std::string tail = tree(r);
    std::uint8_t digest[32];
    keys::sha256(std::span(reinterpret_cast<const std::uint8_t*>(tail.data()), tail.size()), digest);
    // A different size means text was added or lost; the same size with another digest means
    // characters changed in place. A wanted change to the output, to the example certificate or to
    // kEveryValueKind needs both values taken anew.
    EXPECT_EQ(tail.size(), 6821528u);
    EXPECT_EQ(test::hexOf(digest, 32), "be3cdd9f3003b942fa6018b10d1ffb18acf1751c01b002f7087f48080fe14718");
}

// 16 MiB of empty SEQUENCEs: the first elements as a tree, then one line
// for the rest, instead of gigabytes of tree and text. An OID of 128 KB is
// shown as its bytes with its length, not as 131071 arcs of text.
TEST(Asn1View, ElementFloodAndHugeOidAreCut)
{
    test::ScratchDir dir;
    std::vector<std::uint8_t> flood;
    // Each round adds one two-byte element, 8388600 in all. Stopping 16 bytes short leaves room
    // for the outer header, 5 bytes here, so the file stays below 16 MiB.
    for (std::size_t i = 0; i < (16u << 20) - 16; i += 2) {
        flood.push_back(0x30);
        flood.push_back(0x00);
    }
    const std::vector<std::uint8_t> der = asn1::derTlv(0x30, flood);
    test::writeBinaryFile(dir.file("flood.der"), der);
    test::Bench b;
    const std::string r = view(b, dir.file("flood.der"));
    // The outer SEQUENCE counts as an element too, hence the + 1: 8388601 elements minus the ones
    // that are kept.
    const std::size_t more = flood.size() / 2 + 1 - asn1::kMaxDerKeptElements;
    const std::string last = "... " + std::to_string(more) + " more elements not shown (the first " +
                             std::to_string(asn1::kMaxDerKeptElements) + " are)\r\n";
    // Without this check a short result would make the subtraction below wrap around, and substr
    // would throw.
    ASSERT_GT(r.size(), last.size());
    EXPECT_EQ(r.substr(r.size() - last.size()), last);
    EXPECT_LT(r.size(), 40u << 20);

    std::vector<std::uint8_t> arcs(128 * 1024, 0x01);
    // 0x2a holds the first two arcs, 1.2. Every following 0x01 has its top bit clear and so is an
    // arc of its own.
    arcs[0] = 0x2a;
    test::writeBinaryFile(dir.file("oid.der"), asn1::derTlv(0x06, arcs));
    const std::string oid = tree(view(b, dir.file("oid.der")));
    // 2a and 511 times 01 are 512 bytes, the same cut as for a long OCTET STRING. The substring
    // runs to the end of the result, so nothing may follow the length.
    EXPECT_EQ(
        oid.substr(oid.find("OBJECT IDENTIFIER")), "OBJECT IDENTIFIER: 2a" +
                                                       [] {
                                                           std::string ones;
                                                           for (int i = 0; i < 511; ++i)
                                                               ones += "01";
                                                           return ones;
                                                       }() +
                                                       "... (131072 bytes)\r\n")
        << oid.substr(0, 300);
}

TEST(Asn1View, EmptyFileIsRefused)
{
    test::ScratchDir dir;
    test::writeBinaryFile(dir.file("empty.der"), {});
    test::Bench b;
    // An empty file has a message of its own, unlike an empty InputA, which is reported as "got
    // nothing".
    EXPECT_EQ(view(b, dir.file("empty.der"), Outcome::Failed), "file is empty: " + dir.file("empty.der") + "\r\n");
}

}  // namespace
}  // namespace korvex
