// The items of the category 时间与时序: one instant on every time scale,
// UART divisors, CAN bit timing and timer periods. Their fields are
// declared in timing_fields.h.
#pragma once

#include "workbench/workbench.h"

namespace korvex {

Outcome calcTimeConvert(Workbench& wb);
Outcome calcUartBaud(Workbench& wb);
Outcome calcCanBitTiming(Workbench& wb);
Outcome calcTimerPeriod(Workbench& wb);

}  // namespace korvex
