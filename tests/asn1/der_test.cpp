// The DER parser against `openssl asn1parse` on keys, certificates, requests
// and signatures OpenSSL makes at test time; malformed encodings from a
// fixture file, each with its line and offset; truncated and mutated inputs.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <sstream>

#include "algo/asn1/der.h"
#include "algo/asn1/oid_names.h"
#include "support/openssl_command.h"
#include "support/test_support.h"
#include "support/vector_file.h"

namespace korvex::asn1 {
namespace {

using test::runTool;

// What asn1parse prints per element: offset, depth, header length, length,
// constructed.
struct Row {
    // length counts the contents alone, so an element ends at offset + header + length. For 30 03
    // 02 01 01 the SEQUENCE is offset 0, header 2, length 3, and the INTEGER is offset 2, depth 1.
    std::size_t offset, depth, header, length;
    bool constructed;
    // Lets a test compare two whole listings with a single EXPECT_EQ.
    bool operator==(const Row&) const = default;
};

// Found by GoogleTest when a comparison fails, so both listings print in a form close to
// asn1parse's own lines.
std::ostream& operator<<(std::ostream& os, const Row& r)
{
    return os << r.offset << ":d=" << r.depth << " hl=" << r.header << " l=" << r.length
              << (r.constructed ? " cons" : " prim");
}

// Lines that do not match the pattern are skipped, so output without any element lines gives an
// empty list. That can't equal our rows, which hold at least the root.
std::vector<Row> asn1parseRows(const std::string& output)
{
    // A line such as "4:d=1  hl=2 l=   1 prim: INTEGER" gives {4, 1, 2, 1, false}. The spaces
    // after "l=" are padding and vary in number.
    static const std::regex line(R"(^\s*(\d+):d=(\d+)\s+hl=(\d+)\s+l=\s*(\d+)\s+(cons|prim):)");
    std::vector<Row> rows;
    std::istringstream in(output);
    std::string s;
    std::smatch m;
    while (std::getline(in, s))
        if (std::regex_search(s, m, line))
            rows.push_back({std::stoul(m[1]), std::stoul(m[2]), std::stoul(m[3]), std::stoul(m[4]), m[5] == "cons"});
    return rows;
}

// Pre-order, as asn1parse lists them, leaving out what was opened inside
// strings (asn1parse shows those as bytes); `base` and `depth0` shift an
// opened subtree to the offsets -strparse gives it.
void ourRows(const Node& n, std::vector<Row>& rows, std::size_t base = 0, int depth0 = 0)
{
    // The offset is unsigned, so base must not be greater than n.offset. Passing the subtree's own
    // root offset and depth makes that root 0 at depth 0.
    rows.push_back(
        {n.offset - base, static_cast<std::size_t>(n.depth - depth0), n.headerLength, n.length, n.constructed});
    for (const Node& c : n.children)
        ourRows(c, rows, base, depth0);
}

// Gathers the strings that hold opened DER at any depth, also those inside other opened strings.
// The pointers lead into the tree, so the root must outlive the list and stay unchanged.
void collectOpened(const Node& n, std::vector<const Node*>& strings)
{
    if (!n.encapsulated.empty())
        strings.push_back(&n);
    for (const Node& c : n.children)
        collectOpened(c, strings);
    for (const Node& c : n.encapsulated)
        collectOpened(c, strings);
}

// Every node inside the buffer, children tiling their parent exactly.
void expectWellFormed(const Node& n, std::size_t size)
{
    // A fatal failure leaves only this call; the caller goes on with the next child.
    ASSERT_LE(n.end(), size);
    // Runs along the contents as the place where the next child has to start. For 30 05 02 01 01
    // 05 00 it goes 2, 5, 7, and 7 is the parent's end.
    std::size_t at = n.valueOffset();
    for (const Node& c : n.children) {
        EXPECT_EQ(c.offset, at);
        EXPECT_EQ(c.depth, n.depth + 1);
        expectWellFormed(c, size);
        at = c.end();
    }
    // A primitive element has no children, so `at` would still be at the start of its contents. An
    // empty constructed one passes, as its contents start where it ends.
    if (n.constructed) {
        EXPECT_EQ(at, n.end());
    }
    for (const Node& c : n.encapsulated) {
        // Only the ends are compared, since the start differs: in a BIT STRING the inner DER comes
        // after the byte that counts unused bits.
        EXPECT_EQ(c.end(), n.end());
        expectWellFormed(c, size);
    }
}

// Keys, certificates, a request and signatures, made once by `openssl`.
class OpensslSamples : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new test::ScratchDir;
        ASSERT_TRUE(dir_->ok());
        const auto f = [](const char* name) { return dir_->file(name); };
        const std::string q = " 2>/dev/null";
        // The keys and the message have to exist before the loop below, because its commands read
        // them.
        runTool("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out " + f("rsa.pem") + q);
        runTool("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out " + f("ec.pem") + q);
        runTool("openssl genpkey -algorithm SM2 -out " + f("sm2.pem") + q);
        runTool("openssl genpkey -algorithm ED25519 -out " + f("ed.pem") + q);
        test::writeTextFile(f("msg"), "firmware image v1.2\n");
        // These commands name no output file; the loop adds "-out" with a numbered path to each.
        const std::vector<std::pair<std::string, std::string>> made = {
            {"RSA PKCS#8", "openssl pkcs8 -topk8 -nocrypt -in " + f("rsa.pem") + " -outform DER"},
            {"RSA PKCS#1", "openssl pkey -in " + f("rsa.pem") + " -traditional -outform DER"},
            {"RSA SPKI", "openssl pkey -in " + f("rsa.pem") + " -pubout -outform DER"},
            {"P-256 PKCS#8", "openssl pkcs8 -topk8 -nocrypt -in " + f("ec.pem") + " -outform DER"},
            {"P-256 SEC1", "openssl pkey -in " + f("ec.pem") + " -traditional -outform DER"},
            {"P-256 SPKI", "openssl pkey -in " + f("ec.pem") + " -pubout -outform DER"},
            {"SM2 PKCS#8", "openssl pkcs8 -topk8 -nocrypt -in " + f("sm2.pem") + " -outform DER"},
            {"SM2 SPKI", "openssl pkey -in " + f("sm2.pem") + " -pubout -outform DER"},
            {"Ed25519 PKCS#8", "openssl pkcs8 -topk8 -nocrypt -in " + f("ed.pem") + " -outform DER"},
            {"Ed25519 SPKI", "openssl pkey -in " + f("ed.pem") + " -pubout -outform DER"},
            {"RSA certificate",
             "openssl req -x509 -key " + f("rsa.pem") +
                 " -sha256 -days 30 -subj '/C=CN/ST=Zhejiang/O=Korvex/CN=Boot CA' -addext "
                 "'subjectAltName=DNS:boot.example.org,IP:192.0.2.1' -addext 'keyUsage=critical,keyCertSign' "
                 "-addext 'extendedKeyUsage=codeSigning' -outform DER"},
            {"P-256 certificate", "openssl req -x509 -key " + f("ec.pem") +
                                      " -sha256 -days 3650 -subj '/CN=device 0001/O=Korvex' -outform DER"},
            {"SM2 certificate", "openssl req -x509 -key " + f("sm2.pem") +
                                    " -sm3 -sigopt distid:1234567812345678 -days 30 -subj '/CN=SM2 signer/C=CN' "
                                    "-outform DER"},
            {"P-256 request", "openssl req -new -key " + f("ec.pem") +
                                  " -sha256 -subj '/CN=req/O=Korvex' -addext 'subjectAltName=DNS:a.example' "
                                  "-outform DER"},
            {"ECDSA signature",
             "openssl pkeyutl -sign -inkey " + f("ec.pem") + " -rawin -digest sha256 -in " + f("msg")},
            {"SM2 signature", "openssl pkeyutl -sign -inkey " + f("sm2.pem") + " -rawin -digest sm3 -in " + f("msg")},
        };
        int k = 0;
        for (const auto& [name, command] : made) {
            const std::string path = f(("sample" + std::to_string(k++) + ".der").c_str());
            runTool(command + " -out " + path + q);
            // The path is kept next to the bytes so that asn1parse can be run on the very file the
            // parser's input came from.
            samples_->push_back({name, path, test::readBinaryFile(path)});
        }
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
        // The vector is emptied but kept, so a repeated run of the suite starts from no samples.
        samples_->clear();
    }

