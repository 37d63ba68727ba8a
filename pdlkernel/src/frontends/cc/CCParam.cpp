/*
 * Decodes command parameters one byte at a time, each class being a small state machine. A feed
 * answers that more bytes are needed, that a value is ready with others to follow, that the
 * parameter is complete, or that the byte is bad. Byte counts run against a target that is either
 * fixed beforehand or taken from a leading header or length byte. The coordinate decoders share
 * one pair reader, which the circle and dash forms restart for each further pair.
 */
#include "frontends/cc/CCParam.h"

namespace {

// Digit accumulation wraps like the 32-bit words it is kept in, without signed overflow.
int32_t accumulate(int32_t value, uint16_t radix, uint8_t digit)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) * radix + digit);
}

// Multiplying by -1 in unsigned arithmetic gives the two's complement negation, even for the
// smallest value.
int32_t times(int32_t value, int32_t factor)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) * static_cast<uint32_t>(factor));
}

struct Header {
    uint16_t xDigits, yDigits;
    int16_t signX, signY;
};

// Header bytes 16 to 63: groups of four share the digit counts, the low two bits pick the signs.
Header header(uint8_t h)
{
    static constexpr uint8_t kDigits[12][2] = { { 3, 3 }, { 2, 2 }, { 1, 1 }, { 0, 0 }, { 0, 0 }, { 0, 0 },
        { 2, 3 }, { 1, 3 }, { 3, 2 }, { 3, 1 }, { 1, 2 }, { 2, 1 } };
    // Byte 41 gives g = 6, s = 1: two x digits, three y digits, x negative. Callers must keep h
    // within 16 to 63 or the table is overrun.
    const int g = (h - 16) / 4, s = (h - 16) % 4;
    if (g >= 3 && g <= 5) {
        // One coordinate only.
        const uint16_t n = static_cast<uint16_t>(6 - g);
        switch (s) {
        case 0: return { 0, n, 1, 1 };
        case 1: return { n, 0, -1, 1 };
        case 2: return { n, 0, 1, 1 };
        default: return { 0, n, 1, -1 };
        }
    }
    return { kDigits[g][0], kDigits[g][1], static_cast<int16_t>((s & 1) ? -1 : 1),
        static_cast<int16_t>((s & 2) ? -1 : 1) };
}

} // namespace

// The first byte supplies the high bits and the second the low ones: with widths 3 and 4, bytes 5
// and 9 give 5 * 16 + 9 = 89.
CCParamComposedByte::CCParamComposedByte(int high, int low)
    : m_highMask(static_cast<uint16_t>((1u << high) - 1))
    , m_lowMask(static_cast<uint16_t>((1u << low) - 1))
    , m_shift(static_cast<uint8_t>(low))
{
}

int CCParamComposedByte::feed(uint8_t d)
{
    ++m_count;
    if (m_count == 1) {
        m_value = (d & m_highMask) << m_shift;
        return ccfeed::kMore;
    }
    if (m_count == 2) {
        m_value += d & m_lowMask;
        return ccfeed::kDone;
    }
    return ccfeed::kBad;
}

int CCParamRadix::feed(uint8_t d)
{
    ++m_count;
    if (m_count > m_target)
        return ccfeed::kBad;
    // Most significant digit first: in radix 64, digits 1 and 2 give 66.
    m_value = accumulate(m_value, m_radix, d);
    return m_count == m_target ? ccfeed::kDone : ccfeed::kMore;
}

void CCParamDelta::reset()
{
    m_count = 0, m_target = 1, m_value = 0;
    m_signX = m_signY = 1;
}

int CCParamDelta::feed(uint8_t d)
{
    ++m_count;
    if (m_count == 1) {
        if (d < 16 || d > 63) {
            // Back to zero, so that the next byte is again taken as a header.
            m_count = 0;
            return ccfeed::kBad;
        }
        const Header h = header(d);
        m_x = m_y = 0;
        m_signX = h.signX, m_signY = h.signY;
        m_xLeft = h.xDigits, m_yLeft = h.yDigits;
        m_target = static_cast<uint16_t>(1 + h.xDigits + h.yDigits);
        return ccfeed::kMore;
    }
    if (m_count > m_target)
        return ccfeed::kBad;
    if (m_xLeft) {
        m_x = accumulate(m_x, m_radix, d);
        --m_xLeft;
    } else if (m_yLeft) {
        m_y = accumulate(m_y, m_radix, d);
        --m_yLeft;
    }
    // Signs are applied once, after the last digit. Every header announces at least one digit, so
    // completion always comes on a digit byte.
    if (m_xLeft == 0 && m_yLeft == 0) {
        m_x = times(m_x, m_signX);
        m_y = times(m_y, m_signY);
        return ccfeed::kDone;
    }
    return ccfeed::kMore;
}

void CCParamDelta::emit(ParameterList& list)
{
    // y is added only after x was accepted, so it cannot land in x's place.
    if (list.addInt(m_x) == 0)
        list.addInt(m_y);
}

void CCParamDeltaCircle::reset()
{
    CCParamDelta::reset();
    m_longX = m_longY = 0;
    m_halvesLeft = 2;
}

