// The escape states of the decoder: HP RTL (and a few PCL) sequences, checked against their
// value tables and handed to the interpreter's RTL operations. Binary data blocks are stepped
// over by seeking; only the image configuration bytes are read.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "quorb/io/Streams.h"
#include "redaz/hp2/EngineResult.h"
#include "redaz/hp2/HP2Decoder.h"

namespace rip {

using namespace result;

namespace {

constexpr std::uint8_t kEsc = 27;

std::int32_t Clamp(std::int32_t v, std::int32_t low, std::int32_t high) { return std::clamp(v, low, high); }

} // namespace

// Follows the same rule as finish: a failed operation keeps m_byteCount so that exitProcessing can
// step back to the sequence.
std::uint32_t HP2Decoder::dispatch(std::uint32_t r)
{
    if (!IsError(r))
        m_byteCount = 0;
    return r;
}

// Leaves m_escState as it is, so callers set it to Idle themselves before the mode changes.
void HP2Decoder::leaveEscapeToCommand()
{
    m_row = 0;
    m_mode = Mode::Command;
}

// errorAction returns to command mode, so the escape state is cleared here too. m_real has to go
// back to false, or the next group would store its number in m_realValue instead of m_intValue.
std::uint32_t HP2Decoder::unknownCharacter()
{
    m_escState = EscState::Idle;
    m_real = false;
    return errorAction();
}

// Reached from commandByte for the byte after an ESC, and from escapeByte for an ESC seen within
// escape mode. '%' has no group letter and goes straight to its value. For other bytes the mode
// does not change and the byte is dropped.
std::uint32_t HP2Decoder::enterEscape(std::uint8_t group)
{
    switch (group) {
    case '%':
        m_mode = Mode::Escape;
        return beginValue(EscState::PercentParam);
    case '*':
        m_escState = EscState::StarGroup;
        break;
    case '&':
        m_escState = EscState::AmpGroup;
        break;
    case '(':
        m_escState = EscState::OpenGroup;
        break;
    case ')':
        m_escState = EscState::CloseGroup;
        break;
    default:
        return 0;
    }
    m_mode = Mode::Escape;
    return 0;
}

// Sets up the reading of a number. The byte that ends the number is passed on to returnState,
// which sees it as the parameter letter. m_intValue keeps its old value until valueByte starts on
// the next number, so callers may still read it after this call.
std::uint32_t HP2Decoder::beginValue(EscState returnState)
{
    m_returnState = returnState;
    m_escState = EscState::Value;
    m_valueStarted = false;
    return 0;
}

std::uint32_t HP2Decoder::escapeStep(bool& ended)
{
    // A data block takes a whole step without reading a byte, because the input already stands at
    // its start.
    if (m_escState == EscState::DataSkip)
        return dataSkip();
    std::uint8_t b = 0;
    if (!readByte(b)) {
        ended = true;
        return kEndOfInput;
    }
    ++m_byteCount;
    return escapeByte(b);
}

std::uint32_t HP2Decoder::escapeByte(std::uint8_t b)
{
    switch (m_escState) {
    case EscState::Idle:
        // Spaces are skipped without leaving escape mode, and so are other plain bytes while
        // fontIdFlag is set.
        if (b == kEsc) {
            m_escToken.clear();
            m_escState = EscState::Escape;
        } else if (!m_interpreter.fontIdFlag() && b != ' ') {
            // A plain byte ends escape mode and is dropped.
            m_escState = EscState::Idle;
            m_byteCount = 0;
            leaveEscapeToCommand();
        }
        return 0;
    case EscState::Escape:
        switch (b) {
        case '%':
            return beginValue(EscState::PercentParam);
        case '*':
        case '&':
        case '(':
        case ')':
            return enterEscape(b);
        case 'E': {
            const std::uint32_t r = dispatch(m_interpreter.escReset());
            m_escState = EscState::Idle;
            return r;
        }
        default:
            return unknownCharacter();
        }
    case EscState::StarGroup:
        if (b == 'b' || b == 'c' || b == 'l' || b == 'p' || b == 'r' || b == 'v' || b == 't') {
            m_group = b;
            // Values of the 't' group go to the unsigned m_realValue, which has room for numbers
            // above the signed 32-bit range.
            m_real = b == 't';
            return beginValue(EscState::StarParam);
        }
        return unknownCharacter();
    case EscState::AmpGroup:
        if (b == 'a' || b == 'b' || b == 'p') {
            m_group = b;
            return beginValue(EscState::AmpParam);
        }
        return unknownCharacter();
    case EscState::OpenGroup:
        // This group has no letter before its number: the byte is already the first digit, so it
        // must be handed to valueByte or it would be lost. "(12X" therefore yields 12.
        if (b >= '0' && b <= '9') {
            beginValue(EscState::FontIdParam);
            return valueByte(b);
        }
        if (b == 's') {
            m_group = 's';
            return beginValue(EscState::OpenSParam);
        }
        return unknownCharacter();
    case EscState::CloseGroup:
        if (b == 's') {
            m_group = 's';
            return beginValue(EscState::CloseSParam);
        }
        return unknownCharacter();
    case EscState::Value:
        return valueByte(b);
    case EscState::StarParam:
        return starParameter(b);
    case EscState::AmpParam:
        return ampParameter(b);
    case EscState::OpenSParam:
    case EscState::CloseSParam:
    case EscState::FontIdParam:
        return fontParameter(b, m_escState);
    case EscState::PercentParam:
        return percentParameter(b);
    case EscState::ExitWait:
        m_escState = EscState::Idle;
        leaveEscapeToCommand();
        if (b != '@')
            m_byteCount = 1;
        return 0;
    case EscState::ImageConfig: {
        // The bytes are binary and are stored unexamined until m_collect of them are there, so an
        // ESC among them starts no new sequence.
        std::uint32_t r = m_escToken.push(static_cast<char>(b));
        if (r == 0 && m_escToken.length() >= m_collect) {
            m_escToken.terminate();
            r = dispatch(m_interpreter.configureImage(reinterpret_cast<const std::uint8_t*>(m_escToken.text()), m_collect));
            m_escState = EscState::Idle;
        }
        return r;
    }
    case EscState::DataSkip:
        return dataSkip();
    }
    return 0;
}

// Reads an optional sign, digits and one decimal point. Leading spaces are skipped. The first byte
// that does not fit ends the number and is handled at once in the state given to beginValue.
std::uint32_t HP2Decoder::valueByte(std::uint8_t b)
{
    const bool digit = b >= '0' && b <= '9';
    if (!m_valueStarted) {
        if (b == ' ')
            return 0;
        m_valueStarted = true;
        m_valuePoint = false;
        // m_sign goes to the interpreter with the value: 'u' means no number was written, a space
        // means one without a sign, and otherwise it is the sign itself. With no number the value
        // is 0.
        m_sign = 'u';
        m_intValue = 0;
        m_realValue = 0;
        m_escToken.clear();
        if (digit || b == '+' || b == '-') {
            m_sign = digit ? ' ' : b;
            return m_escToken.push(static_cast<char>(b));
        }
        m_escState = m_returnState;
        return escapeByte(b);
    }
    if (digit)
        return m_escToken.push(static_cast<char>(b));
    if (b == '.' && !m_valuePoint) {
        m_valuePoint = true;
        return m_escToken.push(static_cast<char>(b));
    }
    if (!m_valuePoint) {
        if (m_real)
            m_realValue = static_cast<std::uint32_t>(m_escToken.toDigits());
        else
            m_intValue = m_escToken.toInt();
    } else {
        // A number with a point is rounded to an integer, so 12.4 gives 12 and 12.5 gives 13.
        // Clamping comes before the casts, because converting a floating-point value outside the
        // target's range is undefined.
        const double rounded = std::trunc(static_cast<double>(m_escToken.toFloat()) + 0.5);
        if (m_real)
            m_realValue = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::clamp(rounded, -2147483648.0, 4294967295.0)));
        else
            m_intValue = static_cast<std::int32_t>(std::clamp(rounded, -2147483648.0, 2147483647.0));
    }
    m_escState = m_returnState;
    return escapeByte(b);
}

