#pragma once
// The halftoning stage: 8-bit bands become 1-bit bands (halftoning) and 1-bit bands are thinned
// (ink reduction), each path with its own halftoner chosen by method name and its own page state.
#include "component/I_QZ_Compressor.h"
#include "framework/CBA_BaseComponent.h"
#include "framework/IParameterSet.h"
#include "rasterfile/QZ_C_RasterFile.h"

#include <memory>

class HalftonerBase;
class ParameterSet;
class QZ_I_HalftoneConfigHandler;

class QZ_I_Halftoner : public CBA_IBase {
public:
    static const CBA_UUID& iid();
    virtual const char* getVersion() = 0;
    // 1, or 0 for null tables (stored; the counts stay).
    virtual int setInkingFunctions(const uint16_t* const* tables, uint8_t inkCount, uint16_t sampleCount) = 0;
    virtual int setDitheringMatrices(const uint8_t* const* matrices, uint8_t inkCount, uint16_t height,
        uint16_t width) = 0;

protected:
    ~QZ_I_Halftoner() = default;
};

class QZ_C_Halftoner : public CBA_BaseComponent,
                       public IProcessing,
                       public IParameterSet,
                       public QZ_I_Halftoner,
                       public QZ_I_MemoryReceiver {
public:
    static const CBA_UUID& classId();
    // Class factory: 0 for another class id, else 1 with the query result in out.
    static int CreateInstance(const CBA_UUID& classId, const CBA_UUID& interfaceId, PtrOf<CBA_IBase>& out);

    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }

    uint32_t process(PtrOf<IRasterBuffer> input, PtrOf<IRasterBuffer>& output, PtrOf<CBA_IBase> context) override;
    void reset() override;

    uint32_t GetParameterCount(int mask) override;
    int SetParameter(PtrOf<IParameter> p) override;
    int GetParameter(const char* name, PtrOf<IParameter> p) override;
    int GetParameters(PtrOf<IParameter>* a, int mask) override;

    const char* getVersion() override { return "1.0.17_RC2"; }
    int setInkingFunctions(const uint16_t* const* tables, uint8_t inkCount, uint16_t sampleCount) override;
    int setDitheringMatrices(const uint8_t* const* matrices, uint8_t inkCount, uint16_t height, uint16_t width) override;

    int GetRequiredMemory(PtrOf<IParameterSet> limits) override;

    int halftoningState() const { return m_paths[1].state; }
    int inkReductionState() const { return m_paths[0].state; }

private:
    // Data read from the configuration, owned until the next load or reset.
    struct HalftoneResources {
        std::unique_ptr<QZ_I_HalftoneConfigHandler> handler;
    };
    struct Path {
        int state { 0 };
        // Matrices a masking halftoner refers to; held by its path, so that loading the other
        // path's data cannot free them. Declared first: the halftoner goes before its data.
        std::unique_ptr<HalftoneResources> resources;
        std::unique_ptr<HalftonerBase> halftoner;
    };

    QZ_C_Halftoner();
    ~QZ_C_Halftoner() override;

    int runPath(int mode, IRasterBuffer& band, IRasterBuffer& output);
    int loadHalftoneData(const std::string& method, int inkCount);
    void dropResources();
    std::string text(const char* name);

    PtrOf<IParameterSet> m_parameters;
    ParameterSet* m_set { nullptr };
    uint8_t m_maxInks { 7 };
    int32_t m_maxPixelsPerLine { 0 };
    int32_t m_memoryNeed { 0 };
    const uint16_t* const* m_inkingTables { nullptr };
    uint8_t m_inkingInkCount { 0 };
    uint16_t m_inkingSampleCount { 256 };
    const uint8_t* const* m_matrices { nullptr };
    uint8_t m_matrixInkCount { 0 };
    uint16_t m_matrixHeight { 256 }, m_matrixWidth { 256 };
    PtrOf<IRasterBuffer> m_output;
    // Index 0 ink reduction, 1 halftoning (the path's initialise mode).
    Path m_paths[2];
    std::unique_ptr<HalftoneResources> m_resources;
    bool m_inkingFromResources { false }, m_matricesFromResources { false };
};