int CCParamDeltaCircle::feed(uint8_t d)
{
    const int r = CCParamDelta::feed(d);
    if (r != ccfeed::kDone)
        return r;
    // The first pair is the high part, in units of 4096, and the second is added with its own
    // signs: x of 2, then -5, gives 8187.
    if (m_halvesLeft == 2) {
        m_longX = times(m_x, 4096);
        m_longY = times(m_y, 4096);
        m_halvesLeft = 1;
        // Only the base state restarts; this class's own reset would also clear the high part just
        // stored.
        CCParamDelta::reset();
        return ccfeed::kMore;
    }
    m_halvesLeft = 0;
    m_longX = static_cast<int32_t>(static_cast<uint32_t>(m_longX) + static_cast<uint32_t>(m_x));
    m_longY = static_cast<int32_t>(static_cast<uint32_t>(m_longY) + static_cast<uint32_t>(m_y));
    return ccfeed::kDone;
}

void CCParamDeltaCircle::emit(ParameterList& list)
{
    if (list.addInt(m_longX) == 0)
        list.addInt(m_longY);
}

void CCParamDeltaDash::reset()
{
    CCParamDelta::reset();
    m_pairsLeft = 0;
    m_value = -1; // the next byte is the element count
}

int CCParamDeltaDash::feed(uint8_t d)
{
    if (m_value == -1) {
        m_value = 0;
        // The count is of single elements, rounded up to whole pairs: 5 elements need 3 pairs. A
        // count of 0 is refused.
        m_pairsLeft = static_cast<uint16_t>((d + 1) / 2);
        CCParamDelta::reset();
        m_value = 0;
        return m_pairsLeft == 0 ? ccfeed::kBad : ccfeed::kMore;
    }
    const int r = CCParamDelta::feed(d);
    if (r != ccfeed::kDone)
        return r;
    --m_pairsLeft;
    return m_pairsLeft ? ccfeed::kValue : ccfeed::kDone;
}

void CCParamDeltaDash::emit(ParameterList& list)
{
    // The restart makes the next byte a header. The caller must therefore emit after each kValue,
    // or the following byte exceeds the finished pair's target and is bad.
    CCParamDelta::emit(list);
    CCParamDelta::reset();
}

void CCParamString::reset()
{
    m_count = 0, m_target = 1, m_value = 0;
    m_phase = 1;
    m_text.clear();
}

int CCParamString::feed(uint8_t d)
{
    if (m_phase == 1) {
        m_phase = 2;
        // Counting restarts after the length byte, so the target covers characters only. Length 0
        // completes at once with empty text.
        m_count = 0;
        m_target = d;
        return d == 0 ? ccfeed::kDone : ccfeed::kMore;
    }
    ++m_count;
    if (m_count > m_target)
        return ccfeed::kBad;
    m_text.push(static_cast<char>(static_cast<uint8_t>(d + m_offset)));
    return m_count == m_target ? ccfeed::kDone : ccfeed::kMore;
}

int CCParamStringNibble::feed(uint8_t d)
{
    if (m_phase == 1) {
        m_phase = 2;
        m_count = 0;
        // Two bytes make one character, so the length is doubled; 255 gives 510, which still fits
        // 16 bits.
        m_target = static_cast<uint16_t>(2 * d);
        return d == 0 ? ccfeed::kDone : ccfeed::kMore;
    }
    ++m_count;
    if (m_count > m_target)
        return ccfeed::kBad;
    if (m_count & 1) {
        m_high = static_cast<uint8_t>(d + m_offset);
        return ccfeed::kMore;
    }
    // With offset 0, bytes 4 and 1 give 0x41. The offset is added to each half, and the sum is cut
    // to 8 bits.
    const uint8_t c = static_cast<uint8_t>(m_high * 16 + m_offset + d);
    m_text.push(static_cast<char>(c));
    m_high = c;
    return m_count == m_target ? ccfeed::kDone : ccfeed::kMore;
}

CCParamPixelLine::CCParamPixelLine(int width, int bitsPerByte)
    : m_bitsPerByte(static_cast<uint16_t>(bitsPerByte))
    , m_mask(static_cast<uint16_t>(bitsPerByte == 8 ? 255 : (1u << bitsPerByte) - 1))
    , m_bytesPerValue(static_cast<uint16_t>(width / bitsPerByte))
{
}

int CCParamPixelLine::feed(uint8_t d)
{
    ++m_count;
    if (m_count > m_target)
        return ccfeed::kBad;
    // Earlier bits move up and each byte adds its low bits: at 6 bits per byte, 1 then 2 gives 66.
    m_value = static_cast<int32_t>((static_cast<uint32_t>(m_value) << m_bitsPerByte) | (d & m_mask));
    return m_count == m_target ? ccfeed::kDone : ccfeed::kMore;
}

int CCParamSymbol::feed(uint8_t d)
{
    ++m_count;
    if (m_count == 1) {
        m_target = static_cast<uint16_t>(2 * d);
        // The doubled count is itself handed out as the first value, ahead of the data bytes.
        m_value = m_target;
        return ccfeed::kValue;
    }
    if (m_target == 0 || m_count > m_target + 1)
        return ccfeed::kBad;
    m_value = d;
    // The count byte is included in m_count, so the last data byte is number m_target + 1: a first
    // byte of 3 means six more, and the seventh byte completes the symbol.
    return m_count <= m_target ? ccfeed::kValue : ccfeed::kDone;
}
