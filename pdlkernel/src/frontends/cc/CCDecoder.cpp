#include "frontends/cc/CCDecoder.h"

namespace {
constexpr uint32_t kSyntax = 0x20000;
constexpr uint32_t kFull = 0x200000;
constexpr uint8_t kDel = 0x7F;

enum Mode { kOpcode = 0, kExtended = 1, kParameters = 2, kSkip = 3 };

// The opcode handlers of the two lexers.
enum Op : uint8_t {
    oPlain, // the command has no parameters
    oPrefix, // a further opcode byte follows
    oExtended, // 14: the extended opcode follows
    oSkip, // 15: skip to the end of the message
    oHeader, // a bare delta header (16 and above)
    oArc, // after 12: flags, then one or two deltas
    oDashEnd, // after 13, 0 or 1: the dash form alone
    oDash, // after 13, 2 and above: the byte begins a dash delta
    oFlag, // extended 8 to 12: the value is the byte less 8
    oComposedFirst, // extended 0 to 5: the byte is the composed value's first byte
    // The parameter decoders queued after the opcode.
    qRadix1,
    qRadix1x2,
    qRadix1x3,
    qRadix1x4,
    qRadix1x6,
    qRadix2,
    qRadix3,
    qString,
    qNibbleString,
    qDelta,
    qDelta3,
    qDelta4,
    qComposed3x4,
    qComposed5x4,
    qComposedSymbol,
    qRadix1Composed6x6,
    qRadix3Composed6x6,
    qRadix1x2PixelLine,
    qRadix2Radix1PixelLine,
    qRadix3Radix2x4,
    qRadix2Radix1,
    qRadix1Radix3Radix1x13,
    qDelta2Radix1Delta,
    oAbandon,
};

struct Cell {
    Op op;
    uint8_t next;
};

// Lexer A: the opcode rows (the bytes read so far of a multi-byte opcode) by the relative byte's
// class: 0 to 15 each its own, 16 the bytes 16 to 63, 17 above 63.
enum Row : uint8_t {
    kStart = 0,
    kAfter8,
    kAfter11,
    kAfter11_0,
    kAfter11_0_8,
    kAfter11_0_9,
    kAfter11_0_9_11,
    kAfter11_5,
    kAfter11_7,
    kAfter12,
    kAfter13,
};

constexpr Cell X { oAbandon, kStart };
constexpr Cell P { oPlain, kStart };
constexpr Cell R1 { qRadix1, kStart };
constexpr Cell NS { qNibbleString, kStart };
constexpr Cell ARC { oArc, kStart };
constexpr Cell DASH { oDash, kStart };

constexpr Cell kLexerA[CCDecoder::kRows][CCDecoder::kOpcodeClasses] = {
    // kStart
    { P, { qRadix3, 0 }, P, P, R1, { qString, 0 }, { qDelta, 0 }, R1, { oPrefix, kAfter8 }, R1, P,
        { oPrefix, kAfter11 }, { oPrefix, kAfter12 }, { oPrefix, kAfter13 }, { oExtended, 0 }, { oSkip, 0 },
        { oHeader, 0 }, X },
    // kAfter8
    { P, P, R1, R1, NS, NS, NS, R1, NS, P, P, P, P, P, X, X, X, X },
    // kAfter11
    { { oPrefix, kAfter11_0 }, X, X, X, X, { oPrefix, kAfter11_5 }, P, { oPrefix, kAfter11_7 }, R1, X, X, X, X, X, X, X,
        X, X },
    // kAfter11_0
    { X, X, X, P, P, { qRadix1x6, 0 }, P, X, { oPrefix, kAfter11_0_8 }, { oPrefix, kAfter11_0_9 }, X, X, X, X, X, X, X,
        X },
    // kAfter11_0_8
    { X, X, X, X, X, X, X, X, X, X, X, { qRadix1x2, 0 }, X, X, X, X, X, X },
    // kAfter11_0_9
    { X, X, X, X, X, X, X, X, X, X, X, { oPrefix, kAfter11_0_9_11 }, X, X, X, X, X, X },
    // kAfter11_0_9_11
    { X, X, X, X, X, X, X, R1, X, X, X, X, X, X, X, X, X, X },
    // kAfter11_5
    { X, X, X, X, X, X, X, X, X, X, X, X, X, X, { qDelta3, 0 }, { qDelta4, 0 }, X, X },
    // kAfter11_7
    { X, X, X, X, X, X, { qDelta, 0 }, X, X, X, X, X, X, X, X, X, X, X },
    // kAfter12
    { ARC, ARC, ARC, ARC, ARC, ARC, ARC, ARC, ARC, ARC, ARC, ARC, ARC, ARC, ARC, ARC, X, X },
    // kAfter13
    { { oDashEnd, 0 }, { oDashEnd, 0 }, DASH, DASH, DASH, DASH, DASH, DASH, DASH, DASH, DASH, DASH, DASH, DASH, DASH,
        DASH, DASH, X },
};

// Lexer B: the extended opcode (after 14) by the relative byte, 45 and above in the last class.
constexpr Cell kLexerB[1][CCDecoder::kExtendedClasses] = { {
    { oComposedFirst, 0 }, { oComposedFirst, 0 }, { oComposedFirst, 0 }, { oComposedFirst, 0 }, // 0-3
    { oComposedFirst, 0 }, { oComposedFirst, 0 }, { qString, 0 }, { qString, 0 }, // 4-7
    { oFlag, 0 }, { oFlag, 0 }, { oFlag, 0 }, { oFlag, 0 }, // 8-11
    { oFlag, 0 }, { qComposedSymbol, 0 }, P, { qComposed5x4, 0 }, // 12-15
    P, R1, { qRadix1x3, 0 }, R1, // 16-19
    { qComposed3x4, 0 }, { qRadix1Composed6x6, 0 }, { qRadix1x2PixelLine, 0 }, X, // 20-23
    P, P, R1, R1, // 24-27
    { qRadix1x4, 0 }, R1, { qRadix1x2, 0 }, { qComposed5x4, 0 }, // 28-31
    { qRadix3, 0 }, { qRadix3Composed6x6, 0 }, { qRadix2Radix1PixelLine, 0 }, { qRadix3Radix2x4, 0 }, // 32-35
    R1, { qRadix1x3, 0 }, { qRadix2, 0 }, P, // 36-39
    { qRadix1Radix3Radix1x13, 0 }, { qRadix2Radix1, 0 }, { qDelta2Radix1Delta, 0 }, { qString, 0 }, // 40-43
    { qRadix3, 0 }, X, // 44, 45 on
} };

constexpr int opcodeClass(uint8_t d) { return d < 16 ? d : (d <= 63 ? 16 : 17); }
constexpr int extendedClass(uint8_t d) { return d < 45 ? d : 45; }

} // namespace

