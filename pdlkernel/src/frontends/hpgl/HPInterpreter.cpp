#include "frontends/hpgl/HPInterpreter.h"

#include "frontend/ParameterList.h"
#include "frontends/hp2/HP2Commands.h"
#include "frontends/hp2/HP2HostCodes.h"
#include "frontends/hpgl/HPCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr uint32_t kUnsupported = 0x800000;

constexpr uint16_t code(char a, char b) { return static_cast<uint16_t>(static_cast<uint8_t>(a) * 256 + static_cast<uint8_t>(b)); }

// Accepted without effect.
constexpr uint16_t kIgnored[] = { code('I', 'C'), code('V', 'A'), code('G', 'C'), code('V', 'N'), code('Q', 'L'),
    code('S', 'G'), code('G', 'P'), code('E', 'C'), code('C', 'O'), code('S', 'T'), code('C', 'C'), code('A', 'P'),
    code('M', 'T'), code('.', 'Q'), code('K', 'Y'), code('V', 'S'), code('A', 'S'), code('.', 'U'), code('C', 'V'),
    code('P', 'T'), code('W', 'D'), code('G', 'M'), code('F', 'S'), code('B', 'F') };

// A character-set number: typeface (48 stick, 50 arc), proportional spacing, symbol set, two-byte flag.
struct SetChoice {
    int32_t typeface, proportional, symbolSet, twoByte;
};

bool setChoice(int32_t n, SetChoice& c)
{
    static constexpr int32_t kNine[] = { 19, 4, 39, 6, 37, 9, 83, 147, 36 };
    static constexpr int32_t kFive[] = { 595, 11, 5, 43, 85 };
    auto family = [](int32_t base, int32_t& typeface, int32_t& proportional) {
        typeface = base == 0 ? 48 : 50;
        proportional = base == 10 ? 1 : 0;
    };
    c = { 48, 0, 21, 0 };
    if (n == -1)
        return c.symbolSet = 531, true;
    if (n == 99)
        return c.symbolSet = 563, true;
    if (n == 101)
        return c.symbolSet = 101, c.twoByte = 1, true;
    if (n >= 31 && n <= 59 && n % 10 != 0) {
        family((n / 10 - 3) * 10, c.typeface, c.proportional);
        c.symbolSet = kNine[n % 10 - 1];
        return true;
    }
    if (n == 30 || n == 40 || n == 50) {
        family((n / 10 - 3) * 10, c.typeface, c.proportional);
        c.symbolSet = 115;
        return true;
    }
    if (n < 0 || n > 29)
        return false;
    family(n / 10 * 10, c.typeface, c.proportional);
    const int32_t d = n % 10;
    c.symbolSet = d == 1 ? 115 : d == 3 ? 10000 : d >= 5 ? kFive[d - 5] : 21;
    return true;
}

} // namespace

HPInterpreter::HPInterpreter(HP2Graphics& graphics)
    : HP2Interpreter(graphics)
{
    m_hostSettings.margins[0] = m_hostSettings.margins[1] = 15;
    ParameterList none;
    initialiseHPGL(none);
    // Until the file selects a pen, pen 1 draws.
    m_draw.pen = 1;
    m_graphics.selectPen(m_draw.pen);
}

int32_t HPInterpreter::setDeviceControlError(int32_t code)
{
    const int32_t old = m_deviceControlError;
    if (old == 0 || (old == 14 && code == 12))
        m_deviceControlError = code;
    return old;
}

uint32_t HPInterpreter::runList(const char* mnemonic, ParameterList& list)
{
    list.command = static_cast<int16_t>(hp2::lookup(static_cast<uint8_t>(mnemonic[0]), static_cast<uint8_t>(mnemonic[1])));
    return execute(list);
}

uint32_t HPInterpreter::run(const char* mnemonic, std::initializer_list<float> values)
{
    ParameterList list;
    for (float v : values)
        list.addFloat(v);
    return runList(mnemonic, list);
}

