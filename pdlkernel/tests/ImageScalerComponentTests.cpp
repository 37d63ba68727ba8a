// The scaling component driven as the pipeline drives it: parameters, call order, geometry and
// band steps (with the subsampling-duplication scaler).
#include "framework/CBA_Exception.h"
#include "framework/Parameter.h"
#include "framework/ParameterSet.h"
#include "framework/RasterBuffer.h"
#include "scaling/QZ_C_ImageScaler.h"
#include "support/ScalerParameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

struct Scaler {
    PtrOf<IProcessing> processing;
    PtrOf<IParameterSet> parameters;
    PtrOf<QZ_I_GeometryComputation> geometry;
    PtrOf<QZ_I_MemoryReceiver> memory;
    QZ_C_ImageScaler* raw { nullptr };
};

Scaler makeScaler()
{
    PtrOf<CBA_IBase> part;
    EXPECT_EQ(1, QZ_C_ImageScaler::CreateInstance(QZ_C_ImageScaler::classId(), IProcessing::iid(), part));
    Scaler s;
    s.processing = interfaceCast<IProcessing>(part);
    queryAs(*s.processing, IParameterSet::iid(), s.parameters);
    queryAs(*s.processing, QZ_I_GeometryComputation::iid(), s.geometry);
    queryAs(*s.processing, QZ_I_MemoryReceiver::iid(), s.memory);
    s.raw = dynamic_cast<QZ_C_ImageScaler*>(s.processing.get());
    return s;
}

using scalerparams::callParameters;
using scalerparams::ints;
using scalerparams::number;
using scalerparams::text;

// Call parameters asking for the destination lines first..last (the pixels from firstPixel of a
// width-wide image).
PtrOf<CBA_IBase> produce(int first, int last, int width, int lastWindow, int firstPixel = 0)
{
    ParameterSet* set = ParameterSet::create();
    PtrOf<IParameterSet> held(set);
    set->addParameter(ints("Buffer_Produce_Window", { first, firstPixel, last, width - 1 }, 4));
    set->addParameter(ints("Last_Produce_Window", { lastWindow }, 4));
    return PtrOf<CBA_IBase>(static_cast<CBA_BaseComponent*>(set));
}

PtrOf<IRasterBuffer> greyBand(int lines, int pixels, int x, int y, int flags, const std::vector<uint8_t>& image,
    int imagePixels)
{
    PtrOf<IRasterBuffer> b;
    const int bpl = (pixels + 3) / 4 * 4;
    RasterBuffer::create(b, 11, lines, 1, 8, pixels, bpl, 1);
    for (int j = 0; j < lines; ++j)
        std::memcpy(b->GetData() + j * bpl, image.data() + (y + j) * imagePixels + x, static_cast<size_t>(pixels));
    b->SetPosition(x, y);
    b->SetState(flags);
    return b;
}

