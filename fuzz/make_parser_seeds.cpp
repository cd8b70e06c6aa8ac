// Writes the seed corpora of the parser targets, one folder per target:
//   make_parser_seeds DIR TESTDATA
// from the fixtures the tests use: the PEM keys and the malformed DER of
// tests/data (TESTDATA), the published keys and signatures of the vector
// files, the keys and certificate of the items' examples, images of every
// format as the writer gives them, the firmware of tests/image/firmware and
// ELF files of both classes and byte orders. Each seed carries the first byte
// its target reads as its choice (parser_entries.cpp).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "algo/asn1/der.h"
#include "algo/asn1/pem.h"
#include "algo/image/image.h"
#include "algo/image/image_read.h"
#include "algo/image/image_write.h"
#include "algo/keys/der_input.h"
#include "algo/keys/key_codec.h"
#include "items/keys/keys_examples.h"
#include "platform/codepage.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using korvex::platform::utf16ToUtf8;

fs::path g_out;

void seed(const char* target, const std::string& name, std::uint8_t choice, std::string_view body,
          bool withChoice = true)
{
    fs::create_directories(g_out / target);
    std::ofstream out(g_out / target / name, std::ios::binary);
    if (withChoice)
        out.put(static_cast<char>(choice));
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
}

std::string str(const Bytes& b)
{
    return {b.begin(), b.end()};
}

Bytes fromHex(std::string_view hex)
{
    Bytes out;
    auto v = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(v(hex[i]) << 4 | v(hex[i + 1])));
    return out;
}

std::string hex(const Bytes& b)
{
    std::string s;
    char two[3];
    for (const std::uint8_t x : b) {
        std::snprintf(two, sizeof two, "%02x", x);
        s += two;
    }
    return s;
}

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The values of every "key = value" line of a vector file with this key.
std::vector<std::string> values(const fs::path& file, const std::string& key)
{
    std::vector<std::string> out;
    std::istringstream in(readFile(file));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind(key + " = ", 0) == 0)
            out.push_back(line.substr(key.size() + 3));
        else if (line == key + " =")
            out.emplace_back();
    }
    return out;
}

// A key text as seeds for der, pem and keys; its DER when it is PEM.
Bytes keySeeds(const std::string& name, const std::string& text)
{
    seed("pem", name, 0, text, false);
    seed("keys", name + "-text", 2, text);
    korvex::asn1::PemBlock block;
    if (korvex::asn1::parsePem(text, block) != korvex::asn1::PemFault::None)
        return {};
    seed("der", name, 0, str(block.der), false);
    seed("keys", name + "-der", 0, str(block.der));
    korvex::keys::KeyForm form;
    if (korvex::keys::formOfPemLabel(block.label, form))
        seed("keys", name + "-as", 1, std::string(1, static_cast<char>(form)) + str(block.der));
    return block.der;
}

