// The painter families of the merge engine and their set-ups. Each family member is one
// instantiation of a loop template over (source kind, skip/gate kind, operation), so the loops
// carry no mode tests; the set-ups map the modes to members.
#include "image/MergeContext.h"

#include "image/BitWords.h"

#include <cstring>

namespace {

// ---------------------------------------------------------------- byte families (grey, RGB)

enum class BSrc { Const, Grey, Rgb };
enum class BAct { Copy, Min, Rop };

template <int Bpp, BSrc Src, bool Skip, BAct Act>
void byteLine(MergeContext& c, uint8_t* dp, uint32_t line, int32_t x, uint32_t count)
{
    const uint8_t* prow = nullptr;
    uint32_t col = 0, ppl = 0;
    if constexpr (Src != BSrc::Const) {
        const RasterDescriptor& p = c.pattern;
        const uint32_t row = (line - static_cast<uint32_t>(p.originLine)) % static_cast<uint32_t>(p.lines);
        prow = p.planes[0] + static_cast<size_t>(row) * static_cast<uint32_t>(p.bytesPerLine);
        ppl = static_cast<uint32_t>(p.pixelsPerLine);
        col = (static_cast<uint32_t>(x) - static_cast<uint32_t>(p.originPixel)) % ppl;
    }
    if constexpr (Src == BSrc::Const && Act == BAct::Copy && Bpp == 1) {
        std::memset(dp, c.constPixel[0], count);
        return;
    }
    for (uint32_t i = 0; i < count; ++i, dp += Bpp) {
        uint8_t grey[3];
        const uint8_t* s;
        if constexpr (Src == BSrc::Const)
            s = c.constPixel;
        else if constexpr (Src == BSrc::Grey && Bpp == 3) {
            grey[0] = grey[1] = grey[2] = prow[col];
            s = grey;
        } else
            s = prow + static_cast<size_t>(col) * (Src == BSrc::Rgb ? 3 : 1);
        if constexpr (Src != BSrc::Const) {
            if (++col == ppl)
                col = 0;
        }
        if constexpr (Skip) {
            if (std::memcmp(s, c.skipPixel, Bpp) == 0)
                continue;
        }
        if constexpr (Act == BAct::Copy)
            std::memcpy(dp, s, Bpp);
        else if constexpr (Act == BAct::Min) {
            for (int k = 0; k < Bpp; ++k)
                dp[k] = s[k] < dp[k] ? s[k] : dp[k];
        } else if constexpr (Bpp == 1)
            c.ropByte(c, dp, s);
        else
            c.ropPixel(c, dp, s);
    }
}

template <int Bpp, BSrc Src, bool Skip, BAct Act>
void byteSpan(MergeContext& c, uint32_t off, uint32_t line, int32_t x, uint32_t count)
{
    if (!clipSpan(c, x, count))
        return;
    uint8_t* dp = c.destination.planes[0] + off + static_cast<size_t>(x - c.destination.originPixel) * Bpp;
    byteLine<Bpp, Src, Skip, Act>(c, dp, line, x, count);
}

template <int Bpp, BSrc Src, bool Skip, BAct Act>
void byteRect(MergeContext& c, uint32_t off, uint32_t firstLine, uint32_t endLine, int32_t x, uint32_t count)
{
    if (static_cast<int32_t>(firstLine) >= static_cast<int32_t>(endLine) || !clipSpan(c, x, count))
        return;
    uint8_t* dp = c.destination.planes[0] + off + static_cast<size_t>(x - c.destination.originPixel) * Bpp;
    for (uint32_t line = firstLine; static_cast<int32_t>(line) < static_cast<int32_t>(endLine); ++line) {
        byteLine<Bpp, Src, Skip, Act>(c, dp, line, x, count);
        dp += c.destination.bytesPerLine;
    }
}

template <int Bpp, BSrc Src, bool Skip, BAct Act>
void installByte(MergeContext& c, const char* name)
{
    c.install(&byteSpan<Bpp, Src, Skip, Act>, &byteRect<Bpp, Src, Skip, Act>, name);
}

void setPixel(uint8_t* px, uint8_t r, uint8_t g, uint8_t b)
{
    px[0] = r;
    px[1] = g;
    px[2] = b;
}

const char* pick(int bpp, const char* grey, const char* rgb) { return bpp == 1 ? grey : rgb; }

template <int Bpp>
void installConstFill(MergeContext& c, uint8_t v, const char* grey, const char* rgb)
{
    setPixel(c.constPixel, v, v, v);
    installByte<Bpp, BSrc::Const, false, BAct::Copy>(c, pick(Bpp, grey, rgb));
}

// Constant source with value in constPixel: the rows common to black, white, grey and colour.
template <int Bpp>
void selectConstant(MergeContext& c, const uint8_t* value, bool white, bool black, const char* const* names)
{
    const int code = c.ropCode;
    const bool arith8 = code == 8 && c.ropBitwise == 0;
    if (code == 0)
        return installConstFill<Bpp>(c, 0, "fillBlack8", "fillBlack24");
    if (code == 15)
        return installConstFill<Bpp>(c, 255, "fillWhite8", "fillWhite24");
    if (black && (code == 8 || code == 12))
        return installConstFill<Bpp>(c, 0, "fillBlack8", "fillBlack24");
    if (white && code == 8)
        return c.installNone();
    if (white && code == 12)
        return installConstFill<Bpp>(c, 255, "fillWhite8", "fillWhite24");
    setPixel(c.constPixel, value[0], value[1], value[2]);
    if (code == 12)
        return installByte<Bpp, BSrc::Const, false, BAct::Copy>(c, names[0]);
    if (arith8 && !black && !white)
        return installByte<Bpp, BSrc::Const, false, BAct::Min>(c, names[1]);
    installByte<Bpp, BSrc::Const, false, BAct::Rop>(c, names[2]);
}

template <int Bpp, BSrc Src>
void selectPatternBytes(MergeContext& c, bool skip, const char* const* names)
{
    const int code = c.ropCode;
    const bool arith8 = code == 8 && c.ropBitwise == 0;
    if (!skip) {
        if (code == 0)
            return installConstFill<Bpp>(c, 0, "fillBlack8", "fillBlack24");
        if (code == 15)
            return installConstFill<Bpp>(c, 255, "fillWhite8", "fillWhite24");
        if (code == 12)
            return installByte<Bpp, Src, false, BAct::Copy>(c, names[0]);
        if (arith8)
            return installByte<Bpp, Src, false, BAct::Min>(c, names[1]);
        return installByte<Bpp, Src, false, BAct::Rop>(c, names[2]);
    }
    if (code == 12)
        return installByte<Bpp, Src, true, BAct::Copy>(c, names[3]);
    if (arith8)
        return installByte<Bpp, Src, true, BAct::Min>(c, names[4]);
    installByte<Bpp, Src, true, BAct::Rop>(c, names[5]);
}

// ---------------------------------------------------------------- 1-bit families

using bitwords::fromPixelMask;
using bitwords::load;
using bitwords::store;

int64_t floorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
int64_t floorMod(int64_t a, int64_t b)
{
    const int64_t r = a % b;
    return r < 0 ? r + b : r;
}

enum class WSrc { Const, Pattern, Bilevel4 };
enum class WGate { Opaque, Inked, Masked };
enum class WOp { Copy, Or, Rop };

template <int Planes, WSrc Src, WGate Gate, WOp Op>
void wordLine(MergeContext& c, uint32_t off, uint32_t line, int32_t x, uint32_t count)
{
    const RasterDescriptor& d = c.destination;
    // Spans and rectangles reach here clipped to the destination's pixels: x is not before its
    // first, and the position counts up from it.
    const uint64_t pos = static_cast<uint64_t>(static_cast<int64_t>(x) - d.originPixel);
    const size_t firstByte = off + static_cast<size_t>(pos / 32) * 4;
    const uint32_t p = static_cast<uint32_t>(pos % 32);
    const uint32_t e = p + count;

    // Pattern (tiled exactly from its origin, before it as well) and mask positions.
    const uint8_t* prow[4] { nullptr, nullptr, nullptr, nullptr };
    uint32_t pcol = 0, pcols = 1;
    int patternPlanes = 0;
    constexpr bool usesPattern = Src != WSrc::Const || Gate == WGate::Inked;
    if constexpr (usesPattern) {
        const RasterDescriptor& pt = c.pattern;
        const int64_t row = floorMod(static_cast<int64_t>(static_cast<int32_t>(line)) - pt.originLine, pt.lines);
        patternPlanes = pt.planeCount;
        for (int k = 0; k < patternPlanes; ++k)
            prow[k] = pt.planes[k] + static_cast<size_t>(row) * static_cast<uint32_t>(pt.bytesPerLine);
        pcols = static_cast<uint32_t>(pt.pixelsPerLine / 32);
        pcol = static_cast<uint32_t>(floorMod(floorDiv(static_cast<int64_t>(x) - pt.originPixel, 32), pcols));
    }
    const uint8_t* mrow = nullptr;
    uint32_t mcol = 0, mcols = 1, mbytes = 0;
    if constexpr (Gate == WGate::Masked) {
        const RasterDescriptor& mk = c.mask;
        const uint32_t row = line % static_cast<uint32_t>(mk.lines);
        mbytes = static_cast<uint32_t>(mk.bytesPerLine);
        mrow = mk.planes[0] + static_cast<size_t>(row) * mbytes;
        mcols = (static_cast<uint32_t>(mk.pixelsPerLine) + 31) / 32;
        mcol = static_cast<uint32_t>(floorMod(floorDiv(x, 32), mcols));
    }

    auto word = [&](size_t byteOffset, uint32_t m, bool partialLast) {
        uint32_t src[4] {};
        if constexpr (Src == WSrc::Const) {
            for (int k = 0; k < Planes; ++k)
                src[k] = c.constWords[k];
        } else if constexpr (Src == WSrc::Pattern) {
            for (int k = 0; k < Planes; ++k)
                src[k] = load(prow[k] + 4 * pcol);
        } else {
            src[3] = load(prow[0] + 4 * pcol);
        }
        uint32_t g = m;
        if constexpr (Gate == WGate::Inked) {
            uint32_t any = 0;
            for (int k = 0; k < patternPlanes; ++k)
                any |= load(prow[k] + 4 * pcol);
            g &= any;
        } else if constexpr (Gate == WGate::Masked) {
            // Bytes of a mask row end at its bytesPerLine: bits past them let nothing through.
            uint8_t b[4] {};
            const uint32_t at = 4 * mcol;
            if (at < mbytes)
                std::memcpy(b, mrow + at, mbytes - at < 4 ? mbytes - at : 4);
            g &= load(b);
            if (++mcol == mcols)
                mcol = 0;
        }
        if constexpr (usesPattern) {
            if (++pcol == pcols)
                pcol = 0;
        }
        for (int k = 0; k < Planes; ++k) {
            uint8_t* dp = d.planes[k] + byteOffset;
            const uint32_t dw = load(dp);
            uint32_t nw;
            if constexpr (Op == WOp::Copy)
                nw = (src[k] & g) | (dw & ~g);
            else if constexpr (Op == WOp::Or)
                nw = dw | (src[k] & g);
            else if (partialLast) {
                nw = dw;
                c.applyRopWordMasked(&nw, &src[k], g, ~g);
            } else {
                uint32_t t = dw;
                c.ropWord(c, &t, &src[k]);
                nw = (t & g) | (dw & ~g);
            }
            store(dp, nw);
        }
    };

    if (e <= 31) {
        word(firstByte, fromPixelMask.m[p] & ~fromPixelMask.m[e], false);
        return;
    }
    word(firstByte, fromPixelMask.m[p], false);
    size_t at = firstByte + 4;
    for (uint32_t n = (e - 32) / 32; n > 0; --n, at += 4)
        word(at, 0xFFFFFFFFu, false);
    const uint32_t r = (e - 32) % 32;
    if (r != 0)
        word(at, ~fromPixelMask.m[r], true);
}

template <int Planes, WSrc Src, WGate Gate, WOp Op>
void wordSpan(MergeContext& c, uint32_t off, uint32_t line, int32_t x, uint32_t count)
{
    if (clipSpan(c, x, count))
        wordLine<Planes, Src, Gate, Op>(c, off, line, x, count);
}

template <int Planes, WSrc Src, WGate Gate, WOp Op>
void wordRect(MergeContext& c, uint32_t off, uint32_t firstLine, uint32_t endLine, int32_t x, uint32_t count)
{
    if (static_cast<int32_t>(firstLine) >= static_cast<int32_t>(endLine) || !clipSpan(c, x, count))
        return;
    const uint32_t step = static_cast<uint32_t>(c.destination.bytesPerLine) & ~3u;
    for (uint32_t line = firstLine; static_cast<int32_t>(line) < static_cast<int32_t>(endLine); ++line) {
        wordLine<Planes, Src, Gate, Op>(c, off, line, x, count);
        off += step;
    }
}

// A span of its own on each line of a run, each clipped as wordSpan clips it, in one loop.
template <int Planes, WSrc Src, WGate Gate, WOp Op>
void wordRows(MergeContext& c, uint32_t off, uint32_t step, uint32_t line, uint32_t lines, const MergeSpanRow* rows)
{
    for (uint32_t k = 0; k < lines; ++k, off += step, ++line) {
        if (rows[k].c0 > rows[k].c1)
            continue;
        int32_t x = static_cast<int32_t>(rows[k].c0);
        uint32_t count = static_cast<uint32_t>(rows[k].c1 - rows[k].c0 + 1);
        if (clipSpan(c, x, count))
            wordLine<Planes, Src, Gate, Op>(c, off, line, x, count);
    }
}

template <int Planes, WSrc Src, WGate Gate, WOp Op>
void installWord(MergeContext& c, const char* name)
{
    c.install(
        &wordSpan<Planes, Src, Gate, Op>, &wordRect<Planes, Src, Gate, Op>, name, &wordRows<Planes, Src, Gate, Op>);
}

template <int Planes, WSrc Src, WGate Gate, WOp Op>
void installConstWord(MergeContext& c, uint32_t w, const char* name)
{
    for (int k = 0; k < 4; ++k)
        c.constWords[k] = w;
    installWord<Planes, Src, Gate, Op>(c, name);
}

// The bilevel and three-plane set-ups share one table.
template <int Planes>
void selectOneOrThree(MergeContext& c)
{
    const int code = c.ropCode;
    const int tm = c.transparencyMode;
    const bool one = Planes == 1;
    auto nm = [](const char* a, const char* b) { return one ? a : b; };
    if (tm < TransparentNone || tm > TransparentMask || code == 10)
        return c.installNone();
    switch (c.sourceMode) {
    case SourceBlack:
        if (tm == TransparentBlack)
            return c.installNone();
        if (code == 0 || code == 8 || code == 12)
            return installConstWord<Planes, WSrc::Const, WGate::Opaque, WOp::Copy>(c, ~0u, nm("fillInk1", "fillInk3"));
        if (code == 15)
            return installConstWord<Planes, WSrc::Const, WGate::Opaque, WOp::Copy>(c, 0, nm("fillClear1", "fillClear3"));
        return installConstWord<Planes, WSrc::Const, WGate::Opaque, WOp::Rop>(c, ~0u, nm("ropBlack1", "ropBlack3"));
    case SourceWhite:
        if (tm == TransparentWhite || code == 8)
            return c.installNone();
        if (code == 0)
            return installConstWord<Planes, WSrc::Const, WGate::Opaque, WOp::Copy>(c, ~0u, nm("fillInk1", "fillInk3"));
        if (code == 12 || code == 15)
            return installConstWord<Planes, WSrc::Const, WGate::Opaque, WOp::Copy>(c, 0, nm("fillClear1", "fillClear3"));
        return installConstWord<Planes, WSrc::Const, WGate::Opaque, WOp::Rop>(c, 0, nm("ropWhite1", "ropWhite3"));
    case SourcePattern:
        if (tm == TransparentMask) {
            if (code == 8)
                return installWord<Planes, WSrc::Pattern, WGate::Masked, WOp::Or>(c, nm("orPatternMasked1", "orPatternMasked3"));
            if (code == 12)
                return installWord<Planes, WSrc::Pattern, WGate::Masked, WOp::Copy>(c, nm("copyPatternMasked1", "copyPatternMasked3"));
            return installWord<Planes, WSrc::Pattern, WGate::Masked, WOp::Rop>(c, nm("ropPatternMasked1", "ropPatternMasked3"));
        }
        if (tm == TransparentWhite) {
            if (one && (code == 8 || code == 12))
                return installWord<Planes, WSrc::Pattern, WGate::Opaque, WOp::Or>(c, "orPattern1");
            if (code == 8)
                return installWord<Planes, WSrc::Pattern, WGate::Inked, WOp::Or>(c, "orPatternInked3");
            if (code == 12)
                return installWord<Planes, WSrc::Pattern, WGate::Inked, WOp::Copy>(c, "copyPatternInked3");
            return installWord<Planes, WSrc::Pattern, WGate::Inked, WOp::Rop>(c, nm("ropPatternInked1", "ropPatternInked3"));
        }
        if (code == 0)
            return installConstWord<Planes, WSrc::Const, WGate::Opaque, WOp::Copy>(c, ~0u, nm("fillInk1", "fillInk3"));
        if (code == 15)
            return installConstWord<Planes, WSrc::Const, WGate::Opaque, WOp::Copy>(c, 0, nm("fillClear1", "fillClear3"));
        if (code == 8)
            return installWord<Planes, WSrc::Pattern, WGate::Opaque, WOp::Or>(c, nm("orPattern1", "orPattern3"));
        if (code == 12)
            return installWord<Planes, WSrc::Pattern, WGate::Opaque, WOp::Copy>(c, nm("copyPattern1", "copyPattern3"));
        return installWord<Planes, WSrc::Pattern, WGate::Opaque, WOp::Rop>(c, nm("ropPattern1", "ropPattern3"));
    default:
        return c.installNone();
    }
}

void installBlack4(MergeContext& c, WOp op)
{
    c.constWords[0] = c.constWords[1] = c.constWords[2] = 0;
    c.constWords[3] = ~0u;
    if (op == WOp::Or)
        installWord<4, WSrc::Const, WGate::Opaque, WOp::Or>(c, "orBlack4");
    else
        installWord<4, WSrc::Const, WGate::Opaque, WOp::Copy>(c, "fillBlack4");
}

} // namespace

