#include "frontends/hp2/HP2Decoder.h"

#include "frontend/QuorbAutomate.h"
#include "frontends/hp2/HP2Commands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

enum Action : uint8_t {
    aStore,
    aError,
    aIgnore,
    aEscape,
    aOther,
    aComplete,
    aExecute,
    aExecuteNext,
    aStartNumber,
    aAppend,
    aEndNumber,
    aEndExecuteNext,
    aEndExecute,
    aEndSigned,
    aErrorRestart,
    aBlankOnly,
    aOpenString,
    aCloseString,
};

struct Cell {
    Action action;
    uint8_t next;
};

// state x class: letter, digit, separator, ';', sign, point, quote, escape, other.
constexpr Cell kCommandTable[9][9] = {
    { { aStore, 1 }, { aError, 0 }, { aIgnore, 0 }, { aIgnore, 0 }, { aError, 0 }, { aError, 0 }, { aError, 0 },
        { aEscape, 1 }, { aOther, 0 } },
    { { aComplete, 2 }, { aError, 0 }, { aIgnore, 1 }, { aError, 0 }, { aError, 0 }, { aError, 0 }, { aError, 0 },
        { aComplete, 0 }, { aOther, 1 } },
    { { aExecuteNext, 1 }, { aStartNumber, 3 }, { aIgnore, 2 }, { aExecute, 0 }, { aStartNumber, 4 },
        { aStartNumber, 6 }, { aOpenString, 8 }, { aExecuteNext, 1 }, { aOther, 2 } },
    { { aEndExecuteNext, 1 }, { aAppend, 3 }, { aEndNumber, 2 }, { aEndExecute, 0 }, { aEndSigned, 4 },
        { aAppend, 5 }, { aError, 0 }, { aEndExecuteNext, 1 }, { aOther, 3 } },
    { { aErrorRestart, 0 }, { aAppend, 3 }, { aBlankOnly, 4 }, { aError, 0 }, { aError, 0 }, { aAppend, 6 },
        { aError, 0 }, { aErrorRestart, 0 }, { aOther, 4 } },
    { { aEndExecuteNext, 1 }, { aAppend, 5 }, { aEndNumber, 2 }, { aEndExecute, 0 }, { aEndSigned, 4 },
        { aError, 0 }, { aError, 0 }, { aEndExecuteNext, 1 }, { aOther, 5 } },
    { { aErrorRestart, 0 }, { aAppend, 5 }, { aBlankOnly, 6 }, { aError, 0 }, { aError, 0 }, { aError, 0 },
        { aError, 0 }, { aErrorRestart, 0 }, { aOther, 6 } },
    { { aExecuteNext, 1 }, { aError, 0 }, { aIgnore, 2 }, { aExecute, 0 }, { aError, 0 }, { aError, 0 },
        { aError, 0 }, { aExecuteNext, 1 }, { aOther, 7 } },
    { { aAppend, 8 }, { aAppend, 8 }, { aAppend, 8 }, { aAppend, 8 }, { aAppend, 8 }, { aAppend, 8 },
        { aCloseString, 7 }, { aAppend, 8 }, { aAppend, 8 } },
};

uint8_t upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

constexpr uint32_t kO5W = (uint32_t('*') << 24) | (uint32_t('o') << 16) | (uint32_t('5') << 8) | uint32_t('W');

} // namespace

HP2Decoder::HP2Decoder(HP2Target& target, QzInputStream& source)
    : m_target(target)
    , m_source(source)
{
}

namespace {

// The byte classes of the command table, looked up: the bytes of a command alternate between
// letters, digits and separators, and a chain of tests per byte mispredicts.
constexpr int classOf(uint8_t b)
{
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
        return 0;
    if (b >= '0' && b <= '9')
        return 1;
    switch (b) {
    case ' ':
    case ',':
        return 2;
    case ';':
        return 3;
    case '+':
    case '-':
        return 4;
    case '.':
        return 5;
    case '"':
        return 6;
    case 27:
        return 7;
    default:
        return 8;
    }
}

constexpr std::array<uint8_t, 256> kClasses = [] {
    std::array<uint8_t, 256> t {};
    for (int b = 0; b < 256; ++b)
        t[size_t(b)] = uint8_t(classOf(uint8_t(b)));
    return t;
}();

} // namespace

int HP2Decoder::classify(uint8_t b) { return kClasses[b]; }

inline int HP2Decoder::classifyEncoded(uint8_t b) const
{
    const int continuationEnd = m_digitBits == 6 ? 126 : 94;
    if (b >= 63 && b <= continuationEnd)
        return 0;
    if (m_digitBits == 6 ? (b >= 191 && b <= 254) : (b >= 95 && b <= 126))
        return 1;
    if (b == ':' || b == '>')
        return 2;
    const uint8_t low = static_cast<uint8_t>(b & 0x7F);
    if (low == '7' || low == '9' || low == '<' || low == '=')
        return 3;
    return 4;
}

void HP2Decoder::replayByte(uint8_t& byte)
{
    m_fromReplay = true;
    byte = m_replay[m_replayPos++];
    if (m_replayPos == m_replayLength)
        m_replayed = m_replayLength, m_replayPos = m_replayLength = 0;
    m_sinceReplay = 0;
}

