// UART divisors, CAN bit timing and timer periods: settings from the
// controllers' reference manuals and data sheets, and for each family a
// brute-force search over its whole register space, written here on its
// own, that must find nothing better than the item's first line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "algo/timing/peripheral_timing.h"
#include "items/timing/timing_items.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using namespace timing;
using test::u8;

std::string run(ItemFunction item, std::initializer_list<test::FieldText> fields, Outcome::Status want = Outcome::Ok)
{
    test::Bench b;
    for (Field f : {Field::InputA, Field::InputB, Field::InputC, Field::InputD, Field::InputE, Field::InputF,
                    Field::InputG, Field::InputH})
        b.set(f, u"");
    for (const test::FieldText& f : fields)
        b.set(f.field, f.text);
    EXPECT_EQ(item(b.wb).status(), want) << u8(b.result());
    return u8(b.result());
}

TEST(UartBaud, ReferenceManualSettings)
{
    // STM32 USART at 16 MHz, 115200 baud, OVER16: BRR 0x8B, -0.08 %.
    EXPECT_EQ(run(calcUartBaud, {{Field::InputA, u"16000000"}, {Field::InputB, u"115200"}, {Field::InputC, u"stm32"}}),
              "stm32 usart, OVER16: baud = fck / USARTDIV, BRR = USARTDIV, 16 to 0xFFFF\r\n"
              "divisor 139: 115107.91 baud, error -0.08 %, BRR = 0x0008B, 8N1 ok, 8E2 ok\r\n"
              "divisor 138: 115942.03 baud, error +0.64 %, BRR = 0x0008A, 8N1 ok, 8E2 ok\r\n"
              "divisor 140: 114285.71 baud, error -0.79 %, BRR = 0x0008C, 8N1 ok, 8E2 ok\r\n"
              "divisor 137: 116788.32 baud, error +1.38 %, BRR = 0x00089, 8N1 ok, 8E2 ok\r\n"
              "limits: 8N1 5.26 % between the two ends (stop bit sampled 9.5 bits after the start edge), 2.63 % each "
              "side; 8E2 4.76 % (10.5 bits), 2.38 % each side\r\n");
    struct Case {
        std::u16string_view clock, baud, family;
        std::string first;
    } cases[] = {
        // OVER8 at 16 MHz, 115200: USARTDIV 278 = 0x116, BRR 0x113.
        {u"16000000", u"115200", u"stm32-over8", "divisor 278: 115107.91 baud, error -0.08 %, BRR = 0x00113"},
        // LPUART at 32.768 kHz, 9600: LPUARTDIV 874 = 0x36A.
        {u"32768", u"9600", u"lpuart", "divisor 874: 9597.95 baud, error -0.02 %, BRR = 0x0036A"},
        // AVR data sheet: 16 MHz, 9600: UBRR 103, 0.2 %; U2X: UBRR 207.
        {u"16000000", u"9600", u"avr", "divisor 103: 9615.38 baud, error +0.16 %, UBRRH = 0x00, UBRRL = 0x67"},
        {u"16000000", u"9600", u"avr-u2x", "divisor 207: 9615.38 baud, error +0.16 %, UBRRH = 0x00, UBRRL = 0xCF"},
        // 16550 with the 1.8432 MHz crystal: 9600 baud is divisor 12, exactly.
        {u"1843200", u"9600", u"16550", "divisor 12: 9600.00 baud, error +0.00 %, DLM = 0x00, DLL = 0x0C"},
        // 8 MHz AVR at 115200: -3.5 %, beyond both limits.
        {u"8000000", u"115200", u"avr",
         "divisor 3: 125000.00 baud, error +8.51 %, UBRRH = 0x00, UBRRL = 0x03, 8N1 too far"},
    };
    for (const Case& c : cases) {
        const std::string out =
            run(calcUartBaud, {{Field::InputA, c.clock}, {Field::InputB, c.baud}, {Field::InputC, c.family}});
        const std::string first = out.substr(out.find("\r\n") + 2);
        EXPECT_EQ(first.substr(0, c.first.size()), c.first) << u8(c.family);
    }
}

