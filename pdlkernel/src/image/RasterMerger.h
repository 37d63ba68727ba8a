#pragma once
// Whole-band merges into the merge engine's destination, line by line over the part of the band
// inside the paint rectangle: one merger per destination depth.
#include "image/MergeContext.h"

#include <cstdint>
#include <vector>

class IRasterBuffer;

class RasterMerger {
public:
    virtual ~RasterMerger() = default;
    virtual void newPage() = 0;

    void setContext(MergeContext* context) { m_context = context; }
    // Chooses the line operation from the context's transparency mode and ROP code.
    void update();
    // 1 merged (or nothing to merge), 0 a band this merger cannot take.
    int mergeBand(IRasterBuffer& band);
    static int intersect(const MergeRect& a, const MergeRect& b, MergeRect& out);

protected:
    enum class LineOperation { Nothing, Copy, Darken, Rop, CopyInk, RopInk };
    // The chosen operation on one line (one decision per line, none per pixel).
    void applyLine(const uint8_t* s, uint8_t* d);
    virtual void copyLine(const uint8_t* s, uint8_t* d) = 0;
    virtual void darkenLine(const uint8_t* s, uint8_t* d) = 0;
    virtual void ropLine(const uint8_t* s, uint8_t* d) = 0;
    virtual void copyInkLine(const uint8_t* s, uint8_t* d) = 0;
    virtual void ropInkLine(const uint8_t* s, uint8_t* d) = 0;
    virtual int mergeLines() = 0;
    virtual int attachBand(IRasterBuffer& band) = 0;
    // Position, size and plane addresses of a band; false without data or size.
    bool readBand(IRasterBuffer& band, int planes, int bits);

    MergeRect m_overlap;
    int32_t m_lineCount { 0 }, m_pixelCount { 0 };
    LineOperation m_lineOperation { LineOperation::Nothing };
    int32_t m_bandY { 0 }, m_bandX { 0 };
    int32_t m_bandFormat { 0 };
    uint8_t m_bandPlanes { 0 }, m_bandBits { 0 };
    int32_t m_bandLines { 0 }, m_bandPixels { 0 }, m_bandBytesPerLine { 0 };
    int32_t m_bandLineStep { 0 }, m_bandLineBytes { 0 }; // within one plane
    uint8_t* m_bandPlane[4] { nullptr, nullptr, nullptr, nullptr };
    MergeRect m_bandRect;
    MergeContext* m_context { nullptr };
};

// Grey 8-bit destinations, grey bands.
class K8RasterMerger final : public RasterMerger {
public:
    void newPage() override { }

protected:
    void copyLine(const uint8_t* s, uint8_t* d) override;
    void darkenLine(const uint8_t* s, uint8_t* d) override;
    void ropLine(const uint8_t* s, uint8_t* d) override;
    void copyInkLine(const uint8_t* s, uint8_t* d) override;
    void ropInkLine(const uint8_t* s, uint8_t* d) override;
    int mergeLines() override;
    int attachBand(IRasterBuffer& band) override;
};

// RGB 24-bit destinations, RGB or grey bands (a grey g stands for g, g, g).
class RGB24RasterMerger final : public RasterMerger {
public:
    void newPage() override { }

protected:
    void copyLine(const uint8_t* s, uint8_t* d) override;
    void darkenLine(const uint8_t* s, uint8_t* d) override;
    void ropLine(const uint8_t* s, uint8_t* d) override;
    void copyInkLine(const uint8_t* s, uint8_t* d) override;
    void ropInkLine(const uint8_t* s, uint8_t* d) override;
    int mergeLines() override;
    int attachBand(IRasterBuffer& band) override;
    template <class PerPixel>
    void eachPixel(const uint8_t* s, uint8_t* d, PerPixel f);
};

// 1-bit destinations of one, three or four planes (1 = ink).
class BilevelRasterMerger final : public RasterMerger {
public:
    void newPage() override { m_shiftBufferValid = false; }

protected:
    void copyLine(const uint8_t* s, uint8_t* d) override;
    void darkenLine(const uint8_t* s, uint8_t* d) override;
    void ropLine(const uint8_t* s, uint8_t* d) override;
    void copyInkLine(const uint8_t* s, uint8_t* d) override;
    void ropInkLine(const uint8_t* s, uint8_t* d) override;
    void clearSpan(uint8_t* d);
    // Clears the span's bits where the source line has ink.
    void clearUnderInk(const uint8_t* s, uint8_t* d);
    int mergeLines() override;
    int attachBand(IRasterBuffer& band) override;

private:
    void alignSource(const uint8_t* sourceLine, int32_t sourceBytes, int64_t firstBit);
    template <class PerWord>
    void eachWord(const uint8_t* s, uint8_t* d, PerWord f);

    int32_t m_shift { 0 };
    int32_t m_sourceWords { 0 }, m_destinationWords { 0 };
    uint32_t m_firstMask { 0 }, m_lastMask { 0 };
    std::vector<uint32_t> m_shiftBuffer;
    bool m_shiftBufferValid { false };
    int32_t m_lastBandX { 0 };
    bool m_bwIntoCmyk { false };
};
