// korvex-cli over the Workbench.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_main.h"
#include "support/test_support.h"
#include "catalogue/catalogue.h"

namespace korvex {
namespace {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

CliRun cli(std::vector<std::string> args)
{
    args.insert(args.begin(), "korvex-cli");
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    std::ostringstream out, err;
    int status = cliMain(static_cast<int>(argv.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
}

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
    EXPECT_EQ(categories, 6);
    EXPECT_NE(r.out.find("  hex取反\thex-invert\n"), std::string::npos);
    EXPECT_NE(r.out.find("  crc16\tcrc16\n"), std::string::npos);
    EXPECT_NE(r.out.find("CRC与文件校验\n  CRC模型计算\tcrc-models\n  CRC参数反推\tcrc-search\n"), std::string::npos);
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
            CliRun r = cli({"--json", "--example", std::string(item.alias)});
            ASSERT_NE(r.status, 2) << item.alias;
            for (const FieldWrite& w : item.writes) {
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
                const std::string needle = "\"" + test::u8(fieldName(w.field)) + "\": \"" + value + "\"";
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
    EXPECT_EQ(j.out,
              "{\"Result\": \"a\\\"\\\\\\t云\", \"InputA\": \"a\\\"\\\\\\t云\", \"InputB\": \"\", "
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
    const std::string kRandom = "6CB28D99385C175C94F94E934817663FC176D925DD72B727260DBAAE1FB2F96F";
    const CliRun sig = cli({"--json", "--example", "sm2-sign", "--B", d, "--C", x, "--D", y, "--F", kRandom});
    ASSERT_EQ(sig.status, 0);
    const std::string r = jsonField(sig.out, "InputG"), s = jsonField(sig.out, "InputH");
    const std::vector<std::string> verify = {"sm2-verify", "--A", "A1A2A3A4", "--C", x, "--D", y,
                                             "--E", "31323334353637380102030405060708", "--F", kRandom};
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

    const CliRun lengthError = cli({"--json", "sum"});
    EXPECT_EQ(lengthError.status, 1);
    EXPECT_NE(lengthError.out.find("\"outcome\": \"failed\""), std::string::npos);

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

// The manual page and the completion template are written by hand: every
// option --help names must appear in both, so they stay in step with it.
TEST(Cli, ManualPageAndCompletionNameEveryOption)
{
    auto read = [](const std::string& name) {
        std::ifstream f(std::string(KORVEX_TEST_DATA_DIR) + "/../../packaging/" + name);
        std::stringstream text;
        text << f.rdbuf();
        return text.str();
    };
    const std::string man = read("korvex-cli.1");
    const std::string completion = read("korvex-cli.bash.in");
    ASSERT_FALSE(man.empty());
    ASSERT_FALSE(completion.empty());
    std::string manPlain;  // roff escapes the hyphens of options
    for (std::size_t i = 0; i < man.size(); ++i)
        if (!(man[i] == '\\' && i + 1 < man.size() && man[i + 1] == '-'))
            manPlain += man[i];
    const std::string help = cli({"--help"}).out;
    const std::regex option("--[a-zA-Z][a-zA-Z-]*");
    int seen = 0;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it) {
        // The field options are documented once, as --A ... --H.
        const std::string name = std::regex_replace(it->str(), std::regex("^--[A-H](-|$)"), "--A$1");
        ++seen;
        EXPECT_NE(manPlain.find(name), std::string::npos) << name << " missing from korvex-cli.1";
        EXPECT_NE(completion.find(name), std::string::npos) << name << " missing from the completion";
    }
    EXPECT_GT(seen, 8);
    EXPECT_EQ(cli({"--version"}).out.rfind("korvex-cli ", 0), 0u);
}

}  // namespace
}  // namespace korvex
