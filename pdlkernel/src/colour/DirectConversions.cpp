/*
 * Converts rasters between bilevel, grey, RGB, CMY and CMYK pixel by pixel or byte by byte,
 * without profiles. A routine first compares the rasters with the exact description it expects,
 * then builds a view that proves the buffers large enough, and only then loops over the input's
 * lines and pixels. The output must be described beforehand; only the two interleaving changes
 * describe it themselves. Bilevel to CMY or CMYK runs in stages through temporary rasters. The ink
 * generator passed along matters only to the palette conversions and to CMYK ink generation, which
 * needs its tables built first.
 */
#include "colour/DirectConversions.h"

#include "colour/InkGenerator.h"
#include "framework/CBA_BaseComponent.h"
#include "framework/IBuffer.h"

#include <algorithm>
#include <cstring>

namespace direct {
namespace {

// Compares mode, component count and depth only; the interleaving is left to the views.
bool described(IRasterBuffer& r, int mode, int components, int bits)
{
    return r.GetFormatCode() == mode && r.GetComponents() == components && r.GetBitsPerComponent() == bits;
}

// The raster holds `lines` lines of at least `lineBytes` bytes each.
bool holds(IRasterBuffer& r, int lines, uint64_t lineBytes)
{
    // An empty request passes even with null data, since no loop will touch it. Otherwise the last
    // line needs its full stride too: 100 lines with a stride of 48 need a length of 4800, even if
    // only 36 bytes of each line are used. The product is 64-bit so that it cannot overflow an
    // int.
    const int bpl = r.GetBytesPerLine();
    if (lines <= 0 || lineBytes == 0)
        return true;
    return r.GetLines() >= lines && bpl >= 0 && uint64_t(bpl) >= lineBytes && r.GetData()
        && uint64_t(lines) * uint64_t(bpl) <= uint64_t(std::max(r.GetLength(), 0));
}

// 8-bit components: component k of pixel x on line i at i * bpl + x * step + k * offset.
struct Bytes {
    // With pixel-interleaved CMY (step 3, offset 1), component 1 of pixel 2 is at byte 2 x 3 + 1 =
    // 7 of its line. Line-interleaved with a stride of 36 (step 1, offset 12), it is at byte 2 +
    // 12 = 14.
    uint8_t* data { nullptr };
    size_t bpl { 0 }, offset { 0 }, step { 1 };
    uint8_t& at(int line, int x, int k) const { return data[size_t(line) * bpl + size_t(x) * step + size_t(k) * offset]; }
};

// A view of an 8-bit raster of C components sized for `lines` x `pixels`; grey rasters are
// plain bytes whatever their interleaving.
bool bytesView(IRasterBuffer& r, int components, int lines, int pixels, Bytes& v)
{
    v.data = r.GetData();
    v.bpl = size_t(std::max(r.GetBytesPerLine(), 0));
    if (components == 1) {
        v.offset = 0, v.step = 1;
    } else if (r.GetOrganisation() == 1) {
        v.offset = 1, v.step = size_t(components);
    } else if (r.GetOrganisation() == 2) {
        v.offset = v.bpl / size_t(components), v.step = 1;
        // A run shorter than the line's pixels would make one component read or write into the
        // next one's run. A stride of 36 with 3 components allows at most 12 pixels.
        if (v.offset < size_t(std::max(pixels, 0)))
            return false;
    } else {
        // Plane interleaving cannot be expressed by a single line stride as used here, so it is
        // refused.
        return false;
    }
    return holds(r, lines, uint64_t(std::max(pixels, 0)) * uint64_t(components));
}

// 1-bit components as line-interleaved runs of bpl / C bytes, most significant bit first.
struct Bits {
    const uint8_t* data { nullptr };
    size_t bpl { 0 }, run { 0 };
    int at(int line, int x, int k) const
    {
        // Pixel 10 lies in byte 1 of the run and is shifted down by 7 - 2 = 5. The shift binds
        // tighter than the &, so the result is 0 or 1.
        return data[size_t(line) * bpl + size_t(k) * run + size_t(x >> 3)] >> (7 - (x & 7)) & 1;
    }
};

// Requiring each run to hold the pixels, rounded up to whole bytes, also guarantees that the full
// stride covers all components; holds then checks the line count and the total length.
bool bitsView(IRasterBuffer& r, int components, int lines, int pixels, Bits& v)
{
    v.data = r.GetData();
    v.bpl = size_t(std::max(r.GetBytesPerLine(), 0));
    v.run = v.bpl / size_t(components);
    const uint64_t need = (uint64_t(std::max(pixels, 0)) + 7) / 8;
    return v.run >= need && holds(r, lines, need);
}

// Calls f(line, pixel) for every pixel of the input.
template <class F> void eachPixel(IRasterBuffer& in, F f)
{
    // Loop bounds come from the input alone, so an output view has to be checked against these
    // same lines and pixels before the loop. Zero or negative sizes call nothing.
    const int lines = in.GetLines(), pixels = in.GetPixelsPerLine();
    for (int i = 0; i < lines; ++i)
        for (int x = 0; x < pixels; ++x)
            f(i, x);
}

// The weights add up to 256, so three values of 255 give exactly 255 and no clamp is needed.
// Applied to CMY the result measures ink: 0 is bare paper and 255 full ink.
int luminance(int a, int b, int c) { return (77 * a + 150 * b + 29 * c) >> 8; }

// 8-bit multi-component input to grey output.
template <class F> int toGrey(IRasterBuffer& in, IRasterBuffer& out, int mode, int components, F grey)
{
    const int lines = in.GetLines(), pixels = in.GetPixelsPerLine();
    Bytes s, d;
    if (!described(in, mode, components, 8) || !described(out, ModeGrey, 1, 8)
        || !bytesView(in, components, lines, pixels, s) || !bytesView(out, 1, lines, pixels, d))
        return 0;
    eachPixel(in, [&](int i, int x) { d.at(i, x, 0) = uint8_t(grey(s, i, x)); });
    return 1;
}

// Complements bytes by position without looking at components, so the caller must give both
// rasters the same interleaving. One routine serves both directions, since inverting twice
// restores the value.
int invert(IRasterBuffer& in, IRasterBuffer& out, int fromMode, int toMode, int components)
{
    if (!described(in, fromMode, components, 8) || !described(out, toMode, components, 8))
        return 0;
    const int lines = in.GetLines();
    const size_t bytes = size_t(std::max(std::min(in.GetBytesPerLine(), out.GetBytesPerLine()), 0));
    if (!holds(in, lines, bytes) || !holds(out, lines, bytes))
        return 0;
    // Line by line, so that strides of the two rasters may differ; padding is inverted too.
    for (int i = 0; i < lines; ++i) {
        const uint8_t* s = in.GetData() + size_t(i) * size_t(in.GetBytesPerLine());
        uint8_t* d = out.GetData() + size_t(i) * size_t(out.GetBytesPerLine());
        for (size_t k = 0; k < bytes; ++k)
            d[k] = uint8_t(~s[k]);
    }
    return 1;
}

// A pixel colour of `components` 8-bit values written to an output of that kind.
template <class F> int fromSource(IRasterBuffer& in, IRasterBuffer& out, int outMode, int outComponents, F colour)
{
    // Checks only the output; the callers have checked the input before they get here, because
    // colour reads from it without any test.
    const int lines = in.GetLines(), pixels = in.GetPixelsPerLine();
    Bytes d;
    if (!described(out, outMode, outComponents, 8) || !bytesView(out, outComponents, lines, pixels, d))
        return 0;
    eachPixel(in, [&](int i, int x) {
        // Room for the largest output, CMYK; colour has to fill the first outComponents values, as
        // they are copied unconditionally.
        uint8_t v[4];
        colour(i, x, v);
        for (int k = 0; k < outComponents; ++k)
            d.at(i, x, k) = v[k];
    });
    return 1;
}

template <class F> int fromGrey(IRasterBuffer& in, IRasterBuffer& out, int outMode, F colour)
{
    Bytes s;
    if (!described(in, ModeGrey, 1, 8) || !bytesView(in, 1, in.GetLines(), in.GetPixelsPerLine(), s))
        return 0;
    return fromSource(in, out, outMode, 3, [&](int i, int x, uint8_t* v) { colour(s.at(i, x, 0), v); });
}

template <class F> int fromBilevel(IRasterBuffer& in, IRasterBuffer& out, int outMode, int outComponents, F colour)
{
    Bits s;
    if (!described(in, ModeBilevel, 1, 1) || !bitsView(in, 1, in.GetLines(), in.GetPixelsPerLine(), s))
        return 0;
    return fromSource(in, out, outMode, outComponents, [&](int i, int x, uint8_t* v) { colour(s.at(i, x, 0), v); });
}

// 1-bit CMY (3) or CMYK (4) input through the palette of its combinations.
template <class F>
int fromPalette(InkGenerator& g, IRasterBuffer& in, IRasterBuffer& out, int inks, int outMode, int outComponents, F colour)
{
    Bits s;
    if (!described(in, inks == 3 ? ModeCmy : ModeCmyk, inks, 1)
        || !bitsView(in, inks, in.GetLines(), in.GetPixelsPerLine(), s))
        return 0;
    // The 3-ink palette is indexed by 0 to 7 and the 4-ink one by 0 to 15.
    const InkPalette& palette = inks == 3 ? g.cmyPalette() : g.cmykPalette();
    return fromSource(in, out, outMode, outComponents, [&](int i, int x, uint8_t* v) {
        int index = 0;
        // Ink k sets bit k of the index: cyan and yellow without magenta give 1 + 4 = 5.
        for (int k = 0; k < inks; ++k)
            index |= s.at(i, x, k) << k;
        colour(palette, uint32_t(index), v);
    });
}

// A temporary 3 x 8-bit raster from the input's factory, as wide as the input.
PtrOf<IRasterBuffer> temporary(IRasterBuffer& in, int mode)
{
    PtrOf<IFactory> factory;
    queryAs(in, cba::iid_IFactory(), factory);
    PtrOf<CBA_IBase> made;
    factory->CreateInstance(IRasterBuffer::iid(), made);
    PtrOf<IRasterBuffer> t = interfaceCast<IRasterBuffer>(made);
    const int pixels = in.GetPixelsPerLine();
    // Takes the input's interleaving and a stride padded to 4 pixels: 10 pixels give 3 x 12 = 36
    // bytes, which is 12 per component when line-interleaved. An input with interleaving 3
    // therefore yields a temporary that the next stage refuses.
    if (t->SetGeometry(in.GetLines(), 3, 8, pixels, ((pixels + 3) / 4) * 12, in.GetOrganisation()) != 1)
        return {};
    t->SetFormatCode(mode);
    return t;
}

} // namespace

int cmy24ToGrey(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out)
{
    return toGrey(in, out, ModeCmy, 3,
        [](const Bytes& s, int i, int x) { return luminance(s.at(i, x, 0), s.at(i, x, 1), s.at(i, x, 2)); });
}

int cmy24ToGreyMinIsBlack(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out)
{
    // The exclusive-or with 255 is 255 minus the value, turning the ink amount into brightness,
    // where 0 is black.
    return toGrey(in, out, ModeCmy, 3,
        [](const Bytes& s, int i, int x) { return luminance(s.at(i, x, 0), s.at(i, x, 1), s.at(i, x, 2)) ^ 255; });
}

int cmyk32ToGrey(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out)
{
    return toGrey(in, out, ModeCmyk, 4, [](const Bytes& s, int i, int x) {
        // Black adds to the ink amount and the sum can pass 255: a luminance of 200 with black 100
        // gives 300, stored as 255 instead of wrapping to 44.
        return std::min(255, luminance(s.at(i, x, 0), s.at(i, x, 1), s.at(i, x, 2)) + s.at(i, x, 3));
    });
}

int cmy24ToRgb24(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out) { return invert(in, out, ModeCmy, ModeRgb, 3); }

int rgb24ToCmy24(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out) { return invert(in, out, ModeRgb, ModeCmy, 3); }

int greyToGreyMinIsBlack(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out)
{
    return invert(in, out, ModeGrey, ModeGrey, 1);
}

int greyToRgb24(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out)
{
    // Grey here counts ink, so 0 becomes white (255) in RGB; the CMY version below copies the
    // value unchanged.
    return fromGrey(in, out, ModeRgb, [](uint8_t g, uint8_t* v) { v[0] = v[1] = v[2] = uint8_t(255 - g); });
}

int greyToCmy24(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out)
{
    return fromGrey(in, out, ModeCmy, [](uint8_t g, uint8_t* v) { v[0] = v[1] = v[2] = g; });
}

int bilevelToGreyMinIsBlack(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out)
{
    // A set bit is ink: it gives 0, black, and a clear bit gives 255.
    return fromBilevel(in, out, ModeGrey, 1, [](int bit, uint8_t* v) { v[0] = bit ? 0 : 255; });
}

int bilevelToRgb24(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out)
{
    return fromBilevel(in, out, ModeRgb, 3, [](int bit, uint8_t* v) { v[0] = v[1] = v[2] = bit ? 0 : 255; });
}

int bilevelToCmy24(InkGenerator& g, IRasterBuffer& in, IRasterBuffer& out)
{
    // A set bit becomes RGB 0 in the temporary and then CMY 255 by inversion, so black is printed
    // with all three inks at full.
    PtrOf<IRasterBuffer> t = temporary(in, ModeRgb);
    if (!t)
        return 0;
    const int r = bilevelToRgb24(g, in, *t);
    return r == 1 ? rgb24ToCmy24(g, *t, out) : r;
}

int bilevelToCmyk32(InkGenerator& g, IRasterBuffer& in, IRasterBuffer& out)
{
    // Two temporaries exist at once, as the CMY stage makes its own RGB one. The last stage wants
    // equal interleaving on both sides, so out must share the input's.
    PtrOf<IRasterBuffer> t = temporary(in, ModeCmy);
    if (!t)
        return 0;
    const int r = bilevelToCmy24(g, in, *t);
    return r == 1 ? cmy24ToCmyk32(g, *t, out) : r;
}

int cmy3ToCmyk4(InkGenerator&, IRasterBuffer& in, IRasterBuffer& out)
{
    const int lines = in.GetLines(), pixels = in.GetPixelsPerLine();
    Bits s, d;
    if (!described(in, ModeCmy, 3, 1) || !described(out, ModeCmyk, 4, 1) || !bitsView(in, 3, lines, pixels, s)
        || !bitsView(out, 4, lines, pixels, d))
        return 0;
    // Whole bytes are converted, so the unused low bits of the last byte go through the same logic
    // as real pixels.
    const size_t bytes = (size_t(std::max(pixels, 0)) + 7) / 8;
    uint8_t* o = out.GetData();
    for (int i = 0; i < lines; ++i) {
        const uint8_t* c = s.data + size_t(i) * s.bpl;
        uint8_t* w = o + size_t(i) * d.bpl;
        for (size_t b = 0; b < bytes; ++b) {
            const uint8_t cc = c[b], mm = c[s.run + b], yy = c[2 * s.run + b];
            // Where all three inks meet, black replaces them, eight pixels at a time: F0, CC and
            // AA (hex) share 80, leaving 70, 4C and 2A with black 80.
            const uint8_t k = cc & mm & yy;
            w[b] = uint8_t(cc & ~k);
            w[d.run + b] = uint8_t(mm & ~k);
            w[2 * d.run + b] = uint8_t(yy & ~k);
            w[3 * d.run + b] = k;
        }
    }
    return 1;
}

int cmy3ToGrey(InkGenerator& g, IRasterBuffer& in, IRasterBuffer& out)
{
    // Takes inverseGrey where the MinIsBlack version takes grey; exchanging the two would swap
    // their polarity.
    return fromPalette(
        g, in, out, 3, ModeGrey, 1, [](const InkPalette& p, uint32_t i, uint8_t* v) { v[0] = p.inverseGrey(i); });
}

int cmy3ToGreyMinIsBlack(InkGenerator& g, IRasterBuffer& in, IRasterBuffer& out)
{
    return fromPalette(
        g, in, out, 3, ModeGrey, 1, [](const InkPalette& p, uint32_t i, uint8_t* v) { v[0] = p.grey(i); });
}

int cmy3ToRgb24(InkGenerator& g, IRasterBuffer& in, IRasterBuffer& out)
{
    // Copies the first three bytes of the palette entry in their stored order, which therefore has
    // to be R, G, B.
    return fromPalette(
        g, in, out, 3, ModeRgb, 3, [](const InkPalette& p, uint32_t i, uint8_t* v) { std::memcpy(v, p.entry(i), 3); });
}

int cmyk4ToGrey(InkGenerator& g, IRasterBuffer& in, IRasterBuffer& out)
{
    return fromPalette(
        g, in, out, 4, ModeGrey, 1, [](const InkPalette& p, uint32_t i, uint8_t* v) { v[0] = p.inverseGrey(i); });
}

int cmyk4ToGreyMinIsBlack(InkGenerator& g, IRasterBuffer& in, IRasterBuffer& out)
{
    return fromPalette(
        g, in, out, 4, ModeGrey, 1, [](const InkPalette& p, uint32_t i, uint8_t* v) { v[0] = p.grey(i); });
}

int cmyk4ToRgb24(InkGenerator& g, IRasterBuffer& in, IRasterBuffer& out)
{
    return fromPalette(
        g, in, out, 4, ModeRgb, 3, [](const InkPalette& p, uint32_t i, uint8_t* v) { std::memcpy(v, p.entry(i), 3); });
}

int cmy24ToCmyk32(InkGenerator& g, IRasterBuffer& in, IRasterBuffer& out)
{
    // The tables must exist before generateInks runs; if they cannot be built, the output is left
    // untouched.
    if (g.buildTables() != 1)
        return 0;
    const int lines = in.GetLines(), pixels = in.GetPixelsPerLine();
    Bytes s, d;
    if (!described(in, ModeCmy, 3, 8) || !described(out, ModeCmyk, 4, 8) || in.GetOrganisation() < 1
        || in.GetOrganisation() > 2 || out.GetOrganisation() != in.GetOrganisation()
        || !bytesView(in, 3, lines, pixels, s) || !bytesView(out, 4, lines, pixels, d))
        return 0;
    eachPixel(in, [&](int i, int x) {
        g.generateInks(s.at(i, x, 0), s.at(i, x, 1), s.at(i, x, 2), d.at(i, x, 0), d.at(i, x, 1), d.at(i, x, 2),
            d.at(i, x, 3));
    });
    return 1;
}

// Has the common signature so that it can stand in wherever a DirectConversion pointer is
// expected; 0 reports that nothing was done.
int unsupportedConversion(InkGenerator&, IRasterBuffer&, IRasterBuffer&) { return 0; }

namespace {

// Gives the destination the source's geometry and stride, changing only the interleaving code,
// then moves the components through two views. The source's own interleaving is not compared with
// the target, so a raster already laid out that way is simply copied.
int reshape(IRasterBuffer& source, IRasterBuffer& destination, int toInterleaving)
{
    const int components = source.GetComponents(), lines = source.GetLines(), pixels = source.GetPixelsPerLine();
    const int r = destination.SetGeometry(lines, components, source.GetBitsPerComponent(), pixels,
        source.GetBytesPerLine(), toInterleaving);
    // Passes on the raster's own failure code, so a caller should test for 1 rather than for 0.
    if (r != 1)
        return r;
    destination.SetState(source.GetState());
    int x = 0, y = 0;
    source.GetPosition(&x, &y);
    destination.SetPosition(x, y);
    destination.SetFormatCode(source.GetFormatCode());
    const int mode = source.GetFormatCode();
    // Reached after the destination has been described, so a 0 from here on leaves it with the new
    // geometry but no converted pixels. CMYK needs 4 components, RGB and CMY need 3.
    if (destination.GetBitsPerComponent() != 8 || components != (mode == ModeCmyk ? 4 : 3)
        || (mode != ModeRgb && mode != ModeCmy && mode != ModeCmyk))
        return 0;
    Bytes s, d;
    if (!bytesView(source, components, lines, pixels, s) || !bytesView(destination, components, lines, pixels, d))
        return 0;
    eachPixel(source, [&](int i, int px) {
        for (int k = 0; k < components; ++k)
            d.at(i, px, k) = s.at(i, px, k);
    });
    return 1;
}

} // namespace

int pixelToLineInterleaved(IRasterBuffer& source, IRasterBuffer& destination) { return reshape(source, destination, 2); }

int lineToPixelInterleaved(IRasterBuffer& source, IRasterBuffer& destination) { return reshape(source, destination, 1); }

bool checkInterleaving(IRasterBuffer& raster) { return raster.GetOrganisation() != 3; }

} // namespace direct
