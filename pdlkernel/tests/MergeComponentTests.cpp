// The raster-merge component driven through its interfaces, and its whole-band mergers.
#include "framework/CBA_Exception.h"
#include "framework/Parameter.h"
#include "framework/ParameterSet.h"
#include "framework/RasterBuffer.h"
#include "image/QZ_C_Merger.h"
#include "image/RopTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Creates the component through its class factory and hands back its main interface. No
// destination is attached yet, so a test has to attach one before setRopCode is accepted. The
// check is an EXPECT because gtest's fatal assertions can only stand in functions that return
// void.
PtrOf<QZ_I_Merger> makeMerger()
{
    PtrOf<CBA_IBase> part;
    EXPECT_EQ(1, QZ_C_Merger::CreateInstance(QZ_C_Merger::classId(), QZ_I_Merger::iid(), part));
    return interfaceCast<QZ_I_Merger>(part);
}

// Asks the same component for its second interface instead of making another object, so what a
// test sets through m is what process and reset then work on.
PtrOf<IProcessing> processingOf(PtrOf<QZ_I_Merger>& m)
{
    PtrOf<IProcessing> p;
    queryAs(*m, IProcessing::iid(), p);
    return p;
}

// Builds a band for process or attachDestination. The position is absolute on the page, not
// relative to the destination. In flags the value 1 marks the first band of a raster; 5 includes
// it, 2 does not. An org of 2 means line-interleaved colour: all of a line's red, then its green,
// then its blue.
PtrOf<IRasterBuffer> band(int format, int lines, int comps, int bits, int pixels, int bpl, int org, int x, int y,
    int flags)
{
    PtrOf<IRasterBuffer> b;
    RasterBuffer::create(b, format, lines, comps, bits, pixels, bpl, org);
    b->SetPosition(x, y);
    b->SetState(flags);
    return b;
}

// Takes one component through refusal, attachment, re-attachment and reset. The blocks build on
// the state left by earlier ones, so their order matters.
TEST(MergeComponent, AttachAndReset)
{
    PtrOf<QZ_I_Merger> m = makeMerger();
    EXPECT_STREQ("2.0.11_RC2", m->getVersion());
    std::vector<uint8_t> mem(64 * 4);
    uint8_t* planes[1] = { mem.data() };
    // The numbers after the plane count are first pixel, first line, lines, pixels per line, bytes
    // per line and bits per pixel. A 1-bit destination has to begin on a 32-bit word: pixel 40
    // does not, pixel 64 below does.
    EXPECT_EQ(0, m->setDestination(planes, 1, 40, 0, 4, 64, 8, 1, FormatBilevel));
    // 24 bits per pixel contradict the grey format, so the attachment is refused although the
    // origin would fit.
    EXPECT_EQ(0, m->setDestination(planes, 1, 64, 0, 4, 64, 8, 24, FormatGrey8));
    EXPECT_EQ(0, m->setRopCode(8)); // nothing attached yet
    ASSERT_EQ(1, m->setDestination(planes, 1, 64, 0, 4, 64, 8, 1, FormatBilevel));
    // These settings differ from the defaults on purpose; otherwise the checks after the next
    // attachment could not tell a reset state from a kept one.
    ASSERT_EQ(1, m->setRopCode(6));
    ASSERT_EQ(1, m->setSourceWhite());
    ASSERT_EQ(1, m->setTransparentBlack());
    // Attaching again, even with the same arguments, returns the merge state to black source, no
    // transparency and code 12. A caller therefore has to repeat its settings after a new
    // destination.
    ASSERT_EQ(1, m->setDestination(planes, 1, 64, 0, 4, 64, 8, 1, FormatBilevel));
    auto* c = dynamic_cast<QZ_C_Merger*>(m.get());
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(SourceBlack, c->context().sourceMode);
    EXPECT_EQ(TransparentNone, c->context().transparencyMode);
    EXPECT_EQ(12, c->context().ropCode);

    // Origin from the buffer; planes of a line-interleaved RGB destination are refused.
    PtrOf<IRasterBuffer> dest = band(FormatGrey8, 4, 1, 8, 10, 12, 1, 64, 100, 1);
    ASSERT_EQ(1, m->attachDestination(dest));
    EXPECT_EQ(64, c->context().destination.originPixel);
    EXPECT_EQ(100, c->context().destination.originLine);
    EXPECT_EQ(0, m->attachDestination(band(FormatRGB24, 2, 3, 8, 4, 12, 2, 0, 0, 1)));
    // A null buffer throws, whereas a buffer of an unsuitable layout is only answered with 0.
    EXPECT_THROW(m->attachDestination(PtrOf<IRasterBuffer>()), CBA_NullObject);

    PtrOf<QZ_I_MemoryReceiver> mem2;
    queryAs(*m, QZ_I_MemoryReceiver::iid(), mem2);
    PtrOf<IParameterSet> set(ParameterSet::create());
    PtrOf<IParameter> p;
    Parameter::create(p);
    p->Init("MaxNumberOfPixelsPerLine", 1, 1);
    p->SetInteger(0, 5000);
    dynamic_cast<ParameterSet*>(set.get())->addParameter(p);
    // The answer is two bytes for each of the 5000 pixels of the longest line.
    EXPECT_EQ(10000, mem2->GetRequiredMemory(set));

    PtrOf<IProcessing> proc = processingOf(m);
    PtrOf<IRasterBuffer> out;
    // A band without lines is accepted as done; the next one, with a line but no state bits, is
    // turned down.
    EXPECT_EQ(1u, proc->process(band(FormatGrey8, 0, 1, 8, 10, 12, 1, 64, 100, 1), out, {}));
    EXPECT_EQ(0u, proc->process(band(FormatGrey8, 1, 1, 8, 10, 12, 1, 64, 100, 0), out, {}));
    proc->reset();
    // After reset no destination is attached, so even a first band is refused.
    EXPECT_EQ(0u, proc->process(band(FormatGrey8, 1, 1, 8, 10, 12, 1, 64, 100, 1), out, {}));
}

