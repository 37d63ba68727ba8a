// The halftoning component driven as the pipeline drives it: band formats, page states, the two
// paths and their data.
#include "halftone/QZ_C_Halftoner.h"
#include "halftone/tests/HalftoneTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace halftonetest;

namespace {

// Drives one halftoning component through its interfaces and checks the page state, raster layout
// and dots that come back. Component creates the object and asks it for the interfaces the tests
// need; parameters are set through it before run() hands over the first band of a page, since that
// band sets the halftoner up. Bands carry page flags: 1 opens a page, 2 continues it, 4 ends it
// and 5 is a whole page in one band. Results are read from the output raster or, for the page
// state, through the raw pointer.
struct Component {
    PtrOf<IProcessing> processing;
    PtrOf<IParameterSet> parameters;
    PtrOf<QZ_I_Halftoner> halftoner;
    PtrOf<QZ_I_MemoryReceiver> memory;
    // Holds no reference of its own, so it is valid just as long as processing keeps the object;
    // the tests use it to reach halftoningState().
    QZ_C_Halftoner* raw { nullptr };

    Component()
    {
        PtrOf<CBA_IBase> part;
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
        // cannot be used in a constructor.
        EXPECT_EQ(1, QZ_C_Halftoner::CreateInstance(QZ_C_Halftoner::classId(), IProcessing::iid(), part));
        processing = interfaceCast<IProcessing>(part);
        queryAs(*processing, IParameterSet::iid(), parameters);
        queryAs(*processing, QZ_I_Halftoner::iid(), halftoner);
        queryAs(*processing, QZ_I_MemoryReceiver::iid(), memory);
        raw = static_cast<QZ_C_Halftoner*>(processing.raw());
    }
    void setText(const char* name, const char* value)
    {
        PtrOf<IParameter> p;
        Parameter::create(p);
        p->Init(name, 1, 1);
        p->SetString(0, value);
        // A failure here leaves this helper, not the calling test, which goes on without the
        // parameter.
        ASSERT_EQ(1, parameters->SetParameter(p));
    }
    void setInts(const char* name, int32_t a, int32_t b)
    {
        PtrOf<IParameter> p;
        Parameter::create(p);
        p->Init(name, 2, 1);
        p->SetInteger(0, a);
        p->SetInteger(1, b);
        ASSERT_EQ(1, parameters->SetParameter(p));
    }
    uint32_t run(PtrOf<IRasterBuffer> in, PtrOf<IRasterBuffer>& out)
    {
        return processing->process(in, out, PtrOf<CBA_IBase>());
    }
};

PtrOf<IRasterBuffer> grey(int y, int lines, int flags, int value = 128)
{
    // A uniform band 40 pixels wide at x = 0, one 8-bit plane of format 11. With lines = 0 it
    // still carries its position and page flags.
    return band8(11, 1, 2, 0, y, lines, 40, flags, [&](int, int, int) { return value; });
}

TEST(HalftoneComponentTest, VersionMemoryNeedAndZeroLineBand)
{
    Component c;
    EXPECT_STREQ("1.0.17_RC2", c.halftoner->getVersion());
    // The concrete pointer stays beside the held one because addParameter is called on the class
    // while GetRequiredMemory takes the interface.
    ParameterSet* set = ParameterSet::create();
    PtrOf<IParameterSet> limits(set);
    PtrOf<IParameter> p;
    Parameter::create(p);
    p->Init("MaxNumberOfInks", 1, 1);
    p->SetInteger(0, 7);
    set->addParameter(p);
    p->Init("MaxNumberOfPixelsPerLine", 1, 1);
    p->SetInteger(0, 10000);
    set->addParameter(p);
    EXPECT_EQ(280156, c.memory->GetRequiredMemory(limits));

    // The first value moves y and the second x: the band at (0, 10) comes out at x = 0 + 5 and y =
    // 10 + 3.
    c.setInts("Input2OutputSpaceTranslation", 3, 5);
    PtrOf<IRasterBuffer> out;
    ASSERT_EQ(1u, c.run(grey(10, 0, 1), out));
    ASSERT_TRUE(out);
    int x = 0, y = 0;
    out->GetPosition(&x, &y);
    EXPECT_EQ(5, x);
    EXPECT_EQ(13, y);
    // The band carries flag 1 but has no lines, so it opens no page; with lines the state would be
    // 3.
    EXPECT_EQ(0, c.raw->halftoningState());
}

TEST(HalftoneComponentTest, BandFormatsAcceptedAndRefused)
{
    struct Case {
        const char* name;
        int format, planes, bits, organisation;
        uint32_t result;
        int outFormat, outBytesPerLine;
    } const cases[] = {
        { "grey 8-bit", 11, 1, 8, 2, 1, 12, 8 },
        { "CMYK 8-bit, four planes", 4, 4, 8, 2, 1, 4, 32 },
        { "CMYK pixel-interleaved", 4, 4, 8, 1, 1, 4, 32 },
        { "format 13", 13, 1, 8, 2, 0, 0, 0 },
        { "1-bit pixel-interleaved", 12, 1, 1, 1, 0, 0, 0 },
        { "1-bit grey whole planes", 11, 1, 1, 3, 1, 12, 8 },
        { "1-bit CMY3 whole planes", 3, 3, 1, 3, 0, 0, 0 },
        { "16-bit", 11, 1, 16, 2, 0, 0, 0 },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new component for each case, so no page state or set-up is carried over from the case
        // before.
        Component c;
        PtrOf<IRasterBuffer> in;
        // 1-bit lines are padded to whole 32-bit words per plane: 40 pixels take two words, 8
        // bytes. The expected output sizes follow the same rule, 8 for one plane and 4 * 8 = 32
        // for four.
        const int bpl = k.bits == 1 ? outputBytesPerLine(k.planes, 40) : k.planes * 40 * k.bits / 8;
        RasterBuffer::create(in, k.format, 2, k.planes, k.bits, 40, bpl, k.organisation);
        in->SetState(5);
        PtrOf<IRasterBuffer> out;
        EXPECT_EQ(k.result, c.run(in, out));
        // Refused cases have zeros in the output columns, which are not compared.
        if (k.result != 1)
            continue;
        ASSERT_TRUE(out);
        EXPECT_EQ(k.outFormat, out->GetFormatCode());
        EXPECT_EQ(k.planes, out->GetComponents());
        EXPECT_EQ(1, out->GetBitsPerComponent());
        EXPECT_EQ(k.outBytesPerLine, out->GetBytesPerLine());
        // Accepted input comes out line-interleaved whatever its own organisation was, 1, 2 or 3.
        EXPECT_EQ(2, out->GetOrganisation());
    }
}

// The state reads 3 while a page is open and 1 once its last band is through; reset() brings it to
// 0 even in the middle of a page.
TEST(HalftoneComponentTest, PageStatesAcrossBands)
{
    Component c;
    PtrOf<IRasterBuffer> out;
    EXPECT_EQ(1u, c.run(grey(0, 2, 1), out));
    EXPECT_EQ(3, c.raw->halftoningState());
    EXPECT_EQ(1u, c.run(grey(2, 2, 2), out));
    EXPECT_EQ(1u, c.run(grey(4, 2, 4), out));
    EXPECT_EQ(1, c.raw->halftoningState());
    // The next page sets the halftoner up again from its first band.
    EXPECT_EQ(1u, c.run(grey(100, 2, 1), out));
    EXPECT_EQ(3, c.raw->halftoningState());
    // A new page before the last one ended fails; a one-band page inside a page is passed over.
    EXPECT_EQ(0u, c.run(grey(102, 2, 1), out));
    EXPECT_EQ(1u, c.run(grey(102, 2, 5), out));
    EXPECT_EQ(3, c.raw->halftoningState());
    c.processing->reset();
    EXPECT_EQ(0, c.raw->halftoningState());
}

TEST(HalftoneComponentTest, MethodsByPath)
{
    struct Case {
        const char* name;
        const char* parameter;
        const char* method;
        int bits;
        uint32_t result;
    } const cases[] = {
        { "masking for ink reduction", "HalftoningMethodForInkReduction", "MASKING", 1, 0 },
        { "unknown halftoning method", "HalftoningMethodForHalftoning", "masking", 8, 0 },
        { "masking with built-in matrices", "HalftoningMethodForHalftoning", "MASKING", 8, 1 },
        { "Floyd-Steinberg ink reduction", "HalftoningMethodForInkReduction", "FLOYD_STEINBERG", 1, 1 },
        { "a named inking file that is not there", "InkingFunctionsInfos", "/nonexistent/inking.txt", 8, 0 },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Component c;
        // Setting the parameter succeeds for bad values too; the refusal shows when the first band
        // is processed. Method names are matched by case, so "masking" fails where "MASKING"
        // works.
        c.setText(k.parameter, k.method);
        // The depth of the band picks the path: 8 bits go to halftoning, 1 bit to ink reduction.
        // Flag 5 puts set-up and processing into a single call.
        PtrOf<IRasterBuffer> in = k.bits == 8 ? grey(0, 2, 5) : band1(12, 1, 0, 0, 2, 40, 5);
        PtrOf<IRasterBuffer> out;
        EXPECT_EQ(k.result, c.run(in, out));
    }
}

// The two paths keep their data apart: setting up ink reduction on a 1-bit band leaves the
// matrices of a masking page that is under way in place, and its page goes on as before.
TEST(HalftoneComponentTest, InkReductionLeavesTheMaskingMatrices)
{
    auto draw = [](bool reduceBetween) {
        Component c;
        c.setText("HalftoningMethodForHalftoning", "MASKING");
        std::string page;
        PtrOf<IRasterBuffer> out;
        // Both bands have the same grey, so the dots of the second depend on the matrices and on
        // where the tile goes on. Replaced matrices would change them.
        EXPECT_EQ(1u, c.run(grey(0, 4, 1, 100), out));
        // The bytes are copied now because the next run() puts another raster into out.
        page.append(reinterpret_cast<char*>(out->GetData()), static_cast<size_t>(out->GetLength()));
        if (reduceBetween) {
            PtrOf<IRasterBuffer> reduced;
            EXPECT_EQ(1u, c.run(band1(12, 1, 0, 0, 2, 40, 5), reduced));
        }
        EXPECT_EQ(1u, c.run(grey(4, 4, 4, 100), out));
        page.append(reinterpret_cast<char*>(out->GetData()), static_cast<size_t>(out->GetLength()));
        return page;
    };
    EXPECT_EQ(draw(false), draw(true));
}

// Without tables the error-diffusion halftoners get the built-in inking functions
// (f[j] = 256 (j + 1)): level 255 is full ink, a level just below half still lands under half.
TEST(HalftoneComponentTest, BuiltInInkingFunctionsAndRepeatablePages)
{
    // Prints a one-band page of 16 * 40 = 640 pixels and returns its dot count with its raw bytes.
    auto page = [](Component& c, int value) {
        PtrOf<IRasterBuffer> out;
        EXPECT_EQ(1u, c.run(grey(0, 16, 5, value), out));
        int set = 0;
        for (int l = 0; l < 16; ++l)
            for (int i = 0; i < 40; ++i)
                set += bitAt(*out, 0, l, i);
        return std::make_pair(set, std::string(reinterpret_cast<char*>(out->GetData()), out->GetLength()));
    };
    Component fs;
    fs.setText("HalftoningMethodForHalftoning", "FLOYD_STEINBERG");
    EXPECT_EQ(640, page(fs, 255).first);
    // Run on the component that has just printed full ink: errors left from that page must not
    // leak into this one.
    EXPECT_EQ(0, page(fs, 0).first);
    Component c; // random error diffusion: every page draws the same sequence
    EXPECT_EQ(0, page(c, 0).first);
    // Both pages follow others on the same component, so equal bytes mean the random sequence
    // starts over with each page.
    const auto a = page(c, 100), b = page(c, 100);
    EXPECT_EQ(a.second, b.second);
    // Level 100 maps to 256 * 101 of 65536, so 640 * 101 / 256 = 252 dots are due. The margin of
    // 30 leaves room for the random split and the errors at the edges.
    EXPECT_NEAR(640 * 101 / 256, a.first, 30);
}

} // namespace
