#include "frontends/hp2/HPKernel.h"

#include "frontend/ParameterList.h"
#include "frontends/hp2/HP2HostCodes.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Per cent of the pattern length, dash first, for types -8 to 8.
struct LineTypeDefault {
    int count;
    float elements[9];
};
constexpr LineTypeDefault kLineTypes[17] = {
    { 9, { 25, 10, 0, 10, 10, 10, 0, 10, 25 } },
    { 7, { 35, 10, 0, 10, 0, 10, 35 } },
    { 7, { 25, 10, 10, 10, 10, 10, 25 } },
    { 5, { 35, 10, 10, 10, 35 } },
    { 5, { 40, 10, 0, 10, 40 } },
    { 3, { 35, 30, 35 } },
    { 3, { 25, 50, 25 } },
    { 3, { 0, 100, 0 } },
    { 3, { 0, 100, 0 } },
    { 2, { 0, 100 } },
    { 2, { 50, 50 } },
    { 2, { 70, 30 } },
    { 4, { 80, 10, 0, 10 } },
    { 4, { 70, 10, 10, 10 } },
    { 6, { 50, 10, 10, 10, 10, 10 } },
    { 6, { 70, 10, 0, 10, 0, 10 } },
    { 8, { 50, 10, 0, 10, 10, 10, 0, 10 } },
};

// The remainder with the sign of the dividend; a negative one selects no corner.
int corner(int origin, int turns) { return origin == 4 ? 4 : (turns + origin) % 4; }

void apply(const float (&m)[4], float x, float y, float& ox, float& oy)
{
    ox = m[0] * x + m[1] * y;
    oy = m[2] * x + m[3] * y;
}

} // namespace

void FillPattern::setSize(int w, int h)
{
    width = w, height = h;
    const size_t cells = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (bitsPerPixel == 24)
        colours.assign(cells * 3, 0);
    else
        indices.assign(cells, 0);
    resolutionX = resolutionY = 0;
    kind = 0;
    penMode = 1;
}

void FillPattern::reset()
{
    width = height = 0;
    bitsPerPixel = 1;
    indices.clear();
    colours.clear();
    resolutionX = resolutionY = kind = 0;
    penMode = 1;
}

void FillPattern::setIndex(int x, int y, uint16_t v)
{
    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    if (x >= 0 && y >= 0 && x < width && y < height && i < indices.size())
        indices[i] = v;
}

void FillPattern::setColour(int x, int y, const uint8_t (&rgb)[3])
{
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    if (x >= 0 && y >= 0 && x < width && y < height && i + 2 < colours.size())
        std::copy(rgb, rgb + 3, colours.begin() + static_cast<std::ptrdiff_t>(i));
}

void FillPattern::clear()
{
    if (bitsPerPixel == 24)
        std::fill(colours.begin(), colours.end(), uint8_t(0));
    else
        std::fill(indices.begin(), indices.end(), uint16_t(0));
}

namespace {

size_t cellsOf(int w, int h) { return w > 0 && h > 0 ? static_cast<size_t>(w) * static_cast<size_t>(h) : 0; }

} // namespace

void FillPattern::allocateIndices(int w, int h)
{
    indices.clear();
    try {
        indices.assign(cellsOf(w, h), 0);
    } catch (const std::bad_alloc&) {
        indices.clear();
    }
}

uint32_t FillPattern::allocateColours(int w, int h)
{
    colours.clear();
    try {
        colours.assign(cellsOf(w, h) * 3, 0);
    } catch (const std::bad_alloc&) {
        colours.clear();
        return 2;
    }
    return 0;
}

HPKernel::HPKernel(HP2Graphics& graphics, HPHost* host)
    : m_graphics(graphics)
    , m_host(host)
{
    restoreLineType(0);
    for (int type = 1; type <= 6; ++type)
        loadHatchPattern(type);
    std::copy_n(m_page.mediaRect, 4, m_page.plotRect);
    updateTransform();
    resetCharacterState();
    m_graphics.moveTo(0, 0);
}

void HPKernel::restoreLineType(int type)
{
    for (int t = -8; t <= 8; ++t) {
        if (type != 0 && t != type && t != -type)
            continue;
        const LineTypeDefault& d = kLineTypes[t + 8];
        HPLineType& l = m_stores.lineTypes[static_cast<size_t>(t + 8)];
        l = HPLineType {};
        l.count = d.count;
        std::copy_n(d.elements, d.count, l.elements);
    }
}

