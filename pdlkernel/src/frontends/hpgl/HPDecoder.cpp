/*
 * Turns a byte stream into HP-GL commands with numeric, text or packed parameters and hands them
 * to the target. decode() feeds bytes to run(), which classes each byte, picks an action from the
 * table of the current mode and lets that mode's handler carry it out. The modes are 0 normal, 1
 * character parameter, 2 label, 3 packed polyline and 4 device control. Mode, state, token and
 * parameter list live in members, so parsing continues across decode() calls. finish() flushes
 * what is still open when the data ends.
 */
#include "frontends/hpgl/HPDecoder.h"

#include "frontends/hpgl/HPCommands.h"

#include <cmath>
#include <cstring>

namespace {

// Result bits share one word with whatever the target's dispatch returns, so results are combined
// with |. decode() turns this bit into error number 1 and kFull, a token that takes no more bytes,
// into 7.
constexpr uint32_t kSyntax = 0x20000;
constexpr uint32_t kFull = 0x200000;
constexpr uint8_t kEsc = 27;

// The next state is only a proposal: run() stores it when the action has neither changed the mode
// nor set m_keepState.
struct Cell {
    uint8_t action;
    uint8_t next;
};

// Normal parsing.
enum Normal : uint8_t {
    // Number starts a fresh token, while Push extends the current one. "PA10,-5;" runs First,
    // Second, Number, Push, NumberDone, Number, Push, NumberEnd and dispatches PA with 10 and -5.
    // In "10-5" the sign itself ends the 10, through NumberSign.
    First, Second, Next, Number, End, Quote, Push, NumberNext, NumberEnd, NumberDone, NumberSign, String, Lost,
    SignSeparator, Skip, Error, Other
};
// States: 0 between commands, 1 after a mnemonic's first letter, 2 after the mnemonic, 3 the
// digits of a number, 4 after a sign, 5 the digits after a point, 6 a point without digits yet,
// 7 after a quoted string or a one-character parameter, 8 inside a quoted string, 9 after a
// parameter separator.
// Classes: letter, digit, space or comma, semicolon, sign, point, quote, other.
constexpr Cell kNormal[HPDecoder::kNormalStates][HPDecoder::kNormalClasses] = {
    { { First, 1 }, { Error, 0 }, { Skip, 0 }, { Skip, 0 }, { Error, 0 }, { Error, 0 }, { Error, 0 }, { Other, 0 } },
    { { Second, 2 }, { Error, 0 }, { Skip, 1 }, { Error, 0 }, { Error, 0 }, { Error, 0 }, { Error, 0 }, { Other, 1 } },
    { { Next, 1 }, { Number, 3 }, { Skip, 9 }, { End, 0 }, { Number, 4 }, { Number, 6 }, { Quote, 8 }, { Other, 2 } },
    { { NumberNext, 1 }, { Push, 3 }, { NumberDone, 9 }, { NumberEnd, 0 }, { NumberSign, 4 }, { Push, 5 }, { Error, 0 },
        { Other, 3 } },
    { { Lost, 1 }, { Push, 3 }, { SignSeparator, 4 }, { Error, 0 }, { Error, 0 }, { Push, 6 }, { Error, 0 },
        { Other, 4 } },
    { { NumberNext, 1 }, { Push, 5 }, { NumberDone, 9 }, { NumberEnd, 0 }, { NumberSign, 4 }, { Error, 0 },
        { Error, 0 }, { Other, 5 } },
    { { Lost, 1 }, { Push, 5 }, { SignSeparator, 6 }, { Error, 0 }, { Error, 0 }, { Error, 0 }, { Error, 0 },
        { Other, 6 } },
    { { Next, 1 }, { Error, 0 }, { Skip, 9 }, { End, 0 }, { Error, 0 }, { Error, 0 }, { Error, 0 }, { Other, 7 } },
    { { Push, 8 }, { Push, 8 }, { Push, 8 }, { Push, 8 }, { Push, 8 }, { Push, 8 }, { String, 7 }, { Push, 8 } },
    { { Next, 1 }, { Number, 3 }, { Skip, 9 }, { End, 0 }, { Number, 4 }, { Number, 6 }, { Quote, 8 }, { Other, 9 } },
};

// One-character parameters (DT, SM) and label text: one state of two classes each.
enum Text : uint8_t { CharMore, CharLast, LabelByte, LabelEnd };
// Classes: a byte within the parameter, its last byte.
constexpr Cell kCharacter[1][2] = { { { CharMore, 0 }, { CharLast, 0 } } };
// Classes: a byte of the text, the label terminator.
constexpr Cell kLabel[1][2] = { { { LabelByte, 0 }, { LabelEnd, 0 } } };

// Packed polylines.
enum Packed : uint8_t {
    // PeShort is a first value complete in one byte; PeStart, PePush and PeFirst are the
    // beginning, middle and end of a longer one. PeSecond ends the second value of a pair.
    PeStart, PeShort, PeFlag, PeFlagReset, PeFraction, PeFractionEnd, PePush, PeFirst, PeSecond, PeEnd, PeBad, PeError
};
// Classes: continuing data, ending data (or colon), flag, fraction flag, other.
constexpr Cell kPacked[5][5] = {
    { { PeStart, 2 }, { PeShort, 3 }, { PeFlag, 1 }, { PeFraction, 4 }, { PeEnd, 0 } },
    { { PeStart, 2 }, { PeShort, 3 }, { PeFlag, 1 }, { PeFraction, 4 }, { PeEnd, 1 } },
    { { PePush, 2 }, { PeFirst, 3 }, { PeError, 1 }, { PeError, 1 }, { PeBad, 2 } },
    { { PePush, 3 }, { PeSecond, 1 }, { PeError, 1 }, { PeError, 1 }, { PeBad, 3 } },
    { { PePush, 4 }, { PeFractionEnd, 1 }, { PeFlagReset, 1 }, { PeError, 1 }, { PeBad, 4 } },
};

// Device control.
enum Device : uint8_t {
    EscPercent,
    DcPush,
    PercentEnd,
    EscLetter,
    EscDot,
    DcInstruction,
    DcSpecial,
    DcBad,
    DcEmptyField,
    DcField,
    DcEnd,
    DcEndNumber,
    DcParamBad,
    DcError
};
// States: 0 after ESC, 1 after ESC %, 2 after its sign, 3 its digits, 4 after ESC ., 5 an
// instruction's first parameter before any digit, 6 its digits, 7 a later parameter before any
// digit (after a semicolon), 8 its digits.
// Classes: per cent, digit, sign, letter, colon, other.
constexpr Cell kDevice[HPDecoder::kDeviceStates][HPDecoder::kDeviceClasses] = {
    { { EscPercent, 1 }, { DcError, 0 }, { DcError, 0 }, { EscLetter, 0 }, { DcError, 0 }, { EscDot, 4 } },
    { { DcError, 0 }, { DcPush, 3 }, { DcPush, 2 }, { PercentEnd, 0 }, { DcError, 0 }, { DcError, 0 } },
    { { DcError, 0 }, { DcPush, 3 }, { DcError, 0 }, { DcError, 0 }, { DcError, 0 }, { DcError, 0 } },
    { { DcError, 0 }, { DcPush, 3 }, { DcError, 0 }, { PercentEnd, 0 }, { DcError, 0 }, { DcError, 0 } },
    { { DcBad, 4 }, { DcBad, 4 }, { DcBad, 4 }, { DcInstruction, 4 }, { DcBad, 4 }, { DcSpecial, 4 } },
    { { DcParamBad, 5 }, { DcPush, 6 }, { DcParamBad, 5 }, { DcParamBad, 5 }, { DcEnd, 5 }, { DcEmptyField, 7 } },
    { { DcParamBad, 6 }, { DcPush, 6 }, { DcParamBad, 6 }, { DcParamBad, 6 }, { DcEndNumber, 6 }, { DcField, 7 } },
    { { DcParamBad, 7 }, { DcPush, 8 }, { DcParamBad, 7 }, { DcParamBad, 7 }, { DcEnd, 7 }, { DcEmptyField, 7 } },
    { { DcParamBad, 8 }, { DcPush, 8 }, { DcParamBad, 8 }, { DcParamBad, 8 }, { DcEndNumber, 8 }, { DcField, 7 } },
};

bool isLetter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
bool isDigit(uint8_t b) { return b >= '0' && b <= '9'; }
uint8_t upper(uint8_t b) { return (b >= 'a' && b <= 'z') ? uint8_t(b - 32) : b; }

// The result is a column of kNormal, so the numbering must follow the table. Control bytes, ESC
// and bytes above 127 fall into class 7 and are told apart in other().
int normalClass(uint8_t b)
{
    if (isLetter(b))
        return 0;
    if (isDigit(b))
        return 1;
    switch (b) {
    case ' ': case ',': return 2;
    case ';': return 3;
    case '+': case '-': return 4;
    case '.': return 5;
    case '"': return 6;
    default: return 7;
    }
}

int deviceClass(uint8_t b)
{
    if (b == '%')
        return 0;
    if (isDigit(b))
        return 1;
    if (b == '+' || b == '-')
        return 2;
    if (isLetter(b))
        return 3;
    // Semicolon, period, at sign and parentheses share class 5; the actions of that column look at
    // the byte itself.
    return b == ':' ? 4 : 5;
}

} // namespace