TEST(ImageScalerComponent, ConfigurationAndCallOrder)
{
    Scaler s = makeScaler();
    PtrOf<QZ_I_ImageScaler> version;
    queryAs(*s.processing, QZ_I_ImageScaler::iid(), version);
    EXPECT_STREQ("1.1.6_RC2", version->GetVersion());
    EXPECT_EQ(10u, s.parameters->GetParameterCount(7));

    std::vector<uint8_t> image(64, 5);
    PtrOf<IRasterBuffer> out;
    // A band that is not a first band at an unconfigured component comes back unchanged.
    PtrOf<IRasterBuffer> middle = greyBand(2, 8, 0, 0, 2, image, 8);
    EXPECT_EQ(1u, s.processing->process(middle, out, callParameters()));
    EXPECT_EQ(middle.raw(), out.raw());

    ASSERT_EQ(1, s.parameters->SetParameter(text("Scaling_algorithm", "BlackPixelConservation")));
    PtrOf<IRasterBuffer> first = greyBand(2, 8, 0, 0, 1, image, 8);
    EXPECT_EQ(0u, s.processing->process(first, out, callParameters()));
    EXPECT_EQ(first.raw(), out.raw());
    EXPECT_EQ(0, s.raw->state());

    ASSERT_EQ(1, s.parameters->SetParameter(text("Scaling_algorithm", "SubSampling")));
    ASSERT_EQ(1, s.parameters->SetParameter(text("Scaling_mode", "interpolation ")));
    int32_t a = 0, b = 0;
    EXPECT_EQ(0, s.geometry->ComputeInputRange(1, 3, 3, a, b));
    ASSERT_EQ(1, s.parameters->SetParameter(text("Scaling_mode", "INTERPOLATION")));
    ASSERT_EQ(1, s.parameters->SetParameter(ints("Src_Window", { 0, 0, 19, 39 })));
    ASSERT_EQ(1, s.parameters->SetParameter(ints("Dest_Window", { 100, 200, 109, 219 })));
    // Memory limits are taken before the configuration only; the context's last algorithm (black
    // pixel conservation) has no scaler to ask, so the need is 0.
    PtrOf<IParameterSet> limits(ParameterSet::create());
    auto* ls = dynamic_cast<ParameterSet*>(limits.get());
    ls->addParameter(ints("MaxNumberOfLines", { 10 }));
    ls->addParameter(ints("MaxNumberOfPixelsPerLine", { 20 }));
    ls->addParameter(ints("MaxNumberOfInks", { 3 }));
    EXPECT_EQ(0, s.memory->GetRequiredMemory(limits));
    // A geometry query configures: destination lines 103 need source lines 6 and 7.
    ASSERT_EQ(1, s.geometry->ComputeInputRange(1, 103, 103, a, b));
    EXPECT_EQ(6, a);
    EXPECT_EQ(7, b);
    EXPECT_EQ(1, s.raw->state());
    EXPECT_EQ(0, s.memory->GetRequiredMemory(limits));
    int32_t fe = 0, le = 0;
    ASSERT_EQ(1, s.geometry->ComputeOutputRange(0, 4, 7, a, b, fe, le));
    EXPECT_EQ(202, a);
    EXPECT_EQ(203, b);
    s.processing->reset();
    EXPECT_EQ(0, s.raw->state());
    PtrOf<IParameter> kept;
    Parameter::create(kept);
    ASSERT_EQ(1, s.parameters->GetParameter("Scaling_mode", kept));
    EXPECT_STREQ("INTERPOLATION", kept->GetString(0));
}

TEST(ImageScalerComponent, PassThroughMovesTheOrigin)
{
    Scaler s = makeScaler();
    ASSERT_EQ(1, s.parameters->SetParameter(text("Scaling_algorithm", "subsamplingduplication")));
    ASSERT_EQ(1, s.parameters->SetParameter(ints("Dest_Window_Start", { 30, 40 })));
    std::vector<uint8_t> image(64, 5);
    PtrOf<IRasterBuffer> band = greyBand(2, 8, 0, 0, 1, image, 8);
    PtrOf<IRasterBuffer> out;
    ASSERT_EQ(1u, s.processing->process(band, out, callParameters()));
    EXPECT_EQ(band.raw(), out.raw());
    int x = 0, y = 0;
    out->GetPosition(&x, &y);
    EXPECT_EQ(40, x);
    EXPECT_EQ(30, y);
}

