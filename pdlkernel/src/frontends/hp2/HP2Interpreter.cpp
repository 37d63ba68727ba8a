#include "frontends/hp2/HP2Interpreter.h"

#include "frontend/ParameterList.h"
#include "frontends/fonts/GlyphRuns.h"
#include "frontends/hp2/HP2Commands.h"
#include "frontends/hp2/HP2HostCodes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kSyntax = HPKernel::kSyntax;

constexpr uint16_t code(char a, char b) { return static_cast<uint16_t>(static_cast<uint8_t>(a) * 256 + static_cast<uint8_t>(b)); }

bool inRange(float v) { return std::isfinite(v) && v >= -HPKernel::kCoordinateLimit && v <= HPKernel::kCoordinateLimit; }

// Reads value i as a float; the getter's status when it is missing or no number.
uint32_t number(const ParameterList& p, uint16_t i, float& out)
{
    const uint32_t status = p.getFloat(i, out);
    return status ? kSyntax : 0;
}

// An empty parameter list for the command of a mnemonic.
struct Empty {
    explicit Empty(const char* m) { list.command = static_cast<int16_t>(hp2::lookup(static_cast<uint8_t>(m[0]), static_cast<uint8_t>(m[1]))); }
    ParameterList list;
};

} // namespace

HP2Interpreter::HP2Interpreter(HP2Graphics& graphics)
    : HPKernel(graphics)
{
    ParameterList none;
    initialize(none);
    // A file that draws before it selects a pen draws with pen 1, as plotters do (pen 0 is white).
    m_pen = 1;
    penColour(none);
    m_graphics.selectPen(m_pen);
    // A file may enter RTL without an escape E first (IN; or ESC%-1B openings, PJL jobs).
    resetRtlState();
}

uint32_t HP2Interpreter::start()
{
    const uint32_t status = HPKernel::start();
    m_rtl.setUnitsPerInch(nativeResolution());
    return status;
}

void HP2Interpreter::resetRtlState()
{
    m_rtl.reset();
    m_rtl.setUnitsPerInch(nativeResolution());
    m_rtlState.reset();
}

void HP2Interpreter::userPoint(float ux, float uy, bool relative, float& px, float& py) const
{
    if (relative) {
        px = m_x + ux * m_scaleFactor[0];
        py = m_y + uy * m_scaleFactor[1];
    } else {
        toPlotter(ux, uy, px, py);
    }
}

uint32_t HP2Interpreter::defaults(const ParameterList& p)
{
    if (p.count() > 0)
        return kMissing;
    // Each default through its own command, in this order.
    struct Step {
        const char* mnemonic;
        std::initializer_list<float> values;
    };
    const auto run = [&](std::initializer_list<Step> steps) {
        uint32_t status = 0;
        for (const Step& s : steps)
            status |= runCommand(s.mnemonic, s.values);
        return status;
    };
    uint32_t status = run({ { "AC", {} }, { "AD", {} }, { "CF", {} }, { "DI", {} }, { "DT", {} }, { "LM", {} },
        { "DV", {} }, { "ES", {} }, { "FT", { 3, 0, 0 } }, { "FT", { 4, 0, 0 } }, { "FT", {} } });
    m_characters.labelState.fill.shadingLevel = 50;
    m_characters.labelState.fill.patternIndex = 1;
    // The pattern length: 4 per cent of the P1-P2 diagonal.
    m_vectors.lineLength = 0.04f * scalingPointDistance() * 0.025f;
    status |= run({ { "IW", {} }, { "LA", {} }, { "LO", {} }, { "LT", {} } });
    status |= run({ { "PA", {} }, { "PM", { 0 } }, { "PM", { 2 } }, { "RF", {} }, { "SC", {} }, { "SD", {} }, { "SI", {} },
        { "SL", {} }, { "SM", {} }, { "SS", {} }, { "TD", {} }, { "UL", {} }, { "CR", {} }, { "NP", {} }, { "PC", {} },
        { "SV", {} }, { "TR", {} }, { "MC", {} }, { "CT", {} } });
    m_vectors.lineType = 0;
    applyFills();
    return status;
}

uint32_t HP2Interpreter::initialize(const ParameterList& p)
{
    if (p.count() > 1)
        return kMissing;
    int32_t n = 0;
    if (p.count() == 1 && p.getInt(0, n) != 0)
        return kSyntax;
    if (m_pageBlank)
        m_autoRotation = 0;
    m_penDown = false;
    ParameterList none;
    defaults(none);
    m_plotRotation = 0;
    updatePatternOrientation();
    m_graphics.pixelPlacement(0);
    m_graphics.fillRule(0);
    if (m_pageBlank) {
        m_plotSize[0] = m_plotSize[1] = 0;
        float sx = 0, sy = 0;
        fitPlotSize(sx, sy);
    }
    resetP1P2();
    m_resetP1P2Pending = false;
    m_vectors.initialize();
    m_graphics.penWidth(-1, 0.35f);
    applyPenLineEnds();
    m_errorNumber = 0;
    m_statusByte = static_cast<uint8_t>((m_statusByte & 32) | 26);
    return 0;
}

uint32_t HP2Interpreter::resetByEscapeE()
{
    // A raster in progress ends before the page state is reset.
    m_rtl.reset();
    m_rtlState.rasterActive = false;
    ParameterList none;
    uint32_t status = initialize(none);
    m_rtlState.compression = 0;
    m_rtlState.dataKind = kNoData;
    resetRtlState();
    // A page with drawing ends here.
    return status | finishPage(0, false);
}

uint32_t HP2Interpreter::userFillType(int type, const ParameterList& p)
{
    ParameterList hatch;
    hatch.command = p.command;
    hatch.addFloat(3);
    for (int16_t i = 1; i < p.count(); ++i) {
        float v = 0;
        if (p.getFloat(static_cast<uint16_t>(i), v) != 0)
            return kSyntax;
        hatch.addFloat(v);
    }
    const uint32_t r = labelcommands::setFillType(m_characters.labelState, *this, hatch);
    if (r != 0)
        return r;
    m_characters.labelState.fill.type = type;
    return setFillType(m_characters.labelState.fill);
}

uint32_t HP2Interpreter::setUserFill(const float* gaps, int count)
{
    m_graphics.userFill(gaps, count);
    const int type = m_characters.labelState.fill.type;
    return type == 5 || type == 6 ? setFillType(m_characters.labelState.fill) : 0;
}

uint32_t HP2Interpreter::finishPage(int32_t value, bool always)
{
    if (m_pageBlank && !always)
        return 0;
    m_graphics.pageAdvance();
    const uint32_t status = m_events ? m_events->pageFinished(value) : 0x100;
    m_pageBlank = true;
    restoreFirstFrame();
    return status;
}

uint32_t HP2Interpreter::plot(const ParameterList& p, bool absolute, int penMode)
{
    if (penMode >= 0)
        m_penDown = penMode == 1;
    if (absolute)
        m_vectors.relative = false;
    else if (penMode < 0)
        m_vectors.relative = true;
    const int16_t n = p.count();
    uint32_t status = 0;
    if (n == 0 && penMode == 0)
        m_graphics.polygonPenUp();
    for (int16_t i = 0; i + 1 < n; i += 2) {
        float dx = 0, dy = 0;
        if (number(p, static_cast<uint16_t>(i), dx) || number(p, static_cast<uint16_t>(i + 1), dy))
            return kSyntax;
        float nx = 0, ny = 0;
        userPoint(dx, dy, m_vectors.relative, nx, ny);
        if (!inRange(nx) || !inRange(ny))
            return kRange;
        m_x = nx;
        m_y = ny;
        if (m_penDown) {
            m_graphics.lineTo(m_x, m_y);
            m_pageBlank = false;
        } else {
            m_graphics.moveTo(m_x, m_y);
        }
        if (m_characters.symbolMode) {
            // The character edge pen draws the symbol when one is set.
            const int pen = m_edgePen >= 0 ? m_edgePen : m_pen;
            if (pen >= 0) {
                if (pen != m_pen)
                    m_graphics.selectPen(pen);
                // Filled characters under a shading or a raster fill pattern draw in the fill's
                // colour with the pen's width.
                const int type = m_characters.labelState.fill.type;
                const bool filled = m_fillMode == 1 && (type == 10 || type == 11);
                if (filled) {
                    HPFillColour fill;
                    std::vector<uint8_t> rows;
                    fillColourOf(type, m_characters.labelState.fill.shadingLevel,
                        m_characters.labelState.fill.patternIndex - 1,
                        type == 11 && m_characters.labelState.fill.patternUsesPen == 1, fill, rows);
                    m_graphics.screenColour(&fill);
                }
                // Symbols are drawn with round ends and no joins, as labels are.
                if (m_vectors.sentEnd != 4 || m_vectors.sentJoin != 6)
                    setLineEndJoin(4, 6);
                status |= m_graphics.drawSymbol(m_characters.symbol[0], m_characters.symbol[1]);
                applyPenLineEnds();
                if (filled) {
                    if (m_fills.screenShown)
                        applyFills();
                    else
                        m_graphics.screenColour(nullptr);
                }
                if (pen != m_pen)
                    m_graphics.selectPen(m_pen);
                m_pageBlank = false;
            }
        }
    }
    if (n & 1)
        status |= kMissing;
    return status;
}

uint32_t HP2Interpreter::rectangle(const ParameterList& p, bool relativeCorner, bool filled)
{
    if (p.count() < 2)
        return kMissing;
    float a = 0, b = 0;
    if (number(p, 0, a) || number(p, 1, b))
        return kSyntax;
    float x1 = 0, y1 = 0;
    userPoint(a, b, relativeCorner, x1, y1);
    if (!inRange(x1) || !inRange(y1))
        return kRange;
    m_graphics.rectangle(m_x, m_y, x1, y1, filled);
    m_pageBlank = false;
    return p.count() > 2 ? kMissing : 0;
}

uint32_t HP2Interpreter::arc(const ParameterList& p, bool relativeCentre)
{
    if (p.count() < 3)
        return kMissing;
    float a = 0, b = 0, sweep = 0, chord = 5;
    if (number(p, 0, a) || number(p, 1, b) || number(p, 2, sweep) || (p.count() > 3 && number(p, 3, chord)))
        return kSyntax;
    float cx = 0, cy = 0;
    userPoint(a, b, relativeCentre, cx, cy);
    if (!inRange(cx) || !inRange(cy) || !std::isfinite(sweep) || !std::isfinite(chord))
        return kRange;
    // The sweep turns in user units: a scaling that mirrors turns it the other way on the plotter.
    if (mirrored())
        sweep = -sweep;
    const double t = static_cast<double>(sweep) * 3.14159265358979323846 / 180.0;
    const double dx = m_x - cx, dy = m_y - cy;
    float ex = static_cast<float>(cx + dx * std::cos(t) - dy * std::sin(t));
    float ey = static_cast<float>(cy + dx * std::sin(t) + dy * std::cos(t));
    // Whole turns end where they began; rounding should not move the pen.
    if (std::fabs(std::remainder(static_cast<double>(sweep), 360.0)) < 1e-9)
        ex = m_x, ey = m_y;
    ex = std::fabs(ex) < 1e-3f ? 0.0f : ex;
    ey = std::fabs(ey) < 1e-3f ? 0.0f : ey;
    if (m_penDown) {
        m_graphics.arc(cx, cy, sweep, chord, ex, ey);
        m_pageBlank = false;
    } else {
        m_graphics.moveTo(ex, ey);
    }
    m_x = ex;
    m_y = ey;
    return p.count() > 4 ? kSyntax : 0;
}