HPDecoder::HPDecoder(QzInputStream& input, HPTarget& target)
    : m_input(input)
    , m_target(target)
{
}

uint32_t HPDecoder::decode()
{
    uint32_t result = 0;
    m_errorNamed = false;
    // Runs until an action returns a non-zero result, which may be an error or another flag from
    // the target. A finished command with result 0 does not end the loop.
    while (result == 0) {
        uint8_t b = 0;
        // Running out of input leaves mode, state and token as they are, so a later call can go on
        // in the middle of a command.
        if (m_input.getByte(b) != 0)
            return 1;
        ++m_bytesSinceCommand;
        // Counted before run(), and only if the byte arrives in mode 1, so the mnemonic letter
        // that switches to mode 1 is not counted.
        if (m_mode == 1)
            ++m_charCount;
        result = run(b);
    }
    // An error number the target has already set is kept. Otherwise the first matching bit wins: a
    // result with both 0x20000 and 0x10000 gives 1, not 2.
    if (m_target.errorNumber() == 0) {
        int32_t n = 0;
        if (result & 0x20000)
            n = 1;
        else if (result & 0x10000)
            n = 2;
        else if (result & 0x40000)
            n = 3;
        else if (result & 0x800000)
            n = 5;
        else if (result & kFull)
            n = 7;
        if (n)
            m_target.setErrorNumber(n);
    }
    reportError(result);
    return result;
}

