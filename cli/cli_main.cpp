/*
 * Takes one korvex-cli command line from its words to an exit status. parseCommandLine makes a
 * CliRequest without opening files, runRequest finds the item, reads the field sources and runs it
 * on a Workbench, and renderOutcome turns what came of it into text. That text is gathered in two
 * strings which cliMain writes at the end, so an exception during the run leaves no partial result
 * on standard output; only the progress figure goes straight to stderr. The status is 0 for
 * success, 1 for a refusal or an item without an operation, 2 for a usage error or trouble, and 3
 * for an exception or failed output.
 */
#include "cli/cli_main.h"

#include <algorithm>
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
#include "cli/cli_docs.h"
#include "cli/cli_examples.h"
#include "cli/cli_options.h"
#include "korvex_version.h"
#include "platform/codepage.h"
#include "platform/module_dir.h"
#include "platform/read_file.h"
#include "text/file_hex.h"
#include "workbench/workbench.h"

namespace korvex {
namespace {

// ---- parsing: the command line as a request, nothing read or run yet ------

// One field option: the field, where its text comes from, and the words.
struct FieldSource {
    // For an option given by its declared name this holds Field::Result as a placeholder until
    // runRequest finds the name in the item's row.
    Field field;
    CliOptionKind kind;  // FieldText, FieldFile or FieldBin
    std::string word;    // "--A-file", as given
    std::string value;   // the text, or the path ("-": standard input)
    std::string name;    // "--key-file": "key", the field's declared option,
                         // found in the item's row once the item is known
};

struct CliRequest {
    // Help, List, Aliases, Version: answered without an item; Example: run
    // ITEM (with or without its example values).
    CliOptionKind action = CliOptionKind::Example;
    // Says whether the example values are loaded. It is separate from action, which is also
    // Example for a plain run of an item.
    bool example = false;
    bool json = false;
    bool quiet = false;  // nothing printed but a failure's one stderr line
    std::string item;
    std::optional<std::filesystem::path> binDir;
    std::vector<FieldSource> fields;  // in command-line order
};

struct Parsed {
    CliRequest request;
    std::string usageError;  // not empty: the one-line reason (exit 2)
};

// Text from the command line in a one-line message.
std::string shown(std::string_view text)
{
    // Line breaks and tabs are escaped as well, so a quoted word cannot split the message over
    // several lines.
    return escapeControls(text, false);
}

// Reads the words from left to right and stops at the first error. The ITEM may stand anywhere
// among the options. Field names are not checked here, because only the item's row knows them.
Parsed parseCommandLine(int argc, const char* const* argv)
{
    Parsed p;
    CliRequest& r = p.request;
    bool haveItem = false;
    bool stdinRead = false;
    bool helpAsked = false;
    auto fail = [&](std::string message) {
        if (!helpAsked)
            p.usageError = std::move(message);
        return p;
    };
    for (int i = 1; i < argc; ++i)
        if (const auto m = findCliOption(argv[i]); m && m->option->kind == CliOptionKind::Help)
            helpAsked = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const std::optional<CliOptionMatch> match = findCliOption(arg);
        if (!match) {
            // A word without two leading dashes, or a bare "--", goes on below and is taken as the
            // ITEM.
            if (arg.starts_with("--") && arg.size() > 2) {
                // A field by its declared name (--key, --key-file, --key-bin):
                // which field it is, the item's row says.
                FieldSource named{
                    Field::Result, CliOptionKind::FieldText, std::string(arg), {}, std::string(arg.substr(2))};
                // "--key-file" arrives as "key-file" and becomes the name "key" with kind
                // FieldFile. The size test leaves a name that is nothing but the suffix whole, so
                // the name cannot become empty; runRequest takes an empty name to mean that the
                // field is already known.
                for (const auto& [suffix, kind] : {std::pair{std::string_view("-file"), CliOptionKind::FieldFile},
                                                   std::pair{std::string_view("-bin"), CliOptionKind::FieldBin}})
                    if (named.name.size() > suffix.size() && named.name.ends_with(suffix)) {
                        named.name.resize(named.name.size() - suffix.size());
                        named.kind = kind;
                        break;
                    }
                if (i + 1 >= argc)
                    return fail("missing value after " + shown(arg));
                // The next word is taken as the value whatever it looks like, so a value may
                // itself begin with dashes.
                named.value = argv[++i];
                if (named.kind == CliOptionKind::FieldFile && named.value == "-") {
                    // The first field reads standard input to its end and leaves nothing for a
                    // second, so the clash is refused before anything is read. The same flag
                    // serves the letter options below.
                    if (stdinRead)
                        return fail("standard input can be read by one --X-file - only");
                    stdinRead = true;
                }
                r.fields.push_back(std::move(named));
                continue;
            }
            if (haveItem)
                return fail("more than one ITEM given");
            r.item = std::string(arg);
            haveItem = true;
            continue;
        }
        const CliOption& option = *match->option;
        std::string value;
        // A non-empty option.value marks an option that takes a value; the word after it is
        // consumed here, so the loop does not see it as an option or ITEM.
        if (!option.value.empty()) {
            if (i + 1 >= argc)
                return fail("missing value after " + shown(arg));
            value = argv[++i];
        }
        switch (option.kind) {
        case CliOptionKind::Help:
            // With an ITEM anywhere on the line: that item's fields.
            r.action = option.kind;
            break;
        case CliOptionKind::List:
        case CliOptionKind::Aliases:
        case CliOptionKind::Version:
            // Answered at once, whatever else the line holds.
            r.action = option.kind;
            // Returning here passes over the checks after the loop, which is why these need no
            // ITEM.
            return p;
        case CliOptionKind::Example:
            r.example = true;
            break;
        case CliOptionKind::Json:
            r.json = true;
            break;
        case CliOptionKind::Quiet:
            r.quiet = true;
            break;
        case CliOptionKind::BinDir:
            if (value.empty())
                return fail("--bin-dir needs a folder");
            r.binDir = platform::pathFromUtf8(value);
            break;
        case CliOptionKind::FieldFile:
            if (value == "-") {
                if (stdinRead)
                    return fail("standard input can be read by one --X-file - only");
                stdinRead = true;
            }
            [[fallthrough]];
        case CliOptionKind::FieldText:
        case CliOptionKind::FieldBin:
            // The empty name marks the field as settled, so runRequest does not look it up.
            // `value` is moved from here, after the check for "-" has used it.
            r.fields.push_back({match->field, option.kind, std::string(arg), std::move(value), {}});
            break;
        }
    }
    // Help without an ITEM is valid and gives the general help text.
    if (!haveItem && r.action != CliOptionKind::Help)
        return fail("no ITEM given");
    if (r.quiet && r.json)
        return fail("--quiet prints nothing, --json prints everything: give one of them");
    return p;
}

// ---- running: the item on a Workbench --------------------------------------

class CliHost : public WorkbenchHost {
public:
    // With no window to show it in, the text is kept in order. renderOutcome prints each one, and
    // refusal falls back on the last when the run noted no reason.
    void messageBox(std::u16string_view text) override { messages.emplace_back(text); }
    bool progress(std::uint64_t done, std::uint64_t total) override
    {
        if (!showProgress)
            return true;
        if (total == 0) {
            // Data of unknown length (a file of /proc): the bytes read, each
            // mebibyte.
            const std::uint64_t mib = done >> 20;
            // At 500000 bytes the shift gives 0, which equals lastMib's starting value, so without
            // the progressShown test the first figure would not appear until a full mebibyte had
            // been read.
            if (mib != lastMib || !progressShown) {
                lastMib = mib;
                shownWidth = std::max(shownWidth,
                                      std::fprintf(stderr, "\r%llu bytes", static_cast<unsigned long long>(done)) - 1);
                std::fflush(stderr);
                progressShown = true;
            }
            return true;
        }
        // total is not zero here. The product stays within 64 bits up to about 1.8e17 bytes done.
        const int percent = static_cast<int>(done * 100 / total);
        // Printing only when the whole percentage changes keeps frequent calls from flooding the
        // terminal.
        if (percent != lastPercent) {
            lastPercent = percent;
            // fprintf also counts the carriage return, which takes no column: "\r 42%" returns 5
            // for a width of 4. The maximum is kept because a later, shorter figure does not cover
            // an earlier one.
            shownWidth = std::max(shownWidth, std::fprintf(stderr, "\r%3d%%", percent) - 1);
            std::fflush(stderr);
            progressShown = true;
        }
        return true;
    }
    // Takes the progress figure off the terminal line again.
    void endProgress()
    {
        // Prints shownWidth spaces over the widest figure and returns to the first column. When no
        // figure was shown, stderr is left untouched.
        if (progressShown)
            std::fprintf(stderr, "\r%*s\r", shownWidth, "");
    }
    std::vector<std::u16string> messages;
    bool showProgress = false;
    bool progressShown = false;
    // Starts at -1 so that 0% counts as a change and is printed.
    int lastPercent = -1;
    std::uint64_t lastMib = 0;
    int shownWidth = 0;
};

// What a run came to, for rendering.
struct CliOutcome {
    // Not owned: it is the entry that the item lookup returned.
    const CatalogueItem* item = nullptr;
    RunResult run = RunResult::NotFound;
    std::array<std::u16string, kFieldCount> fields;
    std::vector<std::u16string> messages;
    std::u16string added;   // what the run wrote to Result after what it held
    std::u16string reason;  // the first reason the run noted for refusing, if any
};

// Not run: the one line saying why (exit 2).
struct CliStop {
    std::string line;
};

std::string oneLine(std::u16string_view text)
{
    std::string s = platform::utf16ToUtf8(text);
    // Trailing line ends go first, then each one inside the text becomes a space: "a\r\nb\r\n"
    // gives "a", two spaces, "b".
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    for (char& c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return s;
}

// Standard input to its end, up to `limit` bytes.
platform::FileRead readStandardInput(std::istream& in, std::size_t limit)
{
    platform::FileRead r;
    char chunk[65536];
    while (in) {
        in.read(chunk, sizeof chunk);
        // The last read is usually short and sets the stream's fail state, yet gcount still tells
        // how many bytes arrived. They are appended before the loop condition is tested again.
        r.bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        // Exactly `limit` bytes are accepted. Testing after each chunk keeps the excess held in
        // memory to one chunk at most, however long the input goes on.
        if (r.bytes.size() > limit) {
            r.bytes.clear();
            r.reason = platform::overLimitReason(limit);
            return r;
        }
    }
    // Reaching the end sets the eof and fail bits as well, so only the bad bit tells a real read
    // error from a normal end.
    if (in.bad()) {
        r.bytes.clear();
        r.reason = "read error";
        return r;
    }
    r.ok = true;
    return r;
}

// A field option's text: as given, a file's UTF-8 text or a file's bytes as
// hex. Empty optional and `stop` set when the file cannot be read.
std::optional<std::u16string> fieldText(const FieldSource& source, const CliIo& io, CliStop& stop)
{
    if (source.kind == CliOptionKind::FieldText)
        return platform::utf8ToUtf16(source.value);
    if (source.kind == CliOptionKind::FieldBin) {
        // fileAsHex brings its own error line, which is folded to one line and put after the
        // option as the user typed it.
        const FileHex hex = fileAsHex(platform::pathFromUtf8(source.value));
        if (!hex.ok) {
            stop.line = "korvex-cli: " + shown(source.word) + ": " + oneLine(hex.line) + " (try --help)";
            return std::nullopt;
        }
        return hex.text;
    }
    platform::FileRead read;
    const bool standardInput = source.value == "-";
    // A caller without an input stream gets an ordinary failure with a reason. Standard input and
    // files share the same size limit.
    if (standardInput)
        read = io.in ? readStandardInput(*io.in, kCliInputLimit) : platform::FileRead{false, {}, "no standard input"};
    else
        read = platform::readRegularFile(platform::pathFromUtf8(source.value), kCliInputLimit);
    if (!read.ok) {
        stop.line = "korvex-cli: " + shown(source.word) + " " +
                    (standardInput ? std::string("- (standard input)") : shown(source.value)) + ": " + read.reason;
        return std::nullopt;
    }
    return platform::utf8ToUtf16(read.bytes);
}

// Returns an empty optional exactly when it has set stop.line. The item, the field names and the
// field sources are all settled before the Workbench is made, so an unknown name or unreadable
// file stops the request before any calculation starts.
std::optional<CliOutcome> runRequest(const CliRequest& request, const CliIo& io, CliStop& stop)
{
    // The table name is tried first and the alias second, so a word that matches both ways means
    // the item with that name.
    const CatalogueItem* entry = findCatalogueItem(platform::utf8ToUtf16(request.item));
    if (!entry)
        entry = findCatalogueItemByAlias(request.item);
    if (!entry) {
        stop.line = "korvex-cli: unknown item " + shown(request.item) + " (try --help)";
        return std::nullopt;
    }
    // One field option is enough to pass this check, as it may supply what the example lacks;
    // whether it does is left to the item itself.
    if (request.example && request.fields.empty()) {
        if (const std::string_view needs = exampleNeeds(entry->alias); !needs.empty()) {
            stop.line = "korvex-cli: the example of " + std::string(entry->alias) + " does not run on its own; give " +
                        std::string(needs);
            return std::nullopt;
        }
    }
    // Fields given by their declared names are the row's.
    std::vector<FieldSource> sources = request.fields;
    // Works on a copy because the request is const; the placeholder field is replaced by the one
    // the row declares.
    for (FieldSource& source : sources) {
        if (source.name.empty())
            continue;
        const FieldUse* use = nullptr;
        for (const FieldUse& u : entry->fields)
            if (u.decl->option == source.name)
                use = &u;
        if (!use) {
            // Lists the options the item does have, so the user can correct the name without
            // opening the help.
            std::string names;
            for (const FieldUse& u : entry->fields)
                names += (names.empty() ? "" : ", ") + std::string("--") + std::string(u.decl->option);
            stop.line = "korvex-cli: " + std::string(entry->alias) + " has no field " + shown(source.word) +
                        (names.empty() ? std::string() : " (its fields: " + names + ")") + " (try " +
                        std::string(entry->alias) + " --help)";
            return std::nullopt;
        }
        source.field = use->field;
    }
    // Text options first, then files, each in command-line order.
    std::vector<std::pair<Field, std::u16string>> sets;
    for (const CliOptionKind kind : {CliOptionKind::FieldText, CliOptionKind::FieldFile}) {
        for (const FieldSource& source : sources) {
            // Compares only "text or not text", so the second pass takes both FieldFile and
            // FieldBin. With "--A-file f --A 31" the text 31 is set first and the file's content
            // after it, although the file was named first.
            if ((source.kind == CliOptionKind::FieldText) != (kind == CliOptionKind::FieldText))
                continue;
            std::optional<std::u16string> text = fieldText(source, io, stop);
            if (!text)
                return std::nullopt;
            sets.emplace_back(source.field, std::move(*text));
        }
    }

    // Declared before the Workbench, which holds a pointer to it; destruction runs in reverse
    // order, so the host outlives the Workbench.
    CliHost host;
    host.showProgress = io.errIsTerminal && !request.quiet;
    Workbench wb(&host);
    // Example values go in before the given fields, so that a field from the command line is set
    // after the example's value for it.
    if (request.example)
        applyGuidance(wb, entry->name);
    for (const auto& [f, text] : sets)
        wb.setField(f, text);
    CliOutcome outcome;
    outcome.item = entry;
    if (request.binDir)
        wb.setBinFolder(Workbench::BinFolder{*request.binDir});
    const std::u16string before = wb.field(Field::Result);
    outcome.run = runItem(wb, entry->name, outcome.reason);
    // The figure is wiped before cliMain writes any error text, which would otherwise begin on the
    // same terminal line.
    host.endProgress();
    // The Workbench ends with this function, so the fields are copied out for rendering. The enum
    // value serves as the array index.
    for (Field f : kAllFields)
        outcome.fields[static_cast<std::size_t>(f)] = wb.field(f);
    const std::u16string& after = outcome.fields[static_cast<std::size_t>(Field::Result)];
    outcome.added = after.starts_with(before) ? after.substr(before.size()) : after;
    outcome.messages = std::move(host.messages);
    return outcome;
}

// ---- rendering: what goes to stdout and stderr ----------------------------

void jsonString(std::string& out, std::u16string_view text)
{
    out += '"';
    std::u16string run;  // code units that go out as UTF-8
    // Ordinary characters are converted in runs rather than one by one, which also keeps both
    // halves of a surrogate pair in one conversion.
    auto flush = [&] {
        out += platform::utf16ToUtf8(run);
        run.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        // A proper pair is taken whole, and the extra step of i keeps its low half from being seen
        // as unpaired in the next round.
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
                // Backslash, "u", four digits and the final null take 7 bytes; a char16_t cannot
                // need more than four digits.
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

// Item lines are separated by tabs: the name, the alias and, when the item has an operation whose
// example runs on its own, the word "example".
void renderList(std::string& out)
{
    for (const Category& cat : catalogue()) {
        out += platform::utf16ToUtf8(cat.name) + '\n';
        for (const CatalogueItem& item : cat.items) {
            out += "  " + platform::utf16ToUtf8(item.name) + '\t' + std::string(item.alias);
            if (item.run && exampleNeeds(item.alias).empty())
                out += "\texample";
            out += '\n';
        }
    }
}

// Handles requests that run no item. Help for a given ITEM is answered earlier, in runCli, so Help
// here is the general text.
int renderInfo(CliOptionKind action, std::string& out)
{
    switch (action) {
    case CliOptionKind::Help:
        out += cliHelpText();
        break;
    case CliOptionKind::List:
        renderList(out);
        break;
    case CliOptionKind::Version:
        out += std::string("korvex-cli ") + KORVEX_VERSION + '\n';
        break;
    // This is Aliases: one per line in table order, without the category headings that renderList
    // adds.
    default:
        for (const Category& cat : catalogue())
            for (const CatalogueItem& item : cat.items)
                out += std::string(item.alias) + '\n';
        break;
    }
    return 0;
}

// The refusal in one line: the reason the run's outcome carries, else the
// last message box (items that refuse through one).
std::string refusal(const CliOutcome& outcome)
{
    if (!outcome.reason.empty())
        return oneLine(outcome.reason);
    if (!outcome.messages.empty())
        return oneLine(outcome.messages.back());
    // Reached when the item failed without noting a reason or showing a message.
    return "refused its input";
}

// Messages and failures go to `err`, the result to `out`. Result is printed on failure too, so
// whatever the item wrote there before refusing can still be read.
int renderOutcome(const CliRequest& request, const CliOutcome& outcome, std::string& out, std::string& err)
{
    const bool ok = outcome.run == RunResult::Ok;
    if (!request.quiet)
        for (const std::u16string& m : outcome.messages)
            err += "message: " + oneLine(m) + "\n";
    if (outcome.run == RunResult::NoOp || outcome.run == RunResult::NotFound)
        err += "korvex-cli: " + shown(request.item) + " has no operation; nothing was calculated\n";
    else if (!ok)
        err += "korvex-cli: " + std::string(outcome.item->alias) + ": " + refusal(outcome) + "\n";
    if (request.quiet) {
        // The exit status is the answer; a failure has its line above.
    } else if (request.json) {
        out += '{';
        bool first = true;
        for (Field f : kAllFields) {
            if (!first)
                out += ", ";
            first = false;
            jsonString(out, fieldName(f));
            out += ": ";
            jsonString(out, outcome.fields[static_cast<std::size_t>(f)]);
        }
        out += ", \"messages\": [";
        for (std::size_t i = 0; i < outcome.messages.size(); ++i) {
            if (i)
                out += ", ";
            jsonString(out, outcome.messages[i]);
        }
        out += "], \"outcome\": ";
        // NoOp and NotFound also come out as "failed"; the line in `err` is what tells them apart
        // from a refusal.
        out += ok ? "\"ok\"" : outcome.run == RunResult::Trouble ? "\"trouble\"" : "\"failed\"";
        out += "}\n";
    } else {
        // No line end is added here, so a pipe receives exactly the text of Result; cliMain adds
        // one for a terminal.
        out += platform::utf16ToUtf8(outcome.fields[static_cast<std::size_t>(Field::Result)]);
    }
    return ok ? 0 : outcome.run == RunResult::Trouble ? 2 : 1;
}

// The command line run; output and error text are gathered, not written.
int runCli(int argc, const char* const* argv, const CliIo& io, std::string& out, std::string& err)
{
    const Parsed parsed = parseCommandLine(argc, argv);
    if (!parsed.usageError.empty()) {
        err += "korvex-cli: " + parsed.usageError + " (try --help)\n";
        return 2;
    }
    const CliRequest& request = parsed.request;
    // Has to come before the general branch below, which ignores the ITEM and would print the
    // general help.
    if (request.action == CliOptionKind::Help && !request.item.empty()) {
        const CatalogueItem* entry = findCatalogueItem(platform::utf8ToUtf16(request.item));
        if (!entry)
            entry = findCatalogueItemByAlias(request.item);
        if (!entry) {
            err += "korvex-cli: unknown item " + shown(request.item) + " (try --help)\n";
            return 2;
        }
        out += itemHelpText(*entry);
        return 0;
    }
    // Example is the action that runs an item; every other action is answered from the tables
    // alone.
    if (request.action != CliOptionKind::Example)
        return renderInfo(request.action, out);
    CliStop stop;
    const std::optional<CliOutcome> outcome = runRequest(request, io, stop);
    if (!outcome) {
        err += stop.line + "\n";
        return 2;
    }
    return renderOutcome(request, *outcome, out, err);
}

}  // namespace

// Makes control characters visible as \x and two hex digits: the byte 1b becomes the four
// characters \x1b. Other bytes pass unchanged, so UTF-8 text stays whole. A C1 control takes two
// bytes, and its second byte equals its code point: c2 9b comes out as \x9b, with the lead byte
// dropped.
std::string escapeControls(std::string_view utf8, bool keepLineBreaks)
{
    std::string shown;
    shown.reserve(utf8.size());
    auto escaped = [&](unsigned char code) {
        // Four characters and the final null.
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
    // Stays in force when runCli throws, so each handler below only has to set the text.
    int status = 3;
    try {
        status = runCli(argc, argv, io, outText, errText);
    } catch (const std::bad_alloc&) {
        // Whatever was gathered before the exception is dropped, so an incomplete result is not
        // taken for a full one.
        outText.clear();
        errText = "korvex-cli: out of memory\n";
    } catch (const std::exception& e) {
        outText.clear();
        errText = "korvex-cli: internal error: " + escapeControls(e.what(), false) + "\n";
    } catch (...) {
        outText.clear();
        errText = "korvex-cli: internal error\n";
    }
    // A terminal gets a final line break, so that the prompt does not follow
    // the output on its last line; a pipe or file gets the text as it is.
    if (io.outIsTerminal && !outText.empty() && outText.back() != '\n')
        outText += '\n';
    try {
        // On a terminal, control characters in a result could move the cursor or change colours,
        // so they are escaped there; a pipe or file gets the bytes unchanged.
        out << (io.outIsTerminal ? escapeControls(outText, true) : outText);
        out.flush();
        // Tested after the flush, because a full disk or closed pipe may show only then. The
        // result is written before the error text so that this failure can still be reported in
        // it.
        if (!out) {
            errText += "korvex-cli: the output could not be written\n";
            status = 3;
        }
        err << (io.errIsTerminal ? escapeControls(errText, true) : errText);
        err.flush();
    } catch (...) {
        // Streams can be set to throw on failure; with the output itself failing, the status is
        // the only report left.
        return 3;
    }
    return status;
}

}  // namespace korvex