    struct Sample {
        std::string name, path;
        std::vector<std::uint8_t> der;
    };
    static inline test::ScratchDir* dir_ = nullptr;
    // Shared by the tests of this suite, which must only read the samples; the mutation test works
    // on a copy.
    static inline std::vector<Sample>* samples_ = new std::vector<Sample>;
};

TEST_F(OpensslSamples, OffsetsAndLengthsAgreeWithAsn1parse)
{
    // One sample for each entry of the command table, so adding or removing a command means
    // changing this number.
    ASSERT_EQ(samples_->size(), 16u);
    for (const Sample& s : *samples_) {
        SCOPED_TRACE(s.name);
        ASSERT_FALSE(s.der.empty());
        Node root;
        DerError error;
        ASSERT_TRUE(parseDer(s.der, root, error)) << derFaultText(error.fault) << " at " << error.offset;
        // Checks the tree against itself first; the comparison with asn1parse below then needs
        // only the rows.
        expectWellFormed(root, s.der.size());
        std::vector<Row> ours;
        ourRows(root, ours);
        // Both listings are in pre-order, so they can be compared without sorting.
        EXPECT_EQ(ours, asn1parseRows(runTool("openssl asn1parse -inform DER -in " + s.path)));

        // What was opened inside BIT and OCTET STRINGs, against -strparse.
        std::vector<const Node*> opened;
        collectOpened(root, opened);
        for (const Node* string : opened) {
            // front() is valid here because collectOpened takes only nodes whose encapsulated list
            // is not empty.
            const Node& inner = string->encapsulated.front();
            std::vector<Row> sub;
            ourRows(inner, sub, inner.offset, inner.depth);
            // -strparse wants the offset of the string's own header in the whole file, which is
            // what Node keeps even for strings deep in the tree. Its listing starts again at
            // offset 0 and depth 0, hence the shift passed to ourRows.
            EXPECT_EQ(sub, asn1parseRows(runTool("openssl asn1parse -inform DER -in " + s.path + " -strparse " +
                                                 std::to_string(string->offset))))
                << "string at " << string->offset;
        }
    }
}