TEST(UartBaud, NothingInTheWholeDivisorRangeIsCloser)
{
    const UartFamily families[] = {UartFamily::Stm32Over16, UartFamily::Stm32Over8, UartFamily::Lpuart, UartFamily::Avr,
                                   UartFamily::AvrU2x,      UartFamily::Uart16550,  UartFamily::Generic};
    const std::uint64_t clocks[] = {1843200, 8000000, 16000000, 48000000, 170000000};
    const std::uint64_t bauds[] = {300, 9600, 115200, 921600, 3000000};
    for (UartFamily f : families)
        for (std::uint64_t clock : clocks)
            for (std::uint64_t baud : bauds) {
                // Every register value, its baud rate by the data sheets' formulas.
                double bestError = INFINITY;
                const std::uint64_t limit = f == UartFamily::Generic  ? 1 << 22
                                            : f == UartFamily::Lpuart ? 0xFFFFF
                                                                      : 0xFFFF;
                for (std::uint64_t d = 0; d <= limit; ++d) {
                    double rate = 0;
                    switch (f) {
                    case UartFamily::Stm32Over16:
                        rate = d >= 16 ? double(clock) / double(d) : 0;
                        break;
                    case UartFamily::Stm32Over8:
                        rate = d >= 16 ? 2.0 * double(clock) / double(d) : 0;
                        break;
                    case UartFamily::Lpuart:
                        rate = d >= 0x300 ? 256.0 * double(clock) / double(d) : 0;
                        break;
                    case UartFamily::Avr:
                        rate = d <= 4095 ? double(clock) / (16.0 * double(d + 1)) : 0;
                        break;
                    case UartFamily::AvrU2x:
                        rate = d <= 4095 ? double(clock) / (8.0 * double(d + 1)) : 0;
                        break;
                    case UartFamily::Uart16550:
                        rate = d >= 1 ? double(clock) / (16.0 * double(d)) : 0;
                        break;
                    case UartFamily::Generic:
                        rate = d >= 1 ? double(clock) / (13.0 * double(d)) : 0;
                        break;
                    }
                    if (rate > 0)
                        bestError = std::min(bestError, std::fabs(100.0 * (rate - double(baud)) / double(baud)));
                }
                const std::vector<UartSetting> s = uartSettings(f, clock, baud, 13);
                if (s.empty()) {
                    EXPECT_GT(bestError, 1.0) << int(f) << " " << clock << " " << baud;  // only far ones exist
                    continue;
                }
                EXPECT_NEAR(std::fabs(s.front().errorPercent), bestError, 1e-9)
                    << int(f) << " " << clock << " " << baud;
            }
}

struct Brute {
    CanSetting best;
    bool found = false;
};

// Every prescaler, TSEG1 and TSEG2 the registers hold, the controllers'
// rules checked from the manuals' text rather than through canHolds.
Brute bruteForce(CanFamily f, std::uint64_t clock, std::uint64_t rate, double sp)
{
    std::uint32_t pMin = 1, pMax = 1024, pStep = 1, t1Min = 1, t1Max = 16, t2Min = 1, t2Max = 8, sjwMax = 4;
    switch (f) {
    case CanFamily::BxCan:
        break;
    case CanFamily::FdcanNominal:
        pMax = 512, t1Min = 2, t1Max = 256, t2Min = 2, t2Max = 128, sjwMax = 128;
        break;
    case CanFamily::FdcanData:
        pMax = 32, t1Max = 32, t2Max = 16, sjwMax = 16;
        break;
    case CanFamily::Sja1000:
        pMin = 2, pMax = 128, pStep = 2, t2Min = 2;
        break;
    case CanFamily::Mcp2515:
        pMin = 2, pMax = 128, pStep = 2, t1Min = 2, t2Min = 2;
        break;
    }
    Brute b;
    for (std::uint32_t p = pMin; p <= pMax; p += pStep)
        for (std::uint32_t t1 = t1Min; t1 <= t1Max; ++t1)
            for (std::uint32_t t2 = t2Min; t2 <= t2Max; ++t2) {
                if (f == CanFamily::Mcp2515 && t2 > t1)  // PHSEG2 <= PRSEG + PHSEG1
                    continue;
                const std::uint32_t sjw = std::min(sjwMax, f == CanFamily::Mcp2515 ? t2 - 1 : t2);
                const CanSetting s = canSetting(clock, rate, sp, p, t1, t2, sjw);
                if (std::fabs(s.rateErrorPercent) >= 5)
                    continue;
                if (!b.found || canBetter(s, b.best))
                    b.best = s;
                b.found = true;
            }
    return b;
}

TEST(CanBitTiming, NothingInTheWholeRegisterSpaceIsBetter)
{
    const CanFamily families[] = {CanFamily::BxCan, CanFamily::FdcanNominal, CanFamily::FdcanData, CanFamily::Sja1000,
                                  CanFamily::Mcp2515};
    struct Goal {
        std::uint64_t clock, rate;
        double sp;
    } goals[] = {{36000000, 500000, 87.5}, {42000000, 250000, 87.5}, {16000000, 125000, 75},
                 {80000000, 1000000, 80},  {24000000, 83333, 87.5},  {8000000, 500000, 87.5}};
    for (CanFamily f : families)
        for (const Goal& g : goals) {
            const Brute b = bruteForce(f, g.clock, g.rate, g.sp);
            const CanSearch s = canSearch(f, g.clock, g.rate, g.sp, 0);
            ASSERT_EQ(s.settings.empty(), !b.found) << int(f) << " " << g.clock << " " << g.rate;
            if (!b.found)
                continue;
            const CanSetting& got = s.settings.front();
            EXPECT_NEAR(std::fabs(got.rateErrorPercent), std::fabs(b.best.rateErrorPercent), 1e-9);
            EXPECT_NEAR(std::fabs(got.spErrorPercent), std::fabs(b.best.spErrorPercent), 1e-9)
                << int(f) << " " << g.clock << " " << g.rate;
            EXPECT_TRUE(canHolds(f, got.prescaler, got.tseg1, got.tseg2, got.sjw));
        }
}

