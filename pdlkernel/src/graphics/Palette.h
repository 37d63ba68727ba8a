#pragma once
// The indexed-colour table of the kernel: up to 256 RGB entries, each with its grey ink and a
// flag, and the colour range that maps a language's component values (between a black and a
// white reference per component) onto bytes. A plain record: no heap, no virtual operations.
// Operations answer 0, or kInvalid for an index or size out of range.
#include <cstdint>

struct ColourTable;

class Palette {
public:
    static constexpr uint32_t kInvalid = 0x40000;
    static constexpr int kEntries = 256;

    // No entries, the default range (white 255, black 0), flag source 1.
    void reset();
    uint32_t setSize(uint16_t count);
    // Stores the entry, its grey value and its flag.
    uint32_t setEntry(int index, uint8_t red, uint8_t green, uint8_t blue);
    // The same with each value mapped through the colour range (compared as signed 16-bit values).
    uint32_t setEntryInRange(int index, int16_t red, int16_t green, int16_t blue);
    // One component mapped through the range (the value taken as 0-65535); grey value and flag
    // are left as they are.
    uint32_t setRed(int index, uint16_t value) { return setComponent(index, 0, value); }
    uint32_t setGreen(int index, uint16_t value) { return setComponent(index, 1, value); }
    uint32_t setBlue(int index, uint16_t value) { return setComponent(index, 2, value); }
    uint32_t setGrey(int index, uint8_t grey);
    // White references, then black references. A component whose white lies below its black is
    // inverted: both its references are kept negated, and so are its values before mapping.
    uint32_t setColorRange(int32_t whiteR, int32_t whiteG, int32_t whiteB, int32_t blackR, int32_t blackG, int32_t blackB);
    // Each value a signed 16-bit number (0x8000 read as -32767), or 0-65535.
    uint32_t setColorRangeSigned(const uint16_t (&values)[6]);
    uint32_t setColorRangeUnsigned(const uint16_t (&values)[6]);
    // Entries stored while the source is 0 carry flag 1.
    void setFlagSource(int32_t source) { m_flagSource = source; }
    // The grey value of every entry again; the flag source becomes 0.
    void recomputeGrey();

    // No bounds test: the caller passes an index below the count.
    static void getEntry(const Palette& palette, int index, uint8_t (&out)[3]);
    // White R, G, B, black R, G, B as stored.
    void getColorRange(int32_t (&out)[6]) const;
    // The references setColorRange received (an inverted component's negation undone).
    void givenColorRange(int32_t (&out)[6]) const;

    // 1 when an entry below the count has unequal components.
    int hasColor() const;
    // 0 grey entries of 0 and 255 only, 2 grey with levels between, 1 colour of 0 and 255 only,
    // 3 colour with levels between.
    int classify() const;
    // How index bit `bit` drives the components: 0x80 R, G and B on with the bit, 0x40 on without
    // it, else bits 1, 2, 4 (R, G, B follow the bit) and 8, 16, 32 (follow it inverted) that every
    // entry keeps; 0 when none does.
    int planeInversion(int bit) const;
    // 1 for the eight entries black, red, green, yellow, blue, magenta, cyan, white in the range
    // 0 to 255.
    int isDefaultRgb8() const;

    int count() const { return m_count; }
    const uint8_t* entry(int index) const { return m_entries[index & 255]; }
    uint8_t grey(int index) const { return m_grey[index & 255]; }
    int32_t flag(int index) const { return m_flags[index & 255]; }
    int32_t flagSource() const { return m_flagSource; }
    bool defaultRange() const { return m_defaultRange != 0; }
    bool inverted(int component) const { return m_inverted[component] != 0; }
    // The table of the raster processor's indexed kernels: RGB at 3i, grey ink at 768 + i.
    void toColourTable(ColourTable& table) const;

    // Grey ink of an RGB colour: 255 - ((77 R + 150 G + 29 B) >> 8).
    static uint8_t greyOf(uint8_t red, uint8_t green, uint8_t blue)
    {
        return static_cast<uint8_t>(255 - ((77 * red + 150 * green + 29 * blue) >> 8));
    }

private:
    uint32_t setComponent(int index, int component, uint16_t value);
    uint8_t map(int component, int32_t value) const;

    uint8_t m_entries[kEntries][3] {};
    uint8_t m_grey[kEntries] {};
    int32_t m_flags[kEntries] {};
    uint16_t m_count { 0 };
    int32_t m_white[3] { 255, 255, 255 };
    int32_t m_black[3] {};
    int32_t m_flagSource { 1 };
    int32_t m_defaultRange { 1 };
    int32_t m_inverted[3] {};
};
