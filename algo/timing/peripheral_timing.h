// Divisors of peripheral clocks: UART baud-rate registers, CAN bit timing
// (ISO 11898-1 bit = sync segment + TSEG1 + TSEG2 time quanta) and timer
// prescaler/auto-reload pairs. Register ranges as the controllers' manuals
// give them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvex::timing {

// ---- UART ------------------------------------------------------------------
enum class UartFamily { Stm32Over16, Stm32Over8, Lpuart, Avr, AvrU2x, Uart16550, Generic };

// baud = clock * num / (den * (divisor + offset)), divisor in [min, max].
struct UartModel {
    std::uint64_t num, den, offset, min, max;
};
UartModel uartModel(UartFamily family, std::uint64_t oversampling);
// The register value of a divisor (STM32 OVER8 moves the fraction's bits).
std::uint64_t uartRegister(UartFamily family, std::uint64_t divisor);

struct UartSetting {
    std::uint64_t divisor = 0;
    double baud = 0;
    double errorPercent = 0;  // (baud - wanted) / wanted
};
double uartBaud(const UartModel& m, std::uint64_t clock, std::uint64_t divisor);
// The divisors next to the exact one (up to two on each side), by |error|.
std::vector<UartSetting> uartSettings(UartFamily family, std::uint64_t clock, std::uint64_t baud,
                                      std::uint64_t oversampling);

// The largest clock mismatch a frame tolerates: the receiver resynchronises
// on the start bit's edge and samples the first stop bit in its middle,
// `bitsBeforeStop` + 0.5 bit times later, which must stay within half a bit.
// Both ends share it; each side is given half.
inline double frameTolerancePercent(int bitsBeforeStop)
{
    return 100.0 * 0.5 / (bitsBeforeStop + 0.5);
}
inline constexpr int k8N1BitsBeforeStop = 9;   // start + 8 data
inline constexpr int k8E2BitsBeforeStop = 10;  // start + 8 data + parity

// ---- CAN -------------------------------------------------------------------
enum class CanFamily { BxCan, FdcanNominal, FdcanData, Sja1000, Mcp2515 };

struct CanRanges {
    std::uint32_t prescalerMin, prescalerMax, prescalerStep;  // clock cycles per time quantum
    std::uint32_t tseg1Min, tseg1Max, tseg2Min, tseg2Max, sjwMax;
};
CanRanges canRanges(CanFamily family);

struct CanSetting {
    std::uint32_t prescaler = 0, tq = 0, tseg1 = 0, tseg2 = 0, sjw = 0;
    double bitRate = 0, rateErrorPercent = 0, samplePoint = 0, spErrorPercent = 0;
};
// Whether a setting of the family holds: each part in range and, on the
// MCP2515, PHSEG2 not above PRSEG + PHSEG1 with the split prsegOf takes.
bool canHolds(CanFamily family, std::uint32_t prescaler, std::uint32_t tseg1, std::uint32_t tseg2, std::uint32_t sjw);
CanSetting canSetting(std::uint64_t clock, std::uint64_t rate, double samplePoint, std::uint32_t prescaler,
                      std::uint32_t tseg1, std::uint32_t tseg2, std::uint32_t sjw);
// The order of the list: bit-rate error, then sample-point error, then more
// time quanta per bit, then the later sample point.
bool canBetter(const CanSetting& a, const CanSetting& b);
// The SJW a setting takes: `wanted` (0: the largest TSEG2 and the
// controller allow); 0 when `wanted` does not fit.
std::uint32_t canSjw(CanFamily family, std::uint32_t tseg2, std::uint32_t wanted);

struct CanSearch {
    std::vector<CanSetting> settings;  // ranked, best first
    // Why prescalers were passed over, for the trace.
    std::uint64_t prescalersTried = 0, tqOutOfRange = 0, sampleUnreachable = 0, sjwUnfit = 0;
    std::vector<std::string> rejected;  // the first few, in words
};
// For each prescaler, the whole numbers of time quanta next to the exact
// one, each with the split nearest the sample point.
CanSearch canSearch(CanFamily family, std::uint64_t clock, std::uint64_t rate, double samplePoint,
                    std::uint32_t sjwWanted);

// The registers: bxCAN BTR, FDCAN NBTP/DBTP, SJA1000 BTR0/BTR1, MCP2515
// CNF1-3 (the last in the high bytes unused otherwise).
std::uint32_t bxcanBtr(const CanSetting& s);
std::uint32_t fdcanNbtp(const CanSetting& s);
std::uint32_t fdcanDbtp(const CanSetting& s, bool tdc);
std::uint8_t sja1000Btr0(const CanSetting& s);
std::uint8_t sja1000Btr1(const CanSetting& s);
std::uint32_t mcp2515PropSeg(std::uint32_t tseg1);  // PRSEG of the split
void mcp2515Cnf(const CanSetting& s, std::uint8_t cnf[3]);

// ---- timers ----------------------------------------------------------------
struct TimerSetting {
    std::uint64_t psc = 0, arr = 0;  // registers: the counts are psc + 1, arr + 1
    double seconds = 0, errorPercent = 0;
};
// Pairs (PSC + 1) * (ARR + 1) nearest clock * seconds, PSC 16 bits, ARR
// `width` bits, by |error| then the smaller prescaler; at most `count`.
std::vector<TimerSetting> timerSettings(std::uint64_t clock, double seconds, int width, std::size_t count);

}  // namespace korvex::timing