uint32_t HP2Decoder::errorBytes(uint32_t bytes)
{
    // The kernel steps its input back over all but the first byte of a failed construct, so that
    // it is read again from its second byte. Those of its bytes that the replay served are not
    // in the input ahead of the replay's end: the replay steps back over them, and the kernel
    // hears only of the bytes read from the input after it.
    if (bytes <= m_sinceReplay + 1)
        return bytes;
    const bool replaying = m_replayLength > 0;
    const int served = replaying ? m_replayPos : m_replayed;
    const int back = static_cast<int>(std::min<uint32_t>(bytes - 1 - m_sinceReplay, static_cast<uint32_t>(served)));
    if (!replaying)
        m_replayLength = m_replayPos = m_replayed;
    m_replayPos -= back;
    return m_sinceReplay + 1;
}

uint32_t HP2Decoder::decode()
{
    uint32_t status = 0;
    m_errorNamed = false;
    while (status == 0) {
        // The section's start, and after a universal exit the PJL lines of the next job.
        if (m_mode == kPrologue) {
            status = prologue();
            if (status == kMoreInput)
                return status;
            continue;
        }
        uint8_t byte = 0;
        if (m_mode == kEncoded && m_skipToSemicolon) {
            status = abortCommand(m_lastSkippedByte);
            continue;
        }
        if (!nextByte(byte))
            return kMoreInput;
        ++m_bytesSinceCommand;
        ++m_commandBytes;
        m_lastByte = byte;
        if (byte > ' ')
            m_lastMark = byte;
        m_rereading = !m_fromReplay && m_rereadLeft > 0;
        if (m_rereading)
            --m_rereadLeft;
        // The digits after a number's first: appended, the state kept (most bytes of a page).
        if (m_mode == kCommands && (m_state == 3 || m_state == 5) && !m_keepState && kClasses[byte] == 1) {
            status = m_token.push(static_cast<char>(byte));
            // The rest of the run read straight from the input, its bookkeeping done once at its
            // end: only while the replay is served out and no byte is read again after a step back
            // (those count each byte themselves).
            if (status != 0 || m_replayPos < m_replayLength || m_rereadLeft != 0)
                continue;
            if (!digitRun(byte, status))
                return kMoreInput;
            if (status == 0)
                status = command(byte);
            continue;
        }
        switch (m_mode) {
        case kCommands:
            status = command(byte);
            // While the replay is served out and no byte is read again, the commands' bytes are
            // read here, a number's digits after its first (or after its point) in one run.
            while (status == 0 && m_mode == kCommands && m_replayPos >= m_replayLength && m_rereadLeft == 0) {
                if (m_state == 3 || m_state == 5) {
                    if (!digitRun(byte, status))
                        return kMoreInput;
                    if (status != 0)
                        break;
                    // A separator after the digits ends the number, as the command table has it.
                    if (kClasses[byte] == 2) {
                        status = endNumber();
                        m_state = (status & kErrors) ? 0 : 2;
                        continue;
                    }
                } else {
                    m_fromReplay = false;
                    if (m_source.nextByte(byte) != 0)
                        return kMoreInput;
                    if (m_sinceReplay < 0xFFFFFFFFu)
                        ++m_sinceReplay;
                    ++m_bytesSinceCommand;
                    ++m_commandBytes;
                    m_lastByte = byte;
                    if (byte > ' ')
                        m_lastMark = byte;
                    m_rereading = false;
                    // A digit after the mnemonic or a separator starts a number.
                    if (m_state == 2 && kClasses[byte] == 1) {
                        m_token.clear();
                        m_token.push(static_cast<char>(byte));
                        m_state = 3;
                        continue;
                    }
                }
                status = command(byte);
            }
            break;
        case kSymbol:
            status = symbol(byte);
            break;
        case kLabel:
            status = label(byte);
            break;
        case kEncoded:
            status = encoded(byte);
            break;
        case kDeviceControl:
            status = deviceControl(byte);
            break;
        default:
            status = escapeByte(byte);
            break;
        }
    }
    if (status & (kSyntax | kMissing | kRange | kFull))
        m_target.noteError(status);
    if (status & kErrors) {
        if (!m_errorNamed)
            nameError(m_firstLetter, m_secondLetter, false);
        m_errorNamed = false;
        m_afterError = true;
        m_lastErrorConstruct = m_bytesSinceCommand;
        m_lastErrorBytes = errorBytes(m_bytesSinceCommand);
        m_bytesSinceCommand = 0;
        status |= 0x100;
    }
    return status;
}

bool HP2Decoder::digitRun(uint8_t& byte, uint32_t& status)
{
    // Every byte read here comes from the input: none is served by the replay or read again.
    m_fromReplay = false;
    m_rereading = false;
    uint32_t taken = 0;
    uint8_t last = byte;
    uint8_t mark = m_lastMark;
    bool more = true;
    for (;;) {
        uint8_t b = 0;
        if (m_source.nextByte(b) != 0) {
            more = false;
            break;
        }
        ++taken;
        last = b;
        if (kClasses[b] != 1)
            break;
        mark = b;
        status = m_token.push(static_cast<char>(b));
        if (status != 0)
            break;
    }
    // The bookkeeping of the run's bytes, the byte that ended it among them, as the general path
    // does it byte by byte.
    m_bytesSinceCommand += taken;
    m_commandBytes += taken;
    m_sinceReplay = m_sinceReplay > 0xFFFFFFFFu - taken ? 0xFFFFFFFFu : m_sinceReplay + taken;
    if (taken > 0) {
        m_lastByte = last;
        m_lastMark = last > ' ' ? last : mark;
    }
    byte = last;
    return more;
}