uint32_t HPInterpreter::dispatch(ParameterList& p)
{
    const uint16_t key = hpgl::keyAt(p.command);
    if (key == 0)
        return kSyntax;
    for (uint16_t k : kIgnored)
        if (k == key)
            return 0;
    if ((key >> 8) == '.' && key != code('.', 'Q'))
        return deviceInstruction(static_cast<uint8_t>(key & 0xFF), p);
    switch (key) {
    case code('I', 'N'):
        return initialiseHPGL(p);
    case code('D', 'F'):
        return defaultsHPGL(p);
    case code('C', 'A'):
        return designate(p, 1);
    case code('C', 'S'):
        return designate(p, 0);
    case code('D', 'S'):
        return designateSet(p);
    case code('O', 'L'):
        return outputLabelLength(p);
    case code('B', 'P'):
        return beginPlotHPGL(p);
    case code('F', 'R'):
        return frameAdvance(p);
    case code('U', 'C'):
        return userCharacter(p);
    case code('B', 'L'):
        return bufferLabel(p);
    case code('P', 'B'):
        return printBufferedLabel(p);
    case code('L', 'B'):
        return label(p);
    case code('C', 'M'):
        return characterMode(p);
    case code('I', 'V'):
        return invokeSet(p);
    case code('P', 'E'):
        return kSyntax;
    case code('P', 'S'):
        if (p.count() == 0) {
            if (!m_draw.pageBlank)
                return 0;
            const uint32_t status = plotSizeOfMedia();
            m_graphics.clipWindow(false, 0, 0, 0, 0);
            return status;
        }
        break;
    case code('T', 'L'):
        return tickLength(p);
    case code('X', 'T'):
        return tick(p, true);
    case code('Y', 'T'):
        return tick(p, false);
    case code('F', 'T'): {
        // HP-GL's fill types 1 to 6; 5 and 6 are the lines of 3 cut by the UF gaps.
        int32_t t = 1;
        if (p.count() > 0 && p.getInt(0, t) != 0)
            return kSyntax;
        if (t < 1 || t > 6)
            return kRange;
        if (t >= 5)
            return userFillType(t, p);
        break;
    }
    case code('U', 'F'):
        return userFillHPGL(p);
    case code('A', 'F'):
    case code('A', 'H'):
    case code('N', 'R'):
        // The page advances: this page ends, drawn or not.
        return finishPage(1, true) | (p.count() >= 2 ? kMissing : 0);
    case code('O', 'A'):
    case code('O', 'B'):
    case code('O', 'C'):
    case code('O', 'D'):
    case code('O', 'E'):
    case code('O', 'F'):
    case code('O', 'G'):
    case code('O', 'H'):
    case code('O', 'I'):
    case code('O', 'K'):
    case code('O', 'O'):
    case code('O', 'P'):
    case code('O', 'S'):
    case code('O', 'T'):
    case code('O', 'W'):
        return outputReply(key, p);
    case code('I', 'M'): {
        if (p.count() > 3)
            return kMissing;
        // A mask out of range is refused alone; the others are set.
        constexpr int32_t kDefaults[3] = { 223, 0, 0 };
        uint32_t status = 0;
        for (int i = 0; i < 3; ++i) {
            int32_t v = kDefaults[i];
            if (i < p.count() && (p.getInt(static_cast<uint16_t>(i), v) != 0 || v < 0 || v > 255)) {
                status |= kRange;
                continue;
            }
            m_masks[i] = v;
        }
        return status;
    }
    default:
        break;
    }
    const uint16_t saved = static_cast<uint16_t>(p.command);
    const int slot = hp2::lookup(static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key & 0xFF));
    if (slot < 0)
        return 0; // HP-GL commands without an HP-GL/2 counterpart are accepted without drawing.
    p.command = static_cast<int16_t>(slot);
    const uint32_t r = execute(p);
    p.command = static_cast<int16_t>(saved);
    return r;
}

