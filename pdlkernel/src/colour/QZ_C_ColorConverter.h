/*
 * Converts an image band by band: process() takes one band and hands back the converted one, while
 * the object keeps its set-up, the raster kinds and the ink data between bands until reset().
 * Clients see several interfaces on one object: parameter calls are forwarded to a held parameter
 * set, and ink generation calls to one InkGenerator. Parameters have to be set before the first
 * band with pixels, because that band runs the set-up.
 */
#pragma once
// The colour-conversion component: one input band in, the band in the colour representation
// named by "outputType" out, either through the direct conversions (ink generation included)
// or through a colour-management module and two ICC profiles.
#include "colour/InkConfiguration.h"
#include "colour/InkGenerator.h"
#include "colour/QZ_I_ColorConverter.h"
#include "component/I_QZ_Compressor.h"
#include "framework/CBA_BaseComponent.h"
#include "framework/IParameterSet.h"
#include "rasterfile/QZ_C_RasterFile.h"

#include <memory>

class ParameterSet;
class I_QZ_CMM;


// Conversion kinds of rasters.
enum ConversionKind : int {
    KindBilevel = 0,
    KindGrey = 1,
    KindGreyMinIsBlack = 2,
    KindCmy3 = 3,
    KindCmy24 = 4,
    KindCmyk4 = 5,
    KindCmyk32 = 6,
    KindRgb3 = 7,
    KindRgb24 = 8,
};

