// An A1 page at 300 dpi (7,016 x 9,933 pixels) with one 8-bit CMY image covering it, drawn
// through the image processor in 128-line strips: to one 1-bit plane (colour to grey, threshold
// matrices) and to four 1-bit planes (ink generation, threshold matrices or error diffusion).
// Items are pages; peak resident memory is reported after the runs. The colour stage here is a
// simple stand-in (grey: the average ink; CMYK: black from the common part).
// Then whole pages through the kernel and the stand-in host (qelpdlrender, a process of its own,
// measured by its own rusage): an A0 600-dpi group 4 TIFF (made by the host from a page of boxes)
// and an A1 300-dpi RGB JPEG (cjpeg) rendered in 256-line strips to one-bit and to CMYK4 strips.
#include "colour/QZ_I_ColorConverter.h"
#include "framework/CBA_BaseComponent.h"
#include "framework/Parameter.h"
#include "framework/ParameterSet.h"
#include "framework/RasterBuffer.h"
#include "imaging/ComponentFactories.h"
#include "imaging/ImagingInterfaces.h"
#include "imaging/ParameterAddress.h"
#include "imaging/QZ_C_ImageProcessor.h"
#include "scaling/ImageProcessorPool.h"

#include "ChildRun.h"
#include "PageCheck.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The height isn't a multiple of the strip: 9,933 = 77 x 128 + 77, so a page takes 78 bands and
// the last has 77 lines. The width fills whole bytes (7,016 / 8 = 877) but not whole 32-bit words,
// which is why the output lines carry padding.
constexpr int kWidth = 7016, kHeight = 9933, kStrip = 128;

