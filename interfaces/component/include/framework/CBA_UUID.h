/*
 * Stores an identifier as four integers and six node bytes, 16 bytes in all, so that it can be
 * copied and compared by value. A default-constructed id is all zero, and text is converted only
 * when the constructor is called explicitly.
 */
#pragma once
// 16-byte interface and class identifier, parsed from its 36-character text.
#include <cstdint>

class CBA_UUID {
public:
    CBA_UUID() = default;
    explicit CBA_UUID(const char* text);
    CBA_UUID(const CBA_UUID&) = default;
    CBA_UUID& operator=(const CBA_UUID&) = default;

    void assign(const CBA_UUID& other) { *this = other; }
    bool operator==(const CBA_UUID& other) const;
    bool operator!=(const CBA_UUID& other) const { return !(*this == other); }

    uint32_t group1() const { return m_data1; }
    uint16_t group2() const { return m_data2; }
    uint16_t group3() const { return m_data3; }
    uint16_t group4() const { return m_data4; }
    // Points at six raw bytes inside this object, without a terminator, and is valid only while
    // the object lives.
    const uint8_t* node() const { return m_node; }

private:
    uint32_t m_data1 { 0 };
    uint16_t m_data2 { 0 };
    uint16_t m_data3 { 0 };
    uint16_t m_data4 { 0 };
    uint8_t m_node[6] {};
};