TEST(MergeComponent, SpanRowsPaintEachLineItsOwnSpan)
{
    // A bilevel destination of 4 lines of 64 pixels, black ink: line 0 pixels 3-40, line 1
    // none, line 2 pixel 63, line 3 pixels 60-99 clipped at the right edge.
    PtrOf<QZ_I_Merger> m = makeMerger();
    std::vector<uint8_t> mem(8 * 4, 0);
    uint8_t* planes[1] = { mem.data() };
    ASSERT_EQ(1, m->setDestination(planes, 1, 0, 0, 4, 64, 8, 1, FormatBilevel));
    ASSERT_EQ(1, m->setSourceBlack());
    ASSERT_EQ(1, m->setRopCode(12));
    // Both ends of a row are inclusive, so { 3, 40 } is 38 pixels. A default-constructed row is
    // the empty one; { 0, 0 } would paint pixel 0.
    const MergeSpanRow rows[4] = { { 3, 40 }, {}, { 63, 63 }, { 60, 99 } };
    m->mergeSpanRows(0, 8, 0, 4, nullptr); // no rows: nothing painted
    // A count of zero has to paint nothing even when the row table is valid. Both calls run before
    // the real one, so the check below sees an untouched plane.
    m->mergeSpanRows(0, 8, 0, 0, rows);
    EXPECT_EQ(std::vector<uint8_t>(32, 0), mem);
    m->mergeSpanRows(0, 8, 0, 4, rows);
    std::vector<uint8_t> expect(32, 0);
    const auto ink = [&](int line, int first, int last) {
        // The leftmost pixel is the highest bit of its byte: pixel 3 is 0x10 of byte 0, pixel 63
        // is 0x01 of byte 7.
        for (int x = first; x <= last; ++x)
            expect[size_t(line * 8 + x / 8)] |= uint8_t(0x80 >> (x % 8));
    };
    ink(0, 3, 40);
    ink(2, 63, 63);
    // The request ran to pixel 99, but the line ends at 63, so just the last four bits of byte 31
    // are set. Without the clip the paint would run past the end of the buffer.
    ink(3, 60, 63);
    EXPECT_EQ(expect, mem);
}

