/*
 * Runs a plotter stream through the kernel's interpreter to measure the page instead of drawing
 * it. QuorbHP2::Run() has the decoder read commands, which reach HP2Interpreter::execute(); that
 * method answers some commands itself, adjusts others and leaves the rest to the base interpreter,
 * which draws into the AnalysisLayer. Status bits flow back to Run(), which decides whether to go
 * on or stop, and finishPage() then writes the inked box into the shared result. Plot size and
 * frame commands change m_window, which serves as both page area and plot clip, so the members for
 * window, frame and result must be kept in step.
 */
#include "engine/QuorbHP2.h"

#include "frontend/ParameterList.h"
#include "redaz/hp2/EngineResult.h"
#include "redaz/hp2/HP2Mnemonics.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace rip {

namespace {

// One device pixel at 600 dpi, in millimetres.
constexpr float kDeviceUnitMm = 25.4f / 600.0f;
// The frame window: 300 m in device pixels on both axes.
constexpr float kFrameFar = 7086614.0f;

// Rounds up to whole dots and saturates: 10.2 gives 11, and values too large for 32 bits give the
// largest one. The negated test sends NaN to 0 along with zero and negative values, which keeps
// the cast defined.
std::uint32_t RoundUp(double v)
{
    if (!(v > 0))
        return 0;
    if (v >= 4294967295.0)
        return 4294967295u;
    return static_cast<std::uint32_t>(std::ceil(v));
}

} // namespace

uint32_t HP2Interpreter::Host::pixelSize(float& x, float& y)
{
    // The pixel size is fixed at 600 dpi on both axes, about 0.0423 mm, whatever the plot asks
    // for.
    x = y = kDeviceUnitMm;
    return 0;
}

uint32_t HP2Interpreter::Host::defaultLimits(float (&limits)[4])
{
    limits[0] = limits[1] = 0;
    limits[2] = limits[3] = kFrameFar;
    return 0;
}

// This is how a size computed inside the base interpreter gets back to plotSize(), which reads the
// three members right after its base call.
uint32_t HP2Interpreter::Host::reply(int32_t code, const float* values, int count, const TokenBuffer*)
{
    switch (code) {
    case 159:
        // The computed plot size of PS, device pixels along x and y.
        m_owner.m_plotX = count > 0 ? RoundUp(values[0]) : 0;
        m_owner.m_plotY = count > 1 ? RoundUp(values[1]) : 0;
        // A separate flag is needed because 0 is a possible size and cannot stand for "no answer".
        m_owner.m_plotSizeGiven = true;
        return 0;
    case 102:
    case 152:
    case 156:
        return 0;
    default:
        // Output commands: done, nothing sent.
        return result::kCommandDone;
    }
}

FloatPoint HP2Interpreter::Raster::currentDevicePoint() const
{
    // The layer's point is of the global type, so it is copied field by field into the one of this
    // namespace.
    const ::FloatPoint p = m_owner.m_layer.devicePoint();
    return { p.x, p.y };
}

HP2Interpreter::HP2Interpreter(AnalysisLayer& layer, const EngineSettings& settings, quorb::io::IInputFileStream& input,
    PageAnalysisResult& result)
    : ::HP2Interpreter(layer)
    , m_layer(layer)
    , m_host(*this)
    , m_rasterGraphics(*this)
    , m_raster(m_rasterGraphics, 600)
    , m_result(result)
    , m_settings(settings)
    , m_input(input)
{
    // The resolution passed in is overridden, because the pixel size and the raster part are built
    // for 600 dpi.
    m_settings.resolution = 600;
    setPageEvents(&m_host);
    start();
    m_draw.pens = kPenCount;
    m_raster.rtlReset();
    // These run as if the stream had begun with them, so the interpreter starts from its own
    // defaults and not from uninitialised drawing state.
    runEmpty('I', 'N');
    runEmpty('C', 'R');
    runEmpty('N', 'P');
    m_layer.selectPen(0);
    // The window depends on the clip limits and the plotter matrix, so it is read only after the
    // default commands have run.
    m_window = deviceWindow();
    m_frameEnd = m_window.x1;
    // The page is the frame until PS or FR says otherwise, not the layer's default page.
    m_layer.setPageArea(m_window);
    // Statuses raised during set-up are thrown away so that the first real command does not report
    // them.
    m_layer.take();
}