uint32_t HP2Interpreter::arcThrough(const ParameterList& p, bool relative)
{
    if (p.count() < 4)
        return kMissing;
    float v[4];
    for (uint16_t i = 0; i < 4; ++i)
        if (number(p, i, v[i]))
            return kSyntax;
    float chord = 5;
    if (p.count() > 4) {
        if (number(p, 4, chord))
            return kSyntax;
        if (!(chord > -32768 && chord < 32768))
            chord = m_vectors.chordMode == 1 ? std::copysign(32767.0f, chord) : 5.0f;
    }
    if (!relative)
        for (float c : v)
            if (!inRange(c))
                return kRange;
    float mx = 0, my = 0, ex = 0, ey = 0;
    userPoint(v[0], v[1], relative, mx, my);
    userPoint(v[2], v[3], relative, ex, ey);
    if (!inRange(mx) || !inRange(my) || !inRange(ex) || !inRange(ey))
        return kRange;
    if (m_penDown) {
        m_graphics.arcThrough(mx, my, ex, ey, std::fabs(chord));
        m_pageBlank = false;
    } else {
        m_graphics.moveTo(ex, ey);
    }
    m_x = ex, m_y = ey;
    return p.count() > 5 ? kMissing : 0;
}

uint32_t HP2Interpreter::wedge(const ParameterList& p, bool filled)
{
    if (p.count() < 3)
        return kMissing;
    float radius = 0, start = 0, sweep = 0, chord = 5;
    if (number(p, 0, radius) || number(p, 1, start) || number(p, 2, sweep) || (p.count() > 3 && number(p, 3, chord)))
        return kSyntax;
    if (!std::isfinite(start) || !std::isfinite(sweep) || !std::isfinite(chord) || (!filled && !inRange(radius)))
        return kSyntax;
    const float r = radius * m_scaleFactor[0];
    if (!inRange(r))
        return kRange;
    // Angles are in user units: under a mirroring scaling both turn the other way (a negative x
    // factor is the negative radius's half turn).
    if (mirrored())
        start = -start, sweep = -sweep;
    m_graphics.wedge(r, start, sweep, std::fabs(chord), filled);
    m_pageBlank = false;
    return p.count() > 4 ? kMissing : 0;
}

uint32_t HP2Interpreter::rotate(const ParameterList& p)
{
    if (p.count() > 1)
        return kMissing;
    int32_t angle = 0;
    if (p.count() == 1 && p.getInt(0, angle) != 0)
        return kSyntax;
    if (m_autoRotate == 1 && p.count() == 1) {
        if (angle != 0 && angle != 90 && angle != 180 && angle != 270)
            return kRange;
        m_plotRotation = static_cast<int16_t>(angle / 90);
        m_resetP1P2Pending = false;
    } else {
        m_plotRotation = 0;
    }
    uint32_t status = 0;
    if (m_plotSize[0] != 0 && m_plotSize[0] < m_plotSize[1]) {
        float sx = 0, sy = 0;
        status |= fitPlotSize(sx, sy);
    }
    updatePatternOrientation();
    status |= updateTransform();
    m_graphics.saveLabelStart();
    reapplyWindow();
    return status;
}

uint32_t HP2Interpreter::plotSize(const ParameterList& p)
{
    if (!m_pageBlank)
        return 0;
    const int16_t n = p.count();
    int32_t length = 0, width = 0;
    if (n > 0 && p.getInt(0, length) != 0)
        return kSyntax;
    if (n > 1 && p.getInt(1, width) != 0)
        return kSyntax;
    if ((n > 0 && length <= 0) || (n > 1 && width <= 0))
        return kRange;
    // The page stays within the device coordinates the display list takes, as FR keeps it: a
    // size past them is refused before anything changes.
    const float most = std::max(m_pixelSize[0] > 0 ? m_zoom[0] / m_pixelSize[0] : 0.0f,
        m_pixelSize[1] > 0 ? m_zoom[1] / m_pixelSize[1] : 0.0f);
    if (!(float(std::max(length, width)) * 0.025f * most <= kCoordinateLimit))
        return kRange;
    m_plotSize[0] = length, m_plotSize[1] = n > 1 ? width : 0;
    float sx = 0, sy = 0;
    uint32_t status = fitPlotSize(sx, sy);
    // The kernel takes the size of message 159 as the page's unless the host's PS type fixes the
    // page: device y then runs up from the lower edge of the page the plot size made.
    if (m_psType == 0)
        m_graphics.plotPage(sx != 0 ? sx : m_mediaRect[2] - m_mediaRect[0], sy != 0 ? sy : m_mediaRect[3] - m_mediaRect[1]);
    m_resetP1P2Pending = true;
    status |= updateTransform();
    m_resetP1P2Pending = false;
    // The computed sizes in device pixels, taken up to the next integer.
    float v[2] = { 0, 0 };
    if (n == 1) {
        const bool turned = m_pageRotation == 1 || m_pageRotation == 3;
        v[turned ? 1 : 0] = std::ceil(turned ? sy : sx);
    } else if (n > 1) {
        v[0] = std::ceil(sx), v[1] = std::ceil(sy);
    }
    // An axis the command leaves open gets the size the kernel computed for it: the host takes the
    // message as the page's size, and a zero would leave no page.
    for (int i = 0; i < 2; ++i)
        if (v[i] == 0)
            v[i] = std::ceil(m_mediaRect[2 + i] - m_mediaRect[i]);
    status |= m_events ? m_events->reply(hp2host::kPageSize, v, 2, nullptr) : 0;
    return status | (n > 2 ? kMissing : 0);
}

uint32_t HP2Interpreter::fusionChanged()
{
    if (!m_host)
        return 0;
    const uint32_t r = m_host->fusion(m_fusion);
    if (r == HPHost::kNotGiven)
        return 0;
    return r == 0 ? runCommand("MC", {}) : r;
}

uint32_t HP2Interpreter::runCommand(const char* mnemonic, std::initializer_list<float> values)
{
    ParameterList list;
    for (float v : values)
        list.addFloat(v);
    list.command = static_cast<int16_t>(hp2::lookup(static_cast<uint8_t>(mnemonic[0]), static_cast<uint8_t>(mnemonic[1])));
    return executeCommand(list);
}

uint32_t HP2Interpreter::frameAdvance(const ParameterList& p)
{
    const int16_t n = p.count();
    float advance = 0;
    if (n > 0 && number(p, 0, advance) != 0)
        return kSyntax;
    if (!inRange(advance) || advance < 0)
        return kRange;
    // Plotter units along the paper; none or 0: the frame's length.
    float d = advance * 0.025f / m_pixelSize[0];
    if (!(d > 0))
        d = m_plotRect[2] - m_plotRect[0];
    // The page stays within the device coordinates the display list takes.
    if (!(m_mediaRect[2] + d * m_zoom[0] <= kCoordinateLimit))
        return kRange;
    return advanceFrame(d, m_psType != 0) | (n > 1 ? kMissing : 0);
}

uint32_t HP2Interpreter::advanceFrame(float advance, bool fixedSize)
{
    if (!m_config.framesAdvanced) {
        std::copy_n(m_mediaRect, 4, m_config.firstFrame);
        std::copy_n(m_plotRect, 4, m_config.firstFrame + 4);
        m_config.framesAdvanced = true;
    }
    m_plotRect[0] = m_plotRect[2];
    m_plotRect[2] += advance;
    m_mediaRect[2] += advance * m_zoom[0];
    m_graphics.pageRect(m_mediaRect);
    uint32_t status = updateTransform();
    reapplyWindow();
    if (!fixedSize && m_events) {
        // The page's new size in device pixels, x first, as PS sends it.
        const float v[2] = { std::ceil(m_mediaRect[2] - m_mediaRect[0]), std::ceil(m_mediaRect[3] - m_mediaRect[1]) };
        status |= m_events->reply(hp2host::kPageSize, v, 2, nullptr);
    }
    return status | runCommand("PM", { 0 }) | runCommand("PM", { 2 }) | runCommand("PU", {}) | runCommand("PA", { 0, 0 });
}

void HP2Interpreter::restoreFirstFrame()
{
    if (!m_config.framesAdvanced)
        return;
    m_config.framesAdvanced = false;
    std::copy_n(m_config.firstFrame, 4, m_mediaRect);
    std::copy_n(m_config.firstFrame + 4, 4, m_plotRect);
    m_graphics.pageRect(m_mediaRect);
    updateTransform();
    reapplyWindow();
}

uint32_t HP2Interpreter::inputRelative(const ParameterList& p)
{
    const int16_t n = p.count();
    if (n == 0)
        return placeP1P2(nullptr, 0);
    if (n == 1 || n == 3)
        return kMissing;
    float v[4];
    const int used = n >= 4 ? 4 : 2;
    for (int i = 0; i < used; ++i)
        if (number(p, static_cast<uint16_t>(i), v[i]))
            return kSyntax;
    for (int i = 0; i < used; ++i) {
        const float low = m_hardClip[i % 2], high = m_hardClip[2 + i % 2];
        v[i] = low + (high - low) * v[i] / 100.0f;
    }
    return placeP1P2(v, used) | (n > 4 ? kMissing : 0);
}

uint32_t HP2Interpreter::inputWindow(const ParameterList& p)
{
    const int16_t n = p.count();
    if (n == 0) {
        m_config.windowOn = false;
        m_graphics.clipWindow(false, 0, 0, 0, 0);
        return 0;
    }
    if (n != 4)
        return kMissing;
    float v[4];
    for (uint16_t i = 0; i < 4; ++i)
        if (number(p, i, v[i]) || !std::isfinite(v[i]))
            return kSyntax;
    for (float c : v)
        if (c > 2147483647.0f)
            return 0x1000;
    std::copy_n(v, 4, m_config.window);
    m_config.windowOn = true;
    reapplyWindow();
    return 0;
}

void HP2Interpreter::reapplyWindow()
{
    if (!m_config.windowOn)
        return;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    toPlotter(m_config.window[0], m_config.window[1], x0, y0);
    toPlotter(m_config.window[2], m_config.window[3], x1, y1);
    m_graphics.clipWindow(true, x0, y0, x1, y1);
}

void HP2Interpreter::parseJobTag(const TokenBuffer& title, int32_t (&digits)[3], char (&job)[11])
{
    const char* t = title.text();
    const int n = title.length();
    digits[0] = digits[1] = digits[2] = 0;
    job[0] = 0;
    int start = 0;
    while (start < n && t[start] != '!')
        ++start;
    if (start >= n)
        return;
    for (int k = 0; k < 3; ++k)
        if (start + 1 + 2 * k < n)
            digits[k] = t[start + 1 + 2 * k] - 48;
    int i = start + 7;
    while (i < n && t[i] != '!')
        ++i;
    int length = 0;
    for (++i; i < n && t[i] != '!' && length < 10; ++i)
        job[length++] = t[i];
    job[length] = 0;
}

