// The character state of the HP kernel: character sets and their fonts, size, slant, direction,
// line-feed direction, extra space, terminator, character fill, and the label walk.
#include "frontends/hp2/HPKernel.h"

#include "frontend/ParameterList.h"
#include "frontends/hp2/HP2HostCodes.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The direction of a run and a rise: straight up or down for no run, the half turn added for a
// negative one.
float directionOf(float run, float rise)
{
    if (run == 0)
        return static_cast<float>(rise > 0 ? kPi / 2 : -kPi / 2);
    const double a = std::atan(static_cast<double>(rise) / static_cast<double>(run));
    return static_cast<float>(run > 0 ? a : a + 3.1415926535);
}

void multiply(const float (&l)[4], const float (&r)[4], float (&out)[4])
{
    const float a = l[0] * r[0] + l[1] * r[2], b = l[0] * r[1] + l[1] * r[3];
    const float c = l[2] * r[0] + l[3] * r[2], d = l[2] * r[1] + l[3] * r[3];
    out[0] = a, out[1] = b, out[2] = c, out[3] = d;
}

void rotation(float angle, float (&m)[4])
{
    const float c = std::cos(angle), s = std::sin(angle);
    m[0] = c, m[1] = -s, m[2] = s, m[3] = c;
}

bool readFloat(const ParameterList& p, uint16_t i, float& v, uint32_t& status)
{
    status = p.getFloat(i, v);
    if (status == 0 && !std::isfinite(v))
        status = HPKernel::kRange;
    return status == 0;
}

} // namespace

void HPKernel::resetCharacterState()
{
    m_label.reset();
    m_graphics.saveLabelStart();
    applyFont();
    applyRotation();
}

void HPKernel::cellSize(int set, float& w, float& h) const
{
    const CharacterSet& s = m_label.sets[set & 3];
    if (m_label.explicitSize) {
        w = m_label.cellSize[0], h = m_label.cellSize[1];
    } else if (s.proportional) {
        h = s.heightSize;
        w = h / 1.4375f;
    } else {
        w = s.pitchSize;
        h = w * 11.5f * 9.0f / 72.0f;
    }
}

void HPKernel::characterMatrix(int set, float (&m)[4]) const
{
    float w = 0, h = 0;
    cellSize(set, w, h);
    const float shear = std::tan(m_label.sets[set & 3].posture) + m_label.slant;
    const float cell[4] = { w, shear * h, 0, h };
    float r[4];
    rotation(m_label.direction, r);
    multiply(r, cell, m);
}

void HPKernel::rotationMatrix(int set, float fx, float fy, float (&m)[4]) const
{
    float w = 0, h = 0;
    cellSize(set, w, h);
    float r[4], l[4], t[4];
    rotation(m_label.direction, r);
    rotation(m_label.lineDirection, l);
    const float d[4] = { w * fx, 0, 0, h * fy };
    multiply(r, d, t);
    multiply(t, l, m);
}

void HPKernel::applyFont()
{
    const CharacterSet& s = m_label.sets[m_label.activeSet & 3];
    HPFontRecord f;
    characterMatrix(m_label.activeSet, f.matrix);
    f.typeface = s.typeface;
    f.symbolSet = s.symbolSet;
    f.strokeWidth = s.strokeWeight * s.strokeBase;
    f.twoByteSet = s.twoByteSet;
    m_graphics.setFont(f);
}

void HPKernel::applyRotation()
{
    HPLabelLayout l;
    rotationMatrix(m_label.activeSet, 1, 1, l.matrix);
    l.proportional = m_label.sets[m_label.activeSet & 3].proportional;
    l.transparentData = m_label.transparentData;
    l.lineFeedSign = m_label.lineFeedSign;
    l.extraSpace[0] = m_label.extraSpace[0], l.extraSpace[1] = m_label.extraSpace[1];
    m_graphics.setLabelLayout(l);
}

void HPKernel::referenceSize(float& w, float& h) const
{
    // Always P1/P2: a scale window switched off by SC without parameters (isotropic or not) is in
    // user units no longer in force and would size and turn the characters by stale numbers.
    w = m_page.p1p2[2] - m_page.p1p2[0];
    h = m_page.p1p2[3] - m_page.p1p2[1];
}

