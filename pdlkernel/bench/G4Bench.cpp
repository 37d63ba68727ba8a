// G4 encode and decode, our codec next to libtiff's on the same data: an A0 drawing at 600 dpi
// (19,866 x 28,087 bilevel pixels) and an A3 picture at 300 dpi screened with clustered dots
// (3,508 x 4,961, short runs on every line, the page of a grey picture); the same pages coded as
// modified Huffman (one-dimensional lines), equal to libtiff's strip. Rates are of the
// uncompressed page (bytes processed per second).
#include "BenchMain.h"
#include "codec/CcittCompressor.h"
#include "codec/CcittDecompressors.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <istream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A page at one bit per pixel, the leftmost pixel in the high bit and 1 meaning ink. Rows are
// padded only to a whole byte: 19866 pixels take 2484 bytes, and the last 6 bits of each row stay
// 0.
struct Page {
    uint32_t width, height;
    std::vector<uint8_t> data;
    uint32_t stride() const { return (width + 7) / 8; }
};

// A drawing-like page: mostly white, with lines, text-sized blobs and hatched areas.
const Page& drawing()
{
    // Built on the first call and shared by every later one, so the cost is paid once per process.
    // The fixed seed and plain remainders of mt19937 give the same page on each run; reordering
    // the draws changes the page.
    static const Page p = [] {
        constexpr uint32_t kWidth = 19866, kHeight = 28087, kStride = (kWidth + 7) / 8;
        std::vector<uint8_t> data(size_t(kStride) * kHeight, 0);
        std::mt19937 rng(600);
        // Strokes and blobs may run over the right or bottom edge. The bounds check clips them;
        // without it a pixel past the width could land in the next row, or a row past the height
        // outside the vector. For x = 10 it sets 0x20 in byte 1 of the row.
        auto set = [&](uint32_t x, uint32_t y) {
            if (x < kWidth && y < kHeight)
                data[size_t(y) * kStride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        };
        for (int i = 0; i < 4000; ++i) { // horizontal and vertical strokes
            // A length of 0 is possible and draws nothing; the thickness is 1 to 6 pixels.
            const uint32_t x = rng() % kWidth, y = rng() % kHeight, len = rng() % 3000, w = 1 + rng() % 6;
            const bool horizontal = rng() % 2;
            for (uint32_t k = 0; k < len; ++k)
                for (uint32_t t = 0; t < w; ++t)
                    horizontal ? set(x + k, y + t) : set(x + t, y + k);
        }
        // Each blob is a box of 16 x 24 pixels where a pixel is inked with a chance of 3 in 8,
        // which gives short, irregular runs.
        for (int i = 0; i < 60000; ++i) { // glyph-sized blobs
            const uint32_t x = rng() % kWidth, y = rng() % kHeight;
            for (uint32_t dy = 0; dy < 24; ++dy)
                for (uint32_t dx = 0; dx < 16; ++dx)
                    if ((rng() & 7) < 3)
                        set(x + dx, y + dy);
        }
        return Page { kWidth, kHeight, std::move(data) };
    }();
    return p;
}

// Smooth shading with a little grain through an 8 x 8 clustered-dot threshold matrix.
const Page& screened()
{
    static const Page p = [] {
        constexpr uint32_t kWidth = 3508, kHeight = 4961, kStride = (kWidth + 7) / 8;
        static constexpr uint8_t kDot[8][8] = {
            { 24, 10, 12, 26, 35, 47, 49, 37 },
            { 8, 0, 2, 14, 45, 59, 61, 51 },
            { 22, 6, 4, 16, 43, 57, 63, 53 },
            { 30, 20, 18, 28, 33, 41, 55, 39 },
            { 34, 46, 48, 36, 25, 11, 13, 27 },
            { 44, 58, 60, 50, 9, 1, 3, 15 },
            { 42, 56, 62, 52, 23, 7, 5, 17 },
            { 32, 40, 54, 38, 31, 21, 19, 29 },
        };
        std::vector<uint8_t> data(size_t(kStride) * kHeight, 0);
        std::mt19937 rng(300);
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                // The sum stays between 14 and 242, so it needs no clamping. A value of 128 gives
                // a darkness of 31.75, which inks the cells whose threshold is 31 or less.
                const double v = 128 + 70 * std::sin(x / 97.0) * std::cos(y / 131.0) + 40 * std::sin((x + y) / 611.0)
                    + double(rng() % 9) - 4;
                // Darkness in 0..64 against the matrix: ink where it passes the threshold.
                if ((255 - v) / 4 > kDot[y % 8][x % 8] + 0.5)
                    data[size_t(y) * kStride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
        return Page { kWidth, kHeight, std::move(data) };
    }();
    return p;
}

// Reads the page where it lies, so that the coder's rate is not that of a 70 MB copy.
class PageBuffer : public std::streambuf {
public:
    // The whole page becomes the get area at once, and the inherited underflow reports the end
    // after the last byte. The vector is not copied, so it must outlive the buffer and keep its
    // storage. The const_cast is there because setg takes char*; the buffer is only read.
    explicit PageBuffer(const std::vector<uint8_t>& data)
    {
        char* p = const_cast<char*>(reinterpret_cast<const char*>(data.data()));
        setg(p, p, p + data.size());
    }
};

// Codes the whole page in memory with a new codec per call, so a timed iteration includes setting
// up the codec and its buffers.
std::string encodeOurs(const Page& page)
{
    qz::CCITTG4Compressor codec;
    codec.initOwnBuffers({}, { page.width, 0 });
    PageBuffer buffer(page.data);
    std::istream in(&buffer);
    std::ostringstream out;
    codec.compressLines(in, out, page.height);
    codec.finish(&out);
    return out.str();
}

// The process id keeps parallel runs apart. Within one process the name is the same on every call,
// so each user must be done with the file, and remove it, before the next one starts.
std::string tempPath()
{
    return "/tmp/qelpk_g4bench_" + std::to_string(getpid()) + ".tif";
}

// One strip holds all the rows, so strip 0 is the complete coded page and can be compared with our
// single stream. The tags must be set before the strip is written, since they tell libtiff how to
// code it. MINISWHITE matches Page, where a 0 bit is white.
void writeLibtiff(const std::string& path, const Page& page)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, page.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, page.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, page.height);
    TIFFWriteEncodedStrip(tif, 0, const_cast<uint8_t*>(page.data.data()), static_cast<tmsize_t>(page.data.size()));
    TIFFClose(tif);
}

