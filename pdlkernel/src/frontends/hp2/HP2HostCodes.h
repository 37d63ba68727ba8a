#pragma once
// The numbers the HP vector interpreters (HP-GL/2 and HP-GL) share with their host: the codes of
// the messages they post (HPHost::reply), the requests the automates send for settings the kernel
// has no getter for, and the events the host notifies them of.
#include <cstdint>

namespace hp2host {

// Messages.
// MG: the message text.
constexpr int32_t kMessageText = 96;
// OI: the identification text; in HP-GL the answer of the label-length query.
constexpr int32_t kIdentification = 97;
// OE: the error number (cleared by the answer).
constexpr int32_t kErrorNumber = 99;
// OS: the status byte.
constexpr int32_t kStatusByte = 101;
// SP 0 on a drawn page: the host's pen-0 handling may end the frame.
constexpr int32_t kPenZero = 102;
// DP: a point is to be digitized.
constexpr int32_t kDigitizePoint = 104;
// DC: digitizing is cleared.
constexpr int32_t kDigitizeClear = 105;
// OD: the digitized point and its pen flag.
constexpr int32_t kDigitizedPoint = 106;
// NR: the not-ready time-out.
constexpr int32_t kNotReady = 111;
// The page ends at once (escape E or the universal exit on a drawn page, AF, AH, NR).
constexpr int32_t kPageFinished = 113;
// OH: the hard-clip limits.
constexpr int32_t kHardClip = 114;
// OP: P1 and P2.
constexpr int32_t kP1P2 = 116;
// DT: the label terminator.
constexpr int32_t kLabelTerminator = 152;
// LM: the label mode.
constexpr int32_t kLabelMode = 153;
// Back to HP-GL/2 from RTL: the bytes read since the last command.
constexpr int32_t kStrayBytes = 154;
// RP: the number of copies of the last page.
constexpr int32_t kReplot = 156;
// PS and FR: the page's size in device pixels, x first.
constexpr int32_t kPageSize = 159;
// Escape % A: RTL begins on a page without a plot size.
constexpr int32_t kRtlWithoutPlotSize = 160;

// HP-GL's output commands, answered in text.
// OI: the model text.
constexpr int32_t kModelText = 117;
// OA: the pen's position in plotter units and the pen state.
constexpr int32_t kActualPosition = 118;
// OC: the pen's position in user units and the pen state.
constexpr int32_t kCommandedPosition = 119;
// OF: the plotter units per millimetre.
constexpr int32_t kUnitsPerMillimetre = 120;
// OO: the options.
constexpr int32_t kOptions = 121;
// OW: the input window.
constexpr int32_t kInputWindow = 122;
// The other output commands (OB, OG, OK, OT, ...).
constexpr int32_t kOtherOutput = 123;

// Requests (QuorbAutomate::request / wordRequest).
// The default limits of the second form (answer words 1 to 4, as the default limits).
constexpr int32_t kRequestDefaultLimitsAt = 14;
// The digitized point of DP (answer words 2 and 3).
constexpr int32_t kRequestDigitizedPoint = 18;
// How pen widths follow the plot's scale (1: with the zoom).
constexpr int32_t kRequestWidthScaleMode = 47;
// The palette mode.
constexpr int32_t kRequestPaletteMode = 48;
// The kanji font standard.
constexpr int32_t kRequestKanjiFontStandard = 49;
// The rotation of the fill patterns.
constexpr int32_t kRequestPatternRotation = 51;

// Events (QuorbAutomate::notify).
constexpr int32_t kEventColourMode = 56;
constexpr int32_t kEventPixelSize = 58;
// The media changed: a blank page is fitted again.
constexpr int32_t kEventMedia = 60;
constexpr int32_t kEventMargins = 61;
constexpr int32_t kEventScaling = 62;
constexpr int32_t kEventPageRotation = 63;
constexpr int32_t kEventMirror = 64;
constexpr int32_t kEventOrigin = 65;
// The default limits of the second form.
constexpr int32_t kEventDefaultLimitsAt = 66;
// Every setting read at the start is read again.
constexpr int32_t kEventAllSettings = 69;
// The input has ended: the decoder finishes the last command.
constexpr int32_t kEventEndOfData = 70;
// The host has answered DP.
constexpr int32_t kEventPointDigitized = 71;
constexpr int32_t kEventPsType = 77;
constexpr int32_t kEventFusion = 78;
constexpr int32_t kEventMerge = 79;
constexpr int32_t kEventEmulationLevel = 80;
constexpr int32_t kEventAutoRotate = 81;
// The host's pen table applies: the graphics layer reads its pen tables again.
constexpr int32_t kEventPenTable = 82;
constexpr int32_t kEventLineAttributes = 83;
constexpr int32_t kEventDitherAtInterpretation = 84;
constexpr int32_t kEventWidthScaleMode = 87;
constexpr int32_t kEventPaletteMode = 89;
constexpr int32_t kEventKanjiFontStandard = 90;
constexpr int32_t kEventPatternRotation = 92;
constexpr int32_t kEventVectorLanguageFlag = 93;
constexpr int32_t kEventClipPlotSize = 94;

} // namespace hp2host
