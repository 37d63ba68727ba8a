/*
 * Draws an image into the caller's page bands. For each band, processBand intersects the image's
 * area with the band and the clip, maps the result back to source lines, and sends those through
 * the pipeline towards the merger, which is given the caller's planes as its destination. A small
 * state machine, checkCallSequence, decides which call is allowed next. One scaler serves the
 * drawing and a second answers area queries, so that a query does not disturb an image in
 * progress. Window values reach the stages through a parameter set the processor owns and rewrites
 * for each band.
 */
#include "imaging/QZ_C_ImageProcessor.h"

#include "framework/Parameter.h"
#include "framework/ParameterSet.h"
#include "framework/RasterBuffer.h"
#include "halftone/QZ_C_Halftoner.h"
#include "image/QZ_C_Merger.h"
#include "imaging/ComponentFactories.h"
#include "scaling/QZ_C_ImageScaler.h"

#include <algorithm>
#include <new>

const CBA_UUID& QZ_C_ImageProcessor::classId()
{
    static const CBA_UUID id("fcd6e80a-fcb5-40c2-9709-4a2781283133");
    return id;
}

int QZ_C_ImageProcessor::CreateInstance(const CBA_UUID& id, const CBA_UUID& interfaceId, PtrOf<CBA_IBase>& out)
{
    if (id != classId())
        return 0;
    QZ_C_ImageProcessor* c = nullptr;
    try {
        c = new QZ_C_ImageProcessor();
    } catch (const std::bad_alloc&) {
        c = nullptr;
    }
    PtrOf<CBA_IBase> held(c ? static_cast<CBA_BaseComponent*>(c) : nullptr);
    held.get()->QueryInterface(interfaceId, out);
    return 1;
}

QZ_C_ImageProcessor::QZ_C_ImageProcessor()
{
    RegisterInterface(QZ_I_ImageProcessor::iid(), static_cast<QZ_I_ImageProcessor*>(this), "QZ_I_ImageProcessor");
    RegisterInterface(QZ_I_MemoryReceiver::iid(), static_cast<QZ_I_MemoryReceiver*>(this), "QZ_I_MemoryReceiver");
    // Step 0 is taken only when every part was made. State 0 refuses all other steps, so an object
    // that failed to build cannot be made to draw.
    if (construct())
        checkCallSequence(0);
}

bool QZ_C_ImageProcessor::construct()
{
    auto make = [](const CBA_UUID& id, PtrOf<IProcessing>& out) {
        PtrOf<CBA_IBase> part;
        if (createComponent(id, IProcessing::iid(), part) != 1)
            return false;
        out = interfaceCast<IProcessing>(part);
        return true;
    };
    auto query = [](auto& from, const CBA_UUID& id, auto& out) { return from && queryAs(*from, id, out) == 1; };
    // The chain stops at the first failure, and its order matters: the parts are made first,
    // because the queries below ask them for their further interfaces.
    if (!make(QZ_C_ImageScaler::classId(), m_scaler.processing) || !make(QZ_C_ImageScaler::classId(), m_scaler2.processing)
        || !make(QZ_I_ColorConverter::converterClassId(), m_converter.processing)
        || !make(QZ_C_Halftoner::classId(), m_halftoner) || !make(QZ_C_Merger::classId(), m_merger)
        || !query(m_scaler.processing, QZ_I_GeometryComputation::iid(), m_scaler.geometry)
        || !query(m_scaler2.processing, QZ_I_GeometryComputation::iid(), m_scaler2.geometry)
        || !query(m_merger, QZ_I_Merger::iid(), m_mergerControl)
        || !query(m_converter.processing, QZ_I_ColorConverter::iid(), m_converter.inks)
        || !query(m_halftoner, QZ_I_Halftoner::iid(), m_halftonerInks)
        || !query(m_scaler.processing, IParameterSet::iid(), m_scaler.parameters)
        || !query(m_scaler2.processing, IParameterSet::iid(), m_scaler2.parameters)
        || !query(m_halftoner, IParameterSet::iid(), m_halftonerParameters)
        || !query(m_converter.processing, IParameterSet::iid(), m_converter.parameters))
        return false;
    Parameter::create(m_work);
    if (!m_work)
        return false;
    RasterBuffer::create(m_drain, 12, 0, 1, 1, 0, 0, 2);
    m_ownSet = ParameterSet::create();
    if (!m_drain || !m_ownSet)
        return false;
    // State 2 marks the drain raster as neither the start nor the end of an image.
    m_drain->SetState(2);
    m_own.assign(m_ownSet);
    struct Own {
        const char* name;
        uint32_t count;
    } const own[] = { { "Buffer_Produce_Window", 4 }, { "Buffer_Src_Window", 4 }, { "Last_Produce_Window", 1 } };
    for (const Own& o : own) {
        m_work->Init(o.name, o.count, 4);
        for (uint32_t i = 0; i < o.count; ++i)
            m_work->SetInteger(i, 0);
        m_ownSet->addParameter(m_work);
    }
    return true;
}