void HPDecoder::nameError(bool unknown)
{
    // The first naming holds until reportError() or the next decode() clears the flag. This lets a
    // handler record the failing command before it overwrites m_mnemonic with the next letter.
    if (m_errorNamed)
        return;
    m_errorNamed = true;
    const auto letter = [](uint8_t c) { return c >= 'A' && c <= 'Z'; };
    const uint8_t first = m_mnemonic[0], second = m_mnemonic[1];
    m_errorUnknown = false;
    m_errorName[0] = '\0';
    if (m_afterEscape) {
        // Four bytes copy the terminating zero along with the three letters.
        std::memcpy(m_errorName, "ESC", 4);
        m_errorUnknown = true;
    } else if (letter(first) && letter(second)) {
        m_errorName[0] = char(first), m_errorName[1] = char(second), m_errorName[2] = '\0';
        m_errorUnknown = unknown || hpgl::lookup(first, second) < 0;
    }
}

// The failed command is named beside the position the report gives.
void HPDecoder::reportError(uint32_t& result)
{
    if (!(result & kErrors))
        return;
    if (!m_errorNamed)
        nameError(false);
    m_errorNamed = false;
    Decoder::reportError(result);
}

uint32_t HPDecoder::run(uint8_t b)
{
    // Remembered because the handler may change m_mode. Comparing the two afterwards shows whether
    // the proposed state still belongs to the current mode.
    const int32_t ranMode = m_mode;
    uint32_t r = 0;
    int next = m_state;
    switch (m_mode) {
    case 0: {
        const Cell c = kNormal[(m_state >= 0 && m_state < kNormalStates) ? m_state : 0][normalClass(b)];
        next = c.next;
        r = normal(c.action, b);
        break;
    }
    case 1: {
        // One character: one byte for one-byte sets. For a two-byte set (flag 2) the count reaches 2
        // with the first byte of DT (its count starts at 1: the terminator is one byte) and with the
        // second byte of SM (its count starts at 0: the symbol is a byte pair); a control byte as
        // the first byte of SM ends the parameter.
        const bool last = m_target.twoByteFlag() == 0 || m_charCount == 2 || (m_charCount == 1 && b < 32);
        const Cell c = kCharacter[0][last ? 1 : 0];
        next = c.next;
        r = text(c.action, b);
        break;
    }
    case 2: {
        // The terminator is asked from the target for each byte, so it is compared here and not
        // fixed in the table. Everything else, semicolons and ESC included, is label text.
        const Cell c = kLabel[0][b == m_target.labelTerminator() ? 1 : 0];
        next = c.next;
        r = text(c.action, b);
        break;
    }
    case 3: {
        int cls = 4;
        // With 6 bits per byte, 63 to 126 continue a value and 191 to 254 end it; with 5 bits the
        // ranges are 63 to 94 and 95 to 126. The flags and the colon lie below 63, so they cannot
        // be taken for data.
        const bool eight = m_peBits == 6;
        if (b >= 63 && b <= (eight ? 126 : 94))
            cls = 0;
        else if ((eight ? (b >= 191 && b <= 254) : (b >= 95 && b <= 126)) || b == ':')
            cls = 1;
        else if (b == '7' || b == '<' || b == '=')
            cls = 2;
        else if (b == '>')
            cls = 3;
        // State 0 follows PE, 1 lies between values, 2 is inside the first value of a pair, 3
        // awaits or continues the second, and 4 reads the number of fraction bits.
        const Cell c = kPacked[(m_state >= 0 && m_state < 5) ? m_state : 0][cls];
        next = c.next;
        r = packed(c.action, b);
        break;
    }
    default: {
        const Cell c = kDevice[(m_state >= 0 && m_state < kDeviceStates) ? m_state : 0][deviceClass(b)];
        next = c.next;
        r = device(c.action, b);
        break;
    }
    }
    // m_keepState works for one byte only. An action that picks its own state without leaving the
    // mode must set it, or the table's next state would overwrite the choice. After a mode change
    // the handler's m_state stands anyway.
    if (m_keepState)
        m_keepState = 0;
    else if (m_mode == ranMode)
        m_state = next;
    return r;
}