uint32_t HPKernel::defineLineType(const ParameterList& p)
{
    const int16_t n = p.count();
    if (n == 0) {
        restoreLineType(0);
        return 0;
    }
    int32_t index = 0;
    if (const uint32_t r = p.getInt(0, index))
        return r;
    if (index == 0 || index < -8 || index > 8)
        return kRange;
    if (n == 1) {
        restoreLineType(index);
        return 0;
    }
    float gaps[20];
    const int count = std::min<int>(n - 1, 20);
    float sum = 0;
    for (int i = 0; i < count; ++i) {
        if (const uint32_t r = p.getFloat(static_cast<uint16_t>(i + 1), gaps[i]))
            return r;
        if (!(gaps[i] >= 0) || !std::isfinite(gaps[i]))
            return kRange;
        sum += gaps[i];
    }
    if (!(sum > 0))
        return kRange;
    const int positive = index > 0 ? index : -index;
    HPLineType& plus = m_stores.lineTypes[static_cast<size_t>(8 + positive)];
    HPLineType& minus = m_stores.lineTypes[static_cast<size_t>(8 - positive)];
    plus = HPLineType {}, minus = HPLineType {};
    // Elements in per cent of their sum.
    for (int i = 0; i < count; ++i)
        plus.elements[i] = minus.elements[i] = gaps[i] / sum * 100;
    plus.count = minus.count = count;
    // The adaptive form is symmetric: an odd count shares the ends, an even one splits the first.
    if (count % 2) {
        const float mean = (minus.elements[0] + minus.elements[count - 1]) / 2;
        minus.elements[0] = minus.elements[count - 1] = mean;
    } else {
        minus.elements[0] /= 2;
        minus.elements[count] = minus.elements[0];
        minus.count = count + 1;
        plus.elements[count] = 0;
        plus.count = count + 1;
    }
    return n > 21 ? kMissing : 0;
}

uint32_t HPKernel::start()
{
    uint32_t r = readHostSettings();
    m_page.resetP1P2Pending = true;
    r |= updateTransform();
    m_draw.x = m_draw.y = 0;
    m_graphics.moveTo(0, 0);
    m_graphics.saveLabelStart();
    return r;
}

uint32_t HPKernel::readHostSettings()
{
    if (!m_host)
        return 0;
    uint32_t r = 0;
    // A setting the host does not give keeps its default.
    auto take = [&r](uint32_t s) { r |= s == HPHost::kNotGiven ? 0 : s; };
    take(m_host->colourMode(m_hostSettings.colourMode));
    float px = m_hostSettings.pixelSize[0], py = m_hostSettings.pixelSize[1];
    take(m_host->pixelSize(px, py));
    if (px > 0 && py > 0 && std::isfinite(px) && std::isfinite(py))
        m_hostSettings.pixelSize[0] = px, m_hostSettings.pixelSize[1] = py;
    float zx = 1, zy = 1;
    const uint32_t zoom = m_host->scaling(zx, zy);
    if (zoom == 0)
        m_hostSettings.zoom[0] = zx, m_hostSettings.zoom[1] = zy;
    else if (zoom == kRange)
        m_hostSettings.zoom[0] = m_hostSettings.zoom[1] = 1, r |= kRange;
    take(m_host->pageRotation(m_hostSettings.pageRotation));
    m_hostSettings.pageRotation = static_cast<int16_t>(m_hostSettings.pageRotation & 3);
    take(m_host->mirror(m_hostSettings.mirror));
    take(m_host->origin(m_hostSettings.origin));
    take(m_host->margins(m_hostSettings.margins[0], m_hostSettings.margins[1]));
    take(m_host->psType(m_hostSettings.psType));
    take(m_host->autoRotate(m_hostSettings.autoRotate));
    take(m_host->clipPlotSize(m_hostSettings.clipPlotSize));
    take(m_host->emulationLevel(m_hostSettings.emulationLevel));
    take(m_host->merge(m_hostSettings.merge));
    take(m_host->fusion(m_hostSettings.fusion));
    take(m_host->lineAttributesSupported(m_hostSettings.lineAttributesSupported));
    m_host->identification(m_hostSettings.identification);
    // Asked again at their own events too (the host may send those before the first step, when
    // the automate does not pass them on).
    m_host->paletteMode(m_hostSettings.paletteMode);
    int32_t turnsPatterns = 0;
    if (m_host->patternRotation(turnsPatterns) == 0)
        r |= m_graphics.patternRotationSupported(turnsPatterns);
    m_host->ditherAtInterpretation(m_hostSettings.ditherAtInterpretation);
    m_host->colourPlotRendering(m_hostSettings.colourPlotRendering);
    m_host->nativeResolution(m_hostSettings.nativeResolution);
    // The media is fitted again only while nothing is drawn: the page drawn on keeps its size.
    if (m_draw.pageBlank)
        r |= fitMedia();
    m_graphics.setPixelSize(
        m_hostSettings.pixelSize[0], m_hostSettings.pixelSize[1], m_hostSettings.zoom[0], m_hostSettings.zoom[1]);
    m_graphics.pageRect(m_page.mediaRect);
    // The graphics layer reads its pen settings and sets its raster processor up again.
    r |= m_graphics.refreshPenTables();
    r |= m_graphics.setupRasterProcessor();
    return r;
}

