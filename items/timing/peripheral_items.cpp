// UART波特率, CAN位时序 and 定时器周期: the divisors of a peripheral clock,
// each with the rate it gives, its error and the register values.
#include <cmath>
#include <optional>
#include <string>

#include "algo/timing/peripheral_timing.h"
#include "algo/timing/time_text.h"
#include "items/timing/timing_fields.h"
#include "items/timing/timing_items.h"
#include "text/hex_text.h"
#include "workbench/field_readers.h"
#include "workbench/fields.h"

namespace korvex {
namespace {

using namespace timing;

// Converts field text to a narrow string for the parsers, or returns nothing if a character lies
// outside ASCII. Both percent and calcTimerPeriod turn that nothing into a refusal of the field.
std::optional<std::string> asciiOf(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text) {
        // The test has to come before the cast, which keeps only the low byte: U+0135 would
        // otherwise turn into 0x35, the digit 5, and be parsed as a number nobody typed.
        if (c >= 0x80)
            return std::nullopt;
        out += static_cast<char>(c);
    }
    return out;
}

// A percentage of a text field, within [lo, hi]; the declaration's
// whenEmpty when empty.
std::optional<double> percent(FieldReader& r, Workbench& wb, Field f, const FieldDecl& decl, double lo, double hi)
{
    const std::u16string& typed = wb.field(f);
    // The default goes through the same parsing and range check as typed text, so a declaration's
    // whenEmpty must itself be a number within [lo, hi].
    const std::optional<std::string> s = asciiOf(typed.empty() ? decl.whenEmpty : std::u16string_view(typed));
    const std::optional<Decimal> d = s ? parseDecimal(*s) : std::nullopt;
    // Both bounds are accepted. The refusal is noted here through the reader, so a caller that
    // gets nothing back only has to return r.refusal().
    if (!d || d->value() < lo || d->value() > hi) {
        r.refuse(f, decl, formatAscii("a percentage %g to %g", lo, hi), typedAsGot(typed));
        return std::nullopt;
    }
    return d->value();
}

// Indexed directly by the choice made in InputC, so the order here must match the order of the
// options in fields::kUartFamily; a new family needs its entry at the same position in both.
constexpr UartFamily kUartFamilies[] = {UartFamily::Stm32Over16, UartFamily::Stm32Over8, UartFamily::Lpuart,
                                        UartFamily::Avr,         UartFamily::AvrU2x,     UartFamily::Uart16550,
                                        UartFamily::Generic};

// The formula line that heads the result. Generic leaves the switch by break and takes the return
// at the end, as it does in registerText.
const char* uartFormula(UartFamily f)
{
    switch (f) {
    case UartFamily::Stm32Over16:
        return "stm32 usart, OVER16: baud = fck / USARTDIV, BRR = USARTDIV, 16 to 0xFFFF";
    case UartFamily::Stm32Over8:
        return "stm32 usart, OVER8: baud = 2 fck / USARTDIV, BRR[15:4] = USARTDIV[15:4], BRR[2:0] = "
               "USARTDIV[3:0] >> 1";
    case UartFamily::Lpuart:
        return "stm32 lpuart: baud = 256 fck / LPUARTDIV, BRR = LPUARTDIV, 0x300 to 0xFFFFF";
    case UartFamily::Avr:
        return "avr: baud = fosc / (16 (UBRR + 1)), UBRR 0 to 4095";
    case UartFamily::AvrU2x:
        return "avr, U2X: baud = fosc / (8 (UBRR + 1)), UBRR 0 to 4095";
    case UartFamily::Uart16550:
        return "16550: baud = clock / (16 divisor), DLM:DLL 1 to 0xFFFF";
    case UartFamily::Generic:
        break;
    }
    return "generic: baud = clock / (N divisor), divisor 1 to 0xFFFFFFFF";
}

// Writes a register value the way the family's registers are laid out. The 16550 and AVR values
// are split into high and low byte: 0x0123 gives 0x01 and 0x23. BRR gets five hex digits because
// the LPUART's value can reach 0xFFFFF.
std::u16string registerText(UartFamily f, std::uint64_t reg)
{
    switch (f) {
    case UartFamily::Stm32Over16:
    case UartFamily::Stm32Over8:
    case UartFamily::Lpuart:
        return formatAscii("BRR = 0x%05llX", static_cast<unsigned long long>(reg));
    case UartFamily::Avr:
    case UartFamily::AvrU2x:
        return formatAscii("UBRRH = 0x%02llX, UBRRL = 0x%02llX", static_cast<unsigned long long>(reg >> 8),
                           static_cast<unsigned long long>(reg & 0xFF));
    case UartFamily::Uart16550:
        return formatAscii("DLM = 0x%02llX, DLL = 0x%02llX", static_cast<unsigned long long>(reg >> 8),
                           static_cast<unsigned long long>(reg & 0xFF));
    case UartFamily::Generic:
        break;
    }
    return formatAscii("divisor = 0x%llX", static_cast<unsigned long long>(reg));
}

}  // namespace