// A CMY image whose lines repeat every 64 lines; nothing of it is held beyond those lines.
class PatternImage : public CBA_BaseComponent, public QZ_I_ImageElement, public IBitmapRead {
public:
    // The constructor is private, so this is the way to get an image. The cast picks the interface
    // base explicitly, because the class has several bases and the pointer value depends on which
    // one is meant.
    static PtrOf<QZ_I_ImageElement> create() { return PtrOf<QZ_I_ImageElement>(static_cast<QZ_I_ImageElement*>(new PatternImage())); }
    // FinalRelease deletes the object, so it must come from new; the private constructor and
    // create() see to that.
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
    // The extent is x0, y0, x1, y1 with the far ends exclusive, and must agree with
    // getDestinationCorners: both place the image at one image pixel per page pixel.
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
    // Supplies no lines and leaves the buffer alone; the pixel data comes through ReadLines.
    int ReadBand(PtrOf<IRasterBuffer>) override { return 0; }
    int GetColorMode() override { return 3; }
    // Fills the buffer with a window of the pattern, line by line: all C bytes of a line, then all
    // M, then all Y, each run being columns long. Returns 0 without writing data if the buffer
    // refuses the geometry. The window must lie within the image width, since firstColumn +
    // columns isn't checked against it.
    int ReadLines(PtrOf<IRasterBuffer> buffer, int lines, int firstColumn, int firstLine, int columns) override
    {
        // Three bytes per pixel rounded up to a multiple of four: 7,016 columns give 21,048
        // exactly, while 7,015 give 21,045, rounded up to 21,048. The padding comes after the Y
        // run, not between the runs.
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
    // Factory in the form registerComponentFactory takes. It refuses other class ids with 0;
    // otherwise held keeps the new object alive while the requested interface is queried into out.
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
    // The stage acts as its own parameter set by forwarding to m_parameters, the same set process
    // reads, so a value set through this interface takes effect at the next process call.
    uint32_t GetParameterCount(int mask) override { return m_parameters->GetParameterCount(mask); }
    int SetParameter(PtrOf<IParameter> p) override { return m_parameters->SetParameter(p); }
    int GetParameter(const char* name, PtrOf<IParameter> p) override { return m_parameters->GetParameter(name, p); }
    int GetParameters(PtrOf<IParameter>* a, int mask) override { return m_parameters->GetParameters(a, mask); }

    // Converts one band. The output type is looked up at each call: "CMYK32" gives four planes,
    // anything else one grey plane. The result is the member buffer itself, so a later call
    // overwrites what an earlier one handed out, and a caller must be done with a band before
    // asking for the next.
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
        // Output lines are packed without padding: 28,064 bytes for a full-width CMYK line, 7,016
        // for grey. The plane offsets in the pixel loop rely on planes being exactly pixels bytes
        // apart.
        const int bpl = comps * pixels;
        m_out->SetGeometry(lines, comps, 8, pixels, bpl, 2);
        m_out->SetFormatCode(cmyk ? 4 : 11);
        // State and position are carried over from the input so that the converted band still says
        // which part of the page it holds.
        m_out->SetState(in.GetState());
        int x = 0, y = 0;
        in.GetPosition(&x, &y);
        m_out->SetPosition(x, y);
        for (int l = 0; l < lines; ++l) {
            // Lines are found by the input's own stride, which may include padding, while the
            // three planes inside a line are pixels apart, as PatternImage::ReadLines lays them
            // out.
            const uint8_t* c = in.GetData() + static_cast<size_t>(l) * in.GetBytesPerLine();
            const uint8_t *m = c + pixels, *yy = m + pixels;
            uint8_t* o = m_out->GetData() + static_cast<size_t>(l) * bpl;
            for (int i = 0; i < pixels; ++i) {
                if (cmyk) {
                    // The smallest of the three inks becomes black and is taken from each: C 200,
                    // M 120, Y 90 gives 110, 30, 0 and K 90. The subtraction can't go below zero,
                    // because k is the minimum.
                    const uint8_t k = std::min({ c[i], m[i], yy[i] });
                    o[i] = static_cast<uint8_t>(c[i] - k);
                    o[pixels + i] = static_cast<uint8_t>(m[i] - k);
                    o[2 * pixels + i] = static_cast<uint8_t>(yy[i] - k);
                    o[3 * pixels + i] = k;
                } else {
                    // The sum is formed in int, so it doesn't wrap at 255: 200 + 120 + 90 = 410,
                    // giving 136; the largest, 765, gives 255.
                    o[i] = static_cast<uint8_t>((c[i] + m[i] + yy[i]) / 3);
                }
            }
        }
        output = m_out;
        return 1;
    }
    // Drops this stage's hold on the band buffer; the next process call creates another.
    void reset() override { m_out.release(); }
    const char* getVersion() override { return "stand-in"; }
    // From here on the converter interface is inert: setters report 1 without keeping their
    // tables, table getters return null and generateInks leaves its outputs unwritten. The
    // conversion in process uses none of it.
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
    int computeInkTables(const uint16_t*, uint16_t*, const uint16_t*, uint16_t*, const uint16_t*, uint16_t*,
        const uint16_t*, uint16_t*, uint16_t, uint16_t) override
    {
        return 1;
    }
    int setInkTables(uint16_t* const*, uint8_t, uint16_t) override { return 1; }
    int setPixelTranslation(const uint8_t*, uint8_t) override { return 1; }
    const uint8_t* inkLevels() override
    {
        // Static, so the returned pointer stays valid after the call and is shared by all
        // instances.
        static const uint8_t levels[4] { 255, 255, 255, 255 };
        return levels;
    }

private:
    // Registers the three interfaces a caller can query, then gives the set its two parameters, of
    // which process reads outputType.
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

// Owns the tables whose addresses caller() puts in the parameters. The pointer arrays point into
// this object's own vectors, so a copy would still point at the original's storage; pass it by
// reference and keep it alive while a processor uses it.
struct Tables {
    std::vector<uint16_t> linear = std::vector<uint16_t>(256);
    uint16_t* inking[4];
    std::vector<uint8_t> matrix = std::vector<uint8_t>(16 * 16);
    uint8_t* matrices[4];
    uint8_t black[256] {};
    Tables()
    {
        // A straight line from 8 to 16 bits: 0 stays 0, 128 becomes 32,896 and 255 becomes 65,535,
        // so inking leaves the tones unchanged.
        for (int l = 0; l < 256; ++l)
            linear[l] = static_cast<uint16_t>(l * 257);
        // Scatters the thresholds: 13, 110, 207, 49 and so on. As 97 and 255 share no factor, the
        // first 255 entries are all different and cover 0 to 254; the last entry repeats 13. An
        // even spread makes the share of ink follow the tone.
        for (int i = 0; i < 256; ++i)
            matrix[i] = static_cast<uint8_t>((i * 97 + 13) % 255);
        for (int k = 0; k < 4; ++k) {
            // All four inks share one curve and one matrix, so the planes are screened alike.
            inking[k] = linear.data();
            matrices[k] = matrix.data();
        }
    }
};

// Builds the settings a caller of the image processor would pass. One parameter object is
// re-initialised for each entry, and the tables go in as addresses within t, so t must outlive the
// use of the set.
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
    // These sizes describe Tables: four matrix pointers to 16 x 16 bytes each, and further down
    // four curves of 256 samples. Change them together with it.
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

// Returns the process's high-water mark from the VmHWM line, or 0 if the file or line isn't there.
// The mark doesn't fall between benchmarks, so a later one also reports the peak of those before
// it; run one alone for its own figure.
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

void drawPage(
    benchmark::State& state, const char* output, const char* method, int planes, int format, double expectedInk)
{
    registerComponentFactory(QZ_I_ColorConverter::converterClassId(), &StandInColourStage::CreateInstance);
    Tables t;
    auto image = PatternImage::create();
    // Lines are padded to 32 bits: 7,047 / 32 = 220 words, or 880 bytes, of which 877 hold pixels.
    const int bpl = (kWidth + 31) / 32 * 4;
    std::vector<std::vector<uint8_t>> strip(static_cast<size_t>(planes), std::vector<uint8_t>(static_cast<size_t>(bpl) * kStrip));
    size_t inked = 0;
    bool counting = true;
    for (auto _ : state) {
        // A new processor is made for each page, so its creation and setup are part of the
        // measured time; the image, tables and strip buffers are reused.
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
                // Clears the whole buffer, so ink from the previous band can't be counted again.
                // Plane pointers beyond the requested planes stay null.
                std::memset(strip[k].data(), 0, strip[k].size());
                planesOut[k] = strip[k].data();
            }
            const int r = p->processBand(planesOut, static_cast<uint8_t>(planes), 1, format, kWidth, lines, bpl, 0, y,
                y + lines >= kHeight, 0, 0, kWidth, kHeight);
            if (r != 1 && r != 6) {
                state.SkipWithError("band failed");
                return;
            }
            // The ink of the first page, over all its planes, outside the time.
            if (counting) {
                // The count has to happen here because the next band reuses the strips. It reads
                // 877 bytes per line and leaves out the padding.
                state.PauseTiming();
                for (int k = 0; k < planes; ++k)
                    for (int l = 0; l < lines; ++l)
                        for (int i = 0; i < kWidth / 8; ++i)
                            inked
                                += static_cast<size_t>(__builtin_popcount(strip[k][static_cast<size_t>(bpl) * l + i]));
                state.ResumeTiming();
            }
        }
        p->endImage();
        counting = false;
    }
    benchmark::DoNotOptimize(inked);
    if (state.error_occurred())
        return;
    // The share of ink on the page's planes, as measured: 5 % of it either way.
    benchsupport::inkInBand(state, "planes", double(inked) / (double(kWidth / 8 * 8) * kHeight * planes),
        expectedInk * 0.95, expectedInk * 1.05);
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Read after all iterations, so it covers the repeated pages as well as the setup.
    state.counters["peakRSS_MiB"] = static_cast<double>(peakResidentKiB()) / 1024.0;
}

