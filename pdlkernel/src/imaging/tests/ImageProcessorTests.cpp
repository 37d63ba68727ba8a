// The image processor: call order, recipe and stage choice with parameter routing, and images
// drawn through the whole pipeline into 1-bit and four-plane bands.
#include "imaging/ParameterAddress.h"
#include "imaging/QZ_C_ImageProcessor.h"
#include "imaging/tests/ImagingTestSupport.h"
#include "plat/test/GoldenPicture.h"
#include "plat/test/TempRoot.h"
#include "halftone/QZ_C_Halftoner.h"
#include "image/QZ_C_Merger.h"
#include "imaging/ProcessingPipeline.h"
#include "scaling/ImageProcessorPool.h"
#include "scaling/QZ_C_ImageScaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

using namespace imagingtest;

namespace {

// Tables the caller owns for the life of an image.
struct Tables {
    // Each curve maps level l to l * 257, so 0 to 255 lands exactly on 0 to 65535 (255 * 257 =
    // 65535). The curves are straight, which lets the tests work out expected dots from the raw
    // source samples.
    std::vector<uint16_t> inking[4];
    // These point into the vectors above. A copied Tables would still point into the original's
    // storage, and resizing a vector would leave its pointer dangling, so hand a Tables on by
    // reference and change only the values in it.
    uint16_t* inkingPointers[4] {};
    std::vector<uint8_t> matrices[4];
    uint8_t* matrixPointers[4] {};
    uint8_t blackUsage[256] {};
    static constexpr int MatrixSize = 16;

    Tables()
    {
        for (int k = 0; k < 4; ++k) {
            inking[k].resize(256);
            for (int l = 0; l < 256; ++l)
                inking[k][l] = static_cast<uint16_t>(l * 257);
            inkingPointers[k] = inking[k].data();
            matrices[k].resize(MatrixSize * MatrixSize);
            // 97 has no common factor with 255, so the 256 cells hold every value from 0 to 254,
            // with one of them twice. A threshold of 255 does not occur: a full sample (255) lies
            // above every cell and an empty one (0) above none. The k * 61 shift gives each plane
            // a different matrix, so a mix-up of planes shows in the output.
            for (int i = 0; i < MatrixSize * MatrixSize; ++i)
                matrices[k][i] = static_cast<uint8_t>((i * 97 + k * 61 + 13) % 255);
            matrixPointers[k] = matrices[k].data();
        }
    }
    // Repeats the matrix over the plane: row 18, column 35 reads cell 2 * 16 + 3 = 35. A dot is
    // expected where this value is below the sample.
    uint8_t threshold(int k, int row, int col) const
    {
        return matrices[k][(row % MatrixSize) * MatrixSize + col % MatrixSize];
    }
};

// The parameters a caller passes to initialize, filled with a complete setting for a grey image on
// a 1-bit page. Each test then overrides only the names it cares about. The addresses stored here
// lead into the Tables, which must therefore outlive the drawing.
struct Caller {
    ParameterSet* set { ParameterSet::create() };
    // The same set seen through the interface that initialize takes; the raw pointer above stays
    // for addParameter. It is declared after set because it is initialised from it.
    PtrOf<IParameterSet> held { set };
    PtrOf<IParameter> p;

