/*
 * Does the arithmetic of closed index ranges and of windows made from a line range and a pixel
 * range: building, measuring, intersecting and scaling. A window treats its two axes independently
 * by handing each to ImageSpan. Emptiness and unboundedness travel as flags beside the end points,
 * so the flags have to be consulted before the end points mean anything.
 */
#include "image/ImageWindow.h"

#include <algorithm>
#include <cstring>

void* copyInt4(void* destination, const void* source)
{
    std::memmove(destination, source, sizeof(Int4));
    return destination;
}

void ImageSpan::set(int32_t first, int32_t last, int32_t unbounded)
{
    m_first = first;
    m_last = last;
    m_unbounded = unbounded;
    // An unbounded span is not marked empty, whatever its end points; 5 .. 4 is empty, 5 .. 5
    // holds one index.
    m_empty = unbounded == 0 && last < first ? 1 : 0;
}

void ImageSpan::assignAll(int32_t first, int32_t last, int32_t unbounded, int32_t empty)
{
    m_first = first;
    m_last = last;
    m_unbounded = unbounded;
    m_empty = empty;
}

uint32_t ImageSpan::length() const
{
    if (m_unbounded)
        return 0xFFFFFFFFu;
    if (m_empty)
        return 0;
    // Widened first because the difference can exceed int32_t: -2000000000 .. 2000000000 gives
    // 4000000001, which still fits uint32_t.
    return static_cast<uint32_t>(static_cast<int64_t>(m_last) - m_first + 1);
}

ImageSpan ImageSpan::intersect(const ImageSpan& a, const ImageSpan& b)
{
    ImageSpan r;
    if (a.m_unbounded) {
        // b's flags come along, so two unbounded spans meet in an unbounded one.
        copyInt4(&r, &b);
    } else if (b.m_unbounded) {
        copyInt4(&r, &a);
        r.m_unbounded = 0;
    } else if (a.m_empty || b.m_empty) {
        // The end points -1 .. 0 would count as two indices; the empty flag is what makes length()
        // return 0.
        r.assignAll(-1, 0, 0, 1);
    } else {
        const int32_t first = std::max(a.m_first, b.m_first);
        const int32_t last = std::min(a.m_last, b.m_last);
        r.assignAll(first, last, 0, last < first ? 1 : 0);
    }
    return r;
}

ImageWindow& ImageWindow::set(int32_t firstLine, int32_t firstPixel, int32_t lastLine, int32_t lastPixel,
    int32_t linesUnbounded, int32_t pixelsUnbounded)
{
    m_y.set(firstLine, lastLine, linesUnbounded);
    m_x.set(firstPixel, lastPixel, pixelsUnbounded);
    return *this;
}

void ImageWindow::extent(int32_t& firstLine, int32_t& firstPixel, int32_t& lastLine, int32_t& lastPixel,
    int32_t& linesUnbounded, int32_t& pixelsUnbounded) const
{
    firstLine = m_y.first();
    firstPixel = m_x.first();
    lastLine = m_y.last();
    lastPixel = m_x.last();
    linesUnbounded = m_y.unbounded();
    pixelsUnbounded = m_x.unbounded();
}

ImageWindow ImageWindow::intersect(const ImageWindow& a, const ImageWindow& b)
{
    ImageWindow r;
    r.set(0, 0, 0, 0, 0, 0);
    r.m_y = ImageSpan::intersect(a.m_y, b.m_y);
    r.m_x = ImageSpan::intersect(a.m_x, b.m_x);
    return r;
}

ImageWindow windowFromParameter(const PtrOf<IParameter>& parameter)
{
    IParameter* p = parameter.get();
    ImageWindow w;
    w.set(p->GetInteger(0), p->GetInteger(1), p->GetInteger(2), p->GetInteger(3), 0, 0);
    return w;
}

void windowScaleFactors(const ImageWindow& from, const ImageWindow& to, float& lineFactor, float& pixelFactor)
{
    // An unbounded length, 0xFFFFFFFF, turns into -1 here, so the test below skips it just as it
    // skips an empty span, and the caller's factor keeps its earlier value.
    const auto n = static_cast<int32_t>(from.ySpan().length());
    const auto m = static_cast<int32_t>(to.ySpan().length());
    if (n > 0)
        lineFactor = static_cast<float>(m) / static_cast<float>(n);
    const auto nx = static_cast<int32_t>(from.xSpan().length());
    const auto mx = static_cast<int32_t>(to.xSpan().length());
    if (nx > 0)
        pixelFactor = static_cast<float>(mx) / static_cast<float>(nx);
}