uint32_t HPDecoder::lookup(ParameterList& list)
{
    const int16_t n = hpgl::lookup(m_mnemonic[0], m_mnemonic[1]);
    if (n < 0)
        return kSyntax;
    list.command = n;
    return 0;
}

uint32_t HPDecoder::dispatch(ParameterList& list)
{
    const uint32_t r = m_target.dispatch(list);
    resetCountUnlessError(r);
    return r;
}

uint32_t HPDecoder::lookupAndDispatch()
{
    uint32_t r = lookup(m_command);
    if (r == 0)
        r = dispatch(m_command);
    // Named at once, because callers such as Next store the following command's first letter in
    // m_mnemonic right after this returns.
    if (r & kErrors)
        nameError(false);
    return r;
}

void HPDecoder::setCommand(const char* mnemonic)
{
    m_command.command = hpgl::lookup(uint8_t(mnemonic[0]), uint8_t(mnemonic[1]));
}

uint32_t HPDecoder::dispatchMnemonic(const char* mnemonic, bool withParameters)
{
    // Without parameters a local empty list is sent, so the command and values collected in
    // m_command stay untouched.
    ParameterList empty;
    ParameterList& list = withParameters ? m_command : empty;
    list.command = hpgl::lookup(uint8_t(mnemonic[0]), uint8_t(mnemonic[1]));
    return dispatch(list);
}

uint32_t HPDecoder::appendNumber()
{
    // The token is not cleared here. Callers that stay within the same command clear it
    // themselves, or the next digits would be added to the old number.
    m_token.terminate();
    return m_command.addFloat(m_token.toFloat());
}

uint32_t HPDecoder::first(uint8_t b)
{
    // From here on errors are named by the mnemonic and no longer as ESC. The parameter list is
    // left for second() to clear.
    m_afterEscape = false;
    m_mnemonic[0] = upper(b);
    return 0;
}

// Recovers from an unknown pair by taking its second letter as the first of the next mnemonic. In
// "QPA" the pair QP is unknown, P is kept, and the A completes PA.
uint32_t HPDecoder::resync(uint8_t letter)
{
    m_keepState = 1;
    m_pageEndDone = 1;
    m_mode = 0;
    m_command.clear();
    m_mnemonic[0] = upper(letter);
    m_state = 1;
    return kSyntax;
}

uint32_t HPDecoder::fail()
{
    // Needed because the mode does not change: without it run() would store the table's state over
    // the 0 set below. In packed data this therefore restarts at the packed state 0.
    m_keepState = 1;
    m_pageEndDone = 1;
    m_state = 0;
    return kSyntax;
}

uint32_t HPDecoder::second(uint8_t b)
{
    m_mnemonic[1] = upper(b);
    m_command.clear();
    m_token.clear();
    // The error has to be named before resync() moves the second letter into the first place.
    if (lookup(m_command)) {
        nameError(true);
        return resync(b);
    }
    uint32_t r = 0;
    const char a = char(m_mnemonic[0]), c = char(m_mnemonic[1]);
    auto is = [&](const char* m) { return a == m[0] && c == m[1]; };
    if (is("RP")) {
        // m_pageEndDone is 0 while a page end is still owed to the target. After a PG that left it
        // at 0, RP sends no second PG and leaves the page end to the command after it.
        if (m_pageEndDone == 1) {
            // A replot first ends the page in hand.
            m_pageEndDone = m_target.pageBlank() ? 1 : 0;
            // The blank test above comes before this dispatch, so it sees the page as it was
            // before PG.
            r |= dispatchMnemonic("PG", false);
            setCommand("RP");
        }
    } else if (m_pageEndDone == 0) {
        m_pageEndDone = 1;
        // The page end owed since PG is delivered when the next mnemonic is complete, before that
        // command runs. An ESC delivers it too, in other().
        r |= m_target.pageEnd(m_bytesSinceCommand);
    }
    if (is("PE")) {
        m_mode = 3;
        m_state = 0;
        // Flags apply to the next coordinate pair only. Mode and pen start at 2, which equals
        // neither 0 nor 1, so the first pair always selects both explicitly.
        m_peAbsolutePending = m_pePenUpPending = 0;
        m_peMode = m_pePen = 2;
        m_peDivisor = 0;
        m_peBits = 6;
        // Kept so that peRestoreMode() can put back the plotting mode that was in force before PE.
        m_peRelativeBefore = m_target.relativePlotting() ? 1 : 0;
    } else if (is("PG")) {
        m_pageEndDone = m_target.pageBlank() ? 1 : 0;
    } else if (is("LB") || is("BL")) {
        m_mode = 2;
        m_state = 0;
    } else if (is("SM") || is("DT")) {
        // run() compares this count with 2 for two-byte sets, so the different starting values
        // decide how many bytes each command takes.
        m_charCount = is("DT") ? 1 : 0;
        m_mode = 1;
        m_state = 0;
    }
    return r;
}

