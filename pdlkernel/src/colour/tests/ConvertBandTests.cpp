#include "colour/DirectConversions.h"
#include "colour/QZ_C_ColorConverter.h"
#include "framework/Parameter.h"
#include "framework/RasterBuffer.h"
#include "graphics/RasterProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "TransiccReference.h"

namespace {

using Bytes = std::vector<uint8_t>;

PtrOf<CBA_IBase> newConverter()
{
    PtrOf<CBA_IBase> c;
    QZ_C_ColorConverter::CreateInstance(QZ_C_ColorConverter::classId(), IProcessing::iid(), c);
    return c;
}

void setParameter(const PtrOf<CBA_IBase>& c, const char* name, int value, const char* text = nullptr)
{
    PtrOf<IParameterSet> set;
    queryAs(*c, IParameterSet::iid(), set);
    PtrOf<IParameter> p;
    Parameter::create(p);
    p->Init(name, 1, 1);
    if (text)
        p->SetString(0, text);
    else
        p->SetInteger(0, value);
    ASSERT_EQ(set->SetParameter(p), 1) << name;
}

int32_t cmmModule(const PtrOf<CBA_IBase>& c)
{
    PtrOf<IParameterSet> set;
    queryAs(*c, IParameterSet::iid(), set);
    PtrOf<IParameter> p;
    Parameter::create(p);
    set->GetParameter("CmmModule", p);
    return p->GetInteger(0);
}

// A processor in the given mode (0 grey, 1 CMY, 2 CMYK) with a converter.
struct Processor {
    RasterProcessor rp;
    PtrOf<CBA_IBase> converter = newConverter();
    Processor(int32_t mode, uint8_t monochrome)
    {
        HalftoneSet set {}; // incomplete: the built-in set with this output type
        set.outputType = mode;
        EXPECT_EQ(rp.configure(&set, nullptr, 0, monochrome, converter), 0);
        EXPECT_EQ(rp.mode(), mode);
    }
};

// A source band of `planes` separate planes of `rows` x `bytesPerRow`.
struct Source {
    std::vector<Bytes> planes;
    RasterBand band;
    Source(uint32_t pixelType, uint32_t width, uint32_t rows, uint32_t bytesPerRow, std::vector<Bytes> data)
        : planes(std::move(data))
    {
        band.pixelType = pixelType;
        band.width = width;
        band.rows = rows;
        band.bytesPerRow = bytesPerRow;
        for (size_t k = 0; k < planes.size(); ++k)
            band.planes[k] = planes[k].data();
    }
};

// Four destination planes of 64 bytes, filled with a marker.
struct Destination {
    std::vector<Bytes> planes { 4, Bytes(64, 0xEE) };
    RasterBand band, planeSource;
    explicit Destination(uint32_t rows)
    {
        band.rows = rows;
        band.sizedBySource = 77;
        for (int k = 0; k < 4; ++k)
            planeSource.planes[k] = planes[size_t(k)].data();
    }
    Bytes row(int plane, uint32_t index, uint32_t bytes) const
    {
        const Bytes& p = planes[size_t(plane)];
        return Bytes(p.begin() + index * band.bytesPerRow, p.begin() + index * band.bytesPerRow + bytes);
    }
};

} // namespace