// Follows one RGB destination through copy, white transparency, an operation that changes nothing,
// and a colour band. The value 9 occurs in no source, so a 9 in a result is a pixel left alone.
TEST(MergeComponent, GreyBandIntoRgb)
{
    PtrOf<QZ_I_Merger> m = makeMerger();
    std::vector<uint8_t> dest(4 * 3, 9);
    uint8_t* planes[1] = { dest.data() };
    ASSERT_EQ(1, m->setDestination(planes, 1, 0, 0, 1, 4, 12, 24, FormatRGB24));
    PtrOf<IRasterBuffer> b = band(FormatGrey8, 1, 1, 8, 4, 4, 1, 0, 0, 5);
    const uint8_t grey[4] = { 200, 255, 0, 17 };
    std::memcpy(b->GetData(), grey, 4);
    PtrOf<IProcessing> proc = processingOf(m);
    PtrOf<IRasterBuffer> out;
    ASSERT_EQ(1u, proc->process(b, out, {}));
    // process hands the input band itself on as its output, not a copy.
    EXPECT_EQ(b.raw(), out.raw());
    EXPECT_EQ(std::vector<uint8_t>({ 200, 200, 200, 255, 255, 255, 0, 0, 0, 17, 17, 17 }), dest);
    std::fill(dest.begin(), dest.end(), 9);
    ASSERT_EQ(1, m->setTransparentWhite());
    ASSERT_EQ(1u, proc->process(b, out, {}));
    // The second grey value, 255, is white and is skipped as a whole pixel, so its three bytes
    // keep the 9.
    EXPECT_EQ(std::vector<uint8_t>({ 200, 200, 200, 9, 9, 9, 0, 0, 0, 17, 17, 17 }), dest);
    // Code 10 yields the destination, so nothing may change whatever the transparency says.
    ASSERT_EQ(1, m->setRopCode(10));
    std::fill(dest.begin(), dest.end(), 9);
    ASSERT_EQ(1u, proc->process(b, out, {}));
    EXPECT_EQ(std::vector<uint8_t>(12, 9), dest);

    // A line-interleaved RGB band is packed in place first.
    ASSERT_EQ(1, m->setTransparentNone());
    ASSERT_EQ(1, m->setRopCode(12));
    // Two pixels at page pixel 1: red 1 2, green 3 4, blue 5 6 become the pixels (1, 3, 5) and (2,
    // 4, 6). Destination pixels 0 and 3 lie outside the band and stay 9.
    PtrOf<IRasterBuffer> rgb = band(FormatRGB24, 1, 3, 8, 2, 6, 2, 1, 0, 5);
    const uint8_t planar[6] = { 1, 2, 3, 4, 5, 6 };
    std::memcpy(rgb->GetData(), planar, 6);
    ASSERT_EQ(1u, proc->process(rgb, out, {}));
    EXPECT_EQ(std::vector<uint8_t>({ 9, 9, 9, 1, 3, 5, 2, 4, 6, 9, 9, 9 }), dest);
}

