// Raster files through the kernel and the stand-in host (qelpdlrender, a process of its own),
// each paired round by round with the library tool that does the same work on the same file:
// a bilevel drawing (A2, 600 dpi) as group 4 and as LZW to a group 4 page, next to
// `tiffcp -c g4`; an 8-bit grey and an RGB picture (A3, 300 dpi) as LZW, without and with the
// horizontal predictor (the grey one also uncompressed), to a screened group 4 page, next to
// `tiffcp -c none`; the RGB picture as
// a baseline and a progressive JPEG (cjpeg), next to `djpeg`. The TIFF and JPEG files are written
// by tiffcp and cjpeg from pictures the benchmark makes. A case whose tool is missing is skipped
// with a message.
// Before a time is reported both pages are checked: a bilevel page's pixels (read back through
// tifftopnm) must equal the drawing's, a screened page must have the picture's size and its ink
// share within 3 % of the picture's darkness, and the tool's output must have the picture's size
// (tiffcp's pixels equal to the picture's).
// Counters: the medians of our CPU time, the tool's and their ratio (ours_over_ref: at most 1 is
// the goal). QEL_BENCH_PAIRS sets the pairs (5). Pin the run to a core: `taskset -c N`.
#include "ChildRun.h"
#include "PageCheck.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using benchsupport::Run;
using benchsupport::run;

benchsupport::BenchFolder& workspace()
{
    static benchsupport::BenchFolder w("qelpk-raster-pair");
    return w;
}

bool haveTool(const char* tool) { return run(std::string("command -v ") + tool + " >/dev/null 2>&1").status == 0; }

constexpr uint32_t kBilevelWidth = 9933, kBilevelHeight = 7016; // A2 landscape at 600 dpi
constexpr uint32_t kPictureWidth = 3508, kPictureHeight = 4961; // A3 at 300 dpi

// Pixels of a picture, rows one after another: one bit per pixel (1 black, first pixel in the
// high bit), or 1 or 3 bytes per pixel.
struct Picture {
    uint32_t width { 0 }, height { 0 }, samples { 1 }, bits { 8 };
    std::vector<uint8_t> data;
    size_t rowBytes() const { return bits == 1 ? (width + 7) / 8 : size_t(width) * samples; }
};

// Lines, frames and filled boxes over white paper, as a drawing has them.
Picture drawing()
{
    Picture p { kBilevelWidth, kBilevelHeight, 1, 1, {} };
    p.data.assign(p.rowBytes() * p.height, 0);
    auto set = [&](uint32_t x, uint32_t y) {
        if (x < p.width && y < p.height)
            p.data[size_t(y) * p.rowBytes() + x / 8] |= uint8_t(0x80u >> (x % 8));
    };
    std::minstd_rand rng(11);
    for (int k = 0; k < 4000; ++k) {
        const uint32_t x = rng() % p.width, y = rng() % p.height, len = 50 + rng() % 1500, pen = 2 + rng() % 6;
        const int kind = int(rng() % 10);
        for (uint32_t i = 0; i < len; ++i)
            for (uint32_t t = 0; t < pen; ++t) {
                if (kind < 4)
                    set(x + i, y + t); // horizontal
                else if (kind < 8)
                    set(x + t, y + i); // vertical
                else
                    set(x + i + t, y + i); // slanted
            }
    }
    for (int k = 0; k < 300; ++k) {
        const uint32_t x = rng() % p.width, y = rng() % p.height, w = 10 + rng() % 200, h = 10 + rng() % 200;
        for (uint32_t j = 0; j < h; ++j)
            for (uint32_t i = 0; i < w; ++i)
                set(x + i, y + j);
    }
    return p;
}