void HP2Decoder::nameError(uint8_t first, uint8_t second, bool unknown)
{
    m_errorNamed = true;
    m_errorUnknown = unknown;
    const auto letter = [](uint8_t c) { return c >= 'A' && c <= 'Z'; };
    if (first == 27)
        std::snprintf(m_errorName, sizeof m_errorName, "ESC");
    else if (letter(first) && letter(second))
        std::snprintf(m_errorName, sizeof m_errorName, "%c%c", first, second);
    else
        m_errorName[0] = '\0';
}

uint32_t HP2Decoder::command(uint8_t byte)
{
    if (byte == '.' && m_state == 1 && m_firstLetter == 27) {
        m_mode = kDeviceControl;
        m_deviceLetter = 0;
        return 0;
    }
    const int cls = classify(byte);
    const Cell cell = kCommandTable[m_state][cls];
    uint32_t status = 0;
    // The actions of a number's first digit and of its end by a separator (most bytes that are
    // no digit run) taken here.
    switch (cell.action) {
    case aStartNumber:
        m_token.clear();
        status = m_token.push(static_cast<char>(byte));
        break;
    case aEndNumber:
        status = endNumber();
        break;
    default:
        status = runAction(cell.action, byte, cls);
        break;
    }
    if (m_keepState || m_mode != kCommands)
        m_keepState = false;
    else
        m_state = cell.next;
    if (status & kErrors)
        m_state = 0;
    return status;
}

uint32_t HP2Decoder::runAction(int action, uint8_t byte, int cls)
{
    uint32_t status = 0;
    switch (action) {
    case aStore:
        m_firstLetter = upper(byte);
        m_secondLetter = 0; // a construct that fails before its second letter has no name
        m_commandBytes = 1;
        m_afterError = false;
        return 0;
    case aError:
        return abortCommand(byte);
    case aIgnore:
        // A separator between a failed construct and the next command belongs to neither: the
        // next one's bytes start after it.
        if (m_state == 0 && m_afterError)
            m_bytesSinceCommand = 0;
        return 0;
    case aEscape:
        m_firstLetter = 27;
        if (!m_pageMarkDone) {
            restart();
            m_keepState = true;
            m_pageMarkDone = true;
            return m_target.pageBoundary(m_bytesSinceCommand);
        }
        return 0;
    case aOther:
        if (m_firstLetter != 27) {
            if (byte < 32 || byte == 127)
                return 0;
            return abortCommand(byte);
        }
        if (byte == '%' || byte == '&' || byte == '(' || byte == ')' || byte == '*') {
            m_mode = kEscape;
            m_esc = kAfterEscape;
            return escapeByte(byte);
        }
        return 0;
    case aComplete:
        return completeMnemonic(byte);
    case aExecute:
        status = executeCurrent();
        resetCountUnlessError(status);
        return status;
    case aExecuteNext:
        status = executeCurrent();
        resetCountUnlessError(status);
        if ((status & kErrors) == 0)
            m_bytesSinceCommand = 1;
        m_firstLetter = upper(byte);
        m_commandBytes = 1;
        return status;
    case aStartNumber:
        m_token.clear();
        return m_token.push(static_cast<char>(byte));
    case aAppend:
        return m_token.push(static_cast<char>(byte));
    case aEndNumber:
        return endNumber();
    case aEndExecuteNext:
        status = endNumber();
        return status ? status : runAction(aExecuteNext, byte, cls);
    case aEndExecute:
        status = endNumber();
        return status ? status : runAction(aExecute, byte, cls);
    case aEndSigned:
        status = endNumber();
        return status ? status : m_token.push(static_cast<char>(byte));
    case aErrorRestart:
        status = abortCommand(byte);
        if (cls == 0)
            m_firstLetter = upper(byte);
        else if (cls == 7)
            m_firstLetter = 27;
        return status;
    case aBlankOnly:
        return byte == ' ' ? 0 : abortCommand(byte);
    case aOpenString: {
        const bool allowed = (m_firstLetter == 'B' && m_secondLetter == 'P' && (m_parameters.count() & 1))
            || (m_firstLetter == 'M' && m_secondLetter == 'G') || (m_firstLetter == 'C' && m_secondLetter == 'O');
        if (!allowed)
            return abortCommand(byte);
        m_token.clear();
        return 0;
    }
    case aCloseString:
        status = m_parameters.addString(m_token);
        m_token.clear();
        return status;
    default:
        return 0;
    }
}