// The band merger chosen at the first attachment stays while the component is attached: a grey
// merger keeps writing one byte per pixel into a later RGB destination; after reset the next
// attachment takes the merger of its own depth.
TEST(MergeComponent, BandMergerStaysWhileAttached)
{
    PtrOf<QZ_I_Merger> m = makeMerger();
    std::vector<uint8_t> grey(4, 9), rgb(12, 9);
    uint8_t* greyPlanes[1] = { grey.data() };
    uint8_t* rgbPlanes[1] = { rgb.data() };
    ASSERT_EQ(1, m->setDestination(greyPlanes, 1, 0, 0, 1, 4, 4, 8, FormatGrey8));
    // A second attachment without a reset in between changes where the band goes, but not the
    // merger that writes it.
    ASSERT_EQ(1, m->setDestination(rgbPlanes, 1, 0, 0, 1, 4, 12, 24, FormatRGB24));
    PtrOf<IRasterBuffer> b = band(FormatGrey8, 1, 1, 8, 4, 4, 1, 0, 0, 5);
    const uint8_t values[4] = { 10, 20, 30, 40 };
    std::memcpy(b->GetData(), values, 4);
    PtrOf<IProcessing> proc = processingOf(m);
    PtrOf<IRasterBuffer> out;
    ASSERT_EQ(1u, proc->process(b, out, {}));
    // Four grey pixels fill just the first four bytes, not twelve, which shows that the grey
    // merger is still at work.
    EXPECT_EQ(std::vector<uint8_t>({ 10, 20, 30, 40, 9, 9, 9, 9, 9, 9, 9, 9 }), rgb);
    // The first destination is no longer written to, so the new plane pointers did take effect.
    EXPECT_EQ(std::vector<uint8_t>(4, 9), grey);

    // Only after this reset does the attachment below choose a merger for 24 bits, spreading each
    // grey value over three bytes.
    proc->reset();
    std::fill(rgb.begin(), rgb.end(), 9);
    ASSERT_EQ(1, m->setDestination(rgbPlanes, 1, 0, 0, 1, 4, 12, 24, FormatRGB24));
    ASSERT_EQ(1u, proc->process(b, out, {}));
    EXPECT_EQ(std::vector<uint8_t>({ 10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40 }), rgb);
}

// A mask does not notify the band merger; the first band of a raster makes it re-read the
// context, later bands of the same raster merge as before.
TEST(MergeComponent, FirstBandRereadsTheMergeState)
{
    PtrOf<QZ_I_Merger> m = makeMerger();
    std::vector<uint8_t> dest(8, 0xFF), mask(4, 0xFF);
    uint8_t* planes[1] = { dest.data() };
    ASSERT_EQ(1, m->setDestination(planes, 1, 0, 0, 2, 32, 4, 1, FormatBilevel));
    ASSERT_EQ(1, m->setTransparentWhite()); // copy where the band has ink: an OR
    ASSERT_EQ(1, m->setMask(mask.data(), 1, 32, 4, 1, FormatBilevel));
    PtrOf<IProcessing> proc = processingOf(m);
    PtrOf<IRasterBuffer> out;
    // A band without ink tells the two merges apart: an OR with zeros leaves the 0xFF line as it
    // is, a copy clears it.
    const auto blankBand = [&](int line, int flags) {
        PtrOf<IRasterBuffer> b = band(FormatBilevel, 1, 1, 1, 32, 4, 1, 0, line, flags);
        std::memset(b->GetData(), 0, 4);
        return b;
    };
    // The middle band has to come before the first band. In the other order the merge state would
    // already have been read again and both lines would be cleared.
    ASSERT_EQ(1u, proc->process(blankBand(0, 2), out, {}));
    EXPECT_EQ(std::vector<uint8_t>(8, 0xFF), dest) << "a middle band keeps the merge it had";
    ASSERT_EQ(1u, proc->process(blankBand(1, 1), out, {}));
    EXPECT_EQ(std::vector<uint8_t>({ 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 }), dest)
        << "a first band copies: the mask replaced the white transparency";
}

bool bitAt(const uint8_t* p, int i) { return (p[i / 8] >> (7 - i % 8)) & 1; }