// The block length travels in m_intValue. Callers must use this after they have set m_escState,
// since it replaces that state; after the block the decoder is back in Idle.
std::uint32_t HP2Decoder::beginData(std::int64_t length, DataHandler handler)
{
    m_intValue = static_cast<std::int32_t>(std::clamp<std::int64_t>(length, INT32_MIN, INT32_MAX));
    m_dataHandler = handler;
    m_returnState = EscState::Idle;
    m_escState = EscState::DataSkip;
    return 0;
}

// The row is handed to the interpreter before the seek, while the input still stands at the start
// of the block. A length of zero or less moves nothing.
std::uint32_t HP2Decoder::dataSkip()
{
    std::uint32_t r = 0;
    if (m_dataHandler == DataHandler::TransferRow) {
        std::int32_t consumed = 0;
        r = m_interpreter.transferRow(m_intValue, consumed);
    }
    dispatch(r);
    if (m_intValue > 0) {
        // Forward over the block; a block longer than the file leaves the input at its end.
        const std::uint64_t target = m_input.Position() + static_cast<std::uint64_t>(m_intValue);
        m_input.Seek(static_cast<std::int64_t>(target), quorb::io::ISeekable::origin_begin);
    }
    m_escState = m_returnState;
    return r;
}

// A lower-case letter keeps the group open for another value, and an upper-case one closes the
// sequence. In "*b2m40W" the 'm' sets compression 2 and starts a new value, then 'W' announces a
// row of 40 bytes. The state is set before the switch so that beginData, ImageConfig and
// unknownCharacter can replace it.
std::uint32_t HP2Decoder::starParameter(std::uint8_t b)
{
    const bool lower = std::islower(b) != 0;
    if (lower)
        beginValue(EscState::StarParam);
    else {
        m_escState = EscState::Idle;
        m_real = false;
    }
    const std::uint8_t p = static_cast<std::uint8_t>(std::toupper(b));
    const std::int32_t v = m_intValue;
    const auto rtl = [&](RtlOp op, std::int32_t value) { return dispatch(m_interpreter.rtl(op, value, static_cast<char>(m_sign))); };
    switch (m_group) {
    case 'b':
        switch (p) {
        case 'L':
            return v == 0 || v == 1 ? rtl(RtlOp::LinePath, v) : 0;
        case 'M':
            // Methods outside this list fall back to 0; 12, for example, selects method 0.
            return rtl(RtlOp::Compression, (v >= 0 && v <= 8) || v == 10 || v == 44 ? v : 0);
        case 'V':
            // Binary data follows this letter directly, so the chained lower-case form is an
            // error. The block is stepped over without a handler.
            return lower ? unknownCharacter() : beginData(Clamp(v, 0, 32767), DataHandler::None);
        case 'W':
            return lower ? unknownCharacter() : beginData(std::max(v, 0), DataHandler::TransferRow);
        case 'Y':
            return rtl(RtlOp::YOffset, Clamp(v, -32767, 32767));
        }
        break;
    case 'c':
        switch (p) {
        case 'D':
            // Out-of-range ids become 0 and are not clamped: 40000 gives 0, while the character
            // code below turns 70000 into 65535.
            return rtl(RtlOp::FontId, v >= 0 && v <= 32767 ? v : 0);
        case 'E':
            return rtl(RtlOp::CharacterCode, Clamp(v, 0, 65535));
        case 'G':
            return rtl(RtlOp::PatternId, Clamp(v, 0, 32767));
        case 'Q':
            return v >= 0 && v <= 2 ? rtl(RtlOp::PatternControl, v) : 0;
        case 'W':
            return lower ? unknownCharacter() : beginData(std::max(v, 0), DataHandler::None);
        }
        break;
    case 'l':
        return p == 'O' ? rtl(RtlOp::LogicalOperation, Clamp(v, 0, 255)) : 0;
    case 'p':
        switch (p) {
        case 'P':
            return v == 0 || v == 1 ? rtl(RtlOp::PaletteStack, v) : 0;
        case 'R':
            // Accepted and ignored, so the sequence does not count as an unknown character.
            return 0;
        case 'X':
            return rtl(RtlOp::CursorX, Clamp(v, -355000, 355000));
        case 'Y':
            return rtl(RtlOp::CursorY, Clamp(v, -355000, 355000));
        }
        break;
    case 'r':
        switch (p) {
        case 'A':
            return rtl(RtlOp::StartRaster, v >= 0 && v <= 3 ? v : 0);
        case 'C':
            return lower ? unknownCharacter() : rtl(RtlOp::EndRaster, 0);
        case 'S':
            return rtl(RtlOp::SourceWidth, Clamp(v, 0, 355000));
        case 'T':
            return rtl(RtlOp::SourceHeight, Clamp(v, 0, 355000));
        case 'U':
            return v == 1 || v == 3 || v == -3 || v == -4 ? rtl(RtlOp::SimpleColour, v) : 0;
        }
        break;
    case 't': {
        // The unsigned value is capped before it is made signed: 3000000000 becomes 2147483647 and
        // not a negative size.
        const auto real = static_cast<std::int32_t>(std::min<std::uint32_t>(m_realValue, INT32_MAX));
        switch (p) {
        case 'H':
            return rtl(RtlOp::DestinationWidth, real);
        case 'J':
            return 0;
        case 'R':
            return rtl(RtlOp::RasterResolution, std::min(real, 32767));
        case 'V':
            return rtl(RtlOp::DestinationHeight, real);
        }
        break;
    }
    case 'v':
        switch (p) {
        case 'A':
            return rtl(RtlOp::Component1, Clamp(v, -32768, 32767));
        case 'B':
            return rtl(RtlOp::Component2, Clamp(v, -32768, 32767));
        case 'C':
            return rtl(RtlOp::Component3, Clamp(v, -32768, 32767));
        case 'I':
            // Only the low sixteen bits are kept, so -1 selects 65535 and 65537 selects 1.
            return rtl(RtlOp::AssignColour, static_cast<std::int32_t>(static_cast<std::uint32_t>(v) & 0xFFFFu));
        case 'N':
            return rtl(RtlOp::SourceTransparency, Clamp(v, 0, 1));
        case 'O':
            return 0;
        case 'P':
            return rtl(RtlOp::ColourTriple, v);
        case 'S':
            return rtl(RtlOp::Foreground, Clamp(v, 0, 255));
        case 'T':
            return 0;
        case 'W': {
            if (lower)
                return unknownCharacter();
            if (v != 6 && v < 18)
                return 0;
            // Sets how many bytes the ImageConfig state gathers before it calls configureImage.
            // The token still holds the digits of the length, so it is cleared first.
            m_collect = v == 6 ? 6 : 18;
            m_escToken.clear();
            m_escState = EscState::ImageConfig;
            return 0;
        }
        }
        break;
    }
    // Letters unknown to the group end here, which also cancels a value started for a lower-case
    // letter.
    return unknownCharacter();
}

