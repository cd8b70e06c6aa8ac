// The checksum and frame items of "数值与字节".
#pragma once

#include "workbench/workbench.h"

namespace korvex {

// "校验和": InputA hex data; InputD an expected value to mark.
Outcome calcChecksums(Workbench& wb);
// "校验和反推": InputA samples as "CRC参数反推" takes them: every checksum
// and every CRC that gives each sample's check, each with a C function.
Outcome calcChecksumSearch(Workbench& wb);
// "帧解析": InputA a stream; InputB the framing; InputC the byte order of
// the check and the length field; InputD the check by name; InputE the
// start byte and InputF the length field's size of length framing.
Outcome calcFrames(Workbench& wb);
// "帧封装": the same fields, InputA the payload: the stuffed frame.
Outcome calcFrameEncode(Workbench& wb);

}  // namespace korvex