TEST_F(OpensslSamples, KeysAndCertificatesOpenTheirInnerDer)
{
    // The private key inside PKCS#8, the RSA public key inside SPKI and the
    // extension values of a certificate are DER inside strings.
    const std::map<std::string, std::size_t> atLeast = {
        {"RSA PKCS#8", 1}, {"RSA SPKI", 1}, {"P-256 PKCS#8", 1}, {"RSA certificate", 5}, {"P-256 SPKI", 0}};
    for (const Sample& s : *samples_) {
        // Samples without an entry in the table are passed over.
        const auto it = atLeast.find(s.name);
        if (it == atLeast.end())
            continue;
        Node root;
        DerError error;
        ASSERT_TRUE(parseDer(s.der, root, error));
        std::vector<const Node*> opened;
        collectOpened(root, opened);
        EXPECT_GE(opened.size(), it->second) << s.name;
        // At least 0 would hold for anything, so zero is checked as exactly none. An uncompressed
        // point starts with 04 and not with the 30 of a SEQUENCE, so it is left as bytes.
        if (it->second == 0) {
            EXPECT_TRUE(opened.empty()) << s.name << ": an EC point is no DER";
        }
    }
}

TEST_F(OpensslSamples, EveryTruncationIsAFaultNeverACrash)
{
    for (const Sample& s : *samples_) {
        SCOPED_TRACE(s.name);
        // Stops one short of the full size, which is the one length that parses.
        for (std::size_t n = 0; n < s.der.size(); ++n) {
            Node root;
            DerError error;
            ASSERT_FALSE(parseDer(std::span(s.der.data(), n), root, error)) << n;
            // The outermost element spans the whole sample. With no bytes the fault is Empty, a
            // cut within its header is TruncatedHeader, and any later cut leaves its length longer
            // than the data.
            EXPECT_TRUE(error.fault == DerFault::Empty || error.fault == DerFault::TruncatedHeader ||
                        error.fault == DerFault::LengthBeyondData)
                << n << ": " << derFaultText(error.fault);
            // The offset must point at a byte that is there; max() allows offset 0 for the empty
            // input.
            EXPECT_LT(error.offset, std::max<std::size_t>(n, 1));
        }
    }
}