// The raw strip libtiff wrote: our coded page must equal it byte for byte.
std::string libtiffStrip(const Page& page)
{
    const std::string path = tempPath();
    writeLibtiff(path, page);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    // The raw calls give the size and bytes of the strip as stored, without decoding it.
    std::string strip(static_cast<size_t>(TIFFRawStripSize(tif, 0)), '\0');
    TIFFReadRawStrip(tif, 0, strip.data(), static_cast<tmsize_t>(strip.size()));
    TIFFClose(tif);
    std::remove(path.c_str());
    return strip;
}

// The page comes as a function so that it is built only when a benchmark that uses it runs, and
// outside the timed loop. The comparison with libtiff also precedes the loop; a mismatch marks the
// run as failed, which makes the program exit with 1.
void BM_G4EncodeOurs(benchmark::State& state, const Page& (*source)())
{
    const Page& page = source();
    if (encodeOurs(page) != libtiffStrip(page)) {
        state.SkipWithError("coded page differs from libtiff's");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeOurs(page));
    // Counts the uncompressed page, not the coded size: 69,768,108 bytes per iteration for the
    // drawing.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.data.size()));
}

// The time includes creating, writing and closing the file, whereas our encoder writes to memory.
// Each iteration overwrites the same path, and the file is removed after the loop.
void BM_G4EncodeLibtiff(benchmark::State& state, const Page& (*source)())
{
    const Page& page = source();
    const std::string path = tempPath();
    for (auto _ : state)
        writeLibtiff(path, page);
    std::remove(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.data.size()));
}

