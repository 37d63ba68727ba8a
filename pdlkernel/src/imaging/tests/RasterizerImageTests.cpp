// The rasterizer's image set-up: the parameter set from its settings, the hand-over band by band
// through the pool, and the boxes of images and scaled rasters.
#include "imaging/ContoneImages.h"
#include "imaging/ParameterAddress.h"
#include "imaging/QZ_C_ImageProcessor.h"
#include "imaging/RasterBoundingBoxComputer.h"
#include "imaging/RasterizerImageSetUp.h"
#include "imaging/tests/ImagingTestSupport.h"
#include "scaling/QZ_Scalor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace imagingtest;

namespace {

// A display list whose answers are set by the test. It leaves mapped rectangles as they are, so an
// image's corners are already page coordinates, and its clip of 0 to 1000 is larger than the pages
// and images drawn here, so it cuts nothing off.
class FakeDisplayList : public ImageDisplayList {
public:
    int32_t mode { 3 };
    int32_t clip[4] { 0, 0, 1000, 1000 };
    // Only noted, not owned; the tests compare it with the computer they attached.
    IRasterBoundingBoxComputer* registered { nullptr };
    int32_t scalingMode() override { return mode; }
    int32_t transformQuery(const ImageElementAttributes&, int32_t) override { return 0; }
    void mapRectangle(const void*, int32_t[4]) override { }
    void clipRectangle(const void*, int32_t rect[4]) override { std::copy(clip, clip + 4, rect); }
    void registerBoxComputer(IRasterBoundingBoxComputer* c) override { registered = c; }
};

// A set-up ready to draw: a colour converter with linear inking, an 8 x 8 threshold matrix and the
// fake display list. The set-up keeps plain pointers to the list and to the matrix, so both must
// live as long as it does, and the matrix must not be resized.
struct Fixture {
    GreyColourStage::Installed stage;
    std::vector<uint8_t> matrix = std::vector<uint8_t>(64, 0);
    FakeDisplayList dl;
    RasterizerImageSetUp setUp;
    Fixture()
    {
        PtrOf<CBA_IBase> part;
        createComponent(QZ_I_ColorConverter::converterClassId(), QZ_I_ColorConverter::iid(), part);
        setUp.colourConverter = interfaceCast<QZ_I_ColorConverter>(part);
        // The converter is handed pointers to these tables, so they are static and outlive it. All
        // four inks share one table.
        static uint16_t linear[256];
        static uint16_t* tables[4] = { linear, linear, linear, linear };
        // A factor of 257 stretches 8 bits to the full 16: 0 stays 0, 128 becomes 32896 and 255
        // becomes 65535.
        for (int l = 0; l < 256; ++l)
            linear[l] = static_cast<uint16_t>(l * 257);
        setUp.colourConverter->setInkingFunctions(tables, 4, 256);
        setUp.displayList = &dl;
        // The thresholds rise by 4 from 0 to 252, row by row, so the cell in row 1, column 2 holds
        // (8 + 2) * 4 = 40. No two cells are equal, which lets a shifted matrix show up in the
        // pixels.
        for (int i = 0; i < 64; ++i)
            matrix[i] = static_cast<uint8_t>(i * 4);
        // This array is shared by all fixtures and points at the matrix of the one made last, so
        // only one fixture may be in use at a time.
        static const uint8_t* matrices[1];
        matrices[0] = matrix.data();
        setUp.thresholds = { 0, 8, 8, matrices };
    }
    // The names in the set, and the integer values of one of them.
    std::set<std::string> names(ParameterSet& set)
    {
        // The array is sized by the count for the same selector that fills it; with two different
        // selectors the call below could write past its end.
        std::vector<PtrOf<IParameter>> all(set.GetParameterCount(7));
        set.GetParameters(all.data(), 7);
        std::set<std::string> out;
        for (auto& p : all)
            out.insert(p->GetName());
        return out;
    }
};

// Reads the values through a fresh parameter. The tests find out whether a name is there at all
// from Fixture::names, and use this for names they expect in the set.
std::vector<int32_t> integers(ParameterSet& set, const char* name)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    set.GetParameter(name, p);
    std::vector<int32_t> v;
    for (uint32_t i = 0; i < p->GetCount(); ++i)
        v.push_back(p->GetInteger(i));
    return v;
}