uint32_t HPInterpreter::initialiseHPGL(const ParameterList& p)
{
    if (p.count() > 0)
        return kMissing;
    m_page.autoRotation = 0;
    m_draw.penDown = false;
    // Settings the host does not give keep their values; that is no error of IN.
    readHostSettings();
    ParameterList none;
    uint32_t status = defaultsHPGL(none);
    status |= run("PA", { 0, 0 });
    for (const char* m : { "PU", "RO", "IP", "WU", "PW" })
        status |= run(m);
    if (m_draw.pageBlank)
        status |= plotSizeOfMedia();
    m_device.reset();
    return status;
}

uint32_t HPInterpreter::plotSizeOfMedia()
{
    // PS without a size: the plot fills the media again (no page-size message of 0 by 0).
    m_page.plotSize[0] = m_page.plotSize[1] = 0;
    float sx = 0, sy = 0;
    uint32_t status = fitPlotSize(sx, sy);
    m_page.resetP1P2Pending = true;
    status |= updateTransform();
    m_page.resetP1P2Pending = false;
    return status;
}

uint32_t HPInterpreter::defaultsHPGL(const ParameterList& p)
{
    if (p.count() > 0)
        return kMissing;
    uint32_t status = 0;
    for (const char* m : { "CF", "DI", "DT", "ES", "IW", "LO", "LT" })
        status |= run(m);
    m_hostSettings.lineAttributesSupported = 0;
    status |= run("LA");
    setPatternLength(4);
    status |= run("PA") | run("PM", { 0 }) | run("PM", { 2 });
    for (const char* m : { "SC", "SD", "SI", "SL", "SM", "SS" })
        status |= run(m);
    // Merge on: draw mode 0 with operation 168, later ink merges with earlier ink; off: draw
    // mode 1 with 252, the last pen covers. The kernel's merge state says the same, so that MC
    // and TR start from it.
    m_draw.transparency = 0;
    m_draw.mergeOperation = m_hostSettings.merge == 1 ? 168 : 252;
    applyDrawMode();
    status |= run("CR") | run("NP", { 65 }) | run("PC");
    resetCharacterState();
    status |= run("DV") | run("CT") | run("FT", { 3, 0, 0 }) | run("FT", { 4, 0, 0 }) | run("FT") | run("PA");
    m_defaultTicks = 1;
    m_tickLength[1] = 0;
    status |= setUserFill(nullptr, 0);
    m_masks[0] = 223, m_masks[1] = m_masks[2] = 0;
    return status;
}

void HPInterpreter::resetCharacterState()
{
    HPKernel::resetCharacterState();
    m_label.explicitSize = true;
    m_label.cellSize[0] = 3.5624995f;
    m_label.cellSize[1] = 4.6875f;
    m_shiftedSet = 0;
    m_eightBitSet = 2;
    m_eightBitMode = 0;
    applyFont();
    applyRotation();
}

uint32_t HPInterpreter::designate(const ParameterList& p, int slot)
{
    int32_t n = 0;
    if (p.count() > 0 && p.getInt(0, n) != 0)
        return kSyntax;
    ParameterList list;
    list.addInt(slot);
    list.addInt(n);
    return designateSet(list) | (p.count() > 1 ? kMissing : 0);
}

uint32_t HPInterpreter::designateSet(const ParameterList& p)
{
    if (p.count() == 1)
        return kMissing;
    int32_t slot = 0, n = 0;
    if (p.count() >= 2 && (p.getInt(0, slot) != 0 || p.getInt(1, n) != 0))
        return kSyntax;
    if (slot < 0 || slot > (m_eightBitMode | 1))
        return kRange;
    SetChoice c {};
    if (!setChoice(n, c))
        return kUnsupported;
    CharacterSet& s = m_label.sets[slot & 3];
    s.typeface = c.typeface;
    s.proportional = c.proportional;
    s.symbolSet = c.symbolSet;
    s.twoByteSet = c.twoByte;
    applyFont();
    applyRotation();
    return p.count() > 2 ? kMissing : 0;
}