// Smooth shading with a little grain, as a scanned photograph has it.
Picture photo(uint32_t samples)
{
    Picture p { kPictureWidth, kPictureHeight, samples, 8, {} };
    p.data.resize(p.rowBytes() * p.height);
    std::minstd_rand rng(5);
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x)
            for (uint32_t s = 0; s < samples; ++s) {
                const double v = 128 + 70 * std::sin(x / (97.0 + 30 * s)) * std::cos(y / (131.0 + 20 * s))
                    + 40 * std::sin((x + y) / 611.0) + double(rng() % 9) - 4;
                p.data[size_t(y) * p.rowBytes() + size_t(x) * samples + s] = uint8_t(std::clamp(v, 0.0, 255.0));
            }
    return p;
}

void put16(std::ofstream& f, uint32_t v)
{
    const char b[2] = { char(v & 0xFF), char(v >> 8) };
    f.write(b, 2);
}
void put32(std::ofstream& f, uint32_t v) { put16(f, v & 0xFFFF), put16(f, v >> 16); }

// An uncompressed one-strip TIFF of the picture (min-is-white for one bit, min-is-black grey, RGB);
// tiffcp codes it from there.
void writeTiff(const Picture& p, int dpi, const fs::path& path)
{
    std::ofstream f(path, std::ios::binary);
    const uint32_t bytes = uint32_t(p.data.size());
    const uint32_t entries = 11, ifd = 8, after = ifd + 2 + entries * 12 + 4, bpsAt = after, resAt = after + 8;
    f.write("II*\0", 4);
    put32(f, ifd);
    put16(f, entries);
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        put16(f, tag), put16(f, type), put32(f, count);
        if (type == 3 && count == 1)
            put16(f, value), put16(f, 0);
        else
            put32(f, value);
    };
    entry(256, 4, 1, p.width);
    entry(257, 4, 1, p.height);
    if (p.samples == 3)
        entry(258, 3, 3, bpsAt);
    else
        entry(258, 3, 1, p.bits);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, p.bits == 1 ? 0 : (p.samples == 3 ? 2 : 1));
    entry(273, 4, 1, resAt + 16);
    entry(277, 3, 1, p.samples);
    entry(278, 4, 1, p.height);
    entry(279, 4, 1, bytes);
    entry(282, 5, 1, resAt);
    entry(283, 5, 1, resAt + 8);
    put32(f, 0);
    put16(f, 8), put16(f, 8), put16(f, 8), put16(f, 0);
    put32(f, uint32_t(dpi)), put32(f, 1), put32(f, uint32_t(dpi)), put32(f, 1);
    // Resolution unit inch is the default.
    f.write(reinterpret_cast<const char*>(p.data.data()), std::streamsize(bytes));
}

void writePpm(const Picture& p, const fs::path& path)
{
    std::ofstream f(path, std::ios::binary);
    f << "P6\n" << p.width << " " << p.height << "\n255\n";
    f.write(reinterpret_cast<const char*>(p.data.data()), std::streamsize(p.data.size()));
}

// A netpbm stream's size and the FNV-1a hash of its pixels (padding bits of one-bit rows left out).
struct Digest {
    long width { -1 }, height { -1 };
    uint64_t hash { 0 };
};

Digest digestOf(std::FILE* in)
{
    Digest d;
    benchsupport::NetpbmHeader header;
    if (!benchsupport::readNetpbmHeader(in, header))
        return d;
    const long w = header.width;
    const size_t rowBytes = header.rowBytes();
    std::vector<uint8_t> row(rowBytes);
    uint64_t hash = 1469598103934665603ull;
    for (long y = 0; y < header.height; ++y) {
        if (std::fread(row.data(), 1, rowBytes, in) != rowBytes)
            return d;
        if (header.kind == '4' && w % 8)
            row.back() = uint8_t(row.back() & (0xFF << (8 - w % 8)));
        for (uint8_t b : row)
            hash = (hash ^ b) * 1099511628211ull;
    }
    d.width = w, d.height = header.height, d.hash = hash;
    return d;
}

Digest digestOfFile(const fs::path& file)
{
    const benchsupport::PageStream page = benchsupport::openPageStream(file.string());
    if (!page.in)
        return {};
    const Digest d = digestOf(page.in);
    benchsupport::closePageStream(page);
    return d;
}

