// Shared test helpers: hosts that record message boxes or what reaches
// Result, UTF-8/UTF-16 conversions for readable expectations, seeded random
// bytes and OpenSSL's digests as the independent reference.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "workbench/workbench.h"

namespace korvex::test {

class RecordingHost : public WorkbenchHost {
public:
    void messageBox(std::u16string_view text) override { messages.emplace_back(text); }
    void addressMap(const AddressMap& map) override { maps.push_back(map); }
    std::vector<std::u16string> messages;
    std::vector<AddressMap> maps;
};

// A Workbench with a recording host, for driving items in tests.
struct Bench {
    Bench() : wb(&host) {}
    RecordingHost host;
    Workbench wb;
    void set(Field f, std::u16string_view text) { wb.setField(f, text); }
    const std::u16string& get(Field f) const { return wb.field(f); }
    const std::u16string& result() const { return wb.field(Field::Result); }
};

// A host that records, in order, each text sent to Result and each time
// Result is emptied (as "<Result emptied>").
struct ResultEvents : WorkbenchHost {
    void messageBox(std::u16string_view) override {}
    void resultAppended(std::u16string_view text) override { events.emplace_back(text); }
    void fieldChanged(Field field) override
    {
        if (field == Field::Result)
            events.emplace_back(u"<Result emptied>");
    }
    std::vector<std::u16string> events;
};

std::u16string u16(std::string_view utf8);
std::string u8(std::u16string_view text);
std::vector<std::uint8_t> bytesFromHex(std::string_view hex);  // "a1 b2" or "a1b2"
std::string hexOf(const std::uint8_t* data, std::size_t n);    // lower case, no spaces
inline std::string hexOf(const std::vector<std::uint8_t>& v)
{
    return hexOf(v.data(), v.size());
}

// `n` bytes from a std::mt19937 seeded with `seed`: the same bytes every run.
std::vector<std::uint8_t> randomBytes(std::size_t n, std::uint32_t seed);

// OpenSSL's one-shot digest of `n` bytes, as lower-case hex; `name` as OpenSSL
// knows the digest ("MD5", "SHA1", "SHA256", "SM3", ...). A digest OpenSSL
// cannot make fails the test.
std::string opensslDigestHex(const char* name, const std::uint8_t* data, std::size_t n);
inline std::string opensslDigestHex(const char* name, const std::vector<std::uint8_t>& v)
{
    return opensslDigestHex(name, v.data(), v.size());
}

// One row of an item's refusal table: the item, run on the base fields with
// `fields` set over them in order, refuses with `line` (without its "\r\n"):
// the reason its outcome carries and the one line it adds to what Result
// held (with `alone` false, the last of the lines it adds).
struct FieldText {
    Field field;
    std::u16string_view text;
};
struct RefusalCase {
    std::string_view what;
    ItemFunction run;
    std::vector<FieldText> fields;
    std::u16string_view line;
    Outcome::Status status = Outcome::Failed;
    bool alone = true;
};
void expectRefusals(std::span<const FieldText> base, std::span<const RefusalCase> cases);

// A folder of the running test's own, <temp>/korvex-<tag>-<pid>-<test name>,
// made empty; removeTestFolder takes it away with everything in it.
std::filesystem::path makeTestFolder(std::string_view tag);
void removeTestFolder(const std::filesystem::path& folder);

}  // namespace korvex::test