uint32_t HPInterpreter::characterMode(const ParameterList& p)
{
    int32_t mode = 0, fallback = 0;
    if ((p.count() > 0 && p.getInt(0, mode) != 0) || (p.count() > 1 && p.getInt(1, fallback) != 0))
        return kRange;
    if (mode < 0 || mode > 3 || (fallback != 0 && fallback != 1))
        return kRange;
    m_graphics.setUndefinedCharMode(fallback != 0 ? 1 : 0);
    m_bufferedLabel.clear();
    if (mode != m_eightBitMode) {
        m_eightBitMode = mode;
        m_eightBitSet = mode == 3 ? 1 : 2;
        for (int i = 0; i < 4; ++i) {
            m_label.sets[i].symbolSet = i < 2 ? 21 : 5;
            m_label.sets[i].typeface = 48;
            m_label.sets[i].twoByteSet = 0;
            m_label.sets[i].proportional = 0;
        }
        m_shiftedSet = m_label.activeSet = 0;
        applyFont();
        applyRotation();
    }
    return p.count() > 2 ? kMissing : 0;
}

uint32_t HPInterpreter::invokeSet(const ParameterList& p)
{
    int32_t slot = 0, half = 0;
    if ((p.count() > 0 && p.getInt(0, slot) != 0) || (p.count() > 1 && p.getInt(1, half) != 0))
        return kSyntax;
    if (slot < 0 || slot > (m_eightBitMode | 1))
        return kRange;
    if (p.count() == 0 && m_eightBitMode == 3)
        m_eightBitSet = 1;
    else if (m_eightBitMode == 3 && half != 0)
        m_eightBitSet = slot;
    else
        m_shiftedSet = slot;
    m_label.activeSet = m_shiftedSet;
    applyFont();
    applyRotation();
    return p.count() > 2 ? kMissing : 0;
}

uint32_t HPInterpreter::bufferLabel(const ParameterList& p)
{
    if (p.count() != 1)
        return kMissing;
    return p.getString(0, m_bufferedLabel) ? kSyntax : 0;
}

uint32_t HPInterpreter::label(ParameterList& p)
{
    if (p.count() == 1)
        p.getString(0, m_bufferedLabel);
    return runList("LB", p);
}

uint32_t HPInterpreter::printBufferedLabel(const ParameterList&)
{
    if (m_bufferedLabel.length() == 0)
        return 0;
    ParameterList list;
    list.addString(m_bufferedLabel);
    return runList("LB", list);
}

uint32_t HPInterpreter::outputLabelLength(const ParameterList&)
{
    char text[96];
    if (m_bufferedLabel.length() == 0) {
        std::snprintf(text, sizeof text, "0,0,0");
    } else {
        const float w = labelWidth(m_bufferedLabel);
        // The characters of the widest line are counted by the measurement (backspaces, byte pairs
        // and characters without a glyph as the label layout counts them).
        const long widest = m_graphics.charCountAtMax();
        long lines = 0;
        for (uint16_t i = 0; i < m_bufferedLabel.length(); ++i) {
            const char c = m_bufferedLabel.text()[i];
            if (c == 10)
                ++lines;
            else if (c == 11)
                --lines;
        }
        std::snprintf(text, sizeof text, "%.4f,%ld,%ld", static_cast<double>(w / 48), widest, lines);
    }
    TokenBuffer reply;
    reply.assign(text);
    return m_host ? 0x100 | m_host->reply(hp2host::kIdentification, nullptr, 0, &reply) : 0x100;
}

uint32_t HPInterpreter::userFillHPGL(const ParameterList& p)
{
    // At most 20 gaps, none negative; gaps that sum to nothing leave the lines uncut.
    float gaps[20] {};
    const int count = std::min<int>(p.count(), 20);
    float sum = 0;
    for (int i = 0; i < count; ++i) {
        if (p.getFloat(static_cast<uint16_t>(i), gaps[i]) != 0)
            return kSyntax;
        if (!(gaps[i] >= 0))
            return kRange;
        sum += gaps[i];
    }
    return setUserFill(gaps, sum > 0 ? count : 0) | (p.count() > 20 ? kMissing : 0);
}

