#pragma once
// The halftoners' common window and band bookkeeping, and the threshold-matrix halftoner.
#include "framework/IParameterSet.h"
#include "framework/IRasterBuffer.h"

#include <cstdint>

class HalftonerBase {
public:
    static constexpr int MaxPlanes = 7;

    virtual ~HalftonerBase() = default;
    virtual int initialise(int mode, const uint16_t* const* inkingTables, uint8_t inkingInkCount, uint16_t sampleCount,
        const uint8_t* const* matrices, uint8_t matrixInks, uint16_t matrixHeight, uint16_t matrixWidth)
        = 0;
    virtual int setUp(IParameterSet& parameters, IRasterBuffer& band);
    virtual int processBand(IRasterBuffer& band, IRasterBuffer& output) = 0;
    virtual void reset() = 0;

    // Fills a 1-bit output raster with 0: 1, or 0 for another depth.
    static int clearOutput(IRasterBuffer& output);

    int kind() const { return m_kind; }
    int32_t currentLine() const { return m_currentLine; }

protected:
    // Where the lines of one band are read and written.
    struct Addressing {
        const uint8_t* in[MaxPlanes] {};
        uint32_t* out[MaxPlanes] {};
        int64_t inLineStep { 0 };
        int64_t outLineWords { 0 };
    };
    enum class Located { Refused, Outside, Inside };

    // The common steps: depth and format checks, window, gap and width tests, output addressing.
    // Outside: the band lies outside the window (nothing addressed).
    Located locate(IRasterBuffer& band, IRasterBuffer& output, Addressing& a);
    // Input addressing of an 8-bit band by its organisation; false for another organisation.
    bool addressInput8(IRasterBuffer& band, int organisation, Addressing& a);
    // Output bit of window pixel k (the pixel's own position in the band's line).
    int64_t outputBit(int32_t k) const { return static_cast<int64_t>(m_pixelOffset) + k; }
    static void setBit(uint32_t* line, int64_t bit)
    {
        reinterpret_cast<uint8_t*>(line)[bit >> 3] |= static_cast<uint8_t>(0x80u >> (bit & 7));
    }
    static bool testBit(const uint32_t* line, int64_t bit)
    {
        return (reinterpret_cast<const uint8_t*>(line)[bit >> 3] & (0x80u >> (bit & 7))) != 0;
    }

    uint8_t m_maxInks { 0 };
    int32_t m_mode { 0 };
    int32_t m_kind { 0 };
    uint8_t m_format { 0 };
    uint8_t m_planes { 0 };
    uint8_t m_bitsPerPixel { 0 };
    int32_t m_originLine { 0 }, m_originPixel { 0 };
    uint8_t m_userWindow { 0 };
    int32_t m_top { INT32_MIN }, m_left { INT32_MIN };
    int32_t m_bottom { INT32_MAX }, m_right { INT32_MAX };
    int32_t m_currentLine { 0 };
    int32_t m_stride { 1 };
    int32_t m_firstLineInBand { 0 };
    int32_t m_lineCount { 1 };
    int32_t m_pixelOffset { 0 };
    int32_t m_windowWidth { 1 };
    int32_t m_firstWord { 0 }, m_firstBit { 0 };
    int32_t m_lastWord { 0 }, m_lastBit { 0 };
};

class MaskBasedHalftoner : public HalftonerBase {
public:
    MaskBasedHalftoner() { m_kind = 0; }

    int initialise(int mode, const uint16_t* const* inkingTables, uint8_t inkingInkCount, uint16_t sampleCount,
        const uint8_t* const* matrices, uint8_t matrixInks, uint16_t matrixHeight, uint16_t matrixWidth) override;
    int setUp(IParameterSet& parameters, IRasterBuffer& band) override;
    int processBand(IRasterBuffer& band, IRasterBuffer& output) override;
    void reset() override { m_rowCounter = 0; }

private:
    void processLines8(Addressing& a);

    const uint8_t* const* m_matrices { nullptr };
    uint8_t m_matrixInks { 0 };
    uint16_t m_matrixHeight { 0 }, m_matrixWidth { 0 };
    uint32_t m_rowCounter { 0 };
};
