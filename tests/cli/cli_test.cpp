// korvex-cli over the Workbench.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>

#include "algo/bytes/bin_file.h"
#include "catalogue/catalogue.h"
#include "cli/cli_docs.h"
#include "cli/cli_examples.h"
#include "cli/cli_main.h"
#include "cli/cli_options.h"
#include "platform/read_file.h"
#include "support/test_support.h"

namespace korvex {
namespace {

namespace fs = std::filesystem;

int processId()
{
#if defined(_WIN32)
    return _getpid();
#else
    return ::getpid();
#endif
}

// A path as korvex-cli takes and shows it: UTF-8 on every system (a narrow
// path on Windows would be in the ANSI code page).
std::string utf8(const fs::path& p)
{
    const std::u8string text = p.u8string();
    return std::string(text.begin(), text.end());
}

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

CliRun cli(std::vector<std::string> args, const CliIo& io = {})
{
    args.insert(args.begin(), "korvex-cli");
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    std::ostringstream out, err;
    int status = cliMain(static_cast<int>(argv.size()), argv.data(), out, err, io);
    return {status, out.str(), err.str()};
}

// A fresh folder under the test temporary directory, removed afterwards.
class CliFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("korvex-cli-" + std::to_string(processId()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string path(const char* name) const { return utf8(dir_ / name); }

    fs::path dir_;
};

TEST(Cli, ListShowsCategoriesItemsAndAliases)
{
    CliRun r = cli({"--list"});
    EXPECT_EQ(r.status, 0);
    int categories = 0, items = 0;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        (line.starts_with("  ") ? items : categories)++;
    // One line per category and one per item of the table.
    std::size_t tableItems = 0;
    for (const Category& cat : catalogue())
        tableItems += cat.items.size();
    EXPECT_EQ(static_cast<std::size_t>(categories), catalogue().size());
    EXPECT_EQ(static_cast<std::size_t>(items), tableItems);
    EXPECT_NE(r.out.find("  hex取反\thex-invert\n"), std::string::npos);
    EXPECT_NE(r.out.find("  crc16\tcrc16\texample\n"), std::string::npos);
    EXPECT_NE(r.out.find("CRC与文件校验\n  CRC模型计算\tcrc-models\texample\n  CRC参数反推\tcrc-search\texample\n"),
              std::string::npos);
}

TEST(Cli, ExtractHexByNameAndAlias)
{
    for (const char* item : {"提取Hex数据", "extract-hex"}) {
        CliRun r = cli({item, "--A", "0x12, 0x34\r\n0X56"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "123456");
        EXPECT_EQ(r.err, "");
    }
    CliRun ex = cli({"--example", "提取Hex数据"});
    EXPECT_EQ(ex.out, "");  // the guidance is replaced by the (empty) extraction
}

TEST(Cli, ExampleWritesEveryItemsValues)
{
    int checked = 0;
    for (const Category& cat : catalogue())
        for (const CatalogueItem& item : cat.items) {
            // An example that needs more runs once any field is given.
            const bool needsMore = !exampleNeeds(item.alias).empty();
            CliRun r = needsMore ? cli({"--json", "--example", std::string(item.alias), "--H", ""})
                                 : cli({"--json", "--example", std::string(item.alias)});
            ASSERT_NE(r.status, 2) << item.alias;
            for (const FieldWrite& w : item.examples) {
                if (needsMore && w.field == Field::InputH)
                    continue;
                // an item may replace a value it declares as an output (a
                // used random number is replaced by a fresh one)
                if (w.kind != FieldWrite::Kind::Literal ||
                    std::find(item.outputs.begin(), item.outputs.end(), w.field) != item.outputs.end())
                    continue;
                // A field the run itself writes may no longer hold its example
                // value (the key agreement renews its r in InputF after use).
                if (std::find(item.outputs.begin(), item.outputs.end(), w.field) != item.outputs.end())
                    continue;
                std::string value;
                for (char c : test::u8(w.text))
                    value += c == '\n'   ? std::string("\\n")
                             : c == '\r' ? std::string("\\r")
                             : c == '\\' ? std::string("\\\\")
                                         : std::string(1, c);
                std::string needle = "\"";
                needle += test::u8(fieldName(w.field));
                needle += "\": \"" + value + "\"";
                EXPECT_NE(r.out.find(needle), std::string::npos) << item.alias << ": " << needle;
                ++checked;
            }
        }
    EXPECT_GT(checked, 60);
}

TEST(Cli, FieldsFromOptionsAndFilesKeepCrLf)
{
    const std::string path = ::testing::TempDir() + "korvex_cli_input.txt";
    {
        std::ofstream f(path, std::ios::binary);
        f << "\\x01\r\n\\x02";
    }
    CliRun r = cli({"hex-remove-backslash-x", "--result", "R:", "--A-file", path});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "R:0102");

    CliRun j = cli({"--json", "extract-hex", "--A", "a\"\\\t云", "--H", "h"});
    EXPECT_EQ(j.out, "{\"Result\": \"a\\\"\\\\\\t云\", \"InputA\": \"a\\\"\\\\\\t云\", \"InputB\": \"\", "
                     "\"InputC\": \"\", \"InputD\": \"\", \"InputE\": \"\", \"InputF\": \"\", \"InputG\": \"\", "
                     "\"InputH\": \"h\", \"messages\": [], \"outcome\": \"ok\"}\n");
    std::remove(path.c_str());
}

TEST(Cli, UsageErrorsExitTwo)
{
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"no-such-item"},
        {"--bogus", "crc16"},
        {"crc16", "--A"},
        {"crc16", "sum"},
        {"crc16", "--B-file", "/nonexistent/korvex"},
    };
    for (const auto& args : bad) {
        CliRun r = cli(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    CliRun help = cli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--A-file"), std::string::npos);
}

// Fields by the names their rows declare, beside the letters; ITEM --help
// lists them.
TEST(Cli, FieldsByTheirDeclaredNames)
{
    const std::vector<std::string> byLetter = {
        "aes128", "--A", "A1A2A3A4A5A6A7A83132333435363738", "--B", "7C0E5A92D4B16F38E2907A5C13D8B46F", "--C",
        "2",      "--D", "6D21F0A8C35E97B40E8A2C6F1D93B57E"};
    const std::vector<std::string> byName = {
        "aes128", "--data", "A1A2A3A4A5A6A7A83132333435363738", "--key", "7C0E5A92D4B16F38E2907A5C13D8B46F", "--mode",
        "2",      "--iv",   "6D21F0A8C35E97B40E8A2C6F1D93B57E"};
    const CliRun letters = cli(byLetter);
    ASSERT_EQ(letters.status, 0) << letters.err;
    const CliRun names = cli(byName);
    EXPECT_EQ(names.status, 0) << names.err;
    EXPECT_EQ(names.out, letters.out);
    // before the item too, and as files
    const CliRun before = cli({"--key", "7C0E5A92D4B16F38E2907A5C13D8B46F", "--data",
                               "A1A2A3A4A5A6A7A83132333435363738", "--mode", "1", "aes128"});
    EXPECT_EQ(before.status, 0) << before.err;

    const CliRun unknown = cli({"aes128", "--polynomial", "0x1021"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, "korvex-cli: aes128 has no field --polynomial (its fields: --data, --key, --mode, --iv) "
                           "(try aes128 --help)\n");

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"aes128", "--help"}, std::vector<std::string>{"--help", "aes128"}}) {
        const CliRun help = cli(args);
        EXPECT_EQ(help.status, 0);
        EXPECT_TRUE(help.out.starts_with("korvex-cli aes128: AES128\n")) << help.out;
        EXPECT_NE(help.out.find("  --B, --key            密钥 key (secret hex)\n"), std::string::npos) << help.out;
        EXPECT_NE(
            help.out.find("  --C, --mode           模式 mode (choice)\n                        1 ECB, 2 CBC, 3 CTR\n"),
            std::string::npos)
            << help.out;
    }
    const CliRun crc = cli({"crc16", "--help"});
    EXPECT_NE(crc.out.find("Fields it writes besides Result:\n  InputE"), std::string::npos) << crc.out;
    EXPECT_EQ(cli({"no-such-item", "--help"}).status, 2);
}

// The value of one field in --json output (the hex fields hold no escapes).
std::string jsonField(const std::string& json, const std::string& name)
{
    const std::string key = "\"" + name + "\": \"";
    const std::size_t at = json.find(key);
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + key.size();
    return json.substr(from, json.find('"', from) - from);
}

// What scripts rely on: 0 when the item did its work, 1 when it reported a
// failure, 2 for a usage error, and the same outcome in --json.
TEST(Cli, ExitStatusFollowsTheItemsOutcome)
{
    const CliRun keys = cli({"--json", "sm2-keygen"});
    ASSERT_EQ(keys.status, 0);
    EXPECT_NE(keys.out.find("\"outcome\": \"ok\""), std::string::npos);
    const std::string d = jsonField(keys.out, "InputB"), x = jsonField(keys.out, "InputC"),
                      y = jsonField(keys.out, "InputD");
    // The fresh k key generation leaves (a published example's k would be
    // refused with this new key).
    const std::string kRandom = jsonField(keys.out, "InputF");
    const CliRun sig = cli({"--json", "--example", "sm2-sign", "--B", d, "--C", x, "--D", y, "--F", kRandom});
    ASSERT_EQ(sig.status, 0);
    const std::string r = jsonField(sig.out, "InputG"), s = jsonField(sig.out, "InputH");
    const std::vector<std::string> verify = {
        "sm2-verify", "--A", "A1A2A3A4", "--C", x, "--D", y, "--E", "31323334353637380102030405060708", "--F", kRandom};
    auto withSignature = [&](const std::string& rText) {
        std::vector<std::string> args = verify;
        args.insert(args.end(), {"--G", rText, "--H", s});
        return cli(args);
    };
    const CliRun good = withSignature(r);
    EXPECT_EQ(good.status, 0);
    EXPECT_TRUE(good.out.ends_with("verify result ok\r\n")) << good.out;

    std::string changed = r;
    changed[0] = changed[0] == '0' ? '1' : '0';
    const CliRun bad = withSignature(changed);
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.out.ends_with("verify result err\r\n"));