// The constructor and destructor are private, so client code gets an instance through
// CreateInstance and holds it by reference.
class QZ_C_ColorConverter : public CBA_BaseComponent,
                            public IProcessing,
                            public IParameterSet,
                            public QZ_I_ColorConverter,
                            public QZ_I_MemoryReceiver {
public:
    static const CBA_UUID& classId();
    static int CreateInstance(const CBA_UUID& classId, const CBA_UUID& interfaceId, PtrOf<CBA_IBase>& out);

    CBA_FORWARD_IBASE(CBA_BaseComponent)
    // Resets first when the last band ended an image.
    void FinalRelease() override;

    // Answers 1 or 0. `output` may come in empty or with a prepared raster and may leave holding
    // another one, even `input` itself when the band already has the wanted form, so callers must
    // read the pointer again after the call.
    uint32_t process(PtrOf<IRasterBuffer> input, PtrOf<IRasterBuffer>& output, PtrOf<CBA_IBase> auxiliary) override;
    // The next band with pixels runs the set-up again, even if the last set-up failed.
    void reset() override;

    // The four parameter calls use m_parameters unchecked, so it has to be set from construction
    // on.
    uint32_t GetParameterCount(int mask) override { return m_parameters->GetParameterCount(mask); }
    int SetParameter(PtrOf<IParameter> p) override { return m_parameters->SetParameter(p); }
    int GetParameter(const char* name, PtrOf<IParameter> p) override { return m_parameters->GetParameter(name, p); }
    int GetParameters(PtrOf<IParameter>* a, int mask) override { return m_parameters->GetParameters(a, mask); }

    const char* getVersion() override { return "1.2.15_RC2"; }
    void generateInks(uint8_t c, uint8_t m, uint8_t y, uint8_t* cOut, uint8_t* mOut, uint8_t* yOut,
        uint8_t* kOut) override
    {
        // The four outputs are dereferenced here, so none may be null.
        m_inks.generateInks(c, m, y, *cOut, *mOut, *yOut, *kOut);
    }
    // The array `f` is kept by address, as getInkingFunctions hands the same pointer back; it must
    // outlive its use here.
    int setInkingFunctions(uint16_t** f, uint8_t n, uint16_t s) override { return m_inks.setInkingFunctions(f, n, s); }
    int setBlackInkUsage(uint8_t* t, uint8_t rate) override { return m_inks.setBlackInkUsage(t, rate); }
    uint8_t computeCorrectedInkingFunctions(const uint16_t* inc0, uint16_t* out0, const uint16_t* inc1, uint16_t* out1,
        const uint16_t* inc2, uint16_t* out2, const uint16_t* inc3, uint16_t* out3, uint16_t limitA,
        uint16_t limitB) override
    {
        return m_inks.computeCorrectedInkingFunctions(inc0, out0, inc1, out1, inc2, out2, inc3, out3, limitA, limitB);
    }
    const uint8_t* getInkRatios() override { return m_inks.inkRatios(); }
    uint16_t** getInkingFunctions() override { return m_inks.inkingFunctions(); }
    uint16_t* const* getCorrectedInkingFunctions() override { return m_inks.correctedInkingFunctions(); }
    uint8_t* getBlackInkUsageTable() override { return m_inks.blackInkUsageTable(); }
    uint8_t getUnderColorRemovalRate() override { return m_inks.underColorRemovalRate(); }
    int setSecondaryInkingFunctions(uint16_t** f, uint8_t n, uint16_t s) override
    {
        return m_inks.setSecondaryInkingFunctions(f, n, s);
    }
    int computeInkTables(const uint16_t* counts0, uint16_t* table0, const uint16_t* counts1, uint16_t* table1,
        const uint16_t* counts2, uint16_t* table2, const uint16_t* counts3, uint16_t* table3, uint16_t cellWidth,
        uint16_t cellHeight) override;
    int setInkTables(uint16_t* const* tables, uint8_t count, uint16_t entries) override;
    int setPixelTranslation(const uint8_t* table, uint8_t last) override
    {
        // The table is borrowed, not copied, and must stay valid while it may still be read.
        m_translation = table, m_translationLast = last;
        return 1;
    }
    const uint8_t* inkLevels() override { return m_inkLevels; }
    uint16_t* const* inkTables() const { return m_inkTables; }
    const uint8_t* pixelTranslation() const { return m_translation; }

    // N x (L x P + 512) + 13,696 bytes for "MaxNumberOfLines", "MaxNumberOfPixelsPerLine" and
    // "MaxNumberOfInks", an unsigned 32-bit figure carried in the int (as the callers read it);
    // a figure past 32 bits saturates at 0xFFFFFFFF. 0 when one is missing.
    int GetRequiredMemory(PtrOf<IParameterSet> limits) override;

    // This is the generator behind the interface's ink calls, so a change made here shows there
    // too.
    InkGenerator& inkGenerator() { return m_inks; }

private:
    QZ_C_ColorConverter();
    // Defined out of line because m_cmm points to a class that is only declared here: deleting it
    // needs the full type.
    ~QZ_C_ColorConverter() override;

    void defineParameters();
    std::string text(const char* name);
    int32_t integer(const char* name);
    int prepareRasters(IRasterBuffer& input, PtrOf<IRasterBuffer>& output);
    int setUp();
    int moduleRoute(PtrOf<IRasterBuffer>& input, PtrOf<IRasterBuffer>& output, int components, int bits,
        int bytesPerLine);
    int directRoute(PtrOf<IRasterBuffer>& input, PtrOf<IRasterBuffer>& output, int components, int bits,
        int bytesPerLine);

    uint16_t* m_inkTables[4] {};
    const uint8_t* m_translation { nullptr };
    uint8_t m_translationLast { 0 };
    uint8_t m_inkLevels[4] { 255, 255, 255, 255 };
    int32_t m_lastBandFlags { 0 };
    // A refused set-up counts as done too: its band answers 0, and the next band goes on without
    // repeating it, until reset().
    int32_t m_setUpDone { 0 };
    // Starts at 0, which is also KindBilevel, so 0 does not tell that no band has come yet.
    int32_t m_inputKind { 0 };
    int32_t m_outputKind { 0 };
    int32_t m_useCmm { 0 };
    PtrOf<IRasterBuffer> m_workA, m_workB;
    PtrOf<IParameterSet> m_parameters;
    ParameterSet* m_set { nullptr };
    InkGenerator m_inks;
    InkConfiguration m_configuration;
    std::unique_ptr<I_QZ_CMM> m_cmm;
};

// The kind of a raster from its colour mode, components and bits; -1 when it has none.
int conversionKind(IRasterBuffer& raster);
