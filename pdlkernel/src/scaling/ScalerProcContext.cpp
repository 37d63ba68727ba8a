/*
 * Drives a scaler over an image that arrives in bands and hands back output bands. configure moves
 * the state from 0 to 1, the first band with lines moves it to 2, and state 3 means that a
 * retained input band still has output to give. processBand works out which lines the input
 * allows, cuts them to the wanted and permitted windows, prepares the output buffer and calls the
 * scaler. The scaler counts in its own coordinates, so positions are converted on the way in and
 * out.
 */
#include "scaling/ScalerProcContext.h"

#include "framework/Parameter.h"
#include "framework/RasterBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

uint64_t packOrigin(int32_t line, int32_t pixel)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(pixel)) << 32) | static_cast<uint32_t>(line);
}

ImageSpan emptySpan(int32_t first, int32_t last)
{
    ImageSpan s;
    // The span is empty but keeps its two positions, which processBand reads later through last().
    s.assignAll(first, last, 0, 1);
    return s;
}

int32_t spanLength(const ImageSpan& s)
{
    return s.unbounded() || s.empty() ? 0 : static_cast<int32_t>(s.length());
}

} // namespace

int32_t ScalerProcContext::sourceToScaler(int32_t i, int32_t axis) const
{
    // With factors the source is already in scaler coordinates; with windows the scaler counts
    // from the window's start.
    if (m_mode == 1)
        return i;
    return i - (axis == 1 ? m_sourceWindow.ySpan().first() : m_sourceWindow.xSpan().first());
}

int32_t ScalerProcContext::scalerToSource(int32_t i, int32_t axis) const
{
    if (m_mode == 1)
        return i;
    return i + (axis == 1 ? m_sourceWindow.ySpan().first() : m_sourceWindow.xSpan().first());
}

int32_t ScalerProcContext::destinationToScaler(int32_t i, int32_t axis) const
{
    // With factors there is no destination window to count from, so the configured start is used:
    // index 0 for lines, 1 for pixels.
    if (m_mode == 1)
        return i - m_destinationStart[axis == 1 ? 0 : 1];
    return i - (axis == 1 ? m_destinationWindow.ySpan().first() : m_destinationWindow.xSpan().first());
}

int32_t ScalerProcContext::scalerToDestination(int32_t i, int32_t axis) const
{
    if (m_mode == 1)
        return i + m_destinationStart[axis == 1 ? 0 : 1];
    return i + (axis == 1 ? m_destinationWindow.ySpan().first() : m_destinationWindow.xSpan().first());
}

ImageWindow ScalerProcContext::toScaler(const ImageWindow& w, bool source) const
{
    auto conv = [&](int32_t i, int32_t axis) { return source ? sourceToScaler(i, axis) : destinationToScaler(i, axis); };
    ImageWindow out;
    ImageSpan lines, pixels;
    // The unbounded and empty marks are carried over unchanged, so the ends of such a span are
    // shifted but still mean nothing by themselves.
    lines.assignAll(conv(w.ySpan().first(), 1), conv(w.ySpan().last(), 1), w.ySpan().unbounded(), w.ySpan().empty());
    pixels.assignAll(conv(w.xSpan().first(), 0), conv(w.xSpan().last(), 0), w.xSpan().unbounded(), w.xSpan().empty());
    out.setYSpan(lines);
    out.setXSpan(pixels);
    return out;
}

ImageWindow ScalerProcContext::bufferWindow(IRasterBuffer& b)
{
    int x = 0, y = 0;
    b.GetPosition(&x, &y);
    ImageWindow w;
    // The ends are inclusive: 10 lines at y = 20 cover 20 to 29.
    w.set(y, x, y + b.GetLines() - 1, x + b.GetPixelsPerLine() - 1, 0, 0);
    return w;
}