// Runs a command without parameters. It goes through the ParameterList overload, so layer statuses
// stay gathered and are not returned here.
uint32_t HP2Interpreter::runEmpty(char first, char second)
{
    ParameterList none;
    none.command = static_cast<int16_t>(LookupMnemonic(Mnemonic(first, second)));
    return execute(none);
}

void HP2Interpreter::recordDecodeError(int number)
{
    static constexpr uint32_t kStatus[] = { 0, result::kBadCommand, result::kTooMany, result::kOutOfRange };
    // Numbers outside 1 to 3, including 0, are recorded as a full buffer, so the table is never
    // indexed beyond its end.
    noteError(number >= 1 && number <= 3 ? kStatus[number] : result::kBufferFull);
}

// Converts a decoded record into the kernel's parameter list and runs it. The list is a member
// that is reused, so it has to be cleared first.
std::uint32_t HP2Interpreter::execute(const CommandRecord& record)
{
    m_list.clear();
    m_list.command = static_cast<int16_t>(record.tag);
    uint32_t status = 0;
    // The loop stops at the first parameter the list refuses; the command is then not run at all,
    // so it cannot act on half its parameters.
    for (std::size_t i = 0; i < record.size() && status == 0; ++i) {
        const CommandParameter& p = record[i];
        switch (p.kind) {
        case CommandParameter::Kind::Number:
            status = m_list.addFloat(p.number);
            break;
        case CommandParameter::Kind::Character:
            // An empty text would have no first character to read, so it becomes a zero character.
            status = m_list.addChar(record.text(p).empty() ? '\0' : record.text(p)[0]);
            break;
        case CommandParameter::Kind::String: {
            TokenBuffer text;
            const std::string_view s = record.text(p);
            // A string too long for the buffer is cut where it fills up, and the command still
            // runs with the shortened text.
            for (char c : s)
                if (text.push(c) != 0)
                    break;
            status = m_list.addString(text);
            break;
        }
        }
    }
    if (status)
        return result::kBufferFull;
    return execute(m_list) | m_layer.take();
}