void MergeContext::selectPaintersGrey8()
{
    const int tm = transparencyMode;
    if (tm < TransparentNone || tm > TransparentMask || ropCode == 10)
        return installNone();
    static const char* const greyNames[] = { "fillGrey8", "minGrey8", "ropGrey8" };
    static const char* const blackNames[] = { "fillBlack8", "", "ropBlack8" };
    static const char* const whiteNames[] = { "fillWhite8", "", "ropWhite8" };
    static const uint8_t black[3] = { 0, 0, 0 }, white[3] = { 255, 255, 255 };
    switch (sourceMode) {
    case SourceBlack:
        if (tm == TransparentBlack)
            return installNone();
        return selectConstant<1>(*this, black, false, true, blackNames);
    case SourceWhite:
        if (tm == TransparentWhite)
            return installNone();
        return selectConstant<1>(*this, white, true, false, whiteNames);
    case SourceGrey: {
        if ((tm == TransparentGrey && transparentGrey == sourceGrey) || tm == TransparentColor)
            return installNone();
        const uint8_t g[3] = { sourceGrey, sourceGrey, sourceGrey };
        return selectConstant<1>(*this, g, false, false, greyNames);
    }
    case SourcePattern: {
        static const char* const plain[] = { "copyPattern8", "minPattern8", "ropPattern8" };
        static const char* const skipBlack[] = { "", "", "", "copyPatternSkipBlack8", "minPatternSkipBlack8",
            "ropPatternSkipBlack8" };
        static const char* const skipWhite[] = { "", "", "", "copyPatternSkipWhite8", "minPatternSkipWhite8",
            "ropPatternSkipWhite8" };
        static const char* const skipGrey[] = { "", "", "", "copyPatternSkipGrey8", "minPatternSkipGrey8",
            "ropPatternSkipGrey8" };
        if (tm == TransparentBlack) {
            skipPixel[0] = 0;
            return selectPatternBytes<1, BSrc::Grey>(*this, true, skipBlack);
        }
        if (tm == TransparentWhite) {
            skipPixel[0] = 255;
            return selectPatternBytes<1, BSrc::Grey>(*this, true, skipWhite);
        }
        if (tm == TransparentGrey) {
            skipPixel[0] = transparentGrey;
            return selectPatternBytes<1, BSrc::Grey>(*this, true, skipGrey);
        }
        return selectPatternBytes<1, BSrc::Grey>(*this, false, plain);
    }
    default:
        return installNone();
    }
}

