// The interpreter's construction and its command table: each slot's handler, registered by the
// command groups (HP2Vectors, HP2Polygons, HP2Characters, HP2Configuration; the RTL escapes in
// HP2RtlHandover), and the commands run through it.
#include "frontends/hp2/HP2Interpreter.h"

#include "frontend/ParameterList.h"
#include "frontends/fonts/GlyphRuns.h"
#include "frontends/hp2/HP2Commands.h"
#include "frontends/hp2/HP2HostCodes.h"
#include "frontends/hp2/HP2InterpreterSupport.h"

#include <algorithm>
#include <cmath>

using namespace hp2interp;

HP2Interpreter::HP2Interpreter(HP2Graphics& graphics)
    : HPKernel(graphics)
{
    ParameterList none;
    initialize(none);
    // A file that draws before it selects a pen draws with pen 1, as plotters do (pen 0 is white).
    m_draw.pen = 1;
    penColour(none);
    m_graphics.selectPen(m_draw.pen);
    // A file may enter RTL without an escape E first (IN; or ESC%-1B openings, PJL jobs).
    resetRtlState();
}

uint32_t HP2Interpreter::start()
{
    uint32_t status = HPKernel::start();
    m_rtl.setUnitsPerInch(nativeResolution());
    // The colour defaults of the construction again, now with the host's colour mode (a
    // monochrome page's pens are black).
    status |= runCommand("CR", {}) | runCommand("NP", {}) | runCommand("PC", {});
    return status;
}

void HP2Interpreter::userPoint(float ux, float uy, bool relative, float& px, float& py) const
{
    if (relative) {
        px = m_draw.x + ux * m_scale.scaleFactor[0];
        py = m_draw.y + uy * m_scale.scaleFactor[1];
    } else {
        toPlotter(ux, uy, px, py);
    }
}

uint32_t HP2Interpreter::runCommand(const char* mnemonic, std::initializer_list<float> values)
{
    ParameterList list;
    for (float v : values)
        list.addFloat(v);
    list.command = static_cast<int16_t>(hp2::lookup(static_cast<uint8_t>(mnemonic[0]), static_cast<uint8_t>(mnemonic[1])));
    return executeCommand(list);
}

float HP2Interpreter::scalingPointDistance() const
{
    const float dx = m_page.p1p2[2] - m_page.p1p2[0], dy = m_page.p1p2[3] - m_page.p1p2[1];
    return std::sqrt(dx * dx + dy * dy);
}

uint32_t HP2Interpreter::execute(ParameterList& p)
{
    const uint32_t status = executeCommand(p);
    if (p.command >= 0 && p.command < 128 && commandTable().slot[p.command].appliesFills)
        applyFills();
    return status;
}

uint32_t HP2Interpreter::executeCommand(ParameterList& p)
{
    const char* name = hp2::mnemonicAt(p.command);
    if (name[0] == 0)
        return kSyntax;
    const Command& c = commandTable().slot[p.command];
    return c.run ? c.run(*this, p) : 0;
}

void HP2Interpreter::CommandTable::add(const char* mnemonic, Handler run, bool appliesFills)
{
    const int s = hp2::lookup(static_cast<uint8_t>(mnemonic[0]), static_cast<uint8_t>(mnemonic[1]));
    if (s >= 0)
        slot[s] = { run, appliesFills };
}

const HP2Interpreter::CommandTable& HP2Interpreter::commandTable()
{
    static const CommandTable table = [] {
        CommandTable t;
        addVectorCommands(t);
        addPolygonCommands(t);
        addCharacterCommands(t);
        addConfigurationCommands(t);
        return t;
    }();
    return table;
}