    const CliRun shortR = withSignature("A1A2");
    EXPECT_EQ(shortR.status, 1);
    EXPECT_EQ(shortR.out, "R len not 32\r\n");
    EXPECT_EQ(shortR.err, "korvex-cli: sm2-verify: R len not 32\n");

    const CliRun lengthError = cli({"--json", "sum"});
    EXPECT_EQ(lengthError.status, 1);
    EXPECT_NE(lengthError.out.find("\"outcome\": \"failed\""), std::string::npos);
    EXPECT_EQ(lengthError.err, "korvex-cli: sum: return len 0\n");

    // The stderr line is the first reason, not the lines that follow from it.
    const CliRun typo =
        cli({"aes128", "--A", "7649abac8119b246cee98e9b12e9197d", "--B", "2b7e151628aed2a6abf7158809cf4f3x", "--C", "2",
             "--D", "000102030405060708090a0b0c0d0e0f"});
    EXPECT_EQ(typo.status, 1);
    EXPECT_EQ(typo.out, "InputB第32个字符'x'不是hex\r\naes_calc key len err \r\n");
    EXPECT_EQ(typo.err, "korvex-cli: aes128: InputB第32个字符'x'不是hex\n");

    EXPECT_EQ(cli({"no-such-item"}).status, 2);
}