void BM_A1ToBilevelMasking(benchmark::State& s) { drawPage(s, "B&W", "MASKING", 1, 12, 0.5025); }
// The share is taken over all four planes together: 0.25 is as much ink as one plane fully
// covered.
void BM_A1ToCmyk4Masking(benchmark::State& s) { drawPage(s, "CMYK4", "MASKING", 4, 4, 0.25); }
void BM_A1ToCmyk4ErrorDiffusion(benchmark::State& s) { drawPage(s, "CMYK4", "FLOYD_STEINBERG", 4, 4, 0.2483); }

BENCHMARK(BM_A1ToBilevelMasking)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_A1ToCmyk4Masking)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_A1ToCmyk4ErrorDiffusion)->Unit(benchmark::kMillisecond)->MinTime(2.0);

namespace fs = std::filesystem;

// A status of -1 means no child has run yet; rasterize stays 0 if the trace has no timing line.
struct ChildRun {
    double seconds { 0 }, peakMiB { 0 }, rasterize { 0 };
    int status { -1 };
};

// Runs qelpdlrender over a script in a child process; its rusage and its own timing line.
ChildRun renderScript(const fs::path& dir, const std::string& script)
{
    const fs::path file = dir / "script.txt", trace = dir / "trace.txt";
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the child reads it. Script and trace have fixed names in dir, so two runs in one
    // folder must not overlap.
    std::ofstream(file) << script;
    const benchsupport::Run child = benchsupport::run(
        std::string(QEL_BIN_DIR) + "/qelpdlrender " + file.string() + " " + trace.string() + " 2>/dev/null");
    ChildRun r;
    r.seconds = child.seconds, r.peakMiB = child.maxRssMb, r.status = child.status;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        double total = 0;
        // The total is parsed just to reach the rasterize figure after it; the reported time is
        // the one measured around the child.
        if (line.rfind("seconds", 0) == 0)
            std::sscanf(line.c_str(), "seconds total=%lf rasterize=%lf", &total, &r.rasterize);
    }
    return r;
}