CCDecoder::CCDecoder(QzInputStream& input, CCOwner& owner)
    : m_input(input)
    , m_owner(owner)
{
    CCSettings s;
    if (m_owner.synchronisation(s) == 0)
        m_settings = s;
    m_previousByte = static_cast<uint8_t>(m_settings.syncCharacter + 1);
}

int16_t CCDecoder::commandNumber(const TokenBuffer& bytes)
{
    if (bytes.length() == 0)
        return 0;
    auto at = [&](int i) { return i < bytes.length() ? static_cast<uint8_t>(bytes.text()[i]) : uint8_t(0); };
    const uint8_t t0 = at(0), t1 = at(1), t2 = at(2);
    switch (t0) {
    case 8: return static_cast<int16_t>(uint8_t(17 + t1));
    case 11:
        if (t1 == 0)
            return static_cast<int16_t>(uint8_t(32 + t2));
        if (t1 == 5)
            return static_cast<int16_t>(uint8_t(19 + t2));
        if (t1 >= 6 && t1 <= 8)
            return static_cast<int16_t>(36 + t1);
        return 32;
    case 12: return static_cast<int16_t>(uint8_t(11 + t1));
    case 14: return static_cast<int16_t>(uint8_t(48 + t1));
    default: return t0 > 16 ? 47 : t0;
    }
}