void HPKernel::setStrokeBase(float wc, float hc)
{
    float w = 0, h = 0;
    cellSize(m_label.activeSet, w, h);
    const float base = std::fabs(w) >= std::fabs(h) ? std::fabs(hc) : std::fabs(1.5f * wc);
    m_label.sets[0].strokeBase = m_label.sets[1].strokeBase = base;
}

uint32_t HPKernel::defineFont(int set, const ParameterList& p)
{
    CharacterSet& s = m_label.sets[set & 3];
    const int16_t n = p.count();
    uint32_t result = 0;
    if (n % 2) {
        result = kMissing;
    } else if (n == 0) {
        s = CharacterSet {};
    } else {
        for (int16_t i = 0; i < n; i += 2) {
            int32_t kind = 0;
            float value = 0;
            if (const uint32_t r = p.getInt(static_cast<uint16_t>(i), kind))
                return r;
            if (const uint32_t r = p.getFloat(static_cast<uint16_t>(i + 1), value))
                return r;
            if (!std::isfinite(value) || std::fabs(value) > 1e9f) {
                result |= kRange;
                continue;
            }
            const int32_t whole = static_cast<int32_t>(value);
            bool accepted = true;
            switch (kind) {
            case 1: {
                static constexpr int32_t kSets[] = { 4, 5, 6, 9, 11, 14, 19, 21, 36, 37, 39, 43, 83, 85, 115, 147, 267,
                    341, 531, 563, 595 };
                s.twoByteSet = 0;
                if (whole == 0 || whole == 277) {
                    s.symbolSet = 0;
                } else if (whole == 1611 || whole == 1643) {
                    s.symbolSet = whole;
                    s.twoByteSet = 2;
                } else {
                    accepted = false;
                    for (int32_t k : kSets)
                        accepted = accepted || k == whole;
                    if (accepted)
                        s.symbolSet = whole;
                }
                break;
            }
            case 2:
                accepted = whole == 0 || whole == 1;
                if (accepted)
                    s.proportional = whole;
                break;
            case 3: {
                const float pitch = value == 0 ? 0.025f : value;
                accepted = pitch > 0;
                if (accepted) {
                    s.strokeBase = 2.54f / pitch / 1.5f * 1.5f;
                    s.pitchSize = 21.166666f / pitch;
                }
                break;
            }
            case 4:
                accepted = value >= 0;
                if (accepted) {
                    s.strokeBase = value * 2.54f / 72.0f / 1.5f / 1.4375f * 1.5f;
                    s.heightSize = value * 25.4f / 72.0f / 1.2f;
                }
                break;
            case 5:
                accepted = whole == 0 || whole == 1;
                if (accepted)
                    s.posture = whole == 1 ? 0.17453292f : 0.0f;
                break;
            case 6: {
                static constexpr int32_t kWeights[] = { 0, 3, 7, 9999, -7, -3 };
                static constexpr float kFactors[] = { 1, 1.41f, 2.3f, 0, 0.42f, 0.68f };
                accepted = false;
                for (int k = 0; k < 6; ++k)
                    if (kWeights[k] == whole) {
                        s.strokeWeight = kFactors[k];
                        accepted = true;
                    }
                break;
            }
            case 7:
                // Only the two typefaces with stroke data here; another keeps the one set.
                accepted = whole == 48 || whole == 50;
                if (accepted)
                    s.typeface = whole;
                break;
            default:
                accepted = false;
                break;
            }
            if (!accepted)
                result |= kRange;
        }
    }
    applyFont();
    applyRotation();
    return result;
}

uint32_t HPKernel::characterSize(const ParameterList& p, bool relative)
{
    const int16_t n = p.count();
    if (n == 1)
        return kMissing;
    float w = relative ? 0.75f : 0, h = relative ? 1.5f : 0;
    uint32_t status = 0;
    if (n >= 2 && (!readFloat(p, 0, w, status) || !readFloat(p, 1, h, status)))
        return status;
    if ((n >= 2 || relative) && (w == 0 || h == 0))
        return kRange;
    if (relative) {
        float rw = 0, rh = 0;
        referenceSize(rw, rh);
        m_label.sizeMode = 0;
        m_label.relativeSize[0] = w, m_label.relativeSize[1] = h;
        m_label.explicitSize = true;
        m_label.cellSize[0] = rw * w / 100.0f / 32.0f;
        m_label.cellSize[1] = rh * h / 100.0f / 32.0f;
        setStrokeBase(w / 100.0f * rw * 0.025f / 10.0f, h / 100.0f * rh * 0.025f / 10.0f);
    } else if (n == 0) {
        m_label.explicitSize = false;
        m_label.sizeMode = 1;
        float cw = 0, ch = 0;
        cellSize(m_label.activeSet, cw, ch);
        m_label.cellSize[0] = cw, m_label.cellSize[1] = ch;
        setStrokeBase(cw * 0.08f, ch * 0.08f);
    } else {
        m_label.cellSize[0] = w / 0.08f, m_label.cellSize[1] = h / 0.08f;
        m_label.explicitSize = true;
        m_label.sizeMode = 1;
        setStrokeBase(w, h);
    }
    applyFont();
    applyRotation();
    return n > 2 ? kMissing : 0;
}