// Each mode and source type through the converter, against per-pixel values.
TEST(ConvertBand, ModesAndSourceTypes)
{
    // CMYK from three 8-bit ink planes, odd width, two rows: the converter's own ink generation.
    {
        Processor p(RasterProcessor::Cmyk, 0);
        Source s(0, 5, 2, 5, { { 200, 0, 10, 255, 0, 1, 2, 3, 4, 5 }, { 150, 0, 20, 255, 0, 6, 7, 8, 9, 10 },
                                   { 100, 1, 30, 255, 9, 11, 12, 13, 14, 15 } });
        Destination d(2);
        ASSERT_EQ(p.rp.convertBand(s.band, d.band, d.planeSource), 0);
        EXPECT_EQ(d.band.pixelType, 5u);
        EXPECT_EQ(d.band.bytesPerRow, 5u);
        EXPECT_EQ(d.band.planeBytes, 10u);
        EXPECT_EQ(d.band.sizedBySource, 77u);
        PtrOf<QZ_I_ColorConverter> inks;
        queryAs(*p.converter, QZ_I_ColorConverter::iid(), inks);
        for (uint32_t i = 0; i < 2; ++i)
            for (uint32_t x = 0; x < 5; ++x) {
                uint8_t want[4];
                inks->generateInks(s.planes[0][i * 5 + x], s.planes[1][i * 5 + x], s.planes[2][i * 5 + x], &want[0],
                    &want[1], &want[2], &want[3]);
                for (int k = 0; k < 4; ++k)
                    EXPECT_EQ(d.planes[size_t(k)][i * 5 + x], want[k]) << i << "," << x << " ink " << k;
            }
        EXPECT_EQ(d.planes[3][0], 100);
        EXPECT_EQ(d.planes[0][10], 0xEE); // nothing past the rows
    }
    // Grey from three 8-bit planes and from four 8-bit planes.
    {
        Processor p(RasterProcessor::Grey, 0);
        Source s(0, 2, 1, 2, { { 255, 100 }, { 255, 100 }, { 255, 100 } });
        Destination d(1);
        ASSERT_EQ(p.rp.convertBand(s.band, d.band, d.planeSource), 0);
        EXPECT_EQ(d.band.pixelType, 1u);
        EXPECT_EQ(d.band.sizedBySource, 0u);
        EXPECT_EQ(d.row(0, 0, 2), (Bytes { 255, 100 }));
        EXPECT_EQ(d.planes[1][0], 0xEE);
        Source k(5, 1, 1, 1, { { 100 }, { 100 }, { 100 }, { 200 } });
        Destination e(1);
        ASSERT_EQ(p.rp.convertBand(k.band, e.band, e.planeSource), 0);
        EXPECT_EQ(e.row(0, 0, 1), (Bytes { 255 }));
    }
    // CMYK 1-bit from three 1-bit planes.
    {
        Processor p(RasterProcessor::Cmyk, 0);
        Source s(3, 8, 1, 1, { { 0xF0 }, { 0xCC }, { 0xAA } });
        Destination d(1);
        ASSERT_EQ(p.rp.convertBand(s.band, d.band, d.planeSource), 0);
        EXPECT_EQ(d.band.pixelType, 4u);
        EXPECT_EQ((Bytes { d.planes[0][0], d.planes[1][0], d.planes[2][0], d.planes[3][0] }),
            (Bytes { 0x70, 0x4C, 0x2A, 0x80 }));
    }
}

// Grey and bilevel sources need the monochrome flag; with it one "CMY24" step serves CMY.
TEST(ConvertBand, MonochromeSources)
{
    for (uint8_t monochrome : { 0, 1 }) {
        Processor p(RasterProcessor::Cmy, monochrome);
        Source s(1, 3, 1, 3, { { 0, 128, 255 } });
        Destination d(1);
        ASSERT_EQ(p.rp.convertBand(s.band, d.band, d.planeSource), 0);
        if (!monochrome) {
            EXPECT_EQ(d.band.pixelType, 0u);
            EXPECT_EQ(d.planes[0], Bytes(64, 0xEE));
            continue;
        }
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(d.row(k, 0, 3), (Bytes { 0, 128, 255 })) << k;
        EXPECT_EQ(cmmModule(p.converter), 0);
    }
    // A bilevel source of ten pixels into CMYK.
    Processor p(RasterProcessor::Cmyk, 1);
    Source s(2, 10, 1, 2, { { 0x80, 0x40 } });
    Destination d(1);
    ASSERT_EQ(p.rp.convertBand(s.band, d.band, d.planeSource), 0);
    EXPECT_EQ(d.band.bytesPerRow, 10u);
    EXPECT_EQ(d.row(3, 0, 10), (Bytes { 255, 0, 0, 0, 0, 0, 0, 0, 0, 255 }));
    EXPECT_EQ(d.row(0, 0, 10), (Bytes { 255, 0, 0, 0, 0, 0, 0, 0, 0, 255 })); // no removal by default
    EXPECT_EQ(d.band.sizedBySource, 77u);
}

// What is refused: nothing to do (0, untouched) or a failure (1024).
TEST(ConvertBand, RefusedCombinations)
{
    {
        Processor p(RasterProcessor::Cmy, 1);
        Source rgb(0, 2, 1, 2, { { 1, 2 }, { 3, 4 }, { 5, 6 } });
        Destination d(1);
        EXPECT_EQ(p.rp.convertBand(rgb.band, d.band, d.planeSource), 0); // no module
        EXPECT_EQ(d.band.pixelType, 0u);
        EXPECT_EQ(d.band.planes[0], nullptr);
        Source four(4, 8, 1, 1, { { 1 }, { 2 }, { 3 }, { 4 } });
        EXPECT_EQ(p.rp.convertBand(four.band, d.band, d.planeSource), 1024);
        Source bits(6, 8, 1, 1, { { 1 } });
        EXPECT_EQ(p.rp.convertBand(bits.band, d.band, d.planeSource), 0);
    }
    {
        // A converter that is not a colour converter.
        RasterProcessor rp;
        PtrOf<IRasterBuffer> notAConverter;
        RasterBuffer::create(notAConverter, 1, 1, 1, 8, 1, 1, 1);
        rp.configure(nullptr, nullptr, 0, 0, PtrOf<CBA_IBase>(notAConverter.raw()));
        Source s(0, 1, 1, 1, { { 1 }, { 2 }, { 3 } });
        Destination d(1);
        EXPECT_EQ(rp.convertBand(s.band, d.band, d.planeSource), 1024);
        RasterProcessor empty;
        EXPECT_THROW(empty.convertBand(s.band, d.band, d.planeSource), CBA_NullObject);
    }
}