// State 1 is idle, 2 waits for the first band and 3 is between bands. The steps are 2 for a band,
// 3 for the end, 4 for suspend, 5 for resume and 6 for the counters. Suspending in state 3 leads
// to 1 and resuming leads back to 3, so the next band does not count as a first one. A refused
// step leaves the state as it was.
int QZ_C_ImageProcessor::checkCallSequence(int step)
{
    // Next state per state and step; -1 refused.
    static constexpr int8_t next[4][7] = {
        { 1, -1, -1, -1, -1, -1, -1 },
        { -1, 2, -1, -1, -1, 3, -1 },
        { -1, -1, 3, 1, -1, -1, -1 },
        { -1, -1, 3, 1, 1, -1, 3 },
    };
    if (m_callSequence < 0 || m_callSequence > 3 || step < 0 || step > 6 || next[m_callSequence][step] < 0)
        return 0;
    m_callSequence = next[m_callSequence][step];
    return 1;
}

int32_t QZ_C_ImageProcessor::endImage() { return checkCallSequence(3) ? 1 : 3; }
int32_t QZ_C_ImageProcessor::suspend() { return checkCallSequence(4) ? 1 : 3; }

int32_t QZ_C_ImageProcessor::getCounters(int32_t& a, int32_t& b, int32_t& c, int32_t& d)
{
    if (!checkCallSequence(6))
        return 3;
    a = b = c = d = 0;
    return 1;
}

// Hands the scaler its mode, algorithm and windows. Windows are ordered top, left, bottom, right
// with inclusive ends: an image 200 wide and 100 high gives a Src_Window of 0, 0, 99, 199. All of
// them go through the shared m_work, so each must be handed over before the next Init.
int QZ_C_ImageProcessor::setUpScaler(Scaler& s, const std::string& algorithm, int32_t width, int32_t height, int32_t x0,
    int32_t y0, int32_t x1, int32_t y1)
{
    IParameterSet& target = *s.parameters;
    forwardText(target, "Scaling_mode", "Interpolation");
    forwardText(target, "Scaling_algorithm", algorithm);
    auto window = [&](const char* name, int32_t a, int32_t b, int32_t c, int32_t d) {
        m_work->Init(name, 4, 1);
        m_work->SetInteger(0, a);
        m_work->SetInteger(1, b);
        m_work->SetInteger(2, c);
        m_work->SetInteger(3, d);
        target.SetParameter(m_work);
    };
    window("Src_Window", 0, 0, height - 1, width - 1);
    window("Dest_Window", y0, x0, y1 - 1, x1 - 1);
    return 1;
}

