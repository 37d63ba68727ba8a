/*
 * Drives the converter as a client would: a test creates it, sets parameters by name, builds a
 * small raster, calls process() and checks the answer, the output's layout and its bytes. Direct
 * conversions are compared with fixed bytes; conversions through a module are compared with what
 * the Little CMS tools transicc and linkicc give for the same samples, so those tools and the
 * profiles must be installed. The tables of cases mostly take a new converter for each row,
 * because the set-up of the first band with pixels lasts until reset(). Tests that send several
 * bands to one converter depend on their order.
 */
#include "colour/DirectConversions.h"
#include "colour/QZ_C_ColorConverter.h"
#include "framework/Parameter.h"
#include "framework/ParameterSet.h"
#include "framework/RasterBuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TransiccReference.h"
#include "plat/test/TempRoot.h"

#include <lcms2.h>

namespace {

using Bytes = std::vector<uint8_t>;
// Both profile paths go unquoted into shell commands further down, so they must not contain
// blanks.
const std::string kSrgb = "/usr/share/color/icc/sRGB.icc";
const std::string kCmyk = QEL_TEST_CMYK_PROFILE;

// A converter with its parameter set at hand.
struct Converter {
    // Three interfaces of one and the same object; a parameter set through one is seen by a band
    // sent through another.
    PtrOf<IProcessing> processing;
    PtrOf<IParameterSet> parameters;
    PtrOf<QZ_I_ColorConverter> inks;

    Converter()
    {
        // The checks here are EXPECT, not ASSERT: a fatal check returns from its function, which a
        // constructor does not allow. A test that needs an interface therefore asserts it itself.
        PtrOf<CBA_IBase> base;
        EXPECT_EQ(QZ_C_ColorConverter::CreateInstance(QZ_C_ColorConverter::classId(), IProcessing::iid(), base), 1);
        processing = interfaceCast<IProcessing>(base);
        queryAs(*processing, IParameterSet::iid(), parameters);
        queryAs(*processing, QZ_I_ColorConverter::iid(), inks);
    }
    // Sends one single-value parameter and returns the converter, so that calls can be chained.
    // The component has to accept the parameter with 1; otherwise the failure message carries its
    // name.
    Converter& set(const char* name, const std::string& text)
    {
        PtrOf<IParameter> p;
        Parameter::create(p);
        p->Init(name, 1, 1);
        p->SetString(0, text.c_str());
        EXPECT_EQ(parameters->SetParameter(p), 1) << name;
        return *this;
    }
    Converter& set(const char* name, int value)
    {
        PtrOf<IParameter> p;
        Parameter::create(p);
        p->Init(name, 1, 1);
        p->SetInteger(0, value);
        EXPECT_EQ(parameters->SetParameter(p), 1) << name;
        return *this;
    }
    uint32_t process(PtrOf<IRasterBuffer> in, PtrOf<IRasterBuffer>& out) { return processing->process(in, out, {}); }
};

// Builds a raster and copies `data` to its start. Mind the order: `lines` stands near the end here
// but second in RasterBuffer::create.
PtrOf<IRasterBuffer> raster(int mode, int components, int bits, int pixels, int bytesPerLine, int interleaving,
    int lines, const Bytes& data = {})
{
    PtrOf<IRasterBuffer> r;
    RasterBuffer::create(r, mode, lines, components, bits, pixels, bytesPerLine, interleaving);
    // The copy stops at the shorter of the two sizes, so six bytes given for an 8-byte line fill
    // the two RGB pixels and leave the last two bytes as create() made them. Without data the
    // buffer is not touched at all, which also serves bands of no lines.
    if (!data.empty())
        std::memcpy(r->GetData(), data.data(), std::min<size_t>(data.size(), size_t(r->GetLength())));
    return r;
}

// Takes the padding at the end of each line along, so expected values compared with it must list
// the padding bytes too.
Bytes contents(IRasterBuffer& r) { return Bytes(r.GetData(), r.GetData() + r.GetLength()); }

// The first `pixels` pixels of each line of a pixel-interleaved 4-component raster.
Bytes pixelsOf(IRasterBuffer& r, int pixels)
{
    Bytes out;
    for (int i = 0; i < r.GetLines(); ++i) {
        // Each line starts at a multiple of the raster's own line length, not of pixels * 4, so
        // padding at the line end is left out of the result.
        const uint8_t* line = r.GetData() + size_t(i) * size_t(r.GetBytesPerLine());
        out.insert(out.end(), line, line + pixels * 4);
    }
    return out;
}

} // namespace