// With a module: inks to RGB, the ICC transform, back to inks; checked against transicc.
TEST(ConvertBand, ModuleRouteMatchesTransicc)
{
    const std::string srgb = "/usr/share/color/icc/sRGB.icc", wide = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
    const std::vector<uint8_t> rgb = plat::test::SampleRgb();
    const uint32_t n = uint32_t(rgb.size() / 3);
    std::vector<Bytes> planes(3, Bytes(n));
    for (uint32_t x = 0; x < n; ++x)
        for (int k = 0; k < 3; ++k)
            planes[size_t(k)][x] = uint8_t(255 - rgb[x * 3 + size_t(k)]);
    // transicc prints RGB in 0..255 when asked for 8-bit output: read it as "levels" of percent.
    const std::vector<int> reference = plat::test::Transicc("-i" + srgb + " -o" + wide, 0, rgb);
    ASSERT_EQ(reference.size(), size_t(n) * 3);
    for (int module : { 1, 3 }) {
        Processor p(RasterProcessor::Cmy, 0);
        setParameter(p.converter, "CmmModule", module);
        setParameter(p.converter, "InputProfile", 0, srgb.c_str());
        setParameter(p.converter, "OutputProfile", 0, wide.c_str());
        Source s(0, n, 1, n, planes);
        std::vector<Bytes> out(3, Bytes(n, 0xEE));
        RasterBand d, planeSource;
        d.rows = 1;
        for (int k = 0; k < 3; ++k)
            planeSource.planes[k] = out[size_t(k)].data();
        ASSERT_EQ(p.rp.convertBand(s.band, d, planeSource), 0) << module;
        EXPECT_EQ(cmmModule(p.converter), module); // put back after the band
        for (uint32_t x = 0; x < n; ++x)
            for (int k = 0; k < 3; ++k) {
                const int want = 255 - int(std::lround(reference[x * 3 + size_t(k)] / 2.55));
                EXPECT_LE(std::abs(int(out[size_t(k)][x]) - want), plat::test::kTransiccTolerance)
                    << "module " << module << " sample " << x << " ink " << k;
            }
    }
}

// The bypass leaves the module out in three-plane mode only: there a three-plane 8-bit band has
// nothing to do without a module, so it comes back untouched and the module setting stays; in
// four-plane mode the band still goes through the module.
TEST(ConvertBand, CmmBypassInThreePlaneModeOnly)
{
    const std::string srgb = "/usr/share/color/icc/sRGB.icc",
                      wide = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
    const std::vector<uint8_t> rgb = plat::test::SampleRgb();
    const uint32_t n = uint32_t(rgb.size() / 3);
    std::vector<Bytes> inks(3, Bytes(n));
    for (uint32_t x = 0; x < n; ++x)
        for (int k = 0; k < 3; ++k)
            inks[size_t(k)][x] = uint8_t(255 - rgb[x * 3 + size_t(k)]);
    // The planes a band becomes with the module given (0: none) and the bypass set.
    const auto convert = [&](int32_t mode, int module, int32_t bypass, int32_t& result, int32_t& moduleAfter) {
        Processor p(mode, 0);
        setParameter(p.converter, "CmmModule", module);
        setParameter(p.converter, "InputProfile", 0, srgb.c_str());
        setParameter(p.converter, "OutputProfile", 0, wide.c_str());
        p.rp.setCmmBypass(bypass);
        EXPECT_EQ(p.rp.cmmBypass(), bypass);
        Source s(0, n, 1, n, inks);
        std::vector<Bytes> out(4, Bytes(n, 0xEE));
        RasterBand d, planeSource;
        d.rows = 1;
        for (int k = 0; k < 4; ++k)
            planeSource.planes[k] = out[size_t(k)].data();
        result = p.rp.convertBand(s.band, d, planeSource);
        moduleAfter = cmmModule(p.converter);
        return out;
    };
    int32_t result = -1, module = -1;
    // Three planes: bypassed, nothing to do; without the bypass the module converts.
    EXPECT_EQ(convert(RasterProcessor::Cmy, 1, 1, result, module), std::vector<Bytes>(4, Bytes(n, 0xEE)));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(module, 1);
    const std::vector<Bytes> threeByModule = convert(RasterProcessor::Cmy, 1, 0, result, module);
    EXPECT_EQ(result, 0);
    EXPECT_NE(threeByModule[0], Bytes(n, 0xEE));
    // Four planes: the bypass changes nothing, and the module made a difference.
    const std::vector<Bytes> fourByModule = convert(RasterProcessor::Cmyk, 1, 0, result, module);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(convert(RasterProcessor::Cmyk, 1, 1, result, module), fourByModule);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(module, 1);
    EXPECT_NE(convert(RasterProcessor::Cmyk, 0, 1, result, module), fourByModule);
}