TEST(ImageScalerComponent, BandsScaleLikeTheIndexRule)
{
    struct Case {
        double vertical, horizontal;
    };
    for (const Case& c : { Case { 0.5, 0.5 }, Case { 2.0, 1.5 }, Case { 0.4, 3.0 } }) {
        Scaler s = makeScaler();
        ASSERT_EQ(1, s.parameters->SetParameter(text("Scaling_algorithm", "Subsampling")));
        ASSERT_EQ(1, s.parameters->SetParameter(number("Vert_scaling_factor", c.vertical)));
        ASSERT_EQ(1, s.parameters->SetParameter(number("Horiz_scaling_factor", c.horizontal)));
        const int lines = 30, pixels = 20;
        std::vector<uint8_t> image(static_cast<size_t>(lines * pixels));
        std::mt19937 rng(101);
        for (auto& v : image)
            v = static_cast<uint8_t>(rng());
        const int outLines = static_cast<int>(lines * c.vertical), outPixels = static_cast<int>(pixels * c.horizontal);
        std::vector<int> canvas(static_cast<size_t>(outLines * outPixels), -1);
        bool sawLast = false;
        for (int y = 0; y < lines; y += 8) {
            const int n = std::min(8, lines - y);
            const int flags = y == 0 ? 1 : y + 8 >= lines ? 4 : 2;
            PtrOf<IRasterBuffer> band = greyBand(n, pixels, 0, y, flags, image, pixels);
            uint32_t r = 9;
            while (r == 9) {
                PtrOf<IRasterBuffer> out;
                r = s.processing->process(band, out, callParameters());
                ASSERT_TRUE(r == 1 || r == 9) << r;
                int ox = 0, oy = 0;
                out->GetPosition(&ox, &oy);
                for (int j = 0; j < out->GetLines(); ++j)
                    for (int i = 0; i < out->GetPixelsPerLine(); ++i) {
                        ASSERT_TRUE(oy + j < outLines && ox + i < outPixels);
                        canvas[static_cast<size_t>((oy + j) * outPixels + ox + i)]
                            = out->GetData()[j * out->GetBytesPerLine() + i];
                    }
                sawLast = sawLast || (out->GetState() & 4);
            }
        }
        EXPECT_TRUE(sawLast);
        EXPECT_EQ(0, s.raw->state()); // the image is complete: ready for the next one
        // Reference: output (y, x) takes source (floor(y / v), floor(x / h)) for these exact ratios.
        for (int y = 0; y < outLines; ++y)
            for (int x = 0; x < outPixels; ++x) {
                const int sy = static_cast<int>(y / c.vertical + 1e-9), sx = static_cast<int>(x / c.horizontal + 1e-9);
                ASSERT_EQ(image[static_cast<size_t>(sy * pixels + sx)], canvas[static_cast<size_t>(y * outPixels + x)])
                    << c.vertical << "x" << c.horizontal << " at " << y << "," << x;
            }
    }
}

