#include "cli/cli_main.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <istream>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "text/file_hex.h"
#include "korvex_version.h"
#include "platform/codepage.h"
#include "platform/read_file.h"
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
    "                       set a field to the UTF-8 text of a regular file, byte\n"
    "                       for byte (CR LF stays CR LF); PATH - reads standard\n"
    "                       input to its end (./- names a file called -). At most\n"
    "                       16 MiB; a folder, device, FIFO or larger file is refused\n"
    "  --bin-dir DIR        the folder where hex-to-bin-file writes Bin.bin in this\n"
    "                       run. Without it: beside korvex-cli when that folder is\n"
    "                       writable and not a system folder (/usr, /bin, /sbin,\n"
    "                       /opt, /etc), else $XDG_DATA_HOME/korvex (by default\n"
    "                       ~/.local/share/korvex), created when missing\n"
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
    "On a terminal, control characters in what is printed (ESC, DEL, C1 and C0\n"
    "other than TAB, CR, LF) are shown escaped, as \\x1b; piped or redirected\n"
    "output is the text byte for byte.\n"
    "Exit status: 0 when the item did its work; 1 when it refused its input or a\n"
    "check failed (a length or format message, \"verify result err\", a failed\n"
    "decryption or file write), or the item has no operation; 2 for a usage error,\n"
    "an unknown item or an input file that cannot be read; 3 when korvex-cli\n"
    "itself failed (out of memory, output not written). Every failure is one line\n"
    "on stderr. So scripts can write: korvex-cli sm2-verify ... && flash.sh\n"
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

std::optional<Field> fieldOption(std::string_view name)
{
    if (name == "result")
        return Field::Result;
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'H')
        return static_cast<Field>(static_cast<int>(Field::InputA) + (name[0] - 'A'));
    return std::nullopt;
}

