#include "rasterizer/PatternTiles.h"

#include "colour/DirectConversions.h"
#include "colour/QZ_C_ColorConverter.h"
#include "framework/Parameter.h"
#include "framework/RasterBuffer.h"
#include "rasterizer/RasterOps.h"
#include "rasterizer/Rasterizer.h"
#include "scaling/QZ_Scalor.h"
#include "scaling/RasterBlock.h"
#include "scaling/ScalingAlgorithms.h"

#include "displaylist/IDisplayList.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

namespace qz::raster {

uint32_t leastCommonMultiple(uint16_t a, uint16_t b)
{
    if (a == 0 || b == 0)
        return 0;
    uint32_t x = a, y = b;
    while (x != y) {
        if (x > y)
            x -= y;
        else
            y -= x;
    }
    return std::min<uint32_t>(uint32_t(b) * (a / x), 65535u);
}

PatternFactors patternFactors(float a, float b, float resolutionX, float resolutionY, int patternMode)
{
    PatternFactors f;
    f.v = (a == 0.5f || a == 2.0f) ? a : 1.0f;
    f.h = (b == 0.5f || b == 2.0f) ? b : 1.0f;
    if (resolutionX == 600.0f && patternMode == 2)
        f.v = (a == 0.5f || a == 2.0f) ? 2 * a : 2.0f;
    if (resolutionY == 600.0f && patternMode == 2)
        f.h = (b == 0.5f || b == 2.0f || b == 0.75f) ? 2 * b : 2.0f;
    return f;
}

uint16_t tileBase(uint16_t side) { return side % 32 == 0 ? side : uint16_t(leastCommonMultiple(side, 32)); }

namespace {

uint16_t tileSide(uint16_t base, uint32_t scaled, uint32_t cap)
{
    // A pattern scaled to nothing repeats with the cell alone.
    if (scaled == 0 || scaled > 65535 || base % scaled == 0)
        return uint16_t(std::min<uint32_t>(base, cap));
    const uint32_t l = leastCommonMultiple(base, uint16_t(scaled));
    return uint16_t(l < cap ? l : cap);
}

} // namespace

TileSize patternTileSize(uint16_t baseWidth, uint16_t baseHeight, uint16_t patternWidth, uint16_t patternHeight,
    PatternFactors f)
{
    return TileSize { tileSide(baseWidth, uint32_t(float(patternWidth) * f.h), 1536),
        tileSide(baseHeight, uint32_t(float(patternHeight) * f.v), 512) };
}

namespace {

// Copies rows [0, rows) of the tile below themselves to fill its height.
void repeatDown(BitTile& tile, uint32_t rows)
{
    if (rows == 0)
        return;
    for (uint32_t r = rows; r + rows <= tile.height; r += rows)
        std::memcpy(tile.data + size_t(r) * tile.bytesPerRow, tile.data, size_t(rows) * tile.bytesPerRow);
}

void setBit(uint8_t* row, uint32_t bit) { row[bit >> 3] |= uint8_t(0x80u >> (bit & 7)); }

} // namespace

bool tilePattern(BitTile& tile, const uint8_t* pattern, uint16_t width, uint16_t height)
{
    if (!pattern || !tile.data || width == 0 || height == 0 || width % 8 != 0)
        return false;
    const uint32_t across = tile.width / width, down = tile.height / height;
    if (across == 0 || down == 0 || uint32_t(tile.width) / 8 > tile.bytesPerRow)
        return false;
    tile.width = uint16_t(width * across);
    tile.height = uint16_t(height * down);
    const size_t patternBytes = width / 8, rowBytes = size_t(tile.width) / 8;
    // The rows widened to a multiple of 32 pixels, 64 at a time (the widened width is at most four
    // times the pattern's), each then repeated across the tile.
    std::vector<uint8_t> scratch(width % 32 == 0 ? 0 : 4 * patternBytes * 64);
    for (uint32_t first = 0; first < height; first += 64) {
        PatternTile wide;
        if (!expandPatternTile(pattern + first * patternBytes, width, uint16_t(std::min<uint32_t>(64, height - first)),
                scratch.data(), scratch.size(), wide))
            return false;
        for (uint32_t r = 0; r < wide.height; ++r) {
            uint8_t* out = tile.data + size_t(first + r) * tile.bytesPerRow;
            const uint8_t* in = wide.data + size_t(r) * wide.bytesPerRow;
            for (size_t done = 0; done < rowBytes; done += wide.bytesPerRow)
                std::memcpy(out + done, in, std::min<size_t>(wide.bytesPerRow, rowBytes - done));
        }
    }
    repeatDown(tile, height);
    return true;
}

namespace {

// Widths the whole-byte expansion cannot repeat with the pattern: at h = 1 and 2 widths that are
// not whole bytes once scaled, at h = 1.5 widths other than 8 and multiples of 16. Their masks are
// sampled pixel by pixel (pixel x of the scaled pattern from source pixel x / h) and repeated
// every scaled width, so that they line up with the scaled planes. Patterns narrower than the
// unit of the expansion (8 at h = 1, 16 at h = 0.5) keep no mask.
bool sampledMask(uint16_t width, float h)
{
    if (h == 1.5f)
        return width != 8 && width % 16 != 0;
    if (h == 2.0f)
        return width % 4 != 0 && width >= 4;
    if (h == 0.5f)
        return width % 16 != 0 && width >= 16;
    return width % 8 != 0 && width >= 8;
}

template <class Opaque>
void sampleMask(BitTile& tile, Opaque opaque, uint16_t width, uint16_t height, float v, float h)
{
    const uint32_t scaledWidth = uint32_t(float(width) * h), scaledHeight = uint32_t(float(height) * v);
    if (scaledWidth == 0 || scaledHeight == 0)
        return;
    const uint32_t columns = std::min<uint32_t>(tile.width, tile.bytesPerRow * 8);
    for (uint32_t i = 0; i < tile.height; ++i) {
        const uint32_t src = std::min<uint32_t>(uint32_t(float(i % scaledHeight) / v), height - 1u);
        uint8_t* out = tile.data + size_t(i) * tile.bytesPerRow;
        for (uint32_t x = 0; x < columns; ++x)
            if (opaque(src, std::min<uint32_t>(uint32_t(float(x % scaledWidth) / h), width - 1u)))
                setBit(out, x);
    }
}

template <class Opaque> void buildMask(BitTile& tile, Opaque opaque, uint16_t width, uint16_t height, PatternFactors f)
{
    const float v = (f.v == 0.5f || f.v == 2.0f) ? f.v : 1.0f;
    const float h = (f.h == 0.5f || f.h == 1.5f || f.h == 2.0f) ? f.h : 1.0f;
    if (sampledMask(width, h)) {
        sampleMask(tile, opaque, width, height, v, h);
        return;
    }
    const uint32_t scaledHeight = std::min<uint32_t>(uint32_t(float(height) * v), tile.height);
    const uint32_t rowBits = tile.bytesPerRow * 8;
    for (uint32_t i = 0; i < scaledHeight; ++i) {
        const uint32_t src = v == 2.0f ? i / 2 : (v == 0.5f ? 2 * i : i);
        if (src >= height)
            break;
        uint8_t* out = tile.data + size_t(i) * tile.bytesPerRow;
        auto set = [&](uint32_t bit) {
            if (bit < rowBits)
                setBit(out, bit);
        };
        if (h == 2.0f) {
            for (uint32_t x = 0; x < width / 4u * 4u; ++x)
                if (opaque(src, x))
                    set(2 * x), set(2 * x + 1);
        } else if (h == 0.5f) {
            for (uint32_t j = 0; j < width / 16u * 8u; ++j)
                if (opaque(src, 2 * j))
                    set(j);
        } else if (h == 1.5f) {
            // Groups of 16 pixels give 24 bits: pixels at even places two bits (the first only when
            // the pixel before is opaque too), at odd places one. A pattern 8 wide is taken twice.
            const uint32_t pixels = width == 8 ? 16 : width / 16u * 16u;
            uint32_t bit = 0;
            for (uint32_t p = 0; p < pixels; ++p) {
                const uint32_t x = width == 8 ? p % 8 : p;
                const uint32_t before = x == 0 ? width - 1u : x - 1;
                const bool on = opaque(src, x);
                if (p % 2 == 0) {
                    if (on && opaque(src, before))
                        set(bit);
                    ++bit;
                }
                if (on)
                    set(bit);
                ++bit;
            }
        } else {
            for (uint32_t x = 0; x < width / 8u * 8u; ++x)
                if (opaque(src, x))
                    set(x);
        }
    }
    // Across the tile in units of the scaled pattern's bytes, then down in bands of its rows.
    const bool eightAtOneAndAHalf = h == 1.5f && width == 8;
    const uint32_t unit = eightAtOneAndAHalf ? 3 : uint32_t(float(width / 8u) * h);
    const uint32_t scaledWidth = eightAtOneAndAHalf ? 24 : uint32_t(float(width) * h);
    if (unit == 0 || scaledWidth == 0 || scaledHeight == 0)
        return;
    const uint32_t times = tile.width / scaledWidth;
    for (uint32_t i = 0; i < scaledHeight; ++i) {
        uint8_t* row = tile.data + size_t(i) * tile.bytesPerRow;
        for (uint32_t k = 1; k < times && (k + 1) * unit <= tile.bytesPerRow; ++k)
            std::memcpy(row + k * unit, row, unit);
    }
    repeatDown(tile, scaledHeight);
}

} // namespace

void buildPatternMask(BitTile& tile, const uint8_t* pattern, uint16_t width, uint16_t height, uint8_t transparent,
    PatternFactors f)
{
    if (!tile.data)
        return;
    std::memset(tile.data, 0, size_t(tile.height) * tile.bytesPerRow);
    if (!pattern || width == 0 || height == 0)
        return;
    buildMask(tile, [&](uint32_t row, uint32_t x) { return pattern[size_t(row) * width + x] != transparent; }, width,
        height, f);
}

void buildColourPatternMask(BitTile& tile, const uint8_t* const (&planes)[3], uint16_t width, uint16_t height,
    const uint8_t (&transparent)[3], PatternFactors f)
{
    if (!tile.data)
        return;
    std::memset(tile.data, 0, size_t(tile.height) * tile.bytesPerRow);
    if (!planes[0] || !planes[1] || !planes[2] || width == 0 || height == 0)
        return;
    buildMask(tile,
        [&](uint32_t row, uint32_t x) {
            const size_t i = size_t(row) * width + x;
            return planes[0][i] != uint8_t(255 - transparent[0]) || planes[1][i] != uint8_t(255 - transparent[1])
                || planes[2][i] != uint8_t(255 - transparent[2]);
        },
        width, height, f);
}

// The fill-pattern preparation of a frame's set-up, writing into the attached list's tiles.

namespace {

BitTile bitTileOf(const DlTile& t) { return BitTile { t.width, t.height, uint32_t((t.width + 7) / 8), t.data }; }

// The strips of a frame are set up on several threads at once, each with a rasterizer of its
// own over the frame's one list: the tiles are written (and the list's tile lists made) by one
// preparation at a time. Each writes the same tiles.
std::mutex& tileMutex()
{
    static std::mutex mutex;
    return mutex;
}

// A byte pattern's tile held at the cap below the common multiple of cell and scaled pattern
// is cut to whole scaled patterns: the runs and the mask fill whole patterns only, so a capped
// tile of the full width would leave the rest of each repetition empty (a gap in the fill).
TileSize wholeScaledPatterns(TileSize size, uint32_t scaledWidth, uint32_t scaledHeight)
{
    auto side = [](uint16_t tile, uint32_t scaled) {
        return scaled == 0 || scaled > tile || tile % scaled == 0 ? tile : uint16_t(tile / scaled * scaled);
    };
    return { side(size.width, scaledWidth), side(size.height, scaledHeight) };
}

bool fits(uint16_t width, uint16_t height)
{
    return width > 0 && height > 0 && width <= kDlTileWidth && height <= kDlTileHeight
        && uint64_t((width + 7) / 8) * height + 1 <= kDlTileBytes;
}

// The colour converter as the pattern preparations use it: its parameter set and processing
// interface.
struct PatternConverter {
    PtrOf<IParameterSet> parameters;
    PtrOf<IProcessing> processing;

