// The declarations of the timing items' fields, seen by their items
// (items/timing/timing_items.h) and their rows.
#pragma once

#include "workbench/field_decl.h"

namespace korvex::fields {
// The rows are laid out by hand, a field at a time.
// clang-format off

// --- time-convert ---------------------------------------------------------------
inline const FieldDecl kInstant{.zh = u"时刻", .en = "instant", .option = "instant", .kind = FieldKind::Text,
                                .ruleZh = u"按InputB的时间尺度写的时刻，如2022-11-27T00:00:00Z、1669507182、2238 0",
                                .ruleEn = "the instant on InputB's scale: 2022-11-27T00:00:00Z, 1669507182, 2238 0"};
inline const FieldDecl kTimeScale{.zh = u"时间尺度", .en = "time scale", .option = "scale", .kind = FieldKind::Text,
                                  .ruleZh = u"utc、unix、unix-ms、unix-us、gps、gps-week10、bdt、gst、tai、ntp、filetime、dos或时区名(当地时间)，空为utc",
                                  .ruleEn = "utc, unix, unix-ms, unix-us, gps, gps-week10, bdt, gst, tai, ntp, filetime, dos "
                                            "or a zone name (local time); empty: utc",
                                  .optional = true, .whenEmpty = u"utc"};
inline const FieldDecl kShowZone{.zh = u"显示时区", .en = "zone", .option = "zone", .kind = FieldKind::Text,
                                 .ruleZh = u"显示当地时间的IANA时区名，如Asia/Shanghai，空则不显示",
                                 .ruleEn = "the IANA zone to show local time in, e.g. Asia/Shanghai; empty: none",
                                 .optional = true};
inline const FieldDecl kWeekReference{.zh = u"参考日期", .en = "reference date", .option = "reference",
                                      .kind = FieldKind::Text,
                                      .ruleZh = u"gps-week10的参考日期YYYY-MM-DD，周数取不早于它的，空为2019-04-07",
                                      .ruleEn = "gps-week10's reference date YYYY-MM-DD, the week taken is not before it; "
                                                "empty: 2019-04-07",
                                      .optional = true, .whenEmpty = u"2019-04-07"};

// --- uart-baud --------------------------------------------------------------------
inline const FieldDecl kClockHz{.zh = u"时钟", .en = "clock", .option = "clock", .kind = FieldKind::Number,
                                .ruleZh = u"时钟频率Hz，1~4000000000", .ruleEn = "clock in Hz, 1 to 4000000000",
                                .limits = {.min = 1, .max = 4000000000}};
inline const FieldDecl kBaudRate{.zh = u"波特率", .en = "baud rate", .option = "baud", .kind = FieldKind::Number,
                                 .ruleZh = u"波特率，1~100000000", .ruleEn = "baud rate, 1 to 100000000",
                                 .limits = {.min = 1, .max = 100000000}};
inline const FieldDecl kUartFamily{.zh = u"分频器", .en = "divisor family", .option = "family", .kind = FieldKind::Choice,
                                   .ruleZh = u"stm32、stm32-over8、lpuart、avr、avr-u2x、16550或generic",
                                   .ruleEn = "stm32, stm32-over8, lpuart, avr, avr-u2x, 16550 or generic",
                                   .choices = {{u"stm32", u"STM32 USART OVER16", "STM32 USART, OVER16"},
                                               {u"stm32-over8", u"STM32 USART OVER8", "STM32 USART, OVER8"},
                                               {u"lpuart", u"STM32 LPUART", "STM32 LPUART"},
                                               {u"avr", u"AVR UBRR", "AVR UBRR"},
                                               {u"avr-u2x", u"AVR UBRR U2X", "AVR UBRR, U2X"},
                                               {u"16550", u"16550除数锁存器", "16550 divisor latch"},
                                               {u"generic", u"时钟/(N×除数)", "clock / (N x divisor)"}}};
inline const FieldDecl kOversampling{.zh = u"过采样N", .en = "oversampling N", .option = "oversampling",
                                     .kind = FieldKind::Number, .ruleZh = u"generic的N，1~256，空为16",
                                     .ruleEn = "generic's N, 1 to 256; empty: 16", .optional = true,
                                     .whenEmpty = u"16", .limits = {.min = 1, .max = 256}};

// --- can-bit-timing ---------------------------------------------------------------
inline const FieldDecl kCanClock{.zh = u"CAN时钟", .en = "CAN clock", .option = "clock", .kind = FieldKind::Number,
                                 .ruleZh = u"CAN时钟Hz，1~1000000000", .ruleEn = "CAN clock in Hz, 1 to 1000000000",
                                 .limits = {.min = 1, .max = 1000000000}};
inline const FieldDecl kBitRate{.zh = u"位速率", .en = "bit rate", .option = "bit-rate", .kind = FieldKind::Number,
                                .ruleZh = u"仲裁段位速率bit/s，1000~1000000", .ruleEn = "nominal bit rate in bit/s, 1000 to 1000000",
                                .limits = {.min = 1000, .max = 1000000}};
inline const FieldDecl kSamplePoint{.zh = u"采样点", .en = "sample point", .option = "sample-point", .kind = FieldKind::Text,
                                    .ruleZh = u"百分数50~95，可带小数，空为87.5",
                                    .ruleEn = "percent, 50 to 95, may have a fraction; empty: 87.5",
                                    .optional = true, .whenEmpty = u"87.5"};
inline const FieldDecl kCanFamily{.zh = u"控制器", .en = "controller", .option = "controller", .kind = FieldKind::Choice,
                                  .ruleZh = u"bxcan、fdcan、sja1000或mcp2515",
                                  .ruleEn = "bxcan, fdcan, sja1000 or mcp2515",
                                  .choices = {{u"bxcan", u"bxCAN (STM32 F1/F4)", "bxCAN (STM32 F1/F4)"},
                                              {u"fdcan", u"FDCAN/M_CAN (STM32 G4/H7)", "FDCAN/M_CAN (STM32 G4/H7)"},
                                              {u"sja1000", u"SJA1000", "SJA1000"},
                                              {u"mcp2515", u"MCP2515", "MCP2515"}}};
inline const FieldDecl kDataBitRate{.zh = u"数据段位速率", .en = "data bit rate", .option = "data-bit-rate",
                                    .kind = FieldKind::Number,
                                    .ruleZh = u"CAN FD数据段bit/s，1000~12000000，只用于fdcan，空则不算",
                                    .ruleEn = "CAN FD data-phase bit/s, 1000 to 12000000, fdcan only; empty: none",
                                    .optional = true, .limits = {.min = 1000, .max = 12000000}};
inline const FieldDecl kSjwRule{.zh = u"SJW", .en = "SJW", .option = "sjw", .kind = FieldKind::Number,
                                .ruleZh = u"同步跳转宽度tq数1~128，空则取TSEG2和控制器允许的最大值",
                                .ruleEn = "synchronisation jump width in tq, 1 to 128; empty: the largest TSEG2 and "
                                          "the controller allow",
                                .optional = true, .limits = {.min = 1, .max = 128}};
inline const FieldDecl kDataSamplePoint{.zh = u"数据段采样点", .en = "data sample point", .option = "data-sample-point",
                                        .kind = FieldKind::Text, .ruleZh = u"百分数50~95，空为75",
                                        .ruleEn = "percent, 50 to 95; empty: 75", .optional = true,
                                        .whenEmpty = u"75"};

// --- timer-period -----------------------------------------------------------------
inline const FieldDecl kTimerClock{.zh = u"定时器时钟", .en = "timer clock", .option = "clock", .kind = FieldKind::Number,
                                   .ruleZh = u"定时器时钟Hz，1~4000000000", .ruleEn = "timer clock in Hz, 1 to 4000000000",
                                   .limits = {.min = 1, .max = 4000000000}};
inline const FieldDecl kPeriod{.zh = u"周期或频率", .en = "period or frequency", .option = "period",
                               .kind = FieldKind::Text, .ruleZh = u"周期如20ms、1.5us、2s，或频率如50Hz、1kHz、2MHz",
                               .ruleEn = "a period (20ms, 1.5us, 2s) or a frequency (50Hz, 1kHz, 2MHz)"};
inline const FieldDecl kCounterWidth{.zh = u"计数器位数", .en = "counter width", .option = "width",
                                     .kind = FieldKind::Choice, .ruleZh = u"16或32，空为16",
                                     .ruleEn = "16 or 32; empty: 16",
                                     .choices = {{u"", u"16位", "16 bits"}, {u"16", u"16位", "16 bits"},
                                                 {u"32", u"32位", "32 bits"}},
                                     .optional = true};
inline const FieldDecl kDuty{.zh = u"占空比", .en = "duty", .option = "duty", .kind = FieldKind::Text,
                             .ruleZh = u"PWM占空比百分数0~100，可带小数，空则不算",
                             .ruleEn = "PWM duty in percent, 0 to 100, may have a fraction; empty: none",
                             .optional = true};
// clang-format on

}  // namespace korvex::fields