// Reads the four fields, has uartSettings find the divisors, and prints for each one the real
// rate, its signed error, the register value and whether the error fits an 8N1 and an 8E2 frame.
// The text is built completely before Result is touched.
Outcome calcUartBaud(Workbench& wb)
{
    FieldReader r(wb);
    std::optional<std::uint64_t> clock, baud, n;
    std::optional<std::size_t> family;
    // The chain stops at the first field that fails, so that field's refusal is the one returned,
    // and the optionals are dereferenced only after all four reads succeeded.
    if (!(clock = r.number(Field::InputA, fields::kClockHz)) || !(baud = r.number(Field::InputB, fields::kBaudRate)) ||
        !(family = r.choice(Field::InputC, fields::kUartFamily)) ||
        !(n = r.number(Field::InputD, fields::kOversampling)))
        return r.refusal();
    const UartFamily f = kUartFamilies[*family];
    // The divisor limits put as a ratio of clock to baud: 256 / 0x300 is 1/3, and 256 / 0xFFFFF is
    // about 1/4096. With a 32768 Hz clock, 9600 baud passes (28800 is not above 32768), while
    // 19200 is refused (57600 is).
    if (f == UartFamily::Lpuart && (*clock < 3 * *baud || *clock > 4096 * *baud))
        return r.refuse(Field::InputB, fields::kBaudRate, u"a baud rate from clock / 4096 to clock / 3 for the LPUART",
                        formatAscii("%llu", static_cast<unsigned long long>(*baud)));
    const std::vector<UartSetting> settings = uartSettings(f, *clock, *baud, *n);
    // No divisor in range is reported against the baud rate field, although the clock in InputA
    // has just as much part in it.
    if (settings.empty())
        return r.refuse(Field::InputB, fields::kBaudRate, u"a baud rate the divisor range reaches at this clock",
                        formatAscii("%llu", static_cast<unsigned long long>(*baud)));
    // The tolerance covers the difference between the two ends of the line. Each end gets half,
    // since one may run fast while the other runs slow.
    const double limit8n1 = frameTolerancePercent(k8N1BitsBeforeStop) / 2;
    const double limit8e2 = frameTolerancePercent(k8E2BitsBeforeStop) / 2;
    std::u16string text = formatAscii("%s\r\n", uartFormula(f));
    if (f == UartFamily::Generic)
        text += formatAscii("N = %llu\r\n", static_cast<unsigned long long>(*n));
    for (const UartSetting& s : settings) {
        // The verdicts need the size of the error only; the printed value keeps its sign, which
        // tells whether the line runs fast or slow.
        const double e = std::fabs(s.errorPercent);
        text += formatAscii("divisor %llu: %.2f baud, error %+.2f %%, ", static_cast<unsigned long long>(s.divisor),
                            s.baud, s.errorPercent) +
                registerText(f, uartRegister(f, s.divisor)) +
                formatAscii(", 8N1 %s, 8E2 %s\r\n", e <= limit8n1 ? "ok" : "too far", e <= limit8e2 ? "ok" : "too far");
    }
    text += formatAscii("limits: 8N1 %.2f %% between the two ends (stop bit sampled 9.5 bits after the start edge), "
                        "%.2f %% each side; 8E2 %.2f %% (10.5 bits), %.2f %% each side\r\n",
                        frameTolerancePercent(k8N1BitsBeforeStop), limit8n1, frameTolerancePercent(k8E2BitsBeforeStop),
                        limit8e2);
    wb.clearResult();
    wb.appendResult(text);
    return Outcome::Ok;
}