TEST(CanBitTiming, ReferenceSettingsAndRegisters)
{
    // bxCAN, 36 MHz APB1, 500 kbit/s at 87.5 %: BRP 9, 8 tq, TS1 6, TS2 1
    // is exact; BRP 4 with 18 tq (TS1 15, TS2 2, 88.9 %) follows.
    const std::string bx = run(calcCanBitTiming, {{Field::InputA, u"36000000"},
                                                  {Field::InputB, u"500000"},
                                                  {Field::InputC, u"87.5"},
                                                  {Field::InputD, u"bxcan"}});
    EXPECT_NE(bx.find("prescaler 9, 8 tq, tseg1 6, tseg2 1, sjw 1: 500000.0 bit/s (+0.000 %), sample point 87.50 % "
                      "(+0.00), BTR 0x00050008\r\nprescaler 4, 18 tq, tseg1 15, tseg2 2, sjw 2"),
              std::string::npos)
        << bx;
    EXPECT_NE(bx.find("best:\r\nstatic const uint32_t can_btr = 0x00050008u; /* 36000000 Hz: prescaler 9, tseg1 6, "
                      "tseg2 1, sjw 1, 500000.0 bit/s, sample point 87.50 % */\r\n"),
              std::string::npos);
    // Register layouts: bxCAN BTR, FDCAN NBTP/DBTP, SJA1000 BTR0/1, MCP2515 CNF1-3.
    const CanSetting s = canSetting(16000000, 500000, 87.5, 2, 13, 2, 1);
    EXPECT_EQ(bxcanBtr(s), 0x001C0001u);
    EXPECT_EQ(fdcanNbtp(s), 0x00010C01u);
    EXPECT_EQ(fdcanDbtp(s, true), 0x00810C10u);
    EXPECT_EQ(sja1000Btr0(s), 0x00);  // 16 MHz, 500 kbit/s: BTR0 0x00, BTR1 0x1C
    EXPECT_EQ(sja1000Btr1(s), 0x1C);
    std::uint8_t cnf[3];
    mcp2515Cnf(canSetting(8000000, 125000, 75, 4, 11, 4, 1), cnf);  // PRSEG 5, PHSEG1 6, PHSEG2 4
    EXPECT_EQ(cnf[0], 0x01);
    EXPECT_EQ(cnf[1], 0xAC);
    EXPECT_EQ(cnf[2], 0x03);
    EXPECT_FALSE(canHolds(CanFamily::Mcp2515, 4, 11, 4, 4));  // PHSEG2 > SJW
    EXPECT_FALSE(canHolds(CanFamily::Sja1000, 3, 11, 4, 1));  // even prescalers only
}

