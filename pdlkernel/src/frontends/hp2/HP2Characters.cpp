// Characters: labels, their fonts, sizes and directions, downloaded characters and bitmap fonts,
// symbol mode.
#include "frontends/hp2/HP2Interpreter.h"

#include "frontend/ParameterList.h"
#include "frontends/fonts/GlyphRuns.h"
#include "frontends/hp2/HP2Commands.h"
#include "frontends/hp2/HP2HostCodes.h"
#include "frontends/hp2/HP2InterpreterSupport.h"

#include <algorithm>
#include <cmath>

using namespace hp2interp;

// Builds a stroke record from absolute coordinate pairs. Byte 0 is the record's length; each step
// is two bytes, dx + 64 and dy + 64, with the top bit of the second set when the step is drawn.
// The values 0, 0, 10, 20 give 8, 32, 64, 64, 74, 212, 54, 44: a move to the start, a drawn step,
// and the move back.
bool HP2Interpreter::buildCharacter(const int32_t* values, int count, std::vector<uint8_t>& record)
{
    record.assign({ 2, 32 });
    int x = 0, y = 0;
    // Steps of -64 to 63 from the last point to (tx, ty): at most five, the last one always taken.
    auto reach = [&](int tx, int ty, bool drawn) {
        int dx = tx - x, dy = ty - y;
        for (int n = 5; n >= 2; --n) {
            const int m = n - 1;
            // If the rest does not fit in n - 1 steps, one n-th of it is taken now. A dx of 200
            // passes at n = 5 (limit 252), then gives 50 at n = 4, 3 and 2, leaving 50 for the
            // last step.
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
    // The first pair is always a move, even without a leading -128.
    bool lifted = true;
    for (int i = 0; i < count;) {
        // Only a value at the start of a pair lifts the pen; -128 in second place is an ordinary
        // y.
        if (values[i] == -128) {
            lifted = true;
            ++i;
            continue;
        }
        // A lone value at the end has no partner and is dropped.
        if (i + 1 >= count)
            break;
        reach(values[i], values[i + 1], !lifted);
        lifted = false;
        i += 2;
    }
    // An undrawn move brings the pen back to the character's origin, so the steps add up to zero.
    reach(0, 0, false);
    // The length has to fit into byte 0.
    if (record.size() > 255)
        return false;
    record[0] = static_cast<uint8_t>(record.size());
    return true;
}

// Without parameters it removes the downloaded characters 33 to 126, with a code alone just that
// one, and otherwise defines the code from the values after it. Each value is checked before
// anything is defined, so an error leaves the former character in place.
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
        // Keeps two neighbouring points at most 255 apart, which buildCharacter can cover with its
        // five steps (5 * 63 = 315).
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
    // Switched off before any check, so an empty command, a semicolon or an error all leave symbol
    // mode off.
    m_label.symbolMode = false;
    if (n == 0)
        return 0;
    const int wanted = m_label.twoByteLabelsOn ? 2 : 1;
    if (n != wanted)
        return kMissing;
    char c[2] = { 0, 0 };
    for (int16_t i = 0; i < n; ++i)
        if (p.getChar(static_cast<uint16_t>(i), c[i]) != 0)
            return kSyntax;
    for (int16_t i = 0; i < n; ++i) {
        // char may be signed; without the cast, codes 161 to 254 could compare as negative and be
        // refused.
        const uint8_t b = static_cast<uint8_t>(c[i]);
        if (b == ';')
            return 0;
        if (!((b >= 33 && b <= 126) || (b >= 161 && b <= 254)))
            return kRange;
    }
    // In single-byte mode the second byte is 0.
    m_label.symbol[0] = static_cast<uint8_t>(c[0]), m_label.symbol[1] = static_cast<uint8_t>(c[1]);
    m_label.symbolMode = true;
    return 0;
}

// Without an event receiver the message is dropped and counts as success. The mode travels as a
// one-element float array.
uint32_t HP2Interpreter::postLabelModeMessage(int32_t mode)
{
    const float v = static_cast<float>(mode);
    return m_events ? m_events->reply(hp2host::kLabelMode, &v, 1, nullptr) : 0;
}

// Applies the active set's rotation at unit scale; m holds the 2x2 matrix row by row.
FloatPoint HP2Interpreter::labelTransform(const FloatPoint& v) const
{
    float m[4];
    rotationMatrix(m_label.activeSet, 1, 1, m);
    return { m[0] * v.x + m[1] * v.y, m[2] * v.x + m[3] * v.y };
}

float HP2Interpreter::characterWidth() const
{
    float w = 0, h = 0;
    cellSize(m_label.activeSet, w, h);
    return w;
}

// A height of 0 is answered as 1, so that callers can divide by it; characterWidth has no such
// substitute.
float HP2Interpreter::characterHeight() const
{
    float w = 0, h = 0;
    cellSize(m_label.activeSet, w, h);
    return h != 0 ? h : 1;
}

uint32_t HP2Interpreter::moveRelative(const FloatPoint& v)
{
    m_graphics.moveRelative(v.x, v.y);
    // Runs after the layer has moved, so that the interpreter's position is taken from the new
    // point.
    syncPosition();
    return 0;
}

float HP2Interpreter::measureLine(const TokenBuffer& line) { return labelWidth(line); }

uint32_t HP2Interpreter::drawLine(const TokenBuffer& line) { return drawLabel(line); }

// Set 1 is the one that AD defines, set 0 the one that SD defines.
uint32_t HP2Interpreter::selectAlternate(const ParameterList& p) { return selectSet(p, 1); }

uint32_t HP2Interpreter::selectStandard(const ParameterList& p) { return selectSet(p, 0); }

uint32_t HP2Interpreter::characterPlotCommand(const ParameterList& p)
{
    // Cleared before the command runs, so the page counts as used even if the parameters are then
    // refused.
    m_draw.pageBlank = false;
    return characterPlot(p);
}

uint32_t HP2Interpreter::labelCommand(const ParameterList& p)
{
    m_draw.pageBlank = false;
    // The label state is the same object that LM and LO change, so their settings apply to the
    // labels that follow.
    return labelcommands::drawLabel(m_characters.labelState, *this, p);
}

// Binds each two-letter command to its method. The lambdas capture nothing and receive the
// interpreter as an argument, so the entries hold no pointer to one instance.
void HP2Interpreter::addCharacterCommands(CommandTable& t)
{
    t.add("SM", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.symbolMode(p); });
    t.add("DL", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.downloadCharacter(p); });
    t.add("SD", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.defineFont(0, p); });
    t.add("AD", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.defineFont(1, p); });
    // SI and SR share one method, as do DI and DR; the flag is true for the relative form.
    t.add("SI", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.characterSize(p, false); });
    t.add("SR", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.characterSize(p, true); });
    // The qualified name calls the base class's version directly, past any override in the
    // interpreter.
    t.add("DI", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.HPKernel::labelDirection(p, false); });
    t.add("DR", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.HPKernel::labelDirection(p, true); });
    t.add("DV", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.lineFeedDirection(p); });
    t.add("ES", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.extraSpace(p); });
    t.add("SL", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.slantCommand(p); });
    t.add("SA", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.selectAlternate(p); });
    t.add("SS", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.selectStandard(p); });
    t.add("CP", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.characterPlotCommand(p); });
    t.add("DT", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.defineTerminator(p); });
    t.add("TD", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.transparentDataCommand(p); });
    t.add("CF", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.characterFill(p); });
    t.add("LM", [](HP2Interpreter& i, ParameterList& p) -> uint32_t {
        return labelcommands::setLabelMode(i.m_characters.labelState, i, p);
    });
    t.add("LO", [](HP2Interpreter& i, ParameterList& p) -> uint32_t {
        return labelcommands::setLabelOrigin(i.m_characters.labelState, i, p);
    });
    t.add("LB", [](HP2Interpreter& i, ParameterList& p) -> uint32_t { return i.labelCommand(p); });
    // FI, FN and SB have entries of their own, but these answer kNotHandled without reading the
    // parameters.
    t.add("FI", [](HP2Interpreter&, ParameterList&) -> uint32_t { return HPKernel::kNotHandled; });
    t.add("FN", [](HP2Interpreter&, ParameterList&) -> uint32_t { return HPKernel::kNotHandled; });
    t.add("SB", [](HP2Interpreter&, ParameterList&) -> uint32_t { return HPKernel::kNotHandled; });
}