void jsonString(std::string& out, std::u16string_view text)
{
    out += '"';
    std::u16string run;  // code units that go out as UTF-8
    auto flush = [&] {
        out += platform::utf16ToUtf8(run);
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
        if (c == u'"' || c == u'\\' || c < 0x20 || (c >= 0x7f && c <= 0x9f) || high || low) {
            flush();
            if (c == u'"')
                out += "\\\"";
            else if (c == u'\\')
                out += "\\\\";
            else if (c == u'\n')
                out += "\\n";
            else if (c == u'\r')
                out += "\\r";
            else if (c == u'\t')
                out += "\\t";
            else {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                out += buf;
            }
            continue;
        }
        run.push_back(c);
    }
    flush();
    out += '"';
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

void printList(std::string& out)
{
    for (const Category& cat : catalogue()) {
        out += platform::utf16ToUtf8(cat.name) + '\n';
        for (const CatalogueItem& item : cat.items)
            out += "  " + platform::utf16ToUtf8(item.name) + '\t' + std::string(item.alias) + '\n';
    }
}

// Standard input to its end, up to `limit` bytes.
platform::FileRead readStandardInput(std::istream& in, std::size_t limit)
{
    platform::FileRead r;
    char chunk[65536];
    while (in) {
        in.read(chunk, sizeof chunk);
        r.bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (r.bytes.size() > limit) {
            r.bytes.clear();
            r.reason = platform::overLimitReason(limit);
            return r;
        }
    }
    if (in.bad()) {
        r.bytes.clear();
        r.reason = "read error";
        return r;
    }
    r.ok = true;
    return r;
}

// Text from the command line in a one-line message.
std::string shown(std::string_view text)
{
    return escapeControls(text, false);
}

// The command line run; output and error text are gathered, not written.
int runCli(int argc, const char* const* argv, const CliIo& io, std::string& out, std::string& err)
{
    bool example = false;
    bool json = false;
    bool stdinRead = false;
    std::optional<std::string> item;
    std::optional<std::filesystem::path> binDir;
    std::vector<std::pair<Field, std::u16string>> sets;
    std::vector<std::pair<Field, std::u16string>> fileSets;

    auto usage = [&](const std::string& message) {
        err += "korvex-cli: " + message + " (try --help)\n";
        return 2;
    };

    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            out += kHelp;
            return 0;
        }
        if (arg == "--list") {
            printList(out);
            return 0;
        }
        if (arg == "--version") {
            out += std::string("korvex-cli ") + KORVEX_VERSION + '\n';
            return 0;
        }
        if (arg == "--aliases") {
            for (const Category& cat : catalogue())
                for (const CatalogueItem& item : cat.items)
                    out += std::string(item.alias) + '\n';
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
        if (arg == "--bin-dir") {
            if (i + 1 >= argc)
                return usage("missing value after --bin-dir");
            const std::string_view dir = argv[++i];
            if (dir.empty())
                return usage("--bin-dir needs a folder");
            binDir = std::filesystem::path(std::string(dir));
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
                return usage("unknown option " + shown(arg));
            if (i + 1 >= argc)
                return usage("missing value after " + shown(arg));
            const std::string value = argv[++i];
            if (fromBin) {
                const FileHex hex = fileAsHex(std::filesystem::path(value));
                if (!hex.ok)
                    return usage(shown(arg) + ": " + oneLine(hex.line));
                fileSets.emplace_back(*f, hex.text);
                continue;
            }
            if (!fromFile) {
                sets.emplace_back(*f, platform::utf8ToUtf16(value));
                continue;
            }
            platform::FileRead read;
            if (value == "-") {
                if (stdinRead)
                    return usage("standard input can be read by one --X-file - only");
                stdinRead = true;
                if (!io.in)
                    read.reason = "no standard input";
                else
                    read = readStandardInput(*io.in, kCliInputLimit);
            } else {
                read = platform::readRegularFile(std::filesystem::path(value), kCliInputLimit);
            }
            if (!read.ok) {
                err += "korvex-cli: " + shown(arg) + " " + (value == "-" ? std::string("- (standard input)") : shown(value)) +
                       ": " + read.reason + "\n";
                return 2;
            }
            fileSets.emplace_back(*f, platform::utf8ToUtf16(read.bytes));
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
        return usage("unknown item " + shown(*item));

    CliHost host;
    host.showProgress = io.errIsTerminal;
    Workbench wb(&host);
    if (example)
        applyGuidance(wb, entry->name);
    for (const auto& [f, text] : sets)
        wb.setField(f, text);
    for (const auto& [f, text] : fileSets)
        wb.setField(f, text);
    if (binDir)
        wb.setBinFolder(Workbench::BinFolder{*binDir});
    const RunResult run = runItem(wb, entry->name);
    host.endProgress();
    const bool ok = run == RunResult::Ok;

    for (const std::u16string& m : host.messages)
        err += "message: " + oneLine(m) + "\n";
    if (run == RunResult::NoOp || run == RunResult::NotFound)
        err += "korvex-cli: " + shown(*item) + " has no operation; nothing was calculated\n";
    if (json) {
        out += '{';
        bool first = true;
        for (Field f : kAllFields) {
            if (!first)
                out += ", ";
            first = false;
            jsonString(out, fieldName(f));
            out += ": ";
            jsonString(out, wb.field(f));
        }
        out += ", \"messages\": [";
        for (std::size_t i = 0; i < host.messages.size(); ++i) {
            if (i)
                out += ", ";
            jsonString(out, host.messages[i]);
        }
        out += "], \"outcome\": ";
        out += ok ? "\"ok\"" : "\"failed\"";
        out += "}\n";
    } else {
        out += platform::utf16ToUtf8(wb.field(Field::Result));
    }
    return ok ? 0 : 1;
}

}  // namespace

std::string escapeControls(std::string_view utf8, bool keepLineBreaks)
{
    std::string shown;
    shown.reserve(utf8.size());
    auto escaped = [&](unsigned char code) {
        char buf[5];
        std::snprintf(buf, sizeof buf, "\\x%02x", code);
        shown += buf;
    };
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20) {
            if (keepLineBreaks && (c == '\t' || c == '\r' || c == '\n'))
                shown += static_cast<char>(c);
            else
                escaped(c);
        } else if (c == 0x7f) {
            escaped(c);
        } else if (c == 0xc2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9f) {
            // U+0080..U+009F, the C1 controls (CSI is U+009B).
            escaped(static_cast<unsigned char>(utf8[++i]));
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

int cliMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err, const CliIo& io)
{
    std::string outText, errText;
    int status = 3;
    try {
        status = runCli(argc, argv, io, outText, errText);
    } catch (const std::bad_alloc&) {
        outText.clear();
        errText = "korvex-cli: out of memory\n";
    } catch (const std::exception& e) {
        outText.clear();
        errText = "korvex-cli: internal error: " + escapeControls(e.what(), false) + "\n";
    } catch (...) {
        outText.clear();
        errText = "korvex-cli: internal error\n";
    }
    try {
        out << (io.outIsTerminal ? escapeControls(outText, true) : outText);
        out.flush();
        if (!out) {
            errText += "korvex-cli: the output could not be written\n";
            status = 3;
        }
        err << (io.errIsTerminal ? escapeControls(errText, true) : errText);
        err.flush();
    } catch (...) {
        return 3;
    }
    return status;
}

}  // namespace korvex