int QZ_C_ImageProcessor::destinationArea(QZ_I_ImageElement& image, Scaler& s, Area& area)
{
    int32_t wx0 = 0, wy0 = 0, wx1 = 0, wy1 = 0;
    image.getSourceWindow(wx0, wy0, wx1, wy1);
    int32_t first = 0, last = 0, extra = 0, flag = 0;
    // The source window's end is exclusive and the scaler wants the last pixel, so a window from 0
    // to 100 is passed as 0 and 99. An empty window is passed as a single pixel, since its last
    // would otherwise lie before its first. The answer's last pixel is turned back into an
    // exclusive end.
    s.geometry->ComputeOutputRange(0, wx0, wx0 == wx1 ? wx1 : wx1 - 1, first, last, extra, flag);
    area.firstPixel = first;
    area.endPixel = last + 1;
    // Clearing the flag here means that only the answer for the lines reaches geometryFlag.
    first = last = extra = flag = 0;
    s.geometry->ComputeOutputRange(1, wy0, wy0 == wy1 ? wy1 : wy1 - 1, first, last, extra, flag);
    area.firstLine = first;
    area.endLine = last + 1;
    area.geometryFlag = flag != 0 ? 1 : 0;
    return 1;
}

int32_t QZ_C_ImageProcessor::computeImageArea(PtrOf<QZ_I_ImageElement> image, const char* algorithm,
    int32_t& firstPixel, int32_t& firstLine, int32_t& endPixel, int32_t& endLine)
{
    if (m_callSequence == 0)
        return 3;
    if (!image)
        return 4;
    int32_t width = 0, height = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    image->getImageSize(width, height);
    image->getDestinationCorners(x0, y0, x1, y1);
    // In state 1 no image is under way, so the query scaler can start afresh.
    if (m_callSequence == 1)
        m_scaler2.processing->reset();
    int status = setUpScaler(m_scaler2, algorithm ? algorithm : "", width, height, x0, y0, x1, y1);
    if (status == 1) {
        Area a;
        status = destinationArea(*image, m_scaler2, a);
        firstPixel = a.firstPixel;
        firstLine = a.firstLine;
        endPixel = a.endPixel;
        endLine = a.endLine;
        // The reported end drops by one line when it misses the corner y1, the flag is 0 and the
        // area is not empty: with y1 at 100, an end of 101 is reported as 100. The area used for
        // drawing is kept apart in m_area and does not change.
        if (y1 != endLine && a.geometryFlag == 0 && firstLine != endLine)
            --endLine;
    }
    return status;
}

int QZ_C_ImageProcessor::GetRequiredMemory(PtrOf<IParameterSet> limits)
{
    if (m_callSequence == 0)
        return 0;
    uint64_t sum = 0;
    for (IProcessing* stage : { m_scaler.processing.raw(), m_converter.processing.raw(), m_merger.raw(), m_halftoner.raw() }) {
        // The result is an unsigned count carried in an int: 3000000000 arrives as a negative
        // number, and the cast to uint32_t restores it before it is widened into the sum. Callers
        // of this method must read its answer the same way.
        PtrOf<QZ_I_MemoryReceiver> receiver;
        if (stage && queryAs(*stage, QZ_I_MemoryReceiver::iid(), receiver) == 1 && receiver)
            sum += static_cast<uint32_t>(receiver->GetRequiredMemory(limits));
    }
    // This call also sets the reader's budget, and with it the number of lines read at a time.
    sum += m_reader.getMemoryNeed(*limits);
    return static_cast<int>(static_cast<uint32_t>(std::min<uint64_t>(sum, UINT32_MAX)));
}

int32_t QZ_C_ImageProcessor::resume(PtrOf<QZ_I_ImageElement> image)
{
    if (!checkCallSequence(5))
        return 3;
    if (!image) {
        // Step 5 has already moved to state 3; step 3 goes back to idle, so that no band is
        // accepted for an image that could not be resumed.
        checkCallSequence(3);
        return 4;
    }
    // The drawing scaler is not set up again here, so the area follows from the windows it already
    // holds.
    const int status = destinationArea(*image, m_scaler, m_area);
    m_reader.setSource(image);
    if (status != 1)
        checkCallSequence(3);
    return status;
}