// An item listed without an operation calculates nothing: a failure for a
// script, with one line saying so; the fields stay as given.
TEST(Cli, ItemWithoutOperationExitsOne)
{
    for (const Category& cat : catalogue())
        for (const CatalogueItem& item : cat.items) {
            if (item.run)
                continue;
            CliRun r = cli({std::string(item.alias), "--result", "kept"});
            EXPECT_EQ(r.status, 1) << item.alias;
            EXPECT_EQ(r.out, "kept");
            EXPECT_EQ(r.err, "korvex-cli: " + std::string(item.alias) + " has no operation; nothing was calculated\n");
        }
}

std::string readSourceFile(const std::string& name)
{
    std::ifstream f(std::string(KORVEX_TEST_DATA_DIR) + "/../../" + name, std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    return text.str();
}

// The option table is the one list of options: --help is written from it,
// the completion generated from it, and the hand-written manual page must
// name each option and no other.
TEST(Cli, HelpAndManualPageFollowTheOptionTable)
{
    const std::string help = cli({"--help"}).out;
    const std::string man = readSourceFile("packaging/korvex-cli.1.in");
    ASSERT_FALSE(man.empty());
    std::string manPlain;  // roff escapes the hyphens of options
    for (std::size_t i = 0; i < man.size(); ++i)
        if (!(man[i] == '\\' && i + 1 < man.size() && man[i + 1] == '-'))
            manPlain += man[i];
    // Field options are documented once, as their first and last spellings.
    const std::vector<std::string> words = cliOptionWords();
    for (const std::string& word : words) {
        if (std::regex_match(word, std::regex("--[B-G](-.*)?")))
            continue;
        EXPECT_NE(help.find(word), std::string::npos) << word << " missing from --help";
        EXPECT_NE(manPlain.find(word), std::string::npos) << word << " missing from korvex-cli.1";
    }
    const std::regex option("--[a-zA-Z][a-zA-Z-]*");
    for (const std::string& text : {help, manPlain.substr(manPlain.find(".SH OPTIONS"))}) {
        for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
            EXPECT_NE(std::find(words.begin(), words.end(), it->str()), words.end()) << it->str() << " is no option";
    }
    EXPECT_NE(help.find("--A-bin PATH ... --H-bin PATH"), std::string::npos);
    EXPECT_EQ(cli({"--version"}).out.rfind("korvex-cli ", 0), 0u);
    for (const std::string& word : words)
        EXPECT_TRUE(findCliOption(word)) << word;
}

// README's item list is the table's; a new row is one
// `cmake --build build --target korvex_readme` away.
TEST(Cli, ReadmeListsEveryItem)
{
    const std::string readme = readSourceFile("README.md");
    ASSERT_FALSE(readme.empty());
    const std::string expected = withReadmeItems(readme);
    ASSERT_FALSE(expected.empty()) << "README.md lacks the item list markers";
    EXPECT_TRUE(readme == expected) << "README.md's item list is out of date; "
                                       "cmake --build build --target korvex_readme rewrites it as:\n"
                                    << docsList(DocsList::ReadmeItems);
    for (const Category& cat : catalogue())
        for (const CatalogueItem& item : cat.items)
            EXPECT_NE(docsList(DocsList::MetainfoItems).find(test::u8(item.name)), std::string::npos);
}

// Items whose example runs on its own exit 0 on it; the others are the ones
// the CLI lists as needing more, and say so in one line with exit 2. Run
// through the table, so the list in cli/ cannot drift from the examples.
TEST_F(CliFolder, ExampleRunsOnItsOwnUnlessListedAsNeedingMore)
{
    const std::string list = cli({"--list"}).out;
    for (const Category& cat : catalogue())
        for (const CatalogueItem& item : cat.items) {
            if (!item.run)
                continue;
            test::RecordingHost host;
            Workbench wb(&host);
            wb.setBinFolder(Workbench::BinFolder{dir_});
            ASSERT_TRUE(applyGuidance(wb, item.name));
            const bool runs = runItem(wb, item.name) == RunResult::Ok;
            const std::string needs(exampleNeeds(item.alias));
            EXPECT_EQ(runs, needs.empty()) << item.alias << (runs ? " runs on its own" : " needs more");
            const std::string row = "  " + test::u8(item.name) + "\t" + std::string(item.alias);
            EXPECT_NE(list.find(row + (runs ? "\texample\n" : "\n")), std::string::npos) << row;
            if (needs.empty())
                continue;
            const CliRun r = cli({"--example", std::string(item.alias)});
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "korvex-cli: the example of " + std::string(item.alias) +
                                 " does not run on its own; give " + needs + "\n");
        }
}