TEST(ColorConverter, InterfacesAndVersion)
{
    Converter c;
    ASSERT_TRUE(c.inks);
    EXPECT_STREQ(c.inks->getVersion(), "1.2.15_RC2");
    PtrOf<QZ_I_MemoryReceiver> memory;
    EXPECT_EQ(queryAs(*c.processing, QZ_I_MemoryReceiver::iid(), memory), 1);
    PtrOf<CBA_IBase> none;
    // An interface ID in place of the class ID names no class of this component, so the answer is
    // 0.
    EXPECT_EQ(QZ_C_ColorConverter::CreateInstance(IProcessing::iid(), IProcessing::iid(), none), 0);
}

// Output types, kinds and the direct route, with the output's bytes per line.
TEST(ColorConverter, OutputTypesOnTheDirectRoute)
{
    // Two pixels: (200, 150, 100) and (0, 0, 1). Black is the smallest of the three inks, 100 and
    // 0, and with no removal the colours stay as they are. For RGB each value is 255 less the ink,
    // so 200 gives 55.
    const Bytes cmy = { 200, 150, 100, 0, 0, 1 };
    const struct {
        const char* type;
        int mode, components, bits, pixels, bytesPerLine, interleaving;
        Bytes input;
        uint32_t result;
        // The output pointer has to be the input raster itself, not an equal copy.
        bool passesThrough;
        // 0 skips the checks of the output raster. A row with result 0 and a length here expects
        // the output to be described even though the conversion then fails. Lines are padded to a
        // multiple of 4: 1001 pixel-interleaved pixels take 3003 bytes, padded to 3004, while
        // line-interleaved ones pad each component's run to 1004, 3012 in all.
        int outBytesPerLine;
        Bytes expected; // empty: not compared
    } rows[] = {
        // Default inks: identity functions and usage, no removal.
        { "CMYK32", ModeCmy, 3, 8, 2, 6, 1, cmy, 1, false, 8, { 200, 150, 100, 100, 0, 0, 1, 0 } },
        { "RGB24", ModeRgb, 3, 8, 2, 6, 1, cmy, 1, true, 6, {} }, // the input itself
        { "GREY", ModeCmy, 3, 8, 2, 6, 1, cmy, 1, false, 4, { 159, 0, 0, 0 } }, // 40,800 >> 8
        { "RGB24", ModeCmy, 3, 8, 2, 6, 1, cmy, 1, false, 8, { 55, 105, 155, 255, 255, 254, 0, 0 } },
        { "cmyk32", ModeCmy, 3, 8, 2, 6, 1, cmy, 0, false, 0, {} },
        { "CMYK32", ModeRgb, 3, 8, 2, 6, 1, cmy, 0, false, 8, {} }, // RGB needs a module for CMYK
        { "CMY24", ModeRgb, 3, 8, 1001, 3003, 1, {}, 1, false, 3004, {} },
        { "CMY24", ModeRgb, 3, 8, 1001, 3003, 2, {}, 1, false, 3012, {} },
        { "RGB3", ModeCmy, 3, 1, 1001, 378, 2, {}, 0, false, 380, {} },
        { "CMY24", ModeCmy, 3, 8, 2, 6, 3, cmy, 0, false, 0, {} }, // plane-interleaved input
        { "CMYK32", ModeLab, 3, 8, 2, 6, 1, cmy, 0, false, 0, {} }, // no kind
    };
    for (const auto& row : rows) {
        Converter c;
        c.set("outputType", row.type);
        PtrOf<IRasterBuffer> in = raster(row.mode, row.components, row.bits, row.pixels, row.bytesPerLine,
            row.interleaving, 1, row.input);
        // An arbitrary band state to follow: the output has to carry the same value, also when the
        // conversion fails after the output was described.
        in->SetState(5);
        PtrOf<IRasterBuffer> out;
        EXPECT_EQ(c.process(in, out), row.result) << row.type << " " << row.mode;
        if (row.passesThrough) {
            EXPECT_EQ(out.raw(), in.raw()) << row.type;
        }
        if (row.outBytesPerLine) {
            ASSERT_TRUE(out) << row.type;
            EXPECT_EQ(out->GetBytesPerLine(), row.outBytesPerLine) << row.type << " " << row.interleaving;
            EXPECT_EQ(out->GetState(), 5) << row.type;
        }
        if (!row.expected.empty()) {
            EXPECT_EQ(contents(*out), row.expected) << row.type;
        }
    }
    // "CMY" and "CMY3", "CMYK" and "CMYK4" are the same type.
    const Bytes bits = { 0xF0, 0xCC, 0xAA };
    Bytes results[2];
    for (int k = 0; k < 2; ++k) {
        Converter c;
        c.set("outputType", k ? "CMYK4" : "CMYK");
        // Eight one-bit pixels, one byte for each ink. Black is set where all three inks are, F0 &
        // CC & AA = 80, and those dots are taken out of the colours: F0 becomes 70, CC becomes 4C
        // and AA becomes 2A.
        PtrOf<IRasterBuffer> in = raster(ModeCmy, 3, 1, 8, 3, 2, 1, bits), out;
        ASSERT_EQ(c.process(in, out), 1u);
        results[k] = contents(*out);
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], (Bytes { 0x70, 0x4C, 0x2A, 0x80 }));
}