std::string textOf(ParameterSet& set, const char* name)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    set.GetParameter(name, p);
    // A parameter without values, or with a null string, reads as empty text, so a missing setting
    // fails a comparison instead of crashing the test.
    return p->GetCount() && p->GetString(0) ? p->GetString(0) : "";
}

TEST(RasterizerImageSetUpTest, ParametersFromSettingsAndElement)
{
    // The rows vary kind, output type, halftoning method and scaling mode together. Kind 1 alone
    // is opaque and has no transparency colour. Output type 0 gives -1 three times, type 3 repeats
    // the first component, 200, and type 4 keeps all three. Scaling modes 1 and 4 lead to the same
    // algorithm.
    struct Case {
        const char* name;
        int32_t outputType, method, transparencyKind, scalingMode;
        std::vector<int32_t> rop, mode, colour;
        const char* algorithm;
        const char* halftoning;
        bool matrices;
    } const cases[] = {
        { "kind 1: copy, opaque", 0, 2, 1, 3, { 12 }, { 0 }, {}, "AreaMapping", "MASKING", true },
        { "kind 2 on B&W", 0, 1, 2, 4, { 12 }, { 1 }, { -1, -1, -1 }, "SubSamplingDuplication",
            "RANDOM_ERROR_DIFFUSION", false },
        { "kind 6 on grey", 3, 0, 6, 2, { 5 }, { 1 }, { 200, 200, 200 }, "BPCDuplication", "FLOYD_STEINBERG", false },
        { "kind 3 on RGB", 4, 2, 3, 1, { 5 }, { 1 }, { 200, 100, 50 }, "SubSamplingDuplication", "MASKING", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.setUp.settings.outputType = c.outputType;
        f.setUp.settings.halftoningMethod = c.method;
        f.dl.mode = c.scalingMode;
        ImageElementAttributes a;
        a.transparencyKind = c.transparencyKind;
        // The low four bits of 0xF5 are 5, the code expected for kinds 3 and 6. Kinds 1 and 2 give
        // 12 although the byte is set, so the kind decides whether it counts.
        a.ropByte = 0xF5;
        a.colour[0] = 200;
        a.colour[1] = 100;
        a.colour[2] = 50;
        ParameterSet* set = ParameterSet::create();
        // The handle keeps the set alive for the whole case; the plain pointer beside it is for
        // calls that need the ParameterSet class itself.
        PtrOf<IParameterSet> held(set);
        ASSERT_EQ(1, f.setUp.buildImageParameters(a, *set));
        EXPECT_EQ(c.rop, integers(*set, "ROPcode"));
        EXPECT_EQ(c.mode, integers(*set, "Transparency_mode"));
        if (!c.colour.empty()) {
            EXPECT_EQ(c.colour, integers(*set, "Transparency_color"));
        }
        EXPECT_EQ(c.algorithm, textOf(*set, "Scaling_algorithm"));
        EXPECT_EQ(c.halftoning, textOf(*set, "HalftoningMethodForHalftoning"));
        const auto n = f.names(*set);
        // The colour must be absent for an opaque image, not merely empty, so its name is looked
        // up in the set.
        EXPECT_EQ(c.colour.empty(), n.count("Transparency_color") == 0);
        // The four matrix parameters come together, and only with MASKING; the two error diffusion
        // methods get none of them.
        for (const char* m : { "Threshold_matrices", "Matrice_number", "Matrix_height", "Matrix_width" })
            EXPECT_EQ(c.matrices, n.count(m) == 1) << m;
        // No colour management module was chosen in the settings, so neither the intent nor a
        // profile may appear.
        EXPECT_EQ(0u, n.count("Intent"));
        EXPECT_EQ(0u, n.count("Input_RGB24_Profile"));
    }
}

TEST(RasterizerImageSetUpTest, ContoneBandsTellTheirMergeAndPaperColour)
{
    // Mode 0 is a plain copy, code 12, and mode 0xF5 gives its low four bits, 5. Opacity is
    // independent of that: an opaque band has transparency 0 and no colour, with or without a
    // raster operation. The colour follows the output type as in the test above.
    struct Case {
        const char* name;
        bool opaque;
        uint8_t mode;
        int32_t outputType;
        std::vector<int32_t> rop, transparency, colour;
    } const cases[] = {
        { "opaque", true, 0, 3, { 12 }, { 0 }, {} },
        { "transparent on grey", false, 0, 3, { 12 }, { 1 }, { 200, 200, 200 } },
        { "transparent on RGB", false, 0, 4, { 12 }, { 1 }, { 200, 100, 50 } },
        { "transparent on B&W", false, 0, 0, { 12 }, { 1 }, { -1, -1, -1 } },
        { "raster operation, transparent", false, 0xF5, 4, { 5 }, { 1 }, { 200, 100, 50 } },
        { "raster operation, opaque", true, 0xF5, 4, { 5 }, { 0 }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qz::imaging::ContoneBand band;
        band.opaque = c.opaque, band.mode = c.mode;
        // Three different components make it visible that grey output repeats the first one and
        // RGB output keeps their order.
        band.background[0] = 200, band.background[1] = 100, band.background[2] = 50;
        const ImageElementAttributes a = qz::imaging::ContoneImages::elementAttributes(band);
        Fixture f;
        f.setUp.settings.outputType = c.outputType;
        ParameterSet* set = ParameterSet::create();
        PtrOf<IParameterSet> held(set);
        ASSERT_EQ(1, f.setUp.buildImageParameters(a, *set));
        EXPECT_EQ(c.rop, integers(*set, "ROPcode"));
        EXPECT_EQ(c.transparency, integers(*set, "Transparency_mode"));
        EXPECT_EQ(c.colour.empty(), f.names(*set).count("Transparency_color") == 0);
        if (!c.colour.empty()) {
            EXPECT_EQ(c.colour, integers(*set, "Transparency_color"));
        }
    }
    // A band as the display list hands it: white paper, left out of a transparent band.
    const ImageElementAttributes plain = qz::imaging::ContoneImages::elementAttributes(qz::imaging::ContoneBand {});
    // Kind 2 is the transparent copy, so a band with nothing set in it is merged by leaving out
    // its white.
    EXPECT_EQ(int(plain.transparencyKind), 2);
    EXPECT_EQ(
        (std::vector<int> { plain.colour[0], plain.colour[1], plain.colour[2] }), (std::vector<int> { 255, 255, 255 }));
}

// Each profile goes in on its own path: only the RGB output path is set, so the other three names
// stay out. The intent and the quality come with them.
TEST(RasterizerImageSetUpTest, ProfilesOnlyWithAModuleAndAPath)
{
    Fixture f;
    f.setUp.settings.cmmModule = 1;
    f.setUp.settings.outputRgbProfile = "out.icc";
    ParameterSet* set = ParameterSet::create();
    PtrOf<IParameterSet> held(set);
    ASSERT_EQ(1, f.setUp.buildImageParameters(ImageElementAttributes {}, *set));
    const auto n = f.names(*set);
    EXPECT_EQ(1u, n.count("Output_RGB24_Profile"));
    EXPECT_EQ(1u, n.count("Intent"));
    EXPECT_EQ(1u, n.count("Quality"));
    EXPECT_EQ(0u, n.count("Input_RGB24_Profile"));
    EXPECT_EQ(0u, n.count("Input_CMYK32_Profile"));
    EXPECT_EQ(0u, n.count("Output_CMYK32_Profile"));
    PtrOf<IParameter> p;
    Parameter::create(p);
    set->GetParameter("Inking_functions_tables", p);
    // The tables are handed over by address and not copied, so the converter must live for as long
    // as the set is used.
    EXPECT_EQ(static_cast<void*>(f.setUp.colourConverter->getInkingFunctions()), addressValue(*p));
}

// An image drawn over four bands: configured once, kept in the pool between bands, released with
// the band that ends it.
TEST(RasterizerImageSetUpTest, ImageAcrossBandsThroughThePool)
{
    Fixture f;
    MemoryImage* m = nullptr;
    auto image = MemoryImage::create(11, 1, 8, 40, 30, &m);
    for (size_t i = 0; i < m->data.size(); ++i)
        m->data[i] = static_cast<uint8_t>(i * 7 % 256);
    // The corners are 40 pixels and 30 lines apart, the size of the image itself, so nothing is
    // scaled and each page pixel answers to one sample. Their ends are exclusive, while the last
    // line and pixel in the attributes are inclusive: 36 and 56 here, 35 and 55 there.
    m->corners[0] = 16;
    m->corners[1] = 6;
    m->corners[2] = 56;
    m->corners[3] = 36;
    ImageElementAttributes a;
    a.firstLine = 6;
    a.firstPixel = 16;
    a.lastLine = 35;
    a.lastPixel = 55;
    const int width = 64, bpl = 8;
    std::vector<uint8_t> page(static_cast<size_t>(bpl) * 40, 0);
    // This flag must be carried from band to band. The first call sets it to 1, which keeps the
    // later ones from configuring again, and the band that ends the image puts it back to 0 for
    // the next image.
    int32_t configured = 0;
    for (int y = 0; y < 40; y += 10) {
        ImageBandRecord band;
        band.lines = 10;
        band.pixelsPerLine = width;
        band.bytesPerLine = bpl;
        band.firstLine = y;
        band.lastLine = y + 9;
        band.lastPixel = width - 1;
        band.planes[0] = page.data() + static_cast<size_t>(y) * bpl;
        EXPECT_EQ(0u, f.setUp.drawProcessedImage(band, image, configured, a, nullptr, 0));
        const bool done = y + 9 >= 35;
        EXPECT_EQ(done ? 0 : 1, configured) << y;
        EXPECT_EQ(done ? 0u : 1u, f.setUp.pool.entryCount()) << y;
        if (done)
            break;
    }
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < width; ++x) {
            const bool inside = x >= 16 && x < 56 && y >= 6 && y < 36;
            const bool expected = inside && f.matrix[((y - 6) % 8) * 8 + (x - 16) % 8] < m->sample(0, y - 6, x - 16);
            // The leftmost pixel is the highest bit of a byte: x = 18 is in byte 2, bit 5. ASSERT
            // stops at the first wrong pixel instead of reporting thousands.
            ASSERT_EQ(expected, ((page[static_cast<size_t>(y) * bpl + x / 8] >> (7 - x % 8)) & 1) != 0) << y << "," << x;
        }
}

TEST(RasterizerImageSetUpTest, UnsupportedOutputTypeAndEmptyImages)
{
    Fixture f;
    f.setUp.settings.outputType = 7;
    auto image = MemoryImage::create(11, 1, 8, 8, 8);
    ImageBandRecord band;
    int32_t configured = 0;
    // An output type that is not supported is answered with 0x40000, with no processor left in the
    // pool and the caller's flag untouched.
    EXPECT_EQ(0x40000u, f.setUp.drawProcessedImage(band, image, configured, ImageElementAttributes {}, nullptr, 0));
    EXPECT_EQ(0u, f.setUp.pool.entryCount());
    EXPECT_EQ(0, configured);
    MemoryImage* m = nullptr;
    auto empty = MemoryImage::create(11, 1, 8, 0, 0, &m);
    // Back to a supported type, so that the 0 below is the answer for an image without pixels and
    // not for the type. Such an image counts as drawn and needs no processor.
    f.setUp.settings.outputType = 0;
    EXPECT_EQ(0u, f.setUp.drawProcessedImage(band, empty, configured, ImageElementAttributes {}, nullptr, 0));
    EXPECT_EQ(0u, f.setUp.pool.entryCount());
}

TEST(RasterBoundingBoxTest, ImageAndScaledRasterBoxes)
{
    Fixture f;
    RasterBoundingBoxComputer computer;
    // A null display list is refused with 2. With a real one the computer is also registered with
    // the list, which is how the list can ask it for boxes later.
    EXPECT_EQ(2, attachDisplayList(f.setUp, computer, nullptr));
    EXPECT_EQ(0, attachDisplayList(f.setUp, computer, &f.dl));
    EXPECT_EQ(&computer, f.dl.registered);

    MemoryImage* m = nullptr;
    auto image = MemoryImage::create(11, 1, 8, 30, 20, &m);
    m->corners[0] = 10;
    m->corners[1] = 5;
    m->corners[2] = 70;
    m->corners[3] = 45;
    // The box comes back as first pixel, first line, end pixel, end line, the same order as the
    // corners. The scaled raster's box further down puts lines before pixels.
    int32_t fp = 0, fl = 0, ep = 0, el = 0;
    EXPECT_EQ(2, computer.imageBox(PtrOf<QZ_I_ImageElement>(), fp, fl, ep, el, "AreaMapping"));
    EXPECT_EQ(0, computer.imageBox(image, fp, fl, ep, el, "AreaMapping"));
    EXPECT_EQ((std::vector<int32_t> { 10, 5, 70, 45 }), (std::vector<int32_t> { fp, fl, ep, el }));
    {
        // No processor could be made: 0x1000, and the image reference is given back.
        registerComponentFactory(QZ_C_ImageProcessor::classId(),
            [](const CBA_UUID&, const CBA_UUID&, PtrOf<CBA_IBase>&) { return 0; });
        // The computer looks for its processor while it is being constructed. The real factory is
        // back before imageBox is called, and the call still fails.
        RasterBoundingBoxComputer without;
        registerComponentFactory(QZ_C_ImageProcessor::classId(), &QZ_C_ImageProcessor::CreateInstance);
        image->AddRef();
        // The count can only be read from what Release returns, so an extra AddRef goes first and
        // the pair leaves it unchanged. The same pair after the failed call must give the same
        // number; a higher one would mean a leaked reference.
        const int32_t before = image->Release();
        EXPECT_EQ(0x1000, without.imageBox(image, fp, fl, ep, el, "AreaMapping"));
        image->AddRef();
        EXPECT_EQ(before, image->Release());
    }

    int32_t box[4] {};
    // 32 one-bit pixels fill a stride of 4 bytes, and 16 such lines make the 64 bytes.
    std::vector<uint8_t> bits(64, 0xFF);
    RasterBlock block;
    block.windowPixels = 32;
    block.windowLines = 16;
    block.stride = 4;
    block.planeLayout = 2;
    block.plane[0] = bits.data();
    f.dl.mode = 1;
    // Asked before the frame gave it a selector: refused, not followed.
    EXPECT_EQ(2, computer.scaledRasterBox(2, 2.0f, 2.0f, 0, 0, 12, 0, nullptr, 0, &block, box, &f.dl));
    QZ_Scalor scalor;
    computer.setScalor(&scalor);
    // A missing raster and a missing box are each refused with 2, even now that a selector is set.
    EXPECT_EQ(2, computer.scaledRasterBox(2, 2.0f, 2.0f, 0, 0, 12, 0, nullptr, 0, nullptr, box, &f.dl));
    EXPECT_EQ(2, computer.scaledRasterBox(2, 2.0f, 2.0f, 0, 0, 12, 0, nullptr, 0, &block, nullptr, &f.dl));
    EXPECT_EQ(0, computer.scaledRasterBox(2, 2.0f, 2.0f, 0, 0, 12, 0, nullptr, 0, &block, box, &f.dl));
    // The same request made twice must keep the algorithm chosen the first time. An equal address
    // shows that the selector did not make another one.
    const void* algorithm = scalor.algorithm();
    EXPECT_EQ(0, computer.scaledRasterBox(2, 2.0f, 2.0f, 0, 0, 12, 0, nullptr, 0, &block, box, &f.dl));
    EXPECT_EQ(algorithm, scalor.algorithm());
}

// The box of a scaled raster starts where the raster lies (line 10, pixel 20) and follows its
// horizontal factor across and its vertical factor down.
TEST(RasterBoundingBoxTest, ScaledRasterBoxFollowsEachFactor)
{
    struct Row {
        float horizontal, vertical;
        int32_t pixels, lines;
    };
    // Except for the last row's width, each size differs from the raster's own 32 x 16. The
    // factors of a row are never equal, so swapped axes would show: 3 across and 2 down gives 96
    // pixels and 32 lines, the other way round 64 and 48.
    const Row rows[] = { { 3.0f, 2.0f, 96, 32 }, { 2.0f, 3.0f, 64, 48 }, { 1.0f, 4.0f, 32, 64 } };
    Fixture f;
    f.dl.mode = 1;
    // One selector and one computer serve all the rows, so factors left over from the row before
    // would give a wrong size.
    QZ_Scalor scalor;
    RasterBoundingBoxComputer computer;
    computer.setScalor(&scalor);
    std::vector<uint8_t> bits(64, 0xFF);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.horizontal) + " x " + std::to_string(row.vertical));
        RasterBlock block;
        block.originLine = 10;
        block.originPixel = 20;
        block.windowPixels = 32;
        block.windowLines = 16;
        block.stride = 4;
        block.planeLayout = 2;
        block.plane[0] = bits.data();
        int32_t box[4] {};
        ASSERT_EQ(
            0, computer.scaledRasterBox(2, row.horizontal, row.vertical, 0, 0, 12, 0, nullptr, 0, &block, box, &f.dl));
        // firstLine, firstPixel, endLine, endPixel: from the raster's place, the scaled size.
        EXPECT_EQ(box[0], 10);
        EXPECT_EQ(box[1], 20);
        // For the first row the box is 10, 20, 42, 116: 10 + 16 * 2 lines and 20 + 32 * 3 pixels.
        EXPECT_EQ(box[2] - box[0], row.lines);
        EXPECT_EQ(box[3] - box[1], row.pixels);
    }
}