// --quiet, as a build step wants it: nothing on success, every item; a
// failure is its one stderr line and nothing on stdout.
TEST_F(CliFolder, QuietPrintsNothingButAFailuresLine)
{
    for (const Category& cat : catalogue())
        for (const CatalogueItem& item : cat.items) {
            std::vector<std::string> args = {"--example", std::string(item.alias), "--bin-dir", utf8(dir_)};
            if (!exampleNeeds(item.alias).empty())
                args.insert(args.end(), {"--H", ""});
            const CliRun loud = cli(args);
            args.insert(args.begin(), item.alias.size() % 2 ? "--quiet" : "-q");
            const CliRun quiet = cli(args);
            EXPECT_EQ(quiet.status, loud.status) << item.alias;
            EXPECT_EQ(quiet.out, "") << item.alias;
            if (quiet.status == 0)
                EXPECT_EQ(quiet.err, "") << item.alias;
            else
                EXPECT_EQ(quiet.err.substr(0, quiet.err.find('\n') + 1), quiet.err) << item.alias;
        }
    const std::string out = path("app.hex");
    const CliRun written =
        cli({"--quiet", "image-convert", "--A",
             utf8(fs::path(KORVEX_TEST_DATA_DIR) / ".." / "image" / "firmware" / "app.objcopy.bin") + "@0x08004000",
             "--B", out});
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out + written.err, "");
    EXPECT_TRUE(fs::is_regular_file(out));
    const CliRun refused = cli({"-q", "image-convert", "--A", path("missing.hex"), "--B", out});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err.rfind("korvex-cli: image-convert: ", 0), 0u) << refused.err;
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    // The stderr line is the first reason: the bad record, not the count
    // of errors after it; a merge names the overlap.
    const std::string bad = path("badcs.hex");
    std::ofstream(bad, std::ios::binary) << ":0400000001020304F2\r\n:0400040001020304EF\r\n:00000001FF\r\n";
    const CliRun badRecord = cli({"image-convert", "--A", bad, "--B", out});
    EXPECT_EQ(badRecord.status, 1);
    EXPECT_EQ(badRecord.err,
              "korvex-cli: image-convert: " + bad + ": line 2: bad checksum: 0xEF in the record, 0xEE expected\n");
    const std::string other = path("other.hex");
    std::ofstream(other, std::ios::binary) << ":0400000001020305F1\r\n:00000001FF\r\n";
    std::ofstream(path("one.hex"), std::ios::binary) << ":0400000001020304F2\r\n:00000001FF\r\n";
    const CliRun overlap = cli({"image-merge", "--A", path("one.hex"), "--B", other, "--E", path("m.hex")});
    EXPECT_EQ(overlap.status, 1);
    EXPECT_EQ(overlap.err, "korvex-cli: image-merge: overlap: 0x00000000-0x00000003 in both " + path("one.hex") +
                               " and " + other + "\n");
    const CliRun both = cli({"--quiet", "--json", "crc16"});
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.err,
              "korvex-cli: --quiet prints nothing, --json prints everything: give one of them (try --help)\n");
}