uint32_t HPKernel::labelDirection(const ParameterList& p, bool relative)
{
    const int16_t n = p.count();
    if (n == 1)
        return kMissing;
    float run = relative ? 0.01f : 1, rise = 0;
    uint32_t status = 0;
    if (n >= 2 && (!readFloat(p, 0, run, status) || !readFloat(p, 1, rise, status)))
        return status;
    if (run == 0 && rise == 0)
        return kRange;
    if (relative) {
        float w = 0, h = 0;
        referenceSize(w, h);
        m_label.directionMode = 0;
        m_label.relativeDirection[0] = run, m_label.relativeDirection[1] = rise;
        m_label.direction = directionOf(run * w, rise * h);
    } else {
        m_label.directionMode = 1;
        m_label.direction = n >= 2 ? directionOf(run, rise) : 0.0f;
    }
    applyFont();
    applyRotation();
    m_graphics.saveLabelStart();
    return n > 2 ? kMissing : 0;
}

uint32_t HPKernel::lineFeedDirection(const ParameterList& p)
{
    const int16_t n = p.count();
    int32_t direction = 0, mode = 0;
    if (n > 0)
        if (const uint32_t r = p.getInt(0, direction))
            return r;
    if (n > 1)
        if (const uint32_t r = p.getInt(1, mode))
            return r;
    if (direction < 0 || direction > 3 || mode < 0 || mode > 1)
        return kRange;
    m_label.lineDirection = static_cast<float>(-direction * kPi / 2);
    m_label.lineFeedSign = mode == 1 ? 1 : -1;
    applyRotation();
    m_graphics.saveLabelStart();
    return n > 2 ? kMissing : 0;
}

uint32_t HPKernel::extraSpace(const ParameterList& p)
{
    const int16_t n = p.count();
    float spaces = 0, lines = 0;
    uint32_t status = 0;
    if (n > 0 && !readFloat(p, 0, spaces, status))
        return status;
    if (n > 1 && !readFloat(p, 1, lines, status))
        return status;
    m_label.extraSpace[0] = spaces + 1, m_label.extraSpace[1] = lines + 1;
    applyRotation();
    return n > 2 ? kMissing : 0;
}

uint32_t HPKernel::slantCommand(const ParameterList& p)
{
    float t = 0;
    uint32_t status = 0;
    if (p.count() > 0 && !readFloat(p, 0, t, status))
        return status;
    m_label.slant = t;
    applyFont();
    return p.count() > 1 ? kMissing : 0;
}

uint32_t HPKernel::selectSet(const ParameterList& p, int set)
{
    m_label.activeSet = set;
    applyFont();
    applyRotation();
    return p.count() > 0 ? kMissing : 0;
}

uint32_t HPKernel::characterPlot(const ParameterList& p)
{
    const int16_t n = p.count();
    if (n == 0) {
        TokenBuffer crlf;
        if (m_label.twoByteLabelsOn)
            crlf.push(0);
        crlf.push(13);
        if (m_label.twoByteLabelsOn)
            crlf.push(0);
        crlf.push(10);
        const int saved = m_label.transparentData;
        m_label.transparentData = 0;
        applyRotation();
        const uint32_t r = m_graphics.drawLabel(crlf.text(), crlf.length());
        m_label.transparentData = saved;
        applyRotation();
        syncPosition();
        return r;
    }
    if (n == 1)
        return kMissing;
    float s = 0, l = 0;
    uint32_t status = 0;
    if (!readFloat(p, 0, s, status) || !readFloat(p, 1, l, status))
        return status;
    if (!(s > -32768 && s < 32768 && l > -32768 && l < 32768))
        return kRange;
    float m[4];
    rotationMatrix(m_label.activeSet, 1, 1, m);
    const float along = s * 48 * m_label.extraSpace[0];
    const float across = static_cast<float>(m_label.lineFeedSign) * l * m_label.extraSpace[1] * -64;
    m_graphics.moveRelative(m[0] * along + m[1] * across, m[2] * along + m[3] * across);
    m_graphics.moveLabelStart(m[1] * across, m[3] * across);
    syncPosition();
    return n > 2 ? kMissing : 0;
}

