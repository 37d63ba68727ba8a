#include "TiffTestFiles.h"
#include "WriterTestSupport.h"
#include "codec/HwSwDecompressor.h"
#include "component/HalvarkComponents.h"
#include "framework/RasterBuffer.h"
#include "framework/RawBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

namespace {

using namespace pktest;

const std::string E = "\x1b";

// The raster transfers of an HP RTL stream: method announcements and row or plane data.
struct Transfer {
    char kind; // 'M', 'V' or 'W'
    int value;
    std::string data;
};

std::vector<Transfer> transfers(const std::string& s)
{
    std::vector<Transfer> out;
    for (size_t i = 0; i + 3 < s.size(); ++i) {
        if (s.compare(i, 3, E + "*b") != 0)
            continue;
        size_t j = i + 3;
        const size_t start = j;
        if (s[j] == '-')
            ++j;
        while (j < s.size() && isdigit(static_cast<unsigned char>(s[j])))
            ++j;
        const int value = std::stoi(s.substr(start, j - start));
        const char kind = s[j];
        Transfer t { kind, value, {} };
        if (kind == 'W' || kind == 'V') {
            t.data = s.substr(j + 1, size_t(value));
            j += size_t(value);
        }
        out.push_back(t);
        i = j;
    }
    return out;
}

// One row decoded with the kernel's line decoders: 0 raw, 2 PackBits, 3 delta row against seed.
std::vector<uint8_t> decodeRow(int method, const std::string& data, const std::vector<uint8_t>& seed, uint32_t bytes)
{
    if (method == 0)
        return std::vector<uint8_t>(data.begin(), data.begin() + std::min<size_t>(bytes, data.size()));
    std::unique_ptr<qz::HwSwDecompressor> d(qz::HwSwDecompressor::create(method == 2 ? 3 : 4));
    std::vector<uint8_t> row(bytes, 0xCC);
    qz::ImageDescriptor desc { bytes * 8, 0, bytes, row.data() };
    d->setOutput(&desc, 1);
    d->startBlock(0, 1);
    d->setSeedRow(seed.data());
    const auto* p = reinterpret_cast<const uint8_t*>(data.data());
    d->setRowInput(p, static_cast<uint32_t>(data.size()), static_cast<int32_t>(data.size()));
    d->decode();
    EXPECT_EQ(desc.linesDone, 1u);
    return row;
}

// The rows of every plane of one image, decoded; planes in the order sent.
std::vector<std::vector<uint8_t>> decodeImage(const std::vector<Transfer>& ts, uint32_t planes, uint32_t bytes)
{
    std::vector<std::vector<uint8_t>> rows(planes);
    std::vector<std::vector<uint8_t>> seed(planes, std::vector<uint8_t>(bytes, 0));
    int method = 0;
    uint32_t plane = 0;
    for (const Transfer& t : ts) {
        if (t.kind == 'M') {
            method = t.value;
            continue;
        }
        seed[plane] = decodeRow(method, t.data, seed[plane], bytes);
        rows[plane].insert(rows[plane].end(), seed[plane].begin(), seed[plane].end());
        plane = t.kind == 'V' ? plane + 1 : 0;
    }
    return rows;
}

std::vector<uint8_t> decodeHalvark(const std::string& stream, int format, int components, uint32_t width, uint32_t lines)
{
    PtrOf<I_QZ_Decompressor> d(HalvarkDecompressor::create("Halvark"));
    PtrOf<IBuffer> in(RawBuffer::create());
    in->Allocate(static_cast<uint32_t>(stream.size()));
    std::memcpy(in->GetAddress(), stream.data(), stream.size());
    in->SetFilledSize(static_cast<uint32_t>(stream.size()));
    EXPECT_EQ(d->SetInputBuffer(in), 0);
    PtrOf<IRasterBuffer> out;
    RasterBuffer::create(out, format, static_cast<int>(lines), components, 8, static_cast<int>(width),
        static_cast<int>(width) * components, 1);
    EXPECT_EQ(d->SetOutput(out), 0);
    uint32_t consumed = 0, done = 0, total = 0;
    for (int guard = 0; guard < 1000 && total < lines; ++guard) {
        const int r = d->Decompress(consumed, done);
        total += done;
        if (r & ~0x03)
            break;
    }
    EXPECT_EQ(total, lines);
    return { out->GetData(), out->GetData() + size_t(width) * components * lines };
}

ImageSpec bilevel(uint32_t width, uint32_t height, int compression)
{
    ImageSpec s;
    s.width = width;
    s.height = height;
    s.compression = compression;
    s.linesPerCall = 5;
    s.planes[0] = bilevelPage(width, height, 11);
    return s;
}

TEST(HP2Writer, GoldenGreyPage)
{
    ImageSpec image;
    image.colorMode = 1;
    image.depth = 8;
    image.width = 2;
    image.height = 2;
    image.xOrigin = 1.5;
    image.yOrigin = 0.25;
    image.planes[0] = bytesOf({ 1, 2, 3, 4 });
    PageSpec page { 36, 24, 0, {} };
    const Written w = writeDocument(2, page, { image });
    for (uint32_t r : w.results)
        EXPECT_EQ(r, 0u);
    std::string palette = E + "*v";
    for (int i = 0; i < 256; ++i) {
        const std::string n = std::to_string(i);
        palette += n + "a" + n + "b" + n + "c" + n + (i == 255 ? "I" : "i");
    }
    const std::string expected = E + "%0BBP5,1INCO\"Qel QZ_PDLGenerator version 1.6.11_RC2\"PS24384,36576RO90TR0"
        + "PU1524,254" + E + "%1A" + E + "*p0P" + E + "*r2S" + E + "*t300R" + E + "*v6W" + std::string("\0\1\10\10\10\10", 6)
        + palette + E + "*r1A" + E + "*b2W\1\2" + E + "*b2W\3\4" + E + "*rC" + E + "*p1P" + E + "%0BPUPG;";
    EXPECT_EQ(w.bytes, expected);
}

TEST(HP2Writer, JobHeaderByImageAndPage)
{
    struct Row {
        int mode;
        double dpi;
        double pageWidth, pageHeight;
        bool pjl;
        const char* size;
    };
    const Row rows[] = {
        { 4, 300, 36, 24, true, "PS24384,36576RO90TR0" },
        { 4, 600, 24, 36, true, "PS36576,24384TR0" },
        { 1, 300, 24, 36, false, "PS36576,24384TR0" },
        { 4, 400, 0, 0, false, "\"TR0" },
    };
    for (const Row& row : rows) {
        ImageSpec image;
        image.colorMode = row.mode;
        image.depth = row.mode == 4 ? 1 : 8;
        image.interleaving = row.mode == 4 ? 1 : 0;
        image.width = 8;
        image.height = 1;
        image.xres = image.yres = row.dpi;
        for (int k = 0; k < (row.mode == 4 ? 4 : 1); ++k)
            image.planes[k].assign(row.mode == 4 ? 1 : 8, 0x0F);
        PageSpec page { row.pageWidth, row.pageHeight, 0, {} };
        const Written w = writeDocument(2, page, { image });
        const std::string pjl = E + "%-12345X@PJL SET RESOLUTION = " + std::to_string(int(row.dpi)) + "\n\r" + E + "%0B";
        EXPECT_EQ(w.bytes.compare(0, pjl.size(), pjl) == 0, row.pjl) << row.mode << " " << row.dpi;
        EXPECT_NE(w.bytes.find(row.size), std::string::npos) << row.size;
        if (row.mode == 4) {
            EXPECT_NE(w.bytes.find(E + "%1A" + E + "&a1N" + E + "*p0P"), std::string::npos);
        }
    }

    ImageSpec uneven = bilevel(16, 2, 0);
    uneven.yres = 600;
    const Written w = writeDocument(2, {}, { uneven });
    EXPECT_EQ(w.results[2], 0xff000u);
    EXPECT_EQ(w.bytes, "PUPG;");
}

// A resolution the raster command cannot carry (bit 15 set) is refused without its command; a
// plane row too long for one plane transfer fails the image's rows.
TEST(HP2Writer, ResolutionAndPlaneLimits)
{
    ImageSpec fine = bilevel(16, 1, 0);
    fine.xres = fine.yres = 40000;
    const Written w = writeDocument(2, {}, { fine });
    EXPECT_EQ(w.results[2], 10u);
    EXPECT_EQ(w.bytes.find(E + "*t"), std::string::npos);
    EXPECT_NE(w.bytes.find(E + "*r16S" + E + "*r1A"), std::string::npos);

    struct Row {
        const char* what;
        uint32_t width;
        uint32_t expected;
    };
    for (const Row& row :
        { Row { "plane row of 33750 bytes", 270000, 0x80000000u }, Row { "plane row of 32767 bytes", 262136, 0u } }) {
        ImageSpec cmyk;
        cmyk.colorMode = 4;
        cmyk.depth = 1;
        cmyk.interleaving = 1;
        cmyk.width = row.width;
        cmyk.height = 1;
        for (int k = 0; k < 3; ++k)
            cmyk.planes[k].assign((row.width + 7) / 8, 0x5A);
        const Written c = writeDocument(2, {}, { cmyk });
        ASSERT_GE(c.results.size(), 3u) << row.what;
        EXPECT_EQ(c.results[2], row.expected) << row.what;
    }
}

TEST(HP2Writer, RefusedImages)
{
    struct Row {
        const char* what;
        int mode, compression, interleaving;
        uint8_t depth;
        uint32_t expected;
    };
    const Row rows[] = {
        { "palette image", 3, 0, 0, 4, 0x80000000u },
        { "CMYK not plane-separated", 4, 0, 0, 4, 0x80000000u },
        { "plane-separated RGB", 2, 0, 1, 24, 0x40000u },
        { "G4 compression", 0, 2, 0, 1, 0x10000u },
        { "Halvark bilevel", 0, 10, 0, 1, 0x20000u },
    };
    for (const Row& row : rows) {
        ImageSpec image;
        image.colorMode = row.mode;
        image.compression = row.compression;
        image.interleaving = row.interleaving;
        image.depth = row.depth;
        image.width = 8;
        image.height = 1;
        for (auto& plane : image.planes)
            plane.assign(32, 0x55);
        const Written w = writeDocument(2, {}, { image });
        EXPECT_EQ(w.results[2], row.expected) << row.what;
    }
}

// Rows of each method decode with the kernel's decoders back to the source.
TEST(HP2Writer, RasterMethodsRoundTrip)
{
    struct Row {
        int compression;
        const char* methods; // announcements in order
    };
    const Row rows[] = { { 0, "" }, { 4, "2" }, { 8, "3" }, { 9, "23" } };
    for (const Row& row : rows) {
        ImageSpec image = bilevel(203, 40, row.compression);
        image.rowPitch = 28; // two bytes of row padding
        image.planes[0].clear();
        const std::vector<uint8_t> packed = bilevelPage(203, 40, 11);
        for (uint32_t y = 0; y < 40; ++y) {
            image.planes[0].insert(image.planes[0].end(), packed.begin() + y * 26, packed.begin() + (y + 1) * 26);
            image.planes[0].insert(image.planes[0].end(), { 0xAA, 0x55 });
        }
        const Written w = writeDocument(2, {}, { image });
        for (uint32_t r : w.results)
            ASSERT_EQ(r, 0u);
        const auto ts = transfers(w.bytes);
        std::string methods;
        for (const Transfer& t : ts)
            if (t.kind == 'M' && methods.find(char('0' + t.value)) == std::string::npos)
                methods += char('0' + t.value);
        EXPECT_EQ(methods, row.methods);
        const auto planes = decodeImage(ts, 1, row.compression == 0 ? 28 : 26);
        ASSERT_EQ(planes[0].size(), (row.compression == 0 ? 28u : 26u) * 40) << row.compression;
        for (uint32_t y = 0; y < 40; ++y)
            EXPECT_EQ(0, std::memcmp(planes[0].data() + y * (row.compression == 0 ? 28 : 26), packed.data() + y * 26, 26))
                << row.compression << " row " << y;
    }
}

// Adaptive: a repeated row is an empty delta-row transfer; the choice is announced when it
// changes, and again at the start of the next image.
TEST(HP2Writer, AdaptiveChoices)
{
    ImageSpec image;
    image.width = 64;
    image.height = 3;
    image.compression = 9;
    image.planes[0] = bytesOf({ 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0 });
    const Written w = writeDocument(2, {}, { image, image });
    const auto ts = transfers(w.bytes);
    std::string seen;
    for (const Transfer& t : ts)
        seen += t.kind == 'M' ? "M" + std::to_string(t.value) : std::string(1, t.kind) + std::to_string(t.data.size());
    // Row 1: PackBits (8 literal bytes in 9 beats delta row's 10); row 2: empty delta row; row 3:
    // PackBits run of zeros.
    EXPECT_EQ(seen, "M2W9M3W0M2W2M2W9M3W0M2W2");
}

// Readers keep a method across rasters: an uncompressed image after a compressed one announces
// method 0, one after another uncompressed image (or first on the stream) announces nothing, and
// a compressed image repeats its method.
TEST(HP2Writer, EachImageAnnouncesAMethodThatDiffersFromTheLast)
{
    struct Row {
        std::vector<int> codes;
        const char* seen;
    };
    const Row rows[] = {
        { { 0, 0 }, "WWWW" },
        { { 4, 0 }, "M2WWM0WW" },
        { { 4, 4 }, "M2WWM2WW" },
        { { 8, 0, 0 }, "M3WWM0WWWW" },
        { { 9, 0 }, "M2WM3WM0WW" },
    };
    for (const Row& row : rows) {
        std::vector<ImageSpec> images;
        for (int code : row.codes) {
            ImageSpec s = bilevel(16, 2, code);
            s.planes[0] = bytesOf({ 0x12, 0x34, 0x12, 0x34 });
            images.push_back(s);
        }
        const Written w = writeDocument(2, {}, images);
        std::string seen;
        for (const Transfer& t : transfers(w.bytes))
            seen += t.kind == 'M' ? "M" + std::to_string(t.value) : std::string(1, t.kind);
        EXPECT_EQ(seen, row.seen) << row.codes.size() << " images, first " << row.codes[0];
    }
}

TEST(HP2Writer, CmykPlanesWithBlackFromTheThreeInks)
{
    for (int compression : { 0, 8 }) {
        ImageSpec image;
        image.colorMode = 4;
        image.depth = 1;
        image.interleaving = 1;
        image.width = 16;
        image.height = 2;
        image.compression = compression;
        image.planes[0] = bytesOf({ 0xFF, 0x0F, 0xF0, 0x00 });
        image.planes[1] = bytesOf({ 0xF0, 0xFF, 0xF0, 0x0F });
        image.planes[2] = bytesOf({ 0xCC, 0xFF, 0xFF, 0x0F });
        const Written w = writeDocument(2, {}, { image });
        for (uint32_t r : w.results)
            ASSERT_EQ(r, 0u);
        EXPECT_NE(w.bytes.find(E + "*r-4U"), std::string::npos);
        const auto planes = decodeImage(transfers(w.bytes), 4, 2);
        EXPECT_EQ(planes[0], bytesOf({ 0xC0, 0x0F, 0xF0, 0x00 })); // black
        EXPECT_EQ(planes[1], bytesOf({ 0x3F, 0x00, 0x00, 0x00 })); // cyan less black
        EXPECT_EQ(planes[2], bytesOf({ 0x30, 0xF0, 0x00, 0x0F }));
        EXPECT_EQ(planes[3], bytesOf({ 0x0C, 0xF0, 0x0F, 0x0F }));
    }
}

// Halvark rows of grey and RGB images; each image starts the compressor afresh, so a second
// image decodes on its own.
TEST(HP2Writer, HalvarkImagesDecode)
{
    struct Row {
        int mode;
        uint32_t width, height;
    };
    const Row rows[] = { { 1, 97, 9 }, { 2, 41, 6 } };
    for (const Row& row : rows) {
        const int components = row.mode == 1 ? 1 : 3;
        ImageSpec image;
        image.colorMode = row.mode;
        image.depth = static_cast<uint8_t>(8 * components);
        image.width = row.width;
        image.height = row.height;
        image.compression = 10;
        image.linesPerCall = 4;
        const uint32_t stride = row.width * components;
        image.planes[0].resize(size_t(stride) * row.height);
        for (size_t i = 0; i < image.planes[0].size(); ++i)
            image.planes[0][i] = static_cast<uint8_t>((i / 7) % 5 ? i / 13 : i * 37);
        const std::vector<uint8_t> source = image.planes[0];
        const Written w = writeDocument(2, {}, { image, image });
        for (uint32_t r : w.results)
            ASSERT_EQ(r, 0u);
        const auto ts = transfers(w.bytes);
        ASSERT_EQ(ts[0].kind, 'M');
        EXPECT_EQ(ts[0].value, 44);
        std::string first, second;
        uint32_t n = 0;
        for (const Transfer& t : ts)
            if (t.kind == 'W')
                (n++ < row.height ? first : second) += t.data;
        EXPECT_EQ(decodeHalvark(first, row.mode == 1 ? 11 : 1, components, row.width, row.height), source);
        EXPECT_EQ(decodeHalvark(second, row.mode == 1 ? 11 : 1, components, row.width, row.height), source);
    }
}

} // namespace