// Produce windows as the image processor asks for them: the band step checks where the input
// starts, refuses lines already produced, and flags the first and the final output band.
TEST(ImageScalerComponent, ProduceWindowsAndBandFlags)
{
    const int pixels = 8;
    std::vector<uint8_t> image(static_cast<size_t>(40 * pixels));
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i / pixels);
    const auto configured = [] {
        Scaler s = makeScaler();
        EXPECT_EQ(1, s.parameters->SetParameter(text("Scaling_algorithm", "Subsampling")));
        EXPECT_EQ(1, s.parameters->SetParameter(number("Vert_scaling_factor", 0.5)));
        return s;
    };

    // A single-band image: one output band flagged first and last (5).
    {
        Scaler s = configured();
        PtrOf<IRasterBuffer> out;
        ASSERT_EQ(
            1u, s.processing->process(greyBand(4, pixels, 0, 0, 5, image, pixels), out, produce(0, 1, pixels, 1)));
        EXPECT_EQ(5, out->GetState());
        EXPECT_EQ(2, out->GetLines());
        EXPECT_EQ(0, s.raw->state());
    }
    // Two bands: the first output band carries bit 0 only, the one holding the final line bit 2;
    // asking again for lines already produced gives 0.
    {
        Scaler s = configured();
        PtrOf<IRasterBuffer> out;
        ASSERT_EQ(
            1u, s.processing->process(greyBand(4, pixels, 0, 0, 1, image, pixels), out, produce(0, 1, pixels, 0)));
        EXPECT_EQ(1, out->GetState());
        EXPECT_EQ(2, out->GetLines());
        PtrOf<IRasterBuffer> again;
        EXPECT_EQ(
            0u, s.processing->process(greyBand(4, pixels, 0, 4, 2, image, pixels), again, produce(0, 1, pixels, 0)));
        ASSERT_EQ(
            1u, s.processing->process(greyBand(4, pixels, 0, 4, 4, image, pixels), out, produce(2, 3, pixels, 1)));
        EXPECT_EQ(4, out->GetState());
        int x = 0, y = 0;
        out->GetPosition(&x, &y);
        EXPECT_EQ(2, y);
        EXPECT_EQ(4, out->GetData()[0]); // destination line 2 is source line 4
        EXPECT_EQ(0, s.raw->state());
    }
    // A first band that starts one line after the line the produce window needs: refused, and the
    // state has moved on, so the next band is no longer checked as a first band.
    {
        Scaler s = configured();
        PtrOf<IRasterBuffer> out;
        EXPECT_EQ(
            0u, s.processing->process(greyBand(4, pixels, 0, 1, 1, image, pixels), out, produce(0, 1, pixels, 0)));
        EXPECT_EQ(2, s.raw->state());
    }
    // Output limited to two lines a band: result 9, and the next call continues from the retained
    // copy even when it is handed an input without lines.
    {
        Scaler s = configured();
        PtrOf<IParameterSet> limits(ParameterSet::create());
        auto* ls = dynamic_cast<ParameterSet*>(limits.get());
        ls->addParameter(ints("MaxNumberOfLines", { 2 }));
        ls->addParameter(ints("MaxNumberOfPixelsPerLine", { 64 }));
        ls->addParameter(ints("MaxNumberOfInks", { 1 }));
        s.memory->GetRequiredMemory(limits);
        PtrOf<IRasterBuffer> out;
        ASSERT_EQ(
            9u, s.processing->process(greyBand(8, pixels, 0, 0, 5, image, pixels), out, produce(0, 3, pixels, 1)));
        EXPECT_EQ(2, out->GetLines());
        EXPECT_EQ(3, s.raw->state());
        PtrOf<IRasterBuffer> empty;
        RasterBuffer::create(empty, 11, 0, 1, 8, pixels, 8, 1);
        ASSERT_EQ(1u, s.processing->process(empty, out, produce(0, 3, pixels, 1)));
        ASSERT_EQ(2, out->GetLines());
        int x = 0, y = 0;
        out->GetPosition(&x, &y);
        EXPECT_EQ(2, y);
        EXPECT_EQ(4, out->GetData()[0]); // destination line 2 is source line 4
        EXPECT_EQ(4, out->GetState() & 4);
    }
}

// Without memory limits an output band holds about as many pixels as its input band: 1000 lines of
// 100 pixels made 4000 lines of 50 come out as two bands of 2000 lines.
TEST(ImageScalerComponent, UnlimitedBandsHoldAboutTheInputsPixels)
{
    Scaler s = makeScaler();
    ASSERT_EQ(1, s.parameters->SetParameter(text("Scaling_algorithm", "Subsampling")));
    ASSERT_EQ(1, s.parameters->SetParameter(number("Vert_scaling_factor", 4.0)));
    ASSERT_EQ(1, s.parameters->SetParameter(number("Horiz_scaling_factor", 0.5)));
    std::vector<uint8_t> image(1000 * 100);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i / 100);
    PtrOf<IRasterBuffer> out;
    ASSERT_EQ(9u, s.processing->process(greyBand(1000, 100, 0, 0, 5, image, 100), out, callParameters()));
    EXPECT_EQ(2000, out->GetLines());
    EXPECT_EQ(50, out->GetPixelsPerLine());
    EXPECT_EQ(1, out->GetState());
    PtrOf<IRasterBuffer> empty;
    RasterBuffer::create(empty, 11, 0, 1, 8, 100, 100, 1);
    ASSERT_EQ(1u, s.processing->process(empty, out, callParameters()));
    EXPECT_EQ(2000, out->GetLines());
    int x = 0, y = 0;
    out->GetPosition(&x, &y);
    EXPECT_EQ(2000, y);
    EXPECT_EQ(4, out->GetState());
    EXPECT_EQ(static_cast<uint8_t>(500), out->GetData()[0]); // destination line 2000 is source line 500
}