// Whole 1-bit bands at every bit phase against a per-pixel model of the band merge.
TEST(MergeComponent, BilevelBandsEqualPerPixelModel)
{
    // A fixed seed gives the same bytes on every run, so a reported failure can be repeated.
    std::mt19937 rng(124);
    const int destPixels = 160, destBpl = 24, lines = 3;
    for (int code = 0; code < 16; ++code) {
        for (bool white : { false, true }) {
            // Offsets from the destination's left edge. 5 and 37 share a bit phase but start in
            // different words, 130 runs past the right edge (130 + 45 is more than 160), and -9
            // starts left of the destination.
            for (int bandX : { 0, 5, 37, 64, 130, -9 }) {
                for (int clipLeft : { -1, 40 }) {
                    PtrOf<QZ_I_Merger> m = makeMerger();
                    std::vector<uint8_t> dest(static_cast<size_t>(destBpl * lines));
                    for (auto& v : dest)
                        v = static_cast<uint8_t>(rng());
                    const std::vector<uint8_t> before = dest;
                    uint8_t* planes[1] = { dest.data() };
                    ASSERT_EQ(1, m->setDestination(planes, 1, 32, 0, lines, destPixels, destBpl, 1, FormatBilevel));
                    // Here the box is given as left, top, right, bottom in page pixels, with right
                    // and bottom exclusive.
                    if (clipLeft >= 0)
                        m->setClip(32 + clipLeft, 0, 32 + 100, lines);
                    ASSERT_EQ(1, m->setRopCode(static_cast<uint8_t>(code)));
                    if (white) {
                        ASSERT_EQ(1, m->setTransparentWhite());
                    }
                    // 45 pixels take 6 bytes and leave three random bits at the end of each line,
                    // which must not reach the page.
                    const int bandPixels = 45, bandBpl = 6;
                    PtrOf<IRasterBuffer> b = band(FormatBilevel, 2, 1, 1, bandPixels, bandBpl, 1, 32 + bandX, 1, 5);
                    for (int i = 0; i < 2 * bandBpl; ++i)
                        b->GetData()[i] = static_cast<uint8_t>(rng());
                    PtrOf<IProcessing> proc = processingOf(m);
                    PtrOf<IRasterBuffer> out;
                    ASSERT_EQ(1u, proc->process(b, out, {}));
                    const int lo = clipLeft >= 0 ? clipLeft : 0, hi = clipLeft >= 0 ? 100 : destPixels;
                    for (int y = 0; y < lines; ++y)
                        for (int x = 0; x < destPixels; ++x) {
                            const bool d = bitAt(before.data() + y * destBpl, x);
                            bool expect = d;
                            const int bx = x - bandX;
                            if (y >= 1 && y < 3 && bx >= 0 && bx < bandPixels && x >= lo && x < hi) {
                                // The band is read after the merge, so the model depends on
                                // process leaving 1-bit band data as it was.
                                const bool s = bitAt(b->GetData() + (y - 1) * bandBpl, bx);
                                // ROP codes are defined for white as 1, while these bits have ink
                                // as 1. The table turns the code into the one that gives the same
                                // picture on ink bits: 8, an AND of light, becomes 14, an OR of
                                // ink.
                                const unsigned ink = rop::inkSense[static_cast<unsigned>(code)];
                                // An operation with a NOT in it also sets the upper bits of the
                                // word, so only bit 0 is kept.
                                const bool r = rop::applyTable<unsigned>(ink, d, s) & 1u;
                                // Code 8 needs no look at the transparency: a band bit without ink
                                // adds nothing to an OR, so skipping it gives the same result.
                                if (code == 8)
                                    expect = d || s;
                                else if (code == 10)
                                    expect = d;
                                else if (code == 12)
                                    expect = white ? (d || s) : s;
                                else
                                    expect = white && !s ? d : r;
                            }
                            ASSERT_EQ(expect, bitAt(dest.data() + y * destBpl, x))
                                << "code " << code << " white " << white << " bandX " << bandX << " clip " << clipLeft
                                << " line " << y << " pixel " << x;
                        }
                }
            }
        }
    }
}

// Black is ink in all planes of a three-plane page, but only in the fourth plane of a four-plane
// one, where the copy also clears the colour planes under the band.
TEST(MergeComponent, BlackAndWhiteBandIntoColourPlanes)
{
    for (int planesCount : { 3, 4 }) {
        PtrOf<QZ_I_Merger> m = makeMerger();
        std::vector<std::vector<uint8_t>> p(static_cast<size_t>(planesCount), std::vector<uint8_t>(8, 0xFF));
        uint8_t* planes[4] {};
        for (int k = 0; k < planesCount; ++k)
            planes[k] = p[static_cast<size_t>(k)].data();
        ASSERT_EQ(1, m->setDestination(planes, static_cast<uint8_t>(planesCount), 0, 0, 1, 64, 8, 1,
                         static_cast<uint8_t>(planesCount == 3 ? Format3x1 : Format4x1)));
        // Pixels 8 to 23 are bytes 1 and 2 of each plane; the other bytes have to keep their 0xFF.
        PtrOf<IRasterBuffer> b = band(FormatBilevel, 1, 1, 1, 16, 2, 1, 8, 0, 5);
        b->GetData()[0] = 0x0F;
        b->GetData()[1] = 0xF0;
        PtrOf<IRasterBuffer> out;
        ASSERT_EQ(1u, processingOf(m)->process(b, out, {}));
        for (int k = 0; k < planesCount; ++k) {
            const bool black = planesCount == 3 || k == 3;
            const std::vector<uint8_t> expect = black ? std::vector<uint8_t>({ 0xFF, 0x0F, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF })
                                                      : std::vector<uint8_t>({ 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF });
            EXPECT_EQ(expect, p[static_cast<size_t>(k)]) << planesCount << " planes, plane " << k;
        }
    }
}

} // namespace