int ScalerProcContext::configure(int32_t mode, int32_t algorithmKind, const ImageWindow& source,
    const ImageWindow& destination, float vertical, float horizontal, const int32_t destinationStart[2])
{
    // Only an unconfigured context is accepted. A failed attempt leaves the state at 0, so
    // configure may be called again.
    if (m_state.value != 0)
        return 0;
    m_mode = mode;
    m_algorithmKind = algorithmKind;
    m_sourceWindow = source;
    m_destinationWindow = destination;
    m_verticalFactor = vertical;
    m_horizontalFactor = horizontal;
    m_destinationStart[0] = destinationStart[0];
    m_destinationStart[1] = destinationStart[1];
    // Sizes are taken from both windows, so neither may be empty or unbounded, and the source must
    // start at 0, 0.
    if (mode == 0 && (source.isEmpty() || source.isUnbounded() || destination.isEmpty() || destination.isUnbounded()
                         || source.ySpan().first() != 0 || source.xSpan().first() != 0))
        return 0;
    // Kind 2 is passed on although the factory makes nothing for it, so it fails below; other
    // unknown kinds fall back to 0.
    m_scalerKind = algorithmKind == 1 ? 1 : algorithmKind == 2 ? 2 : 0;
    m_scaler = m_factory->create(m_scalerKind);
    if (!m_scaler)
        return 0;
    int r;
    if (mode == 0) {
        ImageWindow s, d;
        s.set(0, 0, static_cast<int32_t>(source.ySpan().length()) - 1, static_cast<int32_t>(source.xSpan().length()) - 1, 0, 0);
        d.set(0, 0, static_cast<int32_t>(destination.ySpan().length()) - 1,
            static_cast<int32_t>(destination.xSpan().length()) - 1, 0, 0);
        r = m_scaler->configureWindows(s, d);
    } else {
        r = m_scaler->configureFactors(vertical, horizontal);
    }
    if (r != 0)
        m_state.set(1);
    return r;
}

int ScalerProcContext::setMemoryLimits(PtrOf<IParameterSet> limits)
{
    // Limits are accepted only before configure has succeeded. From then on limitWindow uses them
    // instead of its own estimate.
    if (m_state.value != 0)
        return 0;
    m_limitsReceived = 1;
    auto read = [&](const char* name) {
        PtrOf<IParameter> p;
        Parameter::create(p);
        limits->GetParameter(name, p);
        return p->GetInteger(0);
    };
    m_maxLines = read("MaxNumberOfLines");
    m_maxPixelsPerLine = read("MaxNumberOfPixelsPerLine");
    m_maxInks = read("MaxNumberOfInks");
    // No configured scaler exists in this state, so a temporary one answers the question and is
    // dropped.
    std::unique_ptr<ScalerInterface> probe = m_factory->create(m_algorithmKind == 1 ? 1 : m_algorithmKind == 2 ? 2 : 0);
    // No scaler of this kind (none for kind 2): nothing to answer.
    return probe ? probe->memoryRequirement(m_maxLines, m_maxPixelsPerLine, m_maxInks) : 0;
}

int ScalerProcContext::computeOutputRange(int32_t axis, int32_t first, int32_t last, int32_t& outFirst,
    int32_t& outLast, int32_t& firstExact, int32_t& lastExact)
{
    if (!m_state.inRange(1, 3) || last < first || !m_scaler)
        return 0;
    const int32_t f = sourceToScaler(first, axis), l = sourceToScaler(last, axis);
    // The scaler converts indexes to unsigned, so a position before the image must be refused
    // here.
    if (f < 0 || l < 0)
        return 0;
    int32_t a = 0, b = 0;
    const int r = m_scaler->mapForward(axis, f, l, a, b, firstExact, lastExact);
    outFirst = scalerToDestination(a, axis);
    outLast = scalerToDestination(b, axis);
    return r;
}

int ScalerProcContext::computeInputRange(int32_t axis, int32_t first, int32_t last, int32_t& outFirst, int32_t& outLast)
{
    if (!m_state.inRange(1, 3) || last < first || !m_scaler)
        return 0;
    const int32_t f = destinationToScaler(first, axis), l = destinationToScaler(last, axis);
    if (f < 0 || l < 0)
        return 0;
    int32_t a = 0, b = 0;
    const int r = m_scaler->mapInverse(axis, f, l, a, b);
    outFirst = scalerToSource(a, axis);
    outLast = scalerToSource(b, axis);
    return r;
}