    bool take(const PtrOf<CBA_IBase>& converter)
    {
        if (!converter)
            return false;
        queryAs(*converter, IParameterSet::iid(), parameters);
        queryAs(*converter, IProcessing::iid(), processing);
        return parameters && processing;
    }
    bool setText(const char* name, const char* value)
    {
        PtrOf<IParameter> p;
        Parameter::create(p);
        p->Init(name, 1, 1);
        p->SetString(0, value);
        return parameters->SetParameter(p) == 1;
    }
    bool setInteger(const char* name, int32_t value)
    {
        PtrOf<IParameter> p;
        Parameter::create(p);
        p->Init(name, 1, 1);
        p->SetInteger(0, value);
        return parameters->SetParameter(p) == 1;
    }
    int32_t integer(const char* name)
    {
        PtrOf<IParameter> p;
        Parameter::create(p);
        return parameters->GetParameter(name, p) == 1 && p->GetCount() > 0 ? p->GetInteger(0) : 0;
    }
    // `in` marked with the format and converted to the current "outputType": the result (a
    // raster of the converter's, or `in` itself), or null when the conversion fails.
    PtrOf<IRasterBuffer> convert(const PtrOf<IRasterBuffer>& in, int format)
    {
        if (!in)
            return {};
        in->SetFormatCode(format);
        PtrOf<IRasterBuffer> out;
        if (processing->process(in, out, {}) != 1 || !out)
            return {};
        return out;
    }
};

// The converter's input of a byte pattern's three planes: per line three 8-bit planes of
// ((width + 3) / 4) x 4 bytes each (line-interleaved), marked CMY.
PtrOf<IRasterBuffer> threePlaneInput(const uint8_t* const (&planes)[3], uint16_t width, uint16_t height)
{
    const size_t segment = (size_t(width) + 3) / 4 * 4;
    PtrOf<IRasterBuffer> input;
    RasterBuffer::create(input, ModeCmy, height, 3, 8, width, int(3 * segment), 2);
    if (!input || !input->GetData())
        return {};
    for (uint32_t y = 0; y < height; ++y)
        for (int k = 0; k < 3; ++k)
            std::memcpy(
                input->GetData() + size_t(y) * 3 * segment + size_t(k) * segment, planes[k] + size_t(y) * width, width);
    return input;
}

// The `components` 8-bit planes of a converter's result as width x height planes one after the
// other (false when the result is smaller than the pattern or not of bytes).
bool copyPlanes(IRasterBuffer& r, int components, uint16_t width, uint16_t height, std::vector<uint8_t>& out)
{
    const int bpl = r.GetBytesPerLine();
    if (!r.GetData() || r.GetBitsPerComponent() != 8 || r.GetComponents() != components || r.GetLines() < height
        || r.GetPixelsPerLine() < width || bpl <= 0)
        return false;
    const bool pixelInterleaved = components > 1 && r.GetOrganisation() == 1;
    const size_t segment = components > 1 && !pixelInterleaved ? size_t(bpl) / size_t(components) : 0;
    if (pixelInterleaved ? size_t(bpl) < size_t(width) * components : segment < width && components > 1)
        return false;
    if (components == 1 && size_t(bpl) < width)
        return false;
    out.assign(size_t(width) * height * size_t(components), 0);
    const size_t plane = size_t(width) * height;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = r.GetData() + size_t(y) * size_t(bpl);
        for (int k = 0; k < components; ++k) {
            uint8_t* to = out.data() + size_t(k) * plane + size_t(y) * width;
            if (pixelInterleaved)
                for (uint32_t x = 0; x < width; ++x)
                    to[x] = row[size_t(x) * components + size_t(k)];
            else
                std::memcpy(to, row + size_t(k) * segment, width);
        }
    }
    return true;
}

} // namespace