namespace {

// A black-and-white band merged into four planes: an opaque copy (or any other operation) knocks
// the band's span out of cyan, magenta and yellow; a merge that leaves the page where the band has
// no ink (white transparent, darken) takes the colour away only under the band's ink; code 10
// changes nothing.
TEST(MergeComponent, BlackAndWhiteBandKeepsTheColourUnderItsPaperWhenTransparent)
{
    struct Case {
        const char* what;
        uint8_t rop;
        bool transparentWhite;
        // Ink is kept where the band has none: 0xFF without the band's 0x0F and 0xF0 leaves 0xF0
        // and 0x0F.
        uint8_t colour[2]; // cyan, magenta, yellow bytes 1 and 2 after the merge
        bool blackChecked; // the black plane's bytes 1 and 2 (other operations: their own tests)
        // Starting from 0x81, an OR gives 0x81 | 0x0F = 0x8F and 0x81 | 0xF0 = 0xF1, whereas a
        // copy gives the band's own bytes.
        uint8_t black[2];
    } const cases[] = {
        { "copy", 12, false, { 0x00, 0x00 }, true, { 0x0F, 0xF0 } },
        { "copy, white transparent", 12, true, { 0xF0, 0x0F }, true, { 0x8F, 0xF1 } },
        { "darken", 8, false, { 0xF0, 0x0F }, true, { 0x8F, 0xF1 } },
        { "destination unchanged", 10, false, { 0xFF, 0xFF }, true, { 0x81, 0x81 } },
        { "xor", 6, false, { 0x00, 0x00 }, false, {} },
        { "xor, white transparent", 6, true, { 0xF0, 0x0F }, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtrOf<QZ_I_Merger> m = makeMerger();
        std::vector<std::vector<uint8_t>> p(3, std::vector<uint8_t>(8, 0xFF));
        p.push_back(std::vector<uint8_t>(8, 0x81)); // black at the ends of the bytes 1 and 2
        uint8_t* planes[4] = { p[0].data(), p[1].data(), p[2].data(), p[3].data() };
        ASSERT_EQ(1, m->setDestination(planes, 4, 0, 0, 1, 64, 8, 1, Format4x1));
        if (c.transparentWhite) {
            ASSERT_EQ(1, m->setTransparentWhite());
        }
        // The code is set after the transparency, the reverse of the per-pixel model test, so
        // changing the code must not drop the transparency.
        ASSERT_EQ(1, m->setRopCode(c.rop));
        PtrOf<IRasterBuffer> b = band(FormatBilevel, 1, 1, 1, 16, 2, 1, 8, 0, 5);
        b->GetData()[0] = 0x0F;
        b->GetData()[1] = 0xF0;
        PtrOf<IRasterBuffer> out;
        ASSERT_EQ(1u, processingOf(m)->process(b, out, {}));
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(std::vector<uint8_t>({ 0xFF, c.colour[0], c.colour[1], 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }),
                p[static_cast<size_t>(k)])
                << "plane " << k;
        if (c.blackChecked) {
            EXPECT_EQ(std::vector<uint8_t>({ 0x81, c.black[0], c.black[1], 0x81, 0x81, 0x81, 0x81, 0x81 }), p[3]);
        }
    }
}

} // namespace
