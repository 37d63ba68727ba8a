// An A1 page at 300 dpi (7,016 x 9,933 pixels) with one 8-bit CMY image covering it, drawn
// through the image processor in 128-line strips: to one 1-bit plane (colour to grey, threshold
// matrices) and to four 1-bit planes (ink generation, threshold matrices or error diffusion).
// Items are pages; peak resident memory is reported after the runs. The colour stage here is a
// simple stand-in (grey: the average ink; CMYK: black from the common part).
#include "CBA_BaseComponent.h"
#include "QZ_I_ColorConverter.h"
#include "ComponentFactories.h"
#include "ImageProcessorPool.h"
#include "ImagingInterfaces.h"
#include "Parameter.h"
#include "ParameterAddress.h"
#include "ParameterSet.h"
#include "QZ_C_ImageProcessor.h"
#include "RasterBuffer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 7016, kHeight = 9933, kStrip = 128;

// A CMY image whose lines repeat every 64 lines; nothing of it is held beyond those lines.
class PatternImage : public CBA_BaseComponent, public QZ_I_ImageElement, public IBitmapRead {
public:
    static PtrOf<QZ_I_ImageElement> create() { return PtrOf<QZ_I_ImageElement>(static_cast<QZ_I_ImageElement*>(new PatternImage())); }
    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }
    void getDestinationCorners(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) override
    {
        x0 = 0;
        y0 = 0;
        x1 = kWidth;
        y1 = kHeight;
    }
    void getImageSize(int32_t& w, int32_t& h) override
    {
        w = kWidth;
        h = kHeight;
    }
    void getSourceWindow(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) override { getDestinationCorners(x0, y0, x1, y1); }
    void getExtent(int32_t e[4]) override
    {
        e[0] = e[1] = 0;
        e[2] = kWidth;
        e[3] = kHeight;
    }
    int isComplete() override { return 1; }
    int GetPixelType() override { return 3; }
    int GetBitsPerComponent() override { return 8; }
    int GetHeight() override { return kHeight; }
    int GetInterleaving() override { return 2; }
    int ReadBand(PtrOf<IRasterBuffer>) override { return 0; }
    int GetColorMode() override { return 3; }
    int ReadLines(PtrOf<IRasterBuffer> buffer, int lines, int firstColumn, int firstLine, int columns) override
    {
        const int bpl = (3 * columns + 3) / 4 * 4;
        if (buffer->SetGeometry(lines, 3, 8, columns, bpl, 2) != 1)
            return 0;
        buffer->SetFormatCode(3);
        for (int l = 0; l < lines; ++l) {
            const uint8_t* src = m_lines.data() + static_cast<size_t>((firstLine + l) % 64) * 3 * kWidth;
            uint8_t* dst = buffer->GetData() + static_cast<size_t>(l) * bpl;
            for (int k = 0; k < 3; ++k)
                std::memcpy(dst + static_cast<size_t>(k) * columns, src + static_cast<size_t>(k) * kWidth + firstColumn,
                    static_cast<size_t>(columns));
        }
        return 1;
    }
    int GetReserved1() override { return 0; }
    int GetReserved2() override { return 0; }
    int GetBytesPerRow() override { return 3 * kWidth; }
    int GetWidth() override { return kWidth; }
    int SeekLine(int) override { return 1; }

private:
    PatternImage()
    {
        RegisterInterface(QZ_I_ImageElement::iid(), static_cast<QZ_I_ImageElement*>(this), "QZ_I_ImageElement");
        RegisterInterface(IBitmapRead::iid(), static_cast<IBitmapRead*>(this), "IBitmapRead");
        m_lines.resize(static_cast<size_t>(64) * 3 * kWidth);
        for (int l = 0; l < 64; ++l)
            for (int k = 0; k < 3; ++k)
                for (int i = 0; i < kWidth; ++i)
                    m_lines[(static_cast<size_t>(l) * 3 + k) * kWidth + i] = static_cast<uint8_t>((i / (k + 7) + l * 3) % 256);
    }
    std::vector<uint8_t> m_lines;
};

