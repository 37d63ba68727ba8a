// Configuration and status: initialization and defaults, P1 and P2, scaling, rotation, plot
// size and frames, the input window, begin plot, pages, and the output commands' replies.
#include "frontends/hp2/HP2Interpreter.h"

#include "frontend/ParameterList.h"
#include "frontends/fonts/GlyphRuns.h"
#include "frontends/hp2/HP2Commands.h"
#include "frontends/hp2/HP2HostCodes.h"
#include "frontends/hp2/HP2InterpreterSupport.h"

#include <algorithm>
#include <cmath>

using namespace hp2interp;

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
    status |= run({ { "PA", {} }, { "PM", { 0 } }, { "PM", { 2 } }, { "RF", {} }, { "SC", {} }, { "SD", {} },
        { "SI", {} }, { "SL", {} }, { "SM", {} }, { "SS", {} }, { "TD", {} }, { "UL", {} }, { "CR", {} }, { "NP", {} },
        { "PC", {} }, { "SV", {} }, { "TR", {} }, { "MC", {} }, { "CT", {} } });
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
    if (m_draw.pageBlank)
        m_page.autoRotation = 0;
    m_draw.penDown = false;
    ParameterList none;
    defaults(none);
    m_page.plotRotation = 0;
    updatePatternOrientation();
    m_fills.pixelPlacement = 0;
    m_graphics.pixelPlacement(0);
    m_graphics.fillRule(0);
    if (m_draw.pageBlank) {
        m_page.plotSize[0] = m_page.plotSize[1] = 0;
        float sx = 0, sy = 0;
        fitPlotSize(sx, sy);
    }
    resetP1P2();
    m_page.resetP1P2Pending = false;
    m_vectors.initialize();
    m_graphics.penWidth(-1, 0.35f);
    applyPenLineEnds();
    m_device.reset();
    return 0;
}

uint32_t HP2Interpreter::finishPage(int32_t value, bool always)
{
    if (m_draw.pageBlank && !always)
        return 0;
    m_graphics.pageAdvance();
    const uint32_t status = m_events ? m_events->pageFinished(value) : 0x100;
    m_draw.pageBlank = true;
    restoreFirstFrame();
    return status;
}

