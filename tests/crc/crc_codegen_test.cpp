// The generated C functions, compiled by the system's C compiler and run:
// every supported catalogue model in one program that prints its CRC of
// "123456789", compared with the catalogue's check value.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "algo/crc/crc_catalogue.h"
#include "algo/crc/crc_codegen.h"
#include "items/crc/crc_items.h"
#include "support/test_support.h"

namespace korvex {
namespace {

namespace fs = std::filesystem;

// Runs `command` and returns what it printed; sets `status`.
std::string run(const std::string& command, int& status)
{
    // popen passes the command to the shell, which is what makes the redirections in the callers'
    // strings work. Only standard output comes back, so a caller that wants the compiler's
    // messages has to add 2>&1.
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return out;
    }
    char buf[4096];
    std::size_t n;
    // Appending by count rather than as a C string keeps any zero bytes in the output.
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    // This is the wait status, not the bare exit code: on Linux an exit code of 1 arrives as 256.
    // Compare it with 0 only.
    status = pclose(pipe);
    return out;
}

TEST(CrcCodegen, Identifiers)
{
    EXPECT_EQ(crc::cIdentifier("CRC-16/MODBUS"), "crc_16_modbus");
    EXPECT_EQ(crc::cIdentifier("CRC-16/ISO-IEC-14443-3-A"), "crc_16_iso_iec_14443_3_a");
    EXPECT_EQ(crc::cIdentifier("X-25"), "x_25");
    // A C identifier cannot start with a digit, hence the crc_ prefix here and none for x_25.
    EXPECT_EQ(crc::cIdentifier("82/X"), "crc_82_x");
}

TEST(CrcCodegen, ModbusFunctionText)
{
    const crc::CatalogueModel* m = crc::findCatalogueModel(std::string_view("CRC-16/MODBUS"));
    ASSERT_NE(m, nullptr);
    const std::string c = crc::cFunction(m->row->name, m->model, m->check, "\r\n");
    // rfind with position 0 can match only at the start, so this checks a prefix without searching
    // the whole text.
    EXPECT_EQ(c.rfind("/* CRC-16/MODBUS: width=16 poly=0x8005 init=0xffff refin=true refout=true xorout=0x0000\r\n"
                      " * check: CRC-16/MODBUS of the ASCII bytes \"123456789\" is 0x4b37 */\r\n",
                      0),
              0u);
    // The reflected table: entry 1 is eight right shifts of 1, XORing 0xa001 (0x8005 mirrored)
    // whenever a 1 drops out: a001, f001, d801, cc01, c601, c301, c181, c0c1.
    EXPECT_NE(c.find("static const uint16_t crc_16_modbus_table[256] = {\r\n"
                     "    0x0000, 0xc0c1, 0xc181, 0x0140,"),
              std::string::npos);
    EXPECT_NE(c.find("uint16_t crc_16_modbus(const uint8_t *data, size_t len)\r\n"), std::string::npos);
}

TEST(CrcCodegen, EveryGeneratedFunctionCompilesAndGivesItsCheckValue)
{
    int status = 0;
    // Without cc the shell itself exits non-zero, so the test is skipped instead of failing.
    run("cc --version > /dev/null 2>&1", status);
    if (status != 0)
        GTEST_SKIP() << "no C compiler (cc) on this system";

    // The process id keeps test processes running at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("korvex_crc_codegen_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream src(dir / "all.c");
    src << "#include <stdio.h>\n#include <inttypes.h>\n";
    std::ostringstream mainBody;
    std::string expected;
    for (const crc::CatalogueModel& m : crc::catalogueModels()) {
        if (!m.supported)
            continue;
        // Lines ended as in Result, CR LF, as a user would paste them.
        src << crc::cFunction(m.row->name, m.model, m.check, "\r\n") << "\n";
        // Return types follow the CRC width, so the cast gives PRIx64 the one type it accepts. The
        // length 9 leaves out the terminating zero of msg.
        mainBody << "    printf(\"%s %\" PRIx64 \"\\n\", \"" << m.row->name << "\", (uint64_t)"
                 << crc::cIdentifier(m.row->name) << "(msg, 9));\n";
        char line[96];
        // Must match the generated printf exactly: lower-case hex without padding, as in
        // "CRC-16/MODBUS 4b37".
        std::snprintf(line, sizeof line, "%s %llx\n", std::string(m.row->name).c_str(),
                      static_cast<unsigned long long>(m.check));
        expected += line;
    }
    src << "int main(void)\n{\n    static const uint8_t msg[] = \"123456789\";\n"
        << mainBody.str() << "    return 0;\n}\n";
    // Flushes the source to disk before the compiler reads it.
    src.close();

    const std::string exe = (dir / "all").string();
    // With -Werror, a mere warning in any generated function fails the test.
    const std::string log =
        run("cc -std=c99 -Wall -Wextra -Werror -O1 -o " + exe + " " + (dir / "all.c").string() + " 2>&1", status);
    ASSERT_EQ(status, 0) << log;
    const std::string out = run(exe, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, expected);
    fs::remove_all(dir);
}

// What the item prints with InputD "1", pasted as it stands after its three
// result lines, compiled and run over "123456789".
TEST(CrcCodegen, ModbusFunctionFromTheItemGives4b37)
{
    int status = 0;
    run("cc --version > /dev/null 2>&1", status);
    if (status != 0)
        GTEST_SKIP() << "no C compiler (cc) on this system";
    test::Bench b;
    b.set(Field::InputA, u"313233343536373839");
    // Lower case on purpose: the lookup must still find the model, whose heading is searched for
    // below in capitals.
    b.set(Field::InputB, u"crc-16/modbus");
    b.set(Field::InputD, u"1");
    ASSERT_EQ(calcCrcModels(b.wb), Outcome::Ok);
    const std::string result = test::u8(b.result());
    const std::size_t start = result.find("/* CRC-16/MODBUS");
    ASSERT_NE(start, std::string::npos);

    const fs::path dir = fs::temp_directory_path() / ("korvex_crc_modbus_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The pasted text precedes every include, so it has to compile with only what it brings
    // itself. The temporary stream closes at the end of this statement, before cc runs.
    std::ofstream(dir / "modbus.c") << result.substr(start)
                                    << "#include <stdio.h>\nint main(void)\n{\n"
                                       "    printf(\"%04x\", crc_16_modbus((const uint8_t *)\"123456789\", 9));\n"
                                       "    return 0;\n}\n";
    const std::string exe = (dir / "modbus").string();
    const std::string log =
        run("cc -std=c99 -Wall -Wextra -Werror -o " + exe + " " + (dir / "modbus.c").string() + " 2>&1", status);
    ASSERT_EQ(status, 0) << log;
    EXPECT_EQ(run(exe, status), "4b37");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace korvex