TEST_F(OpensslSamples, MutatedBytesGiveATreeInsideTheDataOrAFault)
{
    for (const Sample& s : *samples_) {
        SCOPED_TRACE(s.name);
        std::vector<std::uint8_t> m = s.der;
        for (std::size_t i = 0; i < m.size(); ++i) {
            const std::uint8_t keep = m[i];
            // As a length byte, 80 is the indefinite form, which DER forbids, and ff is reserved.
            // In a tag byte, flipping 20 swaps primitive and constructed, so 30 becomes 10. Adding
            // 1 to ff wraps to 00.
            for (const std::uint8_t v : {std::uint8_t{0x00}, std::uint8_t{0x80}, std::uint8_t{0xff},
                                         std::uint8_t(keep ^ 0x20), std::uint8_t(keep + 1)}) {
                m[i] = v;
                Node root;
                DerError error;
                // Either outcome is accepted, since many changes only alter contents. What must
                // hold is that no node and no fault offset lies outside the data.
                if (parseDer(m, root, error))
                    expectWellFormed(root, m.size());
                else
                    EXPECT_LT(error.offset, m.size());
            }
            // Put back before moving on, so each input differs from the sample in at most one
            // byte.
            m[i] = keep;
        }
    }
}

TEST(Der, MalformedFixturesGiveTheirLineAndOffset)
{
    // The fixture names the fault by the text derFaultText gives, so rewording a fault means
    // changing the fixture as well.
    for (const auto& r : test::readVectorFile("asn1_malformed_der.txt")) {
        SCOPED_TRACE(r.where() + " " + r.at("name"));
        const auto der = test::bytesFromHex(r.at("der"));
        Node root;
        DerError error;
        ASSERT_FALSE(parseDer(der, root, error));
        EXPECT_EQ(derFaultText(error.fault), r.at("fault"));
        EXPECT_EQ(error.offset, std::stoul(r.at("offset")));
    }
}

// n SEQUENCEs one inside the other; the offset of the one at depth `at`.
std::vector<std::uint8_t> nested(int n, int at, std::size_t& offsetAt)
{
    std::vector<std::uint8_t> der;
    std::vector<std::size_t> headers;
    // Builds from the inside out: each round wraps all bytes so far in one more SEQUENCE and notes
    // how many header bytes that added. The innermost header is therefore headers[0] and the
    // outermost headers[n - 1].
    for (int i = 0; i < n; ++i) {
        const std::size_t inner = der.size();
        der = derTlv(0x30, der);
        headers.push_back(der.size() - inner);
    }
    offsetAt = 0;
    // Adds up the headers outside the wanted element, outermost first. With n = 3 and at = 2 that
    // is 2 + 2 = 4. It can't be taken as 2 * at, because a header grows past two bytes once its
    // contents exceed 127.
    for (int d = 0; d < at; ++d)
        offsetAt += headers[static_cast<std::size_t>(n - 1 - d)];
    return der;
}