// A first band whose format the scaler refuses returns the scaler's code; the bands after it keep
// failing instead of being scaled without a format.
TEST(ImageScalerComponent, RefusedFormatKeepsFailing)
{
    Scaler s = makeScaler();
    ASSERT_EQ(1, s.parameters->SetParameter(number("Vert_scaling_factor", 0.5)));
    ASSERT_EQ(1, s.parameters->SetParameter(number("Horiz_scaling_factor", 0.5)));
    std::vector<uint8_t> image(16 * 8, 7);
    PtrOf<IRasterBuffer> first = greyBand(8, 8, 0, 0, 1, image, 8);
    first->SetFormatCode(13);
    PtrOf<IRasterBuffer> out;
    EXPECT_EQ(5u, s.processing->process(first, out, produce(0, 3, 4, 0)));
    for (int flags : { 2, 4 }) {
        PtrOf<IRasterBuffer> next = greyBand(8, 8, 0, 8, flags, image, 8);
        next->SetFormatCode(13);
        PtrOf<IRasterBuffer> got;
        EXPECT_EQ(0u, s.processing->process(next, got, produce(4, 7, 4, flags == 4 ? 1 : 0))) << flags;
    }
}

// A limits set without one of its three values raises when that value is read; an empty input
// raises too. Neither configures the component.
TEST(ImageScalerComponent, MissingLimitsAndEmptyInputsRaise)
{
    Scaler s = makeScaler();
    PtrOf<IParameterSet> limits(ParameterSet::create());
    auto* ls = dynamic_cast<ParameterSet*>(limits.get());
    ls->addParameter(ints("MaxNumberOfLines", { 10 }));
    ls->addParameter(ints("MaxNumberOfPixelsPerLine", { 20 }));
    EXPECT_THROW(s.memory->GetRequiredMemory(limits), BasicError_OutOfRange);
    ls->addParameter(ints("MaxNumberOfInks", { 3 }));
    // Area mapping (the default) asks lines x pixels x inks x 2 + pixels x inks x 5.
    EXPECT_EQ(10 * 20 * 3 * 2 + 20 * 3 * 5, s.memory->GetRequiredMemory(limits));
    PtrOf<IRasterBuffer> none, out;
    EXPECT_THROW(s.processing->process(none, out, callParameters()), CBA_NullObject);
    EXPECT_EQ(0, s.raw->state());
}

