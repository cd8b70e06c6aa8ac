// The checksum and frame items through the Workbench at their goals' sizes:
// checksums over 20000 bytes, the checksum search over 8 samples of 64
// bytes (2-byte checks: every sum width, unit, order and CRC width up to
// 16), frames over a 20000-byte HDLC stream checked with FCS-16.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "algo/checksum/frames.h"
#include "algo/crc/crc_catalogue.h"
#include "algo/crc/crc_engine.h"
#include "catalogue/catalogue.h"
#include "text/hex_text.h"
#include "workbench/workbench.h"

namespace {

using korvex::Field;
using korvex::Workbench;

// Message boxes are swallowed, so an item that reports something cannot stop the benchmark loop to
// wait for a user.
class QuietHost : public korvex::WorkbenchHost {
public:
    void messageBox(std::u16string_view) override {}
};

// Deterministic filler from a linear congruential generator. Bits 16 to 23 of the state are used
// because the low bits of such a generator repeat after very short periods. The same seed gives
// the same bytes on every run, which keeps timings comparable.
std::vector<std::uint8_t> bytes(std::size_t n, std::uint32_t seed)
{
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    return v;
}

std::u16string hex(const std::vector<std::uint8_t>& v)
{
    return korvex::hexRun(v.data(), v.size(), "%02x");
}

// Setup stays outside the timed loop. The fields are written after applyGuidance, so the values
// passed in are the last ones set before the item runs.
void runItem(benchmark::State& state, const char16_t* name, const std::vector<std::pair<Field, std::u16string>>& fields)
{
    QuietHost host;
    Workbench wb(&host);
    korvex::applyGuidance(wb, name);
    for (const auto& [f, text] : fields)
        wb.setField(f, text);
    for (auto _ : state) {
        // Clearing the old result is part of the timed work; each iteration starts from the same
        // state.
        wb.clearResult();
        korvex::runItem(wb, name);
    }
}

void checksums20000(benchmark::State& state)
{
    runItem(state, u"校验和", {{Field::InputA, hex(bytes(20000, 1))}, {Field::InputD, u"0x1234"}});
}

void checksumSearch8x64(benchmark::State& state)
{
    // A 16-bit sum of little-endian words from 0x1d0f, sent high byte first.
    std::u16string samples;
    // Sample lengths run from 64 down to 57 bytes with seeds 1 to 8, so odd lengths occur as well
    // as even ones.
    for (std::uint32_t i = 0; i < 8; ++i) {
        const std::vector<std::uint8_t> m = bytes(64 - i, i + 1);
        std::uint32_t s = 0x1d0f;
        // An odd last byte counts as a word with a zero high byte. At most 32 words are added, so
        // the 32-bit sum cannot overflow before it is masked.
        for (std::size_t k = 0; k < m.size(); k += 2)
            s += m[k] | (k + 1 < m.size() ? m[k + 1] : 0u) << 8;
        // One sample per line: the data digits, a space, then the low 16 bits of the sum. A sum of
        // 0x212ab is written as 12ab.
        samples += hex(m) + korvex::formatAscii(" %04x\r\n", s & 0xffffu);
    }
    runItem(state, u"校验和反推", {{Field::InputA, samples}});
}

void frames20000(benchmark::State& state)
{
    const korvex::crc::CatalogueModel* fcs = korvex::crc::findCatalogueModel(std::string_view("CRC-16/IBM-SDLC"));
    const korvex::frames::Layout hdlc{.framing = korvex::frames::Framing::Hdlc};
    std::vector<std::uint8_t> stream, frame;
    // Bodies are 40 to 89 bytes long before the two check bytes. The size test before the insert
    // keeps the stream within 20000 bytes and made of whole frames.
    for (std::uint32_t i = 0; stream.size() < 19900; ++i) {
        std::vector<std::uint8_t> body = bytes(40 + i % 50, i);
        const std::uint64_t v = korvex::crc::compute(fcs->model, body.data(), body.size());
        // The check value goes in low byte first: 0x1234 is appended as 34 12.
        body.push_back(static_cast<std::uint8_t>(v));
        body.push_back(static_cast<std::uint8_t>(v >> 8));
        korvex::frames::encode(hdlc, body, body.size(), frame);
        if (stream.size() + frame.size() > 20000)
            break;
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    runItem(state, u"帧解析", {{Field::InputA, hex(stream)}, {Field::InputB, u"hdlc"}, {Field::InputD, u"FCS-16"}});
}

BENCHMARK(checksums20000)->Unit(benchmark::kMillisecond);
BENCHMARK(checksumSearch8x64)->Unit(benchmark::kMillisecond);
BENCHMARK(frames20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