// A processor that answers scripted band results and logs the calls it gets.
class ScriptedProcessor : public CBA_BaseComponent, public QZ_I_ImageProcessor {
public:
    // The log and the results are static because the factory is a plain function and the pool
    // makes the object, so a test has no instance to pass them to. They last from test to test and
    // must be set anew before use.
    static std::string& log()
    {
        static std::string l;
        return l;
    }
    static std::vector<int>& results()
    {
        static std::vector<int> r;
        return r;
    }
    static int CreateInstance(const CBA_UUID&, const CBA_UUID& iid, PtrOf<CBA_IBase>& out)
    {
        // This handle keeps the new object alive while the interface is asked for. When it goes,
        // the reference in out is the one that remains. The cast picks one of the two bases for
        // the handle.
        PtrOf<CBA_IBase> held(static_cast<CBA_BaseComponent*>(new ScriptedProcessor()));
        held->QueryInterface(iid, out);
        return 1;
    }
    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }
    int32_t endImage() override { return note("end", 1); }
    // This call and the counters leave no trace in the log, so the expected text holds only the
    // steps of the drawing.
    int32_t computeImageArea(PtrOf<QZ_I_ImageElement>, const char*, int32_t&, int32_t&, int32_t&, int32_t&) override
    {
        return 1;
    }
    int32_t getCounters(int32_t&, int32_t&, int32_t&, int32_t&) override { return 1; }
    const char* getVersion() override { return "scripted"; }
    int32_t initialize(PtrOf<QZ_I_ImageElement>, PtrOf<IParameterSet>) override { return note("init", 1); }
    int32_t processBand(uint8_t* const*, uint8_t, uint8_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
        uint8_t last, int32_t, int32_t, int32_t, int32_t) override
    {
        // The results are used up one per band, and 1 is answered once they are gone. The log
        // shows each with its band, with a star where the caller marked the band as the image's
        // last.
        const int r = results().empty() ? 1 : results().front();
        if (!results().empty())
            results().erase(results().begin());
        return note((last ? "band*" : "band") + std::to_string(r), r);
    }
    int32_t resume(PtrOf<QZ_I_ImageElement>) override { return note("resume", 1); }
    int32_t suspend() override { return note("suspend", 1); }

