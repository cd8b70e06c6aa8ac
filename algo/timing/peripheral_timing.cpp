/*
 * Turns a peripheral clock and a wanted rate or period into ranked divider settings, and packs a
 * chosen CAN setting into register words. Each search lists integer candidates, works out the rate
 * or time each one really gives and sorts by absolute error first. UART and CAN limits come from
 * one table per family, uartModel and canRanges. The packing functions check nothing, so pass them
 * settings that canHolds accepts for the same family.
 */
#include "algo/timing/peripheral_timing.h"

#include <algorithm>
#include <cmath>

namespace korvex::timing {

// ---- UART ------------------------------------------------------------------

UartModel uartModel(UartFamily family, std::uint64_t oversampling)
{
    switch (family) {
    case UartFamily::Stm32Over16:
        return {1, 1, 0, 16, 0xFFFF};  // BRR = USARTDIV, at least 16
    case UartFamily::Stm32Over8:
        return {2, 1, 0, 16, 0xFFFF};  // USARTDIV = 2 fck / baud
    case UartFamily::Lpuart:
        return {256, 1, 0, 0x300, 0xFFFFF};  // LPUARTDIV, 20 bits, at least 0x300
    case UartFamily::Avr:
        return {1, 16, 1, 0, 0xFFF};  // UBRR, 12 bits
    case UartFamily::AvrU2x:
        return {1, 8, 1, 0, 0xFFF};
    case UartFamily::Uart16550:
        return {1, 16, 0, 1, 0xFFFF};  // DLM:DLL
    case UartFamily::Generic:
        break;
    }
    // Generic alone uses the caller's oversampling, which must not be 0 because it becomes the
    // denominator.
    return {1, oversampling, 0, 1, 0xFFFFFFFF};
}

// OVER8 example: 0x1D6 keeps 0x1D0 and its low nibble 6 becomes 3, which gives 0x1D3.
std::uint64_t uartRegister(UartFamily family, std::uint64_t divisor)
{
    // OVER8: BRR[15:4] = USARTDIV[15:4], BRR[2:0] = USARTDIV[3:0] >> 1, BRR[3] = 0.
    if (family == UartFamily::Stm32Over8)
        return (divisor & ~std::uint64_t{0xF}) | ((divisor & 0xF) >> 1);
    return divisor;
}

double uartBaud(const UartModel& m, std::uint64_t clock, std::uint64_t divisor)
{
    return static_cast<double>(clock) * static_cast<double>(m.num) /
           (static_cast<double>(m.den) * static_cast<double>(divisor + m.offset));
}

std::vector<UartSetting> uartSettings(UartFamily family, std::uint64_t clock, std::uint64_t baud,
                                      std::uint64_t oversampling)
{
    // baud must not be 0: it divides here in integers and again in the error.
    const UartModel m = uartModel(family, oversampling);
    // The exact count divisor + offset = clock * num / (den * baud).
    const std::uint64_t exact = clock * m.num / (m.den * baud);
    std::vector<UartSetting> out;
    // q stands for divisor + offset. exact is rounded down, so the true count lies between exact
    // and exact + 1; the loop adds one more on each side and starts no lower than 1, so uartBaud
    // does not divide by 0. Avr at 16 MHz and 9600 baud: exact = 104, q runs from 103 to 106, and
    // divisor 103 wins with +0.16 %.
    for (std::uint64_t q = exact >= 2 ? exact - 1 : 1; q <= exact + 2; ++q) {
        // The first test must precede the unsigned subtractions, which would wrap. If no divisor
        // fits, the list comes back empty.
        if (q < m.offset || q - m.offset < m.min || q - m.offset > m.max)
            continue;
        UartSetting s;
        s.divisor = q - m.offset;
        s.baud = uartBaud(m, clock, s.divisor);
        s.errorPercent = 100.0 * (s.baud - static_cast<double>(baud)) / static_cast<double>(baud);
        out.push_back(s);
    }
    std::stable_sort(out.begin(), out.end(), [](const UartSetting& a, const UartSetting& b) {
        return std::fabs(a.errorPercent) < std::fabs(b.errorPercent);
    });
    return out;
}

// ---- CAN -------------------------------------------------------------------

CanRanges canRanges(CanFamily family)
{
    // Prescalers are kept as clock cycles per quantum, not as register fields, hence the step of 2
    // where the hardware divides by 2 (BRP + 1). The MCP2515 needs TSEG1 of at least 2 because
    // mcp2515Cnf splits it into two non-empty parts.
    switch (family) {
    case CanFamily::BxCan:  // BTR: BRP 10 bits, TS1 4 bits, TS2 3 bits, SJW 2 bits, each + 1
        return {1, 1024, 1, 1, 16, 1, 8, 4};
    case CanFamily::FdcanNominal:  // NBTP: NBRP 9 bits, NTSEG1 1..255, NTSEG2 1..127, NSJW 7 bits, each + 1
        return {1, 512, 1, 2, 256, 2, 128, 128};
    case CanFamily::FdcanData:  // DBTP: DBRP 5 bits, DTSEG1 5 bits, DTSEG2 4 bits, DSJW 4 bits, each + 1
        return {1, 32, 1, 1, 32, 1, 16, 16};
    case CanFamily::Sja1000:  // tq = 2 (BRP + 1) clock periods; TSEG2 at least the 2 tq of processing
        return {2, 128, 2, 1, 16, 2, 8, 4};
    case CanFamily::Mcp2515:  // TQ = 2 (BRP + 1) / Fosc; PRSEG + PHSEG1 2..16, PHSEG2 2..8
        break;
    }
    return {2, 128, 2, 2, 16, 2, 8, 4};
}

// A result of 0 can mean "does not fit" because the limit is at least 1 for each tseg2 in the
// family's range. On the MCP2515, tseg2 = 2 leaves 1 and tseg2 = 8 gives min(4, 7) = 4.
std::uint32_t canSjw(CanFamily family, std::uint32_t tseg2, std::uint32_t wanted)
{
    const CanRanges r = canRanges(family);
    // SJW is at most the phase segments; the MCP2515 wants PHSEG2 > SJW.
    const std::uint32_t limit = std::min(r.sjwMax, family == CanFamily::Mcp2515 ? tseg2 - 1 : tseg2);
    if (wanted == 0)
        return limit;
    return wanted <= limit ? wanted : 0;
}

bool canHolds(CanFamily family, std::uint32_t prescaler, std::uint32_t tseg1, std::uint32_t tseg2, std::uint32_t sjw)
{
    const CanRanges r = canRanges(family);
    // The step test refuses odd prescalers where the register counts pairs of clocks; packing
    // halves the value and would lose the odd cycle.
    if (prescaler < r.prescalerMin || prescaler > r.prescalerMax || prescaler % r.prescalerStep != 0 ||
        tseg1 < r.tseg1Min || tseg1 > r.tseg1Max || tseg2 < r.tseg2Min || tseg2 > r.tseg2Max || sjw < 1 ||
        sjw > r.sjwMax || sjw > tseg2)
        return false;
    if (family == CanFamily::Mcp2515 && (tseg2 > tseg1 || sjw >= tseg2))
        return false;
    return true;
}

CanSetting canSetting(std::uint64_t clock, std::uint64_t rate, double samplePoint, std::uint32_t prescaler,
                      std::uint32_t tseg1, std::uint32_t tseg2, std::uint32_t sjw)
{
    // The leading 1 is the sync segment, and sampling falls at the end of TSEG1. At 8 MHz,
    // prescaler 1, tseg1 13 and tseg2 2 make 16 tq: 500 kbit/s, sampled at 14 / 16 = 87.5 %.
    CanSetting s;
    s.prescaler = prescaler;
    s.tseg1 = tseg1;
    s.tseg2 = tseg2;
    s.tq = 1 + tseg1 + tseg2;
    s.sjw = sjw;
    s.bitRate = static_cast<double>(clock) / (static_cast<double>(prescaler) * s.tq);
    s.rateErrorPercent = 100.0 * (s.bitRate - static_cast<double>(rate)) / static_cast<double>(rate);
    s.samplePoint = 100.0 * (1 + tseg1) / s.tq;
    s.spErrorPercent = s.samplePoint - samplePoint;
    return s;
}

bool canBetter(const CanSetting& a, const CanSetting& b)
{
    // Errors compared to 1e-9 %: the same ratio computed two ways may
    // differ in its last bit.
    const double ra = std::fabs(a.rateErrorPercent), rb = std::fabs(b.rateErrorPercent);
    if (std::fabs(ra - rb) > 1e-9)
        return ra < rb;
    const double sa = std::fabs(a.spErrorPercent), sb = std::fabs(b.spErrorPercent);
    if (std::fabs(sa - sb) > 1e-9)
        return sa < sb;
    if (a.tq != b.tq)
        return a.tq > b.tq;
    // With 10 tq and 75 % wanted, tseg1 6 and 7 give 70 % and 80 %, equally far off, and 7 wins.
    return a.tseg1 > b.tseg1;
}

CanSearch canSearch(CanFamily family, std::uint64_t clock, std::uint64_t rate, double samplePoint,
                    std::uint32_t sjwWanted)
{
    const CanRanges r = canRanges(family);
    const std::uint32_t tqMin = 1 + r.tseg1Min + r.tseg2Min, tqMax = 1 + r.tseg1Max + r.tseg2Max;
    CanSearch out;
    auto note = [&out](std::string line) {
        if (out.rejected.size() < 12)
            out.rejected.push_back(std::move(line));
    };
    for (std::uint32_t p = r.prescalerMin; p <= r.prescalerMax; p += r.prescalerStep) {
        ++out.prescalersTried;
        // Rounded down, so this count and the next bracket the wanted rate. It is 0 once p * rate
        // exceeds the clock, which the range test drops.
        const std::uint64_t exact = clock / (static_cast<std::uint64_t>(p) * rate);
        for (std::uint64_t n64 : {exact, exact + 1}) {
            if (n64 < tqMin || n64 > tqMax) {
                ++out.tqOutOfRange;
                // Far-off counts raise the counter but get no text, or they could use up the 12
                // lines. For BxCan tqMax is 25, so only counts below 100 are described.
                if (n64 != 0 && n64 < 4 * tqMax)
                    note("prescaler " + std::to_string(p) + ": " + std::to_string(n64) + " tq a bit, outside " +
                         std::to_string(tqMin) + " to " + std::to_string(tqMax));
                continue;
            }
            const auto n = static_cast<std::uint32_t>(n64);
            // Every TSEG2 the ranges leave: the split nearest the sample
            // point may sit at a range's end, not next to the ideal one.
            bool found = false, sjwFailed = false;
            CanSetting best;
            // The loop bound keeps n - 1 - tseg2 at tseg1Min or more, so the subtraction cannot
            // wrap.
            for (std::uint32_t tseg2 = r.tseg2Min; tseg2 <= r.tseg2Max && tseg2 + 1 + r.tseg1Min <= n; ++tseg2) {
                const std::uint32_t tseg1 = n - 1 - tseg2;
                // TSEG1 shrinks as TSEG2 grows, so a later split may still fit; do not leave the
                // loop here.
                if (tseg1 > r.tseg1Max)
                    continue;
                const std::uint32_t sjw = canSjw(family, tseg2, sjwWanted);
                if (sjw == 0) {
                    sjwFailed = true;
                    continue;
                }
                if (!canHolds(family, p, tseg1, tseg2, sjw))
                    continue;
                const CanSetting s = canSetting(clock, rate, samplePoint, p, tseg1, tseg2, sjw);
                if (!found || canBetter(s, best))
                    best = s;
                found = true;
            }
            if (!found) {
                // One split refused for its SJW is enough to book the failure there, even if
                // others failed on range.
                ++(sjwFailed ? out.sjwUnfit : out.sampleUnreachable);
                note("prescaler " + std::to_string(p) + ", " + std::to_string(n) + " tq: " +
                     (sjwFailed ? "the SJW asked for does not fit TSEG2" : "no TSEG1/TSEG2 split the registers hold"));
                continue;
            }
            out.settings.push_back(best);
        }
    }
    std::stable_sort(out.settings.begin(), out.settings.end(), canBetter);
    return out;
}

// Fields hold value - 1, so a part of 0 would wrap and spill into other fields. Prescaler 1, tseg1
// 13, tseg2 2 and sjw 2 give 0x011C0000.
std::uint32_t bxcanBtr(const CanSetting& s)
{
    return (s.sjw - 1) << 24 | (s.tseg2 - 1) << 20 | (s.tseg1 - 1) << 16 | (s.prescaler - 1);
}

std::uint32_t fdcanNbtp(const CanSetting& s)
{
    return (s.sjw - 1) << 25 | (s.prescaler - 1) << 16 | (s.tseg1 - 1) << 8 | (s.tseg2 - 1);
}

std::uint32_t fdcanDbtp(const CanSetting& s, bool tdc)
{
    return (tdc ? 1u << 23 : 0u) | (s.prescaler - 1) << 16 | (s.tseg1 - 1) << 8 | (s.tseg2 - 1) << 4 | (s.sjw - 1);
}

std::uint8_t sja1000Btr0(const CanSetting& s)
{
    // The prescaler is in clock cycles, so it is halved first: 8 cycles become BRP 3, and with sjw
    // 2 the byte is 0x43.
    return static_cast<std::uint8_t>((s.sjw - 1) << 6 | (s.prescaler / 2 - 1));
}

std::uint8_t sja1000Btr1(const CanSetting& s)
{
    return static_cast<std::uint8_t>((s.tseg2 - 1) << 4 | (s.tseg1 - 1));  // SAM = 0: one sample
}

std::uint32_t mcp2515PropSeg(std::uint32_t tseg1)
{
    // Rounding down leaves an odd quantum to PHSEG1: 13 splits into 6 and 7. For tseg1 from 2 to
    // 16 both parts stay within 1 to 8 and fit 3 bits.
    return tseg1 / 2;
}

void mcp2515Cnf(const CanSetting& s, std::uint8_t cnf[3])
{
    const std::uint32_t prseg = mcp2515PropSeg(s.tseg1), phseg1 = s.tseg1 - prseg;
    cnf[0] = static_cast<std::uint8_t>((s.sjw - 1) << 6 | (s.prescaler / 2 - 1));
    // BTLMODE = 1: PHSEG2 from CNF3; SAM = 0.
    cnf[1] = static_cast<std::uint8_t>(0x80 | (phseg1 - 1) << 3 | (prseg - 1));
    cnf[2] = static_cast<std::uint8_t>(s.tseg2 - 1);
}

// ---- timers ----------------------------------------------------------------

std::vector<TimerSetting> timerSettings(std::uint64_t clock, double seconds, int width, std::size_t count)
{
    const double ticks = static_cast<double>(clock) * seconds;
    const double arrMax = width == 32 ? 4294967296.0 : 65536.0;
    std::vector<TimerSetting> all;
    for (std::uint64_t p = 1; p <= 65536; ++p) {
        double a = std::round(ticks / static_cast<double>(p));
        // The lower end keeps arr from wrapping below 0. At 72 MHz and 1 ms, 72000 ticks exceed 16
        // bits for p = 1, so a becomes 65536 with an error of about -9 %; p = 2 gives 36000
        // exactly, psc 1 and arr 35999.
        a = std::clamp(a, 1.0, arrMax);
        TimerSetting s;
        s.psc = p - 1;
        s.arr = static_cast<std::uint64_t>(a) - 1;
        const double total = static_cast<double>(p) * a;
        s.seconds = total / static_cast<double>(clock);
        s.errorPercent = 100.0 * (total - ticks) / ticks;
        all.push_back(s);
    }
    // The prescaler breaks ties, so the order is total and a partial sort
    // gives the same first pairs as a full one.
    const auto better = [](const TimerSetting& x, const TimerSetting& y) {
        const double ex = std::fabs(x.errorPercent), ey = std::fabs(y.errorPercent);
        if (std::fabs(ex - ey) > 1e-12)
            return ex < ey;
        return x.psc < y.psc;
    };
    // count may exceed the 65536 candidates; the cap keeps the partial sort's middle iterator
    // inside the vector.
    const std::size_t kept = std::min(count, all.size());
    std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kept), all.end(), better);
    all.resize(kept);
    return all;
}

}  // namespace korvex::timing