uint32_t HP2Interpreter::beginPlot(const ParameterList& p)
{
    static constexpr char kTag[] = "Qel-TAG-WFBWSC";
    const int16_t n = p.count() & ~1;
    TokenBuffer title;
    int32_t copies = 0, flags[2] = { 0, 0 };
    for (int16_t i = 0; i < n; i += 2) {
        int32_t kind = 0;
        if (p.getInt(static_cast<uint16_t>(i), kind) != 0)
            return kSyntax;
        const uint16_t at = static_cast<uint16_t>(i + 1);
        if (kind == 1) {
            if (p.getString(at, title) != 0)
                return kSyntax;
        } else if (kind == 2) {
            if (p.getInt(at, copies) != 0)
                return kSyntax;
        } else if (kind == 3 || kind == 4) {
            int32_t flag = 0;
            if (p.getInt(at, flag) != 0)
                return kSyntax;
            if (flag != 0 && flag != 1)
                return kRange;
            flags[kind - 3] = flag;
        } else if (kind != 5) {
            return kRange;
        }
    }
    int32_t digits[3] = { 0, 0, 0 };
    char job[11] = {};
    if (title.length() >= static_cast<int>(sizeof kTag - 1) && std::equal(kTag, kTag + sizeof kTag - 1, title.text())) {
        m_config.rasterImageOption = true;
        parseJobTag(title, digits, job);
    }
    Empty pg("PG");
    uint32_t status = execute(pg.list);
    ParameterList none;
    status |= initialize(none);
    m_errorNumber = 0;
    m_statusByte = static_cast<uint8_t>((m_statusByte & 32) | 26);
    return status | (m_events ? m_events->plotInfo(digits, job, title, copies, flags[0], flags[1]) : 0x100);
}

bool HP2Interpreter::buildCharacter(const int32_t* values, int count, std::vector<uint8_t>& record)
{
    record.assign({ 2, 32 });
    int x = 0, y = 0;
    // Steps of -64 to 63 from the last point to (tx, ty): at most five, the last one always taken.
    auto reach = [&](int tx, int ty, bool drawn) {
        int dx = tx - x, dy = ty - y;
        for (int n = 5; n >= 2; --n) {
            const int m = n - 1;
            if (!(dx > -64 * m && dx <= 63 * m && dy >= -64 * m && dy <= 63 * m)) {
                const int sx = dx / n, sy = dy / n;
                record.push_back(static_cast<uint8_t>(sx + 64));
                record.push_back(static_cast<uint8_t>((sy + 64) | (drawn ? 0x80 : 0)));
                dx -= sx, dy -= sy;
            }
        }
        record.push_back(static_cast<uint8_t>(dx + 64));
        record.push_back(static_cast<uint8_t>((dy + 64) | (drawn ? 0x80 : 0)));
        x = tx, y = ty;
    };
    bool lifted = true;
    for (int i = 0; i < count;) {
        if (values[i] == -128) {
            lifted = true;
            ++i;
            continue;
        }
        if (i + 1 >= count)
            break;
        reach(values[i], values[i + 1], !lifted);
        lifted = false;
        i += 2;
    }
    reach(0, 0, false);
    if (record.size() > 255)
        return false;
    record[0] = static_cast<uint8_t>(record.size());
    return true;
}

uint32_t HP2Interpreter::downloadCharacter(const ParameterList& p)
{
    const int16_t n = p.count();
    if (n == 0) {
        for (int code = 33; code <= 126; ++code)
            m_graphics.defineCharacter(static_cast<uint8_t>(code), nullptr);
        return 0;
    }
    int32_t code = 0;
    if (p.getInt(0, code) != 0)
        return kSyntax;
    if (code < 33 || code > 126)
        return kRange;
    if (n == 1) {
        m_graphics.defineCharacter(static_cast<uint8_t>(code), nullptr);
        return 0;
    }
    std::vector<int32_t> values(static_cast<size_t>(n - 1));
    for (int16_t i = 1; i < n; ++i) {
        if (p.getInt(static_cast<uint16_t>(i), values[static_cast<size_t>(i - 1)]) != 0)
            return kSyntax;
        const int32_t v = values[static_cast<size_t>(i - 1)];
        if (v < -128 || v > 127)
            return kRange;
    }
    std::vector<uint8_t> record;
    if (!buildCharacter(values.data(), static_cast<int>(values.size()), record))
        return kFull;
    m_graphics.defineCharacter(static_cast<uint8_t>(code), record.data());
    return 0;
}

uint32_t HP2Interpreter::symbolMode(const ParameterList& p)
{
    const int16_t n = p.count();
    m_characters.symbolMode = false;
    if (n == 0)
        return 0;
    const int wanted = m_twoByteLabelsOn ? 2 : 1;
    if (n != wanted)
        return kMissing;
    char c[2] = { 0, 0 };
    for (int16_t i = 0; i < n; ++i)
        if (p.getChar(static_cast<uint16_t>(i), c[i]) != 0)
            return kSyntax;
    for (int16_t i = 0; i < n; ++i) {
        const uint8_t b = static_cast<uint8_t>(c[i]);
        if (b == ';')
            return 0;
        if (!((b >= 33 && b <= 126) || (b >= 161 && b <= 254)))
            return kRange;
    }
    m_characters.symbol[0] = static_cast<uint8_t>(c[0]), m_characters.symbol[1] = static_cast<uint8_t>(c[1]);
    m_characters.symbolMode = true;
    return 0;
}

uint32_t HP2Interpreter::rasterFill(const ParameterList& p)
{
    const int16_t n = p.count();
    if (n == 0) {
        for (int i = 0; i < 32; ++i)
            m_patterns[static_cast<size_t>(i)].reset();
        return 0;
    }
    int32_t index = 0, width = 0, height = 0;
    if (p.getInt(0, index) != 0)
        return kSyntax;
    if (n == 1) {
        if (index < 1 || index > 32)
            return kRange;
        m_patterns[static_cast<size_t>(index - 1)].reset();
        return 0;
    }
    if (n == 2)
        return kMissing;
    if (p.getInt(1, width) != 0 || p.getInt(2, height) != 0)
        return kSyntax;
    updatePatternOrientation();
    if (index < 1 || index > 32 || !setPatternSize(width, height, index - 1))
        return kRange;
    resetPatternPhase(index - 1);
    FillPattern& f = m_patterns[static_cast<size_t>(index - 1)];
    uint32_t status = 0;
    for (int i = 0; i < width * height; ++i) {
        int32_t pen = 0;
        if (3 + i < n && p.getInt(static_cast<uint16_t>(3 + i), pen) != 0)
            pen = 0;
        // A pen beyond the table ends the pattern: the cells written so far stay.
        if (pen < 0 || pen > 999) {
            status = kRange;
            break;
        }
        f.setIndex(m_patternColumn, m_patternRow, static_cast<uint16_t>(pen));
        stepPattern(index - 1);
    }
    m_patternColumn = m_patternRow = 0;
    return status | (n > 3 + width * height ? kMissing : 0);
}

uint32_t HP2Interpreter::screenedVectors(const ParameterList& p)
{
    const int16_t n = p.count();
    if (n > 3)
        return kMissing;
    int32_t v[3] = { 0, -1, -1 };
    for (int16_t i = 0; i < n; ++i) {
        float f = 0;
        if (number(p, static_cast<uint16_t>(i), f) || !std::isfinite(f))
            return kSyntax;
        v[i] = static_cast<int32_t>(std::fmax(-1e6f, std::fmin(1e6f, f)));
    }
    if (n == 0) {
        m_fills.screenType = 0, m_fills.screenLevel = 100, m_fills.screenPattern = 1, m_fills.screenPenColour = 0;
        return 0;
    }
    switch (v[0]) {
    case 0:
        m_fills.screenType = 0;
        return 0;
    case 1:
        if (n > 1)
            m_fills.screenLevel = v[1] & 255;
        m_fills.screenType = m_fills.screenLevel == 100 ? 0 : 1;
        return 0;
    case 2:
        m_fills.screenType = 2;
        if (n > 2 && (v[2] == 0 || v[2] == 1))
            m_fills.screenPenColour = v[2];
        if (n > 1 && (v[1] < 1 || v[1] > 32))
            return kRange;
        if (n > 1)
            m_fills.screenPattern = v[1];
        return 0;
    case 21:
        if (n > 1 && (v[1] < 1 || v[1] > 6))
            return kRange;
        if (n > 1)
            loadHatchPattern(v[1]), m_fills.screenPattern = v[1];
        m_fills.screenType = 21;
        return 0;
    case 22:
        // A pattern number whose remainder is negative names no pattern: the type stays.
        if (n > 1 && v[1] % 32 < 0)
            return kRange;
        m_fills.screenType = 22;
        if (n > 1)
            m_fills.screenPattern = v[1] % 32;
        return 0;
    default:
        return kRange;
    }
}

uint32_t HP2Interpreter::reply(int32_t code, const float* values, int count, const TokenBuffer* text, bool extra)
{
    const uint32_t status = m_events ? m_events->reply(code, values, count, text) : 0x100;
    return status | (extra ? kMissing : 0);
}

uint32_t HP2Interpreter::placeP1P2(float* v, int count)
{
    if (count == 0) {
        m_resetP1P2Pending = true;
        updateTransform();
        m_resetP1P2Pending = false;
        return 0;
    }
    for (int i = 0; i < count; ++i)
        if (!inRange(v[i]))
            return kRange;
    if (count == 2) {
        v[2] = m_p1p2[2] + v[0] - m_p1p2[0];
        v[3] = m_p1p2[3] + v[1] - m_p1p2[1];
    } else {
        v[2] += v[2] == v[0] ? 1.0f : 0.0f;
        v[3] += v[3] == v[1] ? 1.0f : 0.0f;
    }
    std::copy_n(v, 4, m_p1p2);
    m_resetP1P2Pending = false;
    updateTransform();
    return 0;
}

uint32_t HP2Interpreter::inputP1P2(const ParameterList& p)
{
    const int16_t n = p.count();
    if (n == 0)
        return placeP1P2(nullptr, 0);
    if (n != 2 && n != 4)
        return kMissing;
    float v[4];
    for (int16_t i = 0; i < n; ++i)
        if (number(p, static_cast<uint16_t>(i), v[i]))
            return kSyntax;
    return placeP1P2(v, n);
}