void MergeContext::selectPaintersRGB24()
{
    const int tm = transparencyMode;
    if (tm < TransparentNone || tm > TransparentMask || ropCode == 10)
        return installNone();
    static const char* const colorNames[] = { "fillColor24", "minColor24", "ropColor24" };
    static const char* const blackNames[] = { "fillBlack24", "", "ropBlack24" };
    static const char* const whiteNames[] = { "fillWhite24", "", "ropWhite24" };
    static const uint8_t black[3] = { 0, 0, 0 }, white[3] = { 255, 255, 255 };
    switch (sourceMode) {
    case SourceBlack:
        if (tm == TransparentBlack)
            return installNone();
        return selectConstant<3>(*this, black, false, true, blackNames);
    case SourceWhite:
        if (tm == TransparentWhite)
            return installNone();
        return selectConstant<3>(*this, white, true, false, whiteNames);
    case SourceColor:
        if (tm == TransparentColor && std::memcmp(transparentColor, sourceColor, 3) == 0)
            return installNone();
        return selectConstant<3>(*this, sourceColor, false, false, colorNames);
    case SourcePattern: {
        const bool grey = pattern.format == FormatGrey8;
        const char* const greyPlain[] = { "copyGreyPattern24", "minGreyPattern24", "ropGreyPattern24" };
        const char* const rgbPlain[] = { "copyPattern24", "minPattern24", "ropPattern24" };
        static const char* const greySkip[3][6] = {
            { "", "", "", "copyGreyPatternSkipBlack24", "minGreyPatternSkipBlack24", "ropGreyPatternSkipBlack24" },
            { "", "", "", "copyGreyPatternSkipWhite24", "minGreyPatternSkipWhite24", "ropGreyPatternSkipWhite24" },
            { "", "", "", "copyGreyPatternSkipGrey24", "minGreyPatternSkipGrey24", "ropGreyPatternSkipGrey24" },
        };
        static const char* const rgbSkip[3][6] = {
            { "", "", "", "copyPatternSkipBlack24", "minPatternSkipBlack24", "ropPatternSkipBlack24" },
            { "", "", "", "copyPatternSkipWhite24", "minPatternSkipWhite24", "ropPatternSkipWhite24" },
            { "", "", "", "copyPatternSkipColor24", "minPatternSkipColor24", "ropPatternSkipColor24" },
        };
        int skip = -1;
        if (tm == TransparentBlack) {
            skip = 0;
            setPixel(skipPixel, 0, 0, 0);
        } else if (tm == TransparentWhite) {
            skip = 1;
            setPixel(skipPixel, 255, 255, 255);
        } else if (tm == TransparentGrey) {
            skip = 2;
            setPixel(skipPixel, transparentGrey, transparentGrey, transparentGrey);
        } else if (tm == TransparentColor && !grey) {
            skip = 2;
            std::memcpy(skipPixel, transparentColor, 3);
        }
        if (grey)
            return skip < 0 ? selectPatternBytes<3, BSrc::Grey>(*this, false, greyPlain)
                            : selectPatternBytes<3, BSrc::Grey>(*this, true, greySkip[skip]);
        return skip < 0 ? selectPatternBytes<3, BSrc::Rgb>(*this, false, rgbPlain)
                        : selectPatternBytes<3, BSrc::Rgb>(*this, true, rgbSkip[skip]);
    }
    default:
        return installNone();
    }
}