    explicit Caller(const Tables& t)
    {
        Parameter::create(p);
        integer("enhanceGreyRendering", 0);
        text("Output_type", "B&W");
        integer("Cmm_Module", 0);
        text("Scaling_algorithm", "AreaMapping");
        integer("ROPcode", 12);
        integer("Transparency_mode", 0);
        text("HalftoningMethodForHalftoning", "MASKING");
        address("Threshold_matrices", t.matrixPointers);
        integer("Matrice_number", 4);
        integer("Matrix_height", Tables::MatrixSize);
        integer("Matrix_width", Tables::MatrixSize);
        address("Inking_functions_tables", t.inkingPointers);
        // One entry further on than the plain tables, so the two parameters carry different
        // addresses and a test can tell which of them reached the converter.
        address("Corrected_inking_functions_tables", t.inkingPointers + 1);
        address("Black_ink_usage_table", t.blackUsage);
        integer("Under_color_removal_rate", 30);
        integer("Inking_functions_number", 4);
        integer("Samples_number", 256);
    }
    void store()
    {
        // SetParameter returning 0 is taken to mean that the name is not in the set yet, and the
        // parameter is then added. This is what lets a later text or integer call replace a value
        // the constructor stored instead of adding it a second time.
        if (set->SetParameter(p) == 0)
            set->addParameter(p);
    }
    void integer(const char* name, int32_t v)
    {
        p->Init(name, 1, 1);
        p->SetInteger(0, v);
        store();
    }
    void text(const char* name, const char* v)
    {
        p->Init(name, 1, 1);
        p->SetString(0, v);
        store();
    }
    void address(const char* name, const void* a)
    {
        // The second argument of Init is the number of values: an address takes two, where an
        // integer or a text takes one.
        p->Init(name, 2, 1);
        setAddressValue(*p, a);
        store();
    }
    // Reads back from the set itself, so it also shows values that initialize has written into the
    // caller's parameters.
    int32_t read(const char* name)
    {
        PtrOf<IParameter> q;
        Parameter::create(q);
        set->GetParameter(name, q);
        return q->GetInteger(0);
    }
};

struct Processor {
    // Must stay the first member. It installs the grey converter before the constructor creates
    // the processor, and since members are destroyed in reverse order, the kernel's converter
    // returns only after the processor has been let go.
    GreyColourStage::Installed stage;
    PtrOf<QZ_I_ImageProcessor> api;
    // The concrete class behind api, for looking at the recipe, the pipeline and the call state.
    // It owns nothing and is valid as long as api holds the processor.
    QZ_C_ImageProcessor* raw { nullptr };
    Processor()
    {
        PtrOf<CBA_IBase> part;
        EXPECT_EQ(
            1, QZ_C_ImageProcessor::CreateInstance(QZ_C_ImageProcessor::classId(), QZ_I_ImageProcessor::iid(), part));
        api = interfaceCast<QZ_I_ImageProcessor>(part);
        raw = static_cast<QZ_C_ImageProcessor*>(api.raw());
    }
    // Spells the pipeline as one letter per stage in the order data passes through, for instance
    // SHM for a pipeline that begins with the scaler (S). Comparing this string checks both the
    // choice of stages and their order.
    std::string stages() const
    {
        std::string s;
        for (size_t i = 0; i < raw->pipeline().stageCount(); ++i)
            s += raw->stageKind(raw->pipeline().stage(i));
        return s;
    }
};

// A page of 1-bit planes, drawn band by band.
struct Page {
    int width, height, planes;
    // Lines are padded to whole 32-bit words: 64 pixels take 8 bytes, 65 take 12.
    int bytesPerLine;
    std::vector<std::vector<uint8_t>> data;
    Page(int w, int h, int n, uint8_t fill = 0) : width(w), height(h), planes(n), bytesPerLine((w + 31) / 32 * 4)
    {
        data.assign(static_cast<size_t>(n), std::vector<uint8_t>(static_cast<size_t>(bytesPerLine) * h, fill));
    }
    bool bit(int k, int line, int pixel) const
    {
        // The leftmost pixel is the top bit of its byte: pixel 10 is in byte 1, shifted down by 7
        // - 2 = 5.
        return (data[k][static_cast<size_t>(line) * bytesPerLine + pixel / 8] >> (7 - pixel % 8)) & 1;
    }
    // Draws the image band by band; the processBand results in order.
    std::vector<int> draw(Processor& p, int bandLines, int format)
    {
        std::vector<int> results;
        for (int y = 0; y < height; y += bandLines) {
            // The last band may be shorter: a page of 40 lines in bands of 7 ends with a band of 5
            // lines at y = 35.
            const int lines = std::min(bandLines, height - y);
            uint8_t* planePointers[4] {};
            // The planes are separate buffers, so each pointer moves down by the same y lines.
            // Entries beyond the page's plane count stay null.
            for (int k = 0; k < planes; ++k)
                planePointers[k] = data[k].data() + static_cast<size_t>(y) * bytesPerLine;
            // The band's place on the page is given by y, and the flag after it is set on the band
            // that reaches the page's end. The last four values span the whole page, so nothing of
            // the image is cut off except by the page itself.
            const int r = p.api->processBand(planePointers, static_cast<uint8_t>(planes), 1, format, width, lines,
                bytesPerLine, 0, y, y + lines >= height, 0, 0, width, height);
            results.push_back(r);
            // 6 reports that the image is finished, which can happen before the page ends. The
            // image is closed there and the remaining bands are not offered; a result of 1 keeps
            // the loop going.
            if (r == 6) {
                EXPECT_EQ(1, p.api->endImage());
                break;
            }
        }
        return results;
    }
};

TEST(ImageProcessorTest, CallOrder)
{
    Tables t;
    Processor p;
    int32_t a = 9, b = 9, c = 9, d = 9;
    // Before initialize these calls are out of order and give 3. The nines show that a refused
    // getCounters leaves its arguments as they were.
    EXPECT_EQ(3, p.api->getCounters(a, b, c, d));
    EXPECT_EQ(9, a);
    EXPECT_EQ(3, p.api->endImage());
    EXPECT_STREQ("1.1.8_RC2", p.api->getVersion());
    MemoryImage* m = nullptr;
    auto image = MemoryImage::create(11, 1, 8, 20, 10, &m);
    Caller caller(t);
    ASSERT_EQ(1, p.api->initialize(image, caller.held));
    // callSequence follows the processor's state: 1 when ready for an image, 2 once initialized, 3
    // after the first band.
    EXPECT_EQ(2, p.raw->callSequence());
    // Lines entirely below the image: nothing read.
    Page page(64, 40, 1);
    uint8_t* planes[1] = { page.data[0].data() };
    EXPECT_EQ(8, p.api->processBand(planes, 1, 1, 12, 64, 8, page.bytesPerLine, 0, 24, 0, 0, 0, 64, 40));
    EXPECT_EQ(0, m->linesRead);
    EXPECT_EQ(3, p.raw->callSequence());
    EXPECT_EQ(1, p.api->getCounters(a, b, c, d));
    // All four held 9 before, so a sum of 0 shows that this call has filled them in.
    EXPECT_EQ(0, a + b + c + d);
    // A second initialize while the image is drawn changes nothing.
    Caller other(t);
    other.text("Output_type", "CMYK4");
    EXPECT_EQ(1, p.api->initialize(image, other.held));
    // Row 16 is the recipe for grey to B&W, so the CMYK4 request of the second caller was not
    // taken up although initialize returned 1.
    EXPECT_EQ(16, p.raw->recipeRow());
    // Suspending is allowed once: the second call in a row is out of order and gives 3. After
    // resume the image can be ended normally.
    EXPECT_EQ(1, p.api->suspend());
    EXPECT_EQ(3, p.api->suspend());
    EXPECT_EQ(1, p.api->resume(image));
    EXPECT_EQ(1, p.api->endImage());
    EXPECT_EQ(1, p.raw->callSequence());
    // Resuming without an image ends it.
    ASSERT_EQ(1, p.api->initialize(image, caller.held));
    EXPECT_EQ(8, p.api->processBand(planes, 1, 1, 12, 64, 8, page.bytesPerLine, 0, 24, 0, 0, 0, 64, 40));
    EXPECT_EQ(1, p.api->suspend());
    // A null image gives 4 and puts the processor back to ready, so no endImage is needed
    // afterwards.
    EXPECT_EQ(4, p.api->resume(nullptr));
    EXPECT_EQ(1, p.raw->callSequence());
}

// The memory need is that of the scaler, the colour converter, the merger and the halftoner the
// processor draws with, and of its band reader: the second scaler and the second colour
// converter are not asked.
TEST(ImageProcessorTest, MemoryNeedSumsTheStagesAndTheBandReader)
{
    // No Processor is built in this test, so the grey converter is not installed and the sizes are
    // those of the kernel's own stages.
    ParameterSet* set = ParameterSet::create();
    PtrOf<IParameterSet> limits(set);
    for (const auto& [name, value] : { std::pair<const char*, int32_t> { "MaxNumberOfLines", 3 },
             { "MaxNumberOfPixelsPerLine", 1000 }, { "MaxNumberOfInks", 4 } }) {
        PtrOf<IParameter> p;
        Parameter::create(p);
        p->Init(name, 1, 1);
        p->SetInteger(0, value);
        set->addParameter(p);
    }
    // Creates a stage on its own by class id and asks it for its need under the same limits the
    // processor gets. A stage without a memory receiver fails the test and counts as 0.
    auto needOf = [&](const CBA_UUID& classId) -> uint64_t {
        PtrOf<CBA_IBase> part;
        EXPECT_EQ(1, createComponent(classId, IProcessing::iid(), part));
        PtrOf<QZ_I_MemoryReceiver> receiver;
        if (!part || queryAs(*part, QZ_I_MemoryReceiver::iid(), receiver) != 1 || !receiver) {
            ADD_FAILURE() << "no memory receiver";
            return 0;
        }
        // The cast to 32 unsigned bits comes before the widening to 64, so a large need cannot
        // turn into a huge number through sign extension. The processor's own answer is read the
        // same way below.
        return uint32_t(receiver->GetRequiredMemory(limits));
    };
    const uint64_t scaler = needOf(QZ_C_ImageScaler::classId()),
                   converter = needOf(QZ_I_ColorConverter::converterClassId()), merger = needOf(QZ_C_Merger::classId()),
                   halftoner = needOf(QZ_C_Halftoner::classId());
    SourceBandReader reader;
    const uint64_t band = reader.getMemoryNeed(*limits);
    // 1000 pixels fill 250 groups of four bytes, which with 3 lines and 4 inks makes 12000 bytes.
    EXPECT_EQ(band, 4u * 250 * 3 * 4);
    // Needs above zero make the sum below meaningful: leaving out the converter or the halftoner
    // would change it.
    EXPECT_GT(converter, 0u);
    EXPECT_GT(halftoner, 0u);

    PtrOf<CBA_IBase> part;
    ASSERT_EQ(1, QZ_C_ImageProcessor::CreateInstance(QZ_C_ImageProcessor::classId(), QZ_I_MemoryReceiver::iid(), part));
    PtrOf<QZ_I_MemoryReceiver> processor;
    ASSERT_EQ(1, queryAs(*part, QZ_I_MemoryReceiver::iid(), processor));
    EXPECT_EQ(uint64_t(uint32_t(processor->GetRequiredMemory(limits))), scaler + converter + merger + halftoner + band);
}

// The transparency set up for the image reaches the merger of every band: white pixels leave a
// bilevel page as it was, a grey band takes one grey only, an RGB band a colour or a grey, and
// any other mode is refused.
TEST(ImageProcessorTest, TransparencyReachesTheMerger)
{
    struct Case {
        const char* name;
        const char* output;
        int format, bits;
        int mode;
        // Left empty, Transparency_color is not put into the caller's set at all.
        std::vector<int32_t> colour;
        int result;
        bool pageKept;
    } const cases[] = {
        { "opaque white paints", "B&W", 12, 1, 0, {}, 6, false },
        { "white is transparent on a bilevel band", "B&W", 12, 1, 1, { 0, 0, 0 }, 6, true },
        { "an unknown mode is refused", "B&W", 12, 1, 2, {}, 4, true },
        { "one grey on a grey band", "GREY_MIN_IS_BLACK", 11, 8, 1, { 40, 40, 40 }, 6, false },
        { "three greys on a grey band are refused", "GREY_MIN_IS_BLACK", 11, 8, 1, { 40, 41, 40 }, 4, true },
        { "a colour on an RGB band", "RGB24", 1, 24, 1, { 40, 80, 120 }, 6, false },
        { "a grey colour on an RGB band", "RGB24", 1, 24, 1, { 40, 40, 40 }, 6, false },
        { "white on an RGB band", "RGB24", 1, 24, 1, { 255, 255, 255 }, 6, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tables t;
        Processor p;
        Caller caller(t);
        caller.text("Output_type", c.output);
        caller.integer("Transparency_mode", c.mode);
        if (!c.colour.empty()) {
            // Three values under one name, which the integer helper cannot store, so the caller's
            // parameter is filled by hand and then stored like the others.
            caller.p->Init("Transparency_color", 3, 1);
            for (uint32_t i = 0; i < 3; ++i)
                caller.p->SetInteger(i, c.colour[i]);
            caller.store();
        }
        auto image = MemoryImage::create(11, 1, 8, 16, 8); // white
        ASSERT_EQ(1, p.api->initialize(image, caller.held));
        // A line of 16 pixels takes 2 bytes at 1 bit, padded to 4; 16 bytes at 8 bits; and 48
        // bytes at 24 bits.
        const int bytesPerLine = c.bits == 1 ? 4 : 16 * c.bits / 8;
        // 0xAA alternates set and clear bits, so painting plain white or plain black over the band
        // would change some of it. A band that still holds only 0xAA has not been painted.
        std::vector<uint8_t> band(static_cast<size_t>(bytesPerLine) * 8, 0xAA);
        uint8_t* planes[1] = { band.data() };
        // One band holds the whole 16 by 8 image, so a successful draw gives 6 at once. A refused
        // transparency gives 4 here and not in initialize, which succeeds in every case.
        EXPECT_EQ(c.result,
            p.api->processBand(
                planes, 1, static_cast<uint8_t>(c.bits), c.format, 16, 8, bytesPerLine, 0, 0, 1, 0, 0, 16, 8));
        const bool kept = std::all_of(band.begin(), band.end(), [](uint8_t b) { return b == 0xAA; });
        EXPECT_EQ(c.pageKept, kept);
    }
}

// The area an image covers, asked before it is drawn: a source window whose end falls inside a
// destination line, above the image's last line, leaves that line out.
TEST(ImageProcessorTest, ComputedImageArea)
{
    struct Case {
        const char* name;
        int32_t windowBottom;
        int32_t area[4];
    } const cases[] = {
        { "whole image", 10, { 0, 0, 40, 25 } },
        { "upper half, ending inside line 12", 5, { 0, 0, 40, 12 } },
        { "upper two fifths, ending on a line", 4, { 0, 0, 40, 10 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Processor p;
        MemoryImage* m = nullptr;
        auto image = MemoryImage::create(11, 1, 8, 20, 10, &m);
        m->corners[2] = 40;
        m->corners[3] = 25;
        m->window[3] = c.windowBottom;
        int32_t a[4] {};
        EXPECT_EQ(1, p.api->computeImageArea(image, "AreaMapping", a[0], a[1], a[2], a[3]));
        EXPECT_EQ((std::vector<int32_t>(c.area, c.area + 4)), (std::vector<int32_t>(a, a + 4)));
        // Asking for the area does not start an image: the processor is still ready.
        EXPECT_EQ(1, p.raw->callSequence());
    }
    Processor p;
    int32_t a[4] {};
    EXPECT_EQ(4, p.api->computeImageArea(nullptr, "AreaMapping", a[0], a[1], a[2], a[3]));
}

// Two kinds of failure are told apart: 4 for a source format or output type that is not supported,
// and 3 for a parameter that is not there. Type names are compared with their case, so "b&w" is
// not "B&W".
TEST(ImageProcessorTest, SetUpFailuresReturnToReady)
{
    struct Case {
        const char* name;
        int mode, components, bits;
        const char* missing;
        const char* outputType;
        int result;
    } const cases[] = {
        { "RGB source", 1, 3, 8, nullptr, "B&W", 4 },
        { "unknown output type", 11, 1, 8, nullptr, "b&w", 4 },
        { "no ROP code", 11, 1, 8, "ROPcode", "B&W", 3 },
        { "no scaling algorithm", 11, 1, 8, "Scaling_algorithm", "B&W", 3 },
        { "no matrix width for masking", 11, 1, 8, "Matrix_width", "B&W", 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tables t;
        Processor p;
        Caller caller(t);
        caller.text("Output_type", c.outputType);
        ParameterSet* filtered = ParameterSet::create();
        PtrOf<IParameterSet> held(filtered);
        // The count and the fetch below use the same mask, 7, so the vector has a slot for each
        // parameter that is written.
        std::vector<PtrOf<IParameter>> all(caller.set->GetParameterCount(7));
        caller.set->GetParameters(all.data(), 7);
        // Builds a second set without the named parameter; with a null name everything is passed
        // on. The missing parameter is thereby truly absent and not merely empty.
        for (auto& q : all)
            if (!c.missing || std::string(q->GetName()) != c.missing)
                filtered->addParameter(q);
        auto image = MemoryImage::create(c.mode, c.components, c.bits, 20, 10);
        EXPECT_EQ(c.result, p.api->initialize(image, held));
        // A failed set-up must not leave the processor half initialized: it is ready for the next
        // image, with no endImage in between.
        EXPECT_EQ(1, p.raw->callSequence());
    }
}

TEST(ImageProcessorTest, RecipesChooseStagesAndRouteParameters)
{
    struct Case {
        const char* name;
        const char* source;
        const char* output;
        int module, enhance;
        // Applied to both sides, so 2 turns 20 by 10 into 40 by 20, four times the area. With
        // enhancement on, that area decides whether the colour stages run before or after the
        // scaler.
        int scale; // destination size = scale x source size
        int row;
        const char* stages;
    } const cases[] = {
        { "grey to B&W", "GREY", "B&W", 0, 0, 1, 16, "SHM" },
        { "B&W unscaled stays 1-bit", "B&W", "B&W", 0, 0, 1, 0, "SM" },
        { "B&W area-mapped becomes grey", "B&W", "B&W", 0, 0, 2, 0, "SHM" },
        { "CMY24 to CMYK4 with ink tables", "CMY24", "CMYK4", 0, 0, 1, 25, "CSHM" },
        { "CMY24 to CMYK4 through a colour module", "CMY24", "CMYK4", 3, 0, 1, 26, "CSHM" },
        { "CMYK32 to CMYK4 with the module off", "CMYK32", "CMYK4", 0, 0, 1, 30, "SHM" },
        { "enhanced grey to CMYK4, small: scale first", "GREY", "CMYK4", 0, 1, 1, 20, "SDCHM" },
        { "enhanced grey to CMYK4, area 4: convert first", "GREY", "CMYK4", 0, 1, 2, 20, "DCSHM" },
        { "enhanced B&W to CMY3, area 4: convert first", "B&W", "CMY3", 0, 1, 2, 2, "CSHM" },
        { "enhanced B&W to CMY3, area 1: scale first", "B&W", "CMY3", 0, 1, 1, 2, "SCHM" },
        { "B&W to CMY3", "B&W", "CMY3", 0, 0, 1, 1, "SM" },
        { "grey to grey", "GREY", "GREY_MIN_IS_BLACK", 0, 0, 1, 21, "CSM" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tables t;
        // Cleared before the processor is built, because creating a converter sets it. Otherwise a
        // pointer left from the case before could pass for this case's converter.
        GreyColourStage::last() = nullptr;
        Processor p;
        Caller caller(t);
        caller.text("Output_type", c.output);
        caller.integer("Cmm_Module", c.module);
        caller.integer("enhanceGreyRendering", c.enhance);
        // The profiles, intent and quality are given in every case, also where no colour module is
        // on, so the recipe has to be chosen by the formats, the module and the enhancement.
        caller.text("Input_RGB24_Profile", "in-rgb.icc");
        caller.text("Output_CMYK32_Profile", "out-cmyk.icc");
        caller.integer("Intent", 2);
        caller.integer("Quality", 1);
        const RasterFormat f = formatNamed(c.source);
        MemoryImage* m = nullptr;
        auto image = MemoryImage::create(f.mode, f.components, f.bits, 20, 10, &m);
        m->corners[2] = 20 * c.scale;
        m->corners[3] = 10 * c.scale;
        ASSERT_EQ(1, p.api->initialize(image, caller.held));
        EXPECT_EQ(c.row, p.raw->recipeRow());
        EXPECT_EQ(c.stages, p.stages());
        // With the module off, the converter works from ink tables: it must get the corrected
        // tables (the address one entry on), the black usage table and the removal rate. It
        // delivers CMYK32, which the later stages bring down to CMYK4.
        if (c.row == 25) {
            GreyColourStage* conv = GreyColourStage::last();
            ASSERT_TRUE(conv);
            EXPECT_EQ(t.inkingPointers + 1, conv->inking);
            EXPECT_EQ(t.blackUsage, conv->blackUsage);
            EXPECT_EQ(30, conv->removal);
            EXPECT_EQ("CMYK32", conv->text("outputType"));
        }
        // With a module on, the caller's values arrive under the converter's own names, such as
        // Cmm_Module as CmmModule, and no ink tables are set. The RGB24 input profile is the one
        // used for this CMY24 source.
        if (c.row == 26) {
            GreyColourStage* conv = GreyColourStage::last();
            ASSERT_TRUE(conv);
            EXPECT_EQ("in-rgb.icc", conv->text("InputProfile"));
            EXPECT_EQ("out-cmyk.icc", conv->text("OutputProfile"));
            EXPECT_EQ(3, conv->integer("CmmModule"));
            EXPECT_EQ(2, conv->integer("Intent"));
            EXPECT_EQ(nullptr, conv->inking);
        }
    }
}

// The corners' order gives the image's turn: a quarter turn either way swaps the source's width
// and height for the scaler, and the scaler sees the corners ordered.
TEST(ImageProcessorTest, CornerOrderTurnsTheScalerSource)
{
    struct Case {
        const char* name;
        int x0, y0, x1, y1;
        // These windows include their last line and pixel, unlike the image's corners: x from 5 to
        // 45 becomes 5 to 44, and a source of 10 lines by 20 pixels becomes 0, 0, 9, 19.
        std::vector<int> source, destination; // the scaler's windows: top, left, bottom, right
    } const cases[] = {
        { "upright", 5, 2, 45, 22, { 0, 0, 9, 19 }, { 2, 5, 21, 44 } },
        { "90: lines upwards", 5, 42, 25, 2, { 0, 0, 19, 9 }, { 2, 5, 41, 24 } },
        { "180: both reversed", 45, 22, 5, 2, { 0, 0, 9, 19 }, { 2, 5, 21, 44 } },
        { "270: right to left", 25, 2, 5, 42, { 0, 0, 19, 9 }, { 2, 5, 41, 24 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tables t;
        Processor p;
        Caller caller(t);
        MemoryImage* m = nullptr;
        auto image = MemoryImage::create(11, 1, 8, 20, 10, &m);
        m->corners[0] = c.x0;
        m->corners[1] = c.y0;
        m->corners[2] = c.x1;
        m->corners[3] = c.y1;
        ASSERT_EQ(1, p.api->initialize(image, caller.held));
        // Grey to B&W puts the scaler first. Checking that here keeps the window queries below
        // from going to some other stage.
        ASSERT_EQ('S', p.raw->stageKind(p.raw->pipeline().stage(0)));
        PtrOf<IParameterSet> scaler;
        ASSERT_EQ(1, queryAs(*p.raw->pipeline().stage(0), IParameterSet::iid(), scaler));
        // Reads all values of a named parameter back from the scaler, as many as it reports, so a
        // window of the wrong length fails the comparison too.
        auto window = [&](const char* name) {
            PtrOf<IParameter> q;
            Parameter::create(q);
            EXPECT_EQ(1, scaler->GetParameter(name, q)) << name;
            std::vector<int> v;
            for (uint32_t i = 0; i < q->GetCount(); ++i)
                v.push_back(q->GetInteger(i));
            return v;
        };
        EXPECT_EQ(c.source, window("Src_Window"));
        EXPECT_EQ(c.destination, window("Dest_Window"));
    }
}

// A profile's path reaches the colour module whole, however deep its folder.
TEST(ImageProcessorTest, LongProfilePathsReachTheConverter)
{
    Tables t;
    GreyColourStage::last() = nullptr;
    Processor p;
    Caller caller(t);
    caller.text("Output_type", "CMYK4");
    caller.integer("Cmm_Module", 3);
    // The folder is 312 characters long, which makes the paths 322 and 324. A path cut at 255
    // characters would lose its file name and fail the comparisons at the end.
    const std::string folder = "/home/user/" + std::string(300, 'p') + "/";
    caller.text("Input_RGB24_Profile", (folder + "in-rgb.icc").c_str());
    caller.text("Output_CMYK32_Profile", (folder + "out-cmyk.icc").c_str());
    caller.integer("Intent", 0);
    caller.integer("Quality", 1);
    auto image = MemoryImage::create(3, 3, 8, 20, 10);
    ASSERT_EQ(1, p.api->initialize(image, caller.held));
    EXPECT_EQ(26, p.raw->recipeRow());
    GreyColourStage* conv = GreyColourStage::last();
    ASSERT_TRUE(conv);
    EXPECT_EQ(folder + "in-rgb.icc", conv->text("InputProfile"));
    EXPECT_EQ(folder + "out-cmyk.icc", conv->text("OutputProfile"));
}

// The special profile name overrides the module the caller asked for. The recipe becomes row 30,
// the same as with the module off, and the 0 is written back into the caller's own set, so using
// that set again starts with the module off.
TEST(ImageProcessorTest, DeactivatedCmykProfileTurnsTheModuleOff)
{
    Tables t;
    Processor p;
    Caller caller(t);
    caller.text("Output_type", "CMYK4");
    caller.integer("Cmm_Module", 1);
    caller.text("Input_CMYK32_Profile", "CMYK32Deactivated");
    auto image = MemoryImage::create(4, 4, 8, 20, 10);
    ASSERT_EQ(1, p.api->initialize(image, caller.held));
    EXPECT_EQ(30, p.raw->recipeRow());
    EXPECT_EQ(0, caller.read("Cmm_Module"));
    EXPECT_EQ("SHM", p.stages());
}

// A grey image at its own size lands in place through the threshold matrices; around it the page
// keeps what it held.
TEST(ImageProcessorTest, GreyImageIntoBilevelBands)
{
    Tables t;
    Processor p;
    Caller caller(t);
    MemoryImage* m = nullptr;
    auto image = MemoryImage::create(11, 1, 8, 60, 45, &m);
    for (int l = 0; l < 45; ++l)
        for (int i = 0; i < 60; ++i)
            m->data[static_cast<size_t>(l) * 60 + i] = static_cast<uint8_t>((i * 4 + l * 3) % 256);
    const int left = 37, top = 11;
    m->corners[0] = left;
    m->corners[1] = top;
    m->corners[2] = left + 60;
    m->corners[3] = top + 45;
    ASSERT_EQ(1, p.api->initialize(image, caller.held));
    // The page starts full of dots, so anything written outside the image, even in the bytes it
    // shares with its surroundings, shows up as a cleared bit.
    Page page(128, 64, 1, 0xFF);
    const std::vector<int> results = page.draw(p, 16, 12);
    EXPECT_EQ((std::vector<int> { 1, 1, 1, 6 }), results);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            const bool inside = x >= left && x < left + 60 && y >= top && y < top + 45;
            // The matrix starts at the image's own corner and not at the page's, which is why the
            // offsets are taken off for the threshold as well as for the sample.
            const bool expected = !inside || t.threshold(0, y - top, x - left) < m->sample(0, y - top, x - left);
            ASSERT_EQ(expected, page.bit(0, y, x)) << y << "," << x;
        }
    // Every source line was read once.
    EXPECT_EQ(45, m->linesRead);
}

TEST(ImageProcessorTest, CmykImageIntoFourPlaneBands)
{
    Tables t;
    Processor p;
    Caller caller(t);
    caller.text("Output_type", "CMYK4");
    MemoryImage* m = nullptr;
    auto image = MemoryImage::create(4, 4, 8, 70, 30, &m);
    for (int l = 0; l < 30; ++l)
        for (int i = 0; i < 70; ++i)
            for (int k = 0; k < 4; ++k)
                m->data[(static_cast<size_t>(l) * 70 + i) * 4 + k]
                    = static_cast<uint8_t>((i * (k + 2) + l * 5 + k * 40) % 256);
    m->corners[0] = 32;
    m->corners[1] = 3;
    m->corners[2] = 102;
    m->corners[3] = 33;
    ASSERT_EQ(1, p.api->initialize(image, caller.held));
    EXPECT_EQ(30, p.raw->recipeRow());
    Page page(160, 40, 4);
    page.draw(p, 7, 4);
    for (int k = 0; k < 4; ++k)
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 160; ++x) {
                // The page starts empty here, so outside the rectangle no plane may hold a dot.
                const bool inside = x >= 32 && x < 102 && y >= 3 && y < 33;
                const bool expected = inside && t.threshold(k, y - 3, x - 32) < m->sample(k, y - 3, x - 32);
                ASSERT_EQ(expected, page.bit(k, y, x)) << k << ":" << y << "," << x;
            }
}

// Scaled up, a full-ink image covers exactly its destination rectangle, over bands that cut it.
TEST(ImageProcessorTest, ScaledImageCoversItsDestination)
{
    struct Case {
        const char* algorithm;
        int x0, y0, x1, y1;
        bool poolLimits; // one line a step, as a pooled processor is configured
    } const cases[] = {
        { "AreaMapping", 10, 5, 70, 45, false },
        { "SubSamplingDuplication", 3, 0, 93, 50, false },
        { "AreaMapping", 10, 5, 70, 45, true },
        { "SubSamplingDuplication", 3, 0, 93, 50, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.algorithm) + (c.poolLimits ? ", pool limits" : ""));
        Tables t;
        // With all thresholds at 0, every sample above 0 prints. Coverage then depends only on
        // where the scaler puts pixels, and even a faint edge outside the rectangle would be seen.
        // The matrix pointers stay valid because only the values change.
        for (auto& v : t.matrices[0])
            v = 0;
        Processor p;
        // The limits are set before initialize, on the processor that then draws. The page must
        // come out the same with them as without.
        if (c.poolLimits) {
            EXPECT_GT(ImageProcessorPool::configureProcessor(PtrOf<CBA_IBase>(p.api.raw())), 0);
        }
        Caller caller(t);
        caller.text("Scaling_algorithm", c.algorithm);
        MemoryImage* m = nullptr;
        auto image = MemoryImage::create(11, 1, 8, 30, 20, &m);
        std::fill(m->data.begin(), m->data.end(), 255);
        m->corners[0] = c.x0;
        m->corners[1] = c.y0;
        m->corners[2] = c.x1;
        m->corners[3] = c.y1;
        ASSERT_EQ(1, p.api->initialize(image, caller.held));
        Page page(128, 64, 1);
        page.draw(p, 9, 12);
        // Counted over the whole page, so a failure reports how many pixels are wrong on each side
        // of the edge instead of stopping at the first.
        int outside = 0, missing = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x) {
                const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                outside += !inside && page.bit(0, y, x);
                missing += inside && !page.bit(0, y, x);
            }
        EXPECT_EQ(0, outside);
        EXPECT_EQ(0, missing);
    }
}

// Scaled twice in both directions and error-diffused, each ink keeps its density: the share of
// dots per plane follows the source's mean level, and the printed page matches its golden
// (QEL_UPDATE_GOLDENS=1 writes it).
TEST(ImageProcessorTest, ErrorDiffusedCmykPageKeepsInkDensity)
{
    Tables t;
    Processor p;
    Caller caller(t);
    caller.text("Output_type", "CMYK4");
    caller.text("HalftoningMethodForHalftoning", "FLOYD_STEINBERG");
    MemoryImage* m = nullptr;
    const int w = 300, h = 200;
    auto image = MemoryImage::create(4, 4, 8, w, h, &m);
    double sum[4] {};
    for (int l = 0; l < h; ++l)
        for (int i = 0; i < w; ++i) {
            const int dx = i - 150, dy = l - 100;
            // Cyan rises from left to right, magenta from top to bottom, yellow is a disc of
            // radius 60 at level 200, and black falls from 120 to 0 across the page. The four
            // means differ, so a plane with another's density is noticed.
            const int v[4] = { i * 255 / w, l * 255 / h, dx * dx + dy * dy < 60 * 60 ? 200 : 0, (w - i) * 120 / w };
            for (int k = 0; k < 4; ++k) {
                m->data[(static_cast<size_t>(l) * w + i) * 4 + k] = static_cast<uint8_t>(v[k]);
                sum[k] += v[k];
            }
        }
    m->corners[2] = 2 * w;
    m->corners[3] = 2 * h;
    ASSERT_EQ(1, p.api->initialize(image, caller.held));
    Page page(2 * w, 2 * h, 4);
    page.draw(p, 64, 4);
    for (int k = 0; k < 4; ++k) {
        int dots = 0;
        for (int y = 0; y < 2 * h; ++y)
            for (int x = 0; x < 2 * w; ++x)
                dots += page.bit(k, y, x);
        // The page has 4 * w * h pixels, being doubled both ways. The yellow disc covers about
        // 11310 of 60000 source pixels, a mean near 37.7 and a share near 0.148, so about 35500 of
        // the 240000 page pixels should be dots. The tolerance of 0.01 allows 2400 either way.
        const double expected = sum[k] / (w * h) / 255.0;
        EXPECT_NEAR(expected, dots / (4.0 * w * h), 0.01) << "plane " << k;
    }
    // The page as a person sees the print: cyan, magenta, yellow and black dots on white.
    plat::test::TempRoot root;
    const std::string ppm = (root.path() / "page.ppm").string(), png = (root.path() / "page.png").string();
    {
        FILE* f = std::fopen(ppm.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fprintf(f, "P6\n%d %d\n255\n", 2 * w, 2 * h);
        for (int y = 0; y < 2 * h; ++y)
            for (int x = 0; x < 2 * w; ++x) {
                const bool k = page.bit(3, y, x);
                // Each ink takes away one channel: cyan red, magenta green, yellow blue. A black
                // dot clears all three whatever the other planes hold.
                const uint8_t rgb[3] = { static_cast<uint8_t>(k || page.bit(0, y, x) ? 0 : 255),
                    static_cast<uint8_t>(k || page.bit(1, y, x) ? 0 : 255),
                    static_cast<uint8_t>(k || page.bit(2, y, x) ? 0 : 255) };
                std::fwrite(rgb, 1, 3, f);
            }
        // Closed before the conversion so that all buffered pixels are in the file when the other
        // program reads it.
        std::fclose(f);
    }
    // Needs the convert command on the path of the machine that runs the tests; without it the
    // test fails here, after the density checks.
    ASSERT_EQ(plat::test::RunShell("convert '" + ppm + "' '" + png + "'"), 0);
    const std::string golden
        = std::string(QEL_SOURCE_DIR) + "/pdlkernel/src/imaging/tests/golden/cmyk4-error-diffused.png";
    plat::test::ExpectGoldenPicture(png, golden);
}

} // namespace