namespace {

// Runs parallel to kCanNames, and InputD's choice indexes both, so the two tables and the options
// of fields::kCanFamily must keep one order. FdcanData is left out because it is not chosen there:
// a data bit rate in InputE brings it in.
constexpr CanFamily kCanFamilies[] = {CanFamily::BxCan, CanFamily::FdcanNominal, CanFamily::Sja1000,
                                      CanFamily::Mcp2515};
constexpr const char* kCanNames[] = {"bxcan", "fdcan nominal", "sja1000", "mcp2515"};
constexpr std::size_t kListed = 16;
constexpr double kListedError = 1.0;  // percent of bit rate

// The register values of one setting, for a line of the list. The tdc flag matters to FdcanData
// alone; the other families ignore it.
std::u16string registersOf(CanFamily f, const CanSetting& s, bool tdc)
{
    switch (f) {
    case CanFamily::BxCan:
        return formatAscii("BTR 0x%08X", bxcanBtr(s));
    case CanFamily::FdcanNominal:
        return formatAscii("NBTP 0x%08X", fdcanNbtp(s));
    case CanFamily::FdcanData:
        return formatAscii("DBTP 0x%08X", fdcanDbtp(s, tdc));
    case CanFamily::Sja1000:
        return formatAscii("BTR0 0x%02X, BTR1 0x%02X", sja1000Btr0(s), sja1000Btr1(s));
    case CanFamily::Mcp2515:
        break;
    }
    std::uint8_t cnf[3];
    mcp2515Cnf(s, cnf);
    // The MCP2515 divides the time before the sample point into a propagation segment and PHSEG1,
    // so PHSEG1 is printed as what remains of tseg1 after mcp2515PropSeg has taken its part.
    return formatAscii("CNF1 0x%02X, CNF2 0x%02X, CNF3 0x%02X (PRSEG %u, PHSEG1 %u)", cnf[0], cnf[1], cnf[2],
                       mcp2515PropSeg(s.tseg1), s.tseg1 - mcp2515PropSeg(s.tseg1));
}

// Prints a heading and the first settings of a search, in the order canSearch returned them. It
// serves the nominal and the data phase alike.
std::u16string canList(CanFamily f, const char* name, const CanSearch& search, std::uint64_t clock, std::uint64_t rate,
                       double sp)
{
    std::size_t within = 0;
    // Counts over the whole search, not just the lines printed below. The comparison is strict, so
    // an error of exactly 1 % is not counted.
    for (const CanSetting& s : search.settings)
        within += std::fabs(s.rateErrorPercent) < kListedError ? 1 : 0;
    std::u16string text =
        formatAscii("%s, %llu Hz, %llu bit/s, sample point %.2f %%: %zu settings within 1 %%\r\n", name,
                    static_cast<unsigned long long>(clock), static_cast<unsigned long long>(rate), sp, within);
    // With nothing within 1 %, the first three settings are still shown, so the user sees what the
    // clock can offer. Otherwise the list stops at 16: with 40 within the limit, 16 are printed
    // and the last line says 24 more.
    const std::size_t shown = std::min(within == 0 ? std::size_t{3} : within, kListed);
    // The second condition is needed when a search found fewer than the three fallback entries.
    for (std::size_t i = 0; i < shown && i < search.settings.size(); ++i) {
        const CanSetting& s = search.settings[i];
        text += formatAscii("prescaler %u, %u tq, tseg1 %u, tseg2 %u, sjw %u: %.1f bit/s (%+.3f %%), "
                            "sample point %.2f %% (%+.2f), ",
                            s.prescaler, s.tq, s.tseg1, s.tseg2, s.sjw, s.bitRate, s.rateErrorPercent, s.samplePoint,
                            s.spErrorPercent) +
                registersOf(f, s, false) + u"\r\n";
    }
    if (within > shown)
        text += formatAscii("... %zu more within 1 %%\r\n", within - shown);
    return text;
}

// Tells how the search went: how many prescalers were tried, why others were passed over, and the
// search's own notes, indented. It is also used when no setting was found.
std::u16string canTrace(const char* name, const CanSearch& s)
{
    std::u16string text = formatAscii(
        "%s: %llu prescalers tried; passed over: %llu with tq a bit out of range, "
        "%llu with no split near the sample point, %llu where the SJW did not fit\r\n",
        name, static_cast<unsigned long long>(s.prescalersTried), static_cast<unsigned long long>(s.tqOutOfRange),
        static_cast<unsigned long long>(s.sampleUnreachable), static_cast<unsigned long long>(s.sjwUnfit));
    for (const std::string& line : s.rejected)
        text += formatAscii("  %s\r\n", line.c_str());
    return text;
}

}  // namespace

