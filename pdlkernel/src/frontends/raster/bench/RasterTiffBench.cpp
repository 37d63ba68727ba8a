// An A0 page at 600 dpi (19,866 x 28,087 pixels) as a one-strip Group 4 TIFF, read from a
// forward-only input in 4 KB blocks and converted band by band: pages per second, the most bytes
// the stream held and the largest band, both bounded by the band budget, not by the page.
// Uncompressed grey TIFFs of 6, 25 and 100 MB, directory first or last, rendered by qelpdlrender
// (a process of its own) as a plain or a seekable section: the host's peak memory.
#include "ChildRun.h"
#include "PageCheck.h"
#include "codec/CcittCompressor.h"
#include "frontend/QuorbAutomate.h"
#include "frontends/raster/MemorySink.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <sys/resource.h>

namespace {

constexpr uint32_t kWidth = 19866, kHeight = 28087, kStride = (kWidth + 7) / 8;

// Sparse lines and dots over a white page.
std::vector<uint8_t> page()
{
    std::vector<uint8_t> data(size_t(kStride) * kHeight, 0);
    std::minstd_rand rng(31);
    for (uint32_t y = 0; y < kHeight; ++y) {
        uint8_t* row = data.data() + size_t(y) * kStride;
        if (y % 97 < 3)
            std::fill(row + 40, row + kStride - 40, 0xFF);
        for (int k = 0; k < 24; ++k)
            row[rng() % kStride] |= uint8_t(rng());
    }
    return data;
}

void put16(std::vector<uint8_t>& v, uint32_t x) { v.push_back(uint8_t(x)), v.push_back(uint8_t(x >> 8)); }
void put32(std::vector<uint8_t>& v, uint32_t x) { put16(v, x & 0xFFFF), put16(v, x >> 16); }

// Header, directory first, then the strip.
std::vector<uint8_t> tiffOf(const std::string& strip)
{
    std::vector<uint8_t> f = { 'I', 'I', 42, 0 };
    put32(f, 8);
    const uint16_t tags[][2] = { { 256, 4 }, { 257, 4 }, { 259, 3 }, { 262, 3 }, { 273, 4 }, { 278, 4 }, { 279, 4 } };
    const uint32_t values[] = { kWidth, kHeight, 4, 0, 8 + 2 + 7 * 12 + 4, kHeight, uint32_t(strip.size()) };
    put16(f, 7);
    for (int i = 0; i < 7; ++i) {
        put16(f, tags[i][0]);
        put16(f, tags[i][1]);
        put32(f, 1);
        put32(f, values[i]);
    }
    put32(f, 0);
    f.insert(f.end(), strip.begin(), strip.end());
    return f;
}

// The inked pixels of the page.
uint64_t pageInk()
{
    static const uint64_t ink = [] {
        const std::vector<uint8_t> p = page();
        uint64_t n = 0;
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t i = 0; i < kStride; ++i) {
                const uint8_t b = p[size_t(y) * kStride + i];
                n += uint64_t(
                    __builtin_popcount(i + 1 == kStride && kWidth % 8 ? b & (0xFF << (8 - kWidth % 8)) & 0xFF : b));
            }
        return n;
    }();
    return ink;
}

const std::vector<uint8_t>& file()
{
    static const std::vector<uint8_t> f = [] {
        const std::vector<uint8_t> p = page();
        qz::CCITTG4Compressor codec;
        codec.initOwnBuffers({}, { kWidth, 0 });
        std::istringstream in(std::string(p.begin(), p.end()));
        std::ostringstream out;
        codec.compressLines(in, out, kHeight);
        codec.finish(&out);
        return tiffOf(out.str());
    }();
    return f;
}

class BlockInput final : public QzInputStream {
public:
    explicit BlockInput(const std::vector<uint8_t>& d) : m_data(d) { }
    int getByte(uint8_t& b) override
    {
        if (m_at >= m_data.size())
            return 1;
        b = m_data[m_at++];
        return 0;
    }
    int32_t available(int32_t n) override
    {
        return m_at >= m_data.size() ? -1 : int32_t(std::min<size_t>({ size_t(n), 4092, m_data.size() - m_at }));
    }
    int pushBack(int32_t) override { return 1; }

private:
    const std::vector<uint8_t>& m_data;
    size_t m_at { 0 };
};

