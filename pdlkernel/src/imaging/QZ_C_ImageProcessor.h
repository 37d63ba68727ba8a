#pragma once
// Draws one image element into the bands of a frame: chooses the stages the pixels pass through
// (scaling, colour conversion, halftoning, merging), then reads, band after band, just the source
// lines the band needs and pushes them through the pipeline.
#include "colour/QZ_I_ColorConverter.h"
#include "component/I_QZ_Compressor.h"
#include "framework/CBA_BaseComponent.h"
#include "halftone/QZ_C_Halftoner.h"
#include "image/QZ_C_Merger.h"
#include "imaging/ImagingInterfaces.h"
#include "imaging/ProcessingPipeline.h"
#include "scaling/QZ_C_ImageScaler.h"

#include <string>

class ParameterSet;

// A raster format: colour mode, components, bits per component.
struct RasterFormat {
    int32_t mode { 0 }, components { 0 }, bits { 0 };
    bool operator==(const RasterFormat&) const = default;
};

// One row of the recipe table: which conversions an image needs from its source format to the
// output format.
struct ProcessingRecipe {
    const char* source;
    const char* output;
    int cmm; // 0 any, 1 off, 2 on
    bool conversion;
    const char* firstIntermediate;
    const char* secondIntermediate;
    float areaRatio;
};

// The 32 recipes, tried in order.
const ProcessingRecipe* recipeTable();
constexpr int RecipeCount = 32;
// The triple of a format name; all zero for an unknown name.
RasterFormat formatNamed(const char* name);

class QZ_C_ImageProcessor : public CBA_BaseComponent, public QZ_I_ImageProcessor, public QZ_I_MemoryReceiver {
public:
    static const CBA_UUID& classId();
    static int CreateInstance(const CBA_UUID& classId, const CBA_UUID& interfaceId, PtrOf<CBA_IBase>& out);

    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }

    int32_t endImage() override;
    int32_t computeImageArea(PtrOf<QZ_I_ImageElement> image, const char* algorithm, int32_t& firstPixel,
        int32_t& firstLine, int32_t& endPixel, int32_t& endLine) override;
    int32_t getCounters(int32_t& a, int32_t& b, int32_t& c, int32_t& d) override;
    const char* getVersion() override { return "1.1.8_RC2"; }
    int32_t initialize(PtrOf<QZ_I_ImageElement> image, PtrOf<IParameterSet> parameters) override;
    int32_t processBand(uint8_t* const* planes, uint8_t planeCount, uint8_t bitsPerPixel, int32_t format,
        int32_t bandWidth, int32_t bandLines, int32_t bytesPerLine, int32_t bandFirstPixel, int32_t bandFirstLine,
        uint8_t lastBandOfPage, int32_t clipLeft, int32_t clipTop, int32_t clipRight, int32_t clipBottom) override;
    int32_t resume(PtrOf<QZ_I_ImageElement> image) override;
    int32_t suspend() override;

    int GetRequiredMemory(PtrOf<IParameterSet> limits) override;

    // Inspection for tests and the rasterizer's set-up.
    int32_t callSequence() const { return m_callSequence; }
    const ProcessingPipeline& pipeline() const { return m_pipeline; }
    int recipeRow() const { return m_recipeRow; }
    // The kind of a pipeline stage: 'S' scaler, 'C' colour converter, 'D' second colour converter,
    // 'H' halftoner, 'M' merger, '?' another.
    char stageKind(const IProcessing* stage) const
    {
        return stage == m_scaler.processing.raw() ? 'S'
            : stage == m_converter.processing.raw() ? 'C'
            : stage == m_converter2.processing.raw() ? 'D'
            : stage == m_halftoner.raw()            ? 'H'
            : stage == m_merger.raw()               ? 'M'
                                                    : '?';
    }

private:
    struct Scaler {
        PtrOf<IProcessing> processing;
        PtrOf<QZ_I_GeometryComputation> geometry;
        PtrOf<IParameterSet> parameters;
    };
    struct Converter {
        PtrOf<IProcessing> processing;
        PtrOf<QZ_I_ColorConverter> inks;
        PtrOf<IParameterSet> parameters;
    };
    struct Area {
        int32_t firstPixel { 0 }, firstLine { 0 }, endPixel { 0 }, endLine { 0 };
        int32_t geometryFlag { 0 };
    };

    QZ_C_ImageProcessor();
    ~QZ_C_ImageProcessor() override = default;

    bool construct();
    int checkCallSequence(int step);
    int setUpScaler(Scaler& s, const std::string& algorithm, int32_t width, int32_t height, int32_t x0, int32_t y0,
        int32_t x1, int32_t y1);
    int destinationArea(QZ_I_ImageElement& image, Scaler& s, Area& area);

    // Set-up of one image (the recipe, the stages and their parameters).
    int setUpImage(PtrOf<QZ_I_ImageElement>& image, IParameterSet& caller);
    int probeScaler(const RasterFormat& format, RasterFormat& answer);
    int setUpConverter(Converter& c, const RasterFormat& from, const RasterFormat& to, const char* toName,
        IParameterSet& caller);
    int setUpSecondConverter(IParameterSet& caller);
    int setConverterInks(Converter& c, IParameterSet& caller);
    int setUpHalftoner(IParameterSet& caller);
    int forwardText(IParameterSet& target, const char* name, const std::string& value);
    int forwardInteger(IParameterSet& target, const char* name, int32_t value);
    int copyParameter(IParameterSet& from, IParameterSet& to, const char* name);

    Scaler m_scaler, m_scaler2;
    Converter m_converter, m_converter2;
    PtrOf<IProcessing> m_halftoner;
    PtrOf<QZ_I_Halftoner> m_halftonerInks;
    PtrOf<IParameterSet> m_halftonerParameters;
    PtrOf<IProcessing> m_merger;
    PtrOf<QZ_I_Merger> m_mergerControl;
    PtrOf<IParameter> m_work;
    PtrOf<IParameterSet> m_own;
    ParameterSet* m_ownSet { nullptr };
    PtrOf<IRasterBuffer> m_drain;
    uint8_t m_ropCode { 8 };
    int32_t m_transparencyMode { 0 };
    uint8_t m_transparencyColour[3] {};
    uint8_t m_enhanceGrey { 0 };
    Area m_area;
    int32_t m_callSequence { 0 };
    int m_recipeRow { -1 };
    ProcessingPipeline m_pipeline;
    SourceBandReader m_reader;
};