int ScalerProcContext::referencePoint(int32_t& outLine, int32_t& outPixel, const void* passed)
{
    if (!m_state.inRange(1, 3) || !m_scaler)
        return 0;
    // A scaler may leave these untouched, in which case the source origin is returned.
    int32_t line = 0, pixel = 0;
    const int r = m_scaler->referencePoint(line, pixel, passed);
    outLine = scalerToSource(line, 1);
    outPixel = scalerToSource(pixel, 0);
    return r;
}

bool ScalerProcContext::limitWindow(ImageWindow& out)
{
    // Needs m_currentInput and m_producibleWindow to be set already. Both ways start right after
    // the last produced line, so repeated calls walk down the image.
    if (m_limitsReceived) {
        out.set(m_lastProducedLine + 1, 0, m_lastProducedLine + m_maxLines, m_maxPixelsPerLine - 1, 0, 0);
        return true;
    }
    const uint32_t n = static_cast<uint32_t>(spanLength(m_producibleWindow.xSpan()));
    if (n == 0)
        return false;
    // Lets the output have about as many pixels as the input band: 100 lines of 1000 pixels at an
    // output width of 2000 allow 50 lines. At least one line is granted, or a wide output would
    // never advance.
    uint32_t lines = static_cast<uint32_t>(m_currentInput->GetLines()) * static_cast<uint32_t>(m_currentInput->GetPixelsPerLine()) / n;
    if (lines == 0)
        lines = 1;
    out.set(m_lastProducedLine + 1, 0, m_lastProducedLine + static_cast<int32_t>(lines), 0, 0, 0);
    out.setXSpan(m_producibleWindow.xSpan());
    return true;
}

ImageWindow ScalerProcContext::producibleWindow(const ImageWindow& input, bool inputIsLast)
{
    int32_t a = 0, b = 0, fe = 0, le = 0;
    m_scaler->mapForward(1, input.ySpan().first(), input.ySpan().last(), a, b, fe, le);
    ImageWindow w;
    ImageSpan lines;
    // An inexact last output line still needs input from the next band, so it is held back. If it
    // is the only one, the band produces nothing. On the last input band it is kept, since no more
    // input will come.
    if (!inputIsLast && le == 0) {
        if (b == a)
            lines = emptySpan(a, a);
        else
            lines.set(a, b - 1, 0);
    } else {
        lines.set(a, b, 0);
    }
    int32_t pa = 0, pb = 0;
    // Reuses fe and le, so the line flags must be evaluated before this call.
    m_scaler->mapForward(0, input.xSpan().first(), input.xSpan().last(), pa, pb, fe, le);
    ImageSpan pixels;
    pixels.set(pa, pb, 0);
    w.setYSpan(lines);
    w.setXSpan(pixels);
    return w;
}

void ScalerProcContext::prepareOutputBuffer(const ImageWindow& window)
{
    const int32_t lines = spanLength(window.ySpan()), pixels = spanLength(window.xSpan());
    // Each plane's line is padded to 4 bytes: 33 pixels take 5 bytes at 1 bit, rounded to 8, and
    // 10 pixels at 8 bits take 12. The total divides evenly by the planes, as prepareBand expects.
    const int32_t perPlane = m_outputBitsPerPixel == 1 ? ((pixels + 7) / 8 + 3) / 4 * 4 : (pixels + 3) / 4 * 4;
    const int32_t bytesPerLine = m_outputPlanes * perPlane;
    if (m_output->SetGeometry(lines, m_outputPlanes, m_outputBitsPerPixel, pixels, bytesPerLine, m_outputLayout) != 1)
        throw std::bad_alloc();
    m_output->SetFormatCode(m_outputContentKind);
    m_output->SetPosition(scalerToDestination(window.xSpan().first(), 0), scalerToDestination(window.ySpan().first(), 1));
    // Bit 1 marks the first band, bit 2 a middle one and bit 4 the final one. The scaler receives
    // this value as its band flags, so m_containsFinalLine must be decided before this function
    // runs.
    if (m_firstBand) {
        m_output->SetState(m_containsFinalLine ? 5 : 1);
        m_firstBand = 0;
    } else {
        m_output->SetState(m_containsFinalLine ? 4 : 2);
    }
    if (m_output->GetData())
        std::memset(m_output->GetData(), 0, static_cast<size_t>(m_output->GetLength()));
}