uint32_t HP2Interpreter::scale(const ParameterList& p)
{
    const int16_t n = p.count();
    if (n == 0) {
        m_scalingOn = false;
        updateTransform();
        return 0;
    }
    if (n != 4 && n != 5 && n != 7)
        return kMissing;
    float v[7] = { 0, 0, 0, 0, 0, 50, 50 };
    for (int16_t i = 0; i < n; ++i)
        if (number(p, static_cast<uint16_t>(i), v[i]) || !std::isfinite(v[i]))
            return kSyntax;
    if (!(v[4] >= 0 && v[4] <= 2))
        return kRange;
    const int type = static_cast<int>(v[4]);
    if (v[4] != static_cast<float>(type))
        return kRange;
    if (n == 7 && type != 1)
        return kMissing;
    if (type != 2 && (v[0] == v[1] || v[2] == v[3]))
        return kSyntax;
    if (type == 2 && (v[1] == 0 || v[3] == 0))
        return kSyntax;
    if (n == 7 && (v[5] < 0 || v[5] > 100 || v[6] < 0 || v[6] > 100))
        return kRange;
    m_scalingOn = true;
    m_scaleType = type;
    if (type == 2) {
        m_scaleWindow[0] = v[0], m_scaleWindow[1] = v[2];
        m_scaleWindow[2] = v[0] + 1, m_scaleWindow[3] = v[2] + 1;
        m_scaleParameter[0] = v[1], m_scaleParameter[1] = v[3];
    } else {
        m_scaleWindow[0] = v[0], m_scaleWindow[1] = v[2], m_scaleWindow[2] = v[1], m_scaleWindow[3] = v[3];
    }
    m_isoLeft = v[5] / 100.0f, m_isoBottom = v[6] / 100.0f;
    updateTransform();
    reapplyWindow();
    return 0;
}

void HP2Interpreter::defaultColour(int pen)
{
    static constexpr uint8_t kCycle[7][3] = { { 0, 0, 0 }, { 255, 0, 0 }, { 0, 255, 0 }, { 255, 255, 0 },
        { 0, 0, 255 }, { 255, 0, 255 }, { 0, 255, 255 } };
    if (pen == 0) {
        setPenRgb(0, 255, 255, 255);
        return;
    }
    // Level 13 names pens 1 to 7 and leaves the others black. Otherwise the pens cycle through
    // the seven colours on monochrome pages too, where each prints as its grey: were they all
    // black there, a plot that tells its pens apart by colour would print them alike.
    const uint8_t* c = m_emulationLevel == 13 ? (pen <= 7 ? kCycle[pen - 1] : kCycle[0]) : kCycle[(pen - 1) % 7];
    setPenRgb(pen, c[0], c[1], c[2]);
}

void HP2Interpreter::setPenRgb(int pen, uint8_t r, uint8_t g, uint8_t b)
{
    if (pen >= 0 && pen < kPenCount)
        m_vectors.penRgb[pen][0] = r, m_vectors.penRgb[pen][1] = g, m_vectors.penRgb[pen][2] = b;
    m_graphics.penColour(pen, r, g, b);
}

namespace {

uint8_t darkness(const uint8_t* c) { return static_cast<uint8_t>(255 - ((c[0] * 77 + c[1] * 150 + c[2] * 29) >> 8)); }

// One-bit rows of a pattern: a cell darker than half is inked.
// Returns the offset of the pattern's colours in `rows` (after the bits) when it has colours
// other than black and white, else 0 (the colours are not kept).
template <class Colour> size_t patternBits(int width, int height, Colour colourAt, std::vector<uint8_t>& rows)
{
    const size_t stride = static_cast<size_t>(width + 7) / 8;
    const size_t bits = stride * static_cast<size_t>(height);
    rows.assign(bits + 3 * static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    bool coloured = false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t rgb[3] { 255, 255, 255 };
            colourAt(x, y, rgb);
            if (darkness(rgb) >= 128)
                rows[static_cast<size_t>(y) * stride + static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x & 7));
            const bool plain = (rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0) || (rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255);
            coloured = coloured || !plain;
            std::copy_n(rgb, 3, rows.begin() + static_cast<std::ptrdiff_t>(bits + 3 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x))));
        }
    if (!coloured)
        rows.resize(bits);
    return coloured ? bits : 0;
}

} // namespace

void HP2Interpreter::fillColourOf(int kind, float level, int record, bool usePen, HPFillColour& out, std::vector<uint8_t>& rows) const
{
    const uint8_t* own = m_vectors.penRgb[m_pen < 0 ? 0 : m_pen % kPenCount];
    out = HPFillColour {};
    std::copy_n(own, 3, out.rgb);
    if (kind == 1 || kind == 10) {
        // Shading lightens the pen's colour towards white.
        const int l = static_cast<int>(std::clamp(std::isfinite(level) ? level : 100.0f, 0.0f, 100.0f));
        for (int i = 0; i < 3; ++i)
            out.rgb[i] = static_cast<uint8_t>(255 - (255 - own[i]) * l / 100);
        return;
    }
    const int pens = m_pens > 1 ? m_pens : 2;
    auto penRgb = [&](int p, int mode, uint8_t* rgb) {
        if (p > 0)
            p = mode == 1 ? (p - 1) % (pens - 1) + 1 : p % pens;
        std::copy_n(m_vectors.penRgb[p % kPenCount], 3, rgb);
    };
    size_t colourAt = 0;
    if (kind == 22) {
        const RtlPatterns::Pattern& r = patterns().pattern(record < 0 ? 0 : record);
        if (!r.complete || r.width <= 0 || r.height <= 0)
            return;
        colourAt = patternBits(r.width, r.height, [&](int x, int y, uint8_t* rgb) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(r.width) + static_cast<size_t>(x);
            if (r.bits == 24) {
                if (3 * i + 2 < r.colours.size())
                    std::copy_n(r.colours.begin() + static_cast<std::ptrdiff_t>(3 * i), 3, rgb);
            } else if (i < r.indices.size() && r.indices[i] != 0) {
                if (r.kind == 1)
                    rgb[0] = rgb[1] = rgb[2] = 0;
                else
                    penRgb(r.indices[i], 0, rgb);
            }
        }, rows);
    } else {
        if (record < 0 || record >= kPatternCount)
            return;
        const FillPattern& f = pattern(record);
        if (f.width <= 0 || f.height <= 0)
            return;
        // Patterns of pens 0 and 1 only take the selected pen for pen 1 when asked to.
        const bool twoPens = f.bitsPerPixel != 24 && std::all_of(f.indices.begin(), f.indices.end(), [](uint16_t v) { return v <= 1; });
        colourAt = patternBits(f.width, f.height, [&](int x, int y, uint8_t* rgb) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(f.width) + static_cast<size_t>(x);
            if (f.bitsPerPixel == 24) {
                if (3 * i + 2 < f.colours.size())
                    std::copy_n(f.colours.begin() + static_cast<std::ptrdiff_t>(3 * i), 3, rgb);
            } else if (i < f.indices.size()) {
                if (usePen && twoPens) {
                    if (f.indices[i] == 1)
                        std::copy_n(own, 3, rgb);
                } else {
                    penRgb(f.indices[i], f.penMode, rgb);
                }
            }
        }, rows);
    }
    out.kind = 2;
    out.colours = colourAt ? rows.data() + colourAt : nullptr;
    out.width = kind == 22 ? patterns().pattern(record).width : pattern(record).width;
    out.height = kind == 22 ? patterns().pattern(record).height : pattern(record).height;
    out.rows = rows.data();
}

void HP2Interpreter::applyFills()
{
    const FillTypeState& f = m_characters.labelState.fill;
    HPFillColour fill;
    switch (f.type) {
    case 10:
        fillColourOf(10, f.shadingLevel, 0, false, fill, m_fills.fillRows);
        break;
    case 11:
        fillColourOf(11, 0, f.patternIndex - 1, f.patternUsesPen == 1, fill, m_fills.fillRows);
        break;
    case 21:
        fillColourOf(21, 0, f.patternIndex, true, fill, m_fills.fillRows);
        break;
    case 22:
        fillColourOf(22, 0, f.patternIndex, false, fill, m_fills.fillRows);
        break;
    default:
        fillColourOf(0, 0, 0, false, fill, m_fills.fillRows);
        break;
    }
    m_graphics.fillColour(fill);
    HPFillColour screen;
    switch (m_fills.screenType) {
    case 1:
        fillColourOf(1, static_cast<float>(m_fills.screenLevel), 0, false, screen, m_fills.screenRows);
        break;
    case 2:
        fillColourOf(2, 0, m_fills.screenPattern - 1, m_fills.screenPenColour == 1, screen, m_fills.screenRows);
        break;
    case 21:
        fillColourOf(21, 0, 31 + m_fills.screenPattern, true, screen, m_fills.screenRows);
        break;
    case 22:
        fillColourOf(22, 0, m_fills.screenPattern % 32, false, screen, m_fills.screenRows);
        break;
    default:
        // Solid vectors: the seam hears of it only when a screen was shown.
        if (m_fills.screenShown)
            m_graphics.screenColour(nullptr);
        m_fills.screenShown = false;
        return;
    }
    m_graphics.screenColour(&screen);
    m_fills.screenShown = true;
}

uint32_t HP2Interpreter::penColour(const ParameterList& p)
{
    if (m_colourMode == 0)
        return 0;
    const int16_t n = p.count();
    if (n == 0) {
        for (int pen = 0; pen < 1000; ++pen)
            defaultColour(pen);
        m_graphics.selectPen(m_pen < 0 ? 0 : m_pen);
        return 0;
    }
    int32_t pen = 0;
    if (p.getInt(0, pen) != 0)
        return kSyntax;
    if (pen < 0 || pen >= m_pens)
        return kRange;
    if (n == 1) {
        defaultColour(pen);
        return 0;
    }
    if (n < 4)
        return kMissing;
    uint32_t status = n > 4 ? kMissing : 0;
    uint8_t rgb[3];
    for (int i = 0; i < 3; ++i) {
        float c = 0;
        if (number(p, static_cast<uint16_t>(i + 1), c))
            return kSyntax;
        const float black = m_vectors.range[2 * i], white = m_vectors.range[2 * i + 1];
        if (!(c >= black && c <= white)) {
            status |= kRange;
            c = c < black || !std::isfinite(c) ? black : white;
        }
        rgb[i] = static_cast<uint8_t>((c - black) / (white - black) * 255.0f);
    }
    setPenRgb(pen, rgb[0], rgb[1], rgb[2]);
    return status;
}

void HP2Interpreter::applyPenLineEnds()
{
    const bool wide = m_vectors.penWidth > 0.5f;
    const int32_t end = wide ? m_characters.labelState.lineEnd : 4, join = wide ? m_characters.labelState.lineJoin : 6;
    if (end != m_vectors.sentEnd || join != m_vectors.sentJoin)
        setLineEndJoin(end, join);
}

float HP2Interpreter::scalingPointDistance() const
{
    const float dx = m_p1p2[2] - m_p1p2[0], dy = m_p1p2[3] - m_p1p2[1];
    return std::sqrt(dx * dx + dy * dy);
}

uint32_t HP2Interpreter::setFillType(const FillTypeState& fill)
{
    // Spacings given in user units become plotter units; relative ones already are.
    const bool cross = fill.type == 4;
    const float spacing = cross ? fill.crossSpacing : fill.hatchSpacing;
    const bool relative = cross ? fill.crossRelative : fill.hatchRelative;
    m_graphics.fillType(fill.type, relative ? spacing : spacing * std::fabs(m_scaleFactor[0]),
        cross ? fill.crossAngle : fill.hatchAngle);
    return 0;
}