uint32_t HPKernel::applyHostSetting(int32_t event)
{
    uint32_t r = 0;
    if (!m_host)
        return updateTransform();
    switch (event) {
    case hp2host::kEventColourMode:
        r = m_host->colourMode(m_hostSettings.colourMode);
        break;
    case hp2host::kEventPixelSize: {
        float px = 0, py = 0;
        r = m_host->pixelSize(px, py);
        if (r == 0 && px > 0 && py > 0)
            m_hostSettings.pixelSize[0] = px, m_hostSettings.pixelSize[1] = py;
        m_graphics.setPixelSize(
            m_hostSettings.pixelSize[0], m_hostSettings.pixelSize[1], m_hostSettings.zoom[0], m_hostSettings.zoom[1]);
        break;
    }
    case hp2host::kEventMedia:
        if (m_draw.pageBlank)
            r = fitMedia();
        m_graphics.pageRect(m_page.mediaRect);
        break;
    case hp2host::kEventMargins:
        r = m_host->margins(m_hostSettings.margins[0], m_hostSettings.margins[1]);
        break;
    case hp2host::kEventScaling: {
        float zx = 1, zy = 1;
        r = m_host->scaling(zx, zy);
        if (r == 0)
            m_hostSettings.zoom[0] = zx, m_hostSettings.zoom[1] = zy;
        else if (r == kRange)
            m_hostSettings.zoom[0] = m_hostSettings.zoom[1] = 1;
        if (m_draw.pageBlank) {
            float sx = 0, sy = 0;
            r |= fitPlotSize(sx, sy) | resetP1P2();
        }
        m_graphics.setPixelSize(
            m_hostSettings.pixelSize[0], m_hostSettings.pixelSize[1], m_hostSettings.zoom[0], m_hostSettings.zoom[1]);
        break;
    }
    case hp2host::kEventPageRotation:
        r = m_host->pageRotation(m_hostSettings.pageRotation);
        m_hostSettings.pageRotation = static_cast<int16_t>(m_hostSettings.pageRotation & 3);
        break;
    case hp2host::kEventMirror:
        r = m_host->mirror(m_hostSettings.mirror);
        break;
    case hp2host::kEventOrigin:
        r = m_host->origin(m_hostSettings.origin);
        break;
    case hp2host::kEventDefaultLimitsAt:
        // The transform update below recomputes the device P1/P2 from P1/P2.
        r = m_host->defaultLimitsAt(m_page.p1p2Device);
        break;
    case hp2host::kEventAllSettings:
        r = readHostSettings();
        break;
    case hp2host::kEventPenTable:
        r = m_graphics.refreshPenTables();
        break;
    case hp2host::kEventWidthScaleMode: {
        int32_t mode = 0;
        r = m_host->widthScaleMode(mode);
        if (r == 0)
            r = m_graphics.setWidthScaleMode(mode);
        break;
    }
    case hp2host::kEventKanjiFontStandard: {
        int32_t v = 0;
        r = m_host->kanjiFontStandard(v);
        if (r == 0)
            m_graphics.setKanjiFontStandard(v);
        break;
    }
    case hp2host::kEventVectorLanguageFlag:
        r = m_host->vectorLanguageFlag(m_hostSettings.vectorLanguageFlag);
        if (r == 0)
            m_graphics.setVectorLanguageFlag(m_hostSettings.vectorLanguageFlag);
        break;
    case hp2host::kEventPsType:
        r = m_host->psType(m_hostSettings.psType);
        break;
    case hp2host::kEventMerge:
        r = m_host->merge(m_hostSettings.merge);
        break;
    case hp2host::kEventEmulationLevel:
        r = m_host->emulationLevel(m_hostSettings.emulationLevel);
        break;
    case hp2host::kEventAutoRotate:
        r = m_host->autoRotate(m_hostSettings.autoRotate);
        break;
    case hp2host::kEventLineAttributes:
        r = m_host->lineAttributesSupported(m_hostSettings.lineAttributesSupported);
        break;
    case hp2host::kEventDitherAtInterpretation:
        r = m_host->ditherAtInterpretation(m_hostSettings.ditherAtInterpretation);
        break;
    case hp2host::kEventPaletteMode:
        r = m_host->paletteMode(m_hostSettings.paletteMode);
        break;
    case hp2host::kEventPatternRotation: {
        int32_t turnsPatterns = 0;
        r = m_host->patternRotation(turnsPatterns);
        if (r == 0)
            r = m_graphics.patternRotationSupported(turnsPatterns);
        break;
    }
    case hp2host::kEventClipPlotSize:
        r = m_host->clipPlotSize(m_hostSettings.clipPlotSize);
        break;
    default:
        r = 1024;
        break;
    }
    return r | updateTransform();
}

