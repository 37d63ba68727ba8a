#pragma once
// Closed index ranges along one axis (possibly unbounded or empty) and windows of two of them:
// lines first, then pixels, in every pair and quadruple.
#include "framework/IParameter.h"

#include <cstdint>
#include <utility>

struct Int4 {
    int32_t v[4];
};

// Copies any record of four 32-bit values.
void* copyInt4(void* destination, const void* source);

class ImageSpan {
public:
    void set(int32_t first, int32_t last, int32_t unbounded);
    void assignAll(int32_t first, int32_t last, int32_t unbounded, int32_t empty);
    int32_t first() const { return m_first; }
    int32_t last() const { return m_last; }
    int32_t unbounded() const { return m_unbounded; }
    int32_t empty() const { return m_empty; }
    uint32_t length() const;
    static ImageSpan intersect(const ImageSpan& a, const ImageSpan& b);

private:
    int32_t m_first { 0 };
    int32_t m_last { 0 };
    int32_t m_unbounded { 0 };
    int32_t m_empty { 0 };
};

class ImageWindow {
public:
    ImageWindow& set(int32_t firstLine, int32_t firstPixel, int32_t lastLine, int32_t lastPixel,
        int32_t linesUnbounded, int32_t pixelsUnbounded);
    void assign(const ImageWindow& source) { *this = source; }
    void setYSpan(const ImageSpan& span) { m_y = span; }
    void setXSpan(const ImageSpan& span) { m_x = span; }
    ImageSpan ySpan() const { return m_y; }
    ImageSpan xSpan() const { return m_x; }
    std::pair<int32_t, int32_t> origin() const { return { m_y.first(), m_x.first() }; }
    std::pair<int32_t, int32_t> end() const { return { m_y.last(), m_x.last() }; }
    void extent(int32_t& firstLine, int32_t& firstPixel, int32_t& lastLine, int32_t& lastPixel, int32_t& linesUnbounded,
        int32_t& pixelsUnbounded) const;
    int isUnbounded() const { return m_y.unbounded() || m_x.unbounded() ? 1 : 0; }
    int isEmpty() const { return m_y.empty() || m_x.empty() ? 1 : 0; }
    static ImageWindow intersect(const ImageWindow& a, const ImageWindow& b);

private:
    ImageSpan m_y;
    ImageSpan m_x;
};

// A window parameter: first line, first pixel, last line, last pixel (both flags 0).
ImageWindow windowFromParameter(const PtrOf<IParameter>& parameter);
// lineFactor = lines(to) / lines(from) when lines(from) > 0, else unchanged; pixelFactor alike.
void windowScaleFactors(const ImageWindow& from, const ImageWindow& to, float& lineFactor, float& pixelFactor);