TEST(Der, NestingBeyondTheLimitIsReportedWhereItGoesTooDeep)
{
    std::size_t offset = 0;
    // The outermost element is at depth 0, so kMaxDerDepth + 1 levels put the innermost exactly at
    // the limit, which is still allowed.
    const auto ok = nested(kMaxDerDepth + 1, 0, offset);
    Node root;
    DerError error;
    EXPECT_TRUE(parseDer(ok, root, error)) << derFaultText(error.fault);

    // One level more; the fault has to point at the first element past the limit, not at the start
    // of the data.
    const auto deep = nested(kMaxDerDepth + 2, kMaxDerDepth + 1, offset);
    ASSERT_FALSE(parseDer(deep, root, error));
    EXPECT_EQ(error.fault, DerFault::TooDeep);
    EXPECT_EQ(error.offset, offset);

    // A million levels: refused at the limit, no stack exhausted.
    std::vector<std::uint8_t> flood(2'000'000);
    // Every pair is a SEQUENCE of indefinite length, so the first element is already refused.
    for (std::size_t i = 0; i < flood.size(); i += 2) {
        flood[i] = 0x30;
        flood[i + 1] = 0x80;
    }
    ASSERT_FALSE(parseDer(flood, root, error));
    EXPECT_EQ(error.fault, DerFault::IndefiniteLength);
    // Now every SEQUENCE claims 127 bytes. The first ends at 129, while the second starts at 2 and
    // would end at 131, past its parent, so this is refused at the second level.
    for (std::size_t i = 1; i < flood.size(); i += 2)
        flood[i] = 0x7f;
    ASSERT_FALSE(parseDer(flood, root, error));
    EXPECT_EQ(error.fault, DerFault::LengthBeyondData);
}

TEST(Der, SizeAndDepthLimitsAreTheCallers)
{
    const auto der = test::bytesFromHex("300630040202 0100");
    Node root;
    DerError error;
    ASSERT_TRUE(parseDer(der, root, error));
    // The encoding is 8 bytes long, one more than allowed here.
    EXPECT_FALSE(parseDer(der, root, error, {.maxSize = 7}));
    EXPECT_EQ(error.fault, DerFault::TooLarge);
    // The INTEGER is at depth 2, below the two SEQUENCEs, and starts at byte 4.
    EXPECT_FALSE(parseDer(der, root, error, {.maxDepth = 1}));
    EXPECT_EQ(error.fault, DerFault::TooDeep);
    EXPECT_EQ(error.offset, 4u);
    // All zero bytes, yet the fault is TooLarge: the size is judged ahead of the contents.
    std::vector<std::uint8_t> big(kMaxDerSize + 1);
    EXPECT_FALSE(parseDer(big, root, error));
    EXPECT_EQ(error.fault, DerFault::TooLarge);
}

TEST(Der, StringsOpenOnlyWhenAWholeSequenceFillsThem)
{
    struct Case {
        const char* name;
        const char* der;
        bool opened;
    };
    // In the first case the string's 5 bytes are exactly the SEQUENCE's 2 header and 3 contents
    // bytes, so it opens. A spare byte after the SEQUENCE, an unused bit, or an inner INTEGER that
    // claims 2 bytes and has 1 each keep the string closed.
    const Case cases[] = {
        {"OCTET STRING holding a SEQUENCE", "0405 3003 020101", true},
        {"BIT STRING holding a SEQUENCE", "0306 00 3003 020101", true},
        {"BIT STRING with unused bits", "0306 01 3003 020102", false},
        {"SEQUENCE shorter than the string", "0406 3003 020101 00", false},
        {"an INTEGER is left as bytes", "0403 020101", false},
        {"broken DER inside stays bytes", "0405 3003 020201", false},
    };
    for (const Case& c : cases) {
        Node root;
        DerError error;
        // The outer parse succeeds in each case: contents that can't be opened are no fault, they
        // only stay bytes.
        ASSERT_TRUE(parseDer(test::bytesFromHex(c.der), root, error)) << c.name;
        EXPECT_EQ(!root.encapsulated.empty(), c.opened) << c.name;
    }
    Node root;
    DerError error;
    // Takes the first case again, which would open by default, to show that the option alone keeps
    // it closed.
    ASSERT_TRUE(parseDer(test::bytesFromHex("0405 3003 020101"), root, error, {.openEncapsulated = false}));
    EXPECT_TRUE(root.encapsulated.empty());
}

