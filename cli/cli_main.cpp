#include "cli/cli_main.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "platform/codepage.h"
#include "catalogue/catalogue.h"
#include "filecheck/file_hex.h"
#include "korvex_version.h"
#include "workbench/workbench.h"

namespace korvex {
namespace {

constexpr const char* kHelp =
    "Usage: korvex-cli [OPTIONS] ITEM\n"
    "       korvex-cli --list | --aliases | --version | --help\n"
    "\n"
    "Runs one calculation item headlessly, as pressing \"StartCalc\" in the window\n"
    "would, and prints the final Result text (UTF-8, line ends as in the box).\n"
    "All nine fields start empty.\n"
    "\n"
    "ITEM is the item's exact name (e.g. crc16, 提取Hex数据) or its ASCII alias\n"
    "(e.g. extract-hex); --list shows both.\n"
    "\n"
    "Options, applied in this order:\n"
    "  --example            first choose ITEM as the Item list would: its guidance\n"
    "                       lines are appended and its example values written\n"
    "  --result TEXT        set Result to TEXT\n"
    "  --A TEXT ... --H TEXT\n"
    "                       set InputA ... InputH to TEXT\n"
    "  --result-file PATH, --A-file PATH ... --H-file PATH\n"
    "                       set a field to the UTF-8 text of a file, byte for byte\n"
    "                       (CR LF stays CR LF)\n"
    "  --json               print one JSON object with all nine fields, the\n"
    "                       message-box texts and the outcome (\"ok\" or \"failed\")\n"
    "                       instead of Result alone\n"
    "  --list               list the categories and their items with aliases\n"
    "  --aliases            list the item aliases alone, one per line\n"
    "  --version            show the version\n"
    "  --help               show this text\n"
    "\n"
    "Message boxes are printed to stderr as lines \"message: TEXT\".\n"
    "Items that read a file show their progress on stderr when it is a terminal.\n"
    "Exit status: 0 when the item did its work; 1 when it refused its input or a\n"
    "check failed (a length or format message, \"verify result err\", a failed\n"
    "decryption or file write), or the item has no operation; 2 for a usage error\n"
    "or an unknown item. So scripts can write: korvex-cli sm2-verify ... && flash.sh\n"
    "\n"
    "Examples:\n"
    "  korvex-cli --example crc16                    worked example with its values\n"
    "  korvex-cli crc16 --A A1A2A3A4 --B 0x1021 --C 0x0000\n"
    "  korvex-cli extract-hex --A $'0x12, 0x34\\r\\n0X56'\n"
    "  korvex-cli utf8-to-hex --A '云自无心123abc'  plain text\n"
    "  korvex-cli rsa-private-decrypt --A-file cipher.txt --B-file pub.pem --C-file key.pem\n"
    "  korvex-cli utc-time --A 2024-01-02-03-04-05   a date\n"
    "  korvex-cli --json sm2-keygen                  all fields as JSON\n"
    "  korvex-cli file-checksum --A firmware.bin     CRCs and digests of a file\n"
    "  korvex-cli sha256 --A-bin boot.bin            any item over a binary file\n";

class CliHost : public WorkbenchHost {
public:
    void messageBox(std::u16string_view text) override { messages.emplace_back(text); }
    bool progress(std::uint64_t done, std::uint64_t total) override
    {
        if (showProgress) {
            const int percent = total ? static_cast<int>(done * 100 / total) : 100;
            if (percent != lastPercent) {
                lastPercent = percent;
                std::fprintf(stderr, "\r%3d%%", percent);
                std::fflush(stderr);
                progressShown = true;
            }
        }
        return true;
    }
    // Takes the progress figure off the terminal line again.
    void endProgress()
    {
        if (progressShown)
            std::fputs("\r    \r", stderr);
    }
    std::vector<std::u16string> messages;
    bool showProgress = false;
    bool progressShown = false;
    int lastPercent = -1;
};

bool stderrIsTerminal()
{
#if defined(_WIN32)
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

std::optional<Field> fieldOption(std::string_view name)
{
    if (name == "result")
        return Field::Result;
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'H')
        return static_cast<Field>(static_cast<int>(Field::InputA) + (name[0] - 'A'));
    return std::nullopt;
}

void jsonString(std::ostream& out, std::u16string_view text)
{
    out << '"';
    std::u16string run;  // code units that go out as UTF-8
    auto flush = [&] {
        out << platform::utf16ToUtf8(run);
        run.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            run.push_back(c);
            run.push_back(text[++i]);
            continue;
        }
        if (c == u'"' || c == u'\\' || c < 0x20 || high || low) {
            flush();
            if (c == u'"')
                out << "\\\"";
            else if (c == u'\\')
                out << "\\\\";
            else if (c == u'\n')
                out << "\\n";
            else if (c == u'\r')
                out << "\\r";
            else if (c == u'\t')
                out << "\\t";
            else {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                out << buf;
            }
            continue;
        }
        run.push_back(c);
    }
    flush();
    out << '"';
}

std::string oneLine(std::u16string_view text)
{
    std::string s = platform::utf16ToUtf8(text);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    for (char& c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return s;
}

void printList(std::ostream& out)
{
    for (const Category& cat : catalogue()) {
        out << platform::utf16ToUtf8(cat.name) << '\n';
        for (const CatalogueItem& item : cat.items)
            out << "  " << platform::utf16ToUtf8(item.name) << '\t' << item.alias << '\n';
    }
}

}  // namespace

int cliMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    bool example = false;
    bool json = false;
    std::optional<std::string> item;
    std::vector<std::pair<Field, std::u16string>> sets;
    std::vector<std::pair<Field, std::u16string>> fileSets;