int32_t QZ_C_ImageProcessor::processBand(uint8_t* const* planes, uint8_t planeCount, uint8_t bitsPerPixel,
    int32_t format, int32_t bandWidth, int32_t bandLines, int32_t bytesPerLine, int32_t bandFirstPixel,
    int32_t bandFirstLine, uint8_t lastBandOfPage, int32_t clipLeft, int32_t clipTop, int32_t clipRight,
    int32_t clipBottom)
{
    // Must be read before the step below, which moves state 2 on to 3.
    const bool firstBand = m_callSequence == 2;
    if (!checkCallSequence(2))
        return 3;
    PtrOf<QZ_I_ImageElement> image = m_reader.image();
    const int64_t bandRight = static_cast<int64_t>(bandFirstPixel) + bandWidth;
    const int64_t bandBottom = static_cast<int64_t>(bandFirstLine) + bandLines;
    // An area without height still counts as one line: first and end line both 10 give an end of
    // 11.
    const int64_t areaEnd = m_area.endLine == m_area.firstLine ? int64_t { m_area.firstLine } + 1 : m_area.endLine;
    const int32_t left = std::max({ m_area.firstPixel, bandFirstPixel, clipLeft });
    const int32_t top = std::max({ m_area.firstLine, bandFirstLine, clipTop });
    const int32_t right = static_cast<int32_t>(std::min<int64_t>({ m_area.endPixel, bandRight, clipRight }));
    int32_t bottom = static_cast<int32_t>(std::min<int64_t>({ areaEnd, bandBottom, clipBottom }));
    if (bottom - top <= 0 || left >= right)
        return 8;
    int32_t sx0 = 0, sx1 = 0, sy0 = 0, sy1 = 0, last = 0;
    // Maps the output columns back to the source columns they need. Both ends are inclusive, hence
    // the -1 going in and the +1 coming out; the lines follow in the same way.
    int geometry = m_scaler.geometry->ComputeInputRange(0, left, right - 1, sx0, last);
    sx1 = last + 1;
    if (geometry == 1) {
        geometry = m_scaler.geometry->ComputeInputRange(1, top, bottom - 1, sy0, last);
        sy1 = last + 1;
    }
    int32_t wx0 = 0, wy0 = 0, wx1 = 0, wy1 = 0;
    image->getSourceWindow(wx0, wy0, wx1, wy1);
    sx0 = std::max(sx0, wx0);
    sy0 = std::max(sy0, wy0);
    sx1 = std::min(sx1, wx1);
    sy1 = std::min(sy1, wy1);
    int32_t lastProduce = 0, linesToRead = 0, endOfSource = 0;
    if (geometry == 1) {
        int32_t w = 0, h = 0, cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
        image->getImageSize(w, h);
        image->getDestinationCorners(cx0, cy0, cx1, cy1);
        const int32_t areaLast = m_area.geometryFlag == 1 ? m_area.endLine : m_area.endLine - 1;
        // The area's last line joins a window the area or the clip ends, never one the band
        // ends: it lies outside the band, and the image would end without it.
        if (h != cy1 - cy0 && bottom == areaLast && bottom < bandBottom) {
            // With an area ending at 50, flag 0, a clip ending at 49 and a band ending at 64,
            // bottom goes from 49 to 50. That reaches the area's end, so lastProduce becomes 1,
            // and the source is read to the end of its window.
            ++bottom;
            sy1 = wy1;
        }
        endOfSource = sy1 == h ? 1 : 0;
        lastProduce = bottom >= m_area.endLine ? 1 : 0;
        // No later band will follow on this page, so the stages are told that both source and
        // output end here, even if the image goes on below.
        if (lastBandOfPage && (bottom == clipBottom || bottom == bandBottom)) {
            endOfSource = 1;
            lastProduce = 1;
        }
        // Neighbouring bands can need the same source lines. If the last band read up to 40 and
        // this one needs 38 onwards, reading starts at 40. This has to come before configure,
        // which overwrites the reader's end line.
        if (!firstBand)
            sy0 = std::max(sy0, m_reader.endLine());
        m_reader.configure(firstBand ? 1 : 0, endOfSource, sx0, sy0, sx1, sy1);
        linesToRead = sy1 - sy0;
    }
    m_work->Init("Buffer_Produce_Window", 4, 4);
    m_work->SetInteger(0, top);
    m_work->SetInteger(1, left);
    m_work->SetInteger(2, bottom - 1);
    m_work->SetInteger(3, right - 1);
    m_own->SetParameter(m_work);
    m_work->Init("Last_Produce_Window", 1, 4);
    m_work->SetInteger(0, lastProduce);
    m_own->SetParameter(m_work);
    auto fail = [&](int status) {
        m_pipeline.abortStages();
        return status;
    };
    // Checked only now, after the windows are stored; a failed mapping skipped the reader setup
    // above, so nothing may be read.
    if (geometry != 1)
        return fail(geometry);
    QZ_I_Merger& merger = *m_mergerControl;
    int status = merger.setDestination(planes, planeCount, bandFirstPixel, bandFirstLine, bandLines, bandWidth,
        bytesPerLine, bitsPerPixel, static_cast<uint8_t>(format));
    // Mode 0 is opaque and modes other than 0 and 1 give 4. In format 11 the colour must be a
    // grey: 200, 200, 200 is passed as grey 200, while 200, 200, 10 gives 4. Formats other than 1
    // and 11 take white, whatever the colour.
    if (status == 1) {
        if (m_transparencyMode == 0)
            status = merger.setTransparentNone();
        else if (m_transparencyMode != 1)
            status = 4;
        else if (format == 1)
            // The merger takes a grey only as a grey: as a colour it would refuse the image.
            status = m_transparencyColour[0] == m_transparencyColour[1]
                    && m_transparencyColour[1] == m_transparencyColour[2]
                ? merger.setTransparentGrey(m_transparencyColour[0])
                : merger.setTransparentColor(m_transparencyColour[0], m_transparencyColour[1], m_transparencyColour[2]);
        else if (format == 11)
            status = m_transparencyColour[0] == m_transparencyColour[1] && m_transparencyColour[1] == m_transparencyColour[2]
                ? merger.setTransparentGrey(m_transparencyColour[0])
                : 4;
        else
            status = merger.setTransparentWhite();
    }
    if (status == 1)
        status = merger.setRopCode(m_ropCode);
    if (status != 1)
        return fail(status);
    int64_t linesToProduce = static_cast<int64_t>(bottom) - top;
    const PtrOf<CBA_IBase> parameters(static_cast<IParameterSet*>(m_ownSet));
    bool leave = false;
    // Pending output is drained before new lines are read, so stages are not fed while they still
    // hold results. With nothing pending and nothing left to read the loop leaves, even if fewer
    // lines came out than expected; waiting for them would never end.
    do {
        PtrOf<IRasterBuffer> out;
        if (!m_pipeline.noPendingStage()) {
            status = m_pipeline.drainPending(m_drain, out, parameters);
        } else if (linesToRead <= 0) {
            leave = true;
            status = 1;
        } else {
            PtrOf<IRasterBuffer> band = m_reader.readNextBand();
            if (!band)
                return fail(0);
            linesToRead -= band->GetLines();
            status = m_pipeline.runBand(band, out, parameters);
        }
        // A run may give no raster at all, so lines are counted only when there is one.
        if (out)
            linesToProduce -= out->GetLines();
        if (status != 1)
            return fail(status);
    } while ((linesToProduce > 0 || linesToRead > 0) && !leave);
    // Tested first, because a finished image answers 6 even on the last band of the page.
    if (lastProduce == 1)
        return 6;
    if (lastBandOfPage)
        return 7;
    // The source window is used up but the image's own last line was not reached, as with a window
    // ending at 80 of 100, so the answer is to continue.
    if (sy1 == wy1 && endOfSource == 0)
        return 7;
    return 1;
}
