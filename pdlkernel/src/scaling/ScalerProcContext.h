/*
 * Ties one scaler to the windows, factors, memory limits and buffers of a scaling job and keeps
 * them from one band to the next. The modes, windows and factors enter through configure, and
 * processBand then takes one input band at a time and hands the output band back through its
 * reference argument. The call-order state is not owned here but shared by reference with whoever
 * built the context.
 */
#pragma once
// The band step behind the scaling component: converts between source, scaler and destination
// coordinates, decides which output lines the current input completes, prepares the output band,
// lets the scaler fill it, and keeps its own copy of an input that has more output pending.
#include "framework/IParameterSet.h"
#include "framework/IRasterBuffer.h"
#include "image/ImageWindow.h"
#include "scaling/ScalerInterface.h"

#include <memory>

// Call-order state shared by the component and its context: 0 unconfigured, 1 configured,
// 2 processing, 3 input retained.
struct ProcessState {
    int32_t value { 0 };
    // Stores the value without checking the step from the old one, so callers have to keep the
    // order themselves.
    void set(int32_t v) { value = v; }
    // Both ends count: inRange(1, 3) holds for states 1, 2 and 3 and fails for 0.
    bool inRange(int32_t low, int32_t high) const { return low <= value && value <= high; }
};

class ScalerProcContext {
public:
    explicit ScalerProcContext(ProcessState& state) : m_state(state) { }
    virtual ~ScalerProcContext() = default;
    virtual int setMemoryLimits(PtrOf<IParameterSet> limits);
    virtual int computeOutputRange(int32_t axis, int32_t first, int32_t last, int32_t& outFirst, int32_t& outLast,
        int32_t& firstExact, int32_t& lastExact);
    virtual int computeInputRange(int32_t axis, int32_t first, int32_t last, int32_t& outFirst, int32_t& outLast);
    virtual int referencePoint(int32_t& outLine, int32_t& outPixel, const void* passed);

    int configure(int32_t mode, int32_t algorithmKind, const ImageWindow& source, const ImageWindow& destination,
        float verticalFactor, float horizontalFactor, const int32_t destinationStart[2]);
    // Returns 0 while there is no scaler as well as for a scale other than 1:1, so 0 alone does
    // not tell the two apart.
    int isUnitScale() { return m_scaler ? m_scaler->isUnitScale() : 0; }
    int processBand(PtrOf<IRasterBuffer> input, PtrOf<IRasterBuffer>& output, const ImageWindow& produceWindow,
        int32_t lastProduceWindow);

    int32_t sourceToScaler(int32_t index, int32_t axis) const;
    int32_t scalerToSource(int32_t index, int32_t axis) const;
    int32_t destinationToScaler(int32_t index, int32_t axis) const;
    int32_t scalerToDestination(int32_t index, int32_t axis) const;

private:
    ImageWindow toScaler(const ImageWindow& w, bool source) const;
    static ImageWindow bufferWindow(IRasterBuffer& buffer);
    bool limitWindow(ImageWindow& out);
    ImageWindow producibleWindow(const ImageWindow& input, bool inputIsLast);
    void prepareOutputBuffer(const ImageWindow& window);
    void retainInput();

    PtrOf<IRasterBuffer> m_output;
    int32_t m_outputPlanes { 0 }, m_outputBitsPerPixel { 0 }, m_outputLayout { 0 }, m_outputContentKind { 0 };
    PtrOf<IRasterBuffer> m_retained;
    int32_t m_mode { 1 };
    int32_t m_algorithmKind { 0 };
    ImageWindow m_sourceWindow, m_destinationWindow;
    float m_verticalFactor { -1.0f }, m_horizontalFactor { -1.0f };
    int32_t m_destinationStart[2] { 0, 0 };
    int32_t m_scalerKind { 0 };
    int32_t m_maxLines { -1 }, m_maxPixelsPerLine { -1 }, m_maxInks { -1 };
    int32_t m_limitsReceived { 0 };
    ImageWindow m_produceWindow, m_producibleWindow, m_limitWindow;
    int32_t m_lastProducedLine { -1 };
    int32_t m_firstBand { 1 };
    int32_t m_containsFinalLine { 0 };
    PtrOf<IRasterBuffer> m_currentInput;
    int32_t m_finalLine { -10 };
    std::unique_ptr<ScalerInterface> m_scaler;
    // Being a reference, it needs a ProcessState that outlives this context.
    ProcessState& m_state;
    // Declared after m_scaler and therefore destroyed before it, so a scaler must not need the
    // factory in its destructor.
    std::unique_ptr<ScalerFactoryCPUSpecific> m_factory { std::make_unique<ScalerFactoryCPUSpecific>() };
};