uint32_t HPInterpreter::outputReply(uint16_t key, const ParameterList& p)
{
    auto whole = [](float v) { return static_cast<long>(std::lround(v)); };
    char text[96] = {};
    int32_t message = hp2host::kOtherOutput;
    switch (key) {
    case code('O', 'A'):
        // The pen's position in plotter units.
        message = hp2host::kActualPosition;
        std::snprintf(text, sizeof text, "%ld,%ld,%d", whole(m_draw.x), whole(m_draw.y), m_draw.penDown ? 1 : 0);
        break;
    case code('O', 'B'):
        std::snprintf(text, sizeof text, "OB");
        break;
    case code('O', 'C'): {
        float ux = m_draw.x, uy = m_draw.y;
        if (m_scale.scalingOn && m_scale.scaleFactor[0] != 0 && m_scale.scaleFactor[1] != 0) {
            ux = (m_draw.x - m_page.p1p2[0]) / m_scale.scaleFactor[0] + m_scale.userWindow[0];
            uy = (m_draw.y - m_page.p1p2[1]) / m_scale.scaleFactor[1] + m_scale.userWindow[1];
        }
        message = hp2host::kCommandedPosition;
        std::snprintf(text, sizeof text, "%ld,%ld,%d", whole(ux), whole(uy), m_draw.penDown ? 1 : 0);
        break;
    }
    case code('O', 'D'):
        message = hp2host::kDigitizedPoint;
        std::snprintf(text, sizeof text, "%ld,%ld,%ld", whole(m_device.digitized[0]), whole(m_device.digitized[1]),
            long(m_device.digitizedFlag));
        m_device.statusByte = static_cast<uint8_t>(m_device.statusByte & ~4);
        break;
    case code('O', 'E'): {
        // The error is reported only when the IM error mask lets it through.
        const int e = m_device.errorNumber;
        const bool shown = e >= 1 && e <= 8 && (m_masks[0] >> (e - 1) & 1) != 0;
        message = hp2host::kErrorNumber;
        std::snprintf(text, sizeof text, "%ld", shown ? long(e) : 0L);
        m_device.errorNumber = 0;
        m_masks[1] &= ~32;
        break;
    }
    case code('O', 'F'):
        message = hp2host::kUnitsPerMillimetre, std::snprintf(text, sizeof text, "40,40");
        break;
    case code('O', 'G'):
        std::snprintf(text, sizeof text, "0,0");
        break;
    case code('O', 'H'):
        message = hp2host::kHardClip;
        std::snprintf(text, sizeof text, "%ld,%ld,%ld,%ld", whole(m_page.hardClip[0]), whole(m_page.hardClip[1]),
            whole(m_page.hardClip[2]), whole(m_page.hardClip[3]));
        break;
    case code('O', 'I'):
        message = hp2host::kModelText, std::snprintf(text, sizeof text, "7586B");
        break;
    case code('O', 'K'):
        std::snprintf(text, sizeof text, "0");
        break;
    case code('O', 'O'):
        message = hp2host::kOptions, std::snprintf(text, sizeof text, "0,1,0,0,1,1,0,1");
        break;
    case code('O', 'P'):
        message = hp2host::kP1P2;
        std::snprintf(text, sizeof text, "%ld,%ld,%ld,%ld", whole(m_page.p1p2[0]), whole(m_page.p1p2[1]),
            whole(m_page.p1p2[2]), whole(m_page.p1p2[3]));
        break;
    case code('O', 'S'): {
        // The bit numbered by the status value itself selects it in the S mask.
        const int s = m_device.statusByte;
        const bool shown = s >= 1 && s <= 32 && (uint32_t(m_masks[1]) >> (s - 1) & 1) != 0;
        message = hp2host::kStatusByte;
        std::snprintf(text, sizeof text, "%d", shown ? s : 0);
        m_device.statusByte = 16;
        break;
    }
    case code('O', 'T'):
        std::snprintf(text, sizeof text, "-1,255");
        break;
    case code('O', 'W'): {
        const float* w = inputWindowRect();
        message = hp2host::kInputWindow;
        std::snprintf(text, sizeof text, "%ld,%ld,%ld,%ld", whole(w[0]), whole(w[1]), whole(w[2]), whole(w[3]));
        break;
    }
    default:
        return 0;
    }
    TokenBuffer reply;
    reply.assign(text);
    const uint32_t extra = key != code('O', 'O') && p.count() > 0 ? kMissing : 0;
    return (m_host ? 0x100 | m_host->reply(message, nullptr, 0, &reply) : 0x100) | extra;
}

