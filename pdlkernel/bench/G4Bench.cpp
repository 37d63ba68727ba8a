// G4 encode and decode of an A0 page at 600 dpi (19,866 x 28,087 bilevel pixels), our codec next to
// libtiff's on the same data. Rates are of the uncompressed page (bytes processed per second).
#include "codec/CcittCompressor.h"
#include "codec/CcittDecompressors.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdio>
#include <istream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kWidth = 19866;
constexpr uint32_t kHeight = 28087;
constexpr uint32_t kStride = (kWidth + 7) / 8;

// A drawing-like page: mostly white, with lines, text-sized blobs and hatched areas.
const std::vector<uint8_t>& page()
{
    static const std::vector<uint8_t> p = [] {
        std::vector<uint8_t> data(size_t(kStride) * kHeight, 0);
        std::mt19937 rng(600);
        auto set = [&](uint32_t x, uint32_t y) {
            if (x < kWidth && y < kHeight)
                data[size_t(y) * kStride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        };
        for (int i = 0; i < 4000; ++i) { // horizontal and vertical strokes
            const uint32_t x = rng() % kWidth, y = rng() % kHeight, len = rng() % 3000, w = 1 + rng() % 6;
            const bool horizontal = rng() % 2;
            for (uint32_t k = 0; k < len; ++k)
                for (uint32_t t = 0; t < w; ++t)
                    horizontal ? set(x + k, y + t) : set(x + t, y + k);
        }
        for (int i = 0; i < 60000; ++i) { // glyph-sized blobs
            const uint32_t x = rng() % kWidth, y = rng() % kHeight;
            for (uint32_t dy = 0; dy < 24; ++dy)
                for (uint32_t dx = 0; dx < 16; ++dx)
                    if ((rng() & 7) < 3)
                        set(x + dx, y + dy);
        }
        return data;
    }();
    return p;
}

// Reads the page where it lies, so that the coder's rate is not that of a 70 MB copy.
class PageBuffer : public std::streambuf {
public:
    explicit PageBuffer(const std::vector<uint8_t>& data)
    {
        char* p = const_cast<char*>(reinterpret_cast<const char*>(data.data()));
        setg(p, p, p + data.size());
    }
};

std::string encodeOurs()
{
    qz::CCITTG4Compressor codec;
    codec.initOwnBuffers({}, { kWidth, 0 });
    PageBuffer buffer(page());
    std::istream in(&buffer);
    std::ostringstream out;
    codec.compressLines(in, out, kHeight);
    codec.finish(&out);
    return out.str();
}

std::string tempPath()
{
    return "/tmp/qelpk_g4bench_" + std::to_string(getpid()) + ".tif";
}

void writeLibtiff(const std::string& path)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kHeight);
    TIFFWriteEncodedStrip(tif, 0, const_cast<uint8_t*>(page().data()), static_cast<tmsize_t>(page().size()));
    TIFFClose(tif);
}

// The raw strip libtiff wrote: our coded page must equal it byte for byte.
std::string libtiffStrip()
{
    const std::string path = tempPath();
    writeLibtiff(path);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    std::string strip(static_cast<size_t>(TIFFRawStripSize(tif, 0)), '\0');
    TIFFReadRawStrip(tif, 0, strip.data(), static_cast<tmsize_t>(strip.size()));
    TIFFClose(tif);
    std::remove(path.c_str());
    return strip;
}

void BM_G4EncodeOurs(benchmark::State& state)
{
    if (encodeOurs() != libtiffStrip()) {
        state.SkipWithError("coded page differs from libtiff's");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeOurs());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page().size()));
}

void BM_G4EncodeLibtiff(benchmark::State& state)
{
    page();
    const std::string path = tempPath();
    for (auto _ : state)
        writeLibtiff(path);
    std::remove(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page().size()));
}

void BM_G4DecodeOurs(benchmark::State& state)
{
    const std::string coded = encodeOurs();
    std::vector<uint8_t> out(page().size());
    for (auto _ : state) {
        std::unique_ptr<qz::HwSwDecompressor> d(qz::HwSwDecompressor::create(7));
        qz::ImageDescriptor image { kWidth, 0, kStride, out.data() };
        d->setOutput(&image, kHeight);
        d->startBlock(static_cast<int32_t>(coded.size()), static_cast<int32_t>(kHeight));
        d->setInput(reinterpret_cast<const uint8_t*>(coded.data()), static_cast<uint32_t>(coded.size()));
        while (d->decode() == 0) {
        }
        benchmark::DoNotOptimize(out.data());
    }
    if (out != page())
        state.SkipWithError("decoded page differs");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page().size()));
}

void BM_G4DecodeLibtiff(benchmark::State& state)
{
    const std::string path = tempPath();
    writeLibtiff(path);
    std::vector<uint8_t> out(page().size());
    for (auto _ : state) {
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        TIFFReadEncodedStrip(tif, 0, out.data(), static_cast<tmsize_t>(out.size()));
        TIFFClose(tif);
        benchmark::DoNotOptimize(out.data());
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page().size()));
}

BENCHMARK(BM_G4EncodeOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_G4EncodeLibtiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_G4DecodeOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_G4DecodeLibtiff)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