TEST(Der, TagNamesOfEveryClass)
{
    // The elements are empty, as the name comes from the tag alone. In df 21 the low five bits of
    // df are all set, so the number follows in the next byte, 21 hex = 33. Universal 15 has no
    // name and falls back to its number.
    const std::pair<const char*, const char*> cases[] = {
        {"3000", "SEQUENCE"},
        {"0400", "OCTET STRING"},
        {"a000", "[0]"},
        {"8100", "[1]"},
        {"6000", "[APPLICATION 0]"},
        {"df2100", "[PRIVATE 33]"},
        {"1f2100", "[UNIVERSAL 33]"},
        {"1e00", "BMPString"},
        {"0f00", "[UNIVERSAL 15]"},
    };
    for (const auto& [hex, name] : cases) {
        Node root;
        DerError error;
        ASSERT_TRUE(parseDer(test::bytesFromHex(hex), root, error)) << hex;
        EXPECT_EQ(tagName(root), name);
    }
}

TEST(Der, ObjectIdentifiersAgreeWithOpenssl)
{
    // Large arcs (a UUID under 2.25), arcs of 2 above 39, the SM and PKIX arcs.
    const char* const oids[] = {
        "1.2.840.10045.2.1",
        "1.2.156.10197.1.301",
        "1.2.156.10197.1.501",
        "1.3.101.112",
        "2.5.29.19",
        "2.999.3",
        "0.39",
        "1.39",
        "2.25.329800735698586629295641978511506172918",
        "1.2.840.113549.1.1.11",
    };
    test::ScratchDir dir;
    for (const char* dotted : oids) {
        const std::string path = dir.file("oid.der");
        runTool(std::string("openssl asn1parse -genstr OID:") + dotted + " -out " + path + " >/dev/null");
        const auto expected = test::readBinaryFile(path);
        // openssl writes the whole element, so derOid has to give tag and length too, not just the
        // arcs.
        EXPECT_EQ(derOid(dotted), expected) << dotted;
        Node root;
        DerError error;
        ASSERT_TRUE(parseDer(expected, root, error)) << dotted;
        // oidToText takes the contents only, so contents() strips the header first.
        EXPECT_EQ(oidToText(contents(expected, root)), dotted);
    }
    // Text that has no single valid encoding gives an empty result. The first two arcs share one
    // value, 40 * first + second, so 1.40 would be 80, which reads back as 2.0. The others have a
    // first arc above 2, an empty arc, a leading zero and a lone arc.
    EXPECT_TRUE(oidFromText("3.1").empty());
    EXPECT_TRUE(oidFromText("1.40").empty());
    EXPECT_TRUE(oidFromText("1.2.").empty());
    EXPECT_TRUE(oidFromText("1.02").empty());
    EXPECT_TRUE(oidFromText("1").empty());
}

TEST(Der, OidNamesOfTheChineseAndPkixArcs)
{
    // Names are compared exactly, upper and lower case included, and an OID that is not in the
    // table gives an empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"1.2.156.10197.1.301", "sm2"},
        {"1.2.156.10197.1.401", "sm3"},
        {"1.2.156.10197.1.501", "SM2-with-SM3"},
        {"1.2.156.10197.1.104.2", "sm4-cbc"},
        {"1.2.840.10045.3.1.7", "prime256v1"},
        {"1.3.132.0.34", "secp384r1"},
        {"1.3.101.112", "Ed25519"},
        {"1.2.840.113549.1.1.10", "RSASSA-PSS"},
        {"2.5.29.17", "subjectAltName"},
        {"1.3.6.1.5.5.7.3.3", "codeSigning"},
        {"1.2.840.113549.1.9.14", "extensionRequest"},
        {"1.2.3.4", ""},
    };
    for (const auto& [dotted, name] : cases)
        EXPECT_EQ(oidName(dotted), name) << dotted;
}