// The ink configuration file is read at the first band; a missing one fails that band only.
TEST(ColorConverter, InkConfigurationFileAtSetUp)
{
    plat::test::TempRoot root;
    const std::string file = (root.path() / "inks.cfg").string();
    {
        // The stream lives in its own block, so the file is flushed and closed before a converter
        // opens it.
        std::ofstream f(file);
        f << "Inking functions number: 4\nsamples number: 256\nInking functions table: ";
        // Four identity functions of 256 samples each, in parentheses: sample i is i * 257, which
        // runs from 0 to 65535.
        for (int r = 0; r < 4; ++r)
            for (int i = 0; i < 256; ++i)
                f << (i ? "" : "(") << i * 257 << (i == 255 ? ")\n" : i % 16 == 15 ? ",\n" : ", ");
        f << "under color removal rate: 100\n";
    }
    const Bytes cmy = { 200, 150, 100 };
    {
        Converter c;
        c.set("QuorbTestFileToRead", file);
        PtrOf<IRasterBuffer> in = raster(ModeCmy, 3, 8, 1, 3, 1, 1, cmy), out;
        ASSERT_EQ(c.process(in, out), 1u);
        // At a removal rate of 100 the whole black part leaves the colours: black is min(200, 150,
        // 100) = 100, so the inks become 100, 50, 0 and 100. With the default rate they would stay
        // 200, 150, 100 and 100.
        EXPECT_EQ(pixelsOf(*out, 1), (Bytes { 100, 50, 0, 100 }));
        EXPECT_EQ(c.inks->getUnderColorRemovalRate(), 100);
        EXPECT_EQ(c.inks->getInkingFunctions()[3][255], 65535);
    }
    // One converter takes three bands in this order: an empty one, the one whose set-up fails, and
    // the same one again. No output type is set, and the result is CMYK.
    Converter c;
    c.set("QuorbTestFileToRead", (root.path() / "missing.cfg").string());
    PtrOf<IRasterBuffer> empty = raster(ModeCmy, 3, 8, 1, 3, 1, 0), out;
    EXPECT_EQ(c.process(empty, out), 1u); // no lines: described, no set-up
    EXPECT_EQ(out->GetFormatCode(), ModeCmyk);
    PtrOf<IRasterBuffer> in = raster(ModeCmy, 3, 8, 1, 3, 1, 1, cmy);
    // Dropping the last output before each call makes the converter start without a prepared
    // raster.
    out.release();
    EXPECT_EQ(c.process(in, out), 0u);
    out.release();
    EXPECT_EQ(c.process(in, out), 1u); // set-up not repeated: default inks
    EXPECT_EQ(pixelsOf(*out, 1), (Bytes { 200, 150, 100, 100 }));
}

