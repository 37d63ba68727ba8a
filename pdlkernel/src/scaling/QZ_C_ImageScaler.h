/*
 * Declares the scaling component together with two of the interfaces it offers. Callers get it
 * through CreateInstance and a queried interface; parameter calls go straight to the held set,
 * while band and geometry calls go through the process context. The component owns the context and
 * the state that context works on.
 */
#pragma once
// The scaling stage of the image pipeline: its parameters become a configuration of the process
// context, which drives one scaler band by band.
#include "component/I_QZ_Compressor.h"
#include "framework/CBA_BaseComponent.h"
#include "framework/IParameterSet.h"
#include "rasterfile/QZ_C_RasterFile.h"
#include "scaling/ScalerProcContext.h"

#include <memory>

class ParameterSet;

class QZ_I_ImageScaler : public CBA_IBase {
public:
    static const CBA_UUID& iid();
    virtual const char* GetVersion() = 0;

protected:
    // Protected and not virtual: an object cannot be deleted through this interface, only through
    // its own release path.
    ~QZ_I_ImageScaler() = default;
};

class QZ_I_GeometryComputation : public CBA_IBase {
public:
    static const CBA_UUID& iid();
    virtual int ComputeOutputRange(int32_t axis, int32_t first, int32_t last, int32_t& outFirst, int32_t& outLast,
        int32_t& firstExact, int32_t& lastExact) = 0;
    virtual int ComputeInputRange(int32_t axis, int32_t first, int32_t last, int32_t& outFirst, int32_t& outLast) = 0;
    virtual int GetReferencePoint(int32_t& outLine, int32_t& outPixel, const void* passed) = 0;

protected:
    ~QZ_I_GeometryComputation() = default;
};

class QZ_C_ImageScaler : public CBA_BaseComponent,
                         public IProcessing,
                         public IParameterSet,
                         public QZ_I_ImageScaler,
                         public QZ_I_MemoryReceiver,
                         public QZ_I_GeometryComputation {
public:
    static const CBA_UUID& classId();
    static int CreateInstance(const CBA_UUID& classId, const CBA_UUID& interfaceId, PtrOf<CBA_IBase>& out);

    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }

    uint32_t process(PtrOf<IRasterBuffer> input, PtrOf<IRasterBuffer>& output, PtrOf<CBA_IBase> callParameters) override;
    void reset() override;

    // These four only forward. A changed parameter has no effect until configure next reads the
    // set.
    uint32_t GetParameterCount(int mask) override { return m_parameters->GetParameterCount(mask); }
    int SetParameter(PtrOf<IParameter> p) override { return m_parameters->SetParameter(p); }
    int GetParameter(const char* name, PtrOf<IParameter> p) override { return m_parameters->GetParameter(name, p); }
    int GetParameters(PtrOf<IParameter>* a, int mask) override { return m_parameters->GetParameters(a, mask); }

    const char* GetVersion() override { return "1.1.6_RC2"; }
    // The memory-limit operation of the context: the working memory for the limits (state 0 only).
    int GetRequiredMemory(PtrOf<IParameterSet> limits) override { return m_context->setMemoryLimits(limits); }

    int ComputeOutputRange(int32_t axis, int32_t first, int32_t last, int32_t& outFirst, int32_t& outLast,
        int32_t& firstExact, int32_t& lastExact) override;
    int ComputeInputRange(int32_t axis, int32_t first, int32_t last, int32_t& outFirst, int32_t& outLast) override;
    int GetReferencePoint(int32_t& outLine, int32_t& outPixel, const void* passed) override;

    int32_t state() const { return m_state->value; }

private:
    QZ_C_ImageScaler();
    ~QZ_C_ImageScaler() override = default;

    void defineParameters();
    int configure();
    int processBand(PtrOf<IRasterBuffer> input, PtrOf<IRasterBuffer>& output, PtrOf<CBA_IBase>& callParameters);

    PtrOf<IParameterSet> m_parameters;
    // The same set as m_parameters, kept as its concrete type because defineParameters calls
    // addParameter on it.
    ParameterSet* m_set { nullptr };
    ImageWindow m_sourceWindow, m_destinationWindow;
    // Stay at −1 until a configuration in extrapolation mode reads them.
    float m_verticalFactor { -1.0f }, m_horizontalFactor { -1.0f };
    int32_t m_destinationStart[2] { 0, 0 };
    int32_t m_passThrough { 0 };
    ImageWindow m_produceWindow;
    // Set to −1 by processBand when the call gives no produce window.
    int32_t m_lastProduceWindow { 0 };
    // 1 for extrapolation, 0 for interpolation.
    int32_t m_mode { 1 };
    // 0 for area mapping, 1 for subsampling, 2 for the black pixel methods.
    int32_t m_algorithmKind { 0 };
    // Declared before the context so that it is destroyed after it.
    std::unique_ptr<ProcessState> m_state;
    std::unique_ptr<ScalerProcContext> m_context;
};