uint32_t HPInterpreter::beginPlotHPGL(const ParameterList& p)
{
    TokenBuffer title;
    int32_t copies = 0, flags[2] = { 0, 0 };
    const int16_t pairs = static_cast<int16_t>(p.count() / 2);
    for (int16_t i = 0; i < pairs; ++i) {
        int32_t kind = 0;
        const uint16_t at = static_cast<uint16_t>(2 * i);
        if (p.getInt(at, kind) != 0)
            return kSyntax;
        if (kind == 1) {
            if (p.getString(static_cast<uint16_t>(at + 1), title) != 0)
                return kSyntax;
        } else if (kind == 2) {
            if (p.getInt(static_cast<uint16_t>(at + 1), copies) != 0)
                return kSyntax;
        } else if (kind == 3 || kind == 4) {
            int32_t f = 0;
            if (p.getInt(static_cast<uint16_t>(at + 1), f) != 0)
                return kSyntax;
            if (f != 0 && f != 1)
                return kRange;
            flags[kind - 3] = f;
        } else if (kind != 5) {
            return kRange;
        }
    }
    ParameterList none;
    run("PG");
    initialiseHPGL(none);
    m_device.reset();
    static constexpr int32_t kNoDigits[3] = { 0, 0, 0 };
    if (m_host)
        m_host->plotInfo(kNoDigits, "", title, copies, flags[0], flags[1]);
    return 0x100;
}

uint32_t HPInterpreter::frameAdvance(const ParameterList& p)
{
    if (p.count() > 0)
        return kMissing;
    // One frame on, the page growing with it and the host told of its size: the display list has
    // no room left of the page, and a frame drawn where the last one was would cover it.
    const float d = m_page.plotRect[2] - m_page.plotRect[0];
    if (!(m_page.mediaRect[2] + d * m_hostSettings.zoom[0] <= kCoordinateLimit))
        return kRange;
    return advanceFrame(d, false);
}

