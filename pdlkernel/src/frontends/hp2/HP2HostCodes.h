#pragma once
// The codes of the messages the HP-GL/2 interpreter posts to its host (HPHost::reply): the
// answers of the output commands and the page events.
#include <cstdint>

namespace hp2host {

// MG: the message text.
constexpr int32_t kMessageText = 96;
// OI: the identification text.
constexpr int32_t kIdentification = 97;
// OE: the error number (cleared by the answer).
constexpr int32_t kErrorNumber = 99;
// OS: the status byte.
constexpr int32_t kStatusByte = 101;
// SP 0 on a drawn page: the host's pen-0 handling may end the frame.
constexpr int32_t kPenZero = 102;
// NR: the not-ready time-out.
constexpr int32_t kNotReady = 111;
// The page ends at once (escape E or the universal exit on a drawn page, AF, AH, NR).
constexpr int32_t kPageFinished = 113;
// OH: the hard-clip limits.
constexpr int32_t kHardClip = 114;
// OP: P1 and P2.
constexpr int32_t kP1P2 = 116;
// LM: the label mode.
constexpr int32_t kLabelMode = 153;
// Back to HP-GL/2 from RTL: the bytes read since the last command.
constexpr int32_t kStrayBytes = 154;
// RP: the number of copies of the last page.
constexpr int32_t kReplot = 156;
// PS and FR: the page's size in device pixels, x first.
constexpr int32_t kPageSize = 159;

} // namespace hp2host