TileSize Rasterizer::patternTileBase() const
{
    const HalftoneMatrices m = m_rasterProcessor.halftoneMatrices();
    const uint16_t width = m_outputType == 1 ? m.c.width : m.k.width;
    const uint16_t height = m_outputType == 1 ? m.c.height : m.k.height;
    return TileSize { width ? tileBase(width) : uint16_t(32), height ? tileBase(height) : uint16_t(32) };
}

bool Rasterizer::scaleBilevelPattern(const BitTile& source, BitTile& tile, PatternFactors f)
{
    const uint32_t width = uint32_t(float(source.width) * f.h), height = uint32_t(float(source.height) * f.v);
    if (!source.data || !tile.data
        || !fits(uint16_t(std::min<uint32_t>(width, 65535)), uint16_t(std::min<uint32_t>(height, 65535))))
        return false;
    tile.width = uint16_t(width), tile.height = uint16_t(height), tile.bytesPerRow = (width + 7) / 8;
    std::memset(tile.data, 0, size_t(tile.bytesPerRow) * tile.height);
    RasterBlock in;
    in.verticalFactor = f.v, in.horizontalFactor = f.h;
    in.windowLines = source.height, in.windowPixels = source.width;
    in.stride = int32_t(source.bytesPerRow), in.planeLayout = 2, in.plane[0] = source.data;
    RasterBlock out;
    out.windowLines = tile.height, out.windowPixels = tile.width;
    out.stride = int32_t(tile.bytesPerRow), out.planeLayout = 2, out.plane[0] = tile.data;
    QZ_Scalor scalor;
    bool scaled = true;
    try {
        // Pixel type 2 (one bit per pixel), method 2: black-pixel conservation.
        scalor.selectAlgorithm(2, f.v, f.h, 2, 3, 1, 0, 0, nullptr, nullptr);
        scalor.setInputBuffer(&in);
        scalor.setOutputBuffer(&out);
        scalor.forwardParameters(nullptr);
    } catch (const std::exception&) {
        scaled = false;
    }
    scalor.releaseResources();
    return scaled;
}