// Searches the nominal phase and, if a data bit rate is given, the FDCAN data phase, lists both,
// and then writes the first setting of each as C constants ready to paste. The checks that depend
// on several fields follow after all fields have been read.
Outcome calcCanBitTiming(Workbench& wb)
{
    FieldReader r(wb);
    std::optional<std::uint64_t> clock, rate, dataRate, sjw;
    std::optional<std::size_t> family, trace;
    if (!(clock = r.number(Field::InputA, fields::kCanClock)) || !(rate = r.number(Field::InputB, fields::kBitRate)))
        return r.refusal();
    const std::optional<double> sp = percent(r, wb, Field::InputC, fields::kSamplePoint, 50, 95);
    if (!sp || !(family = r.choice(Field::InputD, fields::kCanFamily)) ||
        !(dataRate = r.number(Field::InputE, fields::kDataBitRate)) ||
        !(sjw = r.number(Field::InputF, fields::kSjwRule)))
        return r.refusal();
    // Read and checked even when no data bit rate is given, so a bad value here stops a classic
    // CAN run as well.
    const std::optional<double> dataSp = percent(r, wb, Field::InputG, fields::kDataSamplePoint, 50, 95);
    if (!dataSp || !(trace = r.choice(Field::InputH, fields::kTraceSwitch)))
        return r.refusal();
    const CanFamily f = kCanFamilies[*family];
    // A data bit rate of 0 stands for no data phase. Any other value makes sense only for FDCAN.
    if (*dataRate != 0 && f != CanFamily::FdcanNominal)
        return r.refuse(Field::InputE, fields::kDataBitRate, u"empty for a classic CAN controller",
                        formatAscii("%llu", static_cast<unsigned long long>(*dataRate)));
    if (*dataRate != 0 && *dataRate < *rate)
        return r.refuse(Field::InputE, fields::kDataBitRate, u"at least the nominal bit rate",
                        formatAscii("%llu", static_cast<unsigned long long>(*dataRate)));
    const auto sjwWanted = static_cast<std::uint32_t>(*sjw);
    // The SJW wish of InputF applies to this search; the data phase search below passes 0 in its
    // place.
    const CanSearch nominal = canSearch(f, *clock, *rate, *sp, sjwWanted);
    if (nominal.settings.empty()) {
        // The trace is put out ahead of the refusal because it is what explains why no prescaler
        // was usable.
        if (*trace == 1)
            wb.appendResult(canTrace(kCanNames[*family], nominal));
        return r.refuse(Field::InputB, fields::kBitRate, u"a bit rate this controller can hold at this clock",
                        formatAscii("%llu", static_cast<unsigned long long>(*rate)));
    }
    std::u16string text = canList(f, kCanNames[*family], nominal, *clock, *rate, *sp);
    // The front entry is taken as the best, so the constants depend on the order canSearch gives.
    // The empty check above must stay before this line.
    const CanSetting& best = nominal.settings.front();
    // Stays empty without a data bit rate; the code below tests data.settings to learn whether
    // there is a data phase.
    CanSearch data;
    if (*dataRate != 0) {
        data = canSearch(CanFamily::FdcanData, *clock, *dataRate, *dataSp, 0);
        if (data.settings.empty())
            return r.refuse(Field::InputE, fields::kDataBitRate, u"a data bit rate FDCAN can hold at this clock",
                            formatAscii("%llu", static_cast<unsigned long long>(*dataRate)));
        text += canList(CanFamily::FdcanData, "fdcan data", data, *clock, *dataRate, *dataSp);
    }
    text += u"best:\r\n";
    const std::u16string comment = formatAscii("/* %llu Hz: prescaler %u, tseg1 %u, tseg2 %u, sjw %u, "
                                               "%.1f bit/s, sample point %.2f %% */\r\n",
                                               static_cast<unsigned long long>(*clock), best.prescaler, best.tseg1,
                                               best.tseg2, best.sjw, best.bitRate, best.samplePoint);
    switch (f) {
    case CanFamily::BxCan:
        text += formatAscii("static const uint32_t can_btr = 0x%08Xu; ", bxcanBtr(best)) + comment;
        break;
    case CanFamily::FdcanNominal:
    case CanFamily::FdcanData:
        text += formatAscii("static const uint32_t fdcan_nbtp = 0x%08Xu; ", fdcanNbtp(best)) + comment;
        if (!data.settings.empty()) {
            const CanSetting& d = data.settings.front();
            // The transmitter's delay compensation puts the secondary sample
            // point at the data sample point: TDCO = DBRP * (1 + DTSEG1)
            // clock periods. Needed once a bit is shorter than the loop
            // delay of the transceiver, above 1 Mbit/s in practice.
            const bool tdc = *dataRate > 1000000;
            // Prescaler 1 with tseg1 14 gives 15, which fits TDCO. Prescaler 8 with tseg1 15 gives
            // 128, one above the limit of 127, so compensation stays off.
            const std::uint32_t tdco = d.prescaler * (1 + d.tseg1);
            // The TDC bit is set under exactly the condition that makes the last branch below
            // print fdcan_tdcr, so the two constants agree. The DBTP value in the list above is
            // made with the bit clear and can therefore differ from this one.
            text += formatAscii("static const uint32_t fdcan_dbtp = 0x%08Xu; /* prescaler %u, tseg1 %u, tseg2 %u, "
                                "sjw %u, %.1f bit/s, sample point %.2f %% */\r\n",
                                fdcanDbtp(d, tdc && tdco <= 127), d.prescaler, d.tseg1, d.tseg2, d.sjw, d.bitRate,
                                d.samplePoint);
            if (!tdc)
                text += u"transceiver delay compensation: off (data bit rate up to 1 Mbit/s)\r\n";
            else if (tdco > 127)
                text += formatAscii("transceiver delay compensation: offset %u is above TDCO's 127, off\r\n", tdco);
            else
                text += formatAscii("static const uint32_t fdcan_tdcr = 0x%08Xu; /* TDCO %u = DBRP * (1 + DTSEG1), "
                                    "TDCF 0; DBTP.TDC set */\r\n",
                                    tdco << 8, tdco);
        }
        break;
    case CanFamily::Sja1000:
        text += formatAscii("static const uint8_t sja1000_btr[2] = {0x%02X, 0x%02X}; ", sja1000Btr0(best),
                            sja1000Btr1(best)) +
                comment;
        break;
    case CanFamily::Mcp2515: {
        std::uint8_t cnf[3];
        mcp2515Cnf(best, cnf);
        text +=
            formatAscii("static const uint8_t mcp2515_cnf[3] = {0x%02X, 0x%02X, 0x%02X}; ", cnf[0], cnf[1], cnf[2]) +
            comment;
        break;
    }
    }
    if (*trace == 1) {
        text += canTrace(kCanNames[*family], nominal);
        if (!data.settings.empty())
            text += canTrace("fdcan data", data);
    }
    // Result is emptied only here, past the last refusal.
    wb.clearResult();
    wb.appendResult(text);
    return Outcome::Ok;
}