// Chains values by letter case in the same way as starParameter. The two data blocks need the
// upper-case letter, since their bytes start right after it.
std::uint32_t HP2Decoder::ampParameter(std::uint8_t b)
{
    const bool lower = std::islower(b) != 0;
    if (lower)
        beginValue(EscState::AmpParam);
    else
        m_escState = EscState::Idle;
    const std::uint8_t p = static_cast<std::uint8_t>(std::toupper(b));
    const std::int32_t v = m_intValue;
    if (m_group == 'a' && p == 'H')
        return dispatch(m_interpreter.rtl(RtlOp::CursorDecipoints, Clamp(v, -32767, 32767), static_cast<char>(m_sign)));
    if (m_group == 'a' && p == 'N')
        return v == 0 || v == 1 ? dispatch(m_interpreter.rtl(RtlOp::NegativeMotion, v, static_cast<char>(m_sign))) : 0;
    if (!lower && ((m_group == 'b' && p == 'W') || (m_group == 'p' && p == 'X')))
        return v >= 0 && v <= 32767 ? beginData(v, DataHandler::None) : 0;
    return unknownCharacter();
}

// The font id form takes an upper-case 'X' and no chained values. In the other two forms 'W' is
// the one letter accepted, and its data block is stepped over unread.
std::uint32_t HP2Decoder::fontParameter(std::uint8_t b, EscState which)
{
    const bool lower = std::islower(b) != 0;
    const std::int32_t v = m_intValue;
    if (which == EscState::FontIdParam) {
        m_escState = EscState::Idle;
        if (b != 'X')
            return unknownCharacter();
        return dispatch(m_interpreter.rtl(RtlOp::PrimaryFont, Clamp(v, 0, 32767), static_cast<char>(m_sign)));
    }
    if (lower)
        beginValue(which);
    else
        m_escState = EscState::Idle;
    if (b == 'W')
        return beginData(Clamp(v, 0, 32767), DataHandler::None);
    return unknownCharacter();
}