void ScalerProcContext::retainInput()
{
    // In state 3 the current input is already the retained copy.
    if (m_state.value == 3)
        return;
    IRasterBuffer& in = *m_currentInput;
    PtrOf<IRasterBuffer> copy;
    RasterBuffer::create(copy, in.GetFormatCode(), in.GetLines(), in.GetComponents(), in.GetBitsPerComponent(),
        in.GetPixelsPerLine(), in.GetBytesPerLine(), in.GetOrganisation());
    int x = 0, y = 0;
    in.GetPosition(&x, &y);
    copy->SetPosition(x, y);
    // The state goes along because its last-band bit is read again when the copy is processed.
    copy->SetState(in.GetState());
    // Takes the smaller length, in case the copy's buffer differs in size from the input's.
    std::memcpy(copy->GetData(), in.GetData(), static_cast<size_t>(std::min(in.GetLength(), copy->GetLength())));
    m_retained = copy;
}

// Returns 0 on failure, 1 when the input band is used up, and 9 when the same band has more output
// to give and the next call continues with the retained copy. The same output buffer is reshaped
// and cleared on each call, so a caller must finish with one result before asking for the next.
int ScalerProcContext::processBand(PtrOf<IRasterBuffer> input, PtrOf<IRasterBuffer>& output,
    const ImageWindow& produceWindow, int32_t lastProduceWindow)
{
    m_produceWindow = toScaler(produceWindow, false);
    const ImageSpan asked = m_produceWindow.ySpan();
    const bool noInputLines = input->GetLines() == 0;
    if (m_state.value == 1) {
        // Starts as a buffer without lines; prepareOutputBuffer gives it its real geometry for
        // each band.
        RasterBuffer::create(m_output, input->GetFormatCode(), 0, 1, 8, 0, 0, 1);
        const int r = m_scaler->negotiateFormat(input->GetComponents(), input->GetBitsPerComponent(),
            input->GetOrganisation(), input->GetFormatCode(), m_outputPlanes, m_outputBitsPerPixel, m_outputLayout,
            m_outputContentKind);
        // An input without lines leaves the state at 1, so the format is negotiated again with the
        // next one.
        if (!noInputLines) {
            m_state.set(2);
            // Lines before the wanted window count as produced, so the output begins with its
            // first line.
            if (!asked.unbounded())
                m_lastProducedLine = asked.first() - 1;
            int32_t need = 0, unused = 0;
            int x = 0, y = 0;
            input->GetPosition(&x, &y);
            const int32_t firstLine = produceWindow.ySpan().first();
            // The first band must begin exactly at the input line that the first wanted output
            // line needs.
            if (computeInputRange(1, firstLine, firstLine, need, unused) && y != need)
                return 0;
            if (r != 1)
                return r;
        }
    }
    // In state 3 the passed buffer supplies no image data, only its line count is looked at, so it
    // may be one without lines.
    m_currentInput = m_state.value == 3 ? m_retained : input;
    const ImageWindow inputWindow = bufferWindow(*m_currentInput);
    if (!noInputLines) {
        int32_t need = 0, unused = 0;
        const int32_t firstPixel = produceWindow.xSpan().first();
        if (computeInputRange(0, firstPixel, firstPixel, need, unused) && need != inputWindow.xSpan().first())
            return 0;
    }
    const uint64_t inputOrigin
        = packOrigin(sourceToScaler(inputWindow.ySpan().first(), 1), sourceToScaler(inputWindow.xSpan().first(), 0));
    const bool inputIsLast = (m_currentInput->GetState() & 4) != 0;
    const bool allProduced = !asked.unbounded() && asked.last() <= m_lastProducedLine;
    // Further input after the last wanted line is an error unless it ends the image.
    if (allProduced && !inputIsLast)
        return 0;
    const ImageWindow inScaler = toScaler(inputWindow, true);
    m_producibleWindow = producibleWindow(inScaler, inputIsLast);
    if (allProduced) {
        // The image's last band holds only lines no output line takes (the last line of an even
        // image halved): an empty band carrying the final flag ends the image.
        ImageWindow end = ImageWindow::intersect(m_producibleWindow, m_produceWindow);
        end.setYSpan(emptySpan(m_lastProducedLine + 1, m_lastProducedLine));
        m_finalLine = m_lastProducedLine;
        m_containsFinalLine = 1;
        try {
            prepareOutputBuffer(end);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        output = m_output;
        m_retained.release();
        m_state.set(2);
        return 1;
    }
    ImageWindow outWindow;
    outWindow.set(0, 0, 0, 0, 0, 0);
    if (m_producibleWindow.ySpan().empty()) {
        outWindow = m_producibleWindow;
        // No line to make, but the band's pixels are those of every other band: a produce window
        // that starts inside the image's width leaves out the pixels before it.
        if (limitWindow(m_limitWindow))
            outWindow.setXSpan(
                ImageWindow::intersect(ImageWindow::intersect(m_producibleWindow, m_produceWindow), m_limitWindow)
                    .xSpan());
    } else if (limitWindow(m_limitWindow)) {
        outWindow = ImageWindow::intersect(ImageWindow::intersect(m_producibleWindow, m_produceWindow), m_limitWindow);
        // Keeps the producible end as last(), so the test after scaling can still see that nothing
        // more is left in this band.
        if (outWindow.ySpan().empty())
            outWindow.setYSpan(emptySpan(m_lastProducedLine + 1, m_producibleWindow.ySpan().last()));
    }
    // The value -10 means the final line is not yet known. It is fixed once, from what the last
    // input can give within the wanted window, and not from this call's output, which the limit
    // window may have cut shorter.
    if (m_finalLine == -10 && inputIsLast && (lastProduceWindow == 1 || lastProduceWindow == -1)) {
        if (m_producibleWindow.ySpan().empty())
            m_finalLine = outWindow.ySpan().last();
        else
            m_finalLine = ImageSpan::intersect(asked, m_producibleWindow.ySpan()).last();
    }
    // If lines up to 99 are wanted but the limit ends this output at 49, the final mark waits for
    // a later call.
    m_containsFinalLine = m_finalLine == outWindow.ySpan().last() ? 1 : 0;
    try {
        prepareOutputBuffer(outWindow);
    } catch (const std::bad_alloc&) {
        // The output band could not be made: the step fails instead of filling it.
        return 0;
    }
    output = m_output;
    // The caller still receives the prepared band, but there is nothing to scale into it.
    if (inScaler.ySpan().empty() || (noInputLines && m_state.value != 3))
        return 1;
    // An unbounded produce window has no first line or pixel of its own (in scaler coordinates its
    // 0 may even lie before the image): the output starts where the output window does.
    const ImageSpan askedPixels = m_produceWindow.xSpan();
    const uint64_t outputOrigin = packOrigin(asked.unbounded() ? outWindow.ySpan().first() : asked.first(),
        askedPixels.unbounded() ? outWindow.xSpan().first() : askedPixels.first());
    int32_t complete = 0;
    const int r = m_scaler->scaleBand(m_output->GetState(), inputOrigin, outputOrigin, inScaler, outWindow,
        m_currentInput->GetData(), m_output->GetData(), outWindow, complete, nullptr, nullptr,
        m_currentInput->GetBytesPerLine(), m_output->GetBytesPerLine());
    if (r == 0)
        return 0;
    // An empty band must not move the position, or the next limit window would start at the wrong
    // line.
    if (!outWindow.ySpan().empty())
        m_lastProducedLine = outWindow.ySpan().last();
    // Reaching the last producible line is not enough: the scaler must also have taken in the
    // remaining input, whose share belongs to the next band's first output line.
    if (m_containsFinalLine || (outWindow.ySpan().last() == m_producibleWindow.ySpan().last() && complete)) {
        m_retained.release();
        m_state.set(2);
        return 1;
    }
    // Must come before the state changes to 3, which retainInput reads as the copy being in place
    // already.
    retainInput();
    m_state.set(3);
    return 9;
}
