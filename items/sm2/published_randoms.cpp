#include "items/sm2/published_randoms.h"

#include <algorithm>
#include <array>
#include <vector>

#include "items/sm2/sm2_exchange_example.h"
#include "text/hex_digits.h"

namespace korvex {

namespace {

// Key sets: SM2 and the SM9 key exchange name the private key (d, de); an
// SM9 signature its signing key dsA; an SM9 encryption or encapsulation,
// which has no secret of the sender's, the recipient: Ppub-e || IDB.
// (The SM9 values are written out here rather than taken from
// items/sm9/sm9_examples.h, which would make SM2 depend on SM9; a test
// checks every entry against the annex vector files.)
// Ppub-e of Annexes C and D, and "Bob".
constexpr std::u16string_view kSm9PpubE = u"787ED7B8A51F3AB84E0A66003F32DA5C720B17ECA7137D39ABC66E3C80A892FF"
                                          u"769DE61791E5ADC4B9FF85A31354900B202871279A8C49DC3F220F644C57A7B1";
constexpr std::u16string_view kSm9IdBob = u"426F62";

constexpr std::array kTable{
    // GB/T 32918.2-2016 Annex A (example curve): k with dA.
    PublishedRandom{"GB/T 32918.2 Annex A", u"6CB28D99385C175C94F94E934817663FC176D925DD72B727260DBAAE1FB2F96F",
                    u"128B2FA8BD433C6C068C8D803DFF79792A519A55171B1B650C23661D15897263"},
    // GB/T 32918.3-2016 Annex A (example curve): rA with dA, rB with dB.
    PublishedRandom{"GB/T 32918.3 Annex A", u"83A2C9C8B96E5AF70BD480B472409A9A327257F1EBB73F5B073354B248668563",
                    u"6FCBA2EF9AE0AB902BC3BDE3FF915D44BA4CC78F88E2F8E7F8996D3B8CCEEDEE"},
    PublishedRandom{"GB/T 32918.3 Annex A", u"33FE21940342161C55619C4A0C060293D543C80AF19748CE176D83477DE71C80",
                    u"5E35D7D3F3C54DBAC72E61819E730B019A84208CA3A35E4C2E353DFCCB2A3B53"},
    // GB/T 32918.4-2016 Annex A (example curve): k with dB.
    PublishedRandom{"GB/T 32918.4 Annex A", u"4C62EEFD6ECFC2B95B92FD6C3D9575148AFA17425546D49018E5388D49DD7B4F",
                    u"1649AB77A00637BD5E2EFE283FBF353534AA7F7CB89463F208DDBC2920BB0DA0"},
    // GB/T 32918.5-2017 (the recommended curve): one k for the signature and
    // the encryption examples, both with the same private key.
    PublishedRandom{"GB/T 32918.5", u"59276E27D506861A16680F3AD9C02DCCEF3CC1FA3CDBE4CE6D54B80DEAC1BC21",
                    u"3945208F7B2144B13F36E38AC6D39F95889393692860B51A42FB81EF4DF7C5B8"},
    // The example of "SM2_key_agreement" (recommended curve): rA with dA, rB with dB.
    PublishedRandom{"SM2_key_agreement example", kSm2ExampleRandomA, kSm2ExampleDA},
    PublishedRandom{"SM2_key_agreement example", kSm2ExampleRandomB, kSm2ExampleDB},
    // GB/T 38635.2-2020 Annex A: r with dsA.
    PublishedRandom{"GB/T 38635.2 Annex A", u"033C8616B06704813203DFD00965022ED15975C662337AED648835DC4B1CBE",
                    u"A5702F05CF1315305E2D6EB64B0DEB923DB1A0BCF0CAFF90523AC8754AA69820"
                    u"78559A844411F9825C109F5EE3F52D720DD01785392A727BB1556952B2B013D3"},
    // GB/T 38635.2-2020 Annex B: rA with deA, rB with deB.
    PublishedRandom{"GB/T 38635.2 Annex B", u"5879DD1D51E175946F23B1B41E93BA31C584AE59A426EC1046A4D03B06C8",
                    u"0FE8EAB395199B56BF1D75BD2CD610B6424F08D1092922C5882B52DCD6CA832A"
                    u"7DA57BC50241F9E5BFDDC075DD9D32C7777100D736916CFC165D8D36E0634CD7"
                    u"83A457DAF52CAD464C903B26062CAF937BB40E37DADED9EDA401050E49C8AD0C"
                    u"6970876B9AAD1B7A50BB4863A11E574AF1FE3C5975161D73DE4C3AF621FB1EFB"},
    PublishedRandom{"GB/T 38635.2 Annex B", u"018B98C44BEF9F8537FB7D071B2C928B3BC65BD3D69E1EEE213564905634FE",
                    u"74CCC3AC9C383C60AF083972B96D05C75F12C8907D128A17ADAFBAB8C5A4ACF7"
                    u"01092FF4DE89362670C21711B6DBE52DCD5F8E40C6654B3DECE573C2AB3D29B2"
                    u"44B0294AA04290E1524FF3E3DA8CFD432BB64DE3A8040B5B88D1B5FC86A4EBC1"
                    u"8CFC48FB4FF37F1E27727464F3C34E2153861AD08E972D1625FC1A7BD18D5539"},
    // GB/T 38635.2-2020 Annexes C and D, both to "Bob" under one master key:
    // r of the key encapsulation and r of the encryption.
    PublishedRandom{"GB/T 38635.2 Annex C", u"74015F8489C01EF4270456F9E6475BFB602BDE7F33FD482AB4E3684A6722", kSm9PpubE,
                    kSm9IdBob},
    PublishedRandom{"GB/T 38635.2 Annex D", u"AAC0541779C8FC45E3E2CB25C12B5D2576B2129AE8BB5EE2CBE5EC9E785C", kSm9PpubE,
                    kSm9IdBob},
};

// The tables hold hex digits only; anything else would count as 0.
int digit(char16_t c)
{
    return std::max(0, hexDigitValue(c));
}

std::vector<std::uint8_t> bytesOf(std::u16string_view hex)
{
    std::vector<std::uint8_t> out(hex.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::uint8_t>(digit(hex[2 * i]) << 4 | digit(hex[2 * i + 1]));
    return out;
}

// The integer's bytes without leading zero bytes.
std::span<const std::uint8_t> significant(std::span<const std::uint8_t> v)
{
    std::size_t i = 0;
    while (i < v.size() && v[i] == 0)
        ++i;
    return v.subspan(i);
}

bool equal(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace

std::span<const PublishedRandom> publishedRandoms()
{
    return kTable;
}

bool isPublishedRandomMisused(std::span<const std::uint8_t> random, std::span<const std::uint8_t> keySet)
{
    const auto r = significant(random);
    bool published = false;
    for (const PublishedRandom& entry : kTable) {
        const std::vector<std::uint8_t> value = bytesOf(entry.random);
        if (!equal(significant(value), r))
            continue;
        published = true;
        std::vector<std::uint8_t> key = bytesOf(entry.keySet);
        const std::vector<std::uint8_t> id = bytesOf(entry.keySetId);
        key.insert(key.end(), id.begin(), id.end());
        if (equal(key, keySet))
            return false;
    }
    return published;
}

}  // namespace korvex
