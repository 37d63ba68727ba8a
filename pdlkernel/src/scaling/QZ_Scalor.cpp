/*
 * Chooses one scaling algorithm for a block and passes the block's settings and runs on to it.
 * selectAlgorithm comes first, because raster blocks, flag and colours are stored only in the
 * algorithm and are lost when it is replaced; the dither matrices and the strip width are kept
 * here as well. Then the buffers are set, the windows computed and forwardParameters does the run.
 * Without an algorithm the setters store nothing in one and the window queries give a default
 * window.
 */
#include "scaling/QZ_Scalor.h"

#include "scaling/AreaMapping.h"
#include "scaling/BlackPixelConservation.h"
#include "scaling/ScalingAlgorithms.h"
#include "scaling/SubsamplingDuplication.h"
#include "scaling/Sw1bScalor.h"
#include "scaling/Sw8bScalor.h"

#include <exception>

namespace {

// The algorithm code wanted for a pixel type and method; -1 keeps the held one. `fresh` asks
// for a new object even when the code is the held one.
int32_t wantedAlgorithm(int pixelType, float vertical, float horizontal, int method, uint8_t mergeMode,
    const void* workMemory, bool& fresh)
{
    fresh = false;
    switch (pixelType) {
    case 0:
    case 1:
    case 5:
        // These pixel types use Sw8b whatever the method; the method matters only for types 2, 3,
        // 4 and 6.
        return QZ_Scalor::Sw8b;
    case 2:
    case 3:
    case 4:
    case 6:
        break;
    default:
        return -1;
    }
    switch (method) {
    case 1:
        return QZ_Scalor::SubsampDup;
    case 2:
        // Merge modes 4 and 5 fall back to plain subsampling even when method 2 is asked for.
        return (mergeMode == 4 || mergeMode == 5) ? QZ_Scalor::SubsampDup : QZ_Scalor::BlackPixel;
    case 3:
        return QZ_Scalor::Hw1b;
    case 5:
        // A NaN factor counts as different from 1.0.
        return (mergeMode == 1 && workMemory != nullptr && !(vertical == 1.0f) && !(horizontal == 1.0f))
            ? QZ_Scalor::AreaMap
            : QZ_Scalor::SubsampDup;
    default:
        // A method not listed above gets a new object at every call, so nothing stored in the
        // previous one carries over.
        fresh = true;
        return QZ_Scalor::SubsampDup;
    }
}

// The algorithms this build has; the others leave the selector without an algorithm, so that
// its runs draw nothing.
std::unique_ptr<ScalingAlgorithms> createAlgorithm(int32_t code)
{
    switch (code) {
    case QZ_Scalor::SubsampDup:
        return std::make_unique<SubsamplingDuplication>();
    case QZ_Scalor::BlackPixel:
        return std::make_unique<BlackPixelConservation>();
    case QZ_Scalor::Hw1b:
        return std::make_unique<Hw1bScalor>();
    case QZ_Scalor::Sw8b:
        return std::make_unique<Sw8bScalor>();
    case QZ_Scalor::AreaMap:
        return std::make_unique<AreaMapping>();
    default:
        return nullptr;
    }
}

} // namespace

QZ_Scalor::QZ_Scalor() = default;

QZ_Scalor::~QZ_Scalor() = default;

void QZ_Scalor::releaseResources()
{
    if (m_algorithm)
        m_algorithm->releaseResources();
}

void QZ_Scalor::setDitherMatrices(const DitherMatrixSet& matrices)
{
    // The algorithm receives a pointer to this copy, not to the caller's set. The member is
    // declared before m_algorithm and so outlives it.
    m_ditherMatrices = matrices;
    if ((m_algorithmCode == Sw8b || m_algorithmCode == AreaMap) && m_algorithm)
        m_algorithm->setDitherMatrices(&m_ditherMatrices);
}

