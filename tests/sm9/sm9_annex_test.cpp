// The four worked examples of GB/T 38635.2-2020 (Annexes A-D) end to end
// through the pure functions, every intermediate value the annexes print.
#include <gtest/gtest.h>

#include <cstring>

#include "algo/sm9/sm9.h"
#include "sm9_vectors.h"

namespace korvex {
namespace {

using test::annexBytes;
using test::annexHex;
using test::upperHex;

// Runs the pure SM9 functions on fixed master keys and fixed random numbers and compares what they
// return, and what they record in their trace structs, with named vectors as hex text. The data
// follows the protocol: a master key gives the master public key and the user keys, the public key
// is prepared once, and the operation runs on the prepared form. The receiving side is fed what
// the sending side just produced, so both halves must agree with each other as well as with the
// vectors. Steps that later ones depend on use ASSERT, so a failure there ends the test.
template <std::size_t N>
std::string hex(const std::array<std::uint8_t, N>& a)
{
    return upperHex(a.data(), a.size());
}
std::string hex(const std::vector<std::uint8_t>& v)
{
    return upperHex(v.data(), v.size());
}

// Lays the bytes of a named vector straight over a T, so T has to be a plain byte struct exactly
// as long as the vector. The size check carries the vector's name, which tells a wrong entry from
// a wrong result.
template <class T>
T load(const std::string& name)
{
    T out{};
    const auto v = annexBytes(name);
    EXPECT_EQ(v.size(), sizeof out) << name;
    std::copy(v.begin(), v.end(), reinterpret_cast<std::uint8_t*>(&out));
    return out;
}

// Writes the vector through a reference to the Sm9Scalar part of the key. A cast to the value type
// would fill a temporary and leave k as it was.
Sm9MasterKey master(const std::string& name)
{
    Sm9MasterKey k;
    static_cast<Sm9Scalar&>(k) = load<Sm9Scalar>(name);
    return k;
}

// The length comes from strlen, so the closing zero is not hashed as part of an ID or a message.
Sm9Bytes text(const char* s)
{
    return {reinterpret_cast<const std::uint8_t*>(s), std::strlen(s)};
}

TEST(Sm9Annex, A_Signature)
{
    const Sm9MasterKey ks = master("A.ks");
    Sm9G2Bytes ppubs;
    ASSERT_EQ(sm9SignMasterPublicKey(ks, ppubs), Sm9Status::Ok);
    EXPECT_EQ(hex(ppubs), annexHex("A.Ppub-s"));

    Sm9SignUserKey dsA;
    Sm9ExtractTrace ex;
    // Extraction mixes the identifier byte for signing into the hash of the ID. The key exchange
    // and encryption tests pass other constants, so one ID gets a different key for each use.
    ASSERT_EQ(sm9ExtractSignKey(ks, text("Alice"), kSm9HidSign, dsA, &ex), Sm9Status::Ok);
    EXPECT_EQ(hex(ex.h1), annexHex("A.H1"));
    EXPECT_EQ(hex(ex.t1), annexHex("A.t1"));
    EXPECT_EQ(hex(ex.t2), annexHex("A.t2"));
    EXPECT_EQ(hex(dsA), annexHex("A.dsA"));

    Sm9SignMaster m;
    ASSERT_EQ(sm9PrepareSignMaster(ppubs, m), Sm9Status::Ok);
    Sm9Signature sig;
    Sm9SignTrace st;
    // The random number is passed in rather than drawn, which is what makes g, w, h and S
    // repeatable and comparable with printed values.
    ASSERT_EQ(sm9Sign(m, dsA, text("Chinese IBS standard"), load<Sm9Scalar>("A.r"), sig, &st), Sm9Status::Ok);
    EXPECT_EQ(hex(st.g), annexHex("A.g"));
    EXPECT_EQ(hex(st.w), annexHex("A.w"));
    EXPECT_EQ(hex(sig.h), annexHex("A.h"));
    EXPECT_EQ(hex(st.l), annexHex("A.l"));
    EXPECT_EQ(hex(sig.s), annexHex("A.S"));

    Sm9VerifyTrace vt;
    // Verification is given S in its 65-byte form, the byte 04 before the 64 bytes of the point,
    // while the signer returns the bare 64 bytes.
    std::vector<std::uint8_t> s04{0x04};
    s04.insert(s04.end(), sig.s.begin(), sig.s.end());
    ASSERT_EQ(sm9Verify(m, text("Alice"), text("Chinese IBS standard"), sig.h, s04, &vt), Sm9Status::Ok);
    EXPECT_EQ(hex(vt.g), annexHex("A.g"));
    EXPECT_EQ(hex(vt.t), annexHex("A.t"));
    EXPECT_EQ(hex(vt.h1), annexHex("A.H1"));
    EXPECT_EQ(hex(vt.p), annexHex("A.P"));
    EXPECT_EQ(hex(vt.u), annexHex("A.u"));
    // The verifier reaches the signer's w without knowing r: t is g^h and u is g^(r-h), so their
    // product is g^r. The hash over the message and w then has to give h again, which the next
    // line compares.
    EXPECT_EQ(hex(vt.w), annexHex("A.w"));
    EXPECT_EQ(hex(vt.h2), annexHex("A.h"));
}

TEST(Sm9Annex, B_KeyExchange)
{
    const Sm9MasterKey ke = master("B.ke");
    Sm9G1Bytes ppube;
    ASSERT_EQ(sm9EncMasterPublicKey(ke, ppube), Sm9Status::Ok);
    EXPECT_EQ(hex(ppube), annexHex("B.Ppub-e"));
    Sm9EncUserKey deA, deB;
    Sm9ExtractTrace exA, exB;
    ASSERT_EQ(sm9ExtractEncKey(ke, text("Alice"), kSm9HidExchange, deA, &exA), Sm9Status::Ok);
    // Both user keys come from one master key and differ through the ID alone, so each trace is
    // compared with its own set of vectors.
    ASSERT_EQ(sm9ExtractEncKey(ke, text("Bob"), kSm9HidExchange, deB, &exB), Sm9Status::Ok);
    EXPECT_EQ(hex(exA.h1), annexHex("B.H1A"));
    EXPECT_EQ(hex(exA.t1), annexHex("B.t1A"));
    EXPECT_EQ(hex(exA.t2), annexHex("B.t2A"));
    EXPECT_EQ(hex(deA), annexHex("B.deA"));
    EXPECT_EQ(hex(exB.h1), annexHex("B.H1B"));
    EXPECT_EQ(hex(exB.t1), annexHex("B.t1B"));
    EXPECT_EQ(hex(exB.t2), annexHex("B.t2B"));
    EXPECT_EQ(hex(deB), annexHex("B.deB"));

    Sm9EncMaster m;
    ASSERT_EQ(sm9PrepareEncMaster(ppube, m), Sm9Status::Ok);
    const Sm9Scalar rA = load<Sm9Scalar>("B.rA"), rB = load<Sm9Scalar>("B.rB");
    Sm9G1Bytes ra, rb, qb, qa;
    // Each side makes its ephemeral point for the other side's ID: the initiator's RA is a
    // multiple of Bob's QB, and RB below a multiple of Alice's QA. Swapping the IDs would give
    // points the peer's private key does not fit.
    ASSERT_EQ(sm9ExchangeEphemeral(m, text("Bob"), rA, ra, &qb), Sm9Status::Ok);
    EXPECT_EQ(hex(qb), annexHex("B.QB"));
    EXPECT_EQ(hex(ra), annexHex("B.RA"));
    ASSERT_EQ(sm9ExchangeEphemeral(m, text("Alice"), rB, rb, &qa), Sm9Status::Ok);
    EXPECT_EQ(hex(qa), annexHex("B.QA"));
    EXPECT_EQ(hex(rb), annexHex("B.RB"));

    Sm9ExchangeResult b;
    // The responder runs first and has no confirmation from the peer yet, hence the empty
    // argument. It still gets both confirmation values: s82 is what it sends as SB, s83 is what it
    // expects back as SA.
    ASSERT_EQ(sm9ExchangeKeys(m, false, text("Alice"), text("Bob"), deB, rB, ra, 16, {}, b), Sm9Status::Ok);
    EXPECT_EQ(hex(b.g1), annexHex("B.g1"));
    EXPECT_EQ(hex(b.g2), annexHex("B.g2"));
    EXPECT_EQ(hex(b.g3), annexHex("B.g3"));
    EXPECT_EQ(hex(b.key), annexHex("B.SK"));
    EXPECT_EQ(hex(b.s82), annexHex("B.SB"));
    EXPECT_EQ(hex(b.s83), annexHex("B.SA"));

    Sm9ExchangeResult a;
    // The initiator's run takes the same two IDs in the same order, its own key and rA, and the
    // responder's s82 as the value to check. An Ok therefore means that both sides derived the
    // same secrets.
    ASSERT_EQ(sm9ExchangeKeys(m, true, text("Alice"), text("Bob"), deA, rA, rb, 16, b.s82, a), Sm9Status::Ok);
    EXPECT_EQ(hex(a.g1), annexHex("B.g1"));
    EXPECT_EQ(hex(a.g2), annexHex("B.g2"));
    EXPECT_EQ(hex(a.g3), annexHex("B.g3"));
    EXPECT_EQ(hex(a.key), annexHex("B.SK"));
    EXPECT_EQ(hex(a.s83), annexHex("B.SA"));
    // B checks A's SA
    Sm9ExchangeResult b2;
    // The responder repeats its run with the same rB and RA. A new rB would change the shared
    // values, and SA would no longer match.
    EXPECT_EQ(sm9ExchangeKeys(m, false, text("Alice"), text("Bob"), deB, rB, ra, 16, a.s83, b2), Sm9Status::Ok);
}

TEST(Sm9Annex, C_KeyEncapsulation)
{
    const Sm9MasterKey ke = master("C.ke");
    Sm9G1Bytes ppube;
    ASSERT_EQ(sm9EncMasterPublicKey(ke, ppube), Sm9Status::Ok);
    EXPECT_EQ(hex(ppube), annexHex("C.Ppub-e"));
    Sm9EncUserKey deB;
    Sm9ExtractTrace ex;
    ASSERT_EQ(sm9ExtractEncKey(ke, text("Bob"), kSm9HidEncrypt, deB, &ex), Sm9Status::Ok);
    EXPECT_EQ(hex(ex.h1), annexHex("C.H1B"));
    EXPECT_EQ(hex(ex.t1), annexHex("C.t1"));
    EXPECT_EQ(hex(ex.t2), annexHex("C.t2"));
    EXPECT_EQ(hex(deB), annexHex("C.deB"));

    Sm9EncMaster m;
    ASSERT_EQ(sm9PrepareEncMaster(ppube, m), Sm9Status::Ok);
    std::vector<std::uint8_t> k;
    Sm9G1Bytes c;
    Sm9EncapsulateTrace tr;
    // The encapsulated key has no input of its own: it is derived from C, w and the ID, so a fixed
    // r and a length of 32 bytes settle it completely.
    ASSERT_EQ(sm9Encapsulate(m, text("Bob"), load<Sm9Scalar>("C.r"), 32, k, c, &tr), Sm9Status::Ok);
    EXPECT_EQ(hex(tr.h1), annexHex("C.H1B"));
    EXPECT_EQ(hex(tr.qb), annexHex("C.QB"));
    EXPECT_EQ(hex(c), annexHex("C.C"));
    EXPECT_EQ(hex(tr.g), annexHex("C.g"));
    EXPECT_EQ(hex(tr.w), annexHex("C.w"));
    EXPECT_EQ(hex(k), annexHex("C.K"));

    std::vector<std::uint8_t> k2;
    Sm9GtBytes w;
    // Bob's side gets neither r nor the master data. It recovers w from C with deB, and equal w
    // and key bytes show that both directions meet.
    ASSERT_EQ(sm9Decapsulate(text("Bob"), deB, c, 32, k2, &w), Sm9Status::Ok);
    EXPECT_EQ(hex(w), annexHex("C.w"));
    EXPECT_EQ(hex(k2), annexHex("C.K"));
}

// Annex D encrypts to Bob under the master key of annex C, in both variants.
class Sm9AnnexD : public ::testing::Test {
protected:
    // GoogleTest calls this before each test on a new fixture object, and a failed ASSERT here
    // keeps the test body from running with a half-made key.
    void SetUp() override
    {
        const Sm9MasterKey ke = master("C.ke");
        Sm9G1Bytes ppube;
        ASSERT_EQ(sm9EncMasterPublicKey(ke, ppube), Sm9Status::Ok);
        ASSERT_EQ(sm9ExtractEncKey(ke, text("Bob"), kSm9HidEncrypt, deB), Sm9Status::Ok);
        ASSERT_EQ(sm9PrepareEncMaster(ppube, m), Sm9Status::Ok);
    }
    Sm9EncUserKey deB;
    Sm9EncMaster m;
};

TEST_F(Sm9AnnexD, EncryptionStream)
{
    std::vector<std::uint8_t> c;
    Sm9EncryptTrace tr;
    ASSERT_EQ(
        sm9Encrypt(m, text("Bob"), text("Chinese IBE standard"), load<Sm9Scalar>("D.r"), Sm9Cipher::Stream, c, &tr),
        Sm9Status::Ok);
    EXPECT_EQ(hex(tr.qb), annexHex("C.QB"));
    EXPECT_EQ(hex(tr.g), annexHex("C.g"));
    EXPECT_EQ(hex(tr.w), annexHex("D.w"));
    EXPECT_EQ(hex(tr.k1), annexHex("D.K1"));
    EXPECT_EQ(hex(tr.k2), annexHex("D.K2"));
    EXPECT_EQ(hex(tr.c2), annexHex("D.C2"));
    EXPECT_EQ(hex(tr.c3), annexHex("D.C3"));
    EXPECT_EQ(hex(c), annexHex("D.C"));
    // The ciphertext is C1, C3, C2 in that order. C1 is a point of 64 bytes, so it takes the first
    // 128 hex digits.
    EXPECT_EQ(hex(c).substr(0, 128), annexHex("D.C1"));

    std::vector<std::uint8_t> msg;
    Sm9DecryptTrace dt;
    ASSERT_EQ(sm9Decrypt(text("Bob"), deB, c, Sm9Cipher::Stream, msg, &dt), Sm9Status::Ok);
    EXPECT_EQ(std::string(msg.begin(), msg.end()), "Chinese IBE standard");
    EXPECT_EQ(hex(dt.w), annexHex("D.w"));
    EXPECT_EQ(hex(dt.k1), annexHex("D.K1"));
    EXPECT_EQ(hex(dt.k2), annexHex("D.K2"));
    // The decryptor's u is the hash recomputed over C2 and K2; equality with C3 is what lets the
    // message through.
    EXPECT_EQ(hex(dt.u), annexHex("D.C3"));
}

TEST_F(Sm9AnnexD, EncryptionSm4Block)
{
    std::vector<std::uint8_t> c;
    Sm9EncryptTrace tr;
    // With the r of the stream test C1 and w come out the same, but K1 is now a cipher key instead
    // of a mask as long as the message, so K1 and K2 are cut differently from the derived bytes.
    // The 20-byte message is padded to 32 bytes before encryption.
    ASSERT_EQ(
        sm9Encrypt(m, text("Bob"), text("Chinese IBE standard"), load<Sm9Scalar>("D.r"), Sm9Cipher::Sm4Ecb, c, &tr),
        Sm9Status::Ok);
    EXPECT_EQ(hex(tr.c1), annexHex("D.C1"));
    EXPECT_EQ(hex(tr.w), annexHex("D.w"));
    EXPECT_EQ(hex(tr.k1), annexHex("D.blockK1"));
    EXPECT_EQ(hex(tr.k2), annexHex("D.blockK2"));
    EXPECT_EQ(hex(tr.c2), annexHex("D.blockC2"));
    EXPECT_EQ(hex(tr.c3), annexHex("D.blockC3"));
    EXPECT_EQ(hex(c), annexHex("D.blockC"));

    std::vector<std::uint8_t> msg;
    Sm9DecryptTrace dt;
    ASSERT_EQ(sm9Decrypt(text("Bob"), deB, c, Sm9Cipher::Sm4Ecb, msg, &dt), Sm9Status::Ok);
    EXPECT_EQ(std::string(msg.begin(), msg.end()), "Chinese IBE standard");
    EXPECT_EQ(hex(dt.k1), annexHex("D.blockK1"));
    EXPECT_EQ(hex(dt.u), annexHex("D.blockC3"));

    // the stream ciphertext read as a block one: C2 of 20 bytes
    std::vector<std::uint8_t> none;
    EXPECT_EQ(sm9Decrypt(text("Bob"), deB, annexBytes("D.C"), Sm9Cipher::Sm4Ecb, none), Sm9Status::BadBlockLength);
    // 20 is not a multiple of 16, so the call is refused and the output stays without any
    // plaintext.
    EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace korvex