// CMY 8-bit lines (planes one after another) to grey ink or to CMYK 8-bit.
class StandInColourStage : public CBA_BaseComponent, public IProcessing, public IParameterSet, public QZ_I_ColorConverter {
public:
    static int CreateInstance(const CBA_UUID& id, const CBA_UUID& iid, PtrOf<CBA_IBase>& out)
    {
        if (id != QZ_I_ColorConverter::converterClassId())
            return 0;
        PtrOf<CBA_IBase> held(static_cast<CBA_BaseComponent*>(new StandInColourStage()));
        held->QueryInterface(iid, out);
        return 1;
    }
    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }
    uint32_t GetParameterCount(int mask) override { return m_parameters->GetParameterCount(mask); }
    int SetParameter(PtrOf<IParameter> p) override { return m_parameters->SetParameter(p); }
    int GetParameter(const char* name, PtrOf<IParameter> p) override { return m_parameters->GetParameter(name, p); }
    int GetParameters(PtrOf<IParameter>* a, int mask) override { return m_parameters->GetParameters(a, mask); }

    uint32_t process(PtrOf<IRasterBuffer> input, PtrOf<IRasterBuffer>& output, PtrOf<CBA_IBase>) override
    {
        PtrOf<IParameter> p;
        Parameter::create(p);
        m_parameters->GetParameter("outputType", p);
        const bool cmyk = std::strcmp(p->GetString(0), "CMYK32") == 0;
        IRasterBuffer& in = *input;
        const int lines = in.GetLines(), pixels = in.GetPixelsPerLine(), comps = cmyk ? 4 : 1;
        if (!m_out)
            RasterBuffer::create(m_out, 11, 0, 1, 8, 0, 0, 2);
        const int bpl = comps * pixels;
        m_out->SetGeometry(lines, comps, 8, pixels, bpl, 2);
        m_out->SetFormatCode(cmyk ? 4 : 11);
        m_out->SetState(in.GetState());
        int x = 0, y = 0;
        in.GetPosition(&x, &y);
        m_out->SetPosition(x, y);
        for (int l = 0; l < lines; ++l) {
            const uint8_t* c = in.GetData() + static_cast<size_t>(l) * in.GetBytesPerLine();
            const uint8_t *m = c + pixels, *yy = m + pixels;
            uint8_t* o = m_out->GetData() + static_cast<size_t>(l) * bpl;
            for (int i = 0; i < pixels; ++i) {
                if (cmyk) {
                    const uint8_t k = std::min({ c[i], m[i], yy[i] });
                    o[i] = static_cast<uint8_t>(c[i] - k);
                    o[pixels + i] = static_cast<uint8_t>(m[i] - k);
                    o[2 * pixels + i] = static_cast<uint8_t>(yy[i] - k);
                    o[3 * pixels + i] = k;
                } else {
                    o[i] = static_cast<uint8_t>((c[i] + m[i] + yy[i]) / 3);
                }
            }
        }
        output = m_out;
        return 1;
    }
    void reset() override { m_out.release(); }
    const char* getVersion() override { return "stand-in"; }
    void generateInks(uint8_t, uint8_t, uint8_t, uint8_t*, uint8_t*, uint8_t*, uint8_t*) override { }
    int setInkingFunctions(uint16_t**, uint8_t, uint16_t) override { return 1; }
    int setBlackInkUsage(uint8_t*, uint8_t) override { return 1; }
    uint8_t computeCorrectedInkingFunctions(const uint16_t*, uint16_t*, const uint16_t*, uint16_t*, const uint16_t*,
        uint16_t*, const uint16_t*, uint16_t*, uint16_t, uint16_t) override
    {
        return 0;
    }
    const uint8_t* getInkRatios() override { return nullptr; }
    uint16_t** getInkingFunctions() override { return nullptr; }
    uint16_t* const* getCorrectedInkingFunctions() override { return nullptr; }
    uint8_t* getBlackInkUsageTable() override { return nullptr; }
    uint8_t getUnderColorRemovalRate() override { return 0; }
    int setSecondaryInkingFunctions(uint16_t**, uint8_t, uint16_t) override { return 1; }

private:
    StandInColourStage()
    {
        RegisterInterface(IProcessing::iid(), static_cast<IProcessing*>(this), "IProcessing");
        RegisterInterface(IParameterSet::iid(), static_cast<IParameterSet*>(this), "IParameterSet");
        RegisterInterface(QZ_I_ColorConverter::iid(), static_cast<QZ_I_ColorConverter*>(this), "QZ_I_ColorConverter");
        ParameterSet* set = ParameterSet::create();
        m_parameters.assign(set);
        PtrOf<IParameter> p;
        Parameter::create(p);
        p->Init("outputType", 1, 1);
        p->SetString(0, "");
        set->addParameter(p);
        p->Init("CmmModule", 1, 1);
        p->SetInteger(0, 0);
        set->addParameter(p);
    }
    PtrOf<IParameterSet> m_parameters;
    PtrOf<IRasterBuffer> m_out;
};