// Both modules against transicc: RGB in both interleavings and CMY (turned into RGB first).
TEST(ColorConverter, ModulesMatchTransicc)
{
    const std::vector<uint8_t> rgb = plat::test::SampleRgb();
    // Each sample colour becomes one pixel, and all of them lie in a single line of n pixels.
    const int n = int(rgb.size() / 3);
    const struct {
        // `intent` is the code given to the component, `icc` the one given to transicc. Codes 1
        // and 2 change places between them, while 0 and 3 are the same, so each run picks its
        // reference by `icc`.
        int module, intent, icc;
    } runs[] = { { 1, 0, 0 }, { 3, 0, 0 }, { 1, 1, 2 }, { 3, 1, 2 }, { 1, 2, 1 }, { 3, 2, 1 }, { 1, 3, 3 },
        { 3, 3, 3 } }; // the component's intent codes and ICC's
    std::vector<int> reference[4];
    for (int icc = 0; icc < 4; ++icc)
        reference[icc] = plat::test::Transicc("-i" + kSrgb + " -o" + kCmyk, icc, rgb);
    for (const auto& run : runs) {
        const std::string what = "module " + std::to_string(run.module) + " intent " + std::to_string(run.intent);
        // One converter takes three bands in each run with no reset between them, so the set-up
        // made for the first has to serve the line-interleaved and the CMY band as well.
        Converter c;
        c.set("CmmModule", run.module).set("InputProfile", kSrgb).set("OutputProfile", kCmyk).set("Intent", run.intent);
        // Two lines of pixel-interleaved RGB, one pixel each line, then the samples line-interleaved.
        PtrOf<IRasterBuffer> in = raster(ModeRgb, 3, 8, n, n * 3, 1, 1, rgb), out;
        in->SetState(1);
        ASSERT_EQ(c.process(in, out), 1u) << what;
        plat::test::ExpectNearTransicc(pixelsOf(*out, n), reference[run.icc], what);

        // Line interleaving puts all red values first, then all green, then all blue: the green
        // value of pixel 2 moves from rgb[7] to planes[n + 2].
        Bytes planes(size_t(n) * 3);
        for (int x = 0; x < n; ++x)
            for (int k = 0; k < 3; ++k)
                planes[size_t(k * n + x)] = rgb[size_t(x * 3 + k)];
        PtrOf<IRasterBuffer> lined = raster(ModeRgb, 3, 8, n, n * 3, 2, 1, planes), prepared = raster(ModeCmyk, 4, 8, 1, 4, 1, 1);
        // The call gets a one-pixel raster as its output, far too small for the band, and
        // `prepared` keeps hold of it so that the two pointers can be compared afterwards.
        PtrOf<IRasterBuffer> result = prepared;
        lined->SetState(2);
        ASSERT_EQ(c.process(lined, result), 1u) << what;
        EXPECT_NE(result.raw(), prepared.raw()); // the band came back line-interleaved in a work raster
        ASSERT_EQ(result->GetOrganisation(), 2);
        // The length of one ink's run in the line. It may include padding, so the second ink
        // starts at run4 and not at n; the loop below puts the four runs back into pixel order for
        // the comparison.
        const int run4 = result->GetBytesPerLine() / 4;
        Bytes back;
        for (int x = 0; x < n; ++x)
            for (int k = 0; k < 4; ++k)
                back.push_back(result->GetData()[k * run4 + x]);
        plat::test::ExpectNearTransicc(back, reference[run.icc], what + " line-interleaved");

        // The complement of the RGB samples: turning it back into RGB gives the same colours, so
        // the same reference applies.
        Bytes cmy(rgb.size());
        for (size_t i = 0; i < rgb.size(); ++i)
            cmy[i] = uint8_t(255 - rgb[i]);
        PtrOf<IRasterBuffer> inks = raster(ModeCmy, 3, 8, n, n * 3, 1, 1, cmy);
        out.release();
        inks->SetState(4);
        ASSERT_EQ(c.process(inks, out), 1u) << what;
        plat::test::ExpectNearTransicc(pixelsOf(*out, n), reference[run.icc], what + " from CMY");
    }
}

TEST(ColorConverter, DeviceLinkThroughBothModules)
{
    plat::test::TempRoot root;
    const std::string link = (root.path() / "link.icc").string();
    // Joins the two profiles into one device link for perceptual intent. The path is quoted for
    // the shell, and the test stops here if linkicc fails, since nothing below works without the
    // file.
    ASSERT_EQ(plat::test::RunShell("linkicc -t0 -o '" + link + "' " + kSrgb + " " + kCmyk + " >/dev/null 2>&1"), 0);
    const std::vector<uint8_t> rgb = plat::test::SampleRgb();
    const int n = int(rgb.size() / 3);
    const std::vector<int> reference = plat::test::Transicc("-l" + link, 0, rgb);
    for (int module : { 1, 3 }) {
        Converter c;
        // The link goes in as the input profile, and this exact word in place of an output profile
        // asks for the device link. ModuleRouteFailures shows that one blank after it is enough to
        // make the band fail.
        c.set("CmmModule", module).set("InputProfile", link).set("OutputProfile", "device_link_profile");
        PtrOf<IRasterBuffer> in = raster(ModeRgb, 3, 8, n, n * 3, 1, 1, rgb), out;
        ASSERT_EQ(c.process(in, out), 1u) << module;
        plat::test::ExpectNearTransicc(pixelsOf(*out, n), reference, "device link, module " + std::to_string(module));
    }
}