// Turns a period or frequency into clock counts, checks that prescaler and counter together can
// hold them, and prints the PSC and ARR pairs from timerSettings, with the compare value when a
// duty cycle is given.
Outcome calcTimerPeriod(Workbench& wb)
{
    FieldReader r(wb);
    std::optional<std::uint64_t> clock;
    std::optional<std::u16string> periodText;
    std::optional<std::size_t> width;
    if (!(clock = r.number(Field::InputA, fields::kTimerClock)) ||
        !(periodText = r.text(Field::InputB, fields::kPeriod)) ||
        !(width = r.choice(Field::InputC, fields::kCounterWidth)))
        return r.refusal();
    const std::optional<std::string> s = asciiOf(*periodText);
    const std::optional<PeriodOrFrequency> pf = s ? parsePeriodOrFrequency(*s) : std::nullopt;
    if (!pf)
        return r.refuse(Field::InputB, fields::kPeriod, u"a number and s, ms, us, ns, Hz, kHz or MHz",
                        typedAsGot(*periodText));
    // Index 2 of the width choice is the 32-bit counter; the other indexes are treated as 16 bits.
    const int bits = *width == 2 ? 32 : 16;
    const double seconds = pf->seconds();
    // At 72 MHz, 1 ms is 72000 clocks. That is more than a 16-bit counter holds alone, but PSC 71
    // with ARR 999 gives 72 * 1000 = 72000.
    const double ticks = static_cast<double>(*clock) * seconds;
    // The prescaler divides by at most 65536 at either width, so the longest period is 2^32 clocks
    // with 16 bits and 2^48 with 32.
    const double maxTicks = 65536.0 * (bits == 32 ? 4294967296.0 : 65536.0);
    // Written as a negated comparison so that a NaN is refused too. The lower bound also keeps
    // seconds above zero for the 1.0 / seconds printed below.
    if (!(ticks >= 1.0) || ticks > maxTicks)
        return r.refuse(Field::InputB, fields::kPeriod, formatAscii("a period of 1 to %.0f timer clocks", maxTicks),
                        typedAsGot(*periodText));
    std::optional<double> duty;
    // An empty InputD means no compare value is wanted, so it is tested before percent, which
    // would put the declaration's default in its place.
    if (!wb.field(Field::InputD).empty() && !(duty = percent(r, wb, Field::InputD, fields::kDuty, 0, 100)))
        return r.refusal();
    const std::vector<TimerSetting> settings = timerSettings(*clock, seconds, bits, 8);
    std::u16string text = formatAscii("timer %llu Hz, %d-bit counter: period = (PSC + 1) (ARR + 1) / clock, "
                                      "wanted %.9g s (%.6g Hz, %.6g clocks)\r\n",
                                      static_cast<unsigned long long>(*clock), bits, seconds, 1.0 / seconds, ticks);
    for (const TimerSetting& t : settings) {
        text +=
            formatAscii("PSC %llu, ARR %llu: %.9g s, %.9g Hz, error %+.6f %%", static_cast<unsigned long long>(t.psc),
                        static_cast<unsigned long long>(t.arr), t.seconds, 1.0 / t.seconds, t.errorPercent);
        if (duty) {
            // The period lasts ARR + 1 counts, so the duty is taken of that number, not of ARR.
            const double counts = static_cast<double>(t.arr + 1);
            // Rounds to the nearest whole count and then prints the duty this really gives: 33.33
            // % with ARR 9 is 3.333 of 10 counts, so CCR is 3 and the line shows 30.0000 %.
            const auto ccr = static_cast<unsigned long long>(std::llround(*duty / 100.0 * counts));
            text += formatAscii(", CCR %llu for %.4f %%", ccr, 100.0 * static_cast<double>(ccr) / counts);
        }
        text += u"\r\n";
    }
    wb.clearResult();
    wb.appendResult(text);
    return Outcome::Ok;
}

}  // namespace korvex