void BM_G4DecodeOurs(benchmark::State& state, const Page& (*source)())
{
    const Page& page = source();
    const std::string coded = encodeOurs(page);
    std::vector<uint8_t> out(page.data.size());
    for (auto _ : state) {
        // A new decompressor for each iteration starts from fresh state; its creation is part of
        // the measured time.
        std::unique_ptr<qz::HwSwDecompressor> d(qz::HwSwDecompressor::create(7));
        qz::ImageDescriptor image { page.width, 0, page.stride(), out.data() };
        d->setOutput(&image, page.height);
        d->startBlock(static_cast<int32_t>(coded.size()), static_cast<int32_t>(page.height));
        d->setInput(reinterpret_cast<const uint8_t*>(coded.data()), static_cast<uint32_t>(coded.size()));
        // The loop ends on any nonzero result and does not tell the end of the page from an error;
        // the comparison after the timed loop is what judges the output.
        while (d->decode() == 0) {
        }
        benchmark::DoNotOptimize(out.data());
    }
    // Whole bytes are compared, so the unused bits at the end of each row must come back as 0 too.
    if (out != page.data)
        state.SkipWithError("decoded page differs");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.data.size()));
}

// The file is written once before the loop; opening and closing it is timed with each decode.
void BM_G4DecodeLibtiff(benchmark::State& state, const Page& (*source)())
{
    const Page& page = source();
    const std::string path = tempPath();
    writeLibtiff(path, page);
    std::vector<uint8_t> out(page.data.size());
    for (auto _ : state) {
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        TIFFReadEncodedStrip(tif, 0, out.data(), static_cast<tmsize_t>(out.size()));
        TIFFClose(tif);
        benchmark::DoNotOptimize(out.data());
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.data.size()));
}

// Modified Huffman (one-dimensional lines, each padded to a byte) of the same pages, checked
// against libtiff's strip: the one-dimensional coder's rate.
std::string encodeOursModifiedHuffman(const Page& page)
{
    qz::CCITTRLECompressor codec;
    // Unlike the G4 path, the caller owns the work memory here: init reports the size needed, and
    // the vector must live until finish has returned.
    uint32_t size = 0;
    codec.init({}, { page.width, 0 }, size);
    std::vector<uint8_t> work(size);
    codec.setWorkMemory(work.data(), size);
    PageBuffer buffer(page.data);
    std::istream in(&buffer);
    std::ostringstream out;
    codec.compressLines(in, out, page.height);
    codec.finish(&out);
    return out.str();
}

std::string libtiffModifiedHuffmanStrip(const Page& page)
{
    const std::string path = tempPath();
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, page.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, page.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    // The compression is the one tag that differs from writeLibtiff.
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTRLE);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, page.height);
    TIFFWriteEncodedStrip(tif, 0, const_cast<uint8_t*>(page.data.data()), static_cast<tmsize_t>(page.data.size()));
    TIFFClose(tif);
    tif = TIFFOpen(path.c_str(), "r");
    std::string strip(static_cast<size_t>(TIFFRawStripSize(tif, 0)), '\0');
    TIFFReadRawStrip(tif, 0, strip.data(), static_cast<tmsize_t>(strip.size()));
    TIFFClose(tif);
    std::remove(path.c_str());
    return strip;
}

// Follows the G4 encode benchmark: compare once with libtiff, then time our coder alone.
void BM_ModifiedHuffmanEncodeOurs(benchmark::State& state, const Page& (*source)())
{
    const Page& page = source();
    if (encodeOursModifiedHuffman(page) != libtiffModifiedHuffmanStrip(page)) {
        state.SkipWithError("coded page differs from libtiff's");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeOursModifiedHuffman(page));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.data.size()));
}

// The first "drawing" is the case's name in the report, the second is the page function passed as
// source.
BENCHMARK_CAPTURE(BM_G4EncodeOurs, drawing, drawing)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_G4EncodeLibtiff, drawing, drawing)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_G4DecodeOurs, drawing, drawing)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_G4DecodeLibtiff, drawing, drawing)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_G4EncodeOurs, screened, screened)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_G4EncodeLibtiff, screened, screened)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_G4DecodeOurs, screened, screened)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_G4DecodeLibtiff, screened, screened)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ModifiedHuffmanEncodeOurs, drawing, drawing)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ModifiedHuffmanEncodeOurs, screened, screened)->Unit(benchmark::kMillisecond);

} // namespace

// The macro ends in a declaration of main, which takes this semicolon.
QEL_BENCH_MAIN();