uint32_t HP2Interpreter::execute(ParameterList& p)
{
    const std::uint16_t m = MnemonicAt(p.command);
    // The list carries a table index, and MnemonicAt() turns it back into the two letters the
    // cases are written in.
    switch (m) {
    // Label fonts, sizes and the rest that nothing in the analysis reads.
    case Mnemonic('A', 'D'):
    case Mnemonic('C', 'O'):
    case Mnemonic('D', 'V'):
    case Mnemonic('E', 'C'):
    case Mnemonic('L', 'B'):
    case Mnemonic('M', 'T'):
    case Mnemonic('Q', 'L'):
    case Mnemonic('S', 'D'):
    case Mnemonic('S', 'I'):
    case Mnemonic('S', 'R'):
    case Mnemonic('S', 'T'):
    case Mnemonic('V', 'S'):
    case Mnemonic('X', 'A'):
    case Mnemonic('X', 'B'):
    case Mnemonic('X', 'E'):
        return 0;
    case Mnemonic('F', 'I'):
    case Mnemonic('F', 'N'):
    case Mnemonic('L', 'M'):
    case Mnemonic('S', 'B'):
        // Run() strips this bit, so these commands neither stop the analysis nor count as errors.
        return result::kIgnored;
    case Mnemonic('P', 'E'):
        return result::kBadCommand;
    case Mnemonic('B', 'P'):
        return beginPlot(p);
    case Mnemonic('P', 'G'):
        return advancePage(p);
    case Mnemonic('R', 'P'): {
        // The decoder has advanced the page already; nothing is replotted.
        int32_t n = 0;
        if (p.count() > 0 && p.getInt(0, n) != 0)
            return result::kBadCommand;
        return p.count() > 1 ? result::kTooMany : 0;
    }
    case Mnemonic('P', 'S'):
        return plotSize(p);
    case Mnemonic('R', 'O'): {
        // The rotation keeps the input window the box has.
        m_layer.holdClipWindow(true);
        // The qualified call is essential: an unqualified one would come back to this override and
        // recurse.
        const uint32_t status = ::HP2Interpreter::execute(p);
        m_layer.holdClipWindow(false);
        return status;
    }
    case Mnemonic('F', 'R'):
        return advanceFrame(p);
    // Label state: checked and kept, but the font and layout the symbols use stay as they are.
    case Mnemonic('D', 'I'):
    case Mnemonic('D', 'R'):
    case Mnemonic('E', 'S'):
    case Mnemonic('L', 'O'):
    case Mnemonic('S', 'A'):
    case Mnemonic('S', 'L'):
    case Mnemonic('S', 'S'):
    case Mnemonic('T', 'D'): {
        m_layer.holdLabelState(true);
        const uint32_t status = ::HP2Interpreter::execute(p);
        m_layer.holdLabelState(false);
        return status;
    }
    case Mnemonic('M', 'G'):
        return p.count() > 1 ? result::kTooMany : 0;
    case Mnemonic('N', 'R'): {
        if (p.count() > 1)
            return result::kTooMany;
        float t = 0;
        if (p.count() == 1 && p.getFloat(0, t) != 0)
            return result::kBadCommand;
        // A missing parameter counts as 0 and is accepted; only a negative value is out of range.
        return t < 0 ? result::kOutOfRange : result::kCommandDone;
    }
    case Mnemonic('P', 'D'): {
        // A pen-down without points plots the current point: a dot of the pen's size.
        const uint32_t status = ::HP2Interpreter::execute(p);
        // A line to the current position has no length but still reaches the layer as a stroke, so
        // the dot enters the inked box and the page counts as drawn.
        if (p.count() == 0)
            m_layer.lineTo(m_draw.x, m_draw.y);
        return status;
    }
    case Mnemonic('O', 'E'):
    case Mnemonic('O', 'H'):
    case Mnemonic('O', 'I'):
    case Mnemonic('O', 'P'):
    case Mnemonic('O', 'S'):
        // Status byte and error number as in the kernel; no reply, whatever the parameters.
        return (::HP2Interpreter::execute(p) & ~result::kTooMany) | result::kCommandDone;
    case Mnemonic('D', 'C'):
    case Mnemonic('D', 'P'):
    case Mnemonic('O', 'D'):
        // The command is done even when parameters follow; they only add the too-many bit.
        return result::kCommandDone | (p.count() > 0 ? result::kTooMany : 0);
    default:
        return ::HP2Interpreter::execute(p);
    }
}

uint32_t HP2Interpreter::beginPlot(ParameterList& p)
{
    // The kernel checks the pairs and runs PG and IN; its PG here only ends the raster page.
    m_inBeginPlot = true;
    // The page advance run inside this call arrives at advancePage(), which sees m_inBeginPlot and
    // does not report an end of page. The flag must therefore be set before the call and cleared
    // right after it.
    const uint32_t status = ::HP2Interpreter::execute(p);
    m_inBeginPlot = false;
    if (result::IsError(status))
        return status & result::kErrorMask;
    // Set only on success; from then on an advance ends the page even if nothing has been drawn.
    m_pictureBegun = true;
    return result::kCommandDone;
}

uint32_t HP2Interpreter::advancePage(const ParameterList& p)
{
    if (p.count() > 1)
        return result::kTooMany;
    // The raster page is closed before the blank-page test, so raster state is ended even when no
    // page is reported.
    m_raster.pageEnd();
    // An advance on a blank page that no begun picture claims is swallowed, so leading advances do
    // not produce empty pages.
    if (m_inBeginPlot || (m_layer.nothingDrawn() && !m_pictureBegun))
        return 0;
    return result::kEndOfPage | result::kCommandDone;
}