uint32_t HPInterpreter::userCharacter(const ParameterList& p)
{
    const int16_t n = p.count();
    if (n == 0) {
        TokenBuffer cr;
        cr.push('\r');
        return drawLabel(cr);
    }
    if (n == 1)
        return kSyntax;
    float v[256];
    const int16_t count = n > 256 ? 256 : n;
    for (int16_t i = 0; i < count; ++i)
        if (p.getFloat(static_cast<uint16_t>(i), v[i]) != 0 || !std::isfinite(v[i]))
            return kSyntax;
    for (int16_t i = 0; i < count; ++i)
        if (std::fabs(v[i]) > 32767)
            return kRange;
    // Grid units of the character cell: 48 x 64 (fixed spacing) or 42 x 72 (proportional), turned
    // into the glyph units of the label (48 x 64 a cell).
    const bool proportional = m_label.sets[m_label.activeSet & 3].proportional != 0;
    const float ux = proportional ? 48.0f / 42 : 1, uy = proportional ? 64.0f / 72 : 1;
    const float startX = m_draw.x, startY = m_draw.y;
    // Strokes are solid whatever the line type; the pen is up until a pen value lowers it.
    solidStrokes(true);
    bool down = false;
    float x = m_draw.x, y = m_draw.y;
    m_graphics.moveTo(x, y);
    for (int16_t i = 0; i < count; ++i) {
        if (v[i] >= 9999 || v[i] < -9998) {
            down = v[i] >= 9999;
            continue;
        }
        if (i + 1 >= count)
            break;
        const FloatPoint d = labelVector({ v[i] * ux, v[i + 1] * uy });
        ++i;
        x += d.x, y += d.y;
        if (down) {
            m_graphics.lineTo(x, y);
            m_draw.pageBlank = false;
        } else {
            m_graphics.moveTo(x, y);
        }
    }
    solidStrokes(false);
    // The pen moves on by one character cell from where the character began.
    const FloatPoint advance = labelVector({ 48, 0 });
    m_draw.x = startX + advance.x, m_draw.y = startY + advance.y;
    m_graphics.moveTo(m_draw.x, m_draw.y);
    return n > 256 ? kMissing : 0;
}

uint32_t HPInterpreter::deviceInstruction(uint8_t letter, const ParameterList& p)
{
    // Message code, parameter limit and the item from which integers are sent as characters.
    struct Instruction {
        uint8_t letter;
        int32_t code;
        int limit;
        int textFrom;
    };
    static constexpr Instruction kInstructions[] = { { '@', 124, 2, -1 }, { 'A', 125, 0, -1 }, { 'B', 126, 0, -1 },
        { 'E', 127, 0, -1 }, { 'H', 128, 11, 1 }, { 'I', 129, 11, 1 }, { 'J', 130, 0, -1 }, { 'K', 131, 0, -1 },
        { 'L', 132, 0, -1 }, { 'M', 133, 6, 3 }, { 'N', 134, 10, 1 }, { 'O', 135, 0, -1 }, { 'P', 136, 1, -1 },
        { 'R', 137, 0, -1 }, { 'S', 138, 1, -1 }, { 'T', 139, 3, -1 } };
    const Instruction* in = nullptr;
    for (const Instruction& i : kInstructions)
        if (i.letter == letter)
            in = &i;
    if (!in)
        return 0;
    HPDeviceReply reply;
    reply.code = in->code;
    uint32_t status = 0;
    int n = p.count();
    if (n > in->limit) {
        if (m_deviceControlError == 0)
            m_deviceControlError = 14;
        status |= kMissing;
        n = in->limit;
    }
    for (int i = 0; i < n; ++i) {
        int32_t v = 0;
        const bool integer = p.getInt(static_cast<uint16_t>(i), v) == 0;
        if (in->textFrom >= 0 && i >= in->textFrom) {
            reply.textItem = in->textFrom;
            reply.text.push(static_cast<char>(integer ? v : 0));
        } else if (i < HPDeviceReply::kItems) {
            reply.flag[i] = integer ? 1 : 0;
            reply.value[i] = integer ? v : 0;
        }
    }
    reply.count = std::min(in->textFrom >= 0 ? in->textFrom : in->limit, HPDeviceReply::kItems);
    if (letter == 'E') {
        reply.count = 1;
        reply.flag[0] = 1;
        reply.value[0] = m_deviceControlError;
        m_deviceControlError = 0;
    }
    return status | (m_deviceControl ? m_deviceControl->deviceReply(reply) : 0) | 0x100;
}

uint32_t HPInterpreter::tickLength(const ParameterList& p)
{
    if (p.count() == 0) {
        m_defaultTicks = 1;
        m_tickLength[1] = 0;
        return 0;
    }
    float v[2] = { 0, 0 };
    const int n = p.count() > 1 ? 2 : 1;
    for (int i = 0; i < n; ++i)
        if (p.getFloat(static_cast<uint16_t>(i), v[i]) != 0)
            return kSyntax;
    if (v[0] < 0 || v[1] < 0) {
        m_defaultTicks = 1;
        return kRange;
    }
    m_tickLength[0] = v[0] / 100, m_tickLength[1] = v[1] / 100;
    m_defaultTicks = 0;
    return p.count() > 2 ? kMissing : 0;
}