TEST(Der, TimesInTheirDerForm)
{
    // UTCTime has two year digits: 50 to 99 mean 19xx and 00 to 49 mean 20xx, so the cases sit on
    // both sides of that border. An empty expected text means that the form is refused.
    const std::tuple<std::uint32_t, const char*, const char*> cases[] = {
        {tag::UtcTime, "261215195048Z", "2026-12-15 19:50:48 UTC"},
        {tag::UtcTime, "500101000000Z", "1950-01-01 00:00:00 UTC"},
        {tag::UtcTime, "491231235959Z", "2049-12-31 23:59:59 UTC"},
        {tag::GeneralizedTime, "20501231235959Z", "2050-12-31 23:59:59 UTC"},
        {tag::GeneralizedTime, "20260101000000.25Z", "2026-01-01 00:00:00.25 UTC"},
        {tag::GeneralizedTime, "20260101000000.20Z", ""},  // trailing zero in the fraction
        {tag::UtcTime, "2612151950Z", ""},                 // no seconds
        {tag::UtcTime, "261215195048+0800", ""},           // not Z
        {tag::UtcTime, "261315195048Z", ""},               // month 13
    };
    for (const auto& [t, text, expected] : cases) {
        const std::string_view s(text);
        // The view's size leaves out the terminating zero, which would otherwise count as a byte
        // of the time.
        EXPECT_EQ(derTimeText(t, std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size())), expected)
            << text;
    }
}

TEST(Der, WritersMakeWhatTheParserReads)
{
    // No magnitude bytes at all still make a valid INTEGER 0, which needs one contents byte.
    const auto zero = derUnsignedInteger({});
    EXPECT_EQ(test::hexOf(zero), "020100");
    // Both leading zeros are dropped, then one is put back because 80 has its top bit set and
    // would read as negative: 00 80 01, three bytes.
    const std::uint8_t high[] = {0x00, 0x00, 0x80, 0x01};
    EXPECT_EQ(test::hexOf(derUnsignedInteger(high)), "0203008001");
    EXPECT_EQ(test::hexOf(derSmallInteger(65537)), "0203010001");
    std::vector<std::uint8_t> long300(300, 0x5a);
    const auto os = derOctetString(long300);
    // 300 is 012c in hex and too long for the one-byte form, so 82 announces two length bytes and
    // the header takes 4 bytes.
    EXPECT_EQ(test::hexOf(os.data(), 4), "0482012c");
    const auto seq = derSequence({derSmallInteger(1), derExplicit(0, derNull()), derBitString(long300)});
    Node root;
    DerError error;
    ASSERT_TRUE(parseDer(seq, root, error)) << derFaultText(error.fault);
    ASSERT_EQ(root.children.size(), 3u);
    EXPECT_TRUE(root.children[1].isContext(0));
    // One more than the 300 bytes given: a BIT STRING's contents begin with the count of unused
    // bits.
    EXPECT_EQ(root.children[2].length, 301u);
    std::vector<std::uint8_t> mag;
    EXPECT_TRUE(integerMagnitude(contents(seq, root.children[0]), mag));
    EXPECT_EQ(test::hexOf(mag), "01");
    // ff is -1 in two's complement, and a negative INTEGER has no magnitude to give.
    EXPECT_FALSE(integerMagnitude(test::bytesFromHex("ff"), mag));
}