// The fixtures, made once in a temporary folder removed at exit.
struct PageFiles {
    // Here ok turns true at the very end, once the TIFF was rendered and the JPEG's header
    // patched; any earlier failure leaves it false, and the benchmark then skips.
    fs::path dir, a0g4, a1jpeg;
    bool ok { false };
    PageFiles()
    {
        // Must be a writable array, since mkdtemp replaces the X's in place. If it fails, dir
        // stays empty and the destructor removes nothing.
        char name[] = "/tmp/qelpk-imagepages-XXXXXX";
        if (!mkdtemp(name))
            return;
        dir = name;
        a0g4 = dir / "a0.tif";
        a1jpeg = dir / "a1.jpg";
        // A0 at 600 dpi: 19,866 x 28,087 pixels of scattered boxes and rules.
        {
            // The enclosing block closes this file before the host is asked to render it.
            std::ofstream data(dir / "a0.txt");
            data << "page 19866 28087\n";
            // The fixed seed and the standard's exact definition of this generator give the same
            // boxes on every run, which the expected ink share needs. Changing the number or order
            // of the draws changes the page.
            std::minstd_rand rng(38);
            for (int i = 0; i < 6000; ++i) {
                const int line = int(rng() % 28000), pixel = int(rng() % 19800);
                data << "box " << line << " " << pixel << " " << line + int(rng() % 80) << " " << pixel + int(rng() % 80) << "\n";
            }
            for (int line = 100; line < 28000; line += 700)
                data << "box " << line << " 100 " << line + 4 << " 19760\n";
            data << "endpage\n";
        }
        const ChildRun made = renderScript(dir, "scripted 7\nstrip 1024\noutput " + a0g4.string()
                + "\nsection emulation=0 resolution=600\ndata-file " + (dir / "a0.txt").string() + "\n");
        fs::remove(dir / "a0.txt");
        // A1 at 300 dpi: 7,016 x 9,933 pixels of smooth colour, streamed into cjpeg; the JFIF
        // header then says 300 dots per inch.
        const std::string cjpeg = "cjpeg -quality 90 > " + a1jpeg.string();
        if (std::FILE* pipe = popen(cjpeg.c_str(), "w")) {
            std::fprintf(pipe, "P6\n%d %d\n255\n", kWidth, kHeight);
            std::vector<uint8_t> row(static_cast<size_t>(kWidth) * 3);
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    // Red runs across and green runs down, from 0 to 254 (7,015 x 255 / 7,016
                    // rounds down), while blue alternates between 220 and 40 in 40-pixel squares,
                    // giving the decoder both smooth areas and edges.
                    row[size_t(x) * 3] = uint8_t(x * 255 / kWidth);
                    row[size_t(x) * 3 + 1] = uint8_t(y * 255 / kHeight);
                    row[size_t(x) * 3 + 2] = uint8_t((x / 40 + y / 40) % 2 ? 220 : 40);
                }
                std::fwrite(row.data(), 1, row.size(), pipe);
            }
            // Waits for cjpeg to end, so the file is complete before it is opened for patching.
            pclose(pipe);
        }
        // Opening for both reading and writing doesn't create a file: if cjpeg made none, the read
        // fails and ok stays false.
        std::fstream jpeg(a1jpeg, std::ios::in | std::ios::out | std::ios::binary);
        char app0[18] {};
        jpeg.read(app0, sizeof app0);
        if (jpeg && std::memcmp(app0 + 6, "JFIF", 4) == 0) {
            // The unit byte, then both densities with the high byte first: 1 x 256 + 44 = 300.
            const char density[5] = { 1, 1, 44, 1, 44 }; // dots per inch, 300 x 300
            // The density fields start at byte 13 of the file. The seek is also needed because a
            // file stream must be repositioned between reading and writing.
            jpeg.seekp(13);
            jpeg.write(density, sizeof density);
            ok = made.status == 0 && fs::exists(a0g4);
        }
    }
    ~PageFiles()
    {
        std::error_code ignored;
        if (!dir.empty())
            fs::remove_all(dir, ignored);
    }
};