uint32_t HPInterpreter::tick(const ParameterList& p, bool alongY)
{
    if (p.count() > 0)
        return kMissing;
    // A share of the P1-P2 height (XT) or width (YT) on either side of the current point.
    const float size = alongY ? std::fabs(m_page.p1p2[3] - m_page.p1p2[1]) : std::fabs(m_page.p1p2[2] - m_page.p1p2[0]);
    const float positive = (m_defaultTicks ? 0.005f : m_tickLength[0]) * size;
    const float negative = (m_defaultTicks ? 0.005f : m_tickLength[1]) * size;
    const float x = m_draw.x, y = m_draw.y;
    if (alongY) {
        m_graphics.moveTo(x, y - negative);
        m_graphics.lineTo(x, y + positive);
    } else {
        m_graphics.moveTo(x - negative, y);
        m_graphics.lineTo(x + positive, y);
    }
    m_graphics.moveTo(x, y);
    m_draw.pageBlank = false;
    return 0;
}

void HPInterpreter::activate(int set)
{
    if (m_label.activeSet == set)
        return;
    m_label.activeSet = set & 3;
    applyFont();
    applyRotation();
}

uint32_t HPInterpreter::walk(const TokenBuffer& text, bool draw, float& width)
{
    const int savedShift = m_shiftedSet;
    if (!draw)
        m_graphics.resetLabelMetrics();
    uint32_t r = 0;
    std::string piece;
    auto flush = [&] {
        if (piece.empty())
            return;
        if (draw)
            r |= m_graphics.drawLabel(piece.data(), piece.size());
        else
            m_graphics.measureLabel(piece.data(), piece.size());
        piece.clear();
    };
    bool single = false;
    for (uint16_t i = 0; i < text.length(); ++i) {
        const uint8_t raw = static_cast<uint8_t>(text.text()[i]);
        const uint8_t b = (m_eightBitMode & 1) ? raw : static_cast<uint8_t>(raw & 0x7F);
        if (b <= 32) {
            if (b == 14 || b == 15) {
                flush();
                m_shiftedSet = b == 14 ? 1 : 0;
                activate(m_shiftedSet);
                continue;
            }
            if (b == 11 && draw) {
                // A line feed the other way.
                flush();
                m_label.lineFeedSign = -m_label.lineFeedSign;
                applyRotation();
                r |= m_graphics.drawLabel("\n", 1);
                m_label.lineFeedSign = -m_label.lineFeedSign;
                applyRotation();
                continue;
            }
            piece.push_back(static_cast<char>(b));
        } else if ((b == 142 || b == 143) && m_eightBitMode == 3) {
            flush();
            activate(b == 142 ? 2 : 3);
            single = true;
            continue;
        } else if (b >= 128) {
            flush();
            activate(m_eightBitSet);
            piece.push_back(static_cast<char>(b & 0x7F));
            flush();
            activate(m_shiftedSet);
            continue;
        } else {
            piece.push_back(static_cast<char>(b));
        }
        if (single) {
            flush();
            activate(m_shiftedSet);
            single = false;
        }
    }
    flush();
    if (!draw) {
        width = m_graphics.maxLineWidth();
        m_shiftedSet = savedShift;
        activate(savedShift);
    } else {
        activate(m_shiftedSet);
        syncPosition();
        m_draw.pageBlank = false;
    }
    return r;
}

float HPInterpreter::labelWidth(const TokenBuffer& text)
{
    float w = 0;
    walk(text, false, w);
    return w;
}

uint32_t HPInterpreter::drawLabel(const TokenBuffer& text)
{
    float w = 0;
    return walk(text, true, w);
}