uint32_t HPKernel::fitMedia()
{
    uint32_t r = 0;
    if (m_host) {
        const uint32_t s = m_host->defaultLimits(m_page.mediaRect);
        r |= s == HPHost::kNotGiven ? 0 : s;
    }
    float* m = m_page.mediaRect;
    if (m[2] == 0)
        m[2] = 524284.0f; // a media without length
    std::copy_n(m, 4, m_page.plotRect);
    const float x0 = m[0], x1 = m[2], y0 = m[1], y1 = m[3];
    m_page.longMedia = (x1 - x0) > 2 * (y1 - y0);
    if (!m_page.longMedia)
        return r;
    if (m_host)
        r |= m_host->longMedia(1);
    const float end
        = static_cast<float>(static_cast<double>(m_page.plotRect[0]) + std::sqrt(2.0) * static_cast<double>(y1 - y0));
    m_page.plotRect[2] = end;
    const int c = corner(m_hostSettings.origin, m_hostSettings.pageRotation);
    if (c == 1 || c == 2) {
        m[0] = x0 - (x1 - end);
        m[2] = end;
    } else if (c == 4) {
        m[0] = x0 - (x1 - end) * 0.5f;
        m[2] = (end + x1) * 0.5f;
    }
    return r;
}

uint32_t HPKernel::fitPlotSize(float& sizeX, float& sizeY)
{
    uint32_t r = fitMedia();
    sizeX = sizeY = 0;
    const float length = static_cast<float>(m_page.plotSize[0]), width = static_cast<float>(m_page.plotSize[1]);
    // Without a plot size the plot keeps the media and the extent fitMedia gave it (on long
    // media the sheet's proportions), and its turns stay.
    if (length == 0) {
        m_graphics.plotSizeRect(nullptr);
        m_graphics.pageRect(m_page.mediaRect);
        return r;
    }
    float w = m_page.mediaRect[2] - m_page.mediaRect[0], h = m_page.mediaRect[3] - m_page.mediaRect[1];
    const bool turned = m_hostSettings.pageRotation == 1 || m_hostSettings.pageRotation == 3;
    const float l = length * 0.025f / (turned ? m_hostSettings.pixelSize[1] : m_hostSettings.pixelSize[0])
        * (turned ? m_hostSettings.zoom[1] : m_hostSettings.zoom[0]);
    const float wd = width * 0.025f / (turned ? m_hostSettings.pixelSize[0] : m_hostSettings.pixelSize[1])
        * (turned ? m_hostSettings.zoom[0] : m_hostSettings.zoom[1]);
    sizeX = turned ? wd : l;
    sizeY = turned ? l : wd;
    if (m_hostSettings.psType == 0) {
        // Rectangle 118 holds the plot size PS asked for, before it is cut to the media;
        // an axis PS leaves at zero spans the media's whole extent.
        const float rect[4] = { m_page.plotRect[0], m_page.plotRect[1], m_page.plotRect[0] + (sizeX != 0 ? sizeX : w),
            m_page.plotRect[1] + (sizeY != 0 ? sizeY : h) };
        m_graphics.plotSizeRect(rect);
        if (sizeX != 0 && (m_hostSettings.clipPlotSize != 1 || sizeX < w))
            w = sizeX;
        if (sizeY != 0 && (m_hostSettings.clipPlotSize != 1 || sizeY < h))
            h = sizeY;
    } else {
        m_graphics.plotSizeRect(nullptr);
        if (sizeX != 0)
            w = sizeX;
        if (sizeY != 0)
            h = sizeY;
    }
    m_page.mediaRect[0] = m_page.plotRect[0], m_page.mediaRect[1] = m_page.plotRect[1];
    m_page.mediaRect[2] = m_page.plotRect[0] + w, m_page.mediaRect[3] = m_page.plotRect[1] + h;
    m_page.autoRotation = static_cast<int16_t>(m_hostSettings.autoRotate == 1
                && (m_page.plotSize[1] > m_page.plotSize[0] || (m_page.plotSize[1] == 0 && h > w))
            ? 3
            : 0);
    m_page.totalRotation
        = static_cast<int16_t>((m_page.plotRotation + m_hostSettings.pageRotation + m_page.autoRotation) & 3);
    const int c = corner(m_hostSettings.origin, m_page.totalRotation);
    const float* mr = m_page.mediaRect;
    const float pw = w / m_hostSettings.zoom[0], ph = h / m_hostSettings.zoom[1];
    switch (c) {
    case 0:
        m_page.plotRect[0] = mr[0], m_page.plotRect[1] = mr[1], m_page.plotRect[2] = mr[0] + pw,
        m_page.plotRect[3] = mr[1] + ph;
        break;
    case 1:
        m_page.plotRect[0] = mr[2] - pw, m_page.plotRect[1] = mr[1], m_page.plotRect[2] = mr[2],
        m_page.plotRect[3] = mr[1] + ph;
        break;
    case 2:
        m_page.plotRect[0] = mr[2] - pw, m_page.plotRect[1] = mr[3] - ph, m_page.plotRect[2] = mr[2],
        m_page.plotRect[3] = mr[3];
        break;
    case 3:
        m_page.plotRect[0] = mr[0], m_page.plotRect[1] = mr[3] - ph, m_page.plotRect[2] = mr[0] + pw,
        m_page.plotRect[3] = mr[3];
        break;
    case 4:
        m_page.plotRect[0] = (mr[0] + mr[2] - pw) / 2, m_page.plotRect[1] = (mr[1] + mr[3] - ph) / 2;
        m_page.plotRect[2] = (mr[0] + mr[2] + pw) / 2, m_page.plotRect[3] = (mr[1] + mr[3] + ph) / 2;
        break;
    default:
        break;
    }
    m_graphics.pageRect(m_page.mediaRect);
    return r;
}