// CMYK inks through a CMYK to CMYK transform (the image route of CMYK images under a colour
// module) against transicc, which reads and prints inks in percent.
TEST(ColorConverter, CmykInksThroughModulesMatchTransicc)
{
    // 4 x 4 x 3 x 3 = 144 patches. Yellow goes up in steps of 127 and so ends at 254, not at full
    // ink.
    Bytes inks;
    for (int c = 0; c <= 255; c += 85)
        for (int m = 0; m <= 255; m += 85)
            for (int y = 0; y <= 255; y += 127)
                for (int k : { 0, 100, 255 })
                    inks.insert(inks.end(), { uint8_t(c), uint8_t(m), uint8_t(y), uint8_t(k) });
    const int n = int(inks.size() / 4);
    // One line of four percentages per patch, where 255 becomes 100. The line end is written as a
    // backslash and an n, which the shell's printf turns into a line break. As the text is
    // printf's format string, it must not contain a percent sign.
    std::string lines;
    for (size_t i = 0; i < inks.size(); i += 4)
        for (int j = 0; j < 4; ++j)
            lines += std::to_string(inks[i + j] / 2.55) + (j == 3 ? "\\n" : " ");
    const struct {
        int module, intent, icc;
    } runs[] = { { 1, 0, 0 }, { 3, 0, 0 }, { 1, 2, 1 }, { 3, 2, 1 } };
    for (const auto& run : runs) {
        const std::string what = "module " + std::to_string(run.module) + " intent " + std::to_string(run.intent);
        const std::string printed = plat::test::CaptureShell("printf '" + lines + "' | transicc -n -t"
            + std::to_string(run.icc) + " -i" + kCmyk + " -o" + kCmyk + " 2>/dev/null");
        std::vector<int> reference;
        std::istringstream words(printed);
        // Turns the printed percentages back into bytes, so 40 becomes 102. stod throws on a word
        // that is not a number, so the captured text has to hold figures alone.
        for (std::string w; words >> w;)
            reference.push_back(int(std::lround(std::stod(w) * 2.55)));
        Converter c;
        c.set("CmmModule", run.module).set("InputProfile", kCmyk).set("OutputProfile", kCmyk).set("Intent", run.intent);
        PtrOf<IRasterBuffer> in = raster(ModeCmyk, 4, 8, n, n * 4, 1, 1, inks), out;
        in->SetState(5);
        ASSERT_EQ(c.process(in, out), 1u) << what;
        // Four-dimensional tables interpolate more coarsely than the RGB ones near full ink.
        const Bytes ours = pixelsOf(*out, n);
        // The sizes have to agree before the loop, which uses the same index for both arrays.
        ASSERT_EQ(ours.size(), reference.size()) << what;
        for (size_t i = 0; i < ours.size(); ++i)
            EXPECT_LE(std::abs(int(ours[i]) - reference[i]), 6) << what << " sample " << i / 4 << " ink " << i % 4;
    }
}

// An RGB to CMYK device link whose table differs per intent (A2B0, A2B1, A2B2): inks are the
// inverted channels, after an identity, a darkening or a lightening curve.
bool WriteIntentLink(const std::string& path)
{
    cmsHPROFILE link = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(link, 4.3);
    cmsSetDeviceClass(link, cmsSigLinkClass);
    cmsSetColorSpace(link, cmsSigRgbData);
    cmsSetPCS(link, cmsSigCmykData);
    const cmsTagSignature tags[] = { cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag };
    // The curves act on the RGB channels before the inversion. A half-bright channel stays at 0.5
    // with gamma 1.0 and gives half ink; 2.2 takes it to about 0.22 and gives about 0.78 ink; 0.45
    // takes it to about 0.73 and gives about 0.27.
    const double gammas[] = { 1.0, 2.2, 0.45 };
    // Fills one grid point: each ink is the complement of its channel and black stays 0. A result
    // of 0 would stop the sampling, so 1 is returned. The function is linear, so 9 grid points per
    // channel are enough to interpolate it.
    auto invert = [](const cmsUInt16Number in[], cmsUInt16Number out[], void*) -> cmsInt32Number {
        for (int k = 0; k < 3; ++k)
            out[k] = cmsUInt16Number(65535 - in[k]);
        out[3] = 0;
        return 1;
    };
    // Once a step fails, `ok` stays false and the remaining && steps are skipped, while the
    // release calls still run in each round.
    bool ok = true;
    for (int k = 0; k < 3; ++k) {
        cmsToneCurve* curve = cmsBuildGamma(nullptr, gammas[k]);
        cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
        cmsToneCurve* a[] = { curve, curve, curve };
        cmsToneCurve* b[] = { linear, linear, linear, linear };
        cmsStage* grid = cmsStageAllocCLut16bit(nullptr, 9, 3, 4, nullptr);
        cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 4);
        ok = ok && grid && cmsStageSampleCLut16bit(grid, invert, nullptr, 0)
            && cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, a))
            && cmsPipelineInsertStage(lut, cmsAT_END, grid)
            && cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, b))
            && cmsWriteTag(link, tags[k], lut);
        // The pipeline owns the stages inserted into it and frees them. The tone curve stages hold
        // copies of the curves, so the two curves are freed here separately, `curve` once although
        // the array names it three times.
        cmsPipelineFree(lut);
        cmsFreeToneCurve(curve);
        cmsFreeToneCurve(linear);
    }
    // The profile is written to disk before it is closed, because closing releases its tags.
    ok = ok && cmsSaveProfileToFile(link, path.c_str());
    cmsCloseProfile(link);
    return ok;
}