uint32_t HPDecoder::other(uint8_t b)
{
    if (b == kEsc) {
        // An escape sequence may interrupt a command anywhere in normal mode. With its own token
        // and list, it leaves the parameters read so far intact: "PA10", ESC, ".O", "0;" still
        // gives PA the number 100.
        m_savedMode = m_mode;
        m_savedState = m_state;
        m_savedMnemonic[0] = m_mnemonic[0], m_savedMnemonic[1] = m_mnemonic[1];
        m_mode = 4;
        m_state = 0;
        m_deviceCommand.clear();
        m_mnemonic[0] = 'X';
        m_afterEscape = true;
        if (m_pageEndDone == 0) {
            m_pageEndDone = 1;
            return m_target.pageEnd(m_bytesSinceCommand);
        }
        return 0;
    }
    // Control bytes, line ends among them, are ignored in every normal state: the table keeps the
    // state for this class, even between the digits of a number.
    if (b < 32 || b == 127)
        return 0;
    m_state = m_mode = 0;
    m_keepState = 1;
    m_pageEndDone = 1;
    return kSyntax;
}

uint32_t HPDecoder::normal(int action, uint8_t b)
{
    switch (action) {
    case First: return first(b);
    case Second: return second(b);
    case Next: {
        const uint32_t r = lookupAndDispatch();
        // The letter just read already belongs to the next command, so the count restarts at 1 and
        // not 0.
        if (!(r & kErrors))
            m_bytesSinceCommand = 1;
        return r | first(b);
    }
    case Number:
        m_token.clear();
        return m_token.push(char(b)) ? kFull : 0;
    case End: return lookupAndDispatch();
    case Quote: m_token.clear(); return 0;
    case Push: return m_token.push(char(b)) ? kFull : 0;
    case NumberNext: {
        // The pending number must join the list before the dispatch, and the dispatch must come
        // before first() replaces the mnemonic's first letter.
        uint32_t r = appendNumber();
        r |= lookupAndDispatch();
        if (!(r & kErrors))
            m_bytesSinceCommand = 1;
        return r | first(b);
    }
    case NumberEnd: return appendNumber() | lookupAndDispatch();
    case NumberDone: {
        const uint32_t r = appendNumber();
        m_token.clear();
        return r;
    }
    case NumberSign: {
        const uint32_t r = appendNumber();
        m_token.clear();
        // The sign that ended the previous number opens the new token, so its minus is not lost.
        m_token.push(char(b));
        return r;
    }
    case String: return m_command.addString(m_token);
    case Lost:
        // A letter after a sign or a lone point: the command is dropped, the letter begins the next.
        nameError(false);
        // Row 4 or 6 already proposes state 1, but the flag makes the state set here hold whatever
        // the table says.
        m_keepState = 1;
        m_pageEndDone = 1;
        m_mode = 0;
        m_mnemonic[0] = upper(b);
        m_state = 1;
        return kSyntax;
    case SignSeparator:
        // Space and comma share a class but differ here. "- 5" still reads as -5, because the
        // token keeps its sign; a comma after a lone sign or point is a syntax error.
        if (b == ',') {
            m_keepState = 1;
            m_state = 0;
            m_pageEndDone = 1;
            return kSyntax;
        }
        return 0;
    case Skip: return 0;
    case Error: return fail();
    default: return other(b);
    }
}

uint32_t HPDecoder::text(int action, uint8_t b)
{
    switch (action) {
    case CharMore:
        return m_command.addChar(char(b));
    case CharLast: {
        if (m_charCount == 1 && b < 32)
            m_charCount = 0;
        const uint32_t r = m_command.addChar(char(b));
        m_mode = 0;
        // The same state as after a quoted string: a separator, a semicolon or the next mnemonic
        // may follow, but no digit.
        m_state = 7;
        return r;
    }
    case LabelByte:
        return m_token.push(char(b)) ? kFull : 0;
    default: { // LabelEnd
        // In terminator mode 0 the terminator itself becomes part of the label text; otherwise it
        // only ends the label.
        if (m_target.terminatorMode() == 0)
            m_token.push(char(b));
        uint32_t r = m_command.addString(m_token);
        // The terminator completes the command, so the label is dispatched without waiting for a
        // semicolon or another mnemonic.
        r |= lookupAndDispatch();
        m_state = m_mode = 0;
        return r;
    }
    }
}