struct Tables {
    std::vector<uint16_t> linear = std::vector<uint16_t>(256);
    uint16_t* inking[4];
    std::vector<uint8_t> matrix = std::vector<uint8_t>(16 * 16);
    uint8_t* matrices[4];
    uint8_t black[256] {};
    Tables()
    {
        for (int l = 0; l < 256; ++l)
            linear[l] = static_cast<uint16_t>(l * 257);
        for (int i = 0; i < 256; ++i)
            matrix[i] = static_cast<uint8_t>((i * 97 + 13) % 255);
        for (int k = 0; k < 4; ++k) {
            inking[k] = linear.data();
            matrices[k] = matrix.data();
        }
    }
};

PtrOf<IParameterSet> caller(const Tables& t, const char* output, const char* method)
{
    ParameterSet* set = ParameterSet::create();
    PtrOf<IParameterSet> held(set);
    PtrOf<IParameter> p;
    Parameter::create(p);
    auto text = [&](const char* n, const char* v) {
        p->Init(n, 1, 1);
        p->SetString(0, v);
        set->addParameter(p);
    };
    auto integer = [&](const char* n, int32_t v) {
        p->Init(n, 1, 1);
        p->SetInteger(0, v);
        set->addParameter(p);
    };
    auto address = [&](const char* n, const void* a) {
        p->Init(n, 2, 1);
        setAddressValue(*p, a);
        set->addParameter(p);
    };
    integer("enhanceGreyRendering", 0);
    text("Output_type", output);
    integer("Cmm_Module", 0);
    text("Scaling_algorithm", "AreaMapping");
    integer("ROPcode", 12);
    integer("Transparency_mode", 0);
    text("HalftoningMethodForHalftoning", method);
    address("Threshold_matrices", t.matrices);
    integer("Matrice_number", 4);
    integer("Matrix_height", 16);
    integer("Matrix_width", 16);
    address("Inking_functions_tables", t.inking);
    address("Corrected_inking_functions_tables", t.inking);
    address("Black_ink_usage_table", t.black);
    integer("Under_color_removal_rate", 0);
    integer("Inking_functions_number", 4);
    integer("Samples_number", 256);
    return held;
}

long peakResidentKiB()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    long kib = 0;
    char line[256];
    while (f && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kib = std::strtol(line + 6, nullptr, 10);
    if (f)
        std::fclose(f);
    return kib;
}

void drawPage(benchmark::State& state, const char* output, const char* method, int planes, int format)
{
    registerComponentFactory(QZ_I_ColorConverter::converterClassId(), &StandInColourStage::CreateInstance);
    Tables t;
    auto image = PatternImage::create();
    const int bpl = (kWidth + 31) / 32 * 4;
    std::vector<std::vector<uint8_t>> strip(static_cast<size_t>(planes), std::vector<uint8_t>(static_cast<size_t>(bpl) * kStrip));
    size_t inked = 0;
    for (auto _ : state) {
        PtrOf<CBA_IBase> part;
        createComponent(QZ_C_ImageProcessor::classId(), QZ_I_ImageProcessor::iid(), part);
        ImageProcessorPool::configureProcessor(part);
        PtrOf<QZ_I_ImageProcessor> p = interfaceCast<QZ_I_ImageProcessor>(part);
        if (p->initialize(image, caller(t, output, method)) != 1) {
            state.SkipWithError("initialize failed");
            return;
        }
        for (int y = 0; y < kHeight; y += kStrip) {
            const int lines = std::min(kStrip, kHeight - y);
            uint8_t* planesOut[4] {};
            for (int k = 0; k < planes; ++k) {
                std::memset(strip[k].data(), 0, strip[k].size());
                planesOut[k] = strip[k].data();
            }
            const int r = p->processBand(planesOut, static_cast<uint8_t>(planes), 1, format, kWidth, lines, bpl, 0, y,
                y + lines >= kHeight, 0, 0, kWidth, kHeight);
            if (r != 1 && r != 6) {
                state.SkipWithError("band failed");
                return;
            }
            inked += strip[0][static_cast<size_t>(bpl) * (lines / 2) + 100];
        }
        p->endImage();
    }
    benchmark::DoNotOptimize(inked);
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peakRSS_MiB"] = static_cast<double>(peakResidentKiB()) / 1024.0;
}

void BM_A1ToBilevelMasking(benchmark::State& s) { drawPage(s, "B&W", "MASKING", 1, 12); }
void BM_A1ToCmyk4Masking(benchmark::State& s) { drawPage(s, "CMYK4", "MASKING", 4, 4); }
void BM_A1ToCmyk4ErrorDiffusion(benchmark::State& s) { drawPage(s, "CMYK4", "FLOYD_STEINBERG", 4, 4); }

BENCHMARK(BM_A1ToBilevelMasking)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_A1ToCmyk4Masking)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_A1ToCmyk4ErrorDiffusion)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
