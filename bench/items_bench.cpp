// The latency a user feels per click: every item at the largest input it
// accepts, through the Workbench, starting from its example values.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "platform/codepage.h"
#include "workbench/workbench.h"

namespace {

using korvex::Field;
using korvex::Workbench;

// Drops any message an item raises, so a run needs no user to answer it.
class QuietHost : public korvex::WorkbenchHost {
public:
    void messageBox(std::u16string_view) override {}
};

// Returns 2 * n hex digits without separators, so hexBytes(15000) is 30000 units long. The
// generator starts from a constant and wraps modulo 2^32, which makes the text the same on each
// call. Digits come from bits 16 to 23 because the low bits of such a generator repeat after short
// periods.
std::u16string hexBytes(std::size_t n)
{
    static const char16_t digits[] = u"0123456789abcdef";
    std::u16string s;
    s.reserve(2 * n);
    std::uint32_t x = 0x12345678;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        s.push_back(digits[(x >> 16) & 15]);
        s.push_back(digits[(x >> 20) & 15]);
    }
    return s;
}

// Appends whole pieces while they fit, so the result may stop short of units: the 12-unit piece
// "0x12, 0x34\r\n" with a limit of 40000 goes in 3333 times and gives 39996. The piece must not be
// empty, or the size would never grow and the loop would not end.
std::u16string repeat(std::u16string_view piece, std::size_t units)
{
    std::u16string s;
    while (s.size() + piece.size() <= units)
        s += piece;
    return s;
}

// One item's worst-case input. The item name is UTF-8 and must equal the catalogue's name, not its
// alias; a null prepare leaves the example values as they are.
struct Setup {
    const char* item;
    std::function<void(Workbench&)> prepare;  // after the example values are written
};

void setA(Workbench& wb, std::u16string text)
{
    wb.setField(Field::InputA, text);
}

std::vector<Setup> setups()
{
    // Wraps a text in a function that writes it to InputA. The text is captured by value because
    // the functions are returned in the vector and run long after the locals here are gone.
    auto a = [](std::u16string text) { return [text](Workbench& wb) { setA(wb, text); }; };
    const auto hex15k = a(hexBytes(15000));
    const auto hex20k = a(hexBytes(20000));
    // The piece is 10 units long, so exactly 1000 copies fill the 10000.
    const std::u16string cjk = repeat(u"云自無心123abc", 10000);
    std::vector<Setup> s = {
        {"提取Hex数据", a(repeat(u"0x12, 0x34\r\n", 40000))},
        {"转UTC时间", nullptr},
        {"累加和计算", hex15k},
        {"异或计算", hex15k},
        {"UBlox_check_AB", hex15k},
        {"hex转义", a(repeat(u"7d 01 7d 02 ", 30000))},
        {"hex取反", hex15k},
        {"hex字符串位反向", hex15k},
        {"hex单字节反向", hex15k},
        {"hex转ascii", hex15k},
        {"ascii转hex", a(repeat(u"abc123", 14994))},
        {"hex加空格", hex15k},
        {"hex去空格", a(repeat(u"a5 ", 45000))},
        {"hex加\\x", hex15k},
        {"hex去\\x", a(repeat(u"\\xa5", 60000))},
        {"字母转大写", hex15k},
        {"字母转小写", hex15k},
        {"hex转bin文件", hex20k},
        {"base64_Cipher", a(hexBytes(11247))},
        {"base64_Decipher", a(repeat(u"MTIz", 13332))},
        {"hex转二进制", hex15k},
        {"modbus_crc", hex20k},
        {"UTF8转Hex", a(cjk)},
        {"Hex转UTF8", hex20k},
        {"GBK转Hex", a(cjk)},
        {"Hex转GBK", hex20k},
        {"uicode转Hex", a(cjk)},
        {"Hex转uicode", a(repeat(u"4E91 ", 50000))},
        {"繁体转简体", a(cjk)},
        {"简体转繁体", a(cjk)},
        {"crc32", hex15k},
        {"crc16", hex15k},
        {"crc8", hex15k},
        {"MD5", hex20k},
        {"SHA1", hex20k},
        {"SHA256", hex20k},
        {"SHA512", hex20k},
        {"HMAC_SHA1",
         [](Workbench& wb) {
             setA(wb, hexBytes(20000));
             wb.setField(Field::InputB, hexBytes(20000));
         }},
        {"AES128",
         [](Workbench& wb) {
             setA(wb, hexBytes(20000));
             wb.setField(Field::InputC, u"2");
         }},
        {"AES192",
         [](Workbench& wb) {
             setA(wb, hexBytes(20000));
             wb.setField(Field::InputC, u"3");
         }},
        {"AES256",
         [](Workbench& wb) {
             setA(wb, hexBytes(20000));
             wb.setField(Field::InputC, u"2");
         }},
        {"DES", hex20k},
        {"3DES", hex20k},
        {"IDEA", hex20k},
        {"TEA", hex20k},
        {"BTEA", hex20k},
        {"XTEA", hex20k},
        {"XXTEA", hex20k},
        {"RSA_1024_公钥加密", a(hexBytes(1000))},
        {"RSA_1024_公钥解密", nullptr},
        {"RSA_1024_私钥加密", a(hexBytes(1000))},
        {"RSA_1024_私钥解密", nullptr},
        {"Hitag2", nullptr},
        {"Hitag2_", nullptr},
        {"SM2秘钥对生成", nullptr},
        {"SM2签名",
         [](Workbench& wb) {
             // InputA is set after the key pair run, so the long message replaces whatever that
             // run left there. runItem and applyGuidance need no using declaration: they are found
             // through the namespace of their Workbench argument.
             runItem(wb, u"SM2秘钥对生成");
             setA(wb, hexBytes(20000));
         }},
        {"SM2验证签名",
         [](Workbench& wb) {
             // Verification needs a signature that matches its message, so the signing item runs
             // here, untimed, on the same workbench. The order matters: the guidance may rewrite
             // fields, so the long message goes in after it and before the signing.
             runItem(wb, u"SM2秘钥对生成");
             applyGuidance(wb, u"SM2签名");
             setA(wb, hexBytes(20000));
             runItem(wb, u"SM2签名");
         }},
        {"SM2_Encrypt",
         [](Workbench& wb) {
             runItem(wb, u"SM2秘钥对生成");
             setA(wb, hexBytes(19904));
         }},
        {"SM2_Decrypt",
         [](Workbench& wb) {
             runItem(wb, u"SM2秘钥对生成");
             applyGuidance(wb, u"SM2_Encrypt");
             setA(wb, hexBytes(19904));
             runItem(wb, u"SM2_Encrypt");
             // The encryption's output in InputG becomes the input of the timed decryption.
             wb.setField(Field::InputA, wb.field(Field::InputG));
         }},
        {"SM3", hex20k},
        {"AES_CMAC", hex20k},
        {"SM4_CMAC", hex20k},
        {"AES_GCM",
         [](Workbench& wb) {
             setA(wb, hexBytes(20000));
             wb.setField(Field::InputB, hexBytes(32));
         }},
        {"AES_CCM",
         [](Workbench& wb) {
             setA(wb, hexBytes(20000));
             wb.setField(Field::InputB, hexBytes(32));
         }},
        {"ChaCha20_Poly1305", hex20k},
        {"SHA3",
         [](Workbench& wb) {
             setA(wb, hexBytes(20000));
             wb.setField(Field::InputG, u"2");
         }},
        {"BLAKE2", hex20k},
        {"SM4_GCM", hex20k},
        {"SM4_CCM", hex20k},
        {"HMAC",
         [](Workbench& wb) {
             setA(wb, hexBytes(20000));
             wb.setField(Field::InputB, hexBytes(20000));
         }},
        {"HKDF",
         [](Workbench& wb) {
             setA(wb, hexBytes(20000));
             wb.setField(Field::InputE, u"8160");
         }},
    };
    return s;
}