// A produce window that starts inside the image (an image clipped at the top and left): the first
// band starts at the first source line and pixel the window needs, and every pixel of the window
// takes the source pixel of the index rule.
TEST(ImageScalerComponent, SubsampledWindowStartingInsideTheImage)
{
    struct Case {
        double vertical, horizontal;
        uint32_t ln, ld, pn, pd; // output units per input units
    };
    const int lines = 30, pixels = 20;
    std::vector<uint8_t> image(static_cast<size_t>(lines * pixels));
    std::mt19937 rng(7);
    for (auto& v : image)
        v = static_cast<uint8_t>(rng());
    for (const Case& c : { Case { 0.5, 0.5, 1, 2, 1, 2 }, Case { 2.0, 2.5, 2, 1, 5, 2 }, Case { 0.4, 3.0, 2, 5, 3, 1 },
             Case { 1.5, 0.4, 3, 2, 2, 5 } })
        for (const auto& [l0, p0] : { std::pair { 1, 1 }, std::pair { 3, 2 }, std::pair { 4, 5 } }) {
            Scaler s = makeScaler();
            ASSERT_EQ(1, s.parameters->SetParameter(text("Scaling_algorithm", "Subsampling")));
            ASSERT_EQ(1, s.parameters->SetParameter(number("Vert_scaling_factor", c.vertical)));
            ASSERT_EQ(1, s.parameters->SetParameter(number("Horiz_scaling_factor", c.horizontal)));
            const int outLines = lines * int(c.ln) / int(c.ld), outPixels = pixels * int(c.pn) / int(c.pd);
            int32_t sy0 = 0, sy1 = 0, sx0 = 0, sx1 = 0;
            ASSERT_EQ(1, s.geometry->ComputeInputRange(1, l0, l0, sy0, sy1));
            ASSERT_EQ(1, s.geometry->ComputeInputRange(0, p0, p0, sx0, sx1));
            std::vector<int> canvas(static_cast<size_t>(outLines * outPixels), -1);
            for (int y = sy0; y < lines;) {
                const int n = std::min(7, lines - y);
                PtrOf<IRasterBuffer> band
                    = greyBand(n, pixels - sx0, sx0, y, (y == sy0 ? 1 : 2) | (y + n == lines ? 4 : 0), image, pixels);
                uint32_t r = 9;
                for (int calls = 0; r == 9 && calls < 50; ++calls) {
                    PtrOf<IRasterBuffer> out;
                    r = s.processing->process(band, out, produce(l0, outLines - 1, outPixels, 1, p0));
                    ASSERT_TRUE(r == 1 || r == 9) << c.vertical << "x" << c.horizontal << " from " << l0 << "," << p0
                                                  << " band " << y << ": " << r;
                    int ox = 0, oy = 0;
                    out->GetPosition(&ox, &oy);
                    for (int j = 0; j < out->GetLines(); ++j)
                        for (int i = 0; i < out->GetPixelsPerLine(); ++i) {
                            ASSERT_TRUE(oy + j >= l0 && oy + j < outLines && ox + i >= p0 && ox + i < outPixels)
                                << oy + j << "," << ox + i;
                            canvas[static_cast<size_t>((oy + j) * outPixels + ox + i)]
                                = out->GetData()[j * out->GetBytesPerLine() + i];
                        }
                }
                y += n;
            }
            for (int y = l0; y < outLines; ++y)
                for (int x = p0; x < outPixels; ++x) {
                    const uint32_t sy = uint32_t(y) * c.ld / c.ln, sx = uint32_t(x) * c.pd / c.pn;
                    ASSERT_EQ(image[sy * pixels + sx], canvas[static_cast<size_t>(y * outPixels + x)])
                        << c.vertical << "x" << c.horizontal << " from " << l0 << "," << p0 << " at " << y << "," << x;
                }
        }
}

// A 100-line image halved in bands of 33: the last band holds only line 99, which no output line
// takes. It ends the image with an empty band flagged final instead of failing.
TEST(ImageScalerComponent, LastBandOfUntakenLinesEndsTheImage)
{
    Scaler s = makeScaler();
    ASSERT_EQ(1, s.parameters->SetParameter(text("Scaling_algorithm", "Subsampling")));
    ASSERT_EQ(1, s.parameters->SetParameter(number("Vert_scaling_factor", 0.5)));
    std::vector<uint8_t> image(100 * 8, 3);
    struct Band {
        int first, lines, flags, outLines, outFirst, outFlags;
    };
    for (const Band& b : { Band { 0, 33, 1, 17, 0, 1 }, Band { 33, 33, 2, 16, 17, 2 }, Band { 66, 33, 2, 17, 33, 2 },
             Band { 99, 1, 4, 0, 50, 4 } }) {
        PtrOf<IRasterBuffer> out;
        ASSERT_EQ(
            1u, s.processing->process(greyBand(b.lines, 8, 0, b.first, b.flags, image, 8), out, produce(0, 49, 8, 1)))
            << b.first;
        int x = 0, y = 0;
        out->GetPosition(&x, &y);
        EXPECT_EQ(b.outLines, out->GetLines()) << b.first;
        EXPECT_EQ(b.outFirst, y) << b.first;
        EXPECT_EQ(b.outFlags, out->GetState()) << b.first;
    }
    EXPECT_EQ(0, s.raw->state()); // ready for the next image
}

} // namespace
