#include "frontends/cc/CCDecoder.h"

namespace {
constexpr uint32_t kSyntax = 0x20000;
constexpr uint32_t kFull = 0x200000;
constexpr uint8_t kDel = 0x7F;

enum Mode { kOpcode = 0, kExtended = 1, kParameters = 2, kSkip = 3 };

// Opcode rows: the bytes read so far of a multi-byte opcode.
enum Row {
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

int CCDecoder::frame(uint8_t byte, uint8_t& toDecode)
{
    const CCSettings& s = m_settings;
    switch (m_framingState) {
    case 0: {
        const uint8_t previous = m_previousByte;
        m_previousByte = byte;
        if (byte == s.syncCharacter) {
            if (s.syncType != 2 || previous == s.syncCharacter)
                m_framingState = 1;
            return kAnswerConsumed;
        }
        return (byte == 0 || byte == 0x0A || byte == 0x0D || byte == ' ') ? kAnswerConsumed : kAnswerGarbage;
    }
    case 1:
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
    case 2:
        m_previousByte = byte;
        m_framingState = 4;
        return kAnswerConsumed;
    case 3:
        m_previousByte = byte;
        if (byte == s.endOfMessage) {
            endMessage();
            return kAnswerConsumed;
        }
        return commandByte(byte);
    default: // 4: the byte before the end of message is the checksum and is never decoded
        if (byte == s.endOfMessage) {
            endMessage();
            return kAnswerConsumed;
        }
        toDecode = m_previousByte;
        m_previousByte = byte;
        return commandByte(toDecode);
    }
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
    auto prefix = [&](int row) {
        m_opcodeRow = row;
        return pushOpcode(d);
    };
    auto plain = [&] { return pushOpcode(d) | complete(); };
    CCParam* const r1 = &m_radix1;
    if (d > 63)
        return abandon();
    switch (m_opcodeRow) {
    case kStart:
        if (d >= 16) {
            // A bare delta header: command 16, the header is the delta's first byte.
            const uint32_t r = queue(16, { &m_delta });
            m_delta.feed(d);
            return r;
        }
        switch (d) {
        case 0: case 2: case 3: case 10: return plain();
        case 1: return queue(d, { &m_radix3 });
        case 4: case 7: case 9: return queue(d, { r1 });
        case 5: return queue(d, { &m_string });
        case 6: return queue(d, { &m_delta });
        case 8: return prefix(kAfter8);
        case 11: return prefix(kAfter11);
        case 12: return prefix(kAfter12);
        case 13: return prefix(kAfter13);
        case 14:
            m_decodingMode = kExtended;
            return pushOpcode(d);
        default: { // 15: skip to the end of the message
            const uint32_t r = plain();
            m_decodingMode = kSkip;
            m_skipBudget = 255;
            return r;
        }
        }
    case kAfter8:
        switch (d) {
        case 0: case 1: case 9: case 10: case 11: case 12: case 13: return plain();
        case 2: case 3: case 7: return queue(d, { r1 });
        case 4: case 5: case 6: case 8: return queue(d, { &m_nibbleString });
        default: return abandon();
        }
    case kAfter11:
        switch (d) {
        case 0: return prefix(kAfter11_0);
        case 5: return prefix(kAfter11_5);
        case 6: return plain();
        case 7: return prefix(kAfter11_7);
        case 8: return queue(d, { r1 });
        default: return abandon();
        }
    case kAfter11_0:
        switch (d) {
        case 3: case 4: case 6: return plain();
        case 5: return queue(d, { r1, r1, r1, r1, r1, r1 });
        case 8: return prefix(kAfter11_0_8);
        case 9: return prefix(kAfter11_0_9);
        default: return abandon();
        }
    case kAfter11_0_8: return d == 11 ? queue(d, { r1, r1 }) : abandon();
    case kAfter11_0_9: return d == 11 ? prefix(kAfter11_0_9_11) : abandon();
    case kAfter11_0_9_11: return d == 7 ? queue(d, { r1 }) : abandon();
    case kAfter11_5:
        if (d == 14)
            return queue(d, { &m_delta, &m_delta, &m_delta });
        if (d == 15)
            return queue(d, { &m_delta, &m_delta, &m_delta, &m_delta });
        return abandon();
    case kAfter11_7: return d == 6 ? queue(d, { &m_delta }) : abandon();
    case kAfter12: {
        if (d >= 16)
            return abandon();
        // Bit 0 and bit 1 are the first two values, bit 2 a circle instead of an arc, bit 3
        // long deltas.
        const uint32_t r = m_list.addInt(d & 1) | m_list.addInt((d >> 1) & 1);
        CCParam* const delta = (d & 8) ? static_cast<CCParam*>(&m_longDelta) : &m_delta;
        const uint8_t stored = (d >> 2) & 1;
        return r | (stored ? queue(stored, { delta }) : queue(stored, { delta, delta }));
    }
    case kAfter13: {
        uint32_t r = m_list.addInt(d);
        if (d < 2)
            return r | complete();
        clearQueue();
        m_queue.push(&m_dashDelta);
        resetDecoder(&m_dashDelta);
        m_dashDelta.feed(d);
        m_decodingMode = kParameters;
        return r;
    }
    default: return abandon();
    }
}

uint32_t CCDecoder::extended(uint8_t d)
{
    CCParam* const r1 = &m_radix1;
    CCParam* const r2 = &m_radix2;
    CCParam* const r3 = &m_radix3;
    m_opcodeRow = kStart;
    if (d <= 5) {
        // The opcode byte is the composed value's first byte.
        const uint32_t r = queue(d, { &m_composed3x4 });
        m_composed3x4.feed(d);
        return r;
    }
    if (d >= 8 && d <= 12) {
        const uint32_t r = m_list.addInt(d - 8) | pushOpcode(d);
        return r | complete();
    }
    switch (d) {
    case 6: case 7: case 43: return queue(d, { &m_string });
    case 13: return queue(d, { &m_composed3x4, &m_symbol });
    case 14: case 16: case 24: case 25: case 39: return pushOpcode(d) | complete();
    case 15: case 31: return queue(d, { &m_composed5x4 });
    case 17: case 19: case 26: case 27: case 29: case 36: return queue(d, { r1 });
    case 18: case 37: return queue(d, { r1, r1, r1 });
    case 20: return queue(d, { &m_composed3x4 });
    case 21: return queue(d, { r1, &m_composed6x6 });
    case 22: return queue(d, { r1, r1, &m_pixelLine });
    case 28: return queue(d, { r1, r1, r1, r1 });
    case 30: return queue(d, { r1, r1 });
    case 32: case 44: return queue(d, { r3 });
    case 33: return queue(d, { r3, &m_composed6x6 });
    case 34: return queue(d, { r2, r1, &m_pixelLine });
    case 35: return queue(d, { r3, r2, r2, r2, r2 });
    case 38: return queue(d, { r2 });
    case 40: return queue(d, { r1, r3, r1, r1, r1, r1, r1, r1, r1, r1, r1, r1, r1, r1, r1 });
    case 41: return queue(d, { r2, r1 });
    case 42: return queue(d, { &m_delta, &m_delta, r1, &m_delta });
    default: return abandon(); // 23 and 45 on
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