uint32_t HP2Interpreter::postLabelModeMessage(int32_t mode)
{
    const float v = static_cast<float>(mode);
    return m_events ? m_events->reply(hp2host::kLabelMode, &v, 1, nullptr) : 0;
}

void HP2Interpreter::solidStrokes(bool on)
{
    if (m_vectors.lineType == 0)
        return;
    if (on) {
        m_graphics.lineType(0, m_vectors.lineLength, nullptr, 0);
    } else {
        const HPLineType& d = lineTypeDefinition(m_vectors.lineType);
        m_graphics.lineType(m_vectors.lineType, m_vectors.lineLength, d.elements, d.count);
    }
}

FloatPoint HP2Interpreter::labelTransform(const FloatPoint& v) const
{
    float m[4];
    rotationMatrix(m_activeSet, 1, 1, m);
    return { m[0] * v.x + m[1] * v.y, m[2] * v.x + m[3] * v.y };
}

float HP2Interpreter::characterWidth() const
{
    float w = 0, h = 0;
    cellSize(m_activeSet, w, h);
    return w;
}

float HP2Interpreter::characterHeight() const
{
    float w = 0, h = 0;
    cellSize(m_activeSet, w, h);
    return h != 0 ? h : 1;
}

uint32_t HP2Interpreter::moveRelative(const FloatPoint& v)
{
    m_graphics.moveRelative(v.x, v.y);
    syncPosition();
    return 0;
}

uint32_t HP2Interpreter::selectFontById(const ParameterList& p)
{
    // Only downloaded bitmap fonts have identifiers here; anything else is not handled.
    float id = 0;
    if (p.count() < 1 || number(p, 0, id) || !(id >= 0 && id <= 32767)
        || !m_characters.softFonts.font(static_cast<int32_t>(id)))
        return kNotHandled;
    m_characters.bitmapFontId = static_cast<int32_t>(id);
    return p.count() > 1 ? kMissing : 0;
}

const SoftFonts::Font* HP2Interpreter::bitmapFont() const
{
    return m_characters.bitmapFontId >= 0 ? m_characters.softFonts.font(m_characters.bitmapFontId) : nullptr;
}

float HP2Interpreter::measureLine(const TokenBuffer& line)
{
    const SoftFonts::Font* font = bitmapFont();
    if (!font)
        return labelWidth(line);
    // In the glyph units the label transform maps to plotter units along the label.
    const FloatPoint unit = labelTransform({ 1, 0 });
    const float scale = std::sqrt(unit.x * unit.x + unit.y * unit.y);
    return scale > 0 ? bitmapLine(*font, line, false) / scale : 0;
}

uint32_t HP2Interpreter::drawLine(const TokenBuffer& line)
{
    const SoftFonts::Font* font = bitmapFont();
    if (!font)
        return drawLabel(line);
    // The dots are solid rectangles whatever the fill type, on the grid's squares whatever the
    // pixel placement.
    const int32_t type = m_characters.labelState.fill.type;
    m_characters.labelState.fill.type = 1;
    setFillType(m_characters.labelState.fill);
    applyFills();
    m_graphics.pixelPlacement(1);
    bitmapLine(*font, line, true);
    m_graphics.pixelPlacement(m_vectors.pixelPlacement);
    m_characters.labelState.fill.type = type;
    setFillType(m_characters.labelState.fill);
    applyFills();
    syncPosition();
    return 0;
}

float HP2Interpreter::bitmapLine(const SoftFonts::Font& font, const TokenBuffer& line, bool draw)
{
    // Dots to plotter units (1016 an inch); the bitmap's rows run down the plot.
    const float dx = 1016.0f / static_cast<float>(font.xResolution);
    const float dy = 1016.0f / static_cast<float>(font.yResolution);
    float x = 0, y = 0;
    m_graphics.currentPoint(x, y);
    const float startX = x;
    float lineHeight = static_cast<float>(font.cellHeight);
    if (lineHeight <= 0)
        for (const auto& [code, c] : font.characters)
            lineHeight = std::max(lineHeight, static_cast<float>(c.height));
    std::vector<uint8_t> rows;
    for (size_t i = 0; i < line.length(); ++i) {
        const uint8_t b = static_cast<uint8_t>(line.text()[i]);
        if (b == 13) {
            x = draw ? m_characters.labelStart[0] : startX;
            continue;
        }
        if (b == 10) {
            y -= lineHeight * dy;
            continue;
        }
        const auto found = font.characters.find(b);
        if (found == font.characters.end()) {
            x += static_cast<float>(font.pitch) / 4 * dx;
            continue;
        }
        const SoftFonts::Character& c = found->second;
        // Rows that were not sent are blank: only those sent are walked.
        const size_t rowBytes = size_t(c.rowBytes());
        const int32_t sent = rowBytes ? static_cast<int32_t>(std::min<size_t>(size_t(c.height), (c.bits.size() + rowBytes - 1) / rowBytes)) : 0;
        if (draw && c.width > 0 && sent > 0) {
            rows.assign(size_t(sent) * rowBytes, 0);
            std::copy(c.bits.begin(), c.bits.end(), rows.begin());
            const float left = x + static_cast<float>(c.left) * dx, top = y + static_cast<float>(c.top) * dy;
            glyphruns::forEachRectangle(rows.data(), c.rowBytes(), c.width, sent,
                [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
                    m_graphics.rectangle(left + static_cast<float>(x0) * dx, top - static_cast<float>(y0) * dy,
                        left + static_cast<float>(x1) * dx, top - static_cast<float>(y1) * dy, true);
                });
        }
        x += static_cast<float>(c.deltaX) / 4 * dx;
    }
    if (draw)
        m_graphics.moveTo(x, y);
    return x - startX;
}

uint32_t HP2Interpreter::execute(ParameterList& p)
{
    const uint32_t status = executeCommand(p);
    // The commands that change the pen, its colours, the fill type, the patterns or the anchor.
    const char* name = hp2::mnemonicAt(p.command);
    switch (code(name[0], name[1])) {
    case code('I', 'N'):
    case code('D', 'F'):
    case code('S', 'P'):
    case code('P', 'C'):
    case code('N', 'P'):
    case code('F', 'T'):
    case code('S', 'V'):
    case code('R', 'F'):
    case code('A', 'C'):
        applyFills();
        break;
    default:
        break;
    }
    return status;
}