// Both ELF classes and byte orders: a PT_NOTE and a PT_LOAD whose physical
// address differs from its virtual one.
std::string elfFile(bool is64, bool little)
{
    std::string f(is64 ? 64 : 52, '\0');
    auto put = [&](std::size_t at, std::uint64_t v, int n) {
        if (f.size() < at + static_cast<std::size_t>(n))
            f.resize(at + static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            f[at + static_cast<std::size_t>(little ? i : n - 1 - i)] = static_cast<char>(v >> (8 * i));
    };
    f[0] = 0x7f, f[1] = 'E', f[2] = 'L', f[3] = 'F', f[4] = is64 ? 2 : 1, f[5] = little ? 1 : 2, f[6] = 1;
    const std::size_t phoff = is64 ? 64 : 52, phent = is64 ? 56 : 32, dataAt = phoff + 2 * phent;
    if (is64)
        put(24, 0x08000199, 8), put(32, phoff, 8), put(54, phent, 2), put(56, 2, 2);
    else
        put(24, 0x08000199, 4), put(28, phoff, 4), put(42, phent, 2), put(44, 2, 2);
    for (int i = 0; i < 2; ++i) {
        const std::size_t p = phoff + static_cast<std::size_t>(i) * phent;
        put(p, i == 0 ? 4 : 1, 4);
        if (is64)
            put(p + 8, dataAt, 8), put(p + 16, 0x20000000, 8), put(p + 24, 0x08000000, 8), put(p + 32, 4, 8),
                put(p + 40, 16, 8);
        else
            put(p + 4, dataAt, 4), put(p + 8, 0x20000000, 4), put(p + 12, 0x08000000, 4), put(p + 16, 4, 4),
                put(p + 20, 16, 4);
    }
    f.resize(dataAt);
    return f + "\xde\xad\xbe\xef";
}

void imageSeeds()
{
    using namespace korvex::image;
    Image img;
    Bytes low(300), high(40);
    for (std::size_t i = 0; i < low.size(); ++i)
        low[i] = static_cast<std::uint8_t>(i * 13);
    for (std::size_t i = 0; i < high.size(); ++i)
        high[i] = static_cast<std::uint8_t>(0xa5 ^ i);
    img.put(0x0800fff0, low.data(), low.size());
    img.put(0x08020000, high.data(), high.size());
    const std::vector<Piece> pieces = selectPieces(img, {});
    for (const Format f : {Format::IntelHex, Format::SRecord, Format::TiTxt, Format::Binary}) {
        StringSink sink;
        WriteOptions options;
        options.format = f;
        options.entry = 0x08000199;
        options.header = "korvex";
        if (!writeImage(sink, pieces, options).empty())
            continue;
        seed("image", "written-" + std::string(formatKey(f)), 0, sink.text);
        // The format forced as well as found.
        const std::uint8_t forced = f == Format::IntelHex ? 1 : f == Format::SRecord ? 2 : f == Format::TiTxt ? 3 : 5;
        seed("image", "forced-" + std::string(formatKey(f)), forced, sink.text);
    }
    // Records as the tests write them by hand: extended addresses, an entry,
    // a blank line, lower case, S-record counts, TI-TXT's "q".
    seed("image", "hex-records", 0,
         ":020000040800F2\r\n:0400000001020304F2\r\n:0400040005060708DE\r\n\r\n:02010000AABB98\r\n"
         ":0400000508000123CB\r\n:00000001FF\r\n");
    seed("image", "hex-segment", 0, ":020000021000EC\n:0400000001020304F2\n:0400000300001000E9\n:00000001FF\n");
    seed("image", "srec", 0,
         "S00600004844521B\r\nS1130000285F245F2212226A000424290008237C2A\r\nS5030001FB\r\nS9030000FC\r\n");
    seed("image", "titxt", 0, "@F000\r\n31 40 00 03\r\n B2 40\r\n@FFFE\r\n00 F0\r\nq\r\n");
    for (const bool is64 : {false, true})
        for (const bool little : {false, true})
            seed("image", std::string("elf") + (is64 ? "64" : "32") + (little ? "le" : "be"), little ? 0 : 4,
                 elfFile(is64, little));
    // The containers as written: UF2 with a family and the flag, DfuSe with
    // a target per range; found and forced.
    WriteOptions uf2;
    uf2.format = Format::Uf2;
    uf2.uf2Family = 0xE48BFF56u;
    uf2.uf2NotMainFlash = false;
    WriteOptions dfu;
    dfu.format = Format::DfuSe;
    dfu.dfuTargets = {{0x08000000, 0x0801FFFF}, {0x08020000, 0x0802FFFF}};
    dfu.dfuTargetName = "Internal Flash";
    for (const WriteOptions& o : {uf2, dfu}) {
        StringSink sink;
        if (!writeImage(sink, pieces, o).empty())
            continue;
        seed("image", "written-" + std::string(formatKey(o.format)), 0, sink.text);
        seed("image", "forced-" + std::string(formatKey(o.format)), o.format == Format::Uf2 ? 6 : 7, sink.text);
    }
    // The bootloader containers: an MCUboot image with a protected SEC_CNT
    // and an ECDSA signature, and an ESP-IDF app image with its app
    // description and SHA-256; found, forced, and as a .bin image-info reads.
    const std::string mcuboot = str(fromHex(
        "3db8f3960000000040000c004000000000000000020001000001000000000000000000000000000000000000000000000000000000"
        "0000000000000000000000010e1b2835424f5c697683909daab7c4d1deebf805121f2c394653606d7a8794a1aebbc8d5e2effc09"
        "1623303d4a5764717e8b98a5b2bfccd9e6f3000d1a273408690c00500004000300000007699700100020008945bf09d7a537ad67"
        "f3f2c12ac4e93caa5465bbb3a60bcf8b5994d2283f7a84010020008557055b39559d1d02f726ec61e13d26e23c41d0be52f20b9f"
        "7f63641f5997a9220047003045022100c8e57f3dcf37c6b2cbb1fbab3dcf6b5c8846564171c5f45e4f667f2fd6abd4e6022013ae"
        "7f596ea1570e9710011b4ceb02f09af83b0880adf5a3c5ccddffe1ee7042"));
    const std::string esp = str(fromHex(
        "e902021f00003840ee0000000500000300c70000000000012000003c000100003254cdab010000000000000000000000312e302e30"
        "0000000000000000000000000000000000000000000000000000006b6f727665785f76656300000000000000000000000000000000"
        "00000000000031323a30303a303000000000000000004a616e2020312032303235000000000076352e330000000000000000000000"
        "0000000000000000000000000000000000278a5d6bb47e72f7841c975d8dabc5093d52e5dd679a98360b80f45a555047470000c700"
        "1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "0000000000000000000000000000000000000000000000000038402000000013000000130000001300000013000000130000001300"
        "00001300000013000000000000000000007e6a305e69b9c34eeacd1518a5213da5c6a0742f1b5b1fa872edd8bdbdd566e6ad"));
    seed("image", "mcuboot", 0, mcuboot);
    seed("image", "mcuboot-forced", 32, mcuboot);
    seed("image", "mcuboot-bin", 5 | 128, mcuboot);
    seed("image", "esp-app", 0, esp);
    seed("image", "esp-app-forced", 64, esp);
    seed("image", "esp-app-bin", 5 | 128, esp);
}

// The firmware the image tests read (ELF with section headers, a
// relocatable object, objcopy's HEX and S-records), found and forced, and
// HEX text as editors save it: UTF-8 and UTF-16 with a byte order mark, a
// comment line before the records.
void firmwareSeeds(const fs::path& firmware)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(firmware, ec)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".elf" && ext != ".o" && ext != ".hex" && ext != ".srec" && ext != ".uf2" && ext != ".dfu")
            continue;
        const std::string body = readFile(entry.path());
        const std::string name = "firmware-" + entry.path().filename().string();
        seed("image", name, 0, body);
        if (ext == ".elf" || ext == ".o")
            seed("image", name + "-forced", 4, body);
    }
    const std::string hex = ":020000040800F2\r\n:0400000001020304F2\r\n:02000800AABB91\r\n:00000001FF\r\n";
    std::string le = "\xff\xfe", be = "\xfe\xff";
    for (char c : hex) {
        le += c, le += '\0';
        be += '\0', be += c;
    }
    seed("image", "hex-utf16le", 0, le);
    seed("image", "hex-utf16be", 0, be);
    seed("image", "hex-utf8-bom", 0, "\xef\xbb\xbf" + hex);
    seed("image", "hex-comment", 0, "# app 1.2\r\n" + hex);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_parser_seeds DIR TESTDATA\n");
        return 2;
    }
    g_out = argv[1];
    const fs::path data = argv[2];

    imageSeeds();
    firmwareSeeds(data.parent_path() / "image" / "firmware");
    firmwareSeeds(data.parent_path() / "image" / "containers");
    // Crop ranges and fills as image-convert's InputD and InputE take them.
    seed("image_edit", "crop-and-fill", 0x21,
         "0x0-0x1FF, 0x08000000+0x10 0xFFFFFFFFFFFFFFF0-0xFFFFFFFFFFFFFFFF|0xFF 0x0-0xFFF; 0x00 0x08000000+0x100");
    seed("image_edit", "fill-alone", 0x42, "|0xA5");
    seed("image_edit", "whole-space", 0x03, "0x0-0xFFFFFFFFFFFFFFFF|0xFF 0x0-0xFFFFFFFFFFFFFFFF");

    // Digest names as the fields give them: UTF-8 (choice 0) and UTF-16 (1).
    int named = 0;
    for (const char* name : {"SHA256", "sha-256", " SHA 256 ", "sha_384", "512", "Sm3", "md5\r\n", "SHA3-256"}) {
        const std::string n = std::to_string(++named);
        seed("digest_name", "utf8-" + n, 0, name);
        std::string units;
        for (const char* p = name; *p; ++p)
            units += std::string{*p, '\0'};
        seed("digest_name", "utf16-" + n, 1, units);
    }

    // Numbers (choice 0), bit fields (1, then the width), number types (2)
    // and base-N texts (3 to 9).
    int numbered = 0;
    for (const char* n : {"3.3", "-0", "0x7f", "1e-45", "65520", "2.4703282292062328e-324", "inf", "-nan", "1.5E+2"})
        seed("numbers", "number-" + std::to_string(++numbered), 0, n);
    seed("numbers", "fields", 1, std::string(1, '\x18') + "EN:0 MODE:2-1=3 PRESC:7-4");
    seed("numbers", "type", 2, "q1.14");
    const char* texts[] = {
        "MZXW6YTBOI======",     "CPNMUOJ1E8======", "11233QC4",    "16UwLL9Risc3QfPqBUvKofHmBQ7wMtjvM",
        "<~87cURD]i,\"Ebo80~>", "HelloWorld",       "666F6F626172"};
    for (std::uint8_t e = 0; e < 7; ++e)
        seed("numbers", "base-" + std::to_string(e), static_cast<std::uint8_t>(3 + e), texts[e]);

    // Timing: decimals (choice 0), periods and frequencies (1), dates and
    // times (2).
    seed("timing", "decimal", 0, "345600.25");
    int quantities = 0;
    for (const char* q : {"20ms", "1.5 us", "50Hz", "8MHz"})
        seed("timing", "quantity-" + std::to_string(++quantities), 1, q);
    int dated = 0;
    for (const char* d : {"2022-11-27T00:00:00Z", "2024-03-31 03:30:00+02:00", "2016-12-31T23:59:60.5Z",
                          "2022-11-27 08:00 Asia/Shanghai"})
        seed("timing", "date-" + std::to_string(++dated), 2, d);

    // Streams of each framing: frames, an empty one, a broken one.
    seed("frames", "cobs", 0x00, std::string("\x03\x11\x22\x02\x33\x00\x01\x01\x00\x05\x11", 11));
    seed("frames", "slip", 0x01, std::string("\xc0\x01\xdb\xdc\xdb\xdd\xc0\xc0\x02\xdb\x41\xc0", 12));
    seed("frames", "hdlc-fcs16", 0x22, std::string("\x7e\xff\x03\xc0\x21\x01\x02\x9d\x4f\x7e\x01\x7d\x7e\x7e", 14));
    seed("frames", "length-2le", 0x1f, std::string("\x12\x7e\x02\x00\x01\x02\x03\x7e\x05", 9));

    // Keys and certificates.
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().extension() == ".pem")
            keySeeds(entry.path().stem().string(), readFile(entry.path()));
    keySeeds("sm2-certificate", utf16ToUtf8(korvex::kSm2ExampleCertificatePem));
    keySeeds("sm2-key", utf16ToUtf8(korvex::kSm2ExampleKeyPem));
    const Bytes rsaDer = keySeeds("rsa-key", utf16ToUtf8(korvex::kRsaExampleKeyPem));
    keySeeds("rsa-public", utf16ToUtf8(korvex::kRsaExamplePublicKeyPem));
    seed("keys", "sm2-key-base64", 2,
         utf16ToUtf8(korvex::kSm2ExampleKeyPem).substr(29, 64 * 3 + 4));  // the base64 of the PEM alone
    korvex::keys::Key rsa;
    korvex::keys::KeyForm form;
    std::string error;
    if (korvex::keys::readDerKey(rsaDer, rsa, form, error)) {
        const auto line = [](const char* name, const Bytes& v) { return std::string(name) + " = " + hex(v) + "\r\n"; };
        seed("keys", "rsa-components", 3,
             line("n", rsa.rsa.n) + line("e", rsa.rsa.e) + line("d", rsa.rsa.d) + line("p", rsa.rsa.p) +
                 line("q", rsa.rsa.q) + line("dP", rsa.rsa.dp) + line("dQ", rsa.rsa.dq) + line("qInv", rsa.rsa.qinv));
        seed("keys", "rsa-components-public", 3, line("n", rsa.rsa.n) + line("e", rsa.rsa.e));
    }
    // Malformed DER, one seed per fault.
    int i = 0;
    for (const std::string& der : values(data / "asn1_malformed_der.txt", "der"))
        seed("der", "malformed-" + std::to_string(i++), 0, str(fromHex(der)), false);
    seed("pem", "oid", 0, "1.2.156.10197.1.301", false);
    seed("pem", "oid-uuid", 0, "2.25.329800735698586629295641978511506172918", false);

    // Signatures: DER SEQUENCE { r, s } and r||s, hex and as field text.
    const std::vector<std::string> r = values(data / "ecdsa_p256_rfc6979.txt", "r"),
                                   s = values(data / "ecdsa_p256_rfc6979.txt", "s");
    for (std::size_t k = 0; k < r.size() && k < s.size() && k < 2; ++k) {
        const Bytes raw = fromHex(r[k] + s[k]);
        const Bytes der = korvex::asn1::derSequence(
            {korvex::asn1::derUnsignedInteger(fromHex(r[k])), korvex::asn1::derUnsignedInteger(fromHex(s[k]))});
        seed("signatures", "ecdsa-der-" + std::to_string(k), 0, str(der));
        seed("signatures", "ecdsa-raw-" + std::to_string(k), 0, str(raw));
        seed("signatures", "ecdsa-base64-" + std::to_string(k), 4, korvex::asn1::writePem("SIGNATURE", der));
    }
    const std::string sm2Sig = utf16ToUtf8(korvex::kSm2ExampleSignatureDer);
    seed("signatures", "sm2-der", 1, str(fromHex(sm2Sig)));
    seed("signatures", "sm2-der-text", 5, sm2Sig);
    korvex::keys::Key sm2;
    korvex::asn1::PemBlock block;
    if (korvex::asn1::parsePem(utf16ToUtf8(korvex::kSm2ExampleKeyPem), block) == korvex::asn1::PemFault::None &&
        korvex::keys::readDerKey(block.der, sm2, form, error)) {
        seed("signatures", "sm2-public-point", 3, str(sm2.pub));
        seed("signatures", "sm2-public-spki", 3, str(korvex::keys::writeSpki(sm2)));
        const Bytes x(sm2.pub.begin() + 1, sm2.pub.begin() + 33), y(sm2.pub.begin() + 33, sm2.pub.end());
        const Bytes c3(32, 0x5a), c2 = fromHex("656e6372797074696f6e207374616e64617264");
        seed("signatures", "sm2-ciphertext-der", 2,
             str(korvex::asn1::derSequence({korvex::asn1::derUnsignedInteger(x), korvex::asn1::derUnsignedInteger(y),
                                            korvex::asn1::derOctetString(c3), korvex::asn1::derOctetString(c2)})));
        Bytes c1c3c2 = sm2.pub;
        c1c3c2.insert(c1c3c2.end(), c3.begin(), c3.end());
        c1c3c2.insert(c1c3c2.end(), c2.begin(), c2.end());
        seed("signatures", "sm2-ciphertext-raw", 2, str(c1c3c2));
    }
    return 0;
}