#if !defined(_WIN32)
// What --X-file refuses: anything but a regular file of at most 16 MiB. Each
// is one line naming the option, the path and the reason, and exit 2 (no
// endless read of /dev/zero, no exception on a folder, no wait on a FIFO).
TEST_F(CliFolder, RefusedInputFiles)
{
    std::ofstream(path("plain")) << "x";
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    {
        std::ofstream big(path("big"), std::ios::binary);
    }
    fs::resize_file(path("big"), kCliInputLimit + 1);  // sparse: no 16 MiB written
    struct Case {
        std::string option;
        std::string file;
        std::string reason;
    };
    const Case cases[] = {
        {"--A-file", "/dev/zero", "not a regular file"},
        {"--A-file", dir_.string(), "a folder, not a file"},
        {"--B-file", path("fifo"), "not a regular file"},
        {"--result-file", path("missing"), "file not found"},
        {"--A-file", path("plain") + "/sub", "file not found"},
        {"--H-file", path("big"), "larger than the limit of 16777216 bytes (16 MiB)"},
    };
    for (const Case& c : cases) {
        const CliRun r = cli({"sum", c.option, c.file});
        EXPECT_EQ(r.status, 2) << c.file;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "korvex-cli: " + c.option + " " + c.file + ": " + c.reason + "\n");
    }
}