bool Rasterizer::scaleBytePattern(
    int pixelType, const uint8_t* const* planes, int count, uint16_t width, uint16_t height, BitTile* tiles)
{
    const HalftoneMatrices m = m_rasterProcessor.halftoneMatrices();
    // Matrix 0 serves grey and black, 1 to 3 the planes C, M, Y; the planes drawn need theirs (a
    // processor whose planes share one matrix holds it once).
    const ::DitherMatrix* const held[4] = { &m.k, &m.c, &m.m, &m.y };
    const ::DitherMatrix& shared = m.c.cells ? m.c : m.k;
    DitherMatrixSet matrices;
    for (int k = 0; k < 4; ++k) {
        const ::DitherMatrix& d = held[k]->cells || !m.shared ? *held[k] : shared;
        const bool needed = count == 1 ? k == 0 : count == 3 ? k > 0 : true;
        if (needed && (!d.cells || d.width == 0 || d.height == 0))
            return false;
        matrices.matrix[k] = qz::scaling::DitherMatrix { d.width, d.height, d.cells };
    }
    const PatternFactors f = m_patternFactors;
    const uint32_t sw = uint32_t(float(width) * f.h), sh = uint32_t(float(height) * f.v);
    for (int p = 0; p < count; ++p)
        std::memset(tiles[p].data, 0, size_t(tiles[p].bytesPerRow) * tiles[p].height);
    if (sw == 0 || sh == 0)
        return true;
    QZ_Scalor scalor;
    scalor.setDitherMatrices(matrices);
    const uint8_t flag = m_displayList ? m_displayList->patternScalingFlag() : uint8_t(0);
    const uint32_t rows = tiles[0].height / sh, columns = tiles[0].width / sw;
    bool scaled = true;
    for (uint32_t r = 0; r < rows && scaled; ++r)
        for (uint32_t c = 0; c < columns && scaled; ++c) {
            RasterBlock in;
            in.originLine = int32_t(r * sh), in.originPixel = int32_t(c * sw);
            in.verticalFactor = f.v, in.horizontalFactor = f.h;
            in.windowLines = height, in.windowPixels = width;
            in.stride = width, in.planeSize = int32_t(width) * height, in.planeLayout = pixelType;
            for (int p = 0; p < count; ++p)
                in.plane[p] = const_cast<uint8_t*>(planes[p]);
            RasterBlock out;
            out.windowLines = tiles[0].height, out.windowPixels = tiles[0].width;
            out.stride = int32_t(tiles[0].bytesPerRow), out.planeLayout = count == 1 ? 2 : count;
            out.planeSize = int32_t(tiles[0].bytesPerRow) * tiles[0].height;
            for (int p = 0; p < count; ++p)
                out.plane[p] = tiles[p].data;
            try {
                scalor.selectAlgorithm(pixelType, f.v, f.h, 1, 3, 1, 0, 0, nullptr, nullptr);
                scalor.setFlag(flag);
                scalor.setInputBuffer(&in);
                scalor.setOutputBuffer(&out);
                scalor.forwardParameters(nullptr);
            } catch (const std::exception&) {
                scaled = false;
            }
        }
    scalor.setInputBuffer(nullptr);
    scalor.setOutputBuffer(nullptr);
    scalor.releaseResources();
    return scaled;
}