// Bands are counted and dropped; their ink too when `countInk` (outside the timed runs).
class CountingSink final : public raster::ImageSink {
public:
    CountingSink(int32_t mode, bool countInk) : m_countInk(countInk)
    {
        HalftoneSet set {};
        set.outputType = mode;
        m_processor.configure(&set, nullptr, 0, 0);
    }
    RasterProcessor& rasterProcessor() override { return m_processor; }
    uint8_t* allocatePlane(uint32_t bytes) override
    {
        largestPlane = std::max<size_t>(largestPlane, bytes);
        return new uint8_t[bytes];
    }
    void freePlane(uint8_t* p) override { delete[] p; }
    uint32_t placeImage(uint32_t, uint32_t, int32_t, int32_t, RasterBand&) override { return 0; }
    uint32_t drawBand(RasterBand& band) override
    {
        rows += band.rows;
        if (!m_countInk) {
            for (uint8_t*& p : band.planes)
                freePlane(p), p = nullptr;
            return 0;
        }
        // The ink of the band: a pixel inked in any of its planes.
        const uint32_t last = band.width % 8 ? uint32_t(0xFF << (8 - band.width % 8)) & 0xFF : 0xFF;
        const uint32_t used = (band.width + 7) / 8;
        for (uint32_t r = 0; r < band.rows; ++r)
            for (uint32_t i = 0; i < used && i < band.bytesPerRow; ++i) {
                uint32_t v = 0;
                for (uint8_t* p : band.planes)
                    if (p)
                        v |= p[size_t(r) * band.bytesPerRow + i];
                ink += uint64_t(__builtin_popcount(i + 1 == used ? v & last : v));
            }
        for (uint8_t*& p : band.planes)
            freePlane(p), p = nullptr;
        return 0;
    }
    int imageSize(int32_t, int32_t) override { return 0; }
    int orientation(uint16_t, uint16_t) override { return 0; }
    size_t largestPlane { 0 };
    uint64_t ink { 0 };
    uint64_t rows { 0 };

private:
    RasterProcessor m_processor;
    bool m_countInk;
};