void QZ_Scalor::selectAlgorithm(int pixelType, float verticalFactor, float horizontalFactor, int method, int areaMode,
    uint8_t mergeMode, uint8_t ropCode, int inkReductionMode, SpanMask* spanMask, void* workMemory)
{
    bool fresh = false;
    const int32_t wanted
        = wantedAlgorithm(pixelType, verticalFactor, horizontalFactor, method, mergeMode, workMemory, fresh);
    // An unchanged code keeps the object and what was stored in it. A code of −1 does the same,
    // and the held algorithm still takes the new settings below.
    if (wanted >= 0 && (wanted != m_algorithmCode || fresh)) {
        m_algorithmCode = wanted;
        // The old algorithm is destroyed before the new one is built, so the two never exist side
        // by side.
        m_algorithm.reset();
        m_algorithm = createAlgorithm(wanted);
        if (m_algorithm && wanted == Sw8b)
            m_algorithm->setDitherMatrices(&m_ditherMatrices);
        if (m_algorithm && wanted == AreaMap) {
            // An area mode of 2 is kept and any other value becomes 3. Mode and work memory are
            // set before prepareMapping runs.
            m_algorithm->setMappingMode(areaMode == 2 ? 2 : 3);
            m_algorithm->setWorkMemory(workMemory);
            m_algorithm->prepareMapping();
        }
        // A width given earlier is passed to the new object; 0 means none has been set.
        if (m_maxStripWidth > 0)
            if (auto* bilevel = dynamic_cast<Sw1bScalor*>(m_algorithm.get()))
                bilevel->setMaxLineWidth(m_maxStripWidth);
    }
    if (!m_algorithm)
        return;
    // Applied on every call, also to a kept algorithm, since factors, merge mode and mask may
    // change from block to block.
    m_algorithm->blitter.mergeMode = mergeMode;
    m_algorithm->blitter.ropCode = ropCode;
    m_algorithm->setScaleFactors(verticalFactor, horizontalFactor);
    m_algorithm->setInkReductionMode(inkReductionMode);
    m_algorithm->setSpanMask(spanMask);
}

void QZ_Scalor::setMaxStripWidth(int32_t pixels)
{
    m_maxStripWidth = pixels;
    // dynamic_cast gives null for an empty pointer as well as for another kind of algorithm, so no
    // separate test is needed.
    if (auto* bilevel = dynamic_cast<Sw1bScalor*>(m_algorithm.get()))
        bilevel->setMaxLineWidth(pixels);
}

void QZ_Scalor::setScaleFactors(float verticalFactor, float horizontalFactor)
{
    if (m_algorithm)
        m_algorithm->setScaleFactors(verticalFactor, horizontalFactor);
}

void QZ_Scalor::setInputBuffer(RasterBlock* block)
{
    if (m_algorithm)
        m_algorithm->inputRaster = block;
}

void QZ_Scalor::setOutputBuffer(RasterBlock* block)
{
    if (m_algorithm)
        m_algorithm->outputRaster = block;
}

void QZ_Scalor::setFlag(uint8_t flag)
{
    if (m_algorithm)
        m_algorithm->maskFlag = flag;
}

void QZ_Scalor::setRurorColour(const uint8_t* colour)
{
    if (m_algorithm)
        for (int i = 0; i < 3; ++i)
            m_algorithm->rurorColour[i] = colour[i];
}

void QZ_Scalor::setRurorGrey(const uint8_t* grey)
{
    if (m_algorithm)
        m_algorithm->rurorGrey = *grey;
}

void QZ_Scalor::computeTargetWindow(ScaleWindow& out)
{
    // The target window needs only the input raster, so it can be asked for before an output
    // buffer is set.
    if (!m_algorithm || m_algorithm->inputRaster == nullptr) {
        out = ScaleWindow {};
        return;
    }
    m_algorithm->computeTargetWindow();
    out = m_algorithm->targetWindow;
}

void QZ_Scalor::computeOutputBox(int32_t box[4])
{
    ScaleWindow w;
    computeTargetWindow(w);
    box[0] = w.firstLine;
    box[1] = w.firstPixel;
    box[2] = w.endLine;
    box[3] = w.endPixel;
}

void QZ_Scalor::prepareWindows(ScaleWindow& out)
{
    // Needs both rasters, unlike computeTargetWindow. The source window is returned; the target
    // and clipped windows are read through the two getters below.
    if (!m_algorithm || m_algorithm->inputRaster == nullptr || m_algorithm->outputRaster == nullptr) {
        out = ScaleWindow {};
        return;
    }
    m_algorithm->prepareWindows();
    out = m_algorithm->sourceWindow;
}

void QZ_Scalor::getTargetWindow(ScaleWindow& out) const
{
    out = m_algorithm ? m_algorithm->targetWindow : ScaleWindow {};
}

void QZ_Scalor::getClippedTargetWindow(ScaleWindow& out) const
{
    // Returns what the algorithm holds at the moment and computes nothing, so the windows must
    // have been prepared for the current block.
    out = m_algorithm ? m_algorithm->clippedTargetWindow : ScaleWindow {};
}

void QZ_Scalor::forwardParameters(void*)
{
    // A run that refuses its blocks throws its text to the caller and stops there; the lines
    // already written stay.
    if (m_algorithm)
        m_algorithm->scale();
}
