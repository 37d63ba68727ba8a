/*
 * Checks the parameters of five label and attribute commands, records the outcome in
 * LabelCommandState and passes it on to the host. The handlers return status bits joined by OR,
 * and kIgnored can accompany a command that still took effect. setLabelOrigin leaves factors and
 * offsets that drawLabel later turns into a shift for each line, and setLabelMode decides whether
 * drawLabel reads single bytes or pairs. Line ends set through setLineAttributes are replaced by 4
 * and 6 while a label is drawn.
 */
#include "frontends/fonts/LabelCommands.h"

#include <cmath>

namespace labelcommands {
namespace {

// Share of the line's width or height to shift by, for the start, middle and end positions of an
// origin.
constexpr float kOriginA[3] { 0, -0.5f, -1 };
constexpr float kOriginB[3] { 0.33f, 0, -0.33f };

bool present(const ParameterList& p, uint16_t i) { return p.count() > i; }

// Line attributes in force: the stored ones for pens wider than 0.5, else round and none.
uint32_t applyLineAttributes(LabelCommandHost& host)
{
    return host.penWidth() > 0.5f ? host.setLineEndJoin(host.wideCap(), host.wideJoin()) : host.setLineEndJoin(4, 6);
}

// Works on the caller's copies of spacing and angle. A missing option 1 keeps both, except that a
// relative spacing is computed again because the P1 P2 distance may have changed; an explicit 0
// switches back to relative spacing.
uint32_t hatch(LabelCommandHost& host, const ParameterList& p, float& spacing, float& angle, int32_t& relative)
{
    if (!present(p, 1)) {
        if (relative)
            spacing = host.scalingPointDistance() * 0.01f;
        return 0;
    }
    float o1 = 0;
    if (const uint32_t r = p.getFloat(1, o1))
        return r;
    if (o1 < 0)
        return kOutOfRange;
    if (o1 > 0) {
        spacing = o1;
        relative = 0;
    } else {
        relative = 1;
        spacing = host.scalingPointDistance() * 0.01f;
    }
    if (present(p, 2))
        if (const uint32_t r = p.getFloat(2, angle))
            return r;
    return 0;
}

} // namespace

uint32_t setLabelOrigin(LabelCommandState& s, LabelCommandHost& host, const ParameterList& p)
{
    if (p.count() <= 0) {
        s.labelOrigin = 1;
        s.factorAlong = s.factorAcross = s.offsetAlong = s.offsetAcross = 0;
        return host.updateLabelPosition();
    }
    int32_t n = 0;
    if (const uint32_t r = p.getInt(0, n))
        return r;
    if (n < 1 || n > 19 || n == 10)
        return kOutOfRange;
    // The tens only select the offsets; the last digit places the label. Origin 13 gives c = 2, so
    // the factors are 0 along and -1 across, and the offsets 0.33 and -0.33. Origin 10 is refused
    // above because c would be -1.
    const int c = n % 10 - 1;
    s.factorAlong = kOriginA[c / 3];
    s.factorAcross = kOriginA[c % 3];
    s.offsetAlong = n >= 11 ? kOriginB[c / 3] : 0;
    s.offsetAcross = n >= 11 ? kOriginB[c % 3] : 0;
    s.labelOrigin = n;
    uint32_t result = host.updateLabelPosition();
    if (p.count() > 1)
        result |= kIgnored;
    return result;
}

uint32_t setFillType(LabelCommandState& s, LabelCommandHost& host, const ParameterList& p)
{
    if (p.count() > 3)
        return kIgnored;
    // Options are read into a copy, so a refused or unreadable option leaves the fill in force
    // untouched.
    FillTypeState f = s.fill;
    int32_t t = 1;
    if (present(p, 0))
        if (const uint32_t r = p.getInt(0, t))
            return r;
    float o1 = 0;
    const bool hasO1 = present(p, 1);
    uint32_t select = 0;
    switch (t) {
    case 1:
    case 2:
        break;
    case 3:
        if (const uint32_t r = hatch(host, p, f.hatchSpacing, f.hatchAngle, f.hatchRelative))
            return r;
        break;
    case 4:
        if (const uint32_t r = hatch(host, p, f.crossSpacing, f.crossAngle, f.crossRelative))
            return r;
        break;
    case 10:
        if (hasO1) {
            if (const uint32_t r = p.getFloat(1, o1))
                return r;
            f.shadingLevel = o1;
        }
        // Full shading is stored as type 1, but the level 100 stays in the record for a later type
        // 10 without options.
        if (f.shadingLevel == 100)
            t = 1;
        break;
    case 11: {
        if (hasO1)
            if (const uint32_t r = p.getFloat(1, o1))
                return r;
        // A missing option leaves o1 at 0 and is refused here; the negated test also refuses a
        // NaN.
        if (!(o1 > 0 && o1 <= 32))
            return kOutOfRange;
        int32_t own = 0;
        if (present(p, 2))
            if (const uint32_t r = p.getInt(2, own))
                return r;
        f.patternIndex = static_cast<int32_t>(o1);
        // Option 2 of 1 asks for the pattern's own colours, which serve only while no pen is set
        // for patterns; otherwise the current pen inks the pattern.
        const bool ownColours = !host.penSetForPatterns() && own == 1;
        f.patternUsesPen = ownColours ? 0 : 1;
        select = host.selectPattern(f.patternIndex, ownColours ? 1 : 0);
        break;
    }
    case 21:
        if (hasO1)
            if (const uint32_t r = p.getFloat(1, o1))
                return r;
        if (!(o1 > 0 && o1 <= 6))
            return kOutOfRange;
        // Whole options 1 to 6 become 32 to 37, above the indices 0 to 31 that type 22 can name.
        f.patternIndex = static_cast<int32_t>(o1) + 31;
        select = host.selectPattern(f.patternIndex, 0);
        break;
    case 22: {
        if (hasO1)
            if (const uint32_t r = p.getFloat(1, o1))
                return r;
        // The remainder taken before the conversion: any number of the file, however large,
        // names one of the 32 user patterns.
        const double remainder = std::fmod(std::trunc(double(o1)), 32.0);
        // fmod keeps the sign of its input: 33.7 gives 1, -1 stays -1 and is refused, and a NaN
        // fails the comparison too.
        if (!(remainder >= 0))
            return kOutOfRange;
        const int32_t index = static_cast<int32_t>(remainder);
        f.patternIndex = index;
        // The index is kept in the record even when a pen for patterns is set and no selection is
        // made.
        if (!host.penSetForPatterns())
            select = host.selectPattern(index, 0);
        break;
    }
    default:
        return kOutOfRange;
    }
    f.type = t;
    s.fill = f;
    return select | host.setFillType(s.fill);
}

uint32_t setLineAttributes(LabelCommandState& s, LabelCommandHost& host, const ParameterList& p)
{
    // With the flag at 0 the parameters are not looked at and the fixed defaults apply.
    if (!host.lineAttributeFlag()) {
        host.setWideCapJoin(4, 6);
        s.miterLimit = 5;
        return host.setLineEndJoin(4, 6);
    }
    uint32_t result = 0;
    const int n = p.count() > 0 ? p.count() : 0;
    if (n == 0) {
        s.miterLimit = 5;
        host.setWideCapJoin(1, 1);
    } else if (n % 2 || n > 6) {
        // Extra or unpaired parameters are only reported. The loop below still applies the
        // complete pairs among the first six, so five parameters apply two pairs.
        result |= kIgnored;
    }
    for (int i = 0; i + 1 < n && i < 6; i += 2) {
        int32_t kind = 0;
        if (p.getInt(uint16_t(i), kind)) {
            // Leaves the loop instead of returning: earlier pairs stay in force and still have to
            // reach the host through applyLineAttributes.
            result |= kUnreadable;
            break;
        }
        if (kind == 3) {
            float limit = 0;
            if (p.getFloat(uint16_t(i + 1), limit)) {
                result |= kUnreadable;
                break;
            }
            s.miterLimit = limit < 1 ? 1 : limit;
            continue;
        }
        // An unknown kind is passed over with its value and raises no status bit.
        if (kind != 1 && kind != 2)
            continue;
        int32_t value = 0;
        if (p.getInt(uint16_t(i + 1), value)) {
            result |= kUnreadable;
            break;
        }
        if (value < 1 || value > (kind == 1 ? 4 : 6)) {
            result |= kOutOfRange;
            break;
        }
        // The host's setter takes both values, so the one not named is passed back as it stands.
        if (kind == 1)
            host.setWideCapJoin(value, host.wideJoin());
        else
            host.setWideCapJoin(host.wideCap(), value);
    }
    return result | applyLineAttributes(host);
}

uint32_t setLabelMode(LabelCommandState& s, LabelCommandHost& host, const ParameterList& p)
{
    // Starts from the stored row, which survives only when mode 1 comes alone; no parameters, or
    // mode 0 alone, reset it to 0.
    int32_t mode = 0, row = s.rowNumber;
    const int n = p.count() > 0 ? p.count() : 0;
    if (n == 0) {
        row = 0;
    } else {
        if (const uint32_t r = p.getInt(0, mode))
            return r;
        if (mode != 0 && mode != 1)
            return kOutOfRange;
        if (n == 1) {
            if (mode == 0)
                row = 0;
        } else {
            int32_t second = 0;
            if (const uint32_t r = p.getInt(1, second))
                return r;
            // Mode 1 takes no row. The second parameter is read first, so a read error is reported
            // ahead of this, and the state is unchanged either way.
            if (mode == 1)
                return kIgnored;
            // A row outside 0 to 255 becomes 0 without an error.
            row = second >= 0 && second <= 255 ? second : 0;
        }
    }
    s.labelMode = mode;
    s.rowNumber = row;
    s.labelTerminatorDefined = 0;
    host.setLabelMode(mode, row);
    uint32_t result = host.postLabelModeMessage(mode);
    if (n > 2)
        result |= kIgnored;
    return result;
}

namespace {

// Applies the host's transform, then shears along the label direction: the component at right
// angles to it, times the slant, is added along it. At direction 0 this is (x + slant * y, y).
FloatPoint slanted(LabelCommandHost& host, const FloatPoint& v)
{
    const FloatPoint t = host.labelTransform(v);
    const float th = host.labelDirection(), sl = host.slant();
    const float sn = std::sin(th), cs = std::cos(th);
    return { (1 - sl * sn * cs) * t.x + sl * cs * cs * t.y, -sl * sn * sn * t.x + (1 + sl * sn * cs) * t.y };
}

// Measures the line without its ending codes, moves to its origin, draws it with them; answers
// the across component of the placement vector.
uint32_t placeAndDraw(const LabelCommandState& s, LabelCommandHost& host, const TokenBuffer& line, int endingBytes,
    float& across)
{
    TokenBuffer body;
    for (int i = 0; i + endingBytes < line.length(); ++i)
        body.push(line.text()[i]);
    const float w = host.measureLine(body);
    // For origin 19 and a width of 100, the along shift is -100 - 0.33 * 48 = -115.84.
    const FloatPoint v { w * s.factorAlong + s.offsetAlong * 48,
        s.offsetAcross * 48 * host.characterWidth() / host.characterHeight() + host.lineFactor() * 32 * s.factorAcross };
    across = v.y;
    return host.moveRelative(slanted(host, v)) | host.drawLine(line);
}

} // namespace

uint32_t drawLabel(LabelCommandState& s, LabelCommandHost& host, const ParameterList& p)
{
    if (p.count() <= 0)
        return kIgnored;
    TokenBuffer text;
    if (const uint32_t r = p.getString(0, text))
        return r;
    const bool pairs = s.labelMode == 1;
    // Half a pair at the end refuses the whole label before anything is drawn.
    if (pairs && text.length() % 2)
        return kUnreadable;
    uint32_t result = p.count() > 1 ? kIgnored : 0;
    if (!host.labelFontAvailable())
        return result;
    result |= host.setLineEndJoin(4, 6);
    result |= host.beginLabelTransform();
    const int step = pairs ? 2 : 1;
    TokenBuffer line;
    auto put = [&](uint8_t hi, uint8_t lo) {
        if (pairs)
            line.push(static_cast<char>(hi));
        line.push(static_cast<char>(lo));
    };
    const auto* t = reinterpret_cast<const uint8_t*>(text.text());
    float across = 0;
    for (int i = 0; i + step <= text.length(); i += step) {
        const uint8_t hi = pairs ? t[i] : 0, lo = t[i + step - 1];
        // In pair mode a 13 or 10 counts as a control only after a high byte of 0; in any other
        // pair it is part of a character.
        const bool control = !pairs || hi == 0;
        if (control && lo == 13) {
            put(0, 13);
            result |= placeAndDraw(s, host, line, step, across);
            line.clear();
        } else if (control && lo == 10) {
            put(0, 10);
            // A line feed also returns, so the next line starts from the label's start. Both codes
            // are drawn but left out of the measured width: 2 bytes, or 4 in pair mode.
            put(0, 13);
            result |= placeAndDraw(s, host, line, 2 * step, across);
            line.clear();
        } else {
            put(hi, lo);
        }
    }
    if (line.length() > 0) {
        const int code = s.labelOrigin % 10;
        const bool returns = code >= 4; // centre and end origins
        if (returns)
            put(0, 13);
        result |= placeAndDraw(s, host, line, returns ? step : 0, across);
        // Origins 1 to 3 have no along factor, so taking back the offset and the across shift
        // leaves the pen on the original line, past the text. The other origins went back through
        // the added return.
        if (!returns)
            result |= host.moveRelative(slanted(host, { -s.offsetAlong * 48, -across }));
    }
    host.endLabelTransform();
    // Thinner pens need nothing here, since 4 and 6 are already in force.
    if (host.penWidth() > 0.5f)
        result |= host.setLineEndJoin(host.wideCap(), host.wideJoin());
    return result;
}

} // namespace labelcommands