void MergeContext::selectPaintersBilevel() { selectOneOrThree<1>(*this); }

void MergeContext::selectPainters3x1() { selectOneOrThree<3>(*this); }

void MergeContext::selectPainters4x1()
{
    const int code = ropCode;
    const int tm = transparencyMode;
    if (tm < TransparentNone || tm > TransparentMask || code == 10)
        return installNone();
    auto white = [this](const char* name) {
        installConstWord<4, WSrc::Const, WGate::Opaque, WOp::Copy>(*this, 0, name);
    };
    switch (sourceMode) {
    case SourceBlack:
        if (code == 15)
            return white("fillWhite4");
        return installBlack4(*this, code == 8 ? WOp::Or : WOp::Copy);
    case SourceWhite:
        if (tm == TransparentWhite || code == 8)
            return installNone();
        if (code == 0)
            return installBlack4(*this, WOp::Copy);
        return white("fillWhite4");
    case SourcePattern:
        if (pattern.planeCount == 1) {
            if (tm == TransparentWhite) {
                if (code == 8)
                    return installWord<4, WSrc::Bilevel4, WGate::Opaque, WOp::Or>(*this, "orBilevel4");
                if (code == 15)
                    return installConstWord<4, WSrc::Const, WGate::Inked, WOp::Copy>(*this, 0, "whiteBilevelInked4");
                return installWord<4, WSrc::Bilevel4, WGate::Inked, WOp::Copy>(*this, "blackBilevelInked4");
            }
            if (tm == TransparentMask) {
                if (code == 8)
                    return installWord<4, WSrc::Bilevel4, WGate::Masked, WOp::Or>(*this, "orBilevelMasked4");
                return installWord<4, WSrc::Bilevel4, WGate::Masked, WOp::Copy>(*this, "copyBilevelMasked4");
            }
            if (code == 0)
                return installBlack4(*this, WOp::Copy);
            if (code == 8)
                return installWord<4, WSrc::Bilevel4, WGate::Opaque, WOp::Or>(*this, "orBilevel4");
            if (code == 15)
                return white("fillWhite4");
            return installWord<4, WSrc::Bilevel4, WGate::Opaque, WOp::Copy>(*this, "copyBilevel4");
        }
        if (pattern.planeCount == 4) {
            if (tm == TransparentWhite) {
                if (code == 8)
                    return installWord<4, WSrc::Pattern, WGate::Inked, WOp::Or>(*this, "orPatternInked4");
                if (code == 15)
                    return installConstWord<4, WSrc::Const, WGate::Inked, WOp::Copy>(*this, 0, "whitePatternInked4");
                return installWord<4, WSrc::Pattern, WGate::Inked, WOp::Copy>(*this, "copyPatternInked4");
            }
            if (tm == TransparentMask) {
                if (code == 8)
                    return installWord<4, WSrc::Pattern, WGate::Masked, WOp::Or>(*this, "orPatternMasked4");
                return installWord<4, WSrc::Pattern, WGate::Masked, WOp::Copy>(*this, "copyPatternMasked4");
            }
            if (code == 0)
                return installBlack4(*this, WOp::Copy);
            if (code == 8)
                return installWord<4, WSrc::Pattern, WGate::Opaque, WOp::Or>(*this, "orPattern4");
            if (code == 15)
                return white("fillWhite4");
            return installWord<4, WSrc::Pattern, WGate::Opaque, WOp::Copy>(*this, "copyPattern4");
        }
        return installNone();
    default:
        return installNone();
    }
}
