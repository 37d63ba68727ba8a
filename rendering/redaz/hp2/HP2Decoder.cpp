/*
 * Parses a byte stream of two-letter commands and hands finished ones to an interpreter object.
 * decode pulls bytes in a loop and routes them by m_mode: header search, table-driven command
 * parsing, single-character parameters, label text, encoded polylines or escape sequences.
 * Parameters gather as text in m_token, move into m_record as values, and execute passes that
 * record on. Parser state lives in members, so a later decode call goes on in the mode and row the
 * last one left, while the header search keeps its byte count in locals. m_byteCount tells how far
 * the current command has been read, and exitProcessing uses it to step the input back after an
 * error.
 */
#include "redaz/hp2/HP2Decoder.h"

#include <cctype>

#include "quorb/io/Streams.h"
#include "redaz/hp2/EngineResult.h"
#include "redaz/hp2/HP2Mnemonics.h"

namespace rip {

using namespace result;

namespace {

constexpr std::uint8_t kEsc = 27;

// The values serve as column numbers of kCommandTable, so their order must match the order of the
// cells in its rows.
enum Class : std::uint8_t { Letter, Digit, Separator, Semicolon, Sign, Point, Quote, Escape, Other };

// RunFirst and ValueRunFirst run the current command and keep the byte as the first letter of the
// next one, which is how a command can end without a ';'. The actions beginning with Value store
// the number held in m_token before anything else.
enum Action : std::uint8_t {
    None, First, EscFirst, Second, Start, Append, Value, ValueSign, Run, ValueRun, RunFirst, ValueRunFirst,
    StringEnd, QuoteBegin, CommaCheck, OtherByte, Error
};

// The row in next is not applied when the action changes m_mode or sets m_handlerSet.
struct Cell {
    Action action;
    std::uint8_t next;
};

// Rows: 0 idle, 1 first letter, 2 mnemonic, 3 integer, 4 sign, 5 fraction, 6 point, 7 after
// string; row 8 (in string) is handled apart. Columns follow Class.
constexpr Cell kCommandTable[8][9] = {
    { { First, 1 }, { Error, 0 }, { None, 0 }, { None, 0 }, { Error, 0 }, { Error, 0 }, { Error, 0 }, { EscFirst, 1 }, { OtherByte, 0 } },
    { { Second, 2 }, { Error, 0 }, { None, 1 }, { Error, 0 }, { Error, 0 }, { Error, 0 }, { Error, 0 }, { Second, 1 }, { OtherByte, 1 } },
    { { RunFirst, 1 }, { Start, 3 }, { None, 2 }, { Run, 0 }, { Start, 4 }, { Start, 6 }, { QuoteBegin, 8 }, { RunFirst, 1 }, { OtherByte, 2 } },
    { { ValueRunFirst, 1 }, { Append, 3 }, { Value, 2 }, { ValueRun, 0 }, { ValueSign, 4 }, { Append, 5 }, { Error, 0 }, { ValueRunFirst, 1 }, { OtherByte, 3 } },
    { { None, 1 }, { Append, 3 }, { CommaCheck, 4 }, { Error, 0 }, { Error, 0 }, { Append, 6 }, { Error, 0 }, { None, 1 }, { OtherByte, 4 } },
    { { ValueRunFirst, 1 }, { Append, 5 }, { Value, 2 }, { ValueRun, 0 }, { ValueSign, 4 }, { Error, 0 }, { Error, 0 }, { ValueRunFirst, 1 }, { OtherByte, 5 } },
    { { None, 1 }, { Append, 5 }, { CommaCheck, 6 }, { Error, 0 }, { Error, 0 }, { Error, 0 }, { Error, 0 }, { None, 1 }, { OtherByte, 6 } },
    { { RunFirst, 1 }, { Error, 0 }, { None, 2 }, { Run, 0 }, { Error, 0 }, { Error, 0 }, { Error, 0 }, { RunFirst, 1 }, { OtherByte, 7 } },
};

// Space and comma share a class, so either one separates parameters; CommaCheck tells them apart
// where it matters. The argument is an unsigned byte, which keeps values above 127 inside the
// range isalpha accepts.
Class Classify(std::uint8_t b)
{
    if (std::isalpha(b))
        return Letter;
    if (b >= '0' && b <= '9')
        return Digit;
    switch (b) {
    case ' ':
    case ',':
        return Separator;
    case ';':
        return Semicolon;
    case '+':
    case '-':
        return Sign;
    case '.':
        return Point;
    case '"':
        return Quote;
    case kEsc:
        return Escape;
    default:
        return Other;
    }
}

std::uint8_t Upper(std::uint8_t b) { return static_cast<std::uint8_t>(std::toupper(b)); }

} // namespace

HP2Decoder::HP2Decoder(IHP2Interpreter& interpreter, quorb::io::IInputFileStream& input)
    : m_interpreter(interpreter), m_input(input)
{
}

// A read that yields anything but one byte counts as the end of the input. m_byteCount is left
// alone, so callers that need the byte counted do it themselves.
bool HP2Decoder::readByte(std::uint8_t& b) { return m_input.Read(&b, 1) == 1; }

// Closes a command. On success the count restarts at zero; on an error it is kept, because
// exitProcessing needs it to find where the failed command began.
std::uint32_t HP2Decoder::finish(std::uint32_t r)
{
    if (!IsError(r))
        m_byteCount = 0;
    return r;
}

// The interpreter receives the table slot as the record's tag instead of the letters. The
// parameters must already be in m_record, which is not cleared here, so a caller that reuses the
// record clears it.
std::uint32_t HP2Decoder::execute(std::uint16_t mnemonic)
{
    const int slot = LookupMnemonic(mnemonic);
    if (slot < 0)
        return kBadCommand;
    m_record.tag = static_cast<std::uint16_t>(slot);
    return m_interpreter.execute(m_record);
}

// In escape mode only the escape state is cleared and the mode stays, so the decoder goes on
// waiting for an ESC. In the other modes parsing restarts at row 0, with six-bit digits and no
// fraction.
std::uint32_t HP2Decoder::reset()
{
    if (m_mode == Mode::Escape) {
        m_escState = EscState::Idle;
        m_real = false;
        return 0;
    }
    m_row = 0;
    m_mode = Mode::Command;
    m_handlerSet = false;
    m_rectangle = false;
    m_bitsPerDigit = 6;
    m_fractionDivisor = 0;
    return 0;
}

// Runs until the input ends or a step returns something other than 0 or a bare kCommandDone. The
// end of input returns directly, past exitProcessing, so no decode error is recorded for it and
// m_byteCount keeps its value.
std::uint32_t HP2Decoder::decode()
{
    HeaderLocals header;
    for (;;) {
        std::uint32_t r = 0;
        bool ended = false;
        std::uint8_t b = 0;
        switch (m_mode) {
        case Mode::Header:
            r = headerStep(header, ended);
            break;
        case Mode::Encoded:
            if (!readByte(b))
                return kEndOfInput;
            ++m_byteCount;
            r = encodedByte(b, ended);
            break;
        case Mode::Escape:
            // Escape steps read and count their own byte, because a data block is handled without
            // reading one first.
            r = escapeStep(ended);
            break;
        default:
            if (!readByte(b))
                return kEndOfInput;
            ++m_byteCount;
            if (m_mode == Mode::Command)
                r = commandByte(b);
            else if (m_mode == Mode::Character) {
                // This mode lasts for one byte, which is stored without being classified. Row 7
                // then expects a separator, a ';' or the first letter of the next command.
                r = m_record.addCharacter(static_cast<char>(b));
                m_mode = Mode::Command;
                m_row = 7;
            } else
                r = labelByte(b);
            break;
        }
        if (ended)
            return kEndOfInput;
        if (r != 0 && r != kCommandDone)
            return exitProcessing(r);
    }
}

// The result can carry several bits, and the order of the tests decides which single number is
// recorded: a bad command goes before too many parameters, then range, then a full buffer.
std::uint32_t HP2Decoder::exitProcessing(std::uint32_t r)
{
    int number = 0;
    if (r & kBadCommand)
        number = 1;
    else if (r & kTooMany)
        number = 2;
    else if (r & kOutOfRange)
        number = 3;
    else if (r & kBufferFull)
        number = 7;
    if (number)
        m_interpreter.recordDecodeError(number);
    if (IsError(r)) {
        // Reading resumes one byte after the start of the failed command, so the rest of it is
        // parsed again. With a count of 5 and the input at 105, the command began at 100, k is 4
        // and the seek goes to 101. A count of 1 needs no seek, as the input already stands there.
        if (m_byteCount >= 2) {
            const std::uint64_t position = m_input.Position();
            const std::uint64_t k = m_byteCount - 1;
            if (k < position)
                m_input.Seek(static_cast<std::int64_t>(position - k), quorb::io::ISeekable::origin_begin);
        }
        r |= kCommandDone;
        m_byteCount = 0;
    }
    return r;
}

// Returns to command parsing from whatever mode was active. m_handlerSet makes commandByte keep
// the row set here instead of moving to the one named in the table cell.
std::uint32_t HP2Decoder::errorAction()
{
    m_pjlSkip = true;
    m_resyncPending = false;
    m_row = 0;
    m_mode = Mode::Command;
    m_handlerSet = true;
    return kBadCommand;
}

// Watches the last four bytes in a ring with a running sum. The characters @PJL add up to 64 + 80
// + 74 + 76 = 294, so the slower comparison runs only when the sum fits. The same characters in
// another order pass the sum and fail the comparison.
bool HP2Decoder::pjlDetect(std::uint8_t b)
{
    m_ringSum = m_ringSum - m_ring[m_ringIndex] + b;
    m_ring[m_ringIndex] = b;
    m_ringIndex = (m_ringIndex + 1) & 3u;
    if (m_ringSum != 294)
        return false;
    static constexpr std::uint8_t kPjl[4] = { '@', 'P', 'J', 'L' };
    // After the increment m_ringIndex points at the oldest byte, so the comparison starts there.
    for (std::uint32_t i = 0; i < 4; ++i)
        if (m_ring[(m_ringIndex + i) & 3u] != kPjl[i])
            return false;
    // The sum has to be cleared along with the ring, since each step subtracts the byte it
    // replaces. Clearing also keeps the bytes of this match out of the next one.
    m_ring[0] = m_ring[1] = m_ring[2] = m_ring[3] = 0;
    m_ringIndex = 0;
    m_ringSum = 0;
    return true;
}

// Consumes everything through the line feed without adding to m_byteCount. False means the input
// ended inside the line; the callers note that in a member so that skipping goes on in a later
// call.
bool HP2Decoder::skipLine()
{
    std::uint8_t b = 0;
    do {
        if (!readByte(b))
            return false;
    } while (b != '\n');
    return true;
}

std::uint32_t HP2Decoder::headerStep(HeaderLocals& h, bool& ended)
{
    std::uint8_t b = 0;
    if (!readByte(b)) {
        // A page shorter than the sixteen bytes that start it: its ordinary bytes are parsed
        // (the page prints them), then the input ends.
        const std::uint64_t position = m_input.Position();
        if (h.count > 0 && position >= std::uint64_t(h.count)) {
            m_input.Seek(
                static_cast<std::int64_t>(position - std::uint64_t(h.count)), quorb::io::ISeekable::origin_begin);
            h.count = 0;
            m_pjlSkip = true;
            m_mode = Mode::Command;
            m_row = 0;
            return h.remembered;
        }
        ended = true;
        return kEndOfInput;
    }
    // resetDone limits this to one reset for the search. Its result waits in h.remembered and is
    // returned once the page data is found.
    if (h.previous == kEsc && b == 'E' && !h.resetDone) {
        h.remembered = finish(m_interpreter.escReset());
        h.resetDone = true;
    }
    h.previous = b;
    if (h.inEscape || !m_escBlockSkip) {
        // The last four bytes slide through the 32-bit window, with the oldest one falling off the
        // top.
        h.window = h.window << 8 | b;
        if (h.window == 0x2A6F3557u /* "*o5W" */ || !m_escBlockSkip) {
            // The configuration block: three bytes, then any zero bytes after them.
            std::uint8_t last = 0;
            for (int i = 0; i < 3 || last == 0; ++i) {
                if (!readByte(last)) {
                    m_escBlockSkip = false;
                    ended = true;
                    return kEndOfInput;
                }
            }
            // last now holds the first nonzero byte from the third one on, and it is already
            // consumed. If it is an ESC, it has to be carried into h.previous and h.inEscape, or
            // the sequence it opens would be missed.
            m_escBlockSkip = true;
            h.count = 0;
            h.inEscape = last == kEsc;
            h.previous = last;
            h.window = 0;
            return 0;
        }
    }
    if (b == kEsc)
        h.inEscape = true;
    if (pjlDetect(b) || !m_pjlSkip) {
        if (!skipLine()) {
            m_pjlSkip = false;
            ended = true;
            return kEndOfInput;
        }
        h.inEscape = false;
        h.count = 0;
        h.previous = '\n';
        return 0;
    }
    if (++h.count >= 16) {
        // Sixteen ordinary bytes: the page data began sixteen bytes back.
        const std::uint64_t position = m_input.Position();
        if (position >= 16)
            m_input.Seek(static_cast<std::int64_t>(position - 16), quorb::io::ISeekable::origin_begin);
        m_pjlSkip = true;
        m_mode = Mode::Command;
        m_row = 0;
        return h.remembered;
    }
    return 0;
}

// Takes one byte through the state table: the cell picks the action and then the next row. A
// number ends when the byte after it arrives. In "PU10-5;" the '-' stores 10 and starts the next
// number, and the ';' stores -5 and runs the command with both values.
std::uint32_t HP2Decoder::commandByte(std::uint8_t b)
{
    const Mode modeBefore = m_mode;
    std::uint32_t r = 0;
    std::uint8_t next = 0;
    // Inside a string bytes are not classified, so a ';' or a letter is plain text. The first
    // quote ends the string; a doubled quote is no escape, as row 7 treats the second one as an
    // error.
    if (m_row == 8) {
        if (b == '"') {
            r = m_record.addString(std::string_view(m_token.text(), m_token.length()));
            m_token.clear();
            next = 7;
        } else {
            r = m_token.push(static_cast<char>(b));
            next = 8;
        }
    } else {
        const Cell cell = kCommandTable[m_row < 8 ? m_row : 0][Classify(b)];
        next = cell.next;
        // The token is emptied whether or not the record accepts the number, so the next number
        // starts afresh.
        const auto value = [&] {
            const std::uint32_t added = m_record.addNumber(m_token.toFloat());
            m_token.clear();
            return added;
        };
        // m_first is replaced after execute, which still needs the old letter. When a letter or an
        // ESC ended the command, that byte already belongs to the next one, so the count restarts
        // at 1 instead of 0.
        const auto run = [&](bool letterFollows) {
            const std::uint32_t result = execute(Mnemonic(static_cast<char>(m_first), static_cast<char>(m_second)));
            if (!IsError(result))
                m_byteCount = letterFollows ? 1 : 0;
            if (letterFollows)
                m_first = b == kEsc ? kEsc : Upper(b);
            return result;
        };
        switch (cell.action) {
        case None:
            break;
        case First:
            m_first = Upper(b);
            break;
        case EscFirst:
            m_first = kEsc;
            break;
        case Second:
            r = completeMnemonic(b);
            break;
        case Start:
            m_token.clear();
            r = m_token.push(static_cast<char>(b));
            break;
        case Append:
            r = m_token.push(static_cast<char>(b));
            break;
        case Value:
            r = value();
            break;
        case ValueSign:
            r = value();
            if (r == 0)
                r = m_token.push(static_cast<char>(b));
            break;
        case Run:
            r = run(false);
            break;
        case ValueRun:
            r = value();
            if (r == 0)
                r = run(false);
            break;
        case RunFirst:
            r = run(true);
            break;
        case ValueRunFirst:
            r = value();
            if (r == 0)
                r = run(true);
            break;
        case QuoteBegin: {
            // A string may follow MG and CO, and BP while its record holds an odd number of
            // entries. For other commands the quote is an error.
            const std::uint16_t m = Mnemonic(static_cast<char>(m_first), static_cast<char>(m_second));
            if ((m == Mnemonic('B', 'P') && m_record.size() % 2 == 1) || m == Mnemonic('M', 'G') || m == Mnemonic('C', 'O'))
                m_token.clear();
            else
                r = errorAction();
            break;
        }
        case CommaCheck:
            // This is reached after a sign or point that has no digit yet. A space there is
            // skipped, but a comma would close a number without digits.
            if (b == ',')
                r = errorAction();
            break;
        case OtherByte:
            // After an ESC the byte selects an escape group. Otherwise control bytes such as line
            // feeds are ignored and the table keeps the row, so a command may run over several
            // lines.
            if (m_first == kEsc)
                r = enterEscape(b);
            else if (b >= 32 && b != 127)
                r = errorAction();
            break;
        case Error:
            r = errorAction();
            break;
        case StringEnd:
            break;
        }
    }
    // When errorAction ran or the mode changed, the row from the table is not applied. PE, LB, SM
    // and DT, for instance, need m_row to stay at the 0 they have set for their own mode.
    if (m_handlerSet || m_mode != modeBefore)
        m_handlerSet = false;
    else
        m_row = next;
    if (IsError(r))
        m_row = 0;
    return r;
}

// Starts a command: the record and token of the previous one are dropped, and the pair is looked
// up before a parameter is read, so an unknown one is reported at its second letter. PE, LB, SM
// and DT switch m_mode because their data does not follow the usual parameter syntax.
std::uint32_t HP2Decoder::completeMnemonic(std::uint8_t b)
{
    m_second = Upper(b);
    m_record.clear();
    m_token.clear();
    // The raw byte is compared here, so a lower-case e after ESC does not cause a reset.
    if (m_first == kEsc && b == 'E') {
        m_mode = Mode::Escape;
        m_escState = EscState::Idle;
        return finish(m_interpreter.escReset());
    }
    const std::uint16_t m = Mnemonic(static_cast<char>(m_first), static_cast<char>(m_second));
    if (LookupMnemonic(m) < 0) {
        const std::uint32_t r = errorAction();
        m_record.clear();
        m_first = m_second;
        m_row = 1;
        return r;
    }
    if (m == Mnemonic('R', 'P')) {
        // A replot ends the page at once; the parameters are only checked afterwards.
        return execute(Mnemonic('P', 'G'));
    }
    if (m == Mnemonic('P', 'E')) {
        m_mode = Mode::Encoded;
        m_row = 0;
        m_absoluteNext = false;
        m_penUpNext = false;
        m_fractionDivisor = 0;
        m_bitsPerDigit = 6;
        m_pendingFlag = 0;
        // The plot mode from before is kept for encodedLeave. If it is 0, PR runs first with an
        // empty record, and the record is cleared again so that the first pair starts at its
        // beginning.
        m_savedPlotMode = m_interpreter.plotMode();
        std::uint32_t r = 0;
        if (m_savedPlotMode == 0)
            r = finish(execute(Mnemonic('P', 'R')));
        m_record.clear();
        m_token.clear();
        return r;
    }
    if (m == Mnemonic('L', 'B')) {
        m_mode = Mode::Label;
        m_row = 0;
    } else if (m == Mnemonic('S', 'M') || m == Mnemonic('D', 'T')) {
        m_mode = Mode::Character;
        m_row = 0;
    }
    return 0;
}

// Gathers text until the interpreter's terminator, which is asked for anew on each byte. The
// terminator joins the text only when terminatorMode is 0. The label then runs as one command
// without waiting for a ';'.
std::uint32_t HP2Decoder::labelByte(std::uint8_t b)
{
    const auto keep = [&](std::uint8_t c) {
        // A label longer than the token buffer is cut: the engine never draws labels.
        if (m_token.push(static_cast<char>(c)) != 0)
            ++m_droppedLabel;
    };
    if (b != m_interpreter.labelTerminator()) {
        keep(b);
        return 0;
    }
    if (m_interpreter.terminatorMode() == 0)
        keep(b);
    std::uint32_t r = m_record.addString(std::string_view(m_token.text(), m_token.length()));
    m_token.clear();
    if (r == 0)
        r = execute(Mnemonic(static_cast<char>(m_first), static_cast<char>(m_second)));
    if (!IsError(r))
        m_byteCount = 0;
    m_mode = Mode::Command;
    m_row = 0;
    return r;
}

// Encoded polylines: digits are stored as byte - 63; a terminating byte closes a number.
std::int64_t HP2Decoder::decodeNumber(std::uint8_t terminating, float& value)
{
    // The terminating byte is also the last and most significant digit. Subtracting 191 or 95
    // brings it to 0 to 63 with six-bit digits, or 0 to 31 with five-bit ones.
    const std::uint32_t last = m_bitsPerDigit == 6 ? terminating - 191u : terminating - 95u;
    std::uint32_t v = 0; // wraps modulo 2^32 like the digits' weights
    const std::uint32_t digits = m_token.length();
    // Digits come least significant first. With six-bit digits, the bytes 73 and 192 stand for 10
    // and 1, so v becomes 10 + 1 * 64 = 74.
    for (std::uint32_t k = 0; k <= digits; ++k) {
        const std::uint64_t d = k < digits ? static_cast<std::uint8_t>(m_token.text()[k]) : last;
        const std::uint64_t shift = std::uint64_t { m_bitsPerDigit } * k;
        // Digits shifted by 32 or more would add nothing modulo 2^32, and the test also avoids an
        // undefined shift for very long numbers.
        if (shift < 32)
            v += static_cast<std::uint32_t>(d << shift);
    }
    m_token.clear();
    // The lowest bit is the sign and the rest is the magnitude: 74 gives 37 and 75 gives -37.
    const std::int64_t signedValue = (v & 1u) ? -static_cast<std::int64_t>((v - 1) / 2) : static_cast<std::int64_t>(v / 2);
    value = static_cast<float>(signedValue);
    // A divisor of 0 stands for no fraction. The method still returns the undivided integer, which
    // the '>' flag relies on.
    if (m_fractionDivisor != 0)
        value /= static_cast<float>(m_fractionDivisor);
    return signedValue;
}

// Works with four rows: 0 expects a number or a flag, 1 is inside the first number of a pair, 2
// waits for or reads the second, and 3 reads the number that belongs to ':' or '>'. Plain pairs
// gather in m_record until a flag, the size limit or the end of the mode runs them as PD.
std::uint32_t HP2Decoder::encodedByte(std::uint8_t b, bool& ended)
{
    if (m_resyncPending)
        return encodedError(b, ended);
    const bool base64 = m_bitsPerDigit == 6;
    // Flags are matched with the top bit masked off, so 0x3D and 0xBD both count as '='.
    const std::uint8_t low = b & 0x7F;
    enum { ValueByte, Terminating, FlagB, FlagA, OtherClass } cls = OtherClass;
    // The digit size decides what a byte means. The byte 100 is a digit of value 37 with six bits,
    // but a terminating byte of value 5 with five bits.
    if (b >= 63 && b <= (base64 ? 126 : 94))
        cls = ValueByte;
    else if (base64 ? (b >= 191 && b <= 254) : (b >= 95 && b <= 126))
        cls = Terminating;
    else if (low == ':' || low == '>')
        cls = FlagB;
    else if (low == '7' || low == '9' || low == '<' || low == '=')
        cls = FlagA;

    const std::uint32_t row = m_row;
    std::uint32_t next = row;
    std::uint32_t r = 0;
    if (cls == ValueByte) {
        r = m_token.push(static_cast<char>(b - 63));
        next = row;
        if (row == 0)
            next = 1;
    } else if (cls == Terminating && (row == 0 || row == 1)) {
        float v = 0.0f;
        decodeNumber(b, v);
        r = m_record.addNumber(v);
        next = 2;
    } else if (cls == Terminating && row == 2) {
        float v = 0.0f;
        decodeNumber(b, v);
        r = m_record.addNumber(v);
        next = 0;
        if (r == 0) {
            const auto run = [&](std::uint16_t m) {
                const std::uint32_t result = finish(execute(m));
                m_record.clear();
                return result;
            };
            // A pair is complete here, so the flush at 4098 entries cannot split one.
            if (!m_penUpNext && !m_absoluteNext) {
                if (m_rectangle) {
                    // Rectangle pairs alternate: after '9' the first pair runs PU and the second
                    // runs RR, which sets m_penUpNext again for the pair that follows.
                    r = run(Mnemonic('R', 'R'));
                    m_penUpNext = true;
                } else if (m_record.size() >= 4098) {
                    r = run(Mnemonic('P', 'D'));
                }
            } else if (m_penUpNext && !m_absoluteNext) {
                r = run(Mnemonic('P', 'U'));
                m_penUpNext = false;
                m_pendingFlag = 0;
            } else if (!m_penUpNext) {
                // The '=' flag holds for one pair. Plot mode 0 is in force just while its command
                // runs, then mode 1 returns for the pairs after it.
                m_interpreter.setPlotMode(0);
                if (m_rectangle) {
                    r = run(Mnemonic('R', 'R'));
                    m_penUpNext = true;
                } else {
                    r = run(Mnemonic('P', 'D'));
                }
                m_interpreter.setPlotMode(1);
                m_absoluteNext = false;
                m_pendingFlag = 0;
            } else {
                m_interpreter.setPlotMode(0);
                r = run(Mnemonic('P', 'U'));
                m_interpreter.setPlotMode(1);
                m_absoluteNext = false;
                m_penUpNext = false;
                m_pendingFlag = 0;
            }
        }
    } else if (cls == Terminating && row == 3) {
        float v = 0.0f;
        next = 0;
        if (m_pendingFlag == ':') {
            decodeNumber(b, v);
            r = m_record.addNumber(v);
            if (r == 0)
                r = finish(execute(Mnemonic('S', 'P')));
            m_record.clear();
        } else if (m_pendingFlag == '>') {
            // The fraction bits themselves are read without the divisor.
            const auto n = static_cast<std::int16_t>(static_cast<std::uint16_t>(decodeNumber(b, v) & 0xFFFF));
            m_record.clear();
            if (n < -15 || n > 15) {
                r = kOutOfRange;
                m_mode = Mode::Command;
                m_row = 0;
                m_handlerSet = true;
            } else {
                // For n = 3 the divisor is 8, so a later value of 37 is stored as 4.625. The limit
                // of 15 keeps the shifted bit within sixteen bits; zero and negative n turn the
                // fraction off.
                m_fractionDivisor = n > 0 ? static_cast<std::uint16_t>(1u << n) : 0;
            }
        } else {
            m_token.clear();
        }
    } else if ((cls == FlagA || cls == FlagB) && row == 0) {
        // Points collected so far are drawn before the flag changes how the following ones are
        // handled.
        if (!m_record.empty()) {
            r = finish(execute(Mnemonic('P', 'D')));
            m_record.clear();
        }
        switch (low) {
        case '7':
            // Five-bit digits stay in force until the next PE or a reset selects six again.
            m_bitsPerDigit = 5;
            break;
        case '9':
            m_penUpNext = true;
            m_rectangle = true;
            break;
        case ':':
            m_pendingFlag = ':';
            break;
        case '<':
            m_penUpNext = true;
            m_rectangle = false;
            m_pendingFlag = '<';
            break;
        case '=':
            m_absoluteNext = true;
            m_pendingFlag = '=';
            break;
        default:
            m_pendingFlag = '>';
            break;
        }
        // ':' and '>' are followed by a number, which row 3 reads; the other flags are complete in
        // themselves.
        next = cls == FlagB ? 3 : 0;
    } else {
        // Other bytes (and flags inside a number).
        if (b < 33)
            return 0;
        // A ';' is a regular end only between pairs. In the middle of one it goes to encodedError,
        // which reads no further because b already is the ';'.
        if (b == ';' && row == 0)
            r = encodedLeave(true);
        else
            r = encodedError(b, ended);
        return r;
    }
    if (m_handlerSet || m_mode != Mode::Encoded)
        m_handlerSet = false;
    else
        m_row = next;
    if (r & kBadCommand)
        m_row = 0;
    return r;
}

// Leaves encoded-polyline mode: pending coordinates are drawn, a pending pen-up or rectangle
// is completed and the plot mode from before is restored.
std::uint32_t HP2Decoder::encodedLeave(bool finished)
{
    // On the error path finished is false, and m_byteCount has to survive for exitProcessing. The
    // record is emptied after each command so that its points are not passed on again.
    const auto run = [&](std::uint16_t m) {
        const std::uint32_t r = execute(m);
        m_record.clear();
        return finished ? finish(r) : r;
    };
    m_mode = Mode::Command;
    m_row = 0;
    std::uint32_t r = 0;
    // Results are combined bit by bit, so an error from one of these commands is not lost when a
    // later one succeeds.
    if (!m_record.empty())
        r |= run(Mnemonic('P', 'D'));
    if (m_pendingFlag == '<') {
        r |= run(Mnemonic('P', 'U'));
        m_rectangle = false;
    }
    if (m_rectangle) {
        if (m_penUpNext) {
            r |= run(Mnemonic('P', 'U'));
        } else {
            r |= run(Mnemonic('R', 'R'));
            m_penUpNext = true;
        }
        m_rectangle = false;
    }
    if ((m_savedPlotMode == 1 && m_absoluteNext) || (m_savedPlotMode == 0 && !m_absoluteNext))
        m_interpreter.setPlotMode(m_savedPlotMode);
    m_record.clear();
    m_token.clear();
    return r;
}

// A stray byte in encoded data: read on to the next ';' (or through a PJL line) and leave.
std::uint32_t HP2Decoder::encodedError(std::uint8_t b, bool& ended)
{
    while (b != ';') {
        if (!readByte(b)) {
            // The flag sends the next byte straight back here when decoding goes on with more
            // input.
            m_resyncPending = true;
            ended = true;
            return kEndOfInput;
        }
        if (pjlDetect(b) || !m_pjlSkip) {
            if (!skipLine()) {
                m_resyncPending = true;
                ended = true;
                return kEndOfInput;
            }
            break;
        }
    }
    const std::uint32_t drawn = encodedLeave(false);
    return drawn | errorAction();
}

} // namespace rip