Digest digestOfPicture(const Picture& p)
{
    uint64_t hash = 1469598103934665603ull;
    for (uint8_t b : p.data)
        hash = (hash ^ b) * 1099511628211ull;
    return { long(p.width), long(p.height), hash };
}

// Mean darkness of a picture (0 white, 1 black), as PageCheck.h counts it.
double darkness(const Picture& p)
{
    double dark = 0;
    for (size_t i = 0; i + p.samples <= p.data.size(); i += p.samples)
        dark += p.samples == 3 ? (255 - (p.data[i] * 77 + p.data[i + 1] * 150 + p.data[i + 2] * 29) / 256.0) / 255.0
                               : (255 - p.data[i]) / 255.0;
    return dark / (double(p.width) * p.height);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

enum class Source { Drawing, Grey, Rgb };
enum class Check { SamePixels, Screened };

struct Case {
    const char* name;
    Source source;
    const char* make; // tool line making the input from the uncompressed file ({in} {out})
    const char* inputName;
    const char* emulation;
    int dpi;
    const char* reference; // {in} {out}
    const char* referenceOut;
    Check ours;
    bool referenceSamePixels;
};

const Case kCases[] = {
    { "G4Bilevel", Source::Drawing, "tiffcp -c g4 -r 100000 {in} {out}", "in.tif", "tiff", 600,
        "tiffcp -c g4 {in} {out}", "ref.tif", Check::SamePixels, true },
    { "LzwBilevel", Source::Drawing, "tiffcp -c lzw {in} {out}", "in.tif", "tiff", 600, "tiffcp -c g4 {in} {out}",
        "ref.tif", Check::SamePixels, true },
    { "LzwGrey", Source::Grey, "tiffcp -c lzw -r 8 {in} {out}", "in.tif", "tiff", 300, "tiffcp -c none {in} {out}",
        "ref.tif", Check::Screened, true },
    { "NoneGrey", Source::Grey, "tiffcp -c none -r 8 {in} {out}", "in.tif", "tiff", 300, "tiffcp -c none {in} {out}",
        "ref.tif", Check::Screened, true },
    { "LzwGreyPredictor", Source::Grey, "tiffcp -c lzw:2 -r 8 {in} {out}", "in.tif", "tiff", 300,
        "tiffcp -c none {in} {out}", "ref.tif", Check::Screened, true },
    { "LzwRgb", Source::Rgb, "tiffcp -c lzw -r 8 {in} {out}", "in.tif", "tiff", 300, "tiffcp -c none {in} {out}",
        "ref.tif", Check::Screened, true },
    { "LzwRgbPredictor", Source::Rgb, "tiffcp -c lzw:2 -r 8 {in} {out}", "in.tif", "tiff", 300,
        "tiffcp -c none {in} {out}", "ref.tif", Check::Screened, true },
    // A JFIF file without a density is read at 72 dpi: the page has the picture's pixels.
    { "JpegBaseline", Source::Rgb, "cjpeg -quality 90 -outfile {out} {in}", "in.jpg", "jfif", 72,
        "djpeg -outfile {out} {in}", "ref.ppm", Check::Screened, false },
    { "JpegProgressive", Source::Rgb, "cjpeg -quality 90 -progressive -outfile {out} {in}", "in.jpg", "jfif", 72,
        "djpeg -outfile {out} {in}", "ref.ppm", Check::Screened, false },
};

std::string fill(std::string line, const fs::path& in, const fs::path& out)
{
    auto put = [&](const std::string& key, const std::string& value) {
        for (size_t at; (at = line.find(key)) != std::string::npos;)
            line.replace(at, key.size(), "'" + value + "'");
    };
    put("{in}", in.string());
    put("{out}", out.string());
    return line;
}

const Picture& picture(Source s)
{
    static const Picture d = drawing(), g = photo(1), c = photo(3);
    return s == Source::Drawing ? d : (s == Source::Grey ? g : c);
}

void RasterPair(benchmark::State& state, const Case& c)
{
    const std::string tool = std::string(c.reference).substr(0, std::string(c.reference).find(' '));
    const std::string maker = std::string(c.make).substr(0, std::string(c.make).find(' '));
    for (const std::string& t : { tool, maker, std::string("tifftopnm") })
        if (!haveTool(t.c_str())) {
            std::fprintf(stderr, "%s: %s is not installed, case skipped\n", c.name, t.c_str());
            for (auto _ : state)
                state.SetIterationTime(0);
            state.counters["skipped"] = 1;
            return;
        }
    benchsupport::BenchFolder& w = workspace();
    const fs::path dir = w.dir / c.name;
    fs::create_directories(dir);
    const Picture& p = picture(c.source);
    const fs::path plain = dir / (c.emulation == std::string("jfif") ? "plain.ppm" : "plain.tif");
    const fs::path input = dir / c.inputName, ourPage = dir / "ours.tif", refOut = dir / c.referenceOut;
    if (plain.extension() == ".ppm")
        writePpm(p, plain);
    else
        writeTiff(p, c.dpi, plain);
    if (run(fill(c.make, plain, input) + " >/dev/null 2>&1").status != 0) {
        state.SkipWithError("the input file could not be made");
        return;
    }
    fs::remove(plain);
    const char* pairsText = std::getenv("QEL_BENCH_PAIRS");
    const int pairs = std::max(1, pairsText ? std::atoi(pairsText) : 5);
    const std::string oursLine = std::string(QEL_BIN_DIR) + "/qelpdlrender --emulation " + c.emulation
        + " --resolution " + std::to_string(c.dpi) + " -o '" + ourPage.string() + "' '" + input.string()
        + "' >/dev/null 2>&1";
    const std::string refLine = fill(c.reference, input, refOut) + " >/dev/null 2>&1";
    std::vector<double> ourCpu, refCpu, ratios;
    Run mine, theirs;
    for (auto _ : state) {
        for (int k = 0; k < pairs; ++k) {
            mine = run(oursLine);
            theirs = run(refLine);
            if (mine.status != 0 || theirs.status != 0)
                break;
            ourCpu.push_back(mine.cpuSeconds);
            refCpu.push_back(theirs.cpuSeconds);
            ratios.push_back(theirs.cpuSeconds > 0 ? mine.cpuSeconds / theirs.cpuSeconds : 0);
        }
        state.SetIterationTime(median(ourCpu));
    }
    if (mine.status != 0 || theirs.status != 0) {
        state.SkipWithError(mine.status != 0 ? "qelpdlrender failed" : "the reference tool failed");
        return;
    }
    // The pages before the times.
    const Digest source = digestOfPicture(p), page = digestOfFile(ourPage), reference = digestOfFile(refOut);
    if (page.width != long(p.width) || page.height != long(p.height)) {
        state.SkipWithError("our page does not have the picture's size");
        return;
    }
    if (c.ours == Check::SamePixels && page.hash != source.hash) {
        state.SkipWithError("our page's pixels differ from the drawing's");
        return;
    }
    if (c.ours == Check::Screened) {
        const double dark = darkness(p);
        if (!benchsupport::pageInBand(state, "page", ourPage.string(), dark - 0.03, dark + 0.03))
            return;
    }
    if (reference.width != long(p.width) || reference.height != long(p.height)
        || (c.referenceSamePixels && reference.hash != source.hash)) {
        state.SkipWithError("the reference tool's output differs from the picture");
        return;
    }
    state.counters["ours_cpu_s"] = median(ourCpu);
    state.counters["ref_cpu_s"] = median(refCpu);
    state.counters["ours_over_ref"] = median(ratios);
    state.counters["input_MB"] = double(fs::file_size(input)) / 1048576.0;
}

} // namespace

int main(int argc, char** argv)
{
    for (const Case& c : kCases)
        benchmark::RegisterBenchmark(c.name, [&c](benchmark::State& s) { RasterPair(s, c); })
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const int status = benchsupport::runBenchmarks();
    benchmark::Shutdown();
    return status;
}
