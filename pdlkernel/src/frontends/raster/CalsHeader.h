#pragma once
// CALS raster headers: the keyword that starts one, and its 16 records of 128 bytes.
#include <cstdint>

namespace raster {

// Finds "SRCDOCID" or "SPECVERS" (any case) in a byte sequence, one byte at a time.
class CalsKeyword {
public:
    // 1 when the byte completes a keyword.
    int feed(uint8_t byte);
    void clear() { *this = CalsKeyword {}; }

private:
    uint32_t m_window { 0 };
    bool m_srcd { false };
    bool m_spec { false };
    uint32_t m_since { 0 };
};

struct CalsHeader {
    static constexpr uint32_t kBytes = 2048;
    int32_t rtype { -999 };
    int32_t orient[2] { -999, -999 };
    int32_t pixels { -999 }, lines { -999 };
    float density { 200.0f };
    // Scan tags from the notes: three digits and a name, a colour digit and a name.
    uint8_t digits[3] {};
    char name[11] {};
    uint8_t colourDigit { 0 };
    char colourName[11] {};
};

// Reads the records of a 2,048-byte header (keywords in any case).
CalsHeader parseCalsHeader(const uint8_t* header);

// 1 when the G4 end-of-facsimile-block (0x001001) ends with this byte: the bits go through a
// 24-bit register that persists between calls.
class EndOfBlockFinder {
public:
    bool feed(uint8_t byte);
    void clear() { m_bits = 0; m_count = 0; }

private:
    uint32_t m_bits { 0 };
    uint32_t m_count { 0 };
};

} // namespace raster