    auto usage = [&](const std::string& message) {
        err << "korvex-cli: " << message << " (try --help)\n";
        return 2;
    };

    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            out << kHelp;
            return 0;
        }
        if (arg == "--list") {
            printList(out);
            return 0;
        }
        if (arg == "--version") {
            out << "korvex-cli " << KORVEX_VERSION << '\n';
            return 0;
        }
        if (arg == "--aliases") {
            for (const Category& cat : catalogue())
                for (const CatalogueItem& item : cat.items)
                    out << item.alias << '\n';
            return 0;
        }
        if (arg == "--example") {
            example = true;
            continue;
        }
        if (arg == "--json") {
            json = true;
            continue;
        }
        if (arg.starts_with("--")) {
            std::string_view name = arg.substr(2);
            bool fromFile = false;
            bool fromBin = false;
            if (name.ends_with("-file")) {
                fromFile = true;
                name.remove_suffix(5);
            } else if (name.ends_with("-bin") && name != "result-bin") {
                fromBin = true;
                name.remove_suffix(4);
            }
            std::optional<Field> f = fieldOption(name);
            if (!f)
                return usage("unknown option " + std::string(arg));
            if (i + 1 >= argc)
                return usage("missing value after " + std::string(arg));
            std::string value = argv[++i];
            if (fromBin) {
                const filecheck::FileHex hex = filecheck::fileAsHex(std::filesystem::path(value));
                if (!hex.ok)
                    return usage(std::string(arg) + ": " + oneLine(hex.line));
                fileSets.emplace_back(*f, hex.text);
            } else if (fromFile) {
                std::ifstream file(value, std::ios::binary);
                if (!file)
                    return usage("cannot read " + value);
                std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
                fileSets.emplace_back(*f, platform::utf8ToUtf16(bytes));
            } else {
                sets.emplace_back(*f, platform::utf8ToUtf16(value));
            }
            continue;
        }
        if (item)
            return usage("more than one ITEM given");
        item = std::string(arg);
    }
    if (!item)
        return usage("no ITEM given");

    const CatalogueItem* entry = findCatalogueItem(platform::utf8ToUtf16(*item));
    if (!entry)
        entry = findCatalogueItemByAlias(*item);
    if (!entry)
        return usage("unknown item " + *item);

    CliHost host;
    host.showProgress = stderrIsTerminal();
    Workbench wb(&host);
    if (example)
        applyGuidance(wb, entry->name);
    for (const auto& [f, text] : sets)
        wb.setField(f, text);
    for (const auto& [f, text] : fileSets)
        wb.setField(f, text);
    const RunResult run = runItem(wb, entry->name);
    host.endProgress();
    const bool ok = run == RunResult::Ok;

    for (const std::u16string& m : host.messages)
        err << "message: " << oneLine(m) << '\n';
    if (run == RunResult::NoOp || run == RunResult::NotFound)
        err << "korvex-cli: " << *item << " has no operation; nothing was calculated\n";
    if (json) {
        out << '{';
        bool first = true;
        for (Field f : kAllFields) {
            if (!first)
                out << ", ";
            first = false;
            jsonString(out, fieldName(f));
            out << ": ";
            jsonString(out, wb.field(f));
        }
        out << ", \"messages\": [";
        for (std::size_t i = 0; i < host.messages.size(); ++i) {
            if (i)
                out << ", ";
            jsonString(out, host.messages[i]);
        }
        out << "], \"outcome\": " << (ok ? "\"ok\"" : "\"failed\"") << "}\n";
    } else {
        out << platform::utf16ToUtf8(wb.field(Field::Result));
    }
    out.flush();
    return ok ? 0 : 1;
}

}  // namespace korvex