// A device link's table by intent: the Windows module hands the code on as an ICC intent
// (1 relative colorimetric), the kit's module maps it as for two profiles (1 saturation).
TEST(ColorConverter, DeviceLinkIntentPerModule)
{
    plat::test::TempRoot root;
    const std::string link = (root.path() / "intents.icc").string();
    ASSERT_TRUE(WriteIntentLink(link));
    const std::vector<uint8_t> rgb = plat::test::SampleRgb();
    const int n = int(rgb.size() / 3);
    std::vector<int> reference[3];
    for (int icc = 0; icc < 3; ++icc)
        reference[icc] = plat::test::Transicc("-l" + link, icc, rgb);
    // If both tables gave the same inks, the runs below could not tell which one a module had
    // chosen.
    ASSERT_NE(reference[1], reference[2]);
    const struct {
        int module, intent, icc;
    } runs[] = { { 1, 0, 0 }, { 1, 1, 1 }, { 1, 2, 2 }, { 3, 0, 0 }, { 3, 1, 2 }, { 3, 2, 1 } };
    for (const auto& run : runs) {
        const std::string what = "module " + std::to_string(run.module) + " intent " + std::to_string(run.intent);
        Converter c;
        c.set("CmmModule", run.module).set("InputProfile", link).set("OutputProfile", "device_link_profile");
        c.set("Intent", run.intent);
        PtrOf<IRasterBuffer> in = raster(ModeRgb, 3, 8, n, n * 3, 1, 1, rgb), out;
        ASSERT_EQ(c.process(in, out), 1u) << what;
        plat::test::ExpectNearTransicc(pixelsOf(*out, n), reference[run.icc], what);
    }
}

// Failures of the module route: what the first band answers and what later bands do.
TEST(ColorConverter, ModuleRouteFailures)
{
    // No such file exists, so this row fails for that reason as well; ProfilePathLengthPerModule
    // tests the limit itself with files that are there.
    const std::string longPath(261, 'p');
    const struct {
        const char* what;
        int module;
        std::string input, output;
        int mode, components; // of the band
        // The answers for the first band and for the same band sent again. A failed set-up is not
        // repeated, so a module that did not open its profiles keeps failing. With module 2 no
        // module is in use after the refusal, and the CMY band goes through the direct route.
        uint32_t first, second;
    } rows[] = {
        { "no output profile", 1, kSrgb, "", ModeRgb, 3, 0, 0 },
        { "missing profile", 3, kSrgb, "/nonexistent.icc", ModeRgb, 3, 0, 0 },
        { "device link name with a blank", 1, kSrgb, "device_link_profile ", ModeRgb, 3, 0, 0 },
        { "path of 261 characters", 1, longPath, kCmyk, ModeRgb, 3, 0, 0 },
        { "not a device link", 3, kSrgb, "device_link_profile", ModeRgb, 3, 0, 0 },
        { "grey band", 1, kSrgb, kCmyk, ModeGrey, 1, 0, 0 },
        { "module 2: set-up refused, then the direct route", 2, kSrgb, kCmyk, ModeCmy, 3, 0, 1 },
    };
    for (const auto& row : rows) {
        Converter c;
        c.set("CmmModule", row.module).set("InputProfile", row.input).set("OutputProfile", row.output);
        PtrOf<IRasterBuffer> in = raster(row.mode, row.components, 8, 2, 8, 1, 1, { 10, 20, 30, 40, 50, 60 }), out;
        EXPECT_EQ(c.process(in, out), row.first) << row.what;
        out.release();
        EXPECT_EQ(c.process(in, out), row.second) << row.what;
        // After the reset the set-up runs again, so the band has to answer as the first one did,
        // which for module 2 means going from 1 back to 0.
        c.processing->reset();
        out.release();
        EXPECT_EQ(c.process(in, out), row.first) << row.what << " after reset";
    }
}

// The longest profile path each module opens: 260 characters for the first, 256 for the kit's;
// one character more fails although the file is there.
TEST(ColorConverter, ProfilePathLengthPerModule)
{
    plat::test::TempRoot root;
    // Makes a copy of the sRGB profile at a path of the wanted length. "/p.icc" takes 6
    // characters, so for a base of 20 and a length of 260 the folder name gets 234. The base must
    // be shorter than length - 6, because the subtraction is unsigned and would wrap.
    const auto profileAt = [&](size_t length) {
        // A folder whose name makes root/<folder>/p.icc exactly `length` characters long.
        const std::string base = root.path().string() + "/";
        const std::filesystem::path dir = base + std::string(length - base.size() - 6, 'd');
        std::filesystem::create_directories(dir);
        const std::filesystem::path file = dir / "p.icc";
        std::filesystem::copy_file(kSrgb, file, std::filesystem::copy_options::overwrite_existing);
        return file.string();
    };
    const std::vector<uint8_t> rgb = plat::test::SampleRgb();
    const int n = int(rgb.size() / 3);
    const struct {
        int module;
        size_t length;
        uint32_t result;
    } rows[] = { { 1, 260, 1 }, { 1, 261, 0 }, { 3, 256, 1 }, { 3, 257, 0 } };
    for (const auto& row : rows) {
        const std::string path = profileAt(row.length);
        // Guards the helper: with a path of another length the row would test the wrong limit.
        ASSERT_EQ(path.size(), row.length);
        const std::string what = "module " + std::to_string(row.module) + ", " + std::to_string(row.length);
        Converter c;
        c.set("CmmModule", row.module).set("InputProfile", path).set("OutputProfile", kCmyk);
        PtrOf<IRasterBuffer> in = raster(ModeRgb, 3, 8, n, n * 3, 1, 1, rgb), out;
        EXPECT_EQ(c.process(in, out), row.result) << what;
    }
}