TEST(CanBitTiming, FdcanDataPhaseWithDelayCompensation)
{
    // FDCAN at 80 MHz: 500 kbit/s nominal at 80 %, 2 Mbit/s data at 75 %:
    // DBRP 1, 40 tq, DTSEG1 29: TDCO = 1 * 30 = 30.
    const std::string out = run(calcCanBitTiming, {{Field::InputA, u"80000000"},
                                                   {Field::InputB, u"500000"},
                                                   {Field::InputC, u"80"},
                                                   {Field::InputD, u"fdcan"},
                                                   {Field::InputE, u"2000000"},
                                                   {Field::InputH, u"1"}});
    EXPECT_NE(out.find("fdcan data, 80000000 Hz, 2000000 bit/s, sample point 75.00 %"), std::string::npos) << out;
    EXPECT_NE(out.find("static const uint32_t fdcan_nbtp = "), std::string::npos);
    EXPECT_NE(out.find("static const uint32_t fdcan_dbtp = 0x00801C99u; /* prescaler 1, tseg1 29, tseg2 10, sjw 10"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("static const uint32_t fdcan_tdcr = 0x00001E00u; /* TDCO 30"), std::string::npos);
    EXPECT_NE(out.find("fdcan nominal: 512 prescalers tried"), std::string::npos);
}

TEST(CanBitTiming, Refusals)
{
    const test::FieldText base[] = {{Field::InputA, u"36000000"}, {Field::InputB, u"500000"}, {Field::InputC, u"87.5"},
                                    {Field::InputD, u"bxcan"},    {Field::InputE, u""},       {Field::InputF, u""},
                                    {Field::InputG, u""},         {Field::InputH, u""}};
    const test::RefusalCase cases[] = {
        {"sample point",
         calcCanBitTiming,
         {{Field::InputC, u"99"}},
         u"InputC 采样点 sample point: a percentage 50 to 95, got '99'"},
        {"controller",
         calcCanBitTiming,
         {{Field::InputD, u"twai"}},
         u"InputD 控制器 controller: bxcan (bxCAN (STM32 F1/F4)), fdcan (FDCAN/M_CAN (STM32 G4/H7)), sja1000 (SJA1000) "
         u"or mcp2515 (MCP2515), got 'twai'"},
        {"data phase on classic CAN",
         calcCanBitTiming,
         {{Field::InputE, u"2000000"}},
         u"InputE 数据段位速率 data bit rate: empty for a classic CAN controller, got 2000000"},
        {"unreachable",
         calcCanBitTiming,
         {{Field::InputA, u"1000000"}, {Field::InputB, u"1000000"}},
         u"InputB 位速率 bit rate: a bit rate this controller can hold at this clock, got 1000000"},
    };
    test::expectRefusals(base, cases);
}

TEST(TimerPeriod, PairsByErrorThenPrescaler)
{
    // 72 MHz, 1 kHz: 72000 clocks; the 16-bit ARR takes 36000 at PSC 1.
    EXPECT_EQ(
        run(calcTimerPeriod,
            {{Field::InputA, u"72000000"}, {Field::InputB, u"1kHz"}, {Field::InputC, u"16"}, {Field::InputD, u"25"}})
            .substr(0, 271),  // the first two pairs
        "timer 72000000 Hz, 16-bit counter: period = (PSC + 1) (ARR + 1) / clock, wanted 0.001 s (1000 Hz, "
        "72000 clocks)\r\nPSC 1, ARR 35999: 0.001 s, 1000 Hz, error +0.000000 %, CCR 9000 for 25.0000 %\r\n"
        "PSC 2, ARR 23999: 0.001 s, 1000 Hz, error +0.000000 %, CCR 6000 for 25.0000 %\r\n");
    struct Case {
        std::uint64_t clock;
        double seconds;
        int width;
        std::uint64_t psc, arr;
    } cases[] = {{84000000, 1.0, 32, 0, 83999999},
                 {84000000, 1.0, 16, 1281, 65500},  // 1282 * 65522 ~ 84e6
                 {72000000, 0.02, 16, 21, 65454},
                 {16000000, 1.5e-6, 16, 0, 23}};
    for (const Case& c : cases) {
        const std::vector<TimerSetting> s = timerSettings(c.clock, c.seconds, c.width, 1);
        ASSERT_EQ(s.size(), 1u);
        // Independent check: no prescaler gives a nearer product.
        const double ticks = double(c.clock) * c.seconds;
        double best = INFINITY;
        for (std::uint64_t p = 1; p <= 65536; ++p)
            for (double a : {std::floor(ticks / double(p)), std::ceil(ticks / double(p))})
                if (a >= 1 && a <= (c.width == 32 ? 4294967296.0 : 65536.0))
                    best = std::min(best, std::fabs(double(p) * a - ticks));
        EXPECT_NEAR(std::fabs(double(s[0].psc + 1) * double(s[0].arr + 1) - ticks), best, 1e-6) << c.clock;
        if (c.width == 32 || c.seconds < 1e-3) {
            EXPECT_EQ(s[0].psc, c.psc);
            EXPECT_EQ(s[0].arr, c.arr);
        }
    }
}

TEST(TimerPeriod, Refusals)
{
    const test::FieldText base[] = {
        {Field::InputA, u"72000000"}, {Field::InputB, u"1kHz"}, {Field::InputC, u"16"}, {Field::InputD, u""}};
    const test::RefusalCase cases[] = {
        {"no unit",
         calcTimerPeriod,
         {{Field::InputB, u"20"}},
         u"InputB 周期或频率 period or frequency: a number and s, ms, us, ns, Hz, kHz or MHz, got '20'"},
        {"too long",
         calcTimerPeriod,
         {{Field::InputB, u"100s"}},
         u"InputB 周期或频率 period or frequency: a period of 1 to 4294967296 timer clocks, got '100s'"},
        {"duty", calcTimerPeriod, {{Field::InputD, u"101"}}, u"InputD 占空比 duty: a percentage 0 to 100, got '101'"},
        {"width",
         calcTimerPeriod,
         {{Field::InputC, u"24"}},
         u"InputC 计数器位数 counter width: empty (16 bits), 16 (16 bits) or 32 (32 bits), got '24'"},
    };
    test::expectRefusals(base, cases);
}

}  // namespace
}  // namespace korvex