uint32_t HP2Interpreter::executeCommand(ParameterList& p)
{
    const char* name = hp2::mnemonicAt(p.command);
    if (name[0] == 0)
        return kSyntax;
    switch (code(name[0], name[1])) {
    case code('I', 'N'):
        return initialize(p);
    case code('D', 'F'):
        return defaults(p);
    case code('P', 'A'):
        return plot(p, true, -1);
    case code('P', 'R'):
        return plot(p, false, -1);
    case code('P', 'U'):
        return plot(p, false, 0);
    case code('P', 'D'):
        return plot(p, false, 1);
    case code('S', 'P'): {
        int32_t pen = 0;
        if (p.count() > 0 && p.getInt(0, pen) != 0)
            return kSyntax;
        if (pen < 0)
            return kRange;
        uint32_t status = 0;
        m_vectors.askedPen = pen;
        if (pen == 0) {
            m_pen = 0;
            if (!m_pageBlank && m_events) {
                const float one = 1;
                status = m_events->reply(hp2host::kPenZero, &one, 1, nullptr);
            }
        } else {
            m_pen = m_pens > 1 ? (pen - 1) % (m_pens - 1) + 1 : 1;
        }
        m_graphics.selectPen(m_pen);
        m_vectors.penWidth = m_vectors.penWidths[static_cast<size_t>(m_pen % kPenCount)];
        applyPenLineEnds();
        return status | (p.count() > 1 ? kMissing : 0);
    }
    case code('N', 'P'): {
        if (m_colourMode == 0)
            return 0;
        int32_t n = m_colourMode == 2 ? 8 : 1000;
        if (p.count() > 0 && p.getInt(0, n) != 0)
            return kSyntax;
        if (n < 2)
            return kRange;
        int pens = 2;
        while (pens < n && pens < 1000)
            pens *= 2;
        m_pens = pens > 1000 ? 1000 : pens;
        return 0;
    }
    case code('C', 'R'): {
        if (m_colourMode == 0)
            return 0;
        if (p.count() == 0) {
            const float d[6] = { 0, 255, 0, 255, 0, 255 };
            for (int i = 0; i < 6; ++i)
                m_vectors.range[i] = d[i];
            return 0;
        }
        if (p.count() != 6)
            return kMissing;
        float v[6];
        for (uint16_t i = 0; i < 6; ++i)
            if (number(p, i, v[i]))
                return kSyntax;
        for (int i = 0; i < 6; i += 2)
            if (!(v[i + 1] > v[i]))
                return kRange;
        for (int i = 0; i < 6; ++i)
            m_vectors.range[i] = v[i];
        return 0;
    }
    case code('P', 'C'):
        return penColour(p);
    case code('P', 'W'): {
        float w = 0.35f;
        int32_t pen = -1;
        if (p.count() > 0 && number(p, 0, w))
            return kSyntax;
        if (p.count() > 1 && p.getInt(1, pen) != 0)
            return kSyntax;
        if (!std::isfinite(w) || w < 0 || w > 1000)
            return kRange;
        if (p.count() == 0)
            w = m_vectors.widthUnit == 0 ? 0.35f : 0.001f * scalingPointDistance() * 0.025f;
        else if (m_vectors.widthUnit == 1)
            w = w / 100.0f * scalingPointDistance() * 0.025f;
        m_graphics.penWidth(pen, w);
        // A pen past the palette keeps its width too (files give widths for pens 1 to n after NP n).
        if (pen < 0)
            m_vectors.penWidths.fill(w);
        else if (pen < kPenCount)
            m_vectors.penWidths[static_cast<size_t>(pen)] = w;
        if (pen < 0 || pen == m_pen)
            m_vectors.penWidth = w;
        applyPenLineEnds();
        return p.count() > 2 ? kMissing : 0;
    }
    case code('L', 'T'): {
        const int16_t n = p.count();
        if (n == 0) {
            m_vectors.lineTypeSaved = m_vectors.lineType;
            m_vectors.lineType = 0;
            m_graphics.lineType(0, m_vectors.lineLength, nullptr, 0);
            return 0;
        }
        int32_t type = 0, mode = 0;
        float length = 4.0f;
        if (p.getInt(0, type) != 0 || (n > 1 && number(p, 1, length)) || (n > 2 && p.getInt(2, mode) != 0))
            return kSyntax;
        if (type == 99) {
            m_vectors.lineType = m_vectors.lineTypeSaved;
            const HPLineType& d = lineTypeDefinition(m_vectors.lineType);
            m_graphics.lineType(m_vectors.lineType, m_vectors.lineLength, d.elements, d.count);
            return n > 1 ? kMissing : 0;
        }
        if (type < -8 || type > 8 || !(length > 0.0f) || !std::isfinite(length) || mode < 0 || mode > 1)
            return kRange;
        // The pattern length in millimetres: given, or percent of the P1-P2 diagonal.
        const float lengthMm = mode == 1 ? length : length / 100.0f * scalingPointDistance() * 0.025f;
        m_vectors.lineType = type;
        m_vectors.lineLength = lengthMm;
        m_vectors.lineTypeSaved = type;
        const HPLineType& d = lineTypeDefinition(type);
        m_graphics.lineType(type, lengthMm, d.elements, d.count);
        return n > 3 ? kMissing : 0;
    }
    case code('C', 'I'): {
        float r = 0;
        if (p.count() < 1)
            return kMissing;
        if (number(p, 0, r))
            return kSyntax;
        if (!inRange(r))
            return kRange;
        m_graphics.circle(m_x, m_y, std::fabs(r * m_scaleFactor[0]));
        m_pageBlank = false;
        return p.count() > 2 ? kMissing : 0;
    }
    case code('A', 'T'):
        return arcThrough(p, false);
    case code('R', 'T'):
        return arcThrough(p, true);
    case code('E', 'W'):
        return wedge(p, false);
    case code('W', 'G'):
        return wedge(p, true);
    case code('C', 'T'): {
        int32_t mode = 0;
        if (p.count() > 0 && p.getInt(0, mode) != 0)
            return kSyntax;
        if (mode < 0 || mode > 1)
            return kSyntax;
        m_vectors.chordMode = mode;
        return p.count() > 1 ? kMissing : 0;
    }
    case code('P', 'P'): {
        int32_t mode = 0;
        if (p.count() > 1)
            return kMissing;
        if (p.count() > 0 && p.getInt(0, mode) != 0)
            return kSyntax;
        if (mode == 0 || mode == 1) {
            m_vectors.pixelPlacement = mode;
            m_graphics.pixelPlacement(mode);
        }
        return 0;
    }
    case code('R', 'O'):
        return rotate(p);
    case code('U', 'L'):
        return defineLineType(p);
    case code('I', 'W'):
        return inputWindow(p);
    case code('B', 'P'):
        return beginPlot(p);
    case code('S', 'M'):
        return symbolMode(p);
    case code('D', 'L'):
        return downloadCharacter(p);
    case code('R', 'F'):
        return rasterFill(p);
    case code('S', 'V'):
        m_graphics.moveTo(m_x, m_y);
        return screenedVectors(p);
    case code('W', 'U'): {
        int32_t unit = 0;
        if (p.count() > 0 && p.getInt(0, unit) != 0)
            return p.count() > 1 ? kSyntax | kMissing : kSyntax;
        if (unit < 0 || unit > 1)
            return kRange;
        m_vectors.widthUnit = unit;
        m_vectors.penWidth = unit == 0 ? 0.35f : 0.001f * scalingPointDistance() * 0.025f;
        m_graphics.penWidth(-1, m_vectors.penWidth);
        m_vectors.penWidths.fill(m_vectors.penWidth);
        applyPenLineEnds();
        return p.count() > 1 ? kMissing : 0;
    }
    case code('A', 'C'): {
        const int16_t n = p.count();
        if (n != 0 && n != 2)
            return kMissing;
        float ax = 0, ay = 0;
        if (n == 2 && (number(p, 0, ax) || number(p, 1, ay)))
            return kSyntax;
        if (!inRange(ax) || !inRange(ay))
            return kRange;
        m_fills.anchor[0] = ax, m_fills.anchor[1] = ay;
        float px = 0, py = 0;
        toPlotter(ax, ay, px, py);
        m_graphics.anchor(px, py);
        return 0;
    }
    case code('T', 'R'): {
        int32_t mode = 1;
        if (p.count() > 0 && p.getInt(0, mode) != 0)
            return kSyntax;
        if (mode < 0 || mode > 1)
            return kRange;
        m_transparency = mode;
        applyDrawMode();
        return p.count() > 1 ? kMissing : 0;
    }
    case code('M', 'C'): {
        int32_t mode = m_fusion, operation = -1;
        if (p.count() > 0 && p.getInt(0, mode) != 0)
            return kSyntax;
        if (p.count() > 1 && p.getInt(1, operation) != 0)
            return kSyntax;
        if (mode < 0 || mode > 1 || (operation >= 0 && operation > 255))
            return kRange;
        m_mergeOperation = mode == 0 ? 252 : (operation >= 0 && p.count() > 1 ? operation : 168);
        applyDrawMode();
        return p.count() > 2 ? kMissing : 0;
    }
    case code('P', 'S'):
        return plotSize(p);
    case code('I', 'R'):
        return inputRelative(p);
    case code('A', 'A'):
        return arc(p, false);
    case code('A', 'R'):
        return arc(p, true);
    case code('P', 'M'): {
        int32_t mode = 0;
        if (p.count() > 0 && p.getInt(0, mode) != 0)
            return kSyntax;
        if (mode < 0 || mode > 2)
            return kRange;
        if (mode == 0) {
            m_fills.polygonStart[0] = m_x, m_fills.polygonStart[1] = m_y;
            m_fills.inPolygon = true;
        } else if (!m_fills.inPolygon) {
            return 0;
        }
        m_graphics.polygonMode(mode);
        if (mode == 2) {
            // The pen goes back to where the polygon began.
            m_fills.inPolygon = false;
            m_x = m_fills.polygonStart[0], m_y = m_fills.polygonStart[1];
            m_graphics.moveTo(m_x, m_y);
        }
        return p.count() > 1 ? kMissing : 0;
    }
    case code('E', 'P'):
        m_graphics.edgePolygon();
        m_pageBlank = false;
        return p.count() > 0 ? kMissing : 0;
    case code('F', 'P'): {
        // A rule other than 1 fills even-odd.
        if (p.count() > 1)
            return kMissing;
        int32_t rule = 0;
        if (p.count() > 0 && (p.getInt(0, rule) != 0 || rule < 0))
            return kSyntax;
        m_graphics.fillPolygon(rule == 1 ? 1 : 0);
        m_pageBlank = false;
        return 0;
    }
    case code('B', 'Z'):
    case code('B', 'R'): {
        const bool relative = name[1] == 'R';
        // Each complete group of six draws; a group left incomplete adds 0x10000.
        const int16_t n = p.count();
        if (n < 6)
            return kMissing;
        for (int16_t i = 0; i + 6 <= n; i += 6) {
            float v[6];
            for (int k = 0; k < 6; ++k)
                if (number(p, static_cast<uint16_t>(i + k), v[k]))
                    return kSyntax;
            for (int k = 0; k < 6; k += 2) {
                userPoint(v[k], v[k + 1], relative, v[k], v[k + 1]);
                if (!inRange(v[k]) || !inRange(v[k + 1]))
                    return kRange;
            }
            if (m_penDown) {
                m_graphics.curve(v[0], v[1], v[2], v[3], v[4], v[5]);
                m_pageBlank = false;
            } else {
                m_graphics.moveTo(v[4], v[5]);
            }
            m_x = v[4], m_y = v[5];
        }
        return n % 6 ? kMissing : 0;
    }
    case code('I', 'P'):
        return inputP1P2(p);
    case code('S', 'C'):
        return scale(p);
    case code('O', 'E'): {
        const float v = static_cast<float>(m_errorNumber);
        m_errorNumber = 0;
        m_statusByte = static_cast<uint8_t>(m_statusByte & ~16);
        return reply(hp2host::kErrorNumber, &v, 1, nullptr, p.count() > 0);
    }
    case code('O', 'S'): {
        m_statusByte = static_cast<uint8_t>(m_penDown ? (m_statusByte & ~1) : (m_statusByte | 1));
        const float v = m_statusByte;
        m_statusByte = static_cast<uint8_t>(m_statusByte & ~8);
        return reply(hp2host::kStatusByte, &v, 1, nullptr, p.count() > 0);
    }
    case code('O', 'H'):
        return reply(hp2host::kHardClip, m_hardClip, 4, nullptr, p.count() > 0);
    case code('O', 'P'):
        m_statusByte = static_cast<uint8_t>(m_statusByte & ~2);
        return reply(hp2host::kP1P2, m_p1p2, 4, nullptr, p.count() > 0);
    case code('O', 'I'): {
        TokenBuffer id;
        id.assign("7596A");
        return reply(
            hp2host::kIdentification, nullptr, 0, m_identification.length() ? &m_identification : &id, p.count() > 0);
    }
    case code('M', 'G'): {
        TokenBuffer text;
        if (p.count() > 0 && p.getString(0, text) != 0)
            return kSyntax;
        return reply(hp2host::kMessageText, nullptr, 0, &text, false);
    }
    case code('N', 'R'): {
        float t = 0;
        if (p.count() > 1)
            return kMissing;
        // None: a time-out of 0.
        if (p.count() > 0 && number(p, 0, t))
            return kSyntax;
        if (t < 0)
            return kRange;
        return reply(hp2host::kNotReady, &t, 1, nullptr, false);
    }
    case code('R', 'P'): {
        int32_t n = 1;
        if (p.count() > 0 && p.getInt(0, n) != 0)
            return kSyntax;
        if (n <= 0 || m_config.emptyAtPG)
            return 0;
        const float v = static_cast<float>(n);
        return reply(hp2host::kReplot, &v, 1, nullptr, false);
    }
    case code('E', 'A'):
        return rectangle(p, false, false);
    case code('R', 'A'):
        return rectangle(p, false, true);
    case code('E', 'R'):
        return rectangle(p, true, false);
    case code('R', 'R'):
        return rectangle(p, true, true);
    case code('P', 'G'): {
        if (p.count() > 1)
            return kMissing;
        m_config.emptyAtPG = m_pageBlank;
        uint32_t status = 0;
        if (!m_pageBlank) {
            m_graphics.pageAdvance();
            if (m_events)
                status = m_events->pageEnded();
        }
        m_pageBlank = true;
        restoreFirstFrame();
        return status;
    }
    case code('F', 'R'):
        return frameAdvance(p);
    // Character state.
    case code('S', 'D'):
        return defineFont(0, p);
    case code('A', 'D'):
        return defineFont(1, p);
    case code('S', 'I'):
        return characterSize(p, false);
    case code('S', 'R'):
        return characterSize(p, true);
    case code('D', 'I'):
        return HPKernel::labelDirection(p, false);
    case code('D', 'R'):
        return HPKernel::labelDirection(p, true);
    case code('D', 'V'):
        return lineFeedDirection(p);
    case code('E', 'S'):
        return extraSpace(p);
    case code('S', 'L'):
        return slantCommand(p);
    case code('S', 'A'):
        m_characters.bitmapFontId = -1;
        return selectSet(p, 1);
    case code('S', 'S'):
        m_characters.bitmapFontId = -1;
        return selectSet(p, 0);
    case code('C', 'P'):
        m_pageBlank = false;
        return characterPlot(p);
    case code('D', 'T'):
        return defineTerminator(p);
    case code('T', 'D'):
        return transparentDataCommand(p);
    case code('C', 'F'):
        return characterFill(p);
    // Labels and their attributes.
    case code('L', 'M'):
        return labelcommands::setLabelMode(m_characters.labelState, *this, p);
    case code('L', 'O'):
        return labelcommands::setLabelOrigin(m_characters.labelState, *this, p);
    case code('F', 'T'):
        return labelcommands::setFillType(m_characters.labelState, *this, p);
    case code('L', 'A'):
        return labelcommands::setLineAttributes(m_characters.labelState, *this, p);
    case code('L', 'B'):
        m_pageBlank = false;
        return labelcommands::drawLabel(m_characters.labelState, *this, p);
    // Digitizing.
    case code('D', 'C'):
        return digitizeClear(p);
    case code('D', 'P'):
        return digitizePoint(p);
    case code('O', 'D'):
        return outputDigitizedPoint(p);
    case code('P', 'E'):
        return kSyntax;
    case code('F', 'I'):
        return selectFontById(p);
    case code('F', 'N'):
    case code('S', 'B'):
        return kNotHandled;
    default:
        return 0;
    }
}