// Arg 0: one-bit grey output; 2: the CMYK raster processor mode.
void BM_A0Group4Page(benchmark::State& state)
{
    const std::vector<uint8_t>& f = file();
    size_t held = 0, plane = 0;
    const auto convert = [&](CountingSink& sink) {
        BlockInput input(f);
        raster::TiffInterpreter interpreter(std::make_unique<raster::MemoryByteStream>(input), sink);
        for (int i = 0; i < 1000000 && !(interpreter.run() & raster::tiffstatus::kMoreData); ++i) { }
        interpreter.nextImage();
        held = std::max(held, interpreter.stream().peakBytes());
        plane = std::max(plane, sink.largestPlane);
    };
    // The page checked once before the timed runs: every pixel of it as it was coded, no more.
    {
        CountingSink sink(int32_t(state.range(0)), true);
        convert(sink);
        if (sink.rows != kHeight) {
            state.SkipWithError("rows missing");
            return;
        }
        if (sink.ink != pageInk()) {
            state.SkipWithError(
                ("ink " + std::to_string(sink.ink) + " of the page's " + std::to_string(pageInk())).c_str());
            return;
        }
    }
    for (auto _ : state) {
        CountingSink sink(int32_t(state.range(0)), false);
        convert(sink);
        if (sink.rows != kHeight)
            state.SkipWithError("rows missing");
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["stream_peak_bytes"] = double(held);
    state.counters["band_plane_bytes"] = double(plane);
    state.counters["file_bytes"] = double(f.size());
    state.counters["max_rss_kb"] = double(usage.ru_maxrss);
}
BENCHMARK(BM_A0Group4Page)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

namespace fs = std::filesystem;

// The grey images, one folder for the run (QEL_BENCH_KEEP=1 keeps it).
struct GreyFiles {
    fs::path dir;
    std::map<std::pair<int64_t, bool>, fs::path> files;
    GreyFiles()
    {
        char pattern[] = "/tmp/qelpk-grey-tiff-XXXXXX";
        dir = mkdtemp(pattern);
    }
    ~GreyFiles()
    {
        if (!std::getenv("QEL_BENCH_KEEP"))
            fs::remove_all(dir);
    }

    // side x side pixels of 8-bit grey at 300 dpi in one strip, the directory before or after it.
    const fs::path& file(int64_t side, bool directoryLast)
    {
        auto& path = files[{ side, directoryLast }];
        if (!path.empty())
            return path;
        path = dir / ("grey-" + std::to_string(side) + (directoryLast ? "-last.tif" : "-first.tif"));
        const uint32_t w = uint32_t(side), dataBytes = w * w, entries = 10, ifdBytes = 2 + 12 * entries + 4;
        const uint32_t ifd = directoryLast ? 8 + dataBytes : 8, resolution = ifd + ifdBytes;
        const uint32_t data = directoryLast ? 8 : resolution + 8;
        std::vector<uint8_t> head = { 'I', 'I', 42, 0 };
        put32(head, ifd);
        std::vector<uint8_t> directory;
        put16(directory, uint16_t(entries));
        const uint32_t tags[entries][3] = { { 256, 4, w }, { 257, 4, w }, { 258, 3, 8 }, { 259, 3, 1 }, { 262, 3, 1 },
            { 273, 4, data }, { 278, 4, w }, { 279, 4, dataBytes }, { 282, 5, resolution }, { 283, 5, resolution } };
        for (const auto& t : tags) {
            put16(directory, uint16_t(t[0]));
            put16(directory, uint16_t(t[1]));
            put32(directory, 1);
            put32(directory, t[2]);
        }
        put32(directory, 0);
        put32(directory, 300);
        put32(directory, 1);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
        if (!directoryLast)
            out.write(reinterpret_cast<const char*>(directory.data()), std::streamsize(directory.size()));
        std::vector<char> row(w);
        for (uint32_t y = 0; y < w; ++y) {
            for (uint32_t x = 0; x < w; ++x)
                row[x] = char((x + y) * 255 / (2 * w));
            out.write(row.data(), std::streamsize(w));
        }
        if (directoryLast)
            out.write(reinterpret_cast<const char*>(directory.data()), std::streamsize(directory.size()));
        return path;
    }
};

// Args: image side in pixels (2450: 6 MB, 5000: 25 MB, 10000: 100 MB), directory last, seekable
// section. The page goes out as a Group 4 TIFF coded strip by strip.
void BM_GreyTiffPeakThroughHost(benchmark::State& state)
{
    static GreyFiles files;
    const fs::path& tif = files.file(state.range(0), state.range(1) != 0);
    const fs::path script = files.dir / "script.txt", trace = files.dir / "trace.txt";
    std::ofstream(script) << "output " << (files.dir / "page.tif").string()
                          << "\nsection emulation=tiff resolution=300 random-access=" << state.range(2)
                          << "\ndata-file " << tif.string() << "\n";
    benchsupport::Run run;
    for (auto _ : state) {
        run = benchsupport::run(
            std::string(QEL_BIN_DIR) + "/qelpdlrender " + script.string() + " " + trace.string() + " 2>/dev/null");
        if (run.status != 0)
            state.SkipWithError("qelpdlrender failed");
    }
    // The image runs from black to white along its diagonal: half of the page is ink.
    if (run.status == 0)
        benchsupport::pageInBand(state, "page", (files.dir / "page.tif").string(), 0.45, 0.55);
    state.counters["peak_MB"] = run.maxRssMb;
    state.counters["file_MB"] = double(fs::file_size(tif)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_GreyTiffPeakThroughHost)
    ->ArgNames({ "side", "dir_last", "seekable" })
    ->ArgsProduct({ { 2450, 5000, 10000 }, { 0, 1 }, { 0, 1 } })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

QEL_BENCH_MAIN();