PageFiles& pageFiles()
{
    // Made at the first call, so runs that filter out the kernel pages don't pay for the fixtures.
    static PageFiles files;
    return files;
}

// Arg 0: the A0 group 4 TIFF, 1: the A1 JPEG; arg 1: strip colour mode 0 (one bit) or 2 (CMYK4).
void BM_KernelHostPage(benchmark::State& state)
{
    PageFiles& f = pageFiles();
    if (!f.ok) {
        state.SkipWithError("fixtures not made (cjpeg, qelpdlrender)");
        return;
    }
    const bool jpeg = state.range(0) == 1;
    const int mode = int(state.range(1));
    std::string script = "timing\nstrip 256\nheap 268435456\ncolor-mode " + std::to_string(mode) + "\n";
    // Colour modes need this extra line ahead of the rest of the script; mode 0 goes without it.
    if (mode != 0)
        script = "color-supported " + std::to_string(mode) + "\n" + script;
    script += std::string("section emulation=") + (jpeg ? "15" : "7") + " resolution=" + (jpeg ? "300" : "600")
        + " dither=0 color=" + std::to_string(mode) + "\ndata-file " + (jpeg ? f.a1jpeg : f.a0g4).string() + "\n";
    ChildRun last;
    for (auto _ : state) {
        last = renderScript(f.dir, script);
        // Reports the child's time, leaving out the writing of the script and parsing of the
        // trace.
        state.SetIterationTime(last.seconds);
    }
    if (last.status != 0) {
        state.SkipWithError("qelpdlrender failed");
    } else {
        // The page once more, written out this time (the timed runs write none) as PBM, where any
        // ink of a colour strip is black, and its ink as measured: the A0 page's boxes and rules
        // (2.46 %), the A1 image dithered (50.5 %), or any of its C, M, Y, K (76.3 %).
        const fs::path page = f.dir / "page-1.pbm";
        // Removes a page left by an earlier case, so that a failed render can't pass off the old
        // page as its own.
        fs::remove(page);
        renderScript(f.dir, "output " + (f.dir / "page-%d.pbm").string() + "\n" + script);
        const double ink = jpeg ? (mode == 0 ? 0.5046 : 0.7629) : 0.0246;
        benchsupport::pageInBand(state, "page", page.string(), ink * 0.95, ink * 1.05);
        fs::remove(page);
    }
    state.counters["pages_per_s"] = last.seconds > 0 ? 1.0 / last.seconds : 0;
    state.counters["rasterize_s"] = last.rasterize;
    state.counters["peak_rss_MiB"] = last.peakMiB;
    state.counters["file_MiB"] = static_cast<double>(fs::file_size(jpeg ? f.a1jpeg : f.a0g4)) / 1048576.0;
    // The stand-in host keeps a colour page of three bytes per pixel beside the strips in
    // colour modes: part of the peak, not the kernel's.
    const double pixels = jpeg ? double(kWidth) * kHeight : 19866.0 * 28087.0;
    // For the A0 page this is 557,976,342 pixels x 3 bytes, about 1,596 MiB; for the A1 page about
    // 199 MiB.
    state.counters["host_colour_page_MiB"] = mode != 0 ? pixels * 3 / 1048576.0 : 0;
}
// Manual time goes with the SetIterationTime call in the loop. The count is fixed at two because
// each iteration is a whole page in a process of its own.
BENCHMARK(BM_KernelHostPage)
    ->Args({ 0, 0 })
    ->Args({ 0, 2 })
    ->Args({ 1, 0 })
    ->Args({ 1, 2 })
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kSecond);

} // namespace

QEL_BENCH_MAIN();