void HP2Interpreter::RtlState::resetPalette()
{
    palette.reset();
    palette.setSize(2);
    palette.setEntry(0, 255, 255, 255);
    palette.setEntry(1, 0, 0, 0);
    encoding = 0;
    bitsPerIndex = 1;
    simpleColour = false;
    for (int i = 0; i < 3; ++i)
        component[i] = 0;
}

namespace {
// Black, red, green, yellow, blue, magenta, cyan, white.
constexpr uint8_t kRgb[8][3] = { { 0, 0, 0 }, { 255, 0, 0 }, { 0, 255, 0 }, { 255, 255, 0 }, { 0, 0, 255 },
    { 255, 0, 255 }, { 0, 255, 255 }, { 255, 255, 255 } };
}

void HP2Interpreter::simplePalette(int kind)
{
    auto set = [&](int i, int rgb) { m_rtlState.palette.setEntry(i, kRgb[rgb][0], kRgb[rgb][1], kRgb[rgb][2]); };
    m_rtlState.simpleColour = true;
    m_rtlState.encoding = 0;
    if (kind == 1) {
        m_rtlState.palette.setSize(2);
        set(0, 7), set(1, 0);
    } else if (kind == 3) {
        m_rtlState.palette.setSize(8);
        for (int i = 0; i < 8; ++i)
            set(i, i);
    } else if (kind == -3) {
        m_rtlState.palette.setSize(8);
        for (int i = 0; i < 8; ++i)
            set(i, 7 - i);
    } else {
        m_rtlState.palette.setSize(16);
        for (int i = 0; i < 16; ++i)
            set(i, 0);
        // white, black, cyan, magenta, blue, yellow, green, red at 0, 1, 2, 4, 6, 8, 10, 12.
        set(0, 7), set(2, 6), set(4, 5), set(6, 4), set(8, 3), set(10, 2), set(12, 1);
    }
}

void HP2Interpreter::applyConfiguration()
{
    const uint8_t* b = m_rtlState.configuration;
    if (b[1] > 4)
        return;
    m_rtlState.encoding = b[1];
    int n = b[2] == 0 ? 1 : b[2];
    n = n > 8 ? 8 : n;
    m_rtlState.bitsPerIndex = n;
    m_rtlState.simpleColour = false;
    const int oldSize = m_rtlState.palette.count();
    m_rtlState.palette.setSize(uint16_t(1 << n));
    // The default colours, unless a direct encoding finds a palette at least as large.
    if (!((m_rtlState.encoding == 2 || m_rtlState.encoding == 3) && oldSize >= m_rtlState.palette.count())) {
        auto set = [&](int i, int rgb) { m_rtlState.palette.setEntry(i, kRgb[rgb][0], kRgb[rgb][1], kRgb[rgb][2]); };
        if (n == 1) {
            set(0, 7), set(1, 0);
        } else if (n == 2) {
            set(0, 0), set(1, 1), set(2, 2), set(3, 7);
        } else {
            for (int i = 0; i < m_rtlState.palette.count(); ++i)
                set(i, i < 8 ? i : 0);
        }
    }
    if (m_rtlState.configurationWanted == 6) {
        int32_t white[3];
        for (int i = 0; i < 3; ++i)
            white[i] = (1 << (b[3 + i] > 16 ? 16 : b[3 + i])) - 1;
        m_rtlState.palette.setColorRange(white[0], white[1], white[2], 0, 0, 0);
    } else {
        // White references at bytes 6, 8, 10, black ones at 12, 14, 16 (16-bit, big-endian).
        uint16_t words[6];
        for (int i = 0; i < 6; ++i)
            words[i] = uint16_t((b[6 + 2 * i] << 8) | b[7 + 2 * i]);
        m_rtlState.palette.setColorRangeUnsigned(words);
    }
}

uint32_t HP2Interpreter::escape(const HP2Escape& c)
{
    m_rtlState.dataKind = kNoData;
    const int value = c.hasValue && std::isfinite(c.value) ? static_cast<int>(std::lround(std::fmax(-1e9f, std::fmin(1e9f, c.value)))) : 0;
    m_rtl.setDeviceResolution(static_cast<int32_t>(std::lround(25.4f / std::fmax(m_pixelSize[0], m_pixelSize[1]))));
    if (c.group == '&' && c.letter == 'a' && c.parameter == 'N') {
        if (value == 0 || value == 1) {
            m_rtlState.rasterActive = false;
            const uint32_t status = m_rtl.end();
            m_rtlState.negativeMotion = value == 0;
            return status;
        }
        return 0;
    }
    if (c.group == '&' && c.letter == 'p' && c.parameter == 'X') {
        m_rtlState.dataKind = value >= 0 && value <= 32767 && m_rtlState.textPrinting ? kPrint : kDiscard;
        return 0;
    }
    if (c.group == '(' && c.letter == 0 && c.parameter == 'X') {
        if (value >= 0 && value <= 32767)
            m_rtlState.selectedFont = value;
        return 0;
    }
    // The font identifier and character code: of the text printed in RTL, and of the soft-font
    // downloads whose header or character data follow.
    if (c.group == '*' && c.letter == 'c' && (c.parameter == 'D' || c.parameter == 'E')) {
        if (c.parameter == 'D') {
            m_rtlState.fontId = value >= 0 && value <= 32767 ? value : 0;
            m_rtlState.textPrinting = true;
            m_characters.softFonts.setFontId(value);
        } else {
            if (value >= 0 && value <= 65535)
                m_rtlState.characterCode = value;
            m_characters.softFonts.setCharacterCode(value);
        }
        return 0;
    }
    if (m_rtl.escape(c, value, c.hasValue && std::isfinite(c.value) ? std::fmax(-1e9f, std::fmin(1e9f, c.value)) : 0.0))
        return 0;
    // Soft-font downloads: header or character data.
    if ((c.group == ')' || c.group == '(') && c.letter == 's' && c.parameter == 'W') {
        m_rtlState.dataKind = c.group == ')' ? kFontHeader : kCharacter;
        if (c.group == ')')
            m_characters.softFonts.beginHeader();
        else
            m_characters.softFonts.beginCharacter();
        return 0;
    }
    if (c.group == '*' && c.letter == 'c' && c.parameter == 'W') {
        m_rtlState.dataKind = kPattern;
        m_rtlState.patternAnnounced = size_t(value > 0 ? value : 0);
        updatePatternOrientation();
        m_rtl.patterns().restart(patternOrientation());
        return 0;
    }
    if (c.group == '%' && m_rtlState.rasterActive) {
        m_rtlState.rasterActive = false;
        m_rtl.end();
    }
    // Only a change of language exchanges the positions: escape % A inside RTL and escape % B
    // outside it leave cursor and pen alone.
    if (c.group == '%' && (c.parameter == 'A' || c.parameter == 'B') && value >= 0 && (value & 1)
        && m_rtlState.inRtl == (c.parameter == 'B'))
        exchangeCursor(c.parameter == 'A');
    uint32_t status = 0;
    if (c.group == '%' && c.parameter == 'A') {
        if (!m_rtlState.inRtl && m_paletteMode == 1)
            paletteFromPens();
        m_rtlState.inRtl = true;
        m_rtl.enter();
    } else if (c.group == '%' && c.parameter == 'B') {
        const bool wasInRtl = m_rtlState.inRtl;
        if (m_rtlState.inRtl && m_paletteMode == 1)
            status |= pensFromPalette();
        m_rtlState.inRtl = false;
        m_rtl.leave();
        // Escape % -1 B begins a new plot; a page with drawing ends there.
        if (wasInRtl && value < 0) {
            const bool drawn = !m_pageBlank;
            Empty bp("BP");
            status |= beginPlot(bp.list);
            if (drawn)
                status |= finishPage(0, true);
        }
    } else if (c.group == '%' && c.parameter == 'X' && value == -12345) {
        // The universal exit ends a page with drawing.
        m_rtl.setCursor(0, m_rtl.cursorY());
        status |= finishPage(0, false);
    }
    if (c.group == '*' && c.letter == 'r') {
        if (c.parameter == 'A') {
            m_rtlState.rasterActive = true;
            // The page's extent for a scaled raster without a destination size; outside RTL a
            // raster without a width takes the room right of its start.
            double roomX = 0, roomY = 0;
            rtlRoom(roomX, roomY);
            m_rtl.begin(
                value >= 0 && value <= 3 ? value : 0, *this, m_rtlState.compression, roomX, roomY, !m_rtlState.inRtl);
        } else if (c.parameter == 'C' || c.parameter == 'B') {
            m_rtlState.rasterActive = false;
            m_rtl.end();
        } else if (c.parameter == 'U' && (value == 1 || value == 3 || value == -3 || value == -4)) {
            simplePalette(value);
        }
    } else if (c.group == '*' && c.letter == 'b') {
        if (c.parameter == 'M')
            m_rtlState.compression = (value >= 0 && value <= 8) || value == 10 || value == 44 ? value : 0;
        if (c.parameter == 'M')
            m_rtl.setMethod(m_rtlState.compression);
        else if (c.parameter == 'W' || c.parameter == 'V') {
            m_rtlState.row.clear();
            m_rtlState.rowTooLong = false;
            m_rtlState.dataKind = kRow;
            if (!m_rtlState.rasterActive) {
                m_rtlState.rasterActive = true;
                double roomX = 0, roomY = 0;
                rtlRoom(roomX, roomY);
                m_rtl.begin(0, *this, m_rtlState.compression, roomX, roomY, !m_rtlState.inRtl);
            }
            m_rtlState.rowLastPlane = c.parameter == 'W';
            if (value <= 0)
                m_rtl.rowData(nullptr, 0, m_rtlState.rowLastPlane);
        }
    } else if (c.group == '*' && c.letter == 'v') {
        const int clamped = value < -32768 ? -32768 : (value > 32767 ? 32767 : value);
        switch (c.parameter) {
        case 'W':
            // 6 or 18 bytes configure; every announced byte is read either way.
            m_rtlState.configurationBytes = 0;
            m_rtlState.configurationWanted = value == 6 ? 6 : (value > 17 ? 18 : 0);
            m_rtlState.dataKind = m_rtlState.rasterActive ? kDiscard : kConfiguration;
            break;
        case 'A':
        case 'B':
        case 'C':
            if (!m_rtlState.rasterActive && !m_rtlState.simpleColour)
                m_rtlState.component[c.parameter - 'A'] = clamped;
            break;
        case 'I':
            // An index beyond the palette stores nothing; the components are cleared either way.
            m_rtlState.palette.setEntryInRange(value, int16_t(m_rtlState.component[0]),
                int16_t(m_rtlState.component[1]), int16_t(m_rtlState.component[2]));
            for (int32_t& component : m_rtlState.component)
                component = 0;
            break;
        case 'S':
            m_rtlState.colourIndex = value < 0 ? 0 : (value > 255 ? 255 : value);
            break;
        case 'P':
            std::copy_n(m_rtlState.palette.entry(m_rtlState.colourIndex), 3, m_rtlState.textColour);
            m_rtlState.hasTextColour = true;
            break;
        default:
            break;
        }
    } else if (c.group == '*' && c.letter == 'p' && c.parameter == 'P' && !m_rtlState.rasterActive) {
        if (value == 0 && m_rtlState.paletteStack.size() < 19) {
            PaletteRecord r {};
            r.palette = m_rtlState.palette;
            r.encoding = m_rtlState.encoding, r.bits = m_rtlState.bitsPerIndex;
            r.transparent = m_rtl.transparent();
            m_rtlState.paletteStack.push_back(r);
        } else if (value == 1 && !m_rtlState.paletteStack.empty()) {
            const PaletteRecord& r = m_rtlState.paletteStack.back();
            m_rtlState.palette = r.palette;
            m_rtlState.encoding = r.encoding, m_rtlState.bitsPerIndex = r.bits;
            m_rtl.setTransparent(r.transparent);
            m_rtlState.paletteStack.pop_back();
        }
    } else if (c.parameter == 'W' || (c.group == '*' && c.letter == 'b' && c.parameter == 'V')) {
        m_rtlState.dataKind = kDiscard;
    }
    return status;
}