uint32_t HPKernel::defineTerminator(const ParameterList& p)
{
    const int16_t n = p.count();
    char t = 3;
    int32_t mode = 1;
    if (n > 0)
        if (const uint32_t r = p.getChar(0, t))
            return r;
    if (n > 1)
        if (const uint32_t r = p.getInt(1, mode))
            return r;
    if (t == 0 || t == 5 || t == 27 || (n > 1 && t == ';') || mode < 0 || mode > 1)
        return kRange;
    m_label.labelTerminator = static_cast<uint8_t>(t == ';' ? 3 : t);
    m_label.terminatorMode = mode;
    const float v = m_label.labelTerminator;
    const uint32_t r = m_host ? m_host->reply(hp2host::kLabelTerminator, &v, 1, nullptr) : 0;
    return r | (n > 2 ? kMissing : 0);
}

uint32_t HPKernel::transparentDataCommand(const ParameterList& p)
{
    int32_t mode = 0;
    if (p.count() > 0)
        if (const uint32_t r = p.getInt(0, mode))
            return r;
    if (mode < 0 || mode > 1)
        return kRange;
    m_label.transparentData = mode;
    applyRotation();
    return p.count() > 1 ? kMissing : 0;
}

uint32_t HPKernel::characterFill(const ParameterList& p)
{
    const int16_t n = p.count();
    int32_t mode = 0, pen = -1;
    if (n > 0)
        if (const uint32_t r = p.getInt(0, mode))
            return r;
    if (n > 1)
        if (const uint32_t r = p.getInt(1, pen))
            return r;
    if (mode < 0 || mode > 3 || (n > 1 && pen < 0))
        return kRange;
    if (pen > 0)
        pen = (pen - 1) % 999 + 1;
    m_label.fillMode = mode >= 2 ? 1 : 0;
    m_label.edgePen = static_cast<int16_t>(mode == 1 && n > 1 ? pen : -1);
    return n > 2 ? kMissing : 0;
}

uint32_t HPKernel::walkLabel(const TokenBuffer& text, bool draw, float& width)
{
    const int saved = m_label.activeSet;
    uint32_t r = 0;
    if (!draw)
        m_graphics.resetLabelMetrics();
    const char* s = text.text();
    const size_t len = text.length();
    size_t start = 0;
    auto flush = [&](size_t end) {
        if (end > start) {
            if (draw)
                r |= m_graphics.drawLabel(s + start, end - start);
            else
                m_graphics.measureLabel(s + start, end - start);
        }
    };
    auto shift = [&](uint8_t c) {
        m_label.activeSet = c == 14 ? 1 : 0;
        applyFont();
        applyRotation();
    };
    const size_t step = m_label.twoByteLabelsOn ? 2 : 1;
    for (size_t i = 0; i < len; i += step) {
        const uint8_t first = static_cast<uint8_t>(s[i]);
        const uint8_t c = step == 2 ? (i + 1 < len ? static_cast<uint8_t>(s[i + 1]) : 0) : first;
        const bool control = step == 1 || first == 0;
        if (control && (c == 14 || c == 15)) {
            flush(i);
            start = i + step;
            shift(c);
        }
    }
    flush(len);
    if (!draw) {
        width = m_graphics.maxLineWidth();
        if (m_label.activeSet != saved) {
            m_label.activeSet = saved;
            applyFont();
            applyRotation();
        }
    } else {
        syncPosition();
        m_draw.pageBlank = false;
    }
    return r;
}

float HPKernel::labelWidth(const TokenBuffer& text)
{
    float w = 0;
    walkLabel(text, false, w);
    return w;
}

uint32_t HPKernel::drawLabel(const TokenBuffer& text)
{
    float w = 0;
    return walkLabel(text, true, w);
}