uint32_t HP2Interpreter::plotSize(ParameterList& p)
{
    // Accepted also after drawing; P1 and P2 return to their defaults.
    const bool blank = m_draw.pageBlank;
    // The base interpreter is made to believe the page is blank so that it accepts the size after
    // drawing; the real value is put back afterwards.
    m_draw.pageBlank = true;
    // Cleared first, so that the flag afterwards tells whether this very command delivered a size
    // through Host::reply().
    m_plotSizeGiven = false;
    uint32_t status = ::HP2Interpreter::execute(p);
    m_draw.pageBlank = blank;
    if (m_plotSizeGiven) {
        const int16_t n = p.count();
        // The plot's x runs along the height of the result and its y along the width. A dimension
        // without a parameter is stored as 0.
        m_result.heightInDots = n > 0 ? m_plotX : 0;
        m_result.widthInDots = n > 1 ? m_plotY : 0;
    }
    // Surplus parameters alone do not count against the command here: its size still takes effect.
    if (!result::IsError(status & ~result::kTooMany)) {
        m_window = deviceWindow();
        // Frames are counted afresh from the new page, so the next advance starts at its far edge.
        m_frameStart = 0;
        m_frameEnd = m_window.x1;
        // Without a size the page is back to no plot size, as before any PS: no plot clip.
        status |= p.count() == 0 ? m_layer.setPageArea(m_window) | m_layer.resetPlotClip() : applyWindow();
    }
    return status | m_layer.resetInputWindow();
}

uint32_t HP2Interpreter::advanceFrame(const ParameterList& p)
{
    int32_t d = 0;
    const bool given = p.count() > 0;
    if (given && p.getInt(0, d) != 0)
        return result::kBadCommand;
    // The distance is in units of 0.025 mm: 1016 is 25.4 mm, which makes 600 pixels. A missing or
    // zero distance repeats the length of the current frame.
    const double advance = given && d != 0 ? d * 0.025 / kDeviceUnitMm : m_frameEnd - m_frameStart;
    m_frameStart = m_frameEnd;
    m_frameEnd += advance;
    // Only the far edge moves, so earlier frames stay inside the page. With a frame from 0 to 600
    // and an advance of 600, the page then reaches 1200 and the new frame is 600 to 1200.
    m_window.x1 = static_cast<float>(m_window.x1 + advance);
    uint32_t status = applyWindow();
    // The reported size follows the extended window and replaces what a plot size command had
    // stored.
    m_result.heightInDots = RoundUp(m_window.x1);
    m_result.widthInDots = RoundUp(m_window.y1);
    // Opening and ending an empty polygon leaves nothing of the previous frame's polygon; the pen
    // is then lifted and sent to 0, 0.
    ParameterList pm;
    pm.command = static_cast<int16_t>(LookupMnemonic(Mnemonic('P', 'M')));
    pm.addFloat(0);
    status |= execute(pm);
    pm.clear();
    pm.command = static_cast<int16_t>(LookupMnemonic(Mnemonic('P', 'M')));
    pm.addFloat(2);
    status |= execute(pm) | runEmpty('P', 'U');
    ParameterList pa;
    pa.command = static_cast<int16_t>(LookupMnemonic(Mnemonic('P', 'A')));
    pa.addFloat(0);
    pa.addFloat(0);
    status |= execute(pa);
    // Surplus parameters are reported only at the end, after the advance has been carried out.
    return status | (p.count() > 1 ? result::kTooMany : 0);
}

FloatRect HP2Interpreter::deviceWindow() const
{
    const float* h = hardClip();
    const float* m = plotterMatrix();
    const float x0 = m[0] * h[0] + m[1] * h[1] + m[4], y0 = m[2] * h[0] + m[3] * h[1] + m[5];
    const float x1 = m[0] * h[2] + m[1] * h[3] + m[4], y1 = m[2] * h[2] + m[3] * h[3] + m[5];
    // A rotation can swap the corners, so they are put in order again. With factors {0, -1, 1, 0}
    // and no offset, the limits (0, 0) and (100, 50) map to (0, 0) and (-50, 100), giving the
    // window -50, 0, 0, 100. Two corners suffice only for quarter turns.
    return { std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1) };
}

uint32_t HP2Interpreter::applyWindow() { return m_layer.setPageArea(m_window) | m_layer.setPlotClip(m_window); }