uint32_t CCDecoder::decode()
{
    uint32_t result = 0;
    for (int n = 0; n < kBytesPerCall && result == 0; ++n) {
        uint8_t byte = 0;
        if (m_input.getByte(byte) != 0)
            return 1;
        ++m_bytesSinceCommand;
        ++m_messageBytes;
        uint8_t toDecode = byte;
        const int answer = frame(byte, toDecode);
        if (answer == kAnswerConsumed) {
            if (m_endOfPlotPending && byte == m_settings.endOfMessage) {
                if (m_target)
                    result |= m_target->endPlot();
                m_startOfPlotPending = 1;
                m_endOfPlotPending = 0;
            }
        } else if (answer == kAnswerGarbage) {
            if (m_bytesSinceCommand >= uint32_t(kGarbageLimit))
                result |= abandon();
        } else {
            if (m_startOfPlotPending) {
                if (m_target)
                    result |= m_target->beginPlot();
                m_startOfPlotPending = 0;
            }
            result |= decodeByte(static_cast<uint8_t>(toDecode - m_baseCharacter));
        }
    }
    return result;
}

// The framing modes: 0 between messages, 1 after the synchronisation (the base character
// follows), 2 the checksum mode's first byte after it, 3 in a message, 4 in a message of the
// checksum mode (each byte held back one byte, so the one before the end is never decoded).
const CCDecoder::FramingHandler CCDecoder::kModes[CCDecoder::kFramingModes] = {
    &CCDecoder::frameIdle,
    &CCDecoder::frameBase,
    &CCDecoder::frameFirst,
    &CCDecoder::frameMessage,
    &CCDecoder::frameHeldBack,
};

int CCDecoder::frame(uint8_t byte, uint8_t& toDecode)
{
    const int mode = m_framingState >= 0 && m_framingState < kFramingModes ? m_framingState : 0;
    return (this->*kModes[mode])(byte, toDecode);
}

int CCDecoder::frameIdle(uint8_t byte, uint8_t&)
{
    const CCSettings& s = m_settings;
    const uint8_t previous = m_previousByte;
    m_previousByte = byte;
    if (byte == s.syncCharacter) {
        if (s.syncType != 2 || previous == s.syncCharacter)
            m_framingState = 1;
        return kAnswerConsumed;
    }
    return (byte == 0 || byte == 0x0A || byte == 0x0D || byte == ' ') ? kAnswerConsumed : kAnswerGarbage;
}

int CCDecoder::frameBase(uint8_t byte, uint8_t&)
{
    const CCSettings& s = m_settings;
    m_previousByte = byte;
    if (byte == s.syncCharacter)
        return kAnswerConsumed;
    if (byte == s.endOfMessage || byte >= 0x80) {
        m_framingState = 0;
        return kAnswerGarbage;
    }
    m_baseCharacter = byte;
    m_messageBytes = s.syncType + 1;
    m_framingState = s.checksumMode == 1 ? 2 : 3;
    return kAnswerConsumed;
}

int CCDecoder::frameFirst(uint8_t byte, uint8_t&)
{
    m_previousByte = byte;
    m_framingState = 4;
    return kAnswerConsumed;
}

int CCDecoder::frameMessage(uint8_t byte, uint8_t&)
{
    m_previousByte = byte;
    if (byte == m_settings.endOfMessage) {
        endMessage();
        return kAnswerConsumed;
    }
    return commandByte(byte);
}

int CCDecoder::frameHeldBack(uint8_t byte, uint8_t& toDecode)
{
    if (byte == m_settings.endOfMessage) {
        endMessage();
        return kAnswerConsumed;
    }
    toDecode = m_previousByte;
    m_previousByte = byte;
    return commandByte(toDecode);
}

int CCDecoder::commandByte(uint8_t byte)
{
    if (byte == 0x0D || byte == 0x0A)
        return kAnswerConsumed;
    if (byte == kDel)
        return (m_target && m_target->plotEnded()) ? kAnswerDecode : kAnswerConsumed;
    return kAnswerDecode;
}

void CCDecoder::endMessage()
{
    m_framingState = 0;
    m_bytesSinceCommand = 0;
    m_messageBytes = 0;
    if (m_decodingMode == kSkip)
        m_decodingMode = kOpcode;
}