#endif

TEST_F(CliFolder, FileLimitIsInclusive)
{
    std::ofstream(path("four"), std::ios::binary) << "0102";
    std::ofstream(path("five"), std::ios::binary) << "01020";
    const platform::FileRead four = platform::readRegularFile(path("four"), 4);
    EXPECT_TRUE(four.ok);
    EXPECT_EQ(four.bytes, "0102");
    const platform::FileRead five = platform::readRegularFile(path("five"), 4);
    EXPECT_FALSE(five.ok);
    EXPECT_EQ(five.reason, "larger than the limit of 4 bytes");
}

// "-" reads standard input to its end; it can be read once.
TEST(Cli, StandardInput)
{
    std::istringstream in("\\x01\r\n\\x02");
    CliIo io;
    io.in = &in;
    const CliRun r = cli({"hex-remove-backslash-x", "--A-file", "-"}, io);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0102");

    std::istringstream twice("01");
    io.in = &twice;
    const CliRun t = cli({"sum", "--A-file", "-", "--B-file", "-"}, io);
    EXPECT_EQ(t.status, 2);
    EXPECT_EQ(t.err, "korvex-cli: standard input can be read by one --X-file - only (try --help)\n");

    std::istringstream big(std::string(kCliInputLimit + 1, '0'));
    io.in = &big;
    const CliRun b = cli({"sum", "--A-file", "-"}, io);
    EXPECT_EQ(b.status, 2);
    EXPECT_EQ(b.err, "korvex-cli: --A-file - (standard input): larger than the limit of 16777216 bytes (16 MiB)\n");
}

TEST(Cli, EscapeControls)
{
    struct Case {
        std::string text;
        std::string lines;  // keeping TAB, CR, LF
        std::string oneLine;
    };
    const Case cases[] = {
        {"plain 云 \\x1b", "plain 云 \\x1b", "plain 云 \\x1b"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07", "\\x1b]0;title\\x07"},
        {"a\tb\r\n", "a\tb\r\n", "a\\x09b\\x0d\\x0a"},
        {std::string("\0\x7f", 2), "\\x00\\x7f", "\\x00\\x7f"},
        {"\xc2\x9b"
         "31m\xc2\xa0",
         "\\x9b"
         "31m\xc2\xa0",
         "\\x9b"
         "31m\xc2\xa0"},  // CSI; NBSP stays
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapeControls(c.text, true), c.lines);
        EXPECT_EQ(escapeControls(c.text, false), c.oneLine);
    }
}