// These sequences have no chained form, so the state goes to Idle first and the letters are
// matched in upper case only.
std::uint32_t HP2Decoder::percentParameter(std::uint8_t b)
{
    m_escState = EscState::Idle;
    const std::int32_t v = m_intValue;
    switch (b) {
    case 'A':
        // Escape mode stays active after this letter. Negative values count as 0, and larger ones
        // keep their low two bits, so 5 becomes 1.
        return dispatch(m_interpreter.rtl(RtlOp::EnterRtl, v < 0 ? 0 : v & 3, static_cast<char>(m_sign)));
    case 'B': {
        // Unlike 'A', a negative value is passed on as -1 here, and the decoder returns to command
        // mode whatever the result is.
        const std::uint32_t r = dispatch(m_interpreter.rtl(RtlOp::LeaveRtl, v < 0 ? -1 : v & 3, static_cast<char>(m_sign)));
        leaveEscapeToCommand();
        return r;
    }
    case 'X': {
        if (v != -12345)
            return 0;
        const std::uint32_t r = dispatch(m_interpreter.rtl(RtlOp::UniversalExit, v, static_cast<char>(m_sign)));
        // With kCommandDone the decoder is back in command mode at once; otherwise ExitWait takes
        // one more byte before it goes there.
        if (r & kCommandDone)
            leaveEscapeToCommand();
        else
            m_escState = EscState::ExitWait;
        return r;
    }
    default:
        return unknownCharacter();
    }
}

} // namespace rip