uint32_t HP2Interpreter::rotate(const ParameterList& p)
{
    if (p.count() > 1)
        return kMissing;
    int32_t angle = 0;
    if (p.count() == 1 && p.getInt(0, angle) != 0)
        return kSyntax;
    if (m_hostSettings.autoRotate == 1 && p.count() == 1) {
        if (angle != 0 && angle != 90 && angle != 180 && angle != 270)
            return kRange;
        m_page.plotRotation = static_cast<int16_t>(angle / 90);
        m_page.resetP1P2Pending = false;
    } else {
        m_page.plotRotation = 0;
    }
    uint32_t status = 0;
    if (m_page.plotSize[0] != 0 && m_page.plotSize[0] < m_page.plotSize[1]) {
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
    if (!m_draw.pageBlank)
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
    const float most
        = std::max(m_hostSettings.pixelSize[0] > 0 ? m_hostSettings.zoom[0] / m_hostSettings.pixelSize[0] : 0.0f,
            m_hostSettings.pixelSize[1] > 0 ? m_hostSettings.zoom[1] / m_hostSettings.pixelSize[1] : 0.0f);
    if (!(float(std::max(length, width)) * 0.025f * most <= kCoordinateLimit))
        return kRange;
    m_page.plotSize[0] = length, m_page.plotSize[1] = n > 1 ? width : 0;
    float sx = 0, sy = 0;
    uint32_t status = fitPlotSize(sx, sy);
    // The kernel takes the size of message 159 as the page's unless the host's PS type fixes the
    // page: across it the device's y, along it its x.
    if (m_hostSettings.psType == 0)
        m_graphics.plotPage(sy != 0 ? sy : m_page.mediaRect[3] - m_page.mediaRect[1],
            sx != 0 ? sx : m_page.mediaRect[2] - m_page.mediaRect[0]);
    m_page.resetP1P2Pending = true;
    status |= updateTransform();
    m_page.resetP1P2Pending = false;
    // The computed sizes in device pixels, taken up to the next integer.
    float v[2] = { 0, 0 };
    if (n == 1) {
        const bool turned = m_hostSettings.pageRotation == 1 || m_hostSettings.pageRotation == 3;
        v[turned ? 1 : 0] = std::ceil(turned ? sy : sx);
    } else if (n > 1) {
        v[0] = std::ceil(sx), v[1] = std::ceil(sy);
    }
    // An axis the command leaves open gets the size the kernel computed for it: the host takes the
    // message as the page's size, and a zero would leave no page.
    for (int i = 0; i < 2; ++i)
        if (v[i] == 0)
            v[i] = std::ceil(m_page.mediaRect[2 + i] - m_page.mediaRect[i]);
    status |= m_events ? m_events->reply(hp2host::kPageSize, v, 2, nullptr) : 0;
    // The layer's clip rectangle of the input window lay in the frame the plot size replaced.
    m_graphics.clipWindow(false, 0, 0, 0, 0);
    return status | (n > 2 ? kMissing : 0);
}

uint32_t HP2Interpreter::fusionChanged()
{
    if (!m_host)
        return 0;
    const uint32_t r = m_host->fusion(m_hostSettings.fusion);
    if (r == HPHost::kNotGiven)
        return 0;
    return r == 0 ? runCommand("MC", {}) : r;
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
    float d = advance * 0.025f / m_hostSettings.pixelSize[0];
    if (!(d > 0))
        d = m_page.plotRect[2] - m_page.plotRect[0];
    // The page stays within the device coordinates the display list takes.
    if (!(m_page.mediaRect[2] + d * m_hostSettings.zoom[0] <= kCoordinateLimit))
        return kRange;
    return advanceFrame(d, m_hostSettings.psType != 0) | (n > 1 ? kMissing : 0);
}

uint32_t HP2Interpreter::advanceFrame(float advance, bool fixedSize)
{
    if (!m_config.framesAdvanced) {
        std::copy_n(m_page.mediaRect, 4, m_config.firstFrame);
        std::copy_n(m_page.plotRect, 4, m_config.firstFrame + 4);
        m_config.framesAdvanced = true;
    }
    m_page.plotRect[0] = m_page.plotRect[2];
    m_page.plotRect[2] += advance;
    m_page.mediaRect[2] += advance * m_hostSettings.zoom[0];
    m_graphics.pageRect(m_page.mediaRect);
    uint32_t status = updateTransform();
    reapplyWindow();
    if (!fixedSize && m_events) {
        // The page's new size in device pixels, x first, as PS sends it.
        const float v[2] = { std::ceil(m_page.mediaRect[2] - m_page.mediaRect[0]),
            std::ceil(m_page.mediaRect[3] - m_page.mediaRect[1]) };
        status |= m_events->reply(hp2host::kPageSize, v, 2, nullptr);
    }
    return status | runCommand("PM", { 0 }) | runCommand("PM", { 2 }) | runCommand("PU", {})
        | runCommand("PA", { 0, 0 });
}

void HP2Interpreter::restoreFirstFrame()
{
    if (!m_config.framesAdvanced)
        return;
    m_config.framesAdvanced = false;
    std::copy_n(m_config.firstFrame, 4, m_page.mediaRect);
    std::copy_n(m_config.firstFrame + 4, 4, m_page.plotRect);
    m_graphics.pageRect(m_page.mediaRect);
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
        const float low = m_page.hardClip[i % 2], high = m_page.hardClip[2 + i % 2];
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
    m_device.reset();
    return status | (m_events ? m_events->plotInfo(digits, job, title, copies, flags[0], flags[1]) : 0x100);
}

uint32_t HP2Interpreter::reply(int32_t code, const float* values, int count, const TokenBuffer* text, bool extra)
{
    const uint32_t status = m_events ? m_events->reply(code, values, count, text) : 0x100;
    return status | (extra ? kMissing : 0);
}

uint32_t HP2Interpreter::placeP1P2(float* v, int count)
{
    if (count == 0) {
        m_page.resetP1P2Pending = true;
        updateTransform();
        m_page.resetP1P2Pending = false;
        return 0;
    }
    for (int i = 0; i < count; ++i)
        if (!inRange(v[i]))
            return kRange;
    if (count == 2) {
        v[2] = m_page.p1p2[2] + v[0] - m_page.p1p2[0];
        v[3] = m_page.p1p2[3] + v[1] - m_page.p1p2[1];
    } else {
        v[2] += v[2] == v[0] ? 1.0f : 0.0f;
        v[3] += v[3] == v[1] ? 1.0f : 0.0f;
    }
    std::copy_n(v, 4, m_page.p1p2);
    m_page.resetP1P2Pending = false;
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
        m_scale.scalingOn = false;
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
    m_scale.scalingOn = true;
    m_scale.scaleType = type;
    if (type == 2) {
        m_scale.scaleWindow[0] = v[0], m_scale.scaleWindow[1] = v[2];
        m_scale.scaleWindow[2] = v[0] + 1, m_scale.scaleWindow[3] = v[2] + 1;
        m_scale.scaleParameter[0] = v[1], m_scale.scaleParameter[1] = v[3];
    } else {
        m_scale.scaleWindow[0] = v[0], m_scale.scaleWindow[1] = v[2], m_scale.scaleWindow[2] = v[1],
        m_scale.scaleWindow[3] = v[3];
    }
    m_scale.isoLeft = v[5] / 100.0f, m_scale.isoBottom = v[6] / 100.0f;
    updateTransform();
    reapplyWindow();
    return 0;
}

uint32_t HP2Interpreter::outputError(const ParameterList& p)
{
    const float v = static_cast<float>(m_device.errorNumber);
    m_device.errorNumber = 0;
    m_device.statusByte = static_cast<uint8_t>(m_device.statusByte & ~16);
    return reply(hp2host::kErrorNumber, &v, 1, nullptr, p.count() > 0);
}

uint32_t HP2Interpreter::outputStatus(const ParameterList& p)
{
    m_device.statusByte = static_cast<uint8_t>(m_draw.penDown ? (m_device.statusByte & ~1) : (m_device.statusByte | 1));
    const float v = m_device.statusByte;
    m_device.statusByte = static_cast<uint8_t>(m_device.statusByte & ~8);
    return reply(hp2host::kStatusByte, &v, 1, nullptr, p.count() > 0);
}

uint32_t HP2Interpreter::outputHardClip(const ParameterList& p)
{
    return reply(hp2host::kHardClip, m_page.hardClip, 4, nullptr, p.count() > 0);
}

uint32_t HP2Interpreter::outputP1P2(const ParameterList& p)
{
    m_device.statusByte = static_cast<uint8_t>(m_device.statusByte & ~2);
    return reply(hp2host::kP1P2, m_page.p1p2, 4, nullptr, p.count() > 0);
}

uint32_t HP2Interpreter::outputIdentification(const ParameterList& p)
{
    TokenBuffer id;
    id.assign("7596A");
    return reply(hp2host::kIdentification, nullptr, 0,
        m_hostSettings.identification.length() ? &m_hostSettings.identification : &id, p.count() > 0);
}

uint32_t HP2Interpreter::messageCommand(const ParameterList& p)
{
    TokenBuffer text;
    if (p.count() > 0 && p.getString(0, text) != 0)
        return kSyntax;
    return reply(hp2host::kMessageText, nullptr, 0, &text, false);
}

uint32_t HP2Interpreter::notReady(const ParameterList& p)
{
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

uint32_t HP2Interpreter::replot(const ParameterList& p)
{
    int32_t n = 1;
    if (p.count() > 0 && p.getInt(0, n) != 0)
        return kSyntax;
    if (n <= 0 || m_config.emptyAtPG)
        return 0;
    const float v = static_cast<float>(n);
    return reply(hp2host::kReplot, &v, 1, nullptr, false);
}

uint32_t HP2Interpreter::advancePage(const ParameterList& p)
{
    if (p.count() > 1)
        return kMissing;
    m_config.emptyAtPG = m_draw.pageBlank;
    clearRasterCursor();
    uint32_t status = 0;
    if (!m_draw.pageBlank) {
        m_graphics.pageAdvance();
        if (m_events)
            status = m_events->pageEnded();
    }
    m_draw.pageBlank = true;
    restoreFirstFrame();
    return status;
}

void HP2Interpreter::addConfigurationCommands(CommandTable& t)
{
    t.add(
        "IN", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.initialize(p); }, true);
    t.add(
        "DF", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.defaults(p); }, true);
    t.add("RO", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.rotate(p); });
    t.add("IW", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.inputWindow(p); });
    t.add("BP", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.beginPlot(p); });
    t.add("PS", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.plotSize(p); });
    t.add("IR", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.inputRelative(p); });
    t.add("IP", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.inputP1P2(p); });
    t.add("SC", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.scale(p); });
    t.add("OE", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.outputError(p); });
    t.add("OS", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.outputStatus(p); });
    t.add("OH", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.outputHardClip(p); });
    t.add("OP", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.outputP1P2(p); });
    t.add("OI", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.outputIdentification(p); });
    t.add("MG", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.messageCommand(p); });
    t.add("NR", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.notReady(p); });
    t.add("RP", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.replot(p); });
    t.add("PG", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.advancePage(p); });
    t.add("FR", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.frameAdvance(p); });
    t.add("DC", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.digitizeClear(p); });
    t.add("DP", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.digitizePoint(p); });
    t.add("OD", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.outputDigitizedPoint(p); });
}