// An item's output cannot retitle or drive the terminal it is shown on;
// through a pipe it stays byte for byte.
TEST(Cli, TerminalSeesControlsEscaped)
{
    const std::vector<std::string> args = {"hex-to-ascii", "--A", "1b5d303b7469746c6507"};
    const CliRun piped = cli(args);
    EXPECT_EQ(piped.status, 0);
    ASSERT_NE(piped.out.find("\x1b]0;title\x07"), std::string::npos) << piped.out;

    CliIo terminal;
    terminal.outIsTerminal = true;
    terminal.errIsTerminal = true;
    const CliRun shown = cli(args, terminal);
    EXPECT_EQ(shown.out, escapeControls(piped.out, true));
    EXPECT_NE(shown.out.find("\\x1b]0;title\\x07"), std::string::npos);
    EXPECT_EQ(shown.out.find('\x1b'), std::string::npos);

    // Output without a final line break gets one on a terminal only.
    const std::vector<std::string> extract = {"extract-hex", "--A", "0x12 0x34"};
    EXPECT_EQ(cli(extract).out, "1234");
    EXPECT_EQ(cli(extract, terminal).out, "1234\n");
    EXPECT_EQ(cli({"extract-hex", "--A", ""}, terminal).out, "");

    const CliRun unknown = cli({"\x1b[2J"}, terminal);
    EXPECT_EQ(unknown.err, "korvex-cli: unknown item \\x1b[2J (try --help)\n");
}

// Nothing escapes cliMain: an output that cannot be written is one line and
// a non-zero status.
TEST(Cli, UnwritableOutput)
{
    const char* argv[] = {"korvex-cli", "--list"};
    std::ostream broken(nullptr);
    std::ostringstream err;
    EXPECT_EQ(cliMain(2, argv, broken, err), 3);
    EXPECT_EQ(err.str(), "korvex-cli: the output could not be written\n");
}

// --bin-dir chooses the folder for one run.
TEST_F(CliFolder, BinDir)
{
    const CliRun r = cli({"hex-to-bin-file", "--A", "01 02", "--bin-dir", utf8(dir_)});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Save OK\r\n" + path("Bin.bin") + "\r\n");
    EXPECT_EQ(fs::file_size(dir_ / "Bin.bin"), 2u);
    EXPECT_NE(bytes::binFileDirectory().path, dir_);  // only for that run

    std::ofstream(path("plain")) << "x";
    const CliRun bad = cli({"hex-to-bin-file", "--A", "01", "--bin-dir", path("plain")});
    EXPECT_EQ(bad.status, 1);
#if defined(_WIN32)
    // Windows says a path through a file is not found.
    EXPECT_EQ(bad.out, "\r\nCreate file failed!\r\n" + path("plain") + "\\Bin.bin: No such file or directory\r\n");
#else
    EXPECT_EQ(bad.out, "\r\nCreate file failed!\r\n" + path("plain") + "/Bin.bin: Not a directory\r\n");
#endif

    EXPECT_EQ(cli({"hex-to-bin-file", "--bin-dir"}).status, 2);
    EXPECT_NE(cli({"--help"}).out.find("--bin-dir DIR"), std::string::npos);
}

// Names in any script reach the file system as they are: korvex-cli's
// arguments are UTF-8 on every system, Windows included.
TEST_F(CliFolder, ChineseFileAndFolderNames)
{
    const fs::path folder = dir_ / u8"固件 镜像";
    fs::create_directories(folder);
    std::ofstream(folder / u8"输入.txt", std::ios::binary) << "\\x01\r\n\\x02";
    const CliRun r = cli({"hex-remove-backslash-x", "--A-file", utf8(folder / u8"输入.txt")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0102");

    std::ofstream(folder / u8"数据.bin", std::ios::binary) << std::string("\x00\xff", 2);
    const CliRun hex = cli({"extract-hex", "--A-bin", utf8(folder / u8"数据.bin")});
    EXPECT_EQ(hex.status, 0) << hex.err;
    EXPECT_EQ(hex.out, "00FF");

    const CliRun bin = cli({"hex-to-bin-file", "--A", "c0 ff ee", "--bin-dir", utf8(folder)});
    EXPECT_EQ(bin.status, 0) << bin.err;
    EXPECT_EQ(bin.out, "Save OK\r\n" + utf8(folder / "Bin.bin") + "\r\n");
    EXPECT_EQ(fs::file_size(folder / "Bin.bin"), 3u);
}

}  // namespace
}  // namespace korvex
