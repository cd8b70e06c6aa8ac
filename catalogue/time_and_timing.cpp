// "时间与时序" (Time and timing): one instant on the time scales of
// satellite navigation and device clocks; UART divisors, CAN bit timing
// and timer periods of microcontroller peripherals.
#include "catalogue/rows.h"
#include "items/timing/timing_fields.h"
#include "items/timing/timing_items.h"
#include "workbench/fields.h"

namespace korvex::rows {
// clang-format off

Category timeAndTiming()
{
    // The examples can be checked by hand. GPS week 2238 is 15666 days after 1980-01-06, which is
    // 2022-11-27; UTC is then 18 leap seconds behind. For the UART, 16000000 / 115200 = 138.9
    // rounds to 139 = 0x8B, an actual 115108 baud. CAN has 36000000 / 500000 = 72 clocks per bit,
    // for instance prescaler 9 with 8 tq, sampled after 7 of them for 87.5%. The timer needs 72000
    // counts, over the 65536 of 16 bits, so PSC can't be 0: PSC 1 with ARR 35999 fits, and 25%
    // duty makes CCR 9000.
    return {
        .name = u"时间与时序",
        .intro = {u"时间与时序：GPS/北斗/Galileo时间、闰秒、Unix、NTP、FILETIME和DOS时间的换算",
                  u"串口波特率分频、CAN位时序和定时器预分频/自动重装值的计算"},
        .items = {
            {.name = u"时间换算", .alias = "time-convert",
             .guidance = {u"同一时刻在各时间尺度下的值：UTC、TAI、GPS周和周内秒、北斗BDT、Galileo GST、Unix、NTP、FILETIME、DOS，并给出所用闰秒数",
                          u"闰秒表为源码中的IERS表，写明日期；表之后的闰秒未知",
                          u"InputA输入时刻，InputB输入它的时间尺度；GPS/BDT/GST写成 周 周内秒，周内秒可带小数或写成毫秒如345600000ms",
                          u"InputC输入时区名时另给出当地时间，DOS时间也按该时区；InputD为gps-week10的参考日期",
                          u"InputE输入1时列出换算步骤",
                          u"例子为GPS周2238周内秒0，即GPS时间2022-11-27 00:00:00"},
             .examples = {put(Field::InputA, u"2238 0"), put(Field::InputB, u"gps"),
                          put(Field::InputC, u"Asia/Shanghai"), put(Field::InputD, u""), put(Field::InputE, u"")},
             .run = calcTimeConvert,
             .fields = {in(Field::InputA, fields::kInstant), in(Field::InputB, fields::kTimeScale),
                        in(Field::InputC, fields::kShowZone), in(Field::InputD, fields::kWeekReference),
                        in(Field::InputE, fields::kTraceSwitch)},
             .keywords = {u"gps", u"leap", u"leap second", u"闰秒", u"utc", u"tai", u"beidou", u"bdt", u"北斗",
                          u"galileo", u"gst", u"unix", u"epoch", u"ntp", u"filetime", u"dos time", u"week rollover",
                          u"时区", u"time zone"}},
            {.name = u"UART波特率", .alias = "uart-baud",
             .guidance = {u"串口波特率分频：给出目标附近的每个分频值、实际波特率、误差和寄存器值，并按8N1和8E2帧判断误差是否可用",
                          u"InputA输入外设时钟Hz，InputB输入波特率，InputC选分频器，InputD为generic的过采样倍数N",
                          u"例子为STM32 USART 16MHz、115200、OVER16：BRR 0x8B，误差-0.08%"},
             .examples = {put(Field::InputA, u"16000000"), put(Field::InputB, u"115200"), put(Field::InputC, u"stm32"),
                          put(Field::InputD, u"")},
             .run = calcUartBaud,
             .fields = {in(Field::InputA, fields::kClockHz), in(Field::InputB, fields::kBaudRate),
                        in(Field::InputC, fields::kUartFamily), in(Field::InputD, fields::kOversampling)},
             .keywords = {u"brr", u"usart", u"lpuart", u"ubrr", u"16550", u"divisor", u"串口",
                          u"分频"}},
            {.name = u"CAN位时序", .alias = "can-bit-timing",
             .guidance = {u"CAN/CAN FD位时序：列出控制器能设置的每组预分频、tq数、TSEG1、TSEG2、SJW，按位速率误差再按采样点误差排序",
                          u"给出寄存器值(BTR、NBTP/DBTP、BTR0/BTR1、CNF1~3)和最优一组的C初始化语句；fdcan可另算数据段和TDC偏移",
                          u"InputA输入CAN时钟Hz，InputB输入位速率，InputC输入采样点%，InputD选控制器，InputE输入CAN FD数据段位速率",
                          u"InputF输入SJW，InputG输入数据段采样点%，InputH输入1时列出不可用的设置及原因",
                          u"例子为bxCAN 36MHz、500kbit/s、采样点87.5%(CiA 301推荐)"},
             .examples = {put(Field::InputA, u"36000000"), put(Field::InputB, u"500000"), put(Field::InputC, u"87.5"),
                          put(Field::InputD, u"bxcan"), put(Field::InputE, u""), put(Field::InputF, u""),
                          put(Field::InputG, u""), put(Field::InputH, u"")},
             .run = calcCanBitTiming,
             .fields = {in(Field::InputA, fields::kCanClock), in(Field::InputB, fields::kBitRate),
                        in(Field::InputC, fields::kSamplePoint), in(Field::InputD, fields::kCanFamily),
                        in(Field::InputE, fields::kDataBitRate), in(Field::InputF, fields::kSjwRule),
                        in(Field::InputG, fields::kDataSamplePoint), in(Field::InputH, fields::kTraceSwitch)},
             .keywords = {u"can fd", u"fdcan", u"bxcan", u"m_can", u"sja1000", u"mcp2515", u"bit timing",
                          u"sample point", u"采样点", u"tdc"}},
            {.name = u"定时器周期", .alias = "timer-period",
             .guidance = {u"定时器预分频PSC和自动重装ARR：(PSC+1)×(ARR+1)按误差排序，给出每组的准确周期，输入占空比时给出比较值CCR",
                          u"InputA输入定时器时钟Hz，InputB输入周期如20ms、1.5us或频率如50Hz，InputC输入计数器位数，InputD输入占空比%",
                          u"例子为72MHz产生1kHz、占空比25%的PWM"},
             .examples = {put(Field::InputA, u"72000000"), put(Field::InputB, u"1kHz"), put(Field::InputC, u"16"),
                          put(Field::InputD, u"25")},
             .run = calcTimerPeriod,
             .fields = {in(Field::InputA, fields::kTimerClock), in(Field::InputB, fields::kPeriod),
                        in(Field::InputC, fields::kCounterWidth), in(Field::InputD, fields::kDuty)},
             .keywords = {u"prescaler", u"pwm", u"auto-reload", u"arr", u"psc", u"ccr", u"duty",
                          u"预分频", u"占空比"}},
        },
    };
}
// clang-format on

}  // namespace korvex::rows