uint32_t HPKernel::updateTransform()
{
    const int t = (m_page.plotRotation + m_hostSettings.pageRotation + m_page.autoRotation) & 3;
    m_page.totalRotation = static_cast<int16_t>(t);
    const float* pr = m_page.plotRect;
    switch (corner(m_hostSettings.origin, t)) {
    case 0:
        m_page.originPoint[0] = pr[0], m_page.originPoint[1] = pr[1];
        break;
    case 1:
        m_page.originPoint[0] = pr[2], m_page.originPoint[1] = pr[1];
        break;
    case 2:
        m_page.originPoint[0] = pr[2], m_page.originPoint[1] = pr[3];
        break;
    case 3:
        m_page.originPoint[0] = pr[0], m_page.originPoint[1] = pr[3];
        break;
    case 4:
        m_page.originPoint[0] = (pr[0] + pr[2]) / 2, m_page.originPoint[1] = (pr[1] + pr[3]) / 2;
        break;
    default:
        break;
    }
    const float mx = m_hostSettings.margins[0] / m_hostSettings.pixelSize[0],
                my = m_hostSettings.margins[1] / m_hostSettings.pixelSize[1];
    const float kx = 0.025f / m_hostSettings.pixelSize[0], ky = 0.025f / m_hostSettings.pixelSize[1];
    const float lx = m_hostSettings.pixelSize[0] / 0.025f, ly = m_hostSettings.pixelSize[1] / 0.025f;
    float a[4], b[4], rr[4], q[4];
    switch (t) {
    case 0:
        a[0] = kx, a[1] = 0, a[2] = 0, a[3] = ky;
        b[0] = lx, b[1] = 0, b[2] = 0, b[3] = ly;
        rr[0] = pr[0], rr[1] = pr[1], rr[2] = pr[2], rr[3] = pr[3];
        q[0] = rr[0] + mx, q[1] = rr[1] + my, q[2] = rr[2] - mx, q[3] = rr[3] - my;
        break;
    case 1:
        a[0] = 0, a[1] = -kx, a[2] = ky, a[3] = 0;
        b[0] = 0, b[1] = ly, b[2] = -lx, b[3] = 0;
        rr[0] = pr[2], rr[1] = pr[1], rr[2] = pr[0], rr[3] = pr[3];
        q[0] = rr[0] - mx, q[1] = rr[1] + my, q[2] = rr[2] + mx, q[3] = rr[3] - my;
        break;
    case 2:
        a[0] = -kx, a[1] = 0, a[2] = 0, a[3] = -ky;
        b[0] = -lx, b[1] = 0, b[2] = 0, b[3] = -ly;
        rr[0] = pr[2], rr[1] = pr[3], rr[2] = pr[0], rr[3] = pr[1];
        q[0] = rr[0] - mx, q[1] = rr[1] - my, q[2] = rr[2] + mx, q[3] = rr[3] + my;
        break;
    default:
        a[0] = 0, a[1] = kx, a[2] = -ky, a[3] = 0;
        b[0] = 0, b[1] = -ly, b[2] = lx, b[3] = 0;
        rr[0] = pr[0], rr[1] = pr[3], rr[2] = pr[2], rr[3] = pr[1];
        q[0] = rr[0] + mx, q[1] = rr[1] - my, q[2] = rr[2] - mx, q[3] = rr[3] + my;
        break;
    }
    const float* o = m_page.originPoint;
    apply(b, rr[0] - o[0], rr[1] - o[1], m_page.hardClip[0], m_page.hardClip[1]);
    apply(b, rr[2] - o[0], rr[3] - o[1], m_page.hardClip[2], m_page.hardClip[3]);
    if (m_page.resetP1P2Pending) {
        std::copy_n(q, 4, m_page.p1p2Device);
        apply(b, q[0] - o[0], q[1] - o[1], m_page.p1p2[0], m_page.p1p2[1]);
        apply(b, q[2] - o[0], q[3] - o[1], m_page.p1p2[2], m_page.p1p2[3]);
    } else {
        apply(a, m_page.p1p2[0], m_page.p1p2[1], m_page.p1p2Device[0], m_page.p1p2Device[1]);
        apply(a, m_page.p1p2[2], m_page.p1p2[3], m_page.p1p2Device[2], m_page.p1p2Device[3]);
        m_page.p1p2Device[0] += o[0], m_page.p1p2Device[1] += o[1], m_page.p1p2Device[2] += o[0],
            m_page.p1p2Device[3] += o[1];
    }

    // User scaling.
    float fx = 1, fy = 1;
    if (!m_scale.scalingOn) {
        std::copy_n(m_page.p1p2, 4, m_scale.userWindow);
        m_scale.inputWindow = false;
    } else {
        std::copy_n(m_scale.scaleWindow, 4, m_scale.userWindow);
        const float* s = m_scale.scaleWindow;
        if (m_scale.scaleType == 2) {
            fx = m_scale.scaleParameter[0], fy = m_scale.scaleParameter[1];
        } else {
            const float w = m_page.p1p2[2] - m_page.p1p2[0], h = m_page.p1p2[3] - m_page.p1p2[1];
            fx = w / (s[2] - s[0]);
            fy = h / (s[3] - s[1]);
            if (m_scale.scaleType == 1) {
                if (std::fabs(fx) <= std::fabs(fy)) {
                    fy = std::copysign(std::fabs(fx), fy);
                    m_scale.userWindow[1] -= (h / fy - (s[3] - s[1])) * m_scale.isoBottom;
                } else {
                    fx = std::copysign(std::fabs(fy), fx);
                    m_scale.userWindow[0] -= (w / fx - (s[2] - s[0])) * m_scale.isoLeft;
                }
            }
        }
    }
    m_scale.scaleFactor[0] = fx, m_scale.scaleFactor[1] = fy;
    const float l[4] = { a[0] * fx, a[1] * fy, a[2] * fx, a[3] * fy };
    float lu[2];
    apply(l, m_scale.userWindow[0], m_scale.userWindow[1], lu[0], lu[1]);
    m_scale.userOrigin[0] = m_page.p1p2Device[0] - lu[0];
    m_scale.userOrigin[1] = m_page.p1p2Device[1] - lu[1];

    // Zoom about the origin point.
    const bool swapped = m_page.autoRotation != 0;
    const float zox = swapped ? m_hostSettings.zoom[1] : m_hostSettings.zoom[0],
                zoy = swapped ? m_hostSettings.zoom[0] : m_hostSettings.zoom[1];
    m_scale.userOrigin[0] = (m_scale.userOrigin[0] - o[0]) * zox + o[0];
    m_scale.userOrigin[1] = (m_scale.userOrigin[1] - o[1]) * zoy + o[1];
    const bool swapZ
        = (m_page.autoRotation != 0) != (m_hostSettings.pageRotation == 1 || m_hostSettings.pageRotation == 3);
    const float zx = swapZ ? m_hostSettings.zoom[1] : m_hostSettings.zoom[0],
                zy = swapZ ? m_hostSettings.zoom[0] : m_hostSettings.zoom[1];

    // Mirror.
    float mxs = 1, mys = 1, offx = 0, offy = 0;
    const float mw = m_page.mediaRect[2] - m_page.mediaRect[0], mh = m_page.mediaRect[3] - m_page.mediaRect[1];
    if (m_hostSettings.mirror == 63)
        mxs = -1, offx = mw;
    else if (m_hostSettings.mirror == 960)
        mxs = mys = -1, offx = mw, offy = mh;
    else if (m_hostSettings.mirror == 0xFC00)
        mys = -1, offy = mh;

    // User matrix: M (L Z p + userOrigin) + offset.
    m_scale.userMatrix[0] = mxs * l[0] * zx, m_scale.userMatrix[1] = mxs * l[1] * zy;
    m_scale.userMatrix[2] = mys * l[2] * zx, m_scale.userMatrix[3] = mys * l[3] * zy;
    m_scale.userMatrix[4] = mxs * m_scale.userOrigin[0] + offx,
    m_scale.userMatrix[5] = mys * m_scale.userOrigin[1] + offy;
    // Plotter matrix: the same map seen from plotter units, so that a user point and its plotter
    // point land on the same pixel: translation userOrigin - A Z (P1 - F w0).
    const float gx = (m_page.p1p2[0] - fx * m_scale.userWindow[0]) * zx,
                gy = (m_page.p1p2[1] - fy * m_scale.userWindow[1]) * zy;
    float ag[2];
    apply(a, gx, gy, ag[0], ag[1]);
    m_page.plotterMatrix[0] = mxs * a[0] * zx, m_page.plotterMatrix[1] = mxs * a[1] * zy;
    m_page.plotterMatrix[2] = mys * a[2] * zx, m_page.plotterMatrix[3] = mys * a[3] * zy;
    m_page.plotterMatrix[4] = mxs * (m_scale.userOrigin[0] - ag[0]) + offx;
    m_page.plotterMatrix[5] = mys * (m_scale.userOrigin[1] - ag[1]) + offy;
    m_graphics.setPlotterMatrix(m_page.plotterMatrix);
    reapplyRelativeSettings();
    return 0;
}

