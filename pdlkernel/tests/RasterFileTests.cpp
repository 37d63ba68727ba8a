#include "TiffTestFiles.h"
#include "framework/Parameter.h"
#include "framework/RasterBuffer.h"
#include "rasterfile/QZ_C_RasterFile.h"
#include "rasterfile/RegionCopy.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cstring>
#include <random>
#include <sstream>

namespace {

using namespace pktest;

bool bitAt(const uint8_t* row, int32_t x)
{
    return (row[x / 8] >> (7 - x % 8)) & 1;
}

PtrOf<CBA_IBase> makeComponent()
{
    PtrOf<CBA_IBase> out;
    EXPECT_EQ(QZ_C_RasterFile::CreateInstance(QZ_C_RasterFile::classId(), IProcessing::iid(), out), 1);
    return out;
}

template <class I> PtrOf<I> as(const PtrOf<CBA_IBase>& c, const CBA_UUID& id)
{
    PtrOf<I> out;
    queryAs(*c, id, out);
    return out;
}

void setText(IParameterSet& set, const char* name, const char* value)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    p->Init(name, 1, 1);
    p->SetString(0, value);
    ASSERT_EQ(set.SetParameter(p), 1) << name;
}

void setNumber(IParameterSet& set, const char* name, uint32_t value)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    p->Init(name, 1, 1);
    p->SetUnsigned(0, value);
    ASSERT_EQ(set.SetParameter(p), 1) << name;
}

TEST(RasterFile, RequiredMemory)
{
    PtrOf<CBA_IBase> c = makeComponent();
    PtrOf<QZ_I_MemoryReceiver> memory = as<QZ_I_MemoryReceiver>(c, QZ_I_MemoryReceiver::iid());
    struct Row {
        uint32_t lines, pixels, inks, tile, bits;
        uint32_t answer;
    };
    const Row rows[] = { { 0, 0, 0, 0, 0, 900800 }, { 1, 21600, 4, 0, 8, 5642524 } };
    for (const Row& row : rows) {
        ParameterSet* raw = ParameterSet::create();
        PtrOf<IParameterSet> set(raw);
        const std::pair<const char*, uint32_t> values[] = { { "MaxNumberOfLines", row.lines },
            { "MaxNumberOfPixelsPerLine", row.pixels }, { "MaxNumberOfInks", row.inks }, { "MaxTileSize", row.tile },
            { "MaxBitsPerComponent", row.bits } };
        for (const auto& [name, v] : values) {
            PtrOf<IParameter> p;
            Parameter::create(p);
            p->Init(name, 1, 1);
            p->SetInteger(0, static_cast<int32_t>(v));
            raw->addParameter(p);
        }
        EXPECT_EQ(static_cast<uint32_t>(memory->GetRequiredMemory(set)), row.answer);
    }
    ParameterSet* partial = ParameterSet::create();
    PtrOf<IParameterSet> missing(partial);
    EXPECT_THROW(memory->GetRequiredMemory(missing), BasicError_OutOfRange);
}

struct Layout {
    const char* name;
    int planes;
    const char* organisation;
    uint32_t tile;
    uint32_t bandLines;
    uint32_t width;
    uint32_t stripHeight;
};

class RasterFileRoundTrip : public testing::TestWithParam<Layout> { };

