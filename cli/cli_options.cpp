/*
 * Matches command-line words, lists them and describes them, all by walking one constant option
 * table from top to bottom. A field option is stored once with an X in its word, and the functions
 * expand it on the fly into the result form, the eight letter forms or both, as its fields member
 * says. The same expansion helper serves lookup, word list and usage text, so the three agree on
 * spelling. There is no mutable state, so the functions can be called in any order.
 */
#include "cli/cli_options.h"

#include <array>

namespace korvex {
namespace {

// Table order is visible: the help text prints the entries in this order under a heading that says
// they are applied so, and the word list follows it too. Text for Result and text for the inputs
// are two entries of one kind because their help differs; lookup tells them apart by the field it
// returns. The hex-bytes option covers the inputs alone, so --result-bin matches nothing.
constexpr std::array kOptions = {
    CliOption{CliOptionKind::Example, "--example", "", CliFields::None, "",
              "first choose ITEM as the Item list would: its guidance\n"
              "lines are appended and its example values written. An\n"
              "item whose example does not run on its own (not marked\n"
              "\"example\" in --list) and gets no field option says\n"
              "what it still needs, exit 2\n"},
    CliOption{CliOptionKind::FieldText, "--X", "TEXT", CliFields::Result, "", "set Result to TEXT\n"},
    CliOption{CliOptionKind::FieldText, "--X", "TEXT", CliFields::Inputs, "", "set InputA ... InputH to TEXT\n"},
    CliOption{CliOptionKind::FieldFile, "--X-file", "PATH", CliFields::ResultAndInputs, "",
              "set a field to the UTF-8 text of a regular file, byte\n"
              "for byte (CR LF stays CR LF); PATH - reads standard\n"
              "input to its end (./- names a file called -). At most\n"
              "16 MiB; a folder, device, FIFO or larger file is refused\n"},
    CliOption{CliOptionKind::FieldBin, "--X-bin", "PATH", CliFields::Inputs, "",
              "set a field to a file's bytes as hex text, two digits a\n"
              "byte, so that any item runs over a binary file; a file\n"
              "of more than 20000 bytes is refused\n"},
    CliOption{CliOptionKind::BinDir, "--bin-dir", "DIR", CliFields::None, "",
              "the folder where hex-to-bin-file writes Bin.bin in this\n"
              "run. Without it: beside korvex-cli when that folder is\n"
              "writable and not a system folder (/usr, /bin, /sbin,\n"
              "/opt, /etc), else $XDG_DATA_HOME/korvex (by default\n"
              "~/.local/share/korvex), created when missing\n"},
    CliOption{CliOptionKind::Json, "--json", "", CliFields::None, "",
              "print one JSON object with all nine fields, the\n"
              "message-box texts and the outcome (\"ok\", \"failed\", or\n"
              "\"trouble\" when image-diff exits 2) instead of Result alone\n"},
    CliOption{CliOptionKind::Quiet, "--quiet", "", CliFields::None, "-q",
              "print nothing when the item succeeds: the exit status\n"
              "says it (as in a Makefile). A failure still prints its\n"
              "one line on stderr, and nothing on stdout\n"},
    CliOption{CliOptionKind::List, "--list", "", CliFields::None, "",
              "list the categories and their items with aliases; an\n"
              "item whose example runs on its own is marked \"example\"\n"},
    CliOption{CliOptionKind::Aliases, "--aliases", "", CliFields::None, "",
              "list the item aliases alone, one per line\n"},
    CliOption{CliOptionKind::Version, "--version", "", CliFields::None, "", "show the version\n"},
    CliOption{CliOptionKind::Help, "--help", "", CliFields::None, "-h", "show this text\n"},
};

// The last line announces an order of application, so moving a table entry changes what this text
// promises.
constexpr std::string_view kHelpHead = "Usage: korvex-cli [OPTIONS] ITEM\n"
                                       "       korvex-cli --list | --aliases | --version | --help\n"
                                       "\n"
                                       "Runs one calculation item headlessly, as pressing \"StartCalc\" in the window\n"
                                       "would, and prints the final Result text (UTF-8, line ends as in the box).\n"
                                       "All nine fields start empty.\n"
                                       "\n"
                                       "ITEM is the item's exact name (e.g. crc16, 提取Hex数据) or its ASCII alias\n"
                                       "(e.g. extract-hex); --list shows both.\n"
                                       "\n"
                                       "Options, applied in this order:\n";

// Begins with an empty line, which sets it off from the last option's help.
constexpr std::string_view kHelpTail =
    "\n"
    "Message boxes are printed to stderr as lines \"message: TEXT\".\n"
    "Items that read a file show their progress on stderr when it is a terminal.\n"
    "On a terminal, control characters in what is printed (ESC, DEL, C1 and C0\n"
    "other than TAB, CR, LF) are shown escaped, as \\x1b, and output that does\n"
    "not end in a line break gets one; piped or redirected output is the text\n"
    "byte for byte.\n"
    "Exit status: 0 when the item did its work; 1 when it refused its input or a\n"
    "check failed (a length or format message, \"verify result err\", a failed\n"
    "decryption or file write), or the item has no operation, with one line on\n"
    "stderr naming the item and its message; 2 for a usage error, an unknown\n"
    "item, an input file that cannot be read or an example that needs more;\n"
    "3 when korvex-cli itself failed (out of memory, output not written).\n"
    "image-diff exits as cmp and diff do: 0 when the images are equal, 1 when\n"
    "they differ, 2 when an input cannot be read or is at fault (or a field is).\n"
    "Every failure is one line on stderr. So scripts can write:\n"
    "korvex-cli sm2-verify ... && flash.sh\n"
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

// The word with "X" replaced by a field's name on the command line.
std::string spelt(std::string_view word, std::string_view field)
{
    // Only the first capital X is replaced, so a table word may hold just one, and a word without
    // any comes back unchanged. With field A, --X-file has its X at index 2 and becomes --A-file.
    std::string s(word);
    const std::size_t x = s.find('X');
    if (x != std::string::npos)
        s.replace(x, 1, field);
    return s;
}

std::string withValue(std::string word, std::string_view value)
{
    // A switch has an empty placeholder and must not gain a trailing space.
    if (!value.empty()) {
        word += ' ';
        word += value;
    }
    return word;
}

// The position of a letter is its field's offset from InputA, so the order here must follow the
// order of the Field enumerators.
constexpr std::string_view kLetters = "ABCDEFGH";

}  // namespace

std::span<const CliOption> cliOptions()
{
    // The span views a constant with static storage, so it stays valid for the whole run, as do
    // the option pointers that lookup hands out.
    return kOptions;
}

std::vector<std::string> cliOptionWords()
{
    std::vector<std::string> words;
    // An entry for both kinds of field passes the first two tests and gives nine words,
    // --result-file and then --A-file to --H-file; a switch gives one, plus its short word if it
    // has one.
    for (const CliOption& o : kOptions) {
        if (o.fields == CliFields::Result || o.fields == CliFields::ResultAndInputs)
            words.push_back(spelt(o.word, "result"));
        if (o.fields == CliFields::Inputs || o.fields == CliFields::ResultAndInputs)
            for (char letter : kLetters)
                words.push_back(spelt(o.word, std::string_view(&letter, 1)));
        if (o.fields == CliFields::None)
            words.emplace_back(o.word);
        if (!o.shortWord.empty())
            words.emplace_back(o.shortWord);
    }
    return words;
}

std::optional<CliOptionMatch> findCliOption(std::string_view word)
{
    for (const CliOption& o : kOptions) {
        // Switches are compared as they stand and leave the loop body here, so the field expansion
        // below never touches them. An empty short word is skipped, or an empty argument would
        // match every switch that has none.
        if (o.fields == CliFields::None) {
            if (word == o.word || (!o.shortWord.empty() && word == o.shortWord))
                return CliOptionMatch{&o};
            continue;
        }
        if ((o.fields == CliFields::Result || o.fields == CliFields::ResultAndInputs) &&
            word == spelt(o.word, "result"))
            return CliOptionMatch{&o, Field::Result};
        // The index of the matching letter is added to InputA: --C-file matches at i = 2 and
        // yields InputA + 2. This needs InputA to InputH to be consecutive values. The comparison
        // is exact, so --c-file finds nothing.
        if (o.fields == CliFields::Inputs || o.fields == CliFields::ResultAndInputs)
            for (std::size_t i = 0; i < kLetters.size(); ++i)
                if (word == spelt(o.word, kLetters.substr(i, 1)))
                    return CliOptionMatch{&o,
                                          static_cast<Field>(static_cast<int>(Field::InputA) + static_cast<int>(i))};
    }
    // An unmatched word is no error at this level; the caller decides what it means.
    return std::nullopt;
}

std::string cliOptionUsage(const CliOption& o)
{
    std::string usage;
    switch (o.fields) {
    case CliFields::None:
        usage = withValue(std::string(o.word), o.value);
        // The short word follows the placeholder, so an option with both would show its value
        // after the long form only.
        if (!o.shortWord.empty())
            usage += ", " + std::string(o.shortWord);
        break;
    case CliFields::Result:
        usage = withValue(spelt(o.word, "result"), o.value);
        break;
    case CliFields::ResultAndInputs:
        // Writes the result form and a comma, then falls through so that the letter range is
        // appended. That is why the next case uses += where the others assign; reached directly,
        // it appends to an empty string.
        usage = withValue(spelt(o.word, "result"), o.value) + ", ";
        [[fallthrough]];
    case CliFields::Inputs:
        usage += withValue(spelt(o.word, "A"), o.value) + " ... " + withValue(spelt(o.word, "H"), o.value);
        break;
    }
    return usage;
}

std::string cliHelpText()
{
    // With help lines of at most 55 characters, text starting after 23 columns ends by column 78
    // and fits a terminal 80 wide.
    constexpr std::size_t kColumn = 23;  // where the help lines start
    std::string text(kHelpHead);
    for (const CliOption& o : kOptions) {
        const std::string usage = "  " + cliOptionUsage(o);
        std::string_view help = o.help;
        bool first = true;
        // At least one space must separate usage from help, so a usage of up to 22 characters
        // shares the first help line and a longer one gets its own. The indented "--A TEXT ... --H
        // TEXT" is 23 characters and just misses; "--json" is 8 with its indent and is padded with
        // 15 spaces.
        if (usage.size() + 1 > kColumn)
            text += usage + "\n";
        while (!help.empty()) {
            // Counts the line break into the piece, so each pass consumes one whole line. Every
            // help text must end in a line break: without one, npos + 1 wraps to 0, nothing is
            // removed and the loop never ends.
            const std::size_t end = help.find('\n') + 1;
            if (first && usage.size() + 1 <= kColumn)
                text += usage + std::string(kColumn - usage.size(), ' ');
            else
                text += std::string(kColumn, ' ');
            text += help.substr(0, end);
            help.remove_prefix(end);
            first = false;
        }
    }
    text += kHelpTail;
    return text;
}

}  // namespace korvex