// Beyond maxElements the data is still checked and counted but not kept
// (the first elements in the order they start); or, asked for, refused.
TEST(Der, ElementsBeyondTheLimitAreCountedNotKept)
{
    // SEQUENCE { SEQUENCE { INTEGER 1, OCTET STRING { SEQUENCE { NULL } } }, NULL }
    const auto der = test::bytesFromHex("300d 3009 020101 0404 30020500 0500");
    Node root;
    DerError error;
    DerCount count;
    ASSERT_TRUE(parseDer(der, root, error, {}, &count));
    // Seven counts the SEQUENCE and the NULL inside the OCTET STRING as well.
    EXPECT_EQ(count.elements, 7u);
    EXPECT_EQ(count.kept, 7u);
    // In starting order the first three are the outer SEQUENCE, the inner one and the INTEGER. The
    // OCTET STRING and the last NULL are counted but left out of the tree, so each SEQUENCE has
    // one child.
    ASSERT_TRUE(parseDer(der, root, error, {.maxElements = 3}, &count));
    EXPECT_EQ(count.elements, 7u);
    EXPECT_EQ(count.kept, 3u);
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].children.size(), 1u);
    // A fault after the kept elements is still found.
    auto bad = der;
    // Byte 13 is the tag of the last NULL, the seventh element. As 01 00 it is a BOOLEAN of length
    // 0, a fault well beyond the three elements kept.
    bad[13] = 0x01;  // BOOLEAN without contents
    EXPECT_FALSE(parseDer(bad, root, error, {.maxElements = 3}));
    EXPECT_EQ(error.fault, DerFault::BadBoolean);
    EXPECT_EQ(error.offset, 13u);
    // Six elements fit and the seventh is refused, so the offset is that of the last NULL again.
    EXPECT_FALSE(parseDer(der, root, error, {.maxElements = 6, .refuseBeyondMaxElements = true}));
    EXPECT_EQ(error.fault, DerFault::TooManyElements);
    EXPECT_EQ(error.offset, 13u);
}

// OIDs are compared by their encoding; one longer than the sane bound has
// no text (its decimal arcs would take time in the square of its length).
TEST(Der, OidsComparedByBytesAndLongOnesHaveNoText)
{
    const auto p256 = test::bytesFromHex("2a8648ce3d030107");
    EXPECT_TRUE(oidIs(p256, "1.2.840.10045.3.1.7"));
    // An OID that is only the beginning of the other is no match, and neither is an encoding cut
    // short by a byte.
    EXPECT_FALSE(oidIs(p256, "1.2.840.10045.3.1"));
    EXPECT_FALSE(oidIs(std::span(p256).first(7), "1.2.840.10045.3.1.7"));
    // The first byte holds two arcs, so one byte fewer than kMaxOidArcs gives exactly that many.
    std::vector<std::uint8_t> arcs(kMaxOidArcs - 1, 0x01);
    EXPECT_TRUE(oidShownAsText(arcs));
    // Each arc is a single digit here: kMaxOidArcs digits and one dot fewer between them.
    EXPECT_EQ(oidToText(arcs).size(), 2 * kMaxOidArcs - 1);
    arcs.push_back(0x01);
    EXPECT_FALSE(oidShownAsText(arcs));
    EXPECT_EQ(oidToText(arcs), "");
    // ff has the continuation bit set and 7f ends the arc, so all these bytes are one arc at the
    // longest size shown as text. One more ff in front puts it over.
    std::vector<std::uint8_t> uuid(kMaxOidArcDigits, 0xff);
    uuid.back() = 0x7f;
    EXPECT_TRUE(oidShownAsText(uuid));
    uuid.insert(uuid.begin(), 0xff);
    EXPECT_FALSE(oidShownAsText(uuid));

    // Text is read within the same bounds, so every OID read from text has
    // one: 64 arcs and 40-digit arcs, and not one more.
    std::string dotted = "1.2";
    // "1.2" already has two arcs, so the count starts at 2 and the text ends with exactly
    // kMaxOidArcs.
    for (std::size_t i = 2; i < kMaxOidArcs; ++i)
        dotted += ".7";
    EXPECT_EQ(oidToText(oidFromText(dotted)), dotted);
    EXPECT_TRUE(oidFromText(dotted + ".7").empty());
    const std::string arc40(40, '9');
    EXPECT_EQ(oidToText(oidFromText("2.25." + arc40)), "2.25." + arc40);
    // The added 1 makes the arc 41 digits long, one over the bound.
    EXPECT_TRUE(oidFromText("2.25.1" + arc40).empty());
}

}  // namespace
}  // namespace korvex::asn1
