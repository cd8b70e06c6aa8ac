// Source: CRC RevEng catalogue, 11 December 2024 ("Catalogue of parametrised
// CRC algorithms", page last updated 11 December 2024). One row a model:
// name, width, poly, init, refin, refout, xorout, check over "123456789",
// residue, former names. Values are copied as the catalogue prints them.
#include "algo/crc/crc_catalogue.h"

#include <cctype>
#include <vector>

#include "text/hex_digits.h"

namespace korvex::crc {
namespace {

// CRC RevEng catalogue, 11 December 2024.
// One model a line, as the catalogue lists them.
// clang-format off
constexpr CatalogueRow kRows[] = {
    {"CRC-3/GSM", 3, "3", "0", false, false, "7", "4", "2", ""},
    {"CRC-3/ROHC", 3, "3", "7", true, true, "0", "6", "0", ""},
    {"CRC-4/G-704", 4, "3", "0", true, true, "0", "7", "0", "CRC-4/ITU"},
    {"CRC-4/INTERLAKEN", 4, "3", "f", false, false, "f", "b", "2", ""},
    {"CRC-5/EPC-C1G2", 5, "09", "09", false, false, "00", "00", "00", "CRC-5/EPC"},
    {"CRC-5/G-704", 5, "15", "00", true, true, "00", "07", "00", "CRC-5/ITU"},
    {"CRC-5/USB", 5, "05", "1f", true, true, "1f", "19", "06", ""},
    {"CRC-6/CDMA2000-A", 6, "27", "3f", false, false, "00", "0d", "00", ""},
    {"CRC-6/CDMA2000-B", 6, "07", "3f", false, false, "00", "3b", "00", ""},
    {"CRC-6/DARC", 6, "19", "00", true, true, "00", "26", "00", ""},
    {"CRC-6/G-704", 6, "03", "00", true, true, "00", "06", "00", "CRC-6/ITU"},
    {"CRC-6/GSM", 6, "2f", "00", false, false, "3f", "13", "3a", ""},
    {"CRC-7/MMC", 7, "09", "00", false, false, "00", "75", "00", "CRC-7"},
    {"CRC-7/ROHC", 7, "4f", "7f", true, true, "00", "53", "00", ""},
    {"CRC-7/UMTS", 7, "45", "00", false, false, "00", "61", "00", ""},
    {"CRC-8/AUTOSAR", 8, "2f", "ff", false, false, "ff", "df", "42", ""},
    {"CRC-8/BLUETOOTH", 8, "a7", "00", true, true, "00", "26", "00", ""},
    {"CRC-8/CDMA2000", 8, "9b", "ff", false, false, "00", "da", "00", ""},
    {"CRC-8/DARC", 8, "39", "00", true, true, "00", "15", "00", ""},
    {"CRC-8/DVB-S2", 8, "d5", "00", false, false, "00", "bc", "00", ""},
    {"CRC-8/GSM-A", 8, "1d", "00", false, false, "00", "37", "00", ""},
    {"CRC-8/GSM-B", 8, "49", "00", false, false, "ff", "94", "53", ""},
    {"CRC-8/HITAG", 8, "1d", "ff", false, false, "00", "b4", "00", ""},
    {"CRC-8/I-432-1", 8, "07", "00", false, false, "55", "a1", "ac", "CRC-8/ITU"},
    {"CRC-8/I-CODE", 8, "1d", "fd", false, false, "00", "7e", "00", ""},
    {"CRC-8/LTE", 8, "9b", "00", false, false, "00", "ea", "00", ""},
    {"CRC-8/MAXIM-DOW", 8, "31", "00", true, true, "00", "a1", "00", "CRC-8/MAXIM,DOW-CRC"},
    {"CRC-8/MIFARE-MAD", 8, "1d", "c7", false, false, "00", "99", "00", ""},
    {"CRC-8/NRSC-5", 8, "31", "ff", false, false, "00", "f7", "00", ""},
    {"CRC-8/OPENSAFETY", 8, "2f", "00", false, false, "00", "3e", "00", ""},
    {"CRC-8/ROHC", 8, "07", "ff", true, true, "00", "d0", "00", ""},
    {"CRC-8/SAE-J1850", 8, "1d", "ff", false, false, "ff", "4b", "c4", ""},
    {"CRC-8/SMBUS", 8, "07", "00", false, false, "00", "f4", "00", "CRC-8"},
    {"CRC-8/TECH-3250", 8, "1d", "ff", true, true, "00", "97", "00", "CRC-8/AES,CRC-8/EBU"},
    {"CRC-8/WCDMA", 8, "9b", "00", true, true, "00", "25", "00", ""},
    {"CRC-10/ATM", 10, "233", "000", false, false, "000", "199", "000", "CRC-10,CRC-10/I-610"},
    {"CRC-10/CDMA2000", 10, "3d9", "3ff", false, false, "000", "233", "000", ""},
    {"CRC-10/GSM", 10, "175", "000", false, false, "3ff", "12a", "0c6", ""},
    {"CRC-11/FLEXRAY", 11, "385", "01a", false, false, "000", "5a3", "000", "CRC-11"},
    {"CRC-11/UMTS", 11, "307", "000", false, false, "000", "061", "000", ""},
    {"CRC-12/CDMA2000", 12, "f13", "fff", false, false, "000", "d4d", "000", ""},
    {"CRC-12/DECT", 12, "80f", "000", false, false, "000", "f5b", "000", "X-CRC-12"},
    {"CRC-12/GSM", 12, "d31", "000", false, false, "fff", "b34", "178", ""},
    {"CRC-12/UMTS", 12, "80f", "000", false, true, "000", "daf", "000", "CRC-12/3GPP"},
    {"CRC-13/BBC", 13, "1cf5", "0000", false, false, "0000", "04fa", "0000", ""},
    {"CRC-14/DARC", 14, "0805", "0000", true, true, "0000", "082d", "0000", ""},
    {"CRC-14/GSM", 14, "202d", "0000", false, false, "3fff", "30ae", "031e", ""},
    {"CRC-15/CAN", 15, "4599", "0000", false, false, "0000", "059e", "0000", "CRC-15"},
    {"CRC-15/MPT1327", 15, "6815", "0000", false, false, "0001", "2566", "6815", ""},
    {"CRC-16/ARC", 16, "8005", "0000", true, true, "0000", "bb3d", "0000", "ARC,CRC-16,CRC-16/LHA,CRC-IBM"},
    {"CRC-16/CDMA2000", 16, "c867", "ffff", false, false, "0000", "4c06", "0000", ""},
    {"CRC-16/CMS", 16, "8005", "ffff", false, false, "0000", "aee7", "0000", ""},
    {"CRC-16/DDS-110", 16, "8005", "800d", false, false, "0000", "9ecf", "0000", ""},
    {"CRC-16/DECT-R", 16, "0589", "0000", false, false, "0001", "007e", "0589", "R-CRC-16"},
    {"CRC-16/DECT-X", 16, "0589", "0000", false, false, "0000", "007f", "0000", "X-CRC-16"},
    {"CRC-16/DNP", 16, "3d65", "0000", true, true, "ffff", "ea82", "66c5", ""},
    {"CRC-16/EN-13757", 16, "3d65", "0000", false, false, "ffff", "c2b7", "a366", ""},
    {"CRC-16/GENIBUS", 16, "1021", "ffff", false, false, "ffff", "d64e", "1d0f", "CRC-16/DARC,CRC-16/EPC,CRC-16/EPC-C1G2,CRC-16/I-CODE"},
    {"CRC-16/GSM", 16, "1021", "0000", false, false, "ffff", "ce3c", "1d0f", ""},
    {"CRC-16/IBM-3740", 16, "1021", "ffff", false, false, "0000", "29b1", "0000", "CRC-16/AUTOSAR,CRC-16/CCITT-FALSE"},
    {"CRC-16/IBM-SDLC", 16, "1021", "ffff", true, true, "ffff", "906e", "f0b8", "CRC-16/ISO-HDLC,CRC-16/ISO-IEC-14443-3-B,CRC-16/X-25,CRC-B,X-25"},
    {"CRC-16/ISO-IEC-14443-3-A", 16, "1021", "c6c6", true, true, "0000", "bf05", "0000", "CRC-A"},
    {"CRC-16/KERMIT", 16, "1021", "0000", true, true, "0000", "2189", "0000", "CRC-16/BLUETOOTH,CRC-16/CCITT,CRC-16/CCITT-TRUE,CRC-16/V-41-LSB,CRC-CCITT,KERMIT"},
    {"CRC-16/LJ1200", 16, "6f63", "0000", false, false, "0000", "bdf4", "0000", ""},
    {"CRC-16/M17", 16, "5935", "ffff", false, false, "0000", "772b", "0000", ""},
    {"CRC-16/MAXIM-DOW", 16, "8005", "0000", true, true, "ffff", "44c2", "b001", "CRC-16/MAXIM"},
    {"CRC-16/MCRF4XX", 16, "1021", "ffff", true, true, "0000", "6f91", "0000", ""},
    {"CRC-16/MODBUS", 16, "8005", "ffff", true, true, "0000", "4b37", "0000", "MODBUS"},
    {"CRC-16/NRSC-5", 16, "080b", "ffff", true, true, "0000", "a066", "0000", ""},
    {"CRC-16/OPENSAFETY-A", 16, "5935", "0000", false, false, "0000", "5d38", "0000", ""},
    {"CRC-16/OPENSAFETY-B", 16, "755b", "0000", false, false, "0000", "20fe", "0000", ""},
    {"CRC-16/PROFIBUS", 16, "1dcf", "ffff", false, false, "ffff", "a819", "e394", "CRC-16/IEC-61158-2"},
    {"CRC-16/RIELLO", 16, "1021", "b2aa", true, true, "0000", "63d0", "0000", ""},
    {"CRC-16/SPI-FUJITSU", 16, "1021", "1d0f", false, false, "0000", "e5cc", "0000", "CRC-16/AUG-CCITT"},
    {"CRC-16/T10-DIF", 16, "8bb7", "0000", false, false, "0000", "d0db", "0000", ""},
    {"CRC-16/TELEDISK", 16, "a097", "0000", false, false, "0000", "0fb3", "0000", ""},
    {"CRC-16/TMS37157", 16, "1021", "89ec", true, true, "0000", "26b1", "0000", ""},
    {"CRC-16/UMTS", 16, "8005", "0000", false, false, "0000", "fee8", "0000", "CRC-16/BUYPASS,CRC-16/VERIFONE"},
    {"CRC-16/USB", 16, "8005", "ffff", true, true, "ffff", "b4c8", "b001", ""},
    {"CRC-16/XMODEM", 16, "1021", "0000", false, false, "0000", "31c3", "0000", "CRC-16/ACORN,CRC-16/LTE,CRC-16/V-41-MSB,XMODEM,ZMODEM"},
    {"CRC-17/CAN-FD", 17, "1685b", "00000", false, false, "00000", "04f03", "00000", ""},
    {"CRC-21/CAN-FD", 21, "102899", "000000", false, false, "000000", "0ed841", "000000", ""},
    {"CRC-24/BLE", 24, "00065b", "555555", true, true, "000000", "c25a56", "000000", ""},
    {"CRC-24/FLEXRAY-A", 24, "5d6dcb", "fedcba", false, false, "000000", "7979bd", "000000", ""},
    {"CRC-24/FLEXRAY-B", 24, "5d6dcb", "abcdef", false, false, "000000", "1f23b8", "000000", ""},
    {"CRC-24/INTERLAKEN", 24, "328b63", "ffffff", false, false, "ffffff", "b4f3e6", "144e63", ""},
    {"CRC-24/LTE-A", 24, "864cfb", "000000", false, false, "000000", "cde703", "000000", ""},
    {"CRC-24/LTE-B", 24, "800063", "000000", false, false, "000000", "23ef52", "000000", ""},
    {"CRC-24/OPENPGP", 24, "864cfb", "b704ce", false, false, "000000", "21cf02", "000000", "CRC-24"},
    {"CRC-24/OS-9", 24, "800063", "ffffff", false, false, "ffffff", "200fa5", "800fe3", ""},
    {"CRC-30/CDMA", 30, "2030b9c7", "3fffffff", false, false, "3fffffff", "04c34abf", "34efa55a", ""},
    {"CRC-31/PHILIPS", 31, "04c11db7", "7fffffff", false, false, "7fffffff", "0ce9e46c", "4eaf26f1", ""},
    {"CRC-32/AIXM", 32, "814141ab", "00000000", false, false, "00000000", "3010bf7f", "00000000", "CRC-32Q"},
    {"CRC-32/AUTOSAR", 32, "f4acfb13", "ffffffff", true, true, "ffffffff", "1697d06a", "904cddbf", ""},
    {"CRC-32/BASE91-D", 32, "a833982b", "ffffffff", true, true, "ffffffff", "87315576", "45270551", "CRC-32D"},
    {"CRC-32/BZIP2", 32, "04c11db7", "ffffffff", false, false, "ffffffff", "fc891918", "c704dd7b", "CRC-32/AAL5,CRC-32/DECT-B,B-CRC-32"},
    {"CRC-32/CD-ROM-EDC", 32, "8001801b", "00000000", true, true, "00000000", "6ec2edc4", "00000000", ""},
    {"CRC-32/CKSUM", 32, "04c11db7", "00000000", false, false, "ffffffff", "765e7680", "c704dd7b", "CKSUM,CRC-32/POSIX"},
    {"CRC-32/ISCSI", 32, "1edc6f41", "ffffffff", true, true, "ffffffff", "e3069283", "b798b438", "CRC-32/BASE91-C,CRC-32/CASTAGNOLI,CRC-32/INTERLAKEN,CRC-32C,CRC-32/NVME"},
    {"CRC-32/ISO-HDLC", 32, "04c11db7", "ffffffff", true, true, "ffffffff", "cbf43926", "debb20e3", "CRC-32,CRC-32/ADCCP,CRC-32/V-42,CRC-32/XZ,PKZIP"},
    {"CRC-32/JAMCRC", 32, "04c11db7", "ffffffff", true, true, "00000000", "340bc6d9", "00000000", "JAMCRC"},
    {"CRC-32/MEF", 32, "741b8cd7", "ffffffff", true, true, "00000000", "d2c22f51", "00000000", ""},
    {"CRC-32/MPEG-2", 32, "04c11db7", "ffffffff", false, false, "00000000", "0376e6e7", "00000000", ""},
    {"CRC-32/XFER", 32, "000000af", "00000000", false, false, "00000000", "bd0be338", "00000000", "XFER"},
    {"CRC-40/GSM", 40, "0004820009", "0000000000", false, false, "ffffffffff", "d4164fc646", "c4ff8071ff", ""},
    {"CRC-64/ECMA-182", 64, "42f0e1eba9ea3693", "0000000000000000", false, false, "0000000000000000", "6c40df5f0b497347", "0000000000000000", "CRC-64"},
    {"CRC-64/GO-ISO", 64, "000000000000001b", "ffffffffffffffff", true, true, "ffffffffffffffff", "b90956c775a41001", "5300000000000000", ""},
    {"CRC-64/MS", 64, "259c84cba6426349", "ffffffffffffffff", true, true, "0000000000000000", "75d4b74f024eceea", "0000000000000000", ""},
    {"CRC-64/NVME", 64, "ad93d23594c93659", "ffffffffffffffff", true, true, "ffffffffffffffff", "ae8b14860a799888", "f310303b2b6f6e42", ""},
    {"CRC-64/REDIS", 64, "ad93d23594c935a9", "0000000000000000", true, true, "0000000000000000", "e9c6d914c4b8d9ca", "0000000000000000", ""},
    {"CRC-64/WE", 64, "42f0e1eba9ea3693", "ffffffffffffffff", false, false, "ffffffffffffffff", "62ec59e3f1a4f00a", "fcacbebd5931a992", ""},
    {"CRC-64/XZ", 64, "42f0e1eba9ea3693", "ffffffffffffffff", true, true, "ffffffffffffffff", "995dc9bbdf1939fa", "49958c9abd7d353f", "CRC-64/GO-ECMA"},
    {"CRC-82/DARC", 82, "0308c0111011401440411", "000000000000000000000", true, true, "000000000000000000000", "09ea83f625023801fd612", "000000000000000000000", ""},
};
// clang-format on

std::uint64_t hexValue(std::string_view text)
{
    // Folds the digits in from the most significant: each step moves the value up four bits and
    // puts the next digit in the freed place, so "1021" goes 0x1, 0x10, 0x102, 0x1021. Leading
    // zeros change nothing, and an empty text gives 0. Sixteen digits fill the 64 bits; with more,
    // the first ones are shifted out without any error, so the caller must keep wider values away.
    std::uint64_t v = 0;
    for (char c : text) {
        // The shift binds tighter than the OR, so the old value moves before the digit is added.
        // The cast to unsigned char keeps a char with its top bit set from arriving as a negative
        // number.
        v = v << 4 | static_cast<std::uint64_t>(hexDigitValue(static_cast<unsigned char>(c)));
    }
    return v;
}

// Turns the printed rows into numbers, one entry per row in the same order, so entry i belongs to
// kRows[i]. Rows outside the width range stay in the list with supported false, which keeps them
// findable by name although they have no numeric model.
std::vector<CatalogueModel> readRows()
{
    std::vector<CatalogueModel> out;
    // The loop variable has to be a reference: its address is stored below, and the address of a
    // copy would dangle after the iteration.
    for (const CatalogueRow& row : kRows) {
        CatalogueModel m;
        // Points into the constant array and not into the vector, so the pointer stays good when
        // the vector grows or an entry is copied.
        m.row = &row;
        // Both limits are inclusive. This test must come before any hexValue call, because the
        // digits of a row such as the 82-bit one (21 of them) do not fit in 64 bits.
        m.supported = row.width >= kMinWidth && row.width <= kMaxWidth;
        // For an unsupported row the model, check and residue are not filled from the text, so a
        // reader of an entry has to look at supported before using them.
        if (m.supported) {
            // The order inside the braces is width, poly, init, refin, refout, xorout.
            // CRC-16/XMODEM, for example, becomes 16, 0x1021, 0, false, false, 0. Poly and init
            // are taken as printed, without bit reversal, even when refin is true.
            m.model = {row.width, hexValue(row.poly), hexValue(row.init), row.refin, row.refout, hexValue(row.xorout)};
            // Check and residue are results that follow from the parameters, so they are kept
            // beside the model and play no part when two models are compared.
            m.check = hexValue(row.check);
            m.residue = hexValue(row.residue);
        }
        out.push_back(m);
    }
    return out;
}

// Compares two names without regard to letter case, so "crc-16/xmodem" equals "CRC-16/XMODEM".
// Punctuation counts: "CRC32" and "CRC-32" are different names.
bool sameName(std::string_view a, std::string_view b)
{
    // Besides being a quick rejection, the equal lengths are what keep b[i] in range in the loop
    // below, which is bounded by a alone.
    if (a.size() != b.size())
        return false;
    // std::toupper is defined only for EOF and values that fit an unsigned char, hence the casts:
    // a plain char may be negative for bytes above 0x7f.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Narrows the view from both ends without copying, so the result still refers to the caller's
// characters and lives no longer than they do. White space inside the text stays.
std::string_view trimAscii(std::string_view s)
{
    // The emptiness test has to come first, since front() on an empty view is undefined. A text of
    // nothing but white space is used up here, and the second loop then ends at once.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

}  // namespace

// The span covers an array with static storage, so it may be kept for the life of the program. It
// includes the rows whose width has no numeric model.
std::span<const CatalogueRow> catalogueRows()
{
    return kRows;
}

// The numeric form of the catalogue, shared by both lookups below. The list is constant once
// built, so pointers to its entries stay valid until static objects are destroyed at exit.
std::span<const CatalogueModel> catalogueModels()
{
    // Built on the first call only; the language makes this initialisation happen once even when
    // several threads arrive together, and the others wait for it.
    static const std::vector<CatalogueModel> models = readRows();
    return models;
}

// Looks a name up in catalogue order, trying each row's current name and then its former names
// before going to the next row; the first hit wins. "crc-32" is thus found through the former
// names of CRC-32/ISO-HDLC. The entry may be an unsupported one, so the caller must check that
// flag, as well as a null result for an unknown name.
const CatalogueModel* findCatalogueModel(std::string_view name)
{
    name = trimAscii(name);
    // Tested after trimming, so a name of blanks alone also ends here, before the list is searched
    // or built.
    if (name.empty())
        return nullptr;
    for (const CatalogueModel& m : catalogueModels()) {
        if (sameName(m.row->name, name))
            return &m;
        // Former names are one comma-separated text, taken apart here by moving a view along it.
        // For "CRC-8/MAXIM,DOW-CRC" the comma is at 11: the first pass compares "CRC-8/MAXIM", the
        // second "DOW-CRC", and then nothing is left. An empty list skips the loop.
        std::string_view rest = m.row->formerNames;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            // With no comma left, the count is npos and substr cuts it to what remains, so the
            // last name needs no special case. Whole names are compared as they stand, so the
            // table must have no spaces around its commas.
            if (sameName(rest.substr(0, comma), name))
                return &m;
            // The npos case needs its own branch: npos + 1 wraps to 0, substr(0) would give the
            // same text again, and the loop would never end.
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        }
    }
    return nullptr;
}

// The reverse lookup, from parameters to a catalogue entry. Width 16, poly 0x1021, init 0xffff, no
// reflection and xorout 0 lead to CRC-16/IBM-3740. Init must be given in the catalogue's form:
// CRC-16/RIELLO matches with 0xb2aa and not with the bit-reversed 0x554d.
const CatalogueModel* findCatalogueModel(const Model& model)
{
    // The supported flag is tested first, so a model that was not filled from its row is never
    // compared.
    for (const CatalogueModel& m : catalogueModels())
        if (m.supported && m.model == model)
            return &m;
    // Null means that no supported row has these parameters, which is the normal outcome for a
    // custom model.
    return nullptr;
}

}  // namespace korvex::crc
