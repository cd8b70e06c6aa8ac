// The MCUboot and ESP-IDF app containers: the shared document's worked
// examples read back, images built here with correct and broken hashes,
// every damaged header field and TLV length refused with its offset, and
// every truncation and overwrite of the examples read without a crash.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "algo/digest/digest.h"
#include "algo/image/container_esp.h"
#include "algo/image/container_mcuboot.h"
#include "algo/image/image_read.h"
#include "items/image/image_items.h"
#include "support/openssl_command.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using image::ContainerCheck;
using Bytes = std::vector<std::uint8_t>;

// M1: SHA-256 only, no key.
const char* kM1 = "3db8f396000000002000000030000000000000000102030004000000000000004b6f72766578204d4355626f6f742076"
                  "6563746f72204d313a2068617368206f6e6c792c206e6f206b65792e0000000007692800100020001a53fa43b1914ab4"
                  "c8855e44f1931505785e6e201ec1e285fbf2b22dcdcc270a";
// M2: ECDSA P-256, header 0x40, a protected SEC_CNT.
const char* kM2 = "3db8f3960000000040000c00400000000000000002000100000100000000000000000000000000000000000000000000"
                  "00000000000000000000000000000000010e1b2835424f5c697683909daab7c4d1deebf805121f2c394653606d7a8794"
                  "a1aebbc8d5e2effc091623303d4a5764717e8b98a5b2bfccd9e6f3000d1a273408690c00500004000300000007699700"
                  "100020008945bf09d7a537ad67f3f2c12ac4e93caa5465bbb3a60bcf8b5994d2283f7a84010020008557055b39559d1d"
                  "02f726ec61e13d26e23c41d0be52f20b9f7f63641f5997a9220047003045022100c8e57f3dcf37c6b2cbb1fbab3dcf6b"
                  "5c8846564171c5f45e4f667f2fd6abd4e6022013ae7f596ea1570e9710011b4ceb02f09af83b0880adf5a3c5ccddffe1"
                  "ee7042";
// M3: Ed25519.
const char* kM3 = "3db8f396000000002000000024000000000000000009000007000000000000004b6f72766578204d4355626f6f742076"
                  "6563746f72204d333a20456432353531392100000769900010002000546614d066b76269f61fee6911258e663b9c9e9e"
                  "0f35631df429df85523c96cb01002000d727a0549a514ab9e4e5515a67257132649d166510f3a9b9e80cc166e6c451f8"
                  "2400400048da12d39df17415deaebddf66fb6ebf01c4817433ff8c508fb95615c72d0ed903bc51f453aa44e572d8b91c"
                  "03ac4c42fcaf0db638c168470a14fa1f35536b0f";
// M4: encrypted (AES-128-CTR), ENC_X25519.
const char* kM4 = "3db8f39600000000200000005000000004000000010000000000000000000000532e6e992e08bbc35128b80c977bc912"
                  "19c725d7c90edc0d034eb0d7293c1f37eea804661631428cf158f680d58ac991f6e1d997b3ae08cf05174e2b7e1d9f63"
                  "79ce2a57e1a9addfc93e0a8f88e01e3707697c001000200041f4e1da0cc40cd3a69509ed1f67cf0466269773e45f1fbe"
                  "58585599c2dde4b7330050009f47303917a968ae20eb8c9678c0cdf51119238e28539501267dcb06d53061276254fce0"
                  "21f4ad67d4c3cb411fb1949d653548ec246ae9b724e35e531cd254558a358bc31e2ec3b1065b56c476b4c18d";
// E1: ESP32-C3 app image, two segments, checksum, SHA-256.
const char* kE1 = "e902021f00003840ee0000000500000300c70000000000012000003c000100003254cdab010000000000000000000000"
                  "312e302e300000000000000000000000000000000000000000000000000000006b6f727665785f766563000000000000"
                  "0000000000000000000000000000000031323a30303a303000000000000000004a616e20203120323032350000000000"
                  "76352e3300000000000000000000000000000000000000000000000000000000278a5d6bb47e72f7841c975d8dabc509"
                  "3d52e5dd679a98360b80f45a555047470000c70010000000000000000000000000000000000000000000000000000000"
                  "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                  "00003840200000001300000013000000130000001300000013000000130000001300000013000000000000000000007e"
                  "6a305e69b9c34eeacd1518a5213da5c6a0742f1b5b1fa872edd8bdbdd566e6ad";
// S1's signature block, bytes 0-164 (the rest up to the CRC is zero).
const char* kS1Block = "e7030000138490841dcd54e5133762a4d6f027d97638a5e914ee80fb03e842ca"
                       "8fd78df302baabf194cf8f3ca92664aef1ff4696b57e1a5dbbf2d5386e61925f"
                       "6dfb10137389018cff716fd16bfb00343e7d62c5a8dff5f9ff53f7d27c61350e"
                       "ade182345010f94caf6018d1d513cc877e0cd5a04a7846c6be5188a7535739ca"
                       "461ad1b46c75e2942cca907c87ef415d8fe38144b81531e9d95b333b0131f914"
                       "f5a3c26ca3";

// Each call decodes afresh and hands back its own vector, so a caller can damage or extend the
// result without touching the example for later cases.
Bytes vec(const char* hex)
{
    return test::bytesFromHex(hex);
}

// A newline follows every line, the last one included, so the expected texts below end in "\n". An
// empty list gives "", which is how the tests state that there are no errors.
std::string joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

// S1: E1 padded with 0xFF to 4096 bytes, then the 4 KiB signature sector.
Bytes s1()
{
    // E1 is 368 bytes (0x170), so growing it to 4096 adds 3728 bytes of 0xFF. The report of the
    // signed example names exactly this stretch as its padding, and the signed content ends with
    // it at 0x0FFF.
    Bytes f = vec(kE1);
    f.resize(4096, 0xFF);
    Bytes block = vec(kS1Block);
    // The constant holds only the first 165 bytes. The zeros up to 1196 bring the block's end to
    // the place of the CRC-32, so the next four bytes must be appended straight after this.
    block.resize(1196, 0);
    // The CRC-32 is stored low byte first: 49 23 3A F0 is read back as 0xF03A2349. It is a fixed
    // value over bytes 0-1195, so a change to the block above also needs a new value here.
    for (std::uint8_t b : test::bytesFromHex("49233af0"))
        block.push_back(b);
    // Four CRC bytes bring the block to 1200 bytes. The last 16 of its 1216 bytes are zero, while
    // the rest of the sector after the block is 0xFF.
    block.resize(1216, 0);
    f.insert(f.end(), block.begin(), block.end());
    // The block ends at 4096 + 1216 = 5312, and 2880 bytes of 0xFF fill the sector. The finished
    // file's SHA-256 is compared with a fixed value in the test of S1, so any change to a fill
    // value or length shows up there.
    f.resize(8192, 0xFF);
    return f;
}