// Modes 1 and 3 of entering and leaving RTL carry the position across: the cursor sits where the
// pen is drawn on the device (rows along its lines), whatever the plot's rotation, origin,
// margins or mirror, and the pen comes back to the cursor's spot.
void HP2Interpreter::exchangeCursor(bool toRtl)
{
    if (toRtl) {
        double column = 0, row = 0;
        if (m_graphics.rtlCursorAt(m_x, m_y, column, row))
            m_rtl.setCursorAnywhere(column, row);
    } else if (m_graphics.plotterAtRtlCursor(m_rtl.cursorX(), m_rtl.cursorY(), m_x, m_y)) {
        m_graphics.moveTo(m_x, m_y);
    }
}

void HP2Interpreter::rtlRoom(double& x, double& y)
{
    // The hard clip's far sides in cursor units, taken as the cursor exchange takes them.
    x = y = 0;
    for (int corner = 0; corner < 4; ++corner) {
        double column = 0, row = 0;
        if (!m_graphics.rtlCursorAt(m_hardClip[corner & 1 ? 2 : 0], m_hardClip[corner & 2 ? 3 : 1], column, row)) {
            constexpr double kPerPlotterUnit = RtlRaster::kUnit / 1016.0;
            x = m_hardClip[2] * kPerPlotterUnit, y = m_hardClip[3] * kPerPlotterUnit;
            return;
        }
        x = std::max(x, column), y = std::max(y, row);
    }
}

uint32_t HP2Interpreter::escapeData(const uint8_t* data, size_t size, bool last)
{
    uint32_t status = 0;
    if (m_rtlState.dataKind == kRow) {
        if (m_rtlState.row.size() + size > kMaxRow)
            m_rtlState.rowTooLong = true;
        else
            m_rtlState.row.insert(m_rtlState.row.end(), data, data + size);
        if (last) {
            if (m_rtlState.rowTooLong)
                status = kRange;
            else {
                status |= m_rtl.rowData(m_rtlState.row.data(), m_rtlState.row.size(), m_rtlState.rowLastPlane);
                m_pageBlank = m_pageBlank && m_rtl.sourceWidth() == 0;
            }
            m_rtlState.row.clear();
        }
    } else if (m_rtlState.dataKind == kPrint) {
        for (size_t i = 0; i < size; ++i)
            status |= printByte(data[i]);
    } else if (m_rtlState.dataKind == kPattern) {
        m_rtl.patterns().data(data, size, m_rtlState.patternAnnounced);
    } else if (m_rtlState.dataKind == kFontHeader) {
        m_characters.softFonts.downloadFontHeader(data, size, last, m_rtl.resolution());
    } else if (m_rtlState.dataKind == kCharacter) {
        m_characters.softFonts.downloadCharacterData(data, size, last);
    } else if (m_rtlState.dataKind == kConfiguration) {
        // The configuration is the first 6 or 18 bytes; any further ones are read and dropped.
        for (size_t i = 0; i < size && m_rtlState.configurationBytes < m_rtlState.configurationWanted; ++i)
            m_rtlState.configuration[m_rtlState.configurationBytes++] = data[i];
        if (last && m_rtlState.configurationWanted > 0
            && m_rtlState.configurationBytes == m_rtlState.configurationWanted)
            applyConfiguration();
    }
    if (last)
        m_rtlState.dataKind = kNoData;
    return status;
}

uint32_t HP2Interpreter::escapeFinish()
{
    m_rtlState.rasterActive = false;
    return m_rtl.end();
}

uint32_t HP2Interpreter::printByte(uint8_t byte)
{
    RtlCharacter c;
    c.code = byte;
    c.fontId = m_rtlState.fontId;
    c.selectedFont = m_rtlState.selectedFont;
    c.x = m_rtl.cursorX();
    c.y = m_rtl.cursorY();
    // The font of escape * c D, else the one escape ( X selected; neither downloaded: no glyph.
    const SoftFonts::Font* font = m_characters.softFonts.font(m_rtlState.fontId);
    if (!font)
        font = m_characters.softFonts.font(m_rtlState.selectedFont);
    if (!font)
        return m_graphics.rtlCharacter(c);
    // The cursor is in 1/7200 inch; a code the font lacks moves it on by the font's pitch.
    c.dotX = RtlRaster::kUnit / font->xResolution, c.dotY = RtlRaster::kUnit / font->yResolution;
    const auto found = font->characters.find(byte);
    if (found == font->characters.end()) {
        m_rtl.setCursor(c.x + font->pitch / 4.0 * c.dotX, c.y);
        return m_graphics.rtlCharacter(c);
    }
    const SoftFonts::Character& g = found->second;
    // Rows that were not sent are blank: only those sent are drawn.
    const size_t rowBytes = size_t(g.rowBytes());
    const int32_t sent = rowBytes ? static_cast<int32_t>(std::min<size_t>(size_t(g.height), (g.bits.size() + rowBytes - 1) / rowBytes)) : 0;
    std::vector<uint8_t> rows(size_t(std::max(sent, 0)) * rowBytes, 0);
    std::copy(g.bits.begin(), g.bits.end(), rows.begin());
    c.bits = rows.data(), c.rowBytes = g.rowBytes(), c.width = g.width, c.rows = g.width > 0 ? sent : 0;
    c.left = c.x + g.left * c.dotX, c.top = c.y - g.top * c.dotY;
    uint32_t status = 0;
    if (c.rows > 0) {
        // Solid dots on the grid's squares, in the colour escape * v P gave, if any.
        const int p = std::clamp(pen(), 0, kPenCount - 1);
        if (m_rtlState.hasTextColour)
            m_graphics.penColour(p, m_rtlState.textColour[0], m_rtlState.textColour[1], m_rtlState.textColour[2]);
        const int32_t type = m_characters.labelState.fill.type;
        m_characters.labelState.fill.type = 1;
        setFillType(m_characters.labelState.fill);
        applyFills();
        m_graphics.pixelPlacement(1);
        status = m_graphics.rtlCharacter(c);
        m_graphics.pixelPlacement(m_vectors.pixelPlacement);
        m_characters.labelState.fill.type = type;
        setFillType(m_characters.labelState.fill);
        applyFills();
        if (m_rtlState.hasTextColour)
            m_graphics.penColour(p, m_vectors.penRgb[p][0], m_vectors.penRgb[p][1], m_vectors.penRgb[p][2]);
        m_graphics.moveTo(m_x, m_y);
    } else {
        status = m_graphics.rtlCharacter(c);
    }
    m_rtl.setCursor(c.x + g.deltaX / 4.0 * c.dotX, c.y);
    return status;
}

uint32_t HP2Interpreter::strayByte(uint32_t bytes)
{
    const float v = static_cast<float>(bytes);
    return m_events ? m_events->reply(hp2host::kStrayBytes, &v, 1, nullptr) : 0;
}

void HP2Interpreter::paletteFromPens()
{
    m_rtlState.palette.setSize(uint16_t(m_pens < 2 ? 2 : (m_pens > 256 ? 256 : m_pens)));
    for (int i = 0; i < m_rtlState.palette.count(); ++i)
        m_rtlState.palette.setEntry(i, m_vectors.penRgb[i][0], m_vectors.penRgb[i][1], m_vectors.penRgb[i][2]);
    // Colours given later in RTL are read in the pens' colour range.
    int32_t white[3], black[3];
    for (int k = 0; k < 3; ++k) {
        const float b = m_vectors.range[2 * k], w = m_vectors.range[2 * k + 1];
        black[k] = std::fabs(b) <= 32768 ? static_cast<int32_t>(b) : 0;
        white[k] = std::fabs(w) <= 32768 ? static_cast<int32_t>(w) : 255;
    }
    m_rtlState.palette.setColorRange(white[0], white[1], white[2], black[0], black[1], black[2]);
    m_rtlState.simpleColour = false;
}

uint32_t HP2Interpreter::pensFromPalette()
{
    const int size = m_rtlState.palette.count();
    uint32_t status = runCommand("NP", { static_cast<float>(size) });
    for (int i = 0; i < size && i < kPenCount; ++i)
        setPenRgb(i, m_rtlState.palette.entry(i)[0], m_rtlState.palette.entry(i)[1], m_rtlState.palette.entry(i)[2]);
    if (m_vectors.askedPen >= 0)
        status |= runCommand("SP", { static_cast<float>(m_vectors.askedPen) });
    m_graphics.selectPen(m_pen < 0 ? 0 : m_pen);
    applyFills();
    // The references as CR would take them: white above black, else the default range.
    int32_t range[6];
    m_rtlState.palette.givenColorRange(range);
    for (int k = 0; k < 3; ++k) {
        const bool ordered = range[k] > range[3 + k];
        m_vectors.range[2 * k] = ordered ? static_cast<float>(range[3 + k]) : 0.0f;
        m_vectors.range[2 * k + 1] = ordered ? static_cast<float>(range[k]) : 255.0f;
    }
    return status;
}