private:
    ScriptedProcessor() { RegisterInterface(QZ_I_ImageProcessor::iid(), static_cast<QZ_I_ImageProcessor*>(this), "QZ_I_ImageProcessor"); }
    static int note(const std::string& what, int r)
    {
        log() += what + " ";
        return r;
    }
};

// A band that ends with 7 before the image's last band suspends the processor, which stays in the
// pool marked 1; the next band resumes it without configuring again; 6 ends and releases it.
TEST(RasterizerImageSetUpTest, SuspendResumeAndEndThroughThePool)
{
    Fixture f;
    // The pool makes its processors through this registry, so the replacement must be in place
    // before the first band is drawn.
    registerComponentFactory(QZ_C_ImageProcessor::classId(), &ScriptedProcessor::CreateInstance);
    ScriptedProcessor::log().clear();
    ScriptedProcessor::results() = { 7, 1, 6 };
    auto image = MemoryImage::create(11, 1, 8, 8, 30);
    ImageElementAttributes a;
    a.lastLine = 29;
    a.lastPixel = 7;
    std::vector<uint8_t> page(4 * 30, 0);
    int32_t configured = 0;
    for (int y = 0; y < 30; y += 10) {
        ImageBandRecord band;
        band.lines = 10;
        band.pixelsPerLine = 8;
        band.bytesPerLine = 4;
        band.firstLine = y;
        band.lastLine = y + 9;
        band.lastPixel = 7;
        band.planes[0] = page.data() + static_cast<size_t>(y) * 4;
        EXPECT_EQ(0u, f.setUp.drawProcessedImage(band, image, configured, a, nullptr, 0));
        if (y == 0) {
            PtrOf<QZ_I_ImageProcessor> held;
            int32_t state = 0;
            // The pool knows the processor by the image's address: 3 means it was already there,
            // and state 1 marks it as suspended. Asking does not clear the mark, or the next band
            // would not resume it.
            EXPECT_EQ(3, f.setUp.pool.acquireProcessor(image.raw(), held, state));
            EXPECT_EQ(1, state);
        }
    }
    // The registry is shared by the whole program, so the real factory must be back for the tests
    // that follow. The loop uses only EXPECT, so a failed check in it cannot skip this line.
    registerComponentFactory(QZ_C_ImageProcessor::classId(), &QZ_C_ImageProcessor::CreateInstance);
    // The second band ends with 1 and leaves the processor running, so there is no suspend or
    // resume ahead of the third. "init" stands there once for all three.
    EXPECT_EQ("init band7 suspend resume band1 band*6 end ", ScriptedProcessor::log());
    EXPECT_EQ(0, configured);
    EXPECT_EQ(0u, f.setUp.pool.entryCount());
}