// Stores the low 16 bits of v in little-endian order and drops the bits above them. Nothing checks
// the position: at + 1 must lie inside the vector, so callers resize first.
void put16(Bytes& f, std::size_t at, std::uint32_t v)
{
    f[at] = static_cast<std::uint8_t>(v);
    f[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// Built from two 16-bit stores, low half first, so 0x12345678 becomes 78 56 34 12. Four bytes from
// the position on must already exist.
void put32(Bytes& f, std::size_t at, std::uint32_t v)
{
    put16(f, at, v & 0xffff);
    put16(f, at + 2, v >> 16);
}

// An MCUboot image built here: header of `hdr` bytes, `body`, the protected
// TLVs given (area header added), then the unprotected area with the hash
// of `kind` over header, body and protected area.
Bytes buildMcuboot(std::uint32_t hdr, const Bytes& body, const Bytes& protectedTlvs, DigestKind kind)
{
    // The whole header starts as zero, so the load address, the flags and any header padding need
    // no store of their own. The fixed stores below reach byte 27, and the checker wants at least
    // 32 bytes, so hdr must not be smaller than that.
    Bytes f(hdr, 0);
    put32(f, 0, image::kMcubootMagic);
    put16(f, 8, hdr);
    // The size counts the area's own 4-byte info header: one 8-byte SEC_CNT record gives 12, as in
    // M2. Without records the field must be 0 and not 4, because 0 is what says that there is no
    // protected area.
    put16(f, 10, protectedTlvs.empty() ? 0 : static_cast<std::uint32_t>(protectedTlvs.size() + 4));
    put32(f, 12, static_cast<std::uint32_t>(body.size()));
    // Bytes 20 to 27 hold the version, here 3.1.7+42: one byte each for 3 and 1, two for 7 and
    // four for 42.
    f[20] = 3;
    f[21] = 1;
    put16(f, 22, 7);
    put32(f, 24, 42);
    f.insert(f.end(), body.begin(), body.end());
    if (!protectedTlvs.empty()) {
        // The position is taken before the vector grows, since it is where the area's info header
        // goes. The total written there has to equal the size in the image header, otherwise the
        // checker refuses the area before it looks at the records.
        const std::size_t at = f.size();
        f.resize(at + 4);
        put16(f, at, 0x6908);
        put16(f, at + 2, static_cast<std::uint32_t>(protectedTlvs.size() + 4));
        f.insert(f.end(), protectedTlvs.begin(), protectedTlvs.end());
    }
    // At this moment the vector holds header, body and protected area and nothing else, which is
    // exactly the hashed region. Hashing after the next resize would take in the unprotected area
    // too and the image would no longer match.
    const Bytes hash = computeDigest(kind, f);
    // Eight bytes are added for two headers of four: the area's info header and the header of its
    // single hash record. The hash itself therefore begins 8 bytes after the hashed region.
    const std::size_t at = f.size();
    f.resize(at + 8);
    put16(f, at, 0x6907);
    // The total covers both headers and the hash, so it is 40 for SHA-256 and 56 for SHA-384. The
    // record's own length further down counts the hash alone.
    put16(f, at + 2, static_cast<std::uint32_t>(8 + hash.size()));
    // The record type follows the digest kind: 0x11 for SHA-384 and 0x12 for SHA-512. Any other
    // kind is labelled 0x10, SHA-256, so a further kind needs its own case here.
    put16(f, at + 4, kind == DigestKind::Sha384 ? 0x11 : kind == DigestKind::Sha512 ? 0x12 : 0x10);
    put16(f, at + 6, static_cast<std::uint32_t>(hash.size()));
    f.insert(f.end(), hash.begin(), hash.end());
    return f;
}

// A protected TLV record.
Bytes tlv(std::uint16_t type, const Bytes& value)
{
    // Sized once (GCC 12 at -O3 warns falsely on an insert that grows it).
    Bytes r(4 + value.size());
    // Type and length come first, two bytes each, and the length leaves these four bytes out. A
    // 4-byte value thus makes a record of 8 bytes with length 4. There is no area header here; the
    // image builder adds it.
    put16(r, 0, type);
    put16(r, 2, static_cast<std::uint32_t>(value.size()));
    std::copy(value.begin(), value.end(), r.begin() + 4);
    return r;
}

// The expected texts fix every offset in the report. In M2 the header and body of 64 bytes each
// put the protected area at 0x80, and its 12 bytes end the hashed region at 0x8B, 140 bytes in
// all. A TLV's offset is that of its 4-byte header, so the 32-byte hash at 0x90 is followed by the
// next TLV at 0xB4. Values longer than 64 bytes are cut there and end in "...", as the 71-byte
// signature of M2 shows, while the 64-byte one of M3 is printed whole.
TEST(McubootCheck, DocumentExamplesShowEveryTlvAndTheHash)
{
    struct Case {
        const char* name;
        const char* hex;
        std::string lines;
    } cases[] = {
        {"M2", kM2,
         "MCUboot image: header 64 bytes, body 64 bytes at 0x00000040, load address 0x00000000\n"
         "  version: 2.0.1+256\n"
         "  flags: 0x00000000\n"
         "  protected TLVs: at 0x00000080, 12 bytes\n"
         "    SEC_CNT (0x0050), 4 bytes at 0x00000084: 3\n"
         "  unprotected TLVs: at 0x0000008C, 151 bytes\n"
         "    SHA256 (0x0010), 32 bytes at 0x00000090: "
         "8945bf09d7a537ad67f3f2c12ac4e93caa5465bbb3a60bcf8b5994d2283f7a84\n"
         "    KEYHASH (0x0001), 32 bytes at 0x000000B4: "
         "8557055b39559d1d02f726ec61e13d26e23c41d0be52f20b9f7f63641f5997a9\n"
         "    ECDSA_SIG (0x0022), 71 bytes at 0x000000D8: "
         "3045022100c8e57f3dcf37c6b2cbb1fbab3dcf6b5c8846564171c5f45e4f667f2fd6abd4e6022013ae7f596ea1570e9710011b4ceb02f"
         "0"
         "9af83b0880adf5a3c5...\n"
         "  hashed: 0x00000000-0x0000008B, 140 bytes\n"
         "  SHA256: match\n"},
        {"M3", kM3,
         "MCUboot image: header 32 bytes, body 36 bytes at 0x00000020, load address 0x00000000\n"
         "  version: 0.9.0+7\n"
         "  flags: 0x00000000\n"
         "  protected TLVs: none\n"
         "  unprotected TLVs: at 0x00000044, 144 bytes\n"
         "    SHA256 (0x0010), 32 bytes at 0x00000048: "
         "546614d066b76269f61fee6911258e663b9c9e9e0f35631df429df85523c96cb\n"
         "    KEYHASH (0x0001), 32 bytes at 0x0000006C: "
         "d727a0549a514ab9e4e5515a67257132649d166510f3a9b9e80cc166e6c451f8\n"
         "    ED25519 (0x0024), 64 bytes at 0x00000090: "
         "48da12d39df17415deaebddf66fb6ebf01c4817433ff8c508fb95615c72d0ed903bc51f453aa44e572d8b91c03ac4c42fcaf0db638c16"
         "847"
         "0a14fa1f35536b0f\n"
         "  hashed: 0x00000000-0x00000043, 68 bytes\n"
         "  SHA256: match\n"},
        // The hash covers the plaintext body, which only the device key opens.
        {"M4", kM4,
         "MCUboot image: header 32 bytes, body 80 bytes at 0x00000020, load address 0x00000000\n"
         "  version: 1.0.0+0\n"
         "  flags: 0x00000004 (ENCRYPTED_AES128)\n"
         "  protected TLVs: none\n"
         "  unprotected TLVs: at 0x00000070, 124 bytes\n"
         "    SHA256 (0x0010), 32 bytes at 0x00000074: "
         "41f4e1da0cc40cd3a69509ed1f67cf0466269773e45f1fbe58585599c2dde4b7\n"
         "    ENC_X25519 (0x0033), 80 bytes at 0x00000098: "
         "9f47303917a968ae20eb8c9678c0cdf51119238e28539501267dcb06d53061276254fce021f4ad67d4c3cb411fb1949d653548ec246ae"
         "9"
         "b724e35e531cd25455...\n"
         "  hashed: 0x00000000-0x0000006F, 112 bytes\n"
         "  SHA256: not checked: the body is encrypted and the hash covers its plaintext\n"},
    };
    for (const Case& c : cases) {
        const ContainerCheck r = image::checkMcuboot(vec(c.hex));
        // The report is compared as one string, so a missing, extra or reordered line fails as
        // well as a changed one.
        EXPECT_EQ(joined(r.lines), c.lines) << c.name;
        // M4 has to pass here too: a hash that can't be checked because the body is encrypted is a
        // line of the report and not an error.
        EXPECT_EQ(joined(r.errors), "") << c.name;
    }
}

// The hashed region of a built image with a padded header and protected
// TLVs, cross-checked with the openssl command; one flipped body byte or
// protected byte is a mismatch, one in the unprotected area is not hashed.
TEST(McubootCheck, BuiltImageHashCrossCheckedAndBroken)
{
    const Bytes body = test::randomBytes(1000, 7);
    // The two records take 8 and 16 bytes. The DEPENDENCY value is an image number, three zero
    // bytes and then a version in the header's layout: 1, 2, 3 in two bytes and 4 in four bytes,
    // reported as 1.2.3+4.
    Bytes prot = tlv(0x50, {9, 0, 0, 0});
    const Bytes dep = tlv(0x40, {1, 0, 0, 0, 1, 2, 3, 0, 4, 0, 0, 0});
    prot.insert(prot.end(), dep.begin(), dep.end());
    const Bytes f = buildMcuboot(0x200, body, prot, DigestKind::Sha384);
    // Header 512, body 1000, records 24 and the area's info header 4 give 1540, or 0x604. The
    // unprotected area starts there, so its hash TLV sits at 0x608, the offset the mismatch errors
    // name.
    const std::size_t hashed = 0x200 + 1000 + prot.size() + 4;

    test::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    // Only the hashed region goes into the file, so the command computes the digest independently
    // of the project's own digest code that built the image.
    test::writeBinaryFile(dir.file("hashed.bin"), Bytes(f.begin(), f.begin() + static_cast<long>(hashed)));
    // The -r form prints the hex digest first and the file name after it, so the first 96
    // characters are the 48 bytes of a SHA-384.
    const std::string openssl = test::runTool("openssl dgst -sha384 -r " + dir.file("hashed.bin"));
    // Eight bytes are skipped after the hashed region: the info header of the unprotected area and
    // the header of the hash record.
    const std::string stored = test::hexOf(f.data() + hashed + 8, 48);
    EXPECT_EQ(openssl.substr(0, 96), stored);

    ContainerCheck r = image::checkMcuboot(f);
    EXPECT_EQ(joined(r.errors), "");
    // The first four report lines are the title, the version, the flags and the protected area, so
    // its records begin at index 4. The area starts at 0x5E8, and its first record follows the
    // 4-byte info header at 0x5EC.
    EXPECT_EQ(r.lines[4], "    SEC_CNT (0x0050), 4 bytes at 0x000005EC: 9");
    EXPECT_EQ(r.lines[5], "    DEPENDENCY (0x0040), 12 bytes at 0x000005F4: image 1, at least 1.2.3+4");
    EXPECT_EQ(r.lines.back(), "  SHA384: match");

    // The positions sample each hashed part: the major version in the header, the header's
    // padding, the last body byte and the last protected byte. None of these flips breaks the
    // structure, so the hash mismatch is the one error to expect.
    for (const std::size_t at : {std::size_t{20}, std::size_t{0x100}, std::size_t{0x200 + 999}, hashed - 1}) {
        Bytes broken = f;
        broken[at] ^= 0x01;
        r = image::checkMcuboot(broken);
        ASSERT_EQ(r.errors.size(), 1u) << at;
        // The first 28 characters end after the word "computed". The digest that follows differs
        // for each flipped byte and is checked through the error text instead.
        EXPECT_EQ(r.lines.back().substr(0, 28), "  SHA384: mismatch, computed") << at;
        // The expected digest is computed over the damaged bytes by the openssl helper, so the
        // test also proves that the value printed is the true digest of the broken region.
        EXPECT_EQ(r.errors[0], "MCUboot TLV at file offset 0x00000608: SHA384 does not match the image: computed " +
                                   test::opensslDigestHex("SHA384", broken.data(), hashed))
            << at;
    }
    Bytes unhashed = f;
    // The low byte of the total goes from 56 to 57, so the area claims one byte more than the file
    // has. That is an error of structure, and the test asks only that there is exactly one.
    unhashed[hashed + 2] ^= 0x01;  // it_tlv_tot of the unprotected area
    EXPECT_EQ(image::checkMcuboot(unhashed).errors.size(), 1u);
}

// Each damaged header field and TLV length, refused with its offset.
TEST(McubootCheck, DamagedFieldsRefusedWithOffsetAndReason)
{
    // The table below stores pointers to these vectors, so they must live until its loop ends. In
    // M1 the TLV area starts at 0x50, its hash record at 0x54 with the length at 0x56, and the
    // file ends at 0x78. In M2 the protected area starts at 0x80, with its SEC_CNT record at 0x84.
    const Bytes m1 = vec(kM1);
    const Bytes m2 = vec(kM2);
    // The damage functions are plain function pointers, so the lambdas can't capture anything and
    // work on the copy they are given. A case changes as little as it can, so that the field it
    // names is the first one refused.
    struct Case {
        const Bytes* base;
        void (*damage)(Bytes&);
        const char* error;
    } cases[] = {
        {&m1, [](Bytes& f) { f.resize(31); },
         "MCUboot header at file offset 0x00000000: the file has 31 bytes, the header takes 32"},
        {&m1, [](Bytes& f) { f[0] = 0x3c; },
         "MCUboot header at file offset 0x00000000: the old v1 magic 0x96F3B83C: images of that version are not read"},
        {&m1, [](Bytes& f) { put16(f, 8, 16); },
         "MCUboot header at file offset 0x00000008: ih_hdr_size 16 is smaller than the 32-byte header"},
        {&m1, [](Bytes& f) { put16(f, 8, 0xffff); },
         "MCUboot header at file offset 0x00000008: ih_hdr_size 65535 passes the end of the file (120 bytes)"},
        {&m1, [](Bytes& f) { put32(f, 12, 0xfffffff0u); },
         "MCUboot header at file offset 0x0000000C: ih_img_size 4294967280 from 0x20 passes the end of the file (120 "
         "bytes)"},
        {&m1, [](Bytes& f) { put32(f, 16, 0x1002); },
         "MCUboot header at file offset 0x00000010: ih_flags 0x00001002 has unassigned bits 0x00001002"},
        {&m1, [](Bytes& f) { put32(f, 16, 0x0c); },
         "MCUboot header at file offset 0x00000010: ih_flags names both AES-128 and AES-256 encryption"},
        {&m1, [](Bytes& f) { f[28] = 1; }, "MCUboot header at file offset 0x0000001C: _pad1 is 0x00000001, not 0"},
        {&m1, [](Bytes& f) { put16(f, 0x50, 0x6908); },
         "MCUboot TLV area at file offset 0x00000050: a protected TLV area (0x6908) while ih_protect_tlv_size is 0"},
        {&m1, [](Bytes& f) { put16(f, 0x50, 0x6900); },
         "MCUboot unprotected TLV area at file offset 0x00000050: info magic 0x6900, 0x6907 expected"},
        {&m1, [](Bytes& f) { f.resize(0x52); },
         "MCUboot unprotected TLV area at file offset 0x00000050: the file ends where its 0x6907 info header belongs"},
        {&m1, [](Bytes& f) { put16(f, 0x52, 41); },
         "MCUboot unprotected TLV area at file offset 0x00000052: it_tlv_tot 41 passes the end of the file (120 "
         "bytes)"},
        {&m1, [](Bytes& f) { put16(f, 0x52, 2); },
         "MCUboot unprotected TLV area at file offset 0x00000052: it_tlv_tot 2 is smaller than its 4-byte info header"},
        {&m1, [](Bytes& f) { put16(f, 0x52, 38); },
         "MCUboot TLV at file offset 0x00000054: SHA256 (0x0010): 32 bytes pass the area's end at 0x00000076"},
        {&m1, [](Bytes& f) { put16(f, 0x56, 33); },
         "MCUboot TLV at file offset 0x00000054: SHA256 (0x0010): 33 bytes pass the area's end at 0x00000078"},
        {&m1,
         [](Bytes& f) {
             // The two values are lowered together: 4 + 4 + 30 = 38. The record then ends exactly
             // where the area ends, the bounds check passes, and only the rule that a SHA-256 has
             // 32 bytes can refuse it.
             put16(f, 0x52, 38);
             put16(f, 0x56, 30);
         },
         "MCUboot TLV at file offset 0x00000054: SHA256 (0x0010): 30 bytes, 32 expected"},
        {&m1,
         [](Bytes& f) {
             // The file grows by the same two bytes as the area, so the total of 42 still fits.
             // After the hash record two bytes remain at 0x78, too few for a further 4-byte TLV
             // header.
             put16(f, 0x52, 42);
             f.push_back(0);
             f.push_back(0);
         },
         "MCUboot TLV at file offset 0x00000078: a TLV header of 4 bytes passes the area's end at 0x0000007A"},
        {&m1, [](Bytes& f) { f[0x54] = 0xA0; },
         "MCUboot unprotected TLV area at file offset 0x00000050: no SHA256, SHA384 or SHA512 TLV: an image is not "
         "booted without its hash"},
        {&m2, [](Bytes& f) { put16(f, 10, 16); },
         "MCUboot protected TLV area at file offset 0x00000082: it_tlv_tot 12 differs from ih_protect_tlv_size 16"},
        {&m2, [](Bytes& f) { put16(f, 0x86, 5); },
         "MCUboot TLV at file offset 0x00000084: SEC_CNT (0x0050): 5 bytes pass the area's end at 0x0000008C"},
        {&m2, [](Bytes& f) { f[0xDC] = 0x31; },
         "MCUboot TLV at file offset 0x000000D8: ECDSA_SIG (0x0022): 71 bytes that are no DER ECDSA signature"},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh copy of its example, so damage doesn't add up from one
        // case to the next.
        Bytes f = *c.base;
        c.damage(f);
        const ContainerCheck r = image::checkMcuboot(f);
        // This must stop the test, because the next line reads the first error. Only that first
        // one is compared: damage to a field may lead to further errors, and the case is about
        // which is found first.
        ASSERT_FALSE(r.errors.empty()) << c.error;
        EXPECT_EQ(r.errors[0], c.error);
    }
}

// A TLV's size checked against its type: built images with one protected
// TLV each (the hash right, so the size is the only fault).
TEST(McubootCheck, TlvSizesCheckedByType)
{
    // The second byte of the signature, 0x45, gives 69 bytes after the two leading ones, 71 in
    // all. With the zero pushed below, the value has 72 bytes.
    Bytes padded = test::bytesFromHex(
        "3045022100c8e57f3dcf37c6b2cbb1fbab3dcf6b5c8846564171c5f45e4f667f2fd6abd4e6022013ae7f596ea1570e9710011b4ceb02f0"
        "9af83b0880adf5a3c5ccddffe1ee7042");
    padded.push_back(0);  // zero padding after the DER signature is allowed
    // The error text leaves out the offset, which is the same for the whole table. The flags
    // matter where the allowed size depends on the cipher: with 0x08, AES-256, an ENC_KW of 24
    // bytes is refused and 40 are expected, while without it either size is named as valid.
    struct Case {
        std::uint16_t type;
        Bytes value;
        std::uint32_t flags;
        const char* error;  // nullptr: accepted
    } cases[] = {
        {0x50, Bytes(3), 0, "SEC_CNT (0x0050): 3 bytes, 4 expected"},
        {0x40, Bytes(11), 0, "DEPENDENCY (0x0040): 11 bytes, 12 expected"},
        {0x01, Bytes(48), 0, "KEYHASH (0x0001): 48 bytes, 32 expected"},
        {0x74, Bytes(15), 0, "UUID_VID (0x0074): 15 bytes, 16 expected"},
        {0x31, Bytes(30), 0, "ENC_KW (0x0031): 30 bytes, 24 or 40 expected"},
        {0x31, Bytes(24), 0x08, "ENC_KW (0x0031): 24 bytes, 40 expected"},
        {0x33, Bytes(96), 0x08, nullptr},
        {0x25, Bytes{2}, 0, "SIG_PURE (0x0025): value 0x02, 0x01 expected"},
        {0x24, Bytes(63), 0, "ED25519 (0x0024): 63 bytes, 64 expected"},
        {0x20, Bytes(384), 0, "RSA2048_PSS (0x0020): 384 bytes, 256 expected"},
        {0x22, padded, 0, nullptr},
        {0x22, Bytes(72, 0x31), 0, "ECDSA_SIG (0x0022): 72 bytes that are no DER ECDSA signature"},
        {0x1234, Bytes(5), 0, nullptr},  // unknown types are allowed in the protected area
    };
    for (const Case& c : cases) {
        // The 32-byte header and 16-byte body put the protected area at 0x30 and its one record at
        // 0x34, the offset in all errors of this test.
        Bytes f = buildMcuboot(32, Bytes(16, 0xAB), tlv(c.type, c.value), DigestKind::Sha256);
        if (c.flags) {
            // The flags are written after the hash was made, so the stored hash no longer fits the
            // header. This does no harm only because the flag marks the image as encrypted; a flag
            // without that effect would add a mismatch as a second error.
            put32(f, 16, c.flags);
            // The hash covers the plaintext of an encrypted image and is not
            // checked; the size rules still hold.
        }
        const ContainerCheck r = image::checkMcuboot(f);
        if (c.error) {
            // Exactly one error is wanted. A second would mean that something besides the record's
            // size was wrong in the built image.
            ASSERT_EQ(r.errors.size(), 1u) << c.error;
            EXPECT_EQ(r.errors[0], "MCUboot TLV at file offset 0x00000034: " + std::string(c.error));
        } else {
            EXPECT_EQ(joined(r.errors), "") << c.type;
        }
    }
    // Padding bytes after the DER signature must be zero.
    padded.back() = 1;
    // The table holds its own copy of the padded signature, so the changed last byte affects only
    // this image. The size is the same 72 bytes that were accepted above, and only the value of
    // the padding differs.
    const ContainerCheck r = image::checkMcuboot(buildMcuboot(32, Bytes(16), tlv(0x22, padded), DigestKind::Sha256));
    EXPECT_EQ(joined(r.errors),
              "MCUboot TLV at file offset 0x00000034: ECDSA_SIG (0x0022): non-zero bytes after the 71-byte DER "
              "signature\n");
}

TEST(EspCheck, DocumentExamplesE1AndSignedS1)
{
    // The offsets follow from the layout: a 24-byte header and an 8-byte segment header put the
    // first data at 0x20. Its 256 bytes and the next segment header lead to 0x128, and 32 more
    // bytes end at 0x148. The checksum is the last byte of that 16-byte row, 0x14F, and the
    // SHA-256 follows at 0x150. The text is kept in a variable because the signed example repeats
    // it.
    const std::string e1 = "ESP-IDF app image: chip ESP32-C3 (ID 5), 2 segments, entry 0x40380000\n"
                           "  flash: DIO, 2 MB, 80 MHz (code 0xF)\n"
                           "  chip revision: v0.3 to v1.99 (legacy minimum 0)\n"
                           "  WP pin: 0xEE, pin drive: 00 00 00\n"
                           "  segment 0: 0x3C000020, 256 bytes at 0x00000020\n"
                           "  segment 1: 0x40380000, 32 bytes at 0x00000128\n"
                           "  checksum: 0x7E at 0x0000014F, match\n"
                           "  SHA-256: 6a305e69b9c34eeacd1518a5213da5c6a0742f1b5b1fa872edd8bdbdd566e6ad at 0x00000150, "
                           "match\n"
                           "  app description: project \"korvex_vec\", version \"1.0.0\", IDF \"v5.3\", built \"Jan  1 "
                           "2025\" \"12:00:00\", secure version 1\n"
                           "  app ELF SHA-256: 278a5d6bb47e72f7841c975d8dabc5093d52e5dd679a98360b80f45a55504747\n"
                           "  eFuse block revision: v0.0 to v1.99, MMU page 2^16\n";
    ContainerCheck r = image::checkEspImage(vec(kE1));
    EXPECT_EQ(joined(r.lines), e1);
    EXPECT_EQ(joined(r.errors), "");

    const Bytes signed1 = s1();
    // This tests the helper before the reader: if the signed file isn't put together byte for byte
    // as expected, the test stops here, and the report below isn't blamed for it.
    ASSERT_EQ(test::opensslDigestHex("SHA256", signed1),
              "3711633969b57098552efedcd41d057196936dd8d23e16dba8649a004de24035");
    r = image::checkEspImage(signed1);
    // Signing adds three lines and changes none of the earlier ones, so the same text serves as
    // the start.
    EXPECT_EQ(joined(r.lines), e1 + "  padding: 3728 bytes at 0x00000170\n"
                                    "  signature sector at 0x00001000, signed content 0x00000000-0x00000FFF\n"
                                    "    block 0: ECDSA P-256, CRC-32 0xF03A2349 match, SHA-256 digest match\n");
    EXPECT_EQ(joined(r.errors), "");
}

TEST(EspCheck, DamagedFieldsAndValuesRefusedWithOffsetAndReason)
{
    const Bytes e1 = vec(kE1);
    const Bytes signed1 = s1();
    // Some errors come from bytes read in another role. With segment_count 3 a third segment
    // header is looked for at 0x148, and its length at 0x14C takes in the checksum byte: 00 00 00
    // 7E is 2113929216. The checksum is an exclusive or, so flipping bit 0x40 of a data byte turns
    // the computed 0x7E into 0x3E.
    struct Case {
        const Bytes* base;
        void (*damage)(Bytes&);
        const char* error;
    } cases[] = {
        {&e1, [](Bytes& f) { f.resize(23); },
         "ESP-IDF header at file offset 0x00000000: the file has 23 bytes, the header takes 24"},
        {&e1, [](Bytes& f) { f[1] = 0; },
         "ESP-IDF header at file offset 0x00000001: segment_count 0, 1 to 16 expected"},
        {&e1, [](Bytes& f) { f[1] = 17; },
         "ESP-IDF header at file offset 0x00000001: segment_count 17, 1 to 16 expected"},
        {&e1, [](Bytes& f) { f[12] = 0x99; }, "ESP-IDF header at file offset 0x0000000C: chip_id 153 is no known chip"},
        {&e1, [](Bytes& f) { f[15] = 200; },
         "ESP-IDF header at file offset 0x0000000F: min_chip_rev_full 200 is above max_chip_rev_full 199"},
        {&e1, [](Bytes& f) { f[20] = 1; },
         "ESP-IDF header at file offset 0x00000013: reserved bytes 19-22 are 0x00000100, not 0"},
        {&e1, [](Bytes& f) { f[23] = 2; },
         "ESP-IDF header at file offset 0x00000017: hash_appended 2, 0 or 1 expected"},
        {&e1, [](Bytes& f) { f[1] = 3; },
         "ESP-IDF segment 2 at file offset 0x0000014C: data_len 2113929216 passes the end of the file (368 bytes)"},
        {&e1, [](Bytes& f) { put32(f, 0x1c, 0xfffffff8u); },
         "ESP-IDF segment 0 at file offset 0x0000001C: data_len 4294967288 passes the end of the file (368 bytes)"},
        {&e1, [](Bytes& f) { f.resize(0x20); },
         "ESP-IDF segment 0 at file offset 0x0000001C: data_len 256 passes the end of the file (32 bytes)"},
        {&e1, [](Bytes& f) { f.resize(0x14f); },
         "ESP-IDF checksum at file offset 0x0000014F: the file ends (335 bytes) before the checksum byte"},
        {&e1, [](Bytes& f) { f[0x14f] = 0x7f; },
         "ESP-IDF checksum at file offset 0x0000014F: 0x7F does not match the segments' data: computed 0x7E"},
        {&e1, [](Bytes& f) { f[0x130] ^= 0x40; },
         "ESP-IDF checksum at file offset 0x0000014F: 0x7E does not match the segments' data: computed 0x3E"},
        {&e1, [](Bytes& f) { f.resize(0x16f); },
         "ESP-IDF SHA-256 at file offset 0x00000150: the file ends inside the appended SHA-256"},
        {&e1, [](Bytes& f) { f[0x16f] ^= 1; },
         "ESP-IDF SHA-256 at file offset 0x00000150: does not match bytes 0 to the checksum: computed "
         "6a305e69b9c34eeacd1518a5213da5c6a0742f1b5b1fa872edd8bdbdd566e6ad"},
        {&signed1, [](Bytes& f) { f[0x1000 + 1196] ^= 1; },
         "ESP-IDF signature block 0 at file offset 0x000014AC: CRC-32 0xF03A2348 does not match bytes 0-1195: "
         "computed 0xF03A2349"},
        {&signed1, [](Bytes& f) { f[0x0fff] = 0; },
         "ESP-IDF signature block 0 at file offset 0x00001004: SHA-256 does not match the signed content: computed "
         "59a317d27fa5a85cc49401fa68e73e1d1128ca237e33a022e01b25f5d2e09615"},
        {&signed1, [](Bytes& f) { f[0x1001] = 4; },
         "ESP-IDF signature block 0 at file offset 0x00001001: version 4 with SHA type 0 is no known block"},
    };
    for (const Case& c : cases) {
        Bytes f = *c.base;
        c.damage(f);
        const ContainerCheck r = image::checkEspImage(f);
        ASSERT_FALSE(r.errors.empty()) << c.error;
        // Only the first error is compared, which also fixes the order of the checks: a changed
        // data byte breaks both checksum and SHA-256, and the checksum must be reported first. In
        // the signed example, the changed last padding byte leaves the block's CRC-32 intact,
        // since that covers only the block, and is reported as a digest mismatch.
        EXPECT_EQ(r.errors[0], c.error);
    }
}

// Every truncation of the examples and every byte set to 0x00, 0xFF or
// flipped: read to the end, each offset bounded (the sanitizer builds and
// the fuzz target run the same readers).
TEST(McubootEspCheck, EveryTruncationAndOverwriteIsRead)
{
    for (const Bytes& v : {vec(kM1), vec(kM2), vec(kM3), vec(kM4), vec(kE1), s1()}) {
        // The reader is chosen from the undamaged example and kept for all its variants. When an
        // overwrite destroys the first byte, the same reader still has to cope with it.
        const bool esp = v[0] == 0xE9;
        // The sum says only that the reader produced some line or error. What it says is left to
        // the other tests; here it must return and must not stay silent.
        auto check = [esp](const Bytes& f) {
            const ContainerCheck r = esp ? image::checkEspImage(f) : image::checkMcuboot(f);
            return r.lines.size() + r.errors.size();
        };
        // The condition groups as (esp && n > 400) ? 97 : 1. E1, at 368 bytes, is thus cut at
        // every length, while the 8192-byte S1 goes byte by byte to 401 and then on to 498, 595
        // and so on, which keeps the run short.
        for (std::size_t n = 0; n < v.size(); n += esp && n > 400 ? 97 : 1) {
            // The shortened input is a new vector of exactly n bytes, not a smaller size passed
            // with the full buffer. A read past the end then leaves the allocation, which is what
            // AddressSanitizer can notice. The first round has n = 0, an empty input.
            EXPECT_GT(check(Bytes(v.begin(), v.begin() + static_cast<long>(n))), 0u) << n;
        }
        // The bound of 600 is above the length of M1 to M4 and E1, so each of their bytes is
        // overwritten. For S1 it covers the first 600 bytes.
        for (std::size_t at = 0; at < std::min<std::size_t>(v.size(), 600); ++at)
            for (const int value : {0x00, 0xFF, v[at] ^ 0x80}) {
                // The copy is made for each value, so only one byte at a time differs from the
                // example.
                Bytes f = v;
                f[at] = static_cast<std::uint8_t>(value);
                EXPECT_GT(check(f), 0u);
            }
    }
}

// Found by content: the header magics (the old v1 one too, to refuse it
// saying why); 0xE9 only with a flash mode and size code that exist.
TEST(McubootEspCheck, DetectedByMagic)
{
    Bytes m1 = vec(kM1), e1 = vec(kE1);
    // Detection needs the buffer and its size only, with no file name, so these cases depend on
    // nothing but the content.
    EXPECT_EQ(image::detectFormat(m1.data(), m1.size()), image::Format::McuBoot);
    EXPECT_EQ(image::detectFormat(e1.data(), e1.size()), image::Format::EspApp);
    m1[0] = 0x3c;
    EXPECT_EQ(image::detectFormat(m1.data(), m1.size()), image::Format::McuBoot);
    // The first byte is still the one of the old magic. With the fourth byte changed as well, the
    // four bytes are neither magic and the format is unknown, so the whole word counts and not
    // just its start.
    m1[3] = 0x97;
    EXPECT_EQ(image::detectFormat(m1.data(), m1.size()), image::Format::Unknown);
    // Byte 2 holds the flash mode, and 6 is none. The high half of byte 3 is the flash size code:
    // E1 has 0x1F, 2 MB at 80 MHz, and 0x8F keeps the frequency half but names a size code that
    // doesn't exist.
    for (const auto& [at, value] : {std::pair{2, 6}, std::pair{3, 0x8f}}) {
        Bytes f = e1;
        f[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(value);
        EXPECT_EQ(image::detectFormat(f.data(), f.size()), image::Format::Unknown) << at;
    }
    // One byte less than the 24-byte header is not taken for an ESP-IDF image, although the bytes
    // present are right.
    EXPECT_EQ(image::detectFormat(e1.data(), 23), image::Format::Unknown);
}

// Through image-info: a .bin found by its magic, the structure above the
// memory map (the file's bytes at 0, as flashed), a mismatch counted as an
// error; a base address or "bin" reads the same file as raw bytes.
class McubootEspInfo : public testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so the folder and the bench below are
    // not shared between tests.
    void SetUp() override { dir_ = test::makeTestFolder("mcuboot-esp-info"); }
    void TearDown() override { test::removeTestFolder(dir_); }
    std::string write(const char* name, const Bytes& bytes) const
    {
        const std::string p = (dir_ / name).string();
        // The stream is a temporary that is destroyed at the end of this statement. The data is
        // therefore flushed and the file closed before the path is returned and the item opens it.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    Outcome info(const std::string& path, const char* format = "")
    {
        // All three inputs are set on every call, so a test can call this repeatedly without an
        // earlier format or path staying behind.
        b.set(Field::InputA, test::u16(path));
        b.set(Field::InputB, test::u16(format));
        b.set(Field::InputC, u"");
        return calcImageInfo(b.wb);
    }
    // Gives the text of the latest run, so a test that runs twice must copy what it still needs
    // before the second call.
    std::string result() const { return test::u8(b.result()); }

    std::filesystem::path dir_;
    test::Bench b;
};

TEST_F(McubootEspInfo, McubootExampleAboveTheMemoryMap)
{
    const std::string p = write("m1.signed.bin", vec(kM1));
    ASSERT_EQ(info(p), Outcome::Ok) << result();
    // The whole output is pinned. Its lines end in "\r\n", unlike the texts that the checker's
    // tests join with "\n". The memory map counts the complete file, 120 bytes from 0x00 to 0x77,
    // with header and TLVs, while the hashed region is only the first 80.
    EXPECT_EQ(result(), "file: " + p +
                            "\r\n"
                            "format: MCUboot image, 120 bytes\r\n"
                            "MCUboot image: header 32 bytes, body 48 bytes at 0x00000020, load address 0x00000000\r\n"
                            "  version: 1.2.3+4\r\n"
                            "  flags: 0x00000000\r\n"
                            "  protected TLVs: none\r\n"
                            "  unprotected TLVs: at 0x00000050, 40 bytes\r\n"
                            "    SHA256 (0x0010), 32 bytes at 0x00000054: "
                            "1a53fa43b1914ab4c8855e44f1931505785e6e201ec1e285fbf2b22dcdcc270a\r\n"
                            "  hashed: 0x00000000-0x0000004F, 80 bytes\r\n"
                            "  SHA256: match\r\n"
                            "segments: 1\r\n"
                            "  start       end         length      "
                            "            CRC-32\r\n"
                            "  0x00000000  0x00000077  120         0x78        0x92A6628D\r\n"
                            "data: 120 bytes (0x78)\r\n"
                            "lowest: 0x00000000, highest: 0x00000077\r\n"
                            "entry: none\r\n"
                            "map:\r\n"
                            "  0x00000000 |################################################| 120\r\n");
}

TEST_F(McubootEspInfo, EspMismatchIsAnErrorAndABaseReadsRawBytes)
{
    Bytes e1 = vec(kE1);
    const std::string good = write("app.bin", e1);
    ASSERT_EQ(info(good), Outcome::Ok) << result();
    const std::string r = result();
    // Only the parts that this test is about are searched for; the full ESP-IDF report is compared
    // in the test of E1.
    EXPECT_NE(r.find("format: ESP-IDF app image, 368 bytes\r\n"
                     "ESP-IDF app image: chip ESP32-C3 (ID 5), 2 segments, entry 0x40380000\r\n"),
              std::string::npos)
        << r;
    // The memory map is the file as flashed; its CRC-32 as zlib computes it.
    EXPECT_NE(r.find("  eFuse block revision: v0.0 to v1.99, MMU page 2^16\r\n"
                     "segments: 1\r\n"
                     "  start       end         length                  CRC-32\r\n"
                     "  0x00000000  0x0000016F  368         0x170       0x81304FAC\r\n"),
              std::string::npos)
        << r;

    // This damages the stored hash and not the data it covers. The computed value in the error is
    // therefore still the digest of the intact E1.
    e1[0x150] ^= 0xff;
    const std::string bad = write("bad.bin", e1);
    // A mismatch fails the whole run, and the closing line of the output says that such an image
    // is not converted, stamped or merged.
    ASSERT_EQ(info(bad), Outcome::Failed);
    const std::string fails = result();
    EXPECT_NE(fails.find("error: ESP-IDF SHA-256 at file offset 0x00000150: does not match bytes 0 to the checksum: "
                         "computed 6a305e69b9c34eeacd1518a5213da5c6a0742f1b5b1fa872edd8bdbdd566e6ad\r\n"
                         "1 error: the image is not converted, stamped or merged\r\n"),
              std::string::npos)
        << fails;

    // A base address or the format bin: the same bytes, no container.
    for (const auto& [path, format] : {std::pair{bad + "@0x10000", ""}, std::pair{bad, "bin"}}) {
        // The file is still the damaged one. It succeeds here because neither way looks for a
        // container, so no hash is compared and the mismatch can't turn up.
        ASSERT_EQ(info(path, format), Outcome::Ok) << result();
        EXPECT_NE(result().find("format: binary, 368 bytes\r\nsegments: 1\r\n"), std::string::npos) << result();
    }
    // Read by content whatever the name; a raw binary's reader is unchanged.
    const image::ReadResult read = image::readImageBytes(e1.data(), e1.size());
    // Without a forced format the same bytes are again recognized as an ESP-IDF image. The error
    // doesn't discard the data: all 368 bytes remain in the memory image.
    EXPECT_EQ(read.format, image::Format::EspApp);
    EXPECT_EQ(read.errors, 1u);
    EXPECT_EQ(read.image.dataBytes(), 368u);
}

// The long stored inputs of the image fuzz target, read as image-info
// reads them: a protected area packed with 16382 TLVs, 16 segments and three
// signature blocks, and each with its last length past the end.
TEST(McubootEspCheck, LongStoredInputs)
{
    // Three steps up from this source file lead to the folder that holds both the tests and the
    // fuzz inputs. The path is fixed when compiling, so the source tree has to be there when the
    // test runs.
    const std::filesystem::path dir =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "fuzz" / "regressions" / "image";
    auto read = [&dir](const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        Bytes f((std::istreambuf_iterator<char>(in)), {});
        EXPECT_GT(f.size(), 70000u) << name;
        // All offsets and sizes expected below count from the byte after this one.
        f.erase(f.begin());  // the fuzz target's choice byte
        return image::readImageBytes(f.data(), f.size());
    };
    image::ReadResult r = read("mcuboot-64k-body-16382-tlvs");
    EXPECT_EQ(r.format, image::Format::McuBoot);
    EXPECT_EQ(r.errors, 0u);
    // The size is asserted because fixed positions are read next. Of the 16382 TLVs 100 are
    // listed, at 4 to 103, and position 104 counts the other 16282. At 4 bytes or more each, plus
    // the info header, 16382 is also the most that a 16-bit area size can hold.
    ASSERT_EQ(r.container.size(), 112u);
    EXPECT_EQ(r.container[104], "    ... and 16282 more");
    EXPECT_EQ(r.container[110], "  SHA256: match");
    EXPECT_EQ(r.container[111], "  after the TLVs: 4112 bytes at 0x00020294 (free space or the image trailer)");

    r = read("mcuboot-64k-body-signature-past-its-area");
    ASSERT_EQ(r.errors, 1u);
    // The value would start at 0x2024C, where only 72 bytes are left before the area's end at
    // 0x20294, so 112 don't fit.
    EXPECT_EQ(r.diagnostics[0].text,
              "MCUboot TLV at file offset 0x00020248: ECDSA_SIG (0x0022): 112 bytes pass the area's end at 0x00020294");

    r = read("esp-app-16-segments-3-signature-blocks");
    EXPECT_EQ(r.format, image::Format::EspApp);
    EXPECT_EQ(r.errors, 0u);
    // Four lines come before the 16 segments, so the checksum is at 20 and the SHA-256 at 21.
    // Three lines on the application, then the padding and the signature sector follow, and the
    // three blocks take the last places, 27 to 29.
    ASSERT_EQ(r.container.size(), 30u);
    // The expected digest is taken from the image's own bytes. This works because the memory image
    // starts at address 0 with the file's first byte, so a file offset is also an index into
    // segment 0.
    EXPECT_EQ(r.container[21],
              "  SHA-256: " + test::hexOf(r.image.segment(0).data + 0x100A0, 32) + " at 0x000100A0, match");
    EXPECT_EQ(r.container[22], "  app description: project \"long_seed\", version \"2.0.0\", IDF \"v5.3\", built "
                               "\"Jan  1 2025\" \"12:00:00\", secure version 2");
    // The CRC-32 itself is left open: 35 characters precede its eight hex digits, and the
    // comparison resumes at 43.
    EXPECT_EQ(r.container[29].substr(0, 35), "    block 2: ECDSA P-256, CRC-32 0x");
    EXPECT_EQ(r.container[29].substr(43), " match, SHA-256 digest match");

    r = read("esp-app-16-segments-last-past-the-end");
    // The file's 73728 bytes are far fewer than the length the last segment claims, and the offset
    // in the error is that of the length field itself.
    ASSERT_EQ(r.errors, 1u);
    EXPECT_EQ(
        r.diagnostics[0].text,
        "ESP-IDF segment 15 at file offset 0x0000F094: data_len 16781312 passes the end of the file (73728 bytes)");
}

}  // namespace
}  // namespace korvex