TEST(ColorConverter, MemoryNeed)
{
    // First row: 256 x 4096 + 512 = 1,049,088 bytes for one ink, 4,196,352 for four, and 13,696
    // more make 4,210,048. With nothing to multiply, only the fixed part of 13,696 is left.
    const struct {
        int lines, pixels, inks;
        bool inksGiven;
        uint32_t need;
    } rows[] = {
        { 256, 4096, 4, true, 4210048 },
        { 256, 4096, 4, false, 0 },
        { 32768, 32768, 2, true, 2147498368u }, // past 31 bits: still the figure
        { 65536, 65535, 1, true, 4294915968u }, // the largest band of one ink below 32 bits
        { 65536, 65536, 4, true, 0xFFFFFFFFu }, // past 32 bits: saturated, not wrapped
        { 65536, 65536, 1, true, 0xFFFFFFFFu }, // one ink: 2^32 + 14,208 saturates too
        { 0, 0, 0, true, 13696 },
    };
    for (const auto& row : rows) {
        Converter c;
        ParameterSet* limits = ParameterSet::create();
        // Takes the reference that keeps the set alive; `limits` stays as a plain pointer because
        // addParameter is called on the concrete class.
        PtrOf<IParameterSet> held(limits);
        auto add = [&](const char* name, int v) {
            PtrOf<IParameter> p;
            Parameter::create(p);
            p->Init(name, 1, 1);
            p->SetInteger(0, v);
            limits->addParameter(p);
        };
        add("MaxNumberOfLines", row.lines);
        add("MaxNumberOfPixelsPerLine", row.pixels);
        if (row.inksGiven)
            add("MaxNumberOfInks", row.inks);
        PtrOf<QZ_I_MemoryReceiver> memory;
        queryAs(*c.processing, QZ_I_MemoryReceiver::iid(), memory);
        // Read as unsigned, since a figure of 2^31 or more comes back as a negative int.
        EXPECT_EQ(uint32_t(memory->GetRequiredMemory(held)), row.need) << row.lines << "x" << row.pixels;
    }
}

namespace {

// Ink tables that cannot be made or kept change nothing: a cell of no pixels or a missing array
// keeps the levels and the tables, and only four tables of 256 entries are kept.
TEST(ColorConverter, InkTableRefusals)
{
    PtrOf<CBA_IBase> part;
    ASSERT_EQ(QZ_C_ColorConverter::CreateInstance(QZ_C_ColorConverter::classId(), QZ_I_ColorConverter::iid(), part), 1);
    // The cast down to the class gives access to inkTables(), which the interface lacks. It holds
    // because CreateInstance made exactly this class. `c` owns nothing, so `part` has to live as
    // long as it is used.
    auto* c = static_cast<QZ_C_ColorConverter*>(interfaceCast<QZ_I_ColorConverter>(part).raw());
    // The tables start filled with 7, so a write by a refused call would show up in the
    // comparison.
    std::vector<uint16_t> counts(256, 1), storage(4 * 256, 7);
    uint16_t* t[4] = { &storage[0], &storage[256], &storage[512], &storage[768] };
    struct Compute {
        uint16_t width, height;
        bool withCounts;
    };
    // A cell without width, one without height, and a missing array of counts for the third plane.
    for (const Compute& k : { Compute { 0, 16, true }, Compute { 16, 0, true }, Compute { 16, 16, false } }) {
        EXPECT_EQ(c->computeInkTables(counts.data(), t[0], counts.data(), t[1], k.withCounts ? counts.data() : nullptr, t[2],
                      counts.data(), t[3], k.width, k.height),
            0);
        EXPECT_EQ(std::vector<uint8_t>(c->inkLevels(), c->inkLevels() + 4), std::vector<uint8_t>(4, 255));
        EXPECT_EQ(storage, std::vector<uint16_t>(4 * 256, 7));
    }
    uint16_t* missing[4] = { t[0], t[1], nullptr, t[3] };
    struct Keep {
        uint16_t* const* tables;
        uint8_t count;
        uint16_t entries;
        int result;
    };
    // The accepted call comes last, so the check after the loop sees the tables it left. That
    // check compares pointers: the caller's tables are referred to, not copied.
    for (const Keep& k : { Keep { t, 3, 256, 0 }, Keep { t, 4, 255, 0 }, Keep { missing, 4, 256, 0 },
             Keep { nullptr, 4, 256, 0 }, Keep { t, 4, 256, 1 } })
        EXPECT_EQ(c->setInkTables(k.tables, k.count, k.entries), k.result) << int(k.count) << " " << k.entries;
    EXPECT_EQ(c->inkTables()[2], t[2]);
    // Half of a 16 x 16 cell at full level.
    std::vector<uint16_t> half(256, 0);
    // The first entry is for level 1. All 128 pixels come in there and none later, so the full
    // level covers 128 of 256 pixels: 128 x 255 / 256 = 127.5, cut to 127.
    half[0] = 128;
    EXPECT_EQ(c->computeInkTables(half.data(), t[0], half.data(), t[1], half.data(), t[2], half.data(), t[3], 16, 16), 1);
    EXPECT_EQ(std::vector<uint8_t>(c->inkLevels(), c->inkLevels() + 4), std::vector<uint8_t>(4, 127));
}

} // namespace