void HP2Interpreter::finishPage()
{
    m_result.resolutionX = 600;
    m_result.resolutionY = 600;
    m_result.reserved1 = 0;
    m_result.reserved2 = 8;
    m_result.flag1 = 1;
    IntRect box;
    // The clipped box is used, so ink beyond the page edge does not enlarge the reported area.
    m_layer.getClippedInkBox(box);
    // A page whose ink all fell outside the page (or was white) has no inked area to report.
    if (m_layer.nothingDrawn() || box.isEmpty()) {
        // hasInkedArea and flag2 are written as opposites in both branches, and the coordinates
        // are zeroed so that no earlier values remain.
        m_result.hasInkedArea = 0;
        m_result.flag2 = 1;
        m_result.inkedX0 = m_result.inkedY0 = m_result.inkedX1 = m_result.inkedY1 = 0;
    } else {
        m_result.hasInkedArea = 1;
        m_result.flag2 = 0;
        // The axes are exchanged, as for height and width: a box with x 10 to 200 and y 5 to 90 is
        // reported as X 5 to 90 and Y 10 to 200.
        m_result.inkedX0 = box.y0;
        m_result.inkedY0 = box.x0;
        m_result.inkedX1 = box.y1;
        m_result.inkedY1 = box.x1;
    }
    // The box is emptied after it has been read, so later ink is not merged with this page's.
    m_layer.resetInkBox();
}

// Each part holds a reference to the one made before it, so box, layer, interpreter and decoder
// must be created in this order.
QuorbHP2::QuorbHP2(const EngineSettings& settings, quorb::io::IInputFileStream& input, PageAnalysisResult& result)
    : m_box(std::make_unique<BoundingBox>())
    , m_layer(std::make_unique<AnalysisLayer>(*m_box))
    , m_interpreter(std::make_unique<HP2Interpreter>(*m_layer, settings, input, result))
    , m_decoder(std::make_unique<HP2Decoder>(*m_interpreter, input))
{
}

QuorbHP2::~QuorbHP2()
{
    // Taken down in the reverse order, so that no part is left referring to one already destroyed.
    m_decoder.reset();
    m_interpreter.reset();
    m_layer.reset();
    m_box.reset();
}

std::uint32_t QuorbHP2::Run()
{
    std::uint32_t r = 0;
    // Zero means there is nothing to tell the caller, so decoding goes on until a status survives
    // the filtering below.
    while (r == 0) {
        // The layer's figures run to completion inside each command, so no automate is left
        // pending between steps (state stays 0).
        r = m_decoder->decode();
        if (r == 0)
            continue;
        // A path still pending would be missing from the inked box, so it is sent on before a
        // finished command or the end of the input is acted on.
        if (r & (result::kCommandDone | result::kEndOfInput))
            r |= m_layer->flushPath();
        if (m_state == 0 && (r & result::kAutomatePending)) {
            r &= ~result::kAutomatePending;
        } else if (m_state == 1) {
            r &= ~result::kAutomatePending;
            if (r & result::kAutomateDone)
                m_state = 0;
            r &= ~result::kAutomateDone;
        }
        // A faulty command does not end the analysis: its error bits go, together with its done
        // bit, and decoding continues unless another bit is left.
        if (result::IsError(r))
            r &= ~(result::kErrorMask | result::kCommandDone);
        r &= ~result::kIgnored;
        // A command that was done ends nothing.
        if (r == result::kCommandDone)
            r = 0;
    }
    // An end of page is reported as the end of the input, so one run covers one page at most.
    if (r & result::kEndOfPage)
        r = (r & ~(result::kEndOfPage | result::kCommandDone)) | result::kEndOfInput;
    // The result is filled in only on this path; a run that stops for another reason leaves the
    // inked area unwritten.
    if (r & result::kEndOfInput)
        m_interpreter->finishPage();
    return r;
}

namespace {

// An engine whose parts could not all be made: every run fails.
class FailedEngine final : public IAnalysisEngine {
public:
    std::uint32_t Run() override { return result::kBufferFull; }
};

} // namespace

std::unique_ptr<IAnalysisEngine> CreateHP2Engine(
    const EngineSettings& settings, quorb::io::IInputFileStream& stream, PageAnalysisResult& result)
{
    // Only running out of memory is turned into an engine that fails; other exceptions pass to the
    // caller.
    try {
        return std::make_unique<QuorbHP2>(settings, stream, result);
    } catch (const std::bad_alloc&) {
        return std::make_unique<FailedEngine>();
    }
}

} // namespace rip