// Strips the range offset and leaves the digit, 0 to 63 or 0 to 31. For six bits the sum wraps at
// 256: 195 + 65 = 260 becomes 4. A colon is no digit, so callers test for it first.
uint8_t HPDecoder::peContribution(uint8_t b) const
{
    if (b >= 63 && b <= (m_peBits == 6 ? 126 : 94))
        return uint8_t(b - 63);
    return m_peBits == 6 ? uint8_t(b + 65) : uint8_t(b - 95);
}

float HPDecoder::peValue() const
{
    // Most significant digit last; summed in double precision so long runs never overflow.
    double a = 0;
    for (int i = m_token.length() - 1; i >= 0; --i)
        a = a * double(1 << m_peBits) + double(uint8_t(m_token.text()[i]));
    // Bit 0 of the first digit is the sign and the remaining bits are the magnitude. The six-bit
    // digits 5, 1 make 1 * 64 + 5 = 69, which is odd, so the value is -34; a divisor of 4 turns it
    // into -8.5.
    const bool odd = m_token.length() > 0 && (uint8_t(m_token.text()[0]) & 1);
    double v = odd ? -((a - 1) / 2) : a / 2;
    if (m_peDivisor)
        v /= m_peDivisor;
    return float(v);
}

uint32_t HPDecoder::pePending()
{
    // With no values collected nothing is sent, since a bare command would still reach the target.
    // The list is not cleared here; callers do that afterwards.
    if (m_command.count() == 0)
        return 0;
    return dispatch(m_command);
}

uint32_t HPDecoder::peRestoreMode()
{
    // Sends a command only if the last pair's mode differs from the one before PE. With m_peMode
    // still 2, no pair was read and neither test matches.
    if (m_peRelativeBefore == 1 && m_peMode == 1)
        return dispatchMnemonic("PR", false);
    if (m_peRelativeBefore == 0 && m_peMode == 0)
        return dispatchMnemonic("PA", false);
    return 0;
}

uint32_t HPDecoder::peBegin(uint8_t contribution)
{
    const int32_t wantMode = m_peAbsolutePending ? 1 : 0, wantPen = m_pePenUpPending ? 1 : 0;
    uint32_t r = 0;
    if (m_peMode != wantMode || m_pePen != wantPen) {
        // Pairs gathered under the old mode and pen must go out before the command changes. While
        // both stay the same, pairs pile up in one list.
        r |= pePending();
        m_command.clear();
        if (m_pePen != wantPen) {
            m_pePen = wantPen;
            setCommand(wantPen ? "PU" : "PD");
            if (m_peMode != wantMode) {
                // When both change, the pen command goes out alone and the coordinates follow
                // under PA or PR. When only the pen changes, PU or PD carries the coordinates
                // itself.
                r |= dispatch(m_command);
                m_command.clear();
                setCommand(wantMode ? "PA" : "PR");
                m_peMode = wantMode;
            }
        } else {
            setCommand(wantMode ? "PA" : "PR");
            m_peMode = wantMode;
        }
    }
    m_peAbsolutePending = m_pePenUpPending = 0;
    m_token.clear();
    m_token.push(char(contribution));
    return r;
}

// A colon in the middle of a value ends packed mode with a syntax error. The complete values
// already collected are still drawn, and the plotting mode is restored before normal parsing
// resumes.
uint32_t HPDecoder::peEndWithColon()
{
    uint32_t r = pePending();
    m_command.clear();
    r |= peRestoreMode();
    m_keepState = 1;
    m_pageEndDone = 1;
    m_mode = m_state = 0;
    return r | kSyntax;
}