namespace {

// A netpbm P4 page as rows of bits (1 ink).
struct Bitmap {
    int width { 0 }, height { 0 };
    std::vector<uint8_t> bits;
    bool ink(int x, int y) const
    {
        return bits[size_t(y) * size_t((width + 7) / 8) + size_t(x / 8)] & (0x80 >> (x % 8));
    }
};

Bitmap readPbm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    Bitmap b;
    in >> magic >> b.width >> b.height;
    in.get();
    b.bits.resize(size_t((b.width + 7) / 8) * size_t(b.height));
    in.read(reinterpret_cast<char*>(b.bits.data()), static_cast<std::streamsize>(b.bits.size()));
    EXPECT_EQ(magic, "P4");
    return b;
}

} // namespace

// Ink pixels of a page grouped into spots: the centre of each spot's ink, in page order of
// their first pixel.
std::vector<std::pair<double, double>> inkCentres(const Bitmap& page)
{
    std::vector<int> seen(size_t(page.width) * size_t(page.height), 0);
    std::vector<std::pair<double, double>> centres;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            if (!page.ink(x, y) || seen[size_t(y) * size_t(page.width) + size_t(x)])
                continue;
            double sx = 0, sy = 0, n = 0;
            std::vector<std::pair<int, int>> todo { { x, y } };
            seen[size_t(y) * size_t(page.width) + size_t(x)] = 1;
            while (!todo.empty()) {
                const auto [px, py] = todo.back();
                todo.pop_back();
                sx += px, sy += py, ++n;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int qx = px + dx, qy = py + dy;
                        if (qx < 0 || qy < 0 || qx >= page.width || qy >= page.height || !page.ink(qx, qy))
                            continue;
                        int& s = seen[size_t(qy) * size_t(page.width) + size_t(qx)];
                        if (!s)
                            s = 1, todo.push_back({ qx, qy });
                    }
            }
            centres.push_back({ sx / n, sy / n });
        }
    return centres;
}

