#pragma once
// Turns a line of grey levels (0 no ink .. 255 full) into a line of bilevel pixels, carrying the
// quantisation error to the right and to the next line: mode 2 Floyd-Steinberg in 20-bit fixed
// point, mode 3 a random split between right and below with 16-bit errors. The error lines live
// in memory the owner lends (layOut).
#include <cstdint>

class ErrorDiffuser {
public:
    explicit ErrorDiffuser(uint32_t mode);

    // Carves the three lines (each with one margin cell on either side) from memory + used and
    // adds their size to used.
    void layOut(uint8_t* memory, uint32_t& used);
    void setWidth(int32_t width) { lineWidth = width; }
    void setBitOffset(uint8_t bit) { startBit = bit; }
    void setClipOffset(int32_t offset) { clipOffset = offset; }
    // Sets or clears the lineWidth target pixels from startBit on; other bits stay.
    void diffuseLine(const uint8_t* grey, uint8_t* target);
    void diffuseRandom(const uint8_t* grey, uint8_t* target);

    // The multiply-with-carry generator of mode 3 (one per thread).
    static void seedRandom(uint32_t seed);
    static uint32_t drawRandom();

    uint32_t diffusionMode { 3 };
    uint8_t startBit { 0 };
    int32_t lineWidth { 0 };
    int32_t clipOffset { 0 };
    // Line capacity in cells (the width at layOut).
    int32_t capacity { 0 };

private:
    // Cell i (-1 .. width) of a line.
    template <class T>
    T* cells(uint8_t* line) const
    {
        return reinterpret_cast<T*>(line) + 1;
    }

    uint8_t* m_current { nullptr };
    uint8_t* m_next { nullptr };
    uint8_t* m_input { nullptr };
};