uint32_t CCDecoder::decodeByte(uint8_t d)
{
    switch (m_decodingMode) {
    case kOpcode: return opcode(d);
    case kExtended: return extended(d);
    case kParameters: return feedParameter(d);
    default:
        --m_skipBudget;
        if (static_cast<uint8_t>(d + m_baseCharacter) < m_baseCharacter || m_skipBudget <= 0)
            return abandon();
        return 0;
    }
}

uint32_t CCDecoder::pushOpcode(uint8_t b) { return m_opcodeBytes.push(static_cast<char>(b)) ? kFull : 0; }

void CCDecoder::resetDecoder(CCParam* p)
{
    p->reset();
    if (p == &m_radix1 || p == &m_radix2 || p == &m_radix3)
        static_cast<CCParamRadix*>(p)->setRadix(m_radix);
    else if (p == &m_delta || p == &m_longDelta || p == &m_dashDelta)
        static_cast<CCParamDelta*>(p)->setRadix(m_radix);
    else if (p == &m_string || p == &m_nibbleString)
        static_cast<CCParamString*>(p)->setOffset(m_baseCharacter);
}

uint32_t CCDecoder::queue(uint8_t stored, std::initializer_list<CCParam*> decoders)
{
    const uint32_t r = pushOpcode(stored);
    clearQueue();
    for (CCParam* p : decoders)
        m_queue.push(p);
    if (!m_queue.isEmpty())
        resetDecoder(front());
    m_decodingMode = kParameters;
    return r;
}

void CCDecoder::pop() { m_queue.pop(); }

uint32_t CCDecoder::opcode(uint8_t d)
{
    const Cell cell = kLexerA[m_opcodeRow >= 0 && m_opcodeRow < kRows ? m_opcodeRow : 0][opcodeClass(d)];
    const uint32_t r = run(cell.op, d);
    m_opcodeRow = cell.next;
    return r;
}

uint32_t CCDecoder::extended(uint8_t d)
{
    m_opcodeRow = kStart;
    return run(kLexerB[0][extendedClass(d)].op, d);
}

uint32_t CCDecoder::run(int op, uint8_t d)
{
    CCParam* const r1 = &m_radix1;
    CCParam* const r2 = &m_radix2;
    CCParam* const r3 = &m_radix3;
    CCParam* const delta = &m_delta;
    switch (op) {
    case oPlain:
        return pushOpcode(d) | complete();
    case oPrefix:
        return pushOpcode(d);
    case oExtended:
        m_decodingMode = kExtended;
        return pushOpcode(d);
    case oSkip: {
        const uint32_t r = pushOpcode(d) | complete();
        m_decodingMode = kSkip;
        m_skipBudget = 255;
        return r;
    }
    case oHeader: {
        // Command 16: the header is the delta's first byte.
        const uint32_t r = queue(16, { delta });
        m_delta.feed(d);
        return r;
    }
    case oArc: {
        // Bit 0 and bit 1 are the first two values, bit 2 a circle instead of an arc, bit 3
        // long deltas.
        const uint32_t r = m_list.addInt(d & 1) | m_list.addInt((d >> 1) & 1);
        CCParam* const arc = (d & 8) ? static_cast<CCParam*>(&m_longDelta) : delta;
        const uint8_t stored = (d >> 2) & 1;
        return r | (stored ? queue(stored, { arc }) : queue(stored, { arc, arc }));
    }
    case oDashEnd:
        return m_list.addInt(d) | complete();
    case oDash: {
        const uint32_t r = m_list.addInt(d);
        clearQueue();
        m_queue.push(&m_dashDelta);
        resetDecoder(&m_dashDelta);
        m_dashDelta.feed(d);
        m_decodingMode = kParameters;
        return r;
    }
    case oFlag:
        return m_list.addInt(d - 8) | pushOpcode(d) | complete();
    case oComposedFirst: {
        const uint32_t r = queue(d, { &m_composed3x4 });
        m_composed3x4.feed(d);
        return r;
    }
    case qRadix1:
        return queue(d, { r1 });
    case qRadix1x2:
        return queue(d, { r1, r1 });
    case qRadix1x3:
        return queue(d, { r1, r1, r1 });
    case qRadix1x4:
        return queue(d, { r1, r1, r1, r1 });
    case qRadix1x6:
        return queue(d, { r1, r1, r1, r1, r1, r1 });
    case qRadix2:
        return queue(d, { r2 });
    case qRadix3:
        return queue(d, { r3 });
    case qString:
        return queue(d, { &m_string });
    case qNibbleString:
        return queue(d, { &m_nibbleString });
    case qDelta:
        return queue(d, { delta });
    case qDelta3:
        return queue(d, { delta, delta, delta });
    case qDelta4:
        return queue(d, { delta, delta, delta, delta });
    case qComposed3x4:
        return queue(d, { &m_composed3x4 });
    case qComposed5x4:
        return queue(d, { &m_composed5x4 });
    case qComposedSymbol:
        return queue(d, { &m_composed3x4, &m_symbol });
    case qRadix1Composed6x6:
        return queue(d, { r1, &m_composed6x6 });
    case qRadix3Composed6x6:
        return queue(d, { r3, &m_composed6x6 });
    case qRadix1x2PixelLine:
        return queue(d, { r1, r1, &m_pixelLine });
    case qRadix2Radix1PixelLine:
        return queue(d, { r2, r1, &m_pixelLine });
    case qRadix3Radix2x4:
        return queue(d, { r3, r2, r2, r2, r2 });
    case qRadix2Radix1:
        return queue(d, { r2, r1 });
    case qRadix1Radix3Radix1x13:
        return queue(d, { r1, r3, r1, r1, r1, r1, r1, r1, r1, r1, r1, r1, r1, r1, r1 });
    case qDelta2Radix1Delta:
        return queue(d, { delta, delta, r1, delta });
    default:
        return abandon();
    }
}