bool Rasterizer::scaleGreyPattern(const uint8_t* grey, uint16_t width, uint16_t height, BitTile& tile)
{
    return scaleBytePattern(1, &grey, 1, width, height, &tile);
}

bool Rasterizer::scaleRgbPattern(
    const uint8_t* const (&planes)[3], uint16_t width, uint16_t height, BitTile (&tiles)[3])
{
    return scaleBytePattern(0, planes, 3, width, height, tiles);
}

bool Rasterizer::scaleCmykPattern(
    const uint8_t* const (&planes)[4], uint16_t width, uint16_t height, BitTile (&tiles)[4])
{
    return scaleBytePattern(5, planes, 4, width, height, tiles);
}

void Rasterizer::prepareHalftonedPatterns(int32_t inkMode, void* errorLines)
{
    const std::lock_guard<std::mutex> lock(tileMutex());
    IDisplayList& dl = *m_displayList;
    DlTile* const lists[4] = { dl.planeList0(), dl.planeList1(), dl.planeList2(), dl.planeList3() };
    const int32_t counts[4]
        = { dl.planeTileCount0(), dl.planeTileCount1(), dl.planeTileCount2(), dl.planeTileCount3() };
    // Lists 0 to 3 take the converter's ink levels 1, 2, 3 and 0 (C, M, Y, K).
    const uint8_t levels[4] = { m_inkLevels[1], m_inkLevels[2], m_inkLevels[3], m_inkLevels[0] };
    const bool unscaled = dl.patternsUnscaled() == 1;
    const TileSize base = patternTileBase();
    // Error lines of one component when the frame holds none of its own.
    std::vector<uint8_t> ownErrors;
    if (!errorLines) {
        ownErrors.assign(size_t(kDlTileWidth + 4) * 2, 0);
        errorLines = ownErrors.data();
    }
    const uint32_t errorBytes = ownErrors.empty() ? uint32_t(kErrorLinesBytes) : uint32_t(ownErrors.size());
    std::vector<uint8_t> row(size_t(kDlTileWidth + 31) / 32 * 4);
    for (int k = 0; k < 4; ++k) {
        if (!lists[k])
            continue;
        SpanMask masker;
        masker.setup(1, &levels[k], inkMode, errorLines, errorBytes);
        for (int32_t i = 0; i < counts[k]; ++i) {
            uint16_t ids[4];
            DlPatternBitmap pattern;
            if (!dl.halftonedTileIds(i, ids) || ids[k] >= kDlColourPattern || !dl.bilevelPatternHeader(ids[k], pattern)
                || !pattern.data || pattern.width < 8 || pattern.height == 0)
                continue;
            DlTile& out = lists[k][i];
            BitTile tile { 0, 0, 0, out.data };
            if (unscaled) {
                const TileSize size = patternTileSize(base.width, base.height, pattern.width, pattern.height, {});
                tile.width = size.width, tile.height = size.height, tile.bytesPerRow = uint32_t(size.width / 8);
                if (!fits(tile.width, tile.height) || !tilePattern(tile, pattern.data, pattern.width, pattern.height))
                    continue;
                tile.bytesPerRow = uint32_t(tile.width / 8);
            } else {
                BitTile scratch { 64, 64, 8, dl.patternScratch() };
                if (!scratch.data || !tilePattern(scratch, pattern.data, pattern.width, pattern.height))
                    continue;
                scratch.bytesPerRow = 8;
                if (!scaleBilevelPattern(scratch, tile, m_patternFactors))
                    continue;
            }
            out.width = tile.width, out.height = tile.height;
            // Ink reduction of every row (mode 0 or a full level keeps the tile).
            if (inkMode == 0 || levels[k] == 255)
                continue;
            masker.startLine(0, tile.width, 0);
            for (uint32_t y = 0; y < tile.height; ++y) {
                uint8_t* line = tile.data + size_t(y) * tile.bytesPerRow;
                std::fill(row.begin(), row.end(), uint8_t(0));
                std::memcpy(row.data(), line, tile.bytesPerRow);
                uint8_t* lines[1] = { row.data() };
                masker.apply(lines, uint32_t(row.size()));
                std::memcpy(line, row.data(), tile.bytesPerRow);
            }
        }
    }
}