uint32_t HPKernel::resetP1P2()
{
    m_page.resetP1P2Pending = true;
    const uint32_t r = updateTransform();
    moveTo(0, 0);
    m_graphics.saveLabelStart();
    return r;
}

uint32_t HPKernel::drawSymbolCharacter()
{
    uint32_t r = sendCapJoin(4, 6);
    const int pen = m_label.edgePen != -1 ? m_label.edgePen : m_draw.pen;
    if (pen == -1)
        return 0;
    HPFillColour fill;
    std::vector<uint8_t> rows;
    const bool filled = m_label.fillMode == 1 && characterFillColour(fill, rows);
    m_graphics.selectPen(pen);
    if (filled)
        m_graphics.screenColour(&fill);
    r |= m_graphics.drawSymbol(m_label.symbol[0], m_label.symbol[1]);
    m_draw.pageBlank = false;
    if (filled)
        restorePenColour();
    if (m_draw.pen >= 0)
        m_graphics.selectPen(m_draw.pen);
    if (selectedPenWidth() > 0.5f)
        r |= sendCapJoin(m_hostSettings.wideCap, m_hostSettings.wideJoin);
    return r;
}

float HPKernel::selectedPenWidth()
{
    float width = penRecordWidth();
    if (m_draw.pen >= 0)
        m_graphics.tablePenWidth(m_draw.pen, width);
    return width;
}