// What a reader sees: the kernel renders the written file, and each image (PackBits, then
// uncompressed, then delta row) shows its own pixels with its first pixel where a cross drawn
// at its origin's pen position is centred, on a tall page and on a wide one (plot turned). The
// page transform is the identity, so the origins are plotter positions: x along the plot's length.
TEST(HP2Writer, KernelRendersEachImagesPixels)
{
    const uint32_t width = 96, height = 40, stride = width / 8;
    auto image = [&](int compression, double x, double y, uint32_t seed) {
        ImageSpec s = bilevel(width, height, compression);
        s.planes[0] = bilevelPage(width, height, seed);
        s.xOrigin = x;
        s.yOrigin = y;
        return s;
    };
    struct Case {
        const char* name;
        PageSpec page;
        std::vector<ImageSpec> images;
    };
    const Case cases[] = {
        { "tall page", PageSpec { 1.0, 2.5, 0, {} },
            { image(4, 0.3, 0.4, 21), image(0, 1.1, 0.4, 22), image(8, 1.9, 0.5, 23) } },
        { "wide page, turned plot", PageSpec { 2.5, 1.0, 0, {} },
            { image(4, 0.3, 0.3, 24), image(0, 0.3, 1.1, 25), image(8, 0.4, 1.9, 26) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Written w = writeDocument(2, c.page, c.images);
        for (uint32_t r : w.results)
            ASSERT_EQ(r, 0u);
        const bool turned = c.page.width > c.page.height;
        EXPECT_EQ(w.bytes.find("RO90") != std::string::npos, turned);
        auto render = [&](const std::string& bytes, const std::string& name) {
            const std::string file = writeTemp(name, bytes);
            const auto [status, log]
                = run(std::string(QEL_BIN_DIR) + "/qelpdlrender -o " + file + ".pbm " + file + " 2>&1");
            EXPECT_EQ(status, 0) << log;
            return readPbm(file + ".pbm");
        };
        const Bitmap page = render(w.bytes, "images.plt");
        ASSERT_GT(page.width, 0);
        // Each image's RTL block, from entering RTL to the return to HP-GL/2.
        std::vector<std::pair<size_t, size_t>> blocks;
        const std::string enter = E + "%1A", leave = E + "*rC" + E + "*p1P" + E + "%0B";
        for (size_t at = w.bytes.find(enter); at != std::string::npos; at = w.bytes.find(enter, at + 1)) {
            const size_t end = w.bytes.find(leave, at);
            ASSERT_NE(end, std::string::npos);
            blocks.push_back({ at, end + leave.size() });
        }
        ASSERT_EQ(blocks.size(), c.images.size());
        for (size_t k = 0; k < c.images.size(); ++k) {
            SCOPED_TRACE("image " + std::to_string(k) + ", compression " + std::to_string(c.images[k].compression));
            // The same file with this image's block a cross at the pen and the others left out.
            std::string marks = w.bytes.substr(0, blocks[0].first);
            for (size_t j = 0; j < blocks.size(); ++j) {
                if (j == k)
                    marks += "PR-60,0;PD120,0;PU-60,-60;PD0,120;PU0,-60;";
                const size_t next = j + 1 < blocks.size() ? blocks[j + 1].first : w.bytes.size();
                marks += w.bytes.substr(blocks[j].second, next - blocks[j].second);
            }
            const auto centres = inkCentres(render(marks, "marks.plt"));
            ASSERT_EQ(centres.size(), 1u);
            // The image's pixels from the cross's centre on, within a pixel of rounding.
            int fewest = int(width * height);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x0 = int(std::lround(centres[0].first)) + dx,
                              y0 = int(std::lround(centres[0].second)) + dy;
                    int wrong = 0;
                    for (uint32_t r = 0; r < height; ++r)
                        for (uint32_t col = 0; col < width; ++col) {
                            const int x = x0 + int(col), y = y0 + int(r);
                            const bool source = c.images[k].planes[0][r * stride + col / 8] & (0x80 >> (col % 8));
                            const bool got = x >= 0 && y >= 0 && x < page.width && y < page.height && page.ink(x, y);
                            wrong += got != source;
                        }
                    fewest = std::min(fewest, wrong);
                }
            EXPECT_EQ(fewest, 0) << "pixels differ at the pen's position";
        }
    }
}