void Rasterizer::prepareColourPatterns()
{
    PatternConverter converter;
    if (!converter.take(m_colourConverter))
        return;
    const int32_t module = converter.integer("CmmModule");
    const std::lock_guard<std::mutex> lock(tileMutex());
    IDisplayList& dl = *m_displayList;
    DlTile* const masks = dl.maskList();
    if (!masks)
        return;
    const TileSize base = patternTileBase();
    const PatternFactors f = m_patternFactors;
    std::vector<uint8_t> converted;
    for (const FramePattern& p : m_patternTable) {
        const bool colour = p.colour || m_convertMonochrome == 1;
        const FramePatternBitmap& first = p.patterns[0];
        if (!p.found[0] || first.components == 0 || p.tiles[4] >= dl.patternCount())
            continue;
        if (uint32_t(float(first.width) * f.h) == 0 || uint32_t(float(first.height) * f.v) == 0)
            continue;
        const TileSize size
            = wholeScaledPatterns(patternTileSize(base.width, base.height, first.width, first.height, f),
                uint32_t(float(first.width) * f.h), uint32_t(float(first.height) * f.v));
        if (!fits(size.width, size.height))
            continue;
        const size_t pixels = size_t(first.width) * first.height;
        // The plane tiles of the pattern, sized for the frame (null where the list keeps none).
        auto planeTile = [&](DlTile* list, int k) -> DlTile* {
            if (!list || p.tiles[k] >= dl.patternCount())
                return nullptr;
            DlTile* t = &list[p.tiles[k]];
            t->width = size.width, t->height = size.height;
            return t;
        };
        const bool three = first.components == 3;
        const uint8_t* const planes[3]
            = { first.data, three ? first.data + pixels : first.data, three ? first.data + 2 * pixels : first.data };
        bool ok = true;
        if (!colour) {
            if (DlTile* t = planeTile(dl.planeList3(), 3)) {
                BitTile tile = bitTileOf(*t);
                ok = scaleGreyPattern(first.data, first.width, first.height, tile);
            }
        } else if (m_outputType == 2) {
            // Four planes: through RGB24 and CMY24 with a module, then CMYK32 without one.
            PtrOf<IRasterBuffer> result = threePlaneInput(planes, first.width, first.height);
            if (module != 0) {
                ok = converter.setText("outputType", "RGB24") && (result = converter.convert(result, ModeCmy));
                ok = ok && converter.setText("outputType", "CMY24") && converter.setInteger("CmmModule", 0)
                    && (result = converter.convert(result, ModeRgb));
                ok = ok && converter.setText("outputType", "CMYK32") && (result = converter.convert(result, ModeCmy));
                converter.setInteger("CmmModule", module);
            } else {
                ok = converter.setText("outputType", "CMYK32") && (result = converter.convert(result, ModeCmy));
            }
            ok = ok && copyPlanes(*result, 4, first.width, first.height, converted);
            if (!ok)
                break;
            DlTile* const t[4] = { planeTile(dl.planeList0(), 0), planeTile(dl.planeList1(), 1),
                planeTile(dl.planeList2(), 2), planeTile(dl.planeList3(), 3) };
            if (t[0] && t[1] && t[2] && t[3]) {
                BitTile tiles[4] = { bitTileOf(*t[0]), bitTileOf(*t[1]), bitTileOf(*t[2]), bitTileOf(*t[3]) };
                const uint8_t* const cmyk[4] = { converted.data(), converted.data() + pixels,
                    converted.data() + 2 * pixels, converted.data() + 3 * pixels };
                ok = scaleCmykPattern(cmyk, first.width, first.height, tiles);
            }
        } else if (m_outputType == 1) {
            // Three planes: with a module the inks go through RGB24 and back to CMY24.
            const uint8_t* cmy[3] = { planes[0], planes[1], planes[2] };
            if (module != 0) {
                PtrOf<IRasterBuffer> result = threePlaneInput(planes, first.width, first.height);
                ok = converter.setText("outputType", "RGB24") && (result = converter.convert(result, ModeCmy));
                ok = ok && converter.setText("outputType", "CMY24") && converter.setInteger("CmmModule", 0)
                    && (result = converter.convert(result, ModeRgb));
                converter.setInteger("CmmModule", module);
                ok = ok && copyPlanes(*result, 3, first.width, first.height, converted);
                if (!ok)
                    break;
                cmy[0] = converted.data(), cmy[1] = converted.data() + pixels, cmy[2] = converted.data() + 2 * pixels;
            }
            DlTile* const t[3]
                = { planeTile(dl.planeList0(), 0), planeTile(dl.planeList1(), 1), planeTile(dl.planeList2(), 2) };
            if (t[0] && t[1] && t[2]) {
                BitTile tiles[3] = { bitTileOf(*t[0]), bitTileOf(*t[1]), bitTileOf(*t[2]) };
                const uint8_t* const from[3] = { cmy[0], cmy[1], cmy[2] };
                ok = scaleRgbPattern(from, first.width, first.height, tiles);
            }
        } else {
            // Grey: the inks to one grey plane, the module off.
            PtrOf<IRasterBuffer> result = threePlaneInput(planes, first.width, first.height);
            ok = converter.setInteger("CmmModule", 0) && converter.setText("outputType", "GREY")
                && (result = converter.convert(result, ModeCmy))
                && copyPlanes(*result, 1, first.width, first.height, converted);
            if (DlTile* t = ok ? planeTile(dl.planeList3(), 3) : nullptr) {
                BitTile tile = bitTileOf(*t);
                ok = scaleGreyPattern(converted.data(), first.width, first.height, tile);
            }
        }
        if (!ok)
            break;
        DlTile& out = masks[p.tiles[4]];
        out.width = size.width, out.height = size.height;
        BitTile mask = bitTileOf(out);
        const uint16_t id = p.words[3] == kDlColourPattern ? p.words[0] : p.words[3];
        if (colour && three && (m_convertMonochrome != 1 || p.words[3] == kDlColourPattern)) {
            // A colour pattern's three planes, with its transparent colour (on a monochrome page
            // going out as colour too: operation 48's byte is a byte pattern's transparent ink,
            // not a colour pattern's).
            uint8_t rgb[3] {};
            dl.colourPatternTransparent(id, rgb);
            buildColourPatternMask(mask, planes, first.width, first.height, rgb, f);
        } else if (colour) {
            // Converted as a colour (any pattern of a monochrome page going out as colour): three
            // copies of the complement of its transparent byte.
            const uint8_t t = uint8_t(255 - dl.patternTransparent(id));
            const uint8_t rgb[3] { t, t, t };
            buildColourPatternMask(mask, planes, first.width, first.height, rgb, f);
        } else {
            buildPatternMask(mask, first.data, first.width, first.height, dl.patternTransparent(p.words[3]), f);
        }
    }
}