// With the corners given right to left the image is turned a quarter: the scaler gets the source's
// width and height swapped.
TEST(RasterizerImageSetUpTest, QuarterTurnSwapsTheSourceWindow)
{
    Fixture f;
    PtrOf<CBA_IBase> part;
    createComponent(QZ_C_ImageProcessor::classId(), QZ_I_ImageProcessor::iid(), part);
    // The cast down to the class is valid because the real factory is registered; it is needed to
    // reach the pipeline. The temporary handle goes at the end of the line, and part keeps the
    // object alive.
    auto* processor = static_cast<QZ_C_ImageProcessor*>(interfaceCast<QZ_I_ImageProcessor>(part).raw());
    MemoryImage* m = nullptr;
    auto image = MemoryImage::create(11, 1, 8, 30, 20, &m);
    m->corners[0] = 40; // x0 > x1, y0 < y1: 270 degrees
    m->corners[1] = 0;
    m->corners[2] = 0;
    m->corners[3] = 60;
    ParameterSet* set = ParameterSet::create();
    PtrOf<IParameterSet> held(set);
    ASSERT_EQ(1, f.setUp.buildImageParameters(ImageElementAttributes {}, *set));
    ASSERT_EQ(1, processor->initialize(image, held));
    PtrOf<IParameterSet> scaler;
    // The scaler is the first stage, and its windows are read back through its own parameter
    // interface once initialize has set them.
    queryAs(*processor->pipeline().stage(0), IParameterSet::iid(), scaler);
    PtrOf<IParameter> p;
    Parameter::create(p);
    scaler->GetParameter("Src_Window", p);
    // Windows are given line first and with inclusive ends. The image is 30 pixels wide and 20
    // lines high, so unturned it would be 0, 0, 19, 29; turned, it has 30 lines of 20 pixels.
    EXPECT_EQ((std::vector<int32_t> { 0, 0, 29, 19 }),
        (std::vector<int32_t> { p->GetInteger(0), p->GetInteger(1), p->GetInteger(2), p->GetInteger(3) }));
    scaler->GetParameter("Dest_Window", p);
    // The corners span 40 pixels and 60 lines, so the turned source is doubled both ways, 30 lines
    // to 60 and 20 pixels to 40. Without the swap the two factors would differ.
    EXPECT_EQ((std::vector<int32_t> { 0, 0, 59, 39 }),
        (std::vector<int32_t> { p->GetInteger(0), p->GetInteger(1), p->GetInteger(2), p->GetInteger(3) }));
}

} // namespace