uint32_t CCDecoder::feedParameter(uint8_t d)
{
    CCParam* p = front();
    if (!p)
        return abandon();
    switch (p->feed(d)) {
    case ccfeed::kMore: return 0;
    case ccfeed::kDone:
        p->emit(m_list);
        pop();
        if (m_queue.isEmpty())
            return complete();
        resetDecoder(front());
        return 0;
    case ccfeed::kValue: p->emit(m_list); return 0;
    default: return abandon();
    }
}

uint32_t CCDecoder::complete()
{
    m_list.command = commandNumber(m_opcodeBytes);
    uint32_t result = m_target ? m_target->execute(m_list) : 0;
    m_opcodeBytes.clear();
    m_list.clear();
    m_opcodeRow = kStart;
    m_decodingMode = kOpcode;
    clearQueue();
    if (!reportError(result))
        m_bytesSinceCommand = m_framingState == 4 ? 1 : 0;
    return result;
}

uint32_t CCDecoder::abandon()
{
    uint32_t result = kSyntax;
    m_opcodeBytes.clear();
    m_list.clear();
    m_opcodeRow = kStart;
    m_decodingMode = kOpcode;
    clearQueue();
    reportError(result);
    return result;
}

uint32_t CCDecoder::finish()
{
    uint32_t result = m_opcodeBytes.length() ? kSyntax : 0;
    m_opcodeBytes.clear();
    m_list.clear();
    m_opcodeRow = kStart;
    m_decodingMode = kOpcode;
    if (!reportError(result))
        m_bytesSinceCommand = m_framingState == 4 ? 1 : 0;
    m_framingState = 0;
    m_messageBytes = 0;
    m_previousByte = static_cast<uint8_t>(m_settings.syncCharacter + 1);
    clearQueue();
    return result;
}

uint32_t CCDecoder::restart()
{
    m_framingState = 0;
    m_messageBytes = 0;
    m_opcodeBytes.clear();
    m_previousByte = static_cast<uint8_t>(m_settings.syncCharacter + 1);
    m_list.clear();
    m_opcodeRow = kStart;
    m_decodingMode = kOpcode;
    CCSettings s;
    if (m_owner.synchronisation(s) == 0)
        m_settings = s;
    clearQueue();
    return 0;
}