// Bands written through process come back through process, equal; libtiff reads the file.
TEST_P(RasterFileRoundTrip, WritesAndReadsBands)
{
    const Layout& l = GetParam();
    const uint32_t width = l.width, height = 200;
    const uint32_t planeRow = (width + 7) / 8;
    std::vector<std::vector<uint8_t>> planes;
    for (int k = 0; k < l.planes; ++k)
        planes.push_back(bilevelPage(width, height, 10 + static_cast<uint32_t>(k)));
    std::stringstream file(std::ios::in | std::ios::out | std::ios::binary);

    PtrOf<CBA_IBase> c = makeComponent();
    PtrOf<IParameterSet> params = as<IParameterSet>(c, IParameterSet::iid());
    PtrOf<IProcessing> processing = as<IProcessing>(c, IProcessing::iid());
    PtrOf<QZ_I_RasterFile> rasterFile = as<QZ_I_RasterFile>(c, QZ_I_RasterFile::iid());
    EXPECT_STREQ(rasterFile->GetVersion(), "1.0.1.8_RC2");
    setText(*params, "OpenMode", "Write");
    setText(*params, "Organization", l.organisation);
    setNumber(*params, "Width", width);
    setNumber(*params, "Height", height);
    setNumber(*params, "StripHeight", l.stripHeight);
    setNumber(*params, "TileWidth", l.tile);
    setNumber(*params, "TileHeight", l.tile);
    rasterFile->SetStream(&file);
    const int code = l.planes == 1 ? 12 : l.planes;
    for (uint32_t y = 0; y < height; y += l.bandLines) {
        const uint32_t n = std::min(l.bandLines, height - y);
        PtrOf<IRasterBuffer> band;
        RasterBuffer::create(band, code, static_cast<int>(n), 1, 1, static_cast<int>(width),
            static_cast<int>(planeRow * static_cast<uint32_t>(l.planes)), 2);
        for (uint32_t r = 0; r < n; ++r)
            for (int k = 0; k < l.planes; ++k)
                std::memcpy(band->GetData() + r * planeRow * l.planes + k * planeRow,
                    planes[k].data() + (y + r) * planeRow, planeRow);
        band->SetState((y == 0 ? 1 : 0) | (y + n >= height ? 4 : 0));
        PtrOf<IRasterBuffer> out;
        ASSERT_EQ(processing->process(band, out, PtrOf<CBA_IBase>()), 1u) << y;
    }
    const std::string bytes = file.str();
    ASSERT_GT(bytes.size(), 8u);
    const std::string dir = tempDir();
    {
        FILE* f = fopen((dir + "/raster.tif").c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    const auto [s, info] = run("tiffinfo -D " + dir + "/raster.tif");
    EXPECT_EQ(s, 0) << info;
    EXPECT_NE(info.find("QZ_C_RasterFile"), std::string::npos) << info;

    // Read back: the defaults are in place again after the last band.
    setText(*params, "OpenMode", "Read");
    setNumber(*params, "StripHeight", 48);
    setNumber(*params, "BitAlignment", 32);
    rasterFile->SetStream(&file);
    PtrOf<IBitmapRead> read = as<IBitmapRead>(c, IBitmapRead::iid());
    EXPECT_EQ(read->GetWidth(), static_cast<int>(width));
    EXPECT_EQ(read->GetHeight(), static_cast<int>(height));
    EXPECT_EQ(read->GetPixelType(), code);
    EXPECT_EQ(read->GetColorMode(), l.planes); // the encoding components
    const uint32_t aligned = (width + 31) / 32 * 4;
    uint32_t y = 0;
    while (y < height) {
        PtrOf<IRasterBuffer> band;
        RasterBuffer::create(band, 0, 1, 1, 1, 1, 1, 1);
        PtrOf<IRasterBuffer> out;
        ASSERT_EQ(processing->process(band, out, PtrOf<CBA_IBase>()), 1u) << y;
        for (int r = 0; r < band->GetLines(); ++r)
            for (int k = 0; k < l.planes; ++k)
                ASSERT_EQ(std::memcmp(band->GetData() + r * aligned * l.planes + k * aligned,
                              planes[k].data() + (y + r) * planeRow, planeRow),
                    0)
                    << y + r << " plane " << k;
        y += static_cast<uint32_t>(band->GetLines());
        if (band->GetState() & 4)
            break;
    }
    EXPECT_EQ(y, height);
    EXPECT_EQ(read->GetWidth(), 0); // closed again after the last band

    // Window reads: inside a strip or tile, across strips, tiles and rows of tiles, the narrow
    // columns the swap area turns, the last pixel, the whole image; one read after the other.
    setText(*params, "OpenMode", "Read");
    setNumber(*params, "BitAlignment", 8);
    rasterFile->SetStream(&file);
    struct Window {
        int lines, column, line, columns;
    };
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    const Window windows[] = { { 10, 13, 70, 45 }, { 130, 50, 3, 100 }, { h, w - 8, 0, 8 }, { h, 61, 0, 8 },
        { 1, w - 1, h - 1, 1 }, { h, 0, 0, w }, { 67, 127, 61, 3 } };
    for (const Window& at : windows) {
        PtrOf<IRasterBuffer> window;
        RasterBuffer::create(window, 0, 1, 1, 1, 1, 1, 1);
        ASSERT_EQ(read->ReadLines(window, at.lines, at.column, at.line, at.columns), 1) << at.column << "," << at.line;
        EXPECT_EQ(window->GetComponents(), l.planes);
        const int windowRow = window->GetBytesPerLine() / l.planes;
        for (int r = 0; r < at.lines; ++r)
            for (int k = 0; k < l.planes; ++k)
                for (int x = 0; x < at.columns; ++x)
                    ASSERT_EQ(bitAt(window->GetData() + r * window->GetBytesPerLine() + k * windowRow, x),
                        bitAt(planes[k].data() + (at.line + r) * planeRow, at.column + x))
                        << at.column << "," << at.line << ": " << r << " " << k << " " << x;
    }
    PtrOf<IRasterBuffer> window;
    RasterBuffer::create(window, 0, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(read->ReadLines(window, 10, 290, 70, 45), 0); // leaves the image
}

const Layout kLayouts[] = {
    { "bilevel_strips", 1, "Stripped", 64, 50, 300, 64 },
    // 37 bytes a line in strips of 63 lines: every strip but the last ends on an odd offset.
    { "bilevel_odd_strips", 1, "Stripped", 64, 50, 296, 63 },
    { "three_planes_odd_strips", 3, "Stripped", 64, 40, 298, 7 },
    { "three_planes_tiles128", 3, "Tiled", 128, 128, 300, 64 },
    { "four_planes_tiles64", 4, "Tiled", 64, 30, 300, 64 },
};

INSTANTIATE_TEST_SUITE_P(Layouts, RasterFileRoundTrip, testing::ValuesIn(kLayouts),
    [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

TEST(RasterFile, UnknownOpenModePassesBandsThrough)
{
    PtrOf<CBA_IBase> c = makeComponent();
    PtrOf<IParameterSet> params = as<IParameterSet>(c, IParameterSet::iid());
    PtrOf<IProcessing> processing = as<IProcessing>(c, IProcessing::iid());
    setText(*params, "OpenMode", "read");
    PtrOf<IRasterBuffer> band;
    RasterBuffer::create(band, 12, 1, 1, 1, 8, 1, 1);
    PtrOf<IRasterBuffer> out;
    EXPECT_EQ(processing->process(band, out, PtrOf<CBA_IBase>()), 0u);
    EXPECT_EQ(out.raw(), band.raw());
    EXPECT_EQ(as<IBitmapRead>(c, IBitmapRead::iid())->GetWidth(), 0);
}

} // namespace


namespace {

// Every source/destination bit alignment: the overlap's bits land in place and nothing else moves.
TEST(RegionCopy, CopiesTheOverlapAtBitPrecision)
{
    std::mt19937 rng(8);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<uint8_t> src(8 * 3), dst(8 * 3);
        for (auto& b : src)
            b = static_cast<uint8_t>(rng());
        for (auto& b : dst)
            b = static_cast<uint8_t>(rng());
        const std::vector<uint8_t> before = dst;
        rasterfile::Raster1b s { src.data(), static_cast<int32_t>(rng() % 20), 0, 40 + static_cast<int32_t>(rng() % 24), 3, 8 };
        rasterfile::Raster1b d { dst.data(), static_cast<int32_t>(rng() % 20), 0, 1 + static_cast<int32_t>(rng() % 40), 3, 8 };
        d.width = std::min(d.width, 64 - 0);
        const rasterfile::Overlap o = rasterfile::overlap(s, d);
        rasterfile::copyOverlap(s, d, 1);
        for (int32_t row = 0; row < 3; ++row)
            for (int32_t x = 0; x < 64; ++x) {
                const int32_t page = d.originX + x;
                const bool inside = x < d.width && page >= o.x && page < o.x + o.width;
                const bool expected = inside ? bitAt(src.data() + row * 8, page - s.originX) : bitAt(before.data() + row * 8, x);
                ASSERT_EQ(bitAt(dst.data() + row * 8, x), expected) << trial << " " << row << " " << x;
            }
    }
}

TEST(RegionCopy, ShrinksTheRegion)
{
    int32_t x = 0, y = 0, w = 100, r = 50;
    rasterfile::shrinkRegion({ 0, 0, 100, 20 }, x, y, w, r); // full width: rows from the top
    EXPECT_EQ(y, 20);
    EXPECT_EQ(r, 30);
    rasterfile::shrinkRegion({ 0, 20, 40, 30 }, x, y, w, r); // all rows: columns from the left
    EXPECT_EQ(x, 40);
    EXPECT_EQ(w, 60);
    rasterfile::shrinkRegion({ 0, 0, 0, 0 }, x, y, w, r);
    EXPECT_EQ(w, 60);
}

} // namespace

namespace {

// A tiled file written by libtiff (tiles of 256 x 104, which libtiff rounds to 256 x 112), read
// from its path, band by band.
TEST(RasterFile, ReadsTiffcpTilesFromAFile)
{
    const uint32_t width = 600, height = 300;
    const std::string dir = tempDir();
    const BilevelTiff written = writeBilevelTiff(dir + "/src.tif", width, height, 21);
    ASSERT_EQ(written.status, 0) << written.output;
    const TiffImage& src = written.image;
    auto [s1, o1] = run("tiffcp -c none -t -w 256 -l 104 " + dir + "/src.tif " + dir + "/tiles.tif");
    ASSERT_EQ(s1, 0) << o1;

    PtrOf<CBA_IBase> c = makeComponent();
    PtrOf<IParameterSet> params = as<IParameterSet>(c, IParameterSet::iid());
    PtrOf<IProcessing> processing = as<IProcessing>(c, IProcessing::iid());
    setText(*params, "FileName", (dir + "/tiles.tif").c_str());
    setNumber(*params, "StripHeight", 70);
    PtrOf<IBitmapRead> read = as<IBitmapRead>(c, IBitmapRead::iid());
    EXPECT_EQ(read->GetPixelType(), 12);
    const uint32_t stride = (width + 7) / 8;
    uint32_t y = 0;
    for (int guard = 0; guard < 10 && y < height; ++guard) {
        PtrOf<IRasterBuffer> band;
        RasterBuffer::create(band, 0, 1, 1, 1, 1, 1, 1);
        PtrOf<IRasterBuffer> out;
        ASSERT_EQ(processing->process(band, out, PtrOf<CBA_IBase>()), 1u) << y;
        for (int r = 0; r < band->GetLines(); ++r)
            ASSERT_EQ(std::memcmp(band->GetData() + r * band->GetBytesPerLine(), src.data.data() + (y + r) * stride, stride), 0)
                << y + r;
        y += static_cast<uint32_t>(band->GetLines());
    }
    EXPECT_EQ(y, height);

    // Windows of the file: across tiles, rows of tiles and the padded last tile.
    setText(*params, "FileName", (dir + "/tiles.tif").c_str());
    struct Window {
        int lines, column, line, columns;
    };
    const Window windows[] = { { 300, 250, 0, 12 }, { 20, 500, 100, 100 }, { 300, 0, 0, 600 }, { 1, 599, 299, 1 } };
    for (const Window& at : windows) {
        PtrOf<IRasterBuffer> window;
        RasterBuffer::create(window, 0, 1, 1, 1, 1, 1, 1);
        ASSERT_EQ(read->ReadLines(window, at.lines, at.column, at.line, at.columns), 1) << at.column << "," << at.line;
        for (int r = 0; r < at.lines; ++r)
            for (int x = 0; x < at.columns; ++x)
                ASSERT_EQ(bitAt(window->GetData() + r * window->GetBytesPerLine(), x),
                    bitAt(src.data.data() + uint32_t(at.line + r) * stride, at.column + x))
                    << at.column << "," << at.line << ": " << r << " " << x;
    }
}

} // namespace

namespace {

// A window takes from the line buffer what the previous window left in it, and reads the file only
// for the rest: with the file gone, a window inside the last strip read is still whole, one
// beyond it fails.
TEST(RasterFile, WindowsTakeWhatTheLineBufferHolds)
{
    const uint32_t width = 300, height = 100;
    const std::string dir = tempDir();
    const BilevelTiff written = writeBilevelTiff(dir + "/src.tif", width, height, 45);
    ASSERT_EQ(written.status, 0) << written.output;
    const TiffImage& src = written.image;
    const std::string file = dir + "/strips.tif";
    auto [s1, o1] = run("tiffcp -c none -r 32 " + dir + "/src.tif " + file);
    ASSERT_EQ(s1, 0) << o1;
    PtrOf<CBA_IBase> comp = makeComponent();
    PtrOf<IParameterSet> params = as<IParameterSet>(comp, IParameterSet::iid());
    setText(*params, "FileName", file.c_str());
    PtrOf<IBitmapRead> read = as<IBitmapRead>(comp, IBitmapRead::iid());
    const uint32_t stride = (width + 7) / 8;
    struct Window {
        int lines, column, line, columns;
        bool whole; // read back (else refused)
    };
    // The first reads lines 5 to 94 in runs of a strip's 32 lines, of columns 8 (its first
    // column's byte) to 262; the last run, lines 69 to 94, stays in the line buffer. The file is
    // then cut to its header.
    const Window windows[] = { { 90, 13, 5, 250, true }, { 20, 40, 70, 200, true }, { 26, 8, 69, 255, true },
        { 1, 8, 68, 10, false }, { 10, 100, 0, 10, false } };
    bool first = true;
    for (const Window& at : windows) {
        SCOPED_TRACE(at.line);
        PtrOf<IRasterBuffer> window;
        RasterBuffer::create(window, 0, 1, 1, 1, 1, 1, 1);
        const int answer = read->ReadLines(window, at.lines, at.column, at.line, at.columns);
        if (first) {
            std::filesystem::resize_file(file, 8);
            first = false;
        }
        if (!at.whole) {
            EXPECT_EQ(answer, 0);
            continue;
        }
        ASSERT_EQ(answer, 1);
        for (int r = 0; r < at.lines; ++r)
            for (int x = 0; x < at.columns; ++x)
                ASSERT_EQ(bitAt(window->GetData() + r * window->GetBytesPerLine(), x),
                    bitAt(src.data.data() + uint32_t(at.line + r) * stride, at.column + x))
                    << r << " " << x;
    }
}

// The same stripped image in either byte order, as tiffcp writes it, reads back equal, in bands of
// the reader's strip height marked first, middle and last (or only).
TEST(RasterFile, ReadsTiffcpStripsInEitherByteOrder)
{
    const uint32_t width = 300, height = 100;
    const std::string dir = tempDir();
    const BilevelTiff written = writeBilevelTiff(dir + "/src.tif", width, height, 33);
    ASSERT_EQ(written.status, 0) << written.output;
    const TiffImage& src = written.image;
    struct Case {
        const char* order;
        uint32_t bandLines;
        std::vector<std::pair<int, int>> bands; // lines, flags
    };
    const Case cases[] = {
        { "-L", 40, { { 40, 1 }, { 40, 2 }, { 20, 4 } } },
        { "-B", 40, { { 40, 1 }, { 40, 2 }, { 20, 4 } } },
        { "-B", 100, { { 100, 5 } } },
    };
    const uint32_t stride = (width + 7) / 8;
    for (const Case& c : cases) {
        const std::string file = dir + "/strips" + c.order + std::to_string(c.bandLines) + ".tif";
        auto [s1, o1] = run(std::string("tiffcp -c none -r 16 ") + c.order + " " + dir + "/src.tif " + file);
        ASSERT_EQ(s1, 0) << o1;
        {
            FILE* f = fopen(file.c_str(), "rb");
            ASSERT_NE(f, nullptr);
            char magic[2] {};
            ASSERT_EQ(fread(magic, 1, 2, f), 2u);
            fclose(f);
            EXPECT_EQ(magic[0], c.order[1] == 'B' ? 'M' : 'I') << c.order;
        }
        PtrOf<CBA_IBase> comp = makeComponent();
        PtrOf<IParameterSet> params = as<IParameterSet>(comp, IParameterSet::iid());
        PtrOf<IProcessing> processing = as<IProcessing>(comp, IProcessing::iid());
        setText(*params, "FileName", file.c_str());
        setNumber(*params, "StripHeight", c.bandLines);
        PtrOf<IBitmapRead> read = as<IBitmapRead>(comp, IBitmapRead::iid());
        ASSERT_EQ(read->GetWidth(), static_cast<int>(width)) << c.order;
        uint32_t y = 0;
        for (const auto& [lines, flags] : c.bands) {
            PtrOf<IRasterBuffer> band;
            RasterBuffer::create(band, 0, 1, 1, 1, 1, 1, 1);
            PtrOf<IRasterBuffer> out;
            ASSERT_EQ(processing->process(band, out, PtrOf<CBA_IBase>()), 1u) << c.order << " " << y;
            EXPECT_EQ(band->GetLines(), lines) << c.order << " " << y;
            EXPECT_EQ(band->GetState(), flags) << c.order << " " << y;
            for (int r = 0; r < band->GetLines(); ++r)
                ASSERT_EQ(std::memcmp(band->GetData() + r * band->GetBytesPerLine(), src.data.data() + (y + r) * stride, stride), 0)
                    << c.order << " line " << y + r;
            y += static_cast<uint32_t>(band->GetLines());
        }
        EXPECT_EQ(y, height) << c.order;
    }
}

} // namespace

namespace {

// Bands written to a raster file are, as ImageMagick reads the file, the inks of their planes:
// black where the one plane is set; on three and four planes white less cyan, magenta and
// yellow, and black wherever the fourth plane is set.
TEST(RasterFile, ImageMagickReadsTheWrittenInks)
{
    const uint32_t width = 70, height = 30, planeRow = 12; // rows padded to 32 bits
    for (const int planes : { 1, 3, 4 }) {
        SCOPED_TRACE(planes);
        std::vector<std::vector<uint8_t>> ink;
        for (int k = 0; k < planes; ++k) {
            const auto page = bilevelPage(width, height, 40 + static_cast<uint32_t>(k));
            std::vector<uint8_t> padded(size_t(planeRow) * height, 0);
            for (uint32_t y = 0; y < height; ++y)
                std::memcpy(padded.data() + y * planeRow, page.data() + y * ((width + 7) / 8), (width + 7) / 8);
            ink.push_back(padded);
        }
        std::stringstream file(std::ios::in | std::ios::out | std::ios::binary);
        PtrOf<CBA_IBase> c = makeComponent();
        PtrOf<IParameterSet> params = as<IParameterSet>(c, IParameterSet::iid());
        PtrOf<IProcessing> processing = as<IProcessing>(c, IProcessing::iid());
        setText(*params, "OpenMode", "Write");
        setNumber(*params, "Width", width);
        setNumber(*params, "Height", height);
        setNumber(*params, "StripHeight", 8);
        as<QZ_I_RasterFile>(c, QZ_I_RasterFile::iid())->SetStream(&file);
        PtrOf<IRasterBuffer> band;
        RasterBuffer::create(band, planes == 1 ? 12 : planes, static_cast<int>(height), planes, 1,
            static_cast<int>(width), static_cast<int>(planeRow) * planes, 2);
        for (uint32_t y = 0; y < height; ++y)
            for (int k = 0; k < planes; ++k)
                std::memcpy(band->GetData() + (y * planes + k) * planeRow, ink[k].data() + y * planeRow, planeRow);
        band->SetState(5);
        PtrOf<IRasterBuffer> out;
        ASSERT_EQ(processing->process(band, out, PtrOf<CBA_IBase>()), 1u);
        const std::string dir = tempDir(), tif = dir + "/inks.tif", rgb = dir + "/inks.rgb";
        {
            const std::string bytes = file.str();
            FILE* f = fopen(tif.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
        const auto [s, o] = run("convert " + tif + " -depth 8 rgb:" + rgb);
        ASSERT_EQ(s, 0) << o;
        std::vector<uint8_t> seen(size_t(width) * height * 3);
        {
            FILE* f = fopen(rgb.c_str(), "rb");
            ASSERT_NE(f, nullptr);
            ASSERT_EQ(fread(seen.data(), 1, seen.size(), f), seen.size());
            fclose(f);
        }
        int wrong = 0;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                auto set = [&](int k) { return bitAt(ink[size_t(k)].data() + y * planeRow, int32_t(x)); };
                uint8_t want[3];
                if (planes == 1) {
                    want[0] = want[1] = want[2] = set(0) ? 0 : 255;
                } else {
                    const bool black = planes == 4 && set(3);
                    for (int k = 0; k < 3; ++k)
                        want[k] = black || set(k) ? 0 : 255;
                }
                const uint8_t* got = seen.data() + (size_t(y) * width + x) * 3;
                wrong += std::memcmp(got, want, 3) != 0;
            }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