namespace {

// An image drawn band by band through the pool equals the image drawn in one band, for each
// halftoning method: the scaler's lines and the error carried by error diffusion go on from one
// band to the next.
TEST(RasterizerImageSetUpTest, BandHeightDoesNotChangeTheImage)
{
    constexpr int kWidth = 96, kBpl = kWidth / 8, kLines = 80;
    // Draws the image in bands of the given height and answers the whole page. Each call has its
    // own fixture, so no processor or carried error passes from one drawing to the next.
    const auto draw = [](int method, int strip) {
        Fixture f;
        f.setUp.settings.outputType = 0;
        f.setUp.settings.halftoningMethod = method;
        MemoryImage* m = nullptr;
        auto image = MemoryImage::create(11, 1, 8, 37, 53, &m);
        // The second term shifts the pattern by 13 more on each source line, so a line that is
        // repeated, dropped or taken from the wrong place changes the result.
        for (size_t i = 0; i < m->data.size(); ++i)
            m->data[i] = static_cast<uint8_t>((i * 29 + i / 37 * 13) % 256);
        // Enlarged by 61/37 and 70/53, at pixel 5, line 3.
        m->corners[0] = 5, m->corners[1] = 3, m->corners[2] = 66, m->corners[3] = 73;
        ImageElementAttributes a;
        a.firstLine = 3, a.firstPixel = 5, a.lastLine = 72, a.lastPixel = 65;
        std::vector<uint8_t> page(size_t(kBpl) * kLines, 0);
        int32_t configured = 0;
        for (int y = 0; y < kLines; y += strip) {
            ImageBandRecord band;
            band.lines = std::min(strip, kLines - y);
            band.pixelsPerLine = kWidth;
            band.bytesPerLine = kBpl;
            band.firstLine = y;
            band.lastLine = y + band.lines - 1;
            band.lastPixel = kWidth - 1;
            // A buffer of the band's own, as a host's strip is.
            std::vector<uint8_t> own(size_t(kBpl) * size_t(band.lines), 0);
            band.planes[0] = own.data();
            EXPECT_EQ(0u, f.setUp.drawProcessedImage(band, image, configured, a, nullptr, 0));
            // The band is put in its place on the page afterwards. Its buffer is new each time, so
            // nothing can go on from one band to the next by way of the pixels.
            std::copy(own.begin(), own.end(), page.begin() + std::ptrdiff_t(y) * kBpl);
            if (y + band.lines > 72)
                break;
        }
        return page;
    };
    // 0 and 1 are the two kinds of error diffusion and 2 is the threshold matrix. The random kind
    // has to be repeatable as well, since each comparison draws the image afresh.
    for (int method : { 0, 1, 2 }) {
        const std::vector<uint8_t> whole = draw(method, kLines);
        // Two blank pages would also be equal, so the reference must have at least one byte that
        // is not 0.
        EXPECT_NE(std::count(whole.begin(), whole.end(), 0), std::ptrdiff_t(whole.size())) << method;
        for (int strip : { 1, 3, 16, 32 })
            EXPECT_EQ(draw(method, strip), whole) << "method " << method << ", bands of " << strip;
    }
}

} // namespace