uint32_t Rasterizer::convertContonePatterns()
{
    PatternConverter converter;
    if (!converter.take(m_colourConverter) || !m_displayList)
        return kContonePatternsFailed;
    const std::lock_guard<std::mutex> lock(tileMutex());
    IDisplayList& dl = *m_displayList;
    converter.setText("outputType", "GREY_MIN_IS_BLACK");
    const int32_t module = converter.integer("CmmModule");
    DlTile* const grey = dl.contoneTiles();
    DlTile* const colour = dl.colourContoneTiles();
    bool rgbSent = false;
    for (int32_t i = 0; i < int32_t(m_patternTable.size()); ++i) {
        const FramePattern& p = m_patternTable[size_t(i)];
        const FramePatternBitmap& first = p.patterns[0];
        if (!p.found[0] || first.components == 0)
            continue;
        const uint16_t w = first.width, h = first.height;
        const size_t pixels = size_t(w) * h;
        if (p.colour) {
            const uint16_t index = dl.colourContoneTileIndex(i);
            if (!colour || index >= dl.patternCount() || !colour[index].data || first.components != 3)
                continue;
            DlTile& tile = colour[index];
            tile.width = w, tile.height = h;
            std::memset(tile.data, 0xFF, pixels * 3);
            PtrOf<IRasterBuffer> rgb;
            RasterBuffer::create(rgb, ModeRgb, h, 3, 8, w, int(size_t(w) * 3), 1);
            if (!rgb || !rgb->GetData())
                return kContonePatternsFailed;
            // R, G, B: the complements of the inks, pixel by pixel.
            for (size_t k = 0; k < pixels; ++k)
                for (int c = 0; c < 3; ++c)
                    rgb->GetData()[3 * k + size_t(c)] = uint8_t(255 - first.data[size_t(c) * pixels + k]);
            if (module != 0) {
                rgbSent = converter.setText("outputType", "RGB24");
                PtrOf<IRasterBuffer> result = rgbSent ? converter.convert(rgb, ModeRgb) : PtrOf<IRasterBuffer> {};
                std::vector<uint8_t> planes;
                if (!result || !copyPlanes(*result, 3, w, h, planes))
                    return kContonePatternsFailed;
                for (size_t k = 0; k < pixels; ++k)
                    for (int c = 0; c < 3; ++c)
                        tile.data[3 * k + size_t(c)] = planes[size_t(c) * pixels + k];
            } else {
                std::memcpy(tile.data, rgb->GetData(), pixels * 3);
            }
        } else {
            const uint16_t index = dl.contoneTileIndex(i);
            if (!grey || index >= dl.patternCount() || !grey[index].data || first.components != 1)
                continue;
            // A colour pattern before it may have left the converter at RGB24.
            if (rgbSent && !converter.setText("outputType", "GREY_MIN_IS_BLACK"))
                return kContonePatternsFailed;
            rgbSent = false;
            PtrOf<IRasterBuffer> in;
            RasterBuffer::create(in, ModeGrey, h, 1, 8, w, w, 1);
            if (!in || !in->GetData())
                return kContonePatternsFailed;
            std::memcpy(in->GetData(), first.data, pixels);
            PtrOf<IRasterBuffer> result = converter.convert(in, ModeGrey);
            std::vector<uint8_t> plane;
            if (!result || !copyPlanes(*result, 1, w, h, plane))
                return kContonePatternsFailed;
            DlTile& tile = grey[index];
            tile.width = w, tile.height = h;
            std::memcpy(tile.data, plane.data(), pixels);
        }
    }
    return 0;
}

} // namespace qz::raster