void HPKernel::reapplyRelativeSettings()
{
    m_device.statusByte |= 2;
    if (m_page.resetP1P2Pending)
        return;
    if (m_label.directionMode == 0) {
        float w = 0, h = 0;
        referenceSize(w, h);
        const float run = m_label.relativeDirection[0] * w, rise = m_label.relativeDirection[1] * h;
        if (run != 0 || rise != 0)
            m_label.direction = static_cast<float>(std::atan2(static_cast<double>(rise), static_cast<double>(run)));
    }
    if (m_label.sizeMode == 0) {
        float w = 0, h = 0;
        referenceSize(w, h);
        m_label.cellSize[0] = w * m_label.relativeSize[0] / 100.0f / 32.0f;
        m_label.cellSize[1] = h * m_label.relativeSize[1] / 100.0f / 32.0f;
        // The stroke follows the new size as SR itself sets it.
        setStrokeBase(m_label.relativeSize[0] / 100.0f * w * 0.025f / 10.0f,
            m_label.relativeSize[1] / 100.0f * h * 0.025f / 10.0f);
    }
    if (m_label.directionMode == 0 || m_label.sizeMode == 0) {
        applyFont();
        applyRotation();
    }
}

void HPKernel::moveTo(float x, float y)
{
    m_draw.x = x, m_draw.y = y;
    m_graphics.moveTo(x, y);
}

void HPKernel::syncPosition() { m_graphics.currentPoint(m_draw.x, m_draw.y); }

void HPKernel::noteError(uint32_t status)
{
    if (m_device.errorNumber == 0) {
        if (status & kSyntax)
            m_device.errorNumber = 1;
        else if (status & kMissing)
            m_device.errorNumber = 2;
        else if (status & kRange)
            m_device.errorNumber = 3;
        else if (status & kFull)
            m_device.errorNumber = 7;
    }
    if (status & (kSyntax | kMissing | kRange | kFull))
        m_device.statusByte |= 32;
}

