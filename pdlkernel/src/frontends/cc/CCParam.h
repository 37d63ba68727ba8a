#pragma once
// The parameter decoders of the CC language. Each is fed one relative byte value at a time and
// answers whether it needs more, has a value, or refuses the byte. They are members of the
// decoder, reset and reused for every command.
#include "frontend/ParameterList.h"

#include <cstdint>

namespace ccfeed {
constexpr int kMore = 0;
constexpr int kDone = 1;
constexpr int kValue = 2; // a value is complete and more follow from the same decoder
constexpr int kBad = 3;
} // namespace ccfeed

class CCParam {
public:
    virtual ~CCParam() = default;
    virtual int feed(uint8_t d) = 0;
    virtual void reset() { m_count = 0, m_target = 0, m_value = 0; }
    virtual void emit(ParameterList& list) { list.addInt(m_value); }

protected:
    uint16_t m_count { 0 };
    uint16_t m_target { 0 };
    int32_t m_value { 0 };
};

// Two bytes: the high bits of the first, then the low bits of the second.
class CCParamComposedByte final : public CCParam {
public:
    CCParamComposedByte(int high, int low);
    int feed(uint8_t d) override;
    void reset() override { m_count = 0, m_target = 2, m_value = 0; }

private:
    uint16_t m_highMask, m_lowMask;
    uint8_t m_shift;
};

// n digits in the decoder's radix, most significant first.
class CCParamRadix final : public CCParam {
public:
    explicit CCParamRadix(int digits) : m_digits(static_cast<uint16_t>(digits)) { }
    void setRadix(uint16_t r) { m_radix = r; }
    int feed(uint8_t d) override;
    void reset() override { m_count = 0, m_value = 0, m_target = m_digits; }

private:
    uint16_t m_digits;
    uint16_t m_radix { 64 };
};

// A header byte (signs and digit counts of x and y), then the digits of x and of y.
class CCParamDelta : public CCParam {
public:
    void setRadix(uint16_t r) { m_radix = r; }
    int feed(uint8_t d) override;
    void reset() override;
    void emit(ParameterList& list) override;
    int32_t x() const { return m_x; }
    int32_t y() const { return m_y; }

protected:
    uint16_t m_radix { 64 };
    int16_t m_signX { 1 }, m_signY { 1 };
    uint16_t m_xLeft { 0 }, m_yLeft { 0 };
    int32_t m_x { 0 }, m_y { 0 };
};

// Two deltas: the first counts 4,096 times the second.
class CCParamDeltaCircle final : public CCParamDelta {
public:
    int feed(uint8_t d) override;
    void reset() override;
    void emit(ParameterList& list) override;

private:
    int32_t m_longX { 0 }, m_longY { 0 };
    uint16_t m_halvesLeft { 2 };
};

// An element count, then (count + 1) / 2 deltas, each emitted as it completes.
class CCParamDeltaDash final : public CCParamDelta {
public:
    int feed(uint8_t d) override;
    void reset() override;
    void emit(ParameterList& list) override;

private:
    uint16_t m_pairsLeft { 0 };
};

// A length byte, then that many characters offset by the message's base character.
class CCParamString : public CCParam {
public:
    void setOffset(uint8_t offset) { m_offset = offset; }
    int feed(uint8_t d) override;
    void reset() override;
    void emit(ParameterList& list) override { list.addString(m_text); }

protected:
    int32_t m_phase { 1 };
    uint8_t m_offset { 0 };
    TokenBuffer m_text;
};

// A character count, then two bytes per character (high half, low half).
class CCParamStringNibble final : public CCParamString {
public:
    int feed(uint8_t d) override;

private:
    uint8_t m_high { 0 };
};

// Eight bytes of four bits each: one 32-bit pixel row, first byte most significant.
class CCParamPixelLine final : public CCParam {
public:
    CCParamPixelLine(int width, int bitsPerByte);
    int feed(uint8_t d) override;
    void reset() override { m_count = 0, m_value = 0, m_target = m_bytesPerValue; }
    void emit(ParameterList& list) override { list.addUnsigned(static_cast<uint32_t>(m_value)); }

private:
    uint16_t m_bitsPerByte, m_mask, m_bytesPerValue;
};

// A count n (emitted as 2n), then 2n bytes each emitted as its own value.
class CCParamSymbol final : public CCParam {
public:
    int feed(uint8_t d) override;
};