// The interface's ink ratios are those of the last corrected inking functions; secondary
// functions take the ink count and samples but leave the functions the conversions read.
TEST(ColorConverter, InkRatiosAndSecondaryInkingFunctions)
{
    Converter c;
    ASSERT_TRUE(c.inks);
    std::array<uint16_t, 255> half {}, full {};
    // 100 levels of 5 pixels make 500 of the 10 x 100 = 1,000 given as limits, a ratio of 127.5
    // that is cut to 127. `full` adds up to 255 x 8 = 2,040 and is held at 255, and the plane
    // without an array also answers 255.
    for (int i = 0; i < 100; ++i)
        half[size_t(i)] = 5;
    full.fill(8);
    std::array<std::array<uint16_t, 256>, 4> out {};
    EXPECT_EQ(c.inks->computeCorrectedInkingFunctions(half.data(), out[0].data(), full.data(), out[1].data(), nullptr,
                  out[2].data(), half.data(), out[3].data(), 10, 100),
        127);
    const uint8_t* ratios = c.inks->getInkRatios();
    ASSERT_NE(ratios, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(ratios, ratios + 4), (std::vector<uint8_t> { 127, 255, 255, 127 }));

    std::vector<uint16_t> identity(256), other(256, 3);
    for (int i = 0; i < 256; ++i)
        identity[size_t(i)] = uint16_t(i * 257);
    uint16_t* primary[4] = { identity.data(), identity.data(), identity.data(), identity.data() };
    uint16_t* secondary[4] = { other.data(), other.data(), other.data(), other.data() };
    EXPECT_EQ(c.inks->setInkingFunctions(primary, 4, 256), 1);
    EXPECT_EQ(c.inks->setSecondaryInkingFunctions(secondary, 3, 17), 1);
    // Compares the address of the pointer array itself, so the converter refers to the caller's
    // array, which has to outlive its use.
    EXPECT_EQ(c.inks->getInkingFunctions(), primary);
}

// A band without lines is only described: the set-up waits for the first band with pixels (a
// module value the set-up refuses fails there, not on the empty band).
TEST(ColorConverter, EmptyBandIsDescribedWithoutTheSetUp)
{
    // The two ways a band can be empty: no lines, or lines without pixels.
    for (const auto& [lines, pixels] : { std::pair { 0, 1001 }, std::pair { 2, 0 } }) {
        Converter c;
        // The set-up refuses module 2, so an answer of 1 for the empty band proves that the set-up
        // has not run yet.
        c.set("CmmModule", 2).set("outputType", "CMY24");
        PtrOf<IRasterBuffer> empty = raster(ModeRgb, 3, 8, pixels, 3003, 1, lines), out;
        empty->SetState(1);
        ASSERT_EQ(c.process(empty, out), 1u) << lines << " lines, " << pixels << " pixels";
        ASSERT_TRUE(out);
        EXPECT_EQ(out->GetFormatCode(), ModeCmy);
        EXPECT_EQ(out->GetLines(), lines);
        // 1001 pixels of 3 bytes are padded from 3003 to 3004 even when there are no lines;
        // without pixels the line length is 0.
        EXPECT_EQ(out->GetBytesPerLine(), pixels ? 3004 : 0);
        EXPECT_EQ(out->GetState(), 1);
        PtrOf<IRasterBuffer> band = raster(ModeRgb, 3, 8, 2, 8, 1, 1, { 10, 20, 30, 40, 50, 60 });
        band->SetState(4);
        out.release();
        EXPECT_EQ(c.process(band, out), 0u) << "the set-up runs with the first band of pixels";
        out.release();
        // The refused set-up is not run again, so the RGB band is now converted to CMY on the
        // direct route.
        EXPECT_EQ(c.process(band, out), 1u);
    }
}