uint32_t HPKernel::loadHatchPattern(int type)
{
    if (type < 1 || type > 6)
        return kRange;
    FillPattern& p = m_stores.patterns[static_cast<size_t>(31 + type)];
    p.reset();
    p.setSize(16, 16);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            const bool set = (type == 1 && r == 0) || (type == 2 && c == 0) || (type == 3 && c == 15 - r)
                || (type == 4 && c == r) || (type == 5 && (r == 7 || c == 7)) || (type == 6 && (c == r || c == 15 - r));
            p.setIndex(c, r, set ? 1 : 0);
        }
    return 0;
}

bool HPKernel::setPatternSize(int w, int h, int record)
{
    auto allowed = [](int v) { return v == 8 || v == 16 || v == 32 || v == 64; };
    if (record < 0 || record >= kPatternCount || !(allowed(w) || allowed(h)) || w <= 0 || h <= 0 || w > 255 || h > 255)
        return false;
    if (m_stores.patternOrientation == 1 || m_stores.patternOrientation == 3)
        std::swap(w, h);
    m_stores.patterns[static_cast<size_t>(record)].setSize(w, h);
    return true;
}

void HPKernel::resetPatternPhase(int record)
{
    const FillPattern& p = m_stores.patterns[static_cast<size_t>(record)];
    const int w = p.width, h = p.height;
    switch (m_stores.patternOrientation) {
    case 1:
        m_stores.patternColumn = 0, m_stores.patternRow = h - 1;
        break;
    case 2:
        m_stores.patternColumn = w - 1, m_stores.patternRow = h - 1;
        break;
    case 3:
        m_stores.patternColumn = w - 1, m_stores.patternRow = 0;
        break;
    default:
        m_stores.patternColumn = 0, m_stores.patternRow = 0;
        break;
    }
}

void HPKernel::stepPattern(int record)
{
    const FillPattern& p = m_stores.patterns[static_cast<size_t>(record)];
    const int w = p.width, h = p.height;
    switch (m_stores.patternOrientation) {
    case 0:
        if (++m_stores.patternColumn >= w)
            m_stores.patternColumn = 0, ++m_stores.patternRow;
        break;
    case 1:
        if (m_stores.patternRow == 0)
            ++m_stores.patternColumn, m_stores.patternRow = h - 1;
        else
            --m_stores.patternRow;
        break;
    case 2:
        if (m_stores.patternColumn == 0)
            --m_stores.patternRow, m_stores.patternColumn = w - 1;
        else
            --m_stores.patternColumn;
        break;
    default:
        if (++m_stores.patternRow >= h)
            m_stores.patternRow = 0, --m_stores.patternColumn;
        break;
    }
}

void HPKernel::applyDrawMode()
{
    const int o = m_draw.mergeOperation;
    const int b = ((o >> 2) & 12) | (o & 3);
    int mode = 0;
    if (b != 8)
        mode = m_draw.transparency == 1 ? (b == 12 ? 2 : 6) : (b == 12 ? 1 : 7);
    m_graphics.drawMode(mode, o);
}

uint32_t HPKernel::digitizeClear(const ParameterList& p)
{
    m_device.statusByte = static_cast<uint8_t>(m_device.statusByte & ~4);
    const uint32_t r = m_host ? m_host->reply(hp2host::kDigitizeClear, nullptr, 0, nullptr) : 0x100;
    return r | (p.count() > 0 ? kMissing : 0);
}

uint32_t HPKernel::digitizePoint(const ParameterList& p)
{
    m_device.statusByte |= 4;
    const uint32_t r = m_host ? m_host->reply(hp2host::kDigitizePoint, nullptr, 0, nullptr) : 0x100;
    return r | (p.count() > 0 ? kMissing : 0);
}

uint32_t HPKernel::outputDigitizedPoint(const ParameterList& p)
{
    m_device.statusByte = static_cast<uint8_t>(m_device.statusByte & ~4);
    const float v[3] = { static_cast<float>(m_device.digitizedFlag), m_device.digitized[0], m_device.digitized[1] };
    const uint32_t r = m_host ? m_host->reply(hp2host::kDigitizedPoint, v, 3, nullptr) : 0x100;
    return r | (p.count() > 0 ? kMissing : 0);
}

void HPKernel::readDigitizedPoint()
{
    if (m_host)
        m_host->digitizedPoint(m_device.digitized[0], m_device.digitized[1]);
    m_device.digitizedFlag = m_draw.penDown ? 1 : 0;
    m_device.statusByte = static_cast<uint8_t>(m_device.statusByte & ~4);
}