uint32_t HPDecoder::packed(int action, uint8_t b)
{
    switch (action) {
    case PeStart: return peBegin(peContribution(b));
    case PeShort:
        // The table moves on to state 3, so the pen number ends in PeSecond, where the SP command
        // makes it go out at once.
        if (b == ':') {
            // Pen select: the pen number follows as one value.
            const uint32_t r = pePending();
            m_command.clear();
            setCommand("SP");
            m_token.clear();
            return r;
        } else {
            const uint32_t r = peBegin(peContribution(b));
            const uint32_t a = m_command.addFloat(peValue());
            m_token.clear();
            return r | a;
        }
    case PeFlag:
    case PeFlagReset:
        // A flag where the number of fraction bits was expected cancels the scaling and is then
        // handled as usual.
        if (action == PeFlagReset)
            m_peDivisor = 0;
        // The change to five bits takes effect at the next byte, while the pen and absolute flags
        // wait for the next peBegin().
        if (b == '7')
            m_peBits = 5;
        else if (b == '<')
            m_pePenUpPending = 1;
        else
            m_peAbsolutePending = 1;
        return 0;
    case PeFraction: {
        const uint32_t r = pePending();
        m_command.clear();
        m_token.clear();
        return r;
    }
    case PeFractionEnd: {
        if (b == ':')
            return peEndWithColon();
        // The number of fraction bits, read without a divisor.
        m_token.push(char(peContribution(b)));
        // A divisor left from an earlier fraction flag would scale the bit count itself, so it is
        // dropped before the value is computed.
        m_peDivisor = 0;
        const double v = peValue();
        m_token.clear();
        // The limits keep the conversion to an integer within range, where a larger value would be
        // undefined.
        const int64_t n = std::isfinite(v) ? int64_t(std::trunc(std::fmax(std::fmin(v, 1e9), -1e9))) : 0;
        // Byte 195 holds digit 4, so two fraction bits, and the divisor becomes 1 << 2 = 4. The
        // double remainder keeps the shift within 0 to 31 even for negative counts. A result of 0,
        // for no bits or a shift of 16 and more, means no division.
        m_peDivisor = (n & 0xFFFF) == 0 ? 0 : uint16_t((1u << ((n % 32 + 32) % 32)) & 0xFFFF);
        return 0;
    }
    case PePush:
        return m_token.push(char(peContribution(b))) ? kFull : 0;
    case PeFirst:
    case PeSecond: {
        if (b == ':')
            return peEndWithColon();
        uint32_t r = m_token.push(char(peContribution(b))) ? kFull : 0;
        r |= m_command.addFloat(peValue());
        m_token.clear();
        if (action == PeSecond) {
            const int16_t sp = hpgl::lookup('S', 'P');
            // Checked only after a second value, so a long polyline is cut between pairs and no x
            // is parted from its y.
            if (size_t(m_command.count()) > kMaxPeValues || m_command.command == sp) {
                r |= dispatch(m_command);
                m_command.clear();
                setCommand(m_pePen == 1 ? "PU" : "PD");
            }
        }
        return r;
    }
    case PeEnd: {
        // Spaces and control bytes between values are skipped, and the table keeps the state.
        if (b <= 32 && b != ';')
            return 0;
        uint32_t r = 0;
        bool dispatched = false;
        if (b == ';') {
            // Remembered before the list is cleared, for the test below.
            dispatched = m_command.count() > 0;
            r |= pePending();
        } else {
            r |= kSyntax;
            m_keepState = 1;
            m_pageEndDone = 1;
        }
        m_command.clear();
        // A plain "PE;" that sent nothing skips the restore. Any other ending passes through it,
        // though peRestoreMode() may still find nothing to change.
        if (b != ';' || m_state != 0 || dispatched)
            r |= peRestoreMode();
        m_mode = 0;
        m_state = 0;
        return r;
    }
    case PeBad: {
        // Line breaks and spaces may also fall inside a value; the digits on both sides are
        // joined.
        if (b <= 32)
            return 0;
        // Values not yet dispatched are discarded, unlike with a colon. The mode stays 3, so the
        // bytes that follow are still read as packed data.
        m_command.clear();
        uint32_t r = peRestoreMode();
        m_keepState = 1;
        m_pageEndDone = 1;
        m_state = 0;
        return r | kSyntax;
    }
    default: return fail();
    }
}

uint32_t HPDecoder::resume(uint32_t result)
{
    resetCountUnlessError(result);
    // The mnemonic is restored along with state and mode because the interrupted command is looked
    // up only when it ends.
    m_state = m_savedState;
    m_mode = m_savedMode;
    m_mnemonic[0] = m_savedMnemonic[0], m_mnemonic[1] = m_savedMnemonic[1];
    // After an error the flag stays set, so that reportError() still names the sequence as ESC.
    if (!(result & kErrors))
        m_afterEscape = false;
    return result;
}

uint32_t HPDecoder::deviceLookupAndDispatch(int32_t errorWhenMissing)
{
    const int16_t n = hpgl::lookup(m_mnemonic[0], m_mnemonic[1]);
    if (n < 0) {
        // Callers that have already reported an error pass 0, so a missing instruction does not
        // replace it.
        if (errorWhenMissing)
            m_target.setDeviceControlError(errorWhenMissing);
        return 0;
    }
    m_deviceCommand.command = n;
    return dispatch(m_deviceCommand);
}

