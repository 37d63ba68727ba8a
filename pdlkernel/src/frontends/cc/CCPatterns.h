#pragma once
// The pens of the CC language: per pen up to four 1-bit fill patterns (cyan, magenta, yellow,
// black) chosen from 16 built-in patterns, 224 downloaded ones and 16 generated greys, and the
// default pen colours and widths.
#include "graphics/VurnLight.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class RotatorSelector;

// A square 1-bit pattern, width / 8 bytes per row, most significant bit leftmost.
struct CCPattern {
    uint16_t width { 0 };
    uint16_t height { 0 };
    std::vector<uint8_t> rows;
    bool bit(int row, int column) const
    {
        return (rows[size_t(row) * (width / 8) + size_t(column / 8)] >> (7 - column % 8)) & 1;
    }
};

struct CCPenDefinition {
    uint16_t cyan { 0 }, magenta { 0 }, yellow { 0 }, black { 0 };
    int32_t userDefined { 0 };
    // 1 while the pen draws in the colour of its record (an intensity from command 66, colour
    // bytes from command 88, with the vector-language flag), not a pattern.
    int32_t ownRecord { 0 };
    // The grey pattern of a density (command 66 without the vector-language flag), 0 none.
    uint16_t density { 0 };
};

class CCPatterns {
public:
    static constexpr int kPens = 1026;
    static constexpr int kFirstUser = 16;
    static constexpr int kFirstGrey = 240;

    CCPatterns();
    ~CCPatterns();
    CCPatterns(const CCPatterns&) = delete;
    CCPatterns& operator=(const CCPatterns&) = delete;

    void initPenPatterns();
    void buildGreyPatterns();
    // Widths and colours of the first count pens: monochrome (mode other than 2) or colour.
    static void initPenColours(std::vector<PenState>& pens, size_t count, int32_t colourMode, float baseWidth);

    // 0-15 built-in, 16-239 downloaded (the solid grey when missing), 240-255 grey, above: solid.
    const CCPattern& lookUp(int index) const;
    // The union of two patterns, each tiled to the wider one's size.
    static CCPattern merge(const CCPattern& a, const CCPattern& b);
    // Row n (from 1) of downloaded pattern index of size s; the last row completes it, turned a
    // quarter turn by the patterns' rotator (made on first use; without memory for the turn the
    // pattern stays as stored). 0, or 0x40000 for a row or size the pattern cannot hold.
    uint32_t storePatternRow(int index, int n, const uint8_t* row, int s);
    void releaseUserPatterns();

    CCPenDefinition& pen(int p) { return m_pens[size_t(p)]; }
    const CCPenDefinition& pen(int p) const { return m_pens[size_t(p)]; }

    // The first 64 positions of the dot order (row, column), for the tests.
    static const uint8_t (&dotOrderStart())[20][2];

private:
    std::array<CCPattern, 256> m_builtin;
    std::array<CCPattern, 224> m_user;
    std::array<bool, 224> m_userComplete {};
    std::vector<CCPenDefinition> m_pens;
    std::unique_ptr<RotatorSelector> m_rotator;
};