// Prepares the fields once, untimed, then times runItem alone. The example values go in first so
// that prepare overrides just the fields it cares about.
void runBench(benchmark::State& state, const Setup& setup, const std::u16string& name)
{
    QuietHost host;
    Workbench wb(&host);
    applyGuidance(wb, name);
    if (setup.prepare)
        setup.prepare(wb);
    // A run can write to the fields, as the encryption above does with InputG. Without this copy,
    // later iterations would start from the previous run's output instead of the prepared input.
    std::u16string fields[korvex::kFieldCount];
    for (int f = 0; f < korvex::kFieldCount; ++f)
        fields[f] = wb.field(static_cast<Field>(f));
    for (auto _ : state) {
        // Restoring the fields and clearing the result stay outside the clock, so only the item's
        // own run is measured.
        state.PauseTiming();
        for (int f = 0; f < korvex::kFieldCount; ++f)
            wb.setField(static_cast<Field>(f), fields[f]);
        wb.clearResult();
        state.ResumeTiming();
        runItem(wb, name);
    }
}

// Every item of the table with an operation is measured; the setups above
// give the worst case where the example values are not it.
const int registered = [] {
    // This runs while the globals are being initialised, so the benchmarks are registered before
    // main starts them.
    std::vector<Setup> prepared = setups();
    for (const korvex::Category& cat : korvex::catalogue())
        for (const korvex::CatalogueItem& item : cat.items) {
            if (!item.run)
                continue;
            // Stays like this for an item without a setup, which is then measured on its example
            // values.
            Setup s{nullptr, nullptr};
            // The names are converted to UTF-16 to compare with the catalogue's. If two setups
            // share a name, the last one wins; a setup whose name matches no item has no effect
            // and raises no error, so check the spelling when adding one.
            for (const Setup& p : prepared)
                if (korvex::platform::utf8ToUtf16(p.item) == item.name)
                    s = p;
            const std::u16string name(item.name);
            const std::string label = "item/" + std::string(item.alias);
            // Captures copies of the setup and the name, since the benchmark runs after this
            // initialiser has returned and its local vector is destroyed.
            benchmark::RegisterBenchmark(label.c_str(), [s, name](benchmark::State& st) {
                runBench(st, s, name);
            })->Unit(benchmark::kMillisecond);
        }
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();
