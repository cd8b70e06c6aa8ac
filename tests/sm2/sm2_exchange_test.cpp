// SM2 key agreement (GB/T 32918.3): the worked example of Annex A through the
// pure functions, both roles agreeing on random keys of the recommended
// curve (ephemeral points cross-checked with OpenSSL), the refusals, and the
// item's texts and fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/obj_mac.h>

#include "algo/digest/sm3.h"
#include "algo/sm2/sm2_exchange.h"
#include "items/sm2/sm2_exchange_example.h"
#include "items/sm2/sm2_items.h"
#include "sm2/openssl_sm2.h"
#include "sm2/sm2_test_support.h"
#include "support/test_support.h"
#include "support/vector_file.h"

namespace korvex {
namespace {

// One side's inputs, kept alive with the bytes they point to.
struct Side {
    // The parameters share the members' names and are already moved from when the body runs, so
    // the body reads the sizes and pointers through this->. Only the two IDs carry a length. The
    // rest go in as bare pointers, so a caller passes 32 bytes for d and r and 64 bytes (x || y)
    // for peerKey and peerR.
    Side(bool initiator, Bytes d, Bytes r, Bytes ownId, Bytes peerId, Bytes peerKey, Bytes peerR, int klen = 16)
        : d(std::move(d)), r(std::move(r)), ownId(std::move(ownId)), peerId(std::move(peerId)),
          peerKey(std::move(peerKey)), peerR(std::move(peerR))
    {
        in.initiator = initiator;
        in.privateKey = this->d.data();
        in.random = this->r.data();
        in.ownId = this->ownId.data();
        in.ownIdLength = static_cast<std::int32_t>(this->ownId.size());
        in.peerId = this->peerId.data();
        in.peerIdLength = static_cast<std::int32_t>(this->peerId.size());
        in.peerPublicKey = this->peerKey.data();
        in.peerEphemeral = this->peerR.data();
        in.keyLength = klen;
    }
    // The pointers in `in` refer to the buffers of these vectors. Resizing or reassigning one
    // after construction, or using a copy of a Side after the first is gone, would leave them
    // dangling.
    Bytes d, r, ownId, peerId, peerKey, peerR;
    Sm2ExchangeInput in;
};

TEST(Sm2KeyAgreement, GbT32918Part3WorkedExample)
{
    // This example runs on the curve given in the vector file, so the curve goes in as the third
    // argument. The random-key tests below leave it out and get the default curve.
    const auto v = test::readVectorRecord("sm2_gbt32918_3_key_agreement.txt");
    auto get = [&](const char* name) { return bytesFromHex(v.at(name)); };
    const Sm2CurveBytes curve = curveFromVectors(v);

    // The two sides mirror each other: own and peer ID change places, and each gets the other's
    // public key and ephemeral point. Neither is told its own P or R, which the function derives
    // from d and r and returns.
    Side a(true, get("dA"), get("rA"), get("IDA"), get("IDB"), get("PB"), get("RB"));
    Side b(false, get("dB"), get("rB"), get("IDB"), get("IDA"), get("PA"), get("RA"));
    Sm2ExchangeOutput outA, outB;
    ASSERT_EQ(sm2KeyExchange(a.in, outA, curve), Sm2ExchangeStatus::Ok);
    ASSERT_EQ(sm2KeyExchange(b.in, outB, curve), Sm2ExchangeStatus::Ok);

    // za, zb and the shared point are named by role, not by own and peer, so both outputs must
    // hold the same bytes in the same fields. If the responder hashed ZB before ZA, its K would
    // differ.
    for (const Sm2ExchangeOutput* out : {&outA, &outB}) {
        EXPECT_EQ(hexOf(out->za, 32), hexOf(get("ZA")));
        EXPECT_EQ(hexOf(out->zb, 32), hexOf(get("ZB")));
        // w is half the bit length of n, less one: for a 256-bit n, 256 / 2 - 1 = 127.
        EXPECT_EQ(out->w, 127);
        EXPECT_EQ(hexOf(out->shared.data(), 64), hexOf(get("UV")));
        EXPECT_EQ(hexOf(out->key), hexOf(get("K")));
    }
    EXPECT_EQ(hexOf(outA.ownPublicKey, 64), hexOf(get("PA")));
    EXPECT_EQ(hexOf(outB.ownPublicKey, 64), hexOf(get("PB")));
    EXPECT_EQ(hexOf(outA.ownEphemeral, 64), hexOf(get("RA")));
    EXPECT_EQ(hexOf(outB.ownEphemeral, 64), hexOf(get("RB")));
    EXPECT_EQ(hexOf(outA.t.data(), 32), hexOf(get("tA")));
    EXPECT_EQ(hexOf(outB.t.data(), 32), hexOf(get("tB")));
    // Each side shortens both x coordinates, its own for t and the peer's for the shared point.
    // The two points meet only if what one side computes for itself is what the other computes for
    // its peer.
    EXPECT_EQ(outA.ownXBar, outB.peerXBar);
    EXPECT_EQ(outB.ownXBar, outA.peerXBar);
    // SB = S1 (0x02): B sends it, A expects it; SA = S2 (0x03) the other way.
    EXPECT_EQ(hexOf(outB.confirmSend, 32), hexOf(get("SB")));
    EXPECT_EQ(hexOf(outA.confirmExpect, 32), hexOf(get("SB")));
    EXPECT_EQ(hexOf(outA.confirmSend, 32), hexOf(get("SA")));
    EXPECT_EQ(hexOf(outB.confirmExpect, 32), hexOf(get("SA")));
}

// The KDF over any Z (key agreement): for Z = x2 || y2 it is the one
// encryption uses.
TEST(Sm2KeyAgreement, KdfMatchesTheEncryptionKdf)
{
    // The step 37 is odd, so no two of the 64 bytes are equal modulo 256 (i = 7 gives 260, stored
    // as 4). A byte skipped or swapped by one of the two functions would therefore change the
    // output.
    std::uint8_t z[64];
    for (int i = 0; i < 64; ++i)
        z[i] = static_cast<std::uint8_t>(i * 37 + 1);
    // SM3 yields 32 bytes a block, so the lengths cover a part of a block (1, 16), exactly one
    // (32), one byte into the second (33) and four blocks with the last cut to 4 bytes (100).
    for (std::uint16_t klen : {1, 16, 32, 33, 100}) {
        std::vector<std::uint8_t> ours(klen), theirs(klen);
        // The number of arguments picks the overload: four take Z with its length, three take the
        // fixed 64-byte Z with klen in the middle.
        sm3DeriveKey(z, sizeof z, ours.data(), std::size_t{klen});
        sm3DeriveKey(z, klen, theirs.data());
        EXPECT_EQ(ours, theirs) << klen;
    }
}

// r*G by OpenSSL's reckoning, as x || y.
Bytes opensslTimesG(const Bytes& scalar)
{
    EC_GROUP* g = EC_GROUP_new_by_curve_name(NID_sm2);
    EC_POINT* p = EC_POINT_new(g);
    BIGNUM* k = BN_bin2bn(scalar.data(), static_cast<int>(scalar.size()), nullptr);
    // With the scalar in the third argument and no second point, OpenSSL multiplies the group's
    // own generator, so the result is k*G.
    EC_POINT_mul(g, p, k, nullptr, nullptr, nullptr);
    std::uint8_t out[65];
    // The uncompressed form is 65 bytes: the marker 0x04, then x and y of 32 bytes each. The
    // return below starts at out + 1 to drop the marker and leave the 64 bytes the exchange takes.
    EC_POINT_point2oct(g, p, POINT_CONVERSION_UNCOMPRESSED, out, sizeof out, nullptr);
    BN_free(k);
    EC_POINT_free(p);
    EC_GROUP_free(g);
    return Bytes(out + 1, out + 65);
}

Bytes concat(const Bytes& x, const Bytes& y)
{
    Bytes out = x;
    out.insert(out.end(), y.begin(), y.end());
    return out;
}

Bytes freshRandom()
{
    // The generator writes through a bare pointer, so the 32 bytes must exist before the call.
    Bytes r(32);
    sm2FreshRandom(r.data());
    return r;
}

TEST(Sm2KeyAgreement, BothRolesAgreeOnRandomKeys)
{
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        Bytes dA, xA, yA, dB, xB, yB;
        test::opensslSm2KeyPair(dA, xA, yA);
        test::opensslSm2KeyPair(dB, xB, yB);
        const Bytes rA = freshRandom(), rB = freshRandom();
        // IDs of 18 and 2 bytes: with unequal lengths, a side that mixed up own and peer ID would
        // get another ZA and ZB.
        const Bytes idA = bytesFromHex("414C494345313233405941484F4F2E434F4D"), idB = bytesFromHex("3132");
        // Gives 16, 33, 50, 67 and 84 bytes, which is 1, 2, 2, 3 and 3 KDF blocks, the last one
        // cut short each time.
        const int klen = 16 + 17 * run;
        // The peer's point comes from OpenSSL and not from the other side's output. An error in
        // r*G shared by both roles thus can't cancel out and still look like agreement.
        Side a(true, dA, rA, idA, idB, concat(xB, yB), opensslTimesG(rB), klen);
        Side b(false, dB, rB, idB, idA, concat(xA, yA), opensslTimesG(rA), klen);
        Sm2ExchangeOutput outA, outB;
        ASSERT_EQ(sm2KeyExchange(a.in, outA), Sm2ExchangeStatus::Ok);
        ASSERT_EQ(sm2KeyExchange(b.in, outB), Sm2ExchangeStatus::Ok);
        EXPECT_EQ(hexOf(outA.ownEphemeral, 64), hexOf(opensslTimesG(rA)));
        EXPECT_EQ(hexOf(outA.ownPublicKey, 64), hexOf(concat(xA, yA)));
        EXPECT_EQ(outA.key.size(), static_cast<std::size_t>(klen));
        EXPECT_EQ(hexOf(outA.key), hexOf(outB.key));
        EXPECT_EQ(hexOf(outA.shared.data(), 64), hexOf(outB.shared.data(), 64));
        EXPECT_EQ(hexOf(outA.za, 32), hexOf(outB.za, 32));
        EXPECT_EQ(hexOf(outA.zb, 32), hexOf(outB.zb, 32));
        EXPECT_EQ(hexOf(outA.confirmSend, 32), hexOf(outB.confirmExpect, 32));
        EXPECT_EQ(hexOf(outB.confirmSend, 32), hexOf(outA.confirmExpect, 32));
        // The two confirmations hash the same data behind different tag bytes, 0x02 and 0x03, so a
        // side can't be answered with its own value sent back.
        EXPECT_NE(hexOf(outA.confirmSend, 32), hexOf(outB.confirmSend, 32));

        // A different peer ephemeral point gives a different key.
        Side other(true, dA, rA, idA, idB, concat(xB, yB), opensslTimesG(freshRandom()), klen);
        Sm2ExchangeOutput outOther;
        ASSERT_EQ(sm2KeyExchange(other.in, outOther), Sm2ExchangeStatus::Ok);
        // The shortest key compared here is 16 bytes, so two different shared points giving equal
        // keys by chance is out of the question in practice.
        EXPECT_NE(hexOf(outOther.key), hexOf(outA.key));
    }
}

TEST(Sm2KeyAgreement, Refusals)
{
    Bytes dA, xA, yA, dB, xB, yB;
    test::opensslSm2KeyPair(dA, xA, yA);
    test::opensslSm2KeyPair(dB, xB, yB);
    const Bytes rA = freshRandom(), rB = freshRandom();
    const Bytes pB = concat(xB, yB), rPointB = opensslTimesG(rB);
    Bytes offCurve = pB;
    // Flips the lowest bit of y and keeps x. For one x only y and p - y lie on the curve, and a
    // random y has no real chance of p - y being its neighbour.
    offCurve[63] ^= 1;
    // x + p (when it fits 32 bytes) names the same point mod p but is not a
    // coordinate: refused as well.
    const Bytes p = bytesFromHex("FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00000000FFFFFFFFFFFFFFFF");
    const Bytes n = bytesFromHex("FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFF7203DF6B21C6052B53BBF40939D54123");
    Bytes notBelowP = p;
    notBelowP.insert(notBelowP.end(), yB.begin(), yB.end());
    const Bytes zero(32, 0);
    const Bytes id = {0x31, 0x32};
    // Each case spoils one input and leaves the others good, so the status tells which check
    // fired. The same bad point gives PeerKeyNotOnCurve as a public key and PeerPointNotOnCurve as
    // an ephemeral one.
    struct Case {
        const char* what;
        Bytes d, r, peerKey, peerR;
        int klen;
        Sm2ExchangeStatus status;
    };
    // The limits are taken from both sides: 0 and n enclose the allowed scalars, and 1024 is the
    // last key length accepted while 1025 is refused. r = d lies in range, so it has a status of
    // its own.
    const Case cases[] = {
        {"peer key off curve", dA, rA, offCurve, rPointB, 16, Sm2ExchangeStatus::PeerKeyNotOnCurve},
        {"peer key x = p", dA, rA, notBelowP, rPointB, 16, Sm2ExchangeStatus::PeerKeyNotOnCurve},
        {"peer key zero", dA, rA, Bytes(64, 0), rPointB, 16, Sm2ExchangeStatus::PeerKeyNotOnCurve},
        {"peer R off curve", dA, rA, pB, offCurve, 16, Sm2ExchangeStatus::PeerPointNotOnCurve},
        {"d zero", zero, rA, pB, rPointB, 16, Sm2ExchangeStatus::PrivateKeyRange},
        {"d = n", n, rA, pB, rPointB, 16, Sm2ExchangeStatus::PrivateKeyRange},
        {"r zero", dA, zero, pB, rPointB, 16, Sm2ExchangeStatus::RandomRange},
        {"r = n", dA, n, pB, rPointB, 16, Sm2ExchangeStatus::RandomRange},
        {"r = d", dA, dA, pB, rPointB, 16, Sm2ExchangeStatus::RandomIsPrivateKey},
        {"klen 0", dA, rA, pB, rPointB, 0, Sm2ExchangeStatus::KeyLength},
        {"klen 1025", dA, rA, pB, rPointB, 1025, Sm2ExchangeStatus::KeyLength},
        {"klen 1024", dA, rA, pB, rPointB, 1024, Sm2ExchangeStatus::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both sides use the same two-byte ID, which the last case shows is accepted.
        Side s(true, c.d, c.r, id, id, c.peerKey, c.peerR, c.klen);
        Sm2ExchangeOutput out;
        EXPECT_EQ(sm2KeyExchange(s.in, out), c.status);
        // The output is new for each case, so an empty key here means the refused call wrote none.
        if (c.status != Sm2ExchangeStatus::Ok) {
            EXPECT_TRUE(out.key.empty());
        }
    }
}

// ---- the item ----------------------------------------------------------

// The example fields: A's finishing run, as choosing the item writes them.
void fillExampleA(Bench& b)
{
    // The fields in order: role, own private key, peer public key, peer ID, own ID, own r, what
    // the peer sent, key length. InputG holds RB || SB, 64 + 32 bytes, which makes this A's second
    // run, the one that checks SB and derives K.
    b.set(Field::InputA, u"1");
    b.set(Field::InputB, kSm2ExampleDA);
    b.set(Field::InputC, kSm2ExamplePB);
    b.set(Field::InputD, kSm2ExampleIdB);
    b.set(Field::InputE, kSm2ExampleIdA);
    b.set(Field::InputF, kSm2ExampleRandomA);
    b.set(Field::InputG, kSm2ExampleRBSB);
    b.set(Field::InputH, u"16");
}

// The run with the example values, every line.
const char kExampleA[] =
    "role = 1, initiator A\r\n"
    "KeyLen = 16\r\n"
    "own public key PA = d*G, x || y:\r\n"
    "0f 67 cf 1c 47 75 ad 5d c1 c5 db 1e 4f d9 4f 52 2a 60 20 15 d5 66 43 21 b4 a5 6b 3c 55 72 47 6f dd 6f 43 53 a9 7b "
    "65 4b ca cf 45 db ce af 0e c2 49 4b 34 b8 d0 bc 40 8e 36 65 fa 7c fb 74 e8 67 \r\n"
    "RA = r*G, send to B, x || y:\r\n"
    "55 4b 28 a6 44 e0 de 49 5c 4d 9b 53 61 d6 6b dc 35 23 06 85 34 fc 66 21 31 73 4d bd 31 88 ef b0 33 a8 a6 88 31 1c "
    "f7 30 2b 98 6a 25 08 4a b9 82 20 51 83 60 59 4a f6 89 0e 7e 7a b8 c6 ec 00 1d \r\n"
    "ZA:\r\n"
    "fa 30 81 6d 78 b1 b6 5c 3f f7 0c 09 af 9a ce 7e da 98 66 fb 0a 54 fe c3 23 96 20 08 14 c3 b0 f8 \r\n"
    "ZB:\r\n"
    "1e 02 7e 22 a1 d1 86 23 ba b2 71 4a 02 50 90 9b 69 84 22 5d 93 3e b5 3b f9 9d fd b5 10 e5 a0 4e \r\n"
    "xA_ = 2^w + (x mod 2^w), w = 127:\r\n"
    "b5 23 06 85 34 fc 66 21 31 73 4d bd 31 88 ef b0 \r\n"
    "xB_ of RB:\r\n"
    "d9 31 1b 57 bd d7 d8 f4 85 51 f9 ca 1d e3 98 54 \r\n"
    "tA = (d + xA_ * r) mod n:\r\n"
    "ee 84 da ec aa 2e c4 de 54 dc 6d 96 b2 5a 9c 69 df 46 2e a8 29 4c e6 ad 6f c6 03 e6 85 fb 08 4a \r\n"
    "U = [h*tA](PB + [xB_]RB), x || y:\r\n"
    "7c 3c 63 cc 9d 50 27 60 8e 26 71 97 dc 86 90 ea e9 5f 7c 8f 18 a1 28 9a 22 e6 2d 0b 2b 3c a2 82 d0 18 93 ce 35 85 "
    "a2 95 18 7b c4 36 d3 ee b4 41 6f bf 74 92 e8 67 5f 53 06 88 ec ae 55 c9 72 4f \r\n"
    "S1 = SB ok\r\n"
    "K = KDF(x || y || ZA || ZB, 16):\r\n"
    "ab e8 33 15 5f 6c 3c 4a 1b ba 3e 60 24 6a 24 03 \r\n"
    "SA (0x03), send to B:\r\n"
    "9a 53 65 6b 77 bc b6 f8 00 16 8f 2b 36 fb 35 6b 67 e0 5e fc b4 2a 0d 62 ad d6 03 55 a1 83 90 f3 \r\n"
    "inputG of B, RA || SA:\r\n"
    "55 4b 28 a6 44 e0 de 49 5c 4d 9b 53 61 d6 6b dc 35 23 06 85 34 fc 66 21 31 73 4d bd 31 88 ef b0 33 a8 a6 88 31 1c "
    "f7 30 2b 98 6a 25 08 4a b9 82 20 51 83 60 59 4a f6 89 0e 7e 7a b8 c6 ec 00 1d 9a 53 65 6b 77 bc b6 f8 00 16 8f 2b "
    "36 fb 35 6b 67 e0 5e fc b4 2a 0d 62 ad d6 03 55 a1 83 90 f3 \r\n";

// The hex run under a header line of an item's Result.
std::string section(const std::string& result, const std::string& header)
{
    // Takes the first match and returns one line of text. The header must include its own line
    // break, or the result would be cut at once. A missing header gives an empty string, and the
    // hex keeps its spaces, including the one at the end, so most callers pass it through
    // bytesFromHex.
    const std::size_t at = result.find(header);
    if (at == std::string::npos)
        return "";
    const std::size_t from = at + header.size();
    return result.substr(from, result.find("\r\n", from) - from);
}

TEST(Sm2KeyAgreementItem, ExampleIsTheInitiatorsFinishingRun)
{
    Bench b;
    fillExampleA(b);
    // Text left in Result beforehand must be gone after the run, since the comparison below is
    // with the whole field.
    b.set(Field::Result, u"guidance\r\n");
    EXPECT_EQ(calcSm2KeyAgreement(b.wb), Outcome::Ok);
    EXPECT_EQ(u8(b.result()), kExampleA);
    // PA and RA as OpenSSL computes them from dA and rA.
    const std::string out = u8(b.result());
    Bytes pa = bytesFromHex(section(out, "own public key PA = d*G, x || y:\r\n"));
    EXPECT_EQ(hexOf(pa), hexOf(opensslTimesG(bytesFromHex(u8(kSm2ExampleDA)))));
    EXPECT_EQ(hexOf(pa), hexOf(bytesFromHex(u8(kSm2ExamplePA))));
    EXPECT_EQ(hexOf(bytesFromHex(section(out, "RA = r*G, send to B, x || y:\r\n"))),
              hexOf(opensslTimesG(bytesFromHex(u8(kSm2ExampleRandomA)))));
    EXPECT_EQ(hexOf(bytesFromHex(u8(kSm2ExampleRB))), hexOf(opensslTimesG(bytesFromHex(u8(kSm2ExampleRandomB)))));
    // rA is used up: InputF holds a fresh r; nothing else changed.
    EXPECT_NE(b.get(Field::InputF), kSm2ExampleRandomA);
    // 32 bytes written as hex without spaces.
    EXPECT_EQ(b.get(Field::InputF).size(), 64u);
    EXPECT_EQ(b.get(Field::InputG), kSm2ExampleRBSB);

    // B's side of the example, as its guidance lines tell: RB || SB is the
    // example's InputG, and B accepts A's SA.
    Bench rb;
    rb.set(Field::InputA, u"2");
    rb.set(Field::InputB, kSm2ExampleDB);
    // A's printed lines go into B's fields just as they stand, spaces included, as a user would
    // paste them.
    rb.set(Field::InputC, u16(section(out, "own public key PA = d*G, x || y:\r\n")));
    rb.set(Field::InputD, kSm2ExampleIdA);
    rb.set(Field::InputE, kSm2ExampleIdB);
    rb.set(Field::InputF, kSm2ExampleRandomB);
    rb.set(Field::InputG, u16(section(out, "RA = r*G, send to B, x || y:\r\n")));
    rb.set(Field::InputH, u"16");
    ASSERT_EQ(calcSm2KeyAgreement(rb.wb), Outcome::Ok);
    EXPECT_EQ(hexOf(bytesFromHex(section(u8(rb.result()), "inputG of A, RB || SB:\r\n"))),
              hexOf(bytesFromHex(u8(kSm2ExampleRBSB))));
    // B still needs rB: the second run computes the shared point again from it to check SA.
    // Renewing it here would make that check fail.
    EXPECT_EQ(rb.get(Field::InputF), kSm2ExampleRandomB);
    // The only field changed for the second run is InputG, now 96 bytes instead of 64; the added
    // SA is what turns it into the finishing run.
    rb.set(Field::InputG, u16(section(out, "inputG of B, RA || SA:\r\n")));
    ASSERT_EQ(calcSm2KeyAgreement(rb.wb), Outcome::Ok);
    EXPECT_EQ(section(u8(rb.result()), "K = KDF(x || y || ZA || ZB, 16):\r\n"),
              section(out, "K = KDF(x || y || ZA || ZB, 16):\r\n"));
}

// Two people, each with a Workbench of their own, exchange only what the
// items tell them to send; both InputF start empty. IDs of 18 and 17 bytes
// (the lengths of GB/T 32918.3's own IDs), then of 8191 and 1.
struct Person {
    // InputC stays unset in the constructor because the peer's key pair doesn't exist until both
    // persons are built; the test fills it in afterwards.
    Bench b;
    Bytes d, x, y;
    std::string out;
    Person(const char16_t* role, const Bytes& ownId, const Bytes& peerId, const std::string& klen)
    {
        test::opensslSm2KeyPair(d, x, y);
        b.set(Field::InputA, role);
        b.set(Field::InputB, u16(hexOf(d)));
        b.set(Field::InputD, u16(hexOf(peerId)));
        b.set(Field::InputE, u16(hexOf(ownId)));
        b.set(Field::InputF, u"");
        b.set(Field::InputH, u16(klen));
    }
    Outcome run(const std::string& peerSent)
    {
        // Only InputG changes between runs. InputF is left as the item wrote it, which is how r
        // survives from one step to the next.
        b.set(Field::InputG, u16(peerSent));
        const Outcome outcome = calcSm2KeyAgreement(b.wb);
        out = u8(b.result());
        return outcome;
    }
};

TEST(Sm2KeyAgreementItem, TwoPeopleCompleteTheExchange)
{
    const Bytes alice = bytesFromHex("414C494345313233405941484F4F2E434F4D"),
                bill = bytesFromHex("42494C4C343536405941484F4F2E434F4D");
    struct Case {
        Bytes idA, idB;
        std::string klen;
    };
    // The second case takes the longest and the shortest ID accepted, and its 48-byte key needs
    // one and a half KDF blocks.
    const Case cases[] = {{alice, bill, "16"}, {Bytes(8191, 0x5A), Bytes(1, 0x42), "48"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.klen);
        Person a(u"1", c.idA, c.idB, c.klen), b(u"2", c.idB, c.idA, c.klen);
        a.b.set(Field::InputC, u16(hexOf(concat(b.x, b.y))));
        b.b.set(Field::InputC, u16(hexOf(concat(a.x, a.y))));

        // 1. A: RA from a fresh rA, which stays in InputF.
        ASSERT_EQ(a.run(""), Outcome::Ok) << a.out;
        const std::string rA = section(a.out, "rA from system generator, kept in inputF:\r\n");
        EXPECT_EQ(hexOf(bytesFromHex(rA)), u8(a.b.get(Field::InputF)));
        const std::string ra = section(a.out, "RA = r*G, send to B, x || y:\r\n");
        EXPECT_EQ(hexOf(bytesFromHex(ra)), hexOf(opensslTimesG(bytesFromHex(rA))));
        EXPECT_TRUE(a.out.ends_with("next: RB || SB from B in inputG, rA stays in inputF\r\n"));
        EXPECT_EQ(a.out.find("K = "), std::string::npos);

        // 2. B: RA in, K, and RB || SB out; rB stays.
        ASSERT_EQ(b.run(ra), Outcome::Ok) << b.out;
        const std::u16string rB = b.b.get(Field::InputF);
        EXPECT_EQ(hexOf(bytesFromHex(section(b.out, "rB from system generator, kept in inputF:\r\n"))), u8(rB));
        // The header contains the key length, so it has to be built for each case to be found.
        const std::string kHeader = "K = KDF(x || y || ZA || ZB, " + c.klen + "):\r\n";
        const std::string kB = section(b.out, kHeader);
        EXPECT_EQ(bytesFromHex(kB).size(), std::stoul(c.klen));
        EXPECT_TRUE(b.out.ends_with("next: RA || SA from A in inputG checks SA, rB stays in inputF\r\n"));

        // 3. A: RB || SB in, SB checked, the same K, RA || SA out; rA used up.
        ASSERT_EQ(a.run(section(b.out, "inputG of A, RB || SB:\r\n")), Outcome::Ok) << a.out;
        EXPECT_NE(a.out.find("S1 = SB ok\r\n"), std::string::npos);
        EXPECT_EQ(section(a.out, kHeader), kB);
        // The finishing run has used rA, so InputF must now hold another number; a new exchange
        // then can't repeat RA.
        EXPECT_NE(u8(a.b.get(Field::InputF)), hexOf(bytesFromHex(rA)));
        EXPECT_EQ(section(a.out, "ZA:\r\n"), section(b.out, "ZA:\r\n"));

        // 4. B: RA || SA in, SA checked, K again; rB used up.
        ASSERT_EQ(b.run(section(a.out, "inputG of B, RA || SA:\r\n")), Outcome::Ok) << b.out;
        EXPECT_NE(b.out.find("S2 = SA ok\r\n"), std::string::npos);
        EXPECT_EQ(section(b.out, kHeader), kB);
        EXPECT_NE(b.b.get(Field::InputF), rB);
    }
}

// A confirmation that does not match (altered on the way, or an r that is
// not the one R was made from) ends the exchange: no K, nothing derived
// from the shared point, and this side's r is used up.
TEST(Sm2KeyAgreementItem, WrongConfirmationShowsNoKey)
{
    Bench ex;
    fillExampleA(ex);
    // This good run is only there to get a valid RA || SA, which the last case then spoils for B.
    calcSm2KeyAgreement(ex.wb);
    const std::string raSa = section(u8(ex.result()), "inputG of B, RA || SA:\r\n");
    auto flipLast = [](std::string hex) {
        // Changes one digit in the last byte, which belongs to the confirmation, so R before it
        // stays a valid point. For a line from section(), ending "f3 ", the digit at size - 2 is
        // the 3, which becomes 0.
        hex[hex.size() - 2] = hex[hex.size() - 2] == '0' ? '1' : '0';
        return hex;
    };
    struct Case {
        const char* what;
        bool initiator;
        std::u16string f, g;
        std::string line;
    };
    // In the second case SB itself is intact, but B computed it for the RA made from the example's
    // rA. With another r, A gets another shared point and so another S1.
    const Case cases[] = {
        {"SB altered", true, std::u16string(kSm2ExampleRandomA), u16(flipLast(u8(kSm2ExampleRBSB))),
         "S1 != SB, exchange failed, no key\r\n"},
        {"A's r renewed before the finishing run", true, u16(hexOf(freshRandom())), std::u16string(kSm2ExampleRBSB),
         "S1 != SB, exchange failed, no key\r\n"},
        {"SA altered", false, std::u16string(kSm2ExampleRandomB), u16(flipLast(raSa)),
         "S2 != SA, exchange failed, no key\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        fillExampleA(b);
        // Turns A's fields into B's: own and peer values change places and the role becomes 2.
        if (!c.initiator) {
            b.set(Field::InputA, u"2");
            b.set(Field::InputB, kSm2ExampleDB);
            b.set(Field::InputC, kSm2ExamplePA);
            b.set(Field::InputD, kSm2ExampleIdA);
            b.set(Field::InputE, kSm2ExampleIdB);
        }
        b.set(Field::InputF, c.f);
        b.set(Field::InputG, c.g);
        EXPECT_EQ(calcSm2KeyAgreement(b.wb), Outcome::Failed);
        const std::string out = u8(b.result());
        // The output stops right after the peer's shortened x, which comes from the R sent in the
        // open. The first ending is the initiator's, the second the responder's.
        EXPECT_TRUE(out.ends_with("xB_ of RB:\r\nd9 31 1b 57 bd d7 d8 f4 85 51 f9 ca 1d e3 98 54 \r\n" + c.line) ||
                    out.ends_with("xA_ of RA:\r\nb5 23 06 85 34 fc 66 21 31 73 4d bd 31 88 ef b0 \r\n" + c.line))
            << out;
        for (const char* derived : {"K = ", "U = ", "V = ", "tA = ", "tB = ", "SA (0x03)", "SB (0x02)", "inputG of"})
            EXPECT_EQ(out.find(derived), std::string::npos) << derived;
        EXPECT_EQ(out.find("ab e8 33 15 5f 6c 3c 4a"), std::string::npos);  // the example's K
        // Unlike a refused input, a failed confirmation has already used r, so the field must
        // change here.
        EXPECT_NE(b.get(Field::InputF), c.f);
    }
}

TEST(Sm2KeyAgreementItem, ChecksStopBeforeResultIsEmptied)
{
    // Keeps 127 of the 128 hex digits of RB and sets the last digit of y to 0. It serves as both a
    // bad ephemeral point and a bad public key.
    const std::u16string offCurve = std::u16string(kSm2ExampleRB.substr(0, 127)) + u"0";
    // 8192 is the first length too long: Z begins with the ID's length in bits as two bytes, and
    // 8191 * 8 = 65528 fits while 8192 * 8 = 65536 doesn't.
    const std::u16string id8192(2 * 8192, u'4');
    const std::u16string fresh = u16(hexOf(freshRandom()));
    const std::u16string zero32(64, u'0'), ones62(62, u'1'), ones126(126, u'1');
    // A good set of fields up to the confirmation: SB doesn't belong to the fresh r. A case that
    // slipped past its check would therefore end with the S1 line and not with the text expected
    // for it.
    const test::FieldText base[] = {{Field::InputA, u"1"},
                                    {Field::InputB, kSm2ExampleDA},
                                    {Field::InputC, kSm2ExamplePB},
                                    {Field::InputD, kSm2ExampleIdB},
                                    {Field::InputE, kSm2ExampleIdA},
                                    {Field::InputF, fresh},
                                    {Field::InputG, kSm2ExampleRBSB},
                                    {Field::InputH, u"16"}};
    const ItemFunction agree = calcSm2KeyAgreement;
    const test::RefusalCase cases[] = {
        {"role 3", agree, {{Field::InputA, u"3"}}, u"role err, inputA 1 initiator or 2 responder"},
        {"no role", agree, {{Field::InputA, u""}}, u"role err, inputA 1 initiator or 2 responder"},
        {"short key", agree, {{Field::InputB, ones62}}, u"bPrivateKey len not 32"},
        {"short peer key", agree, {{Field::InputC, ones126}}, u"bPeerPublicKey len not 64"},
        {"no peer ID", agree, {{Field::InputD, u""}}, u"bPeerUserID len err"},
        {"peer ID too long", agree, {{Field::InputD, id8192}}, u"bPeerUserID len 8192 too long, max 8191"},
        {"no own ID", agree, {{Field::InputE, u""}}, u"bUserID len err"},
        {"own ID too long", agree, {{Field::InputE, id8192}}, u"bUserID len 8192 too long, max 8191"},
        {"short r", agree, {{Field::InputF, u"0102"}}, u"bRandomNum len not 32"},
        {"r zero", agree, {{Field::InputF, zero32}}, u"random num should between 1~n-1"},
        {"r = d", agree, {{Field::InputF, kSm2ExampleDA}}, u"random num equals private key, refused"},
        {"B's published r",
         agree,
         {{Field::InputF, kSm2ExampleRandomB}},
         u"random num is a published example, only for its own key; clear inputF for a fresh one"},
        {"key zero", agree, {{Field::InputB, zero32}}, u"private key should between 1~n-1"},
        {"peer R one byte", agree, {{Field::InputG, u"01"}}, u"bPeerR len err, inputG RB (64) or RB || SB (96)"},
        {"peer R off the curve", agree, {{Field::InputG, offCurve}}, u"peer R not on curve"},
        {"peer key off the curve", agree, {{Field::InputC, offCurve}}, u"peer public key not on curve"},
        {"key length 0", agree, {{Field::InputH, u"0"}}, u"bKeyLen err, 1~1024 bytes"},
        {"key length 1025", agree, {{Field::InputH, u"1025"}}, u"bKeyLen err, 1~1024 bytes"},
        {"key length 16a", agree, {{Field::InputH, u"16a"}}, u"bKeyLen err, 1~1024 bytes"},
        {"no key length", agree, {{Field::InputH, u""}}, u"bKeyLen err, 1~1024 bytes"},
    };
    test::expectRefusals(base, cases);
    // r was not used: InputF keeps what it held.
    for (const test::RefusalCase& c : cases) {
        SCOPED_TRACE(std::string(c.what));
        Bench b;
        // The base goes in first and the case's own field after it, so the later value replaces
        // the good one.
        for (const test::FieldText& f : base)
            b.set(f.field, f.text);
        for (const test::FieldText& f : c.fields)
            b.set(f.field, f.text);
        // Read back after both loops, so the cases that spoil InputF are compared with their own
        // bad value.
        const std::u16string f = b.get(Field::InputF);
        c.run(b.wb);
        EXPECT_EQ(b.get(Field::InputF), f);
    }

    // B always needs A's R.
    Bench b;
    fillExampleA(b);
    b.set(Field::InputA, u"2");
    // An empty InputG is a valid first step for A only. B has nothing to compute a shared point
    // from without RA, so the same field is an error for role 2.
    b.set(Field::InputG, u"");
    b.set(Field::Result, u"");
    EXPECT_EQ(calcSm2KeyAgreement(b.wb), Outcome::Failed);
    EXPECT_EQ(u8(b.result()), "bPeerR len err, inputG RA (64) or RA || SA (96)\r\n");

    // Spaces around the key length are allowed, as in "%02x " runs.
    Bench spaced;
    fillExampleA(spaced);
    // RB alone, without SB, is accepted too: the run then has no confirmation to check and still
    // ends Ok.
    spaced.set(Field::InputG, kSm2ExampleRB);
    spaced.set(Field::InputH, u" 32 ");
    EXPECT_EQ(calcSm2KeyAgreement(spaced.wb), Outcome::Ok);
    EXPECT_NE(u8(spaced.result()).find("KeyLen = 32\r\n"), std::string::npos);
}

}  // namespace
}  // namespace korvex