uint32_t HPDecoder::device(int action, uint8_t b)
{
    auto pendingNumber = [&] {
        m_deviceToken.terminate();
        const uint32_t r = m_deviceCommand.addInt(m_deviceToken.toInt());
        m_deviceToken.clear();
        return r;
    };
    switch (action) {
    case EscPercent:
        m_mnemonic[0] = 'X';
        m_deviceToken.clear();
        return 0;
    case DcPush: return m_deviceToken.push(char(b)) ? kFull : 0;
    case PercentEnd: {
        // The number precedes the letter that names the command, so it joins the list before the
        // lookup. The key is X and that letter.
        uint32_t r = pendingNumber();
        m_mnemonic[1] = upper(b);
        const int16_t n = hpgl::lookup(m_mnemonic[0], m_mnemonic[1]);
        if (n < 0) {
            m_state = m_mode = 0;
            m_keepState = 1;
            m_pageEndDone = 1;
            return r | kSyntax;
        }
        m_deviceCommand.command = n;
        r |= dispatch(m_deviceCommand);
        if (upper(b) == 'A') {
            m_state = m_mode = 0;
            return r;
        }
        return resume(r);
    }
    case EscLetter: {
        m_mnemonic[1] = b;
        uint32_t r = 0;
        const int16_t n = hpgl::lookup(m_mnemonic[0], m_mnemonic[1]);
        // An unknown letter after ESC is skipped without an error, and the interrupted command
        // continues.
        if (n >= 0) {
            m_command.command = n;
            r = dispatch(m_command);
        }
        return resume(r);
    }
    case EscDot:
        if (b == '.') {
            m_mnemonic[0] = '.';
            return 0;
        }
        m_keepState = 1;
        m_state = 0;
        m_pageEndDone = 1;
        return kSyntax;
    case DcInstruction: {
        const uint8_t letter = upper(b);
        if (letter == 'Y' || letter == 'Z')
            return resume(0);
        m_mnemonic[1] = letter;
        switch (letter) {
        // These letters take parameters up to a colon, so dispatch waits. The state is set by hand
        // because the table proposes 4. Other listed letters are dispatched at once.
        case 'H': case 'I': case 'M': case 'N': case 'P': case 'Q': case 'S': case 'T':
            m_deviceToken.clear();
            m_keepState = 1;
            m_state = 5;
            return 0;
        default: break;
        }
        const int16_t n = hpgl::lookup('.', letter);
        if (n < 0) {
            m_state = m_mode = 0;
            m_target.setDeviceControlError(11);
            return 0;
        }
        m_deviceCommand.command = n;
        return resume(dispatch(m_deviceCommand));
    }
    case DcSpecial:
        if (b == '(' || b == ')')
            return resume(0);
        if (b == '@') {
            m_mnemonic[1] = '@';
            m_deviceToken.clear();
            m_keepState = 1;
            m_state = 5;
            return 0;
        }
        m_state = m_mode = 0;
        m_target.setDeviceControlError(11);
        return 0;
    case DcBad:
        m_keepState = 1;
        m_state = 0;
        m_target.setDeviceControlError(11);
        return 0;
    case DcEmptyField:
    case DcField:
        // An empty field holds its place with a default. ESC ".I81;;17:" collects 81, a default
        // and 17, and the colon dispatches.
        if (b == ';')
            return action == DcField ? pendingNumber() : m_deviceCommand.addDefault();
        // A byte other than a semicolon ends the instruction with error 12. It is still dispatched
        // with the fields completed so far; digits of an unfinished field are left out.
        m_target.setDeviceControlError(12);
        return resume(deviceLookupAndDispatch(0));
    case DcEnd:
        // Reached with no digits pending, so a colon straight after the letter or a semicolon adds
        // no further parameter.
        return resume(deviceLookupAndDispatch(12));
    case DcEndNumber: {
        const uint32_t r = pendingNumber();
        return resume(r | deviceLookupAndDispatch(12));
    }
    case DcParamBad:
        m_target.setDeviceControlError(12);
        return resume(deviceLookupAndDispatch(0));
    default:
        m_keepState = 1;
        m_pageEndDone = 1;
        m_state = 0;
        return kSyntax;
    }
}

uint32_t HPDecoder::finish()
{
    uint32_t r = 0;
    if (m_mode == 2) {
        // A label the data ends inside is drawn as far as it came (its text is no number).
        r |= m_command.addString(m_token);
        r |= lookupAndDispatch();
    } else if (m_mode != 0 || (m_state != 0 && m_state != 1)) {
        // The end of the data acts as a terminator: "PA10,20" without a semicolon is still
        // dispatched with both numbers. A lone first letter is dropped.
        if (m_token.length())
            r |= appendNumber();
        r |= lookupAndDispatch();
    }
    // Everything that steers parsing returns to its starting value, so the next data begins
    // between commands with six-bit packing and no page end owed.
    m_state = m_mode = m_keepState = 0;
    m_peBits = 6;
    m_peDivisor = 0;
    m_bytesSinceCommand = 0;
    m_charCount = 0;
    m_pageEndDone = 1;
    m_token.clear();
    m_command.clear();
    return r;
}

uint32_t HPDecoder::restart()
{
    // Drops a page end still owed. Token and list may keep old contents, since second() clears
    // both before a new command collects parameters.
    m_pageEndDone = 1;
    m_state = m_mode = m_keepState = 0;
    return 0;
}