namespace {

// The value of 1 to 7 decimal digits at `at` (read as eight bytes: the token's room lies beyond
// them), false when a byte among them is no digit. The digits are moved to the top of a word
// with '0's below them, checked and combined in pairs, fours and eights at once.
bool wholeDigits(const char* at, uint32_t count, uint32_t& whole)
{
    static_assert(TokenBuffer::capacity >= 9);
    uint64_t w = 0;
    std::memcpy(&w, at, sizeof w);
    w <<= 8 * (8 - count);
    w |= 0x3030303030303030ull >> (8 * count);
    constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull, kZeros = 0x3030303030303030ull;
    if ((w & kHigh) != kZeros || ((w + 0x0606060606060606ull) & kHigh) != kZeros)
        return false;
    w = ((w & 0x0F0F0F0F0F0F0F0Full) * 2561) >> 8;
    w = ((w & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
    whole = uint32_t(((w & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32);
    return true;
}

} // namespace

uint32_t HP2Decoder::endNumber()
{
    // A whole number of up to seven digits (most parameters of a drawing) is exact in a float:
    // counted here, the value the token's own conversion gives.
    const char* text = m_token.text();
    const uint16_t length = m_token.length();
    const bool sign = length > 0 && (text[0] == '-' || text[0] == '+');
    const uint32_t digits = uint32_t(length) - (sign ? 1u : 0u);
    float value = 0;
    uint32_t whole = 0;
    if (digits >= 1 && digits <= 7 && wholeDigits(text + (sign ? 1 : 0), digits, whole))
        value = text[0] == '-' ? -float(whole) : float(whole);
    else
        value = m_token.toFloat();
    const uint32_t status = m_parameters.addFloatQuick(value);
    m_token.clear();
    return status;
}

uint32_t HP2Decoder::lookupCommand()
{
    const int slot = hp2::lookup(m_firstLetter, m_secondLetter);
    if (slot < 0)
        return kSyntax;
    m_parameters.command = static_cast<int16_t>(slot);
    return 0;
}

uint32_t HP2Decoder::executeCurrent()
{
    uint32_t status = lookupCommand();
    if (status) {
        nameError(m_firstLetter, m_secondLetter, true);
        return status;
    }
    status = m_target.execute(m_parameters);
    if ((status & kErrors) && !m_errorNamed)
        nameError(m_firstLetter, m_secondLetter, false);
    return status;
}

uint32_t HP2Decoder::executeSlot(int slot)
{
    m_parameters.command = static_cast<int16_t>(slot);
    const uint32_t status = m_target.execute(m_parameters);
    if ((status & kErrors) && !m_errorNamed) {
        const char* name = hp2::mnemonicAt(slot);
        nameError(uint8_t(name[0]), uint8_t(name[1]), false);
    }
    return status;
}

uint32_t HP2Decoder::completeMnemonic(uint8_t byte)
{
    m_secondLetter = upper(byte);
    m_parameters.clear();
    m_token.clear();
    if (m_firstLetter == 27 && byte == 'E') {
        const uint32_t status = m_target.resetByEscapeE();
        resetCountUnlessError(status);
        m_mode = kEscape;
        m_esc = kIdle;
        return status;
    }
    uint32_t status = lookupCommand();
    if (status) {
        nameError(m_firstLetter, m_secondLetter, true);
        status = abortCommand(byte);
        m_firstLetter = m_secondLetter;
        return status;
    }
    const int slot = m_parameters.command;
    const char* name = hp2::mnemonicAt(slot);
    if (name[0] == 'R' && name[1] == 'P') {
        if (m_pageMarkDone) {
            m_pageMarkDone = m_target.pageBlank();
            status = executeSlot(hp2::lookup('P', 'G'));
            m_parameters.clear();
            m_parameters.command = static_cast<int16_t>(slot);
        }
        m_mode = kCommands;
        return status;
    }
    if (!m_pageMarkDone) {
        m_pageMarkDone = true;
        status = m_target.pageBoundary(m_bytesSinceCommand);
    }
    if (slot == hp2::kSlotPE) {
        m_mode = kEncoded;
        m_state = 0;
        m_absoluteNext = m_penUpNext = false;
        m_fractionDivisor = 0;
        m_digitBits = 6;
        m_pendingFlag = 0;
        m_rectangleMode = false;
        m_savedRelative = m_target.relative();
        if (!m_savedRelative) {
            status |= executeSlot(hp2::kSlotPR);
            m_parameters.clear();
            m_parameters.command = hp2::kSlotPE;
        }
    } else if (name[0] == 'P' && name[1] == 'G') {
        m_pageMarkDone = m_target.pageBlank();
        m_mode = kCommands;
    } else if (name[0] == 'L' && name[1] == 'B') {
        m_mode = kLabel;
        m_state = 0;
        m_labelByteCount = 0;
        m_previousLabelByte = ' ';
        m_labelOverflow = false;
    } else if ((name[0] == 'S' && name[1] == 'M') || (name[0] == 'D' && name[1] == 'T')) {
        m_mode = kSymbol;
        m_state = 0;
        m_symbolByteCount = name[0] == 'D' ? 1 : 0;
    } else {
        m_mode = kCommands;
    }
    return status;
}

uint32_t HP2Decoder::deviceControl(uint8_t byte)
{
    // The instructions with parameters: @, H, I, M, N, P, Q, S, T; the others are one letter.
    static constexpr char kWithParameters[] = "@HIMNPQST";
    bool done = false;
    if (m_deviceLetter == 0) {
        m_deviceLetter = upper(byte);
        done = byte == 27 || byte == 0 || std::strchr(kWithParameters, m_deviceLetter) == nullptr;
    } else {
        done = byte == ':' || byte == 27;
    }
    if (!done)
        return 0;
    m_mode = kCommands;
    m_state = 0;
    m_firstLetter = ' ';
    m_bytesSinceCommand = 0;
    // An escape that cuts an instruction short starts the next one.
    return byte == 27 ? command(byte) : 0;
}

uint32_t HP2Decoder::abortCommand(uint8_t byte)
{
    if (m_mode == kEncoded) {
        uint8_t previous = m_skipToSemicolon ? m_lastSkippedByte : byte;
        uint8_t b = byte;
        m_skipToSemicolon = false;
        while (b != ';') {
            previous = b;
            if (!nextByte(b)) {
                m_skipToSemicolon = true;
                m_lastSkippedByte = previous;
                return kMoreInput;
            }
            ++m_bytesSinceCommand;
            if (watchForPjl(b)) {
                // A job line inside the packed data: skip to its end and stop skipping there.
                while (b != '\n') {
                    if (!nextByte(b)) {
                        m_pjlLineDone = false;
                        break;
                    }
                }
                break;
            }
        }
        if (previous == '<')
            m_target.setPenUp();
        encodedEnd();
    } else {
        m_keepState = true;
    }
    m_pjlLineDone = true;
    m_skipToSemicolon = false;
    m_state = 0;
    m_mode = kCommands;
    m_pageMarkDone = true;
    m_parameters.clear();
    return kSyntax;
}

uint32_t HP2Decoder::symbol(uint8_t byte)
{
    uint32_t status = m_parameters.addChar(static_cast<char>(byte));
    bool done = true;
    if (m_target.twoByteLabels() && !(m_symbolByteCount == 0 && byte < 32)) {
        ++m_symbolByteCount;
        done = m_symbolByteCount >= 2;
    }
    if (done) {
        m_symbolByteCount = 0;
        m_state = 7;
        m_mode = kCommands;
    }
    return status;
}

uint32_t HP2Decoder::pushLabel(uint8_t byte)
{
    if (m_token.push(static_cast<char>(byte)) != 0)
        m_labelOverflow = true;
    return 0;
}

uint32_t HP2Decoder::label(uint8_t byte)
{
    const uint8_t terminator = m_target.labelTerminator();
    bool end = false;
    if (m_target.twoByteLabels()) {
        ++m_labelByteCount;
        if ((m_labelByteCount & 1) != 0) {
            m_previousLabelByte = byte;
            return 0;
        }
        if (m_previousLabelByte == 0 && byte == terminator)
            end = true;
        else {
            pushLabel(m_previousLabelByte);
            pushLabel(byte);
        }
    } else if (byte == terminator) {
        end = true;
    } else {
        pushLabel(byte);
    }
    if (!end)
        return 0;
    if (m_target.terminatorMode() == 0)
        pushLabel(terminator);
    uint32_t status = m_parameters.addString(m_token);
    m_token.clear();
    if (status == 0)
        status = executeSlot(hp2::lookup('L', 'B'));
    if (m_labelOverflow)
        status |= kFull;
    resetCountUnlessError(status);
    m_state = 0;
    m_mode = kCommands;
    m_labelByteCount = 0;
    m_previousLabelByte = ' ';
    m_labelOverflow = false;
    return status;
}

float HP2Decoder::packedNumber(bool divide)
{
    // The parity of the value is that of its first (least significant) digit.
    const uint16_t length = m_token.length();
    const auto* digits = reinterpret_cast<const uint8_t*>(m_token.text());
    double half = 0.0;
    if (length <= 8) {
        // Up to 48 bits: the sum is a whole number, counted exactly as one.
        uint64_t v = 0;
        for (uint16_t i = length; i-- > 0;)
            v = (v << m_digitBits) + digits[i];
        half = static_cast<double>(v >> 1);
    } else {
        double v = 0.0;
        double scale = 1.0;
        const double step = double(1u << m_digitBits); // 64 or 32
        for (uint16_t i = 0; i < length; ++i) {
            v += static_cast<double>(digits[i]) * scale;
            scale *= step;
        }
        half = std::floor(v / 2.0);
    }
    const bool odd = length > 0 && (digits[0] & 1) != 0;
    double value = odd ? -half : half;
    if (divide && m_fractionDivisor != 0)
        value /= m_fractionDivisor;
    m_token.clear();
    if (!(value > -3.0e38 && value < 3.0e38))
        value = value < 0 ? -3.0e38 : 3.0e38;
    return static_cast<float>(value);
}

uint32_t HP2Decoder::flushPoints()
{
    uint32_t status = 0;
    if (m_parameters.count() > 0)
        status = executeSlot(hp2::kSlotPD);
    m_parameters.clear();
    return status;
}

uint32_t HP2Decoder::pointComplete()
{
    uint32_t status = 0;
    if (m_penUpNext && !m_absoluteNext) {
        status = executeSlot(hp2::kSlotPU);
        m_penUpNext = false;
    } else if (m_absoluteNext && !m_penUpNext) {
        m_target.setRelative(false);
        if (m_rectangleMode) {
            status = executeSlot(hp2::kSlotRR);
            m_penUpNext = true;
        } else {
            status = executeSlot(hp2::kSlotPD);
        }
        m_target.setRelative(true);
        m_absoluteNext = false;
    } else if (m_absoluteNext && m_penUpNext) {
        m_target.setRelative(false);
        status = executeSlot(hp2::kSlotPU);
        m_target.setRelative(true);
        m_absoluteNext = m_penUpNext = false;
    } else if (m_rectangleMode) {
        status = executeSlot(hp2::kSlotRR);
        m_penUpNext = true;
    } else if (m_parameters.count() >= kPolylineBatch) {
        status = executeSlot(hp2::kSlotPD);
    } else {
        return 0;
    }
    m_parameters.clear();
    m_pendingFlag = 0;
    m_token.clear();
    return status;
}

uint32_t HP2Decoder::encodedEnd()
{
    uint32_t status = flushPoints();
    if (m_pendingFlag == '<')
        status |= executeSlot(hp2::kSlotPU);
    if (m_rectangleMode)
        status |= executeSlot(hp2::kSlotPU);
    m_parameters.clear();
    m_rectangleMode = false;
    m_pendingFlag = 0;
    if (!m_savedRelative && !m_absoluteNext)
        m_target.setRelative(false);
    else if (m_savedRelative && m_absoluteNext)
        m_target.setRelative(true);
    m_state = 0;
    m_mode = kCommands;
    m_token.clear();
    return status;
}

uint32_t HP2Decoder::encoded(uint8_t byte)
{
    const int cls = classifyEncoded(byte);
    static constexpr uint8_t kNext[4][5] = { { 1, 2, 3, 0, 0 }, { 1, 2, 1, 1, 1 }, { 2, 0, 2, 2, 2 }, { 3, 0, 3, 3, 3 } };
    uint32_t status = 0;
    const int state = m_state;
    if (cls == 0) {
        status = m_token.push(static_cast<char>(byte - 63));
    } else if (cls == 1 && state != 3) {
        const int digit = byte - (m_digitBits == 6 ? 191 : 95);
        status = m_token.push(static_cast<char>(digit));
        if (status == 0)
            status = m_parameters.addFloatQuick(packedNumber(true));
        if (status == 0 && state == 2)
            status = pointComplete();
    } else if (cls == 1) {
        const int digit = byte - (m_digitBits == 6 ? 191 : 95);
        status = m_token.push(static_cast<char>(digit));
        const float value = status == 0 ? packedNumber(false) : 0.0f;
        if (status == 0 && m_pendingFlag == ':') {
            m_parameters.clear();
            m_parameters.addFloat(value);
            status = executeSlot(hp2::kSlotSP);
            m_parameters.clear();
            m_pendingFlag = 0;
        } else if (status == 0 && m_pendingFlag == '>') {
            m_pendingFlag = 0;
            if (value < -15.0f || value > 15.0f) {
                encodedEnd();
                return kRange;
            }
            const int f = static_cast<int>(value);
            m_fractionDivisor = f > 0 ? static_cast<uint16_t>(1u << f) : 0;
        }
    } else if (state == 0 && (cls == 2 || cls == 3)) {
        status = flushPoints();
        const uint8_t flag = static_cast<uint8_t>(byte & 0x7F);
        if (flag == '7')
            m_digitBits = 5;
        else if (flag == '9') {
            m_penUpNext = true;
            m_rectangleMode = true;
        } else if (flag == '<') {
            m_penUpNext = true;
            m_rectangleMode = false;
            m_pendingFlag = '<';
        } else if (flag == '=') {
            m_absoluteNext = true;
        } else {
            m_pendingFlag = flag;
        }
    } else {
        if (byte < '!')
            return 0;
        if (byte == ';' && state == 0)
            return encodedEnd();
        return abortCommand(byte);
    }
    if (m_mode == kEncoded)
        m_state = (status & kSyntax) ? 0 : kNext[state][cls];
    return status;
}

namespace {

// The group letters of each escape group, and the parameter characters of each group and letter
// (upper-cased); '(' with a value first has letter 0.
bool knownGroupLetter(char group, uint8_t letter)
{
    if (letter == 0)
        return false;
    switch (group) {
    case '*': return std::strchr("bclprtv", letter) != nullptr;
    case '&': return std::strchr("abp", letter) != nullptr;
    case '(':
    case ')': return letter == 's';
    default: return false;
    }
}

bool knownParameter(char group, char letter, char parameter)
{
    struct Known {
        char group, letter;
        const char* parameters;
    };
    static constexpr Known kKnown[] = { { '%', 0, "ABX" }, { '&', 'a', "HNV" }, { '&', 'b', "W" }, { '&', 'p', "X" },
        { '(', 0, "X" }, { '(', 's', "W" }, { ')', 's', "W" }, { '*', 'b', "LMVWY" }, { '*', 'c', "DEGQW" },
        { '*', 'l', "O" }, { '*', 'p', "PRXY" }, { '*', 'r', "ABCSTU" }, { '*', 't', "HJRV" },
        { '*', 'v', "ABCINOPSTW" } };
    for (const Known& k : kKnown)
        if (k.group == group && k.letter == letter)
            return parameter != 0 && std::strchr(k.parameters, parameter) != nullptr;
    return false;
}

} // namespace

uint32_t HP2Decoder::escapeError()
{
    // The bytes of the broken sequence are read again as commands, all but its escape.
    m_esc = kIdle;
    m_chainContinues = false;
    m_escToken.clear();
    m_mode = kCommands;
    m_state = 0;
    m_firstLetter = ' ';
    m_pjlLineDone = true;
    m_pageMarkDone = true;
    m_parameters.clear();
    return kSyntax;
}

uint32_t HP2Decoder::escapeByte(uint8_t byte)
{
    switch (m_esc) {
    case kIdle:
        // Only a blank is skipped between sequences; any other byte, a control byte too, is
        // printed while text printing is on and otherwise leaves the chain.
        if (byte == 27)
            m_esc = kAfterEscape;
        else if (byte == ' ')
            m_bytesSinceCommand = 0; // skipped: never stepped back over
        else if (m_target.textPrinting()) {
            const uint32_t status = m_target.printByte(byte);
            resetCountUnlessError(status);
            return status;
        } else
            return strayByte();
        return 0;
    case kAfterEscape:
        m_escape = HP2Escape();
        m_escToken.clear();
        if (byte == 'E') {
            m_esc = kIdle;
            const uint32_t status = m_target.resetByEscapeE();
            resetCountUnlessError(status);
            return status;
        }
        if (byte == '%' || byte == '&' || byte == '(' || byte == ')' || byte == '*') {
            m_escape.group = static_cast<char>(byte);
            m_esc = byte == '%' ? kValue : kGroupLetter;
            return 0;
        }
        if (byte == 27)
            return 0; // a repeated escape starts the sequence again
        return escapeError();
    case kGroupLetter:
        if (m_escape.group == '(' && ((byte >= '0' && byte <= '9') || byte == '+' || byte == '-' || byte == '.')) {
            // A font number: the value comes first.
            m_esc = kValue;
            m_escToken.push(static_cast<char>(byte));
            return 0;
        }
        if (!knownGroupLetter(m_escape.group, byte))
            return escapeError();
        m_escape.letter = static_cast<char>(byte);
        m_esc = kValue;
        return 0;
    case kValue: {
        if ((byte >= '0' && byte <= '9') || byte == '+' || byte == '-' || byte == '.') {
            m_escToken.push(static_cast<char>(byte));
            return 0;
        }
        if (byte == ' ')
            return 0; // blanks inside a value are skipped
        const bool lower = byte >= 'a' && byte <= 'z';
        // The end of raster graphics takes no further parameter.
        if (!knownParameter(m_escape.group, m_escape.letter, static_cast<char>(upper(byte)))
            || (m_escape.group == '*' && m_escape.letter == 'r' && byte == 'c'))
            return escapeError();
        m_escape.parameter = static_cast<char>(upper(byte));
        m_escape.hasValue = m_escToken.length() > 0;
        m_escape.value = m_escape.hasValue ? m_escToken.toFloat() : 0.0f;
        m_escape.sign = m_escape.hasValue && (m_escToken.text()[0] == '+' || m_escToken.text()[0] == '-');
        m_escToken.clear();
        m_chainContinues = lower;
        uint32_t status = 0;
        if (m_escape.group == '%' && (m_escape.parameter == 'B' || m_escape.parameter == 'X')) {
            status = m_target.escape(m_escape);
            m_esc = kIdle;
            m_firstLetter = ' ';
            m_state = 0;
            if (m_escape.parameter == 'B') {
                m_mode = kCommands;
            } else {
                // The universal exit: a job's PJL lines may follow.
                m_mode = kPrologue;
                m_prologueCount = 0;
            }
            resetCountUnlessError(status);
            return status;
        }
        status = m_target.escape(m_escape);
        resetCountUnlessError(status);
        const bool data = m_escape.parameter == 'W'
            || (m_escape.group == '*' && m_escape.letter == 'b' && m_escape.parameter == 'V')
            || (m_escape.group == '&' && m_escape.letter == 'p' && m_escape.parameter == 'X');
        if (data && m_escape.value >= 1.0f) {
            const float v = m_escape.value;
            m_dataBytesLeft = v >= 1073741824.0f ? 1073741824 : static_cast<int32_t>(v);
            m_dataLength = 0;
            m_esc = kData;
        } else {
            m_esc = lower ? kValue : kIdle;
        }
        return status;
    }
    case kData:
    default: {
        // Every data byte belongs to the command, however many of them the handler uses.
        m_data[m_dataLength++] = byte;
        --m_dataBytesLeft;
        const bool last = m_dataBytesLeft <= 0;
        uint32_t status = 0;
        if (last || m_dataLength == sizeof(m_data)) {
            status = m_target.escapeData(m_data, m_dataLength, last);
            m_dataLength = 0;
        }
        if (last) {
            m_esc = m_chainContinues ? kValue : kIdle;
            // The data bytes are the command's: none of them is stepped back over later.
            resetCountUnlessError(status);
        }
        return status;
    }
    }
}

uint32_t HP2Decoder::strayByte()
{
    // Back to command mode, where the byte is read again: the host steps back over the bytes
    // counted; a byte of the prologue's replay is stepped back here, the host's input is not.
    m_mode = kCommands;
    m_state = 0;
    m_firstLetter = ' ';
    if (m_rereading) {
        // The byte strays again among the bytes stepped back over for the last one (a broken
        // escape sequence is read as one again): stepping back would repeat them for ever. The
        // byte is dropped as a syntax error; the kernel steps back over nothing.
        m_rereadLeft = 0;
        m_rereading = false;
        m_bytesSinceCommand = 1;
        return kSyntax;
    }
    uint32_t bytes = m_bytesSinceCommand;
    if (m_fromReplay) {
        if (m_replayLength == 0)
            m_replayLength = m_replayed, m_replayPos = m_replayed;
        --m_replayPos;
        bytes = 0;
    }
    m_bytesSinceCommand = 0;
    const uint32_t status = m_target.strayByte(bytes);
    // Only a posted message makes the host step back.
    m_rereadLeft = status ? bytes : 0;
    return status;
}

bool HP2Decoder::watchForPjl(uint8_t byte)
{
    m_pjlSum += byte - m_pjlWindow[m_pjlIndex];
    m_pjlWindow[m_pjlIndex] = byte;
    m_pjlIndex = (m_pjlIndex + 1) & 3;
    if (m_pjlSum != 294)
        return false;
    static constexpr uint8_t kPjl[4] = { '@', 'P', 'J', 'L' };
    for (int i = 0; i < 4; ++i)
        if (m_pjlWindow[(m_pjlIndex + i) & 3] != kPjl[i])
            return false;
    for (uint8_t& b : m_pjlWindow)
        b = 0;
    m_pjlSum = 0;
    return true;
}

uint32_t HP2Decoder::prologue()
{
    uint32_t status = 0;
    bool resetDone = false;
    for (;;) {
        uint8_t b = 0;
        if (!m_pjlLineDone) {
            if (!nextByte(b))
                return kMoreInput;
            if (b == '\n')
                m_pjlLineDone = true;
            continue;
        }
        if (m_skipThree > 0 || m_zeroSkip) {
            if (!nextByte(b))
                return kMoreInput;
            if (m_skipThree > 0) {
                --m_skipThree;
                continue;
            }
            if (b == 0)
                continue;
            m_zeroSkip = false;
        } else if (!nextByte(b)) {
            return kMoreInput;
        }
        m_replay[m_prologueCount++] = b;
        if (watchForPjl(b)) {
            m_pjlLineDone = false;
            m_prologueCount = 0;
            m_escapeSeen = false;
            m_window32 = 0;
            continue;
        }
        if (m_escapeSeen) {
            if (b == 'E' && m_previousPrologueByte == 27 && !resetDone) {
                resetDone = true;
                status |= m_target.resetByEscapeE();
            }
            m_window32 = (m_window32 << 8) | b;
            if (m_window32 == kO5W) {
                m_skipThree = 3;
                m_zeroSkip = true;
                m_prologueCount = 0;
                m_window32 = 0;
            }
        }
        if (b == 27)
            m_escapeSeen = true;
        m_previousPrologueByte = b;
        if (m_prologueCount == 16) {
            m_replayed = 0;
            m_replayLength = m_prologueCount;
            m_replayPos = 0;
            m_prologueCount = 0;
            m_escapeSeen = false;
            m_window32 = 0;
            m_mode = kCommands;
            m_state = 0;
            return status;
        }
    }
}

const char* HP2Decoder::unfinishedCommand()
{
    // Inside a label or packed points, a number, a sign or point without digits, a quoted
    // string, or after a comma: the data stop short of what the command says. A command whose
    // last parameter is complete and only its terminator is missing ("SP0" and a line end, as
    // many plots end) is whole.
    // A number a blank or line end follows is complete.
    const bool inNumber = m_state == 4 || m_state == 6 || ((m_state == 3 || m_state == 5) && m_lastByte > ' ');
    const bool afterComma = m_state == 2 && m_lastMark == ',';
    const bool begun
        = m_mode == kLabel || m_mode == kEncoded || (m_mode == kCommands && (inNumber || m_state == 8 || afterComma));
    if (!begun || m_firstLetter < 'A' || m_firstLetter > 'Z' || m_secondLetter < 'A' || m_secondLetter > 'Z')
        return nullptr;
    m_unfinished[0] = static_cast<char>(m_firstLetter);
    m_unfinished[1] = static_cast<char>(m_secondLetter);
    m_unfinished[2] = '\0';
    return m_unfinished;
}

uint32_t HP2Decoder::finish()
{
    if (m_mode == kPrologue && m_prologueCount > 0) {
        // Fewer than 16 bytes after the prologue: they are commands all the same.
        m_replayed = 0;
        m_replayLength = m_prologueCount;
        m_replayPos = 0;
        m_prologueCount = 0;
        m_mode = kCommands;
        m_state = 0;
        while (m_replayLength > 0 && decode() != kMoreInput) {
        }
    }
    if (m_mode == kEscape) {
        uint32_t status = 0;
        if (m_esc == kData && m_dataLength > 0)
            status = m_target.escapeData(m_data, m_dataLength, true);
        m_esc = kIdle;
        m_dataLength = 0;
        (void)status;
        m_target.escapeFinish();
        return 0;
    }
    uint32_t status = 0;
    if (m_mode == kLabel) {
        // A label the data ends inside is drawn as far as it came (its text is no number).
        status = m_parameters.addString(m_token);
        if (status == 0)
            status = executeSlot(hp2::lookup('L', 'B'));
    } else if (m_mode != kCommands || (m_state != 0 && m_state != 1)) {
        if (m_token.length() > 0)
            status = m_parameters.addFloat(m_token.toFloat());
        if (status == 0)
            status = executeCurrent();
    }
    m_state = 0;
    m_mode = kCommands;
    m_keepState = false;
    m_digitBits = 6;
    m_rectangleMode = false;
    m_bytesSinceCommand = 0;
    m_labelByteCount = 0;
    m_previousLabelByte = ' ';
    m_symbolByteCount = 0;
    m_pageMarkDone = true;
    m_token.clear();
    return status;
}

uint32_t HP2Decoder::restart()
{
    if (m_mode == kEscape) {
        m_esc = kIdle;
        return 0;
    }
    m_state = 0;
    m_mode = kCommands;
    m_keepState = false;
    m_rectangleMode = false;
    m_digitBits = 6;
    m_fractionDivisor = 0;
    m_pageMarkDone = true;
    return 0;
}
