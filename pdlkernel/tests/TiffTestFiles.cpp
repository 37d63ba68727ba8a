/*
 * Builds small TIFF files byte by byte, takes such files apart again and runs command-line tools
 * on them, so that tests can compare a codec with libtiff. Writing goes through Out, which
 * collects the whole file in memory in the chosen byte order before writeTiff saves it; readTiff
 * goes the other way and returns the directory's values with the raw strips or tiles.
 * writeBilevelTiff joins the parts: a page from bilevelPage, saved by writeTiff, then given its
 * Model text by tiffset through run. Folders from tempDir are noted in one process-wide list,
 * which removes them at exit.
 */
#include "TiffTestFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <tuple>

namespace pktest {

namespace {

// One directory entry with a count of 1. A SHORT keeps only the low 16 bits of value when it is
// written.
struct Entry {
    uint16_t tag;
    uint16_t type; // 3 SHORT, 4 LONG
    uint32_t value;
};

class Out {
public:
    explicit Out(bool big) : m_big(big) { }
    void u16(uint16_t v)
    {
        if (m_big) {
            bytes.push_back(static_cast<uint8_t>(v >> 8));
            bytes.push_back(static_cast<uint8_t>(v));
        } else {
            bytes.push_back(static_cast<uint8_t>(v));
            bytes.push_back(static_cast<uint8_t>(v >> 8));
        }
    }
    // Built from two u16 calls, so the order of the halves and the order inside each half both
    // follow m_big: 8 becomes 08 00 00 00 or 00 00 00 08.
    void u32(uint32_t v)
    {
        if (m_big) {
            u16(static_cast<uint16_t>(v >> 16));
            u16(static_cast<uint16_t>(v));
        } else {
            u16(static_cast<uint16_t>(v));
            u16(static_cast<uint16_t>(v >> 16));
        }
    }
    std::vector<uint8_t> bytes;

private:
    bool m_big;
};

} // namespace

void writeTiff(const std::string& path, const TiffImage& image)
{
    // TIFF wants entries in ascending tag order. The optional tags 292 and 317 are appended after
    // 279 in that order; a new tag has to go where its number belongs.
    std::vector<Entry> entries = {
        { 256, 4, image.width },
        { 257, 4, image.height },
        { 258, 3, image.bitsPerSample },
        { 259, 3, image.compression },
        { 262, 3, image.photometric },
        { 273, 4, 0 }, // strip offset, patched below
        { 277, 3, image.samplesPerPixel },
        { 278, 4, image.height },
        { 279, 4, static_cast<uint32_t>(image.data.size()) },
    };
    if (image.compression == 3 || image.t4OptionsSet)
        entries.push_back({ 292, 4, image.t4Options });
    if (image.predictor)
        entries.push_back({ 317, 3, image.predictor });
    // BitsPerSample with more than one sample needs an array; the tests keep 8-bit RGB as the one case.
    const bool bpsArray = image.samplesPerPixel > 1;
    Out out(image.bigEndian);
    out.bytes.push_back(image.bigEndian ? 'M' : 'I');
    out.bytes.push_back(image.bigEndian ? 'M' : 'I');
    out.u16(42);
    out.u32(8);
    // The directory takes 2 bytes for the count, 12 per entry and 4 for the next offset. With nine
    // entries that is 114, so what follows starts at 122; pixels start there for one sample, or at
    // 128 when three SHORTs of bits per sample come first.
    const uint32_t ifdSize = 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
    const uint32_t bpsOffset = 8 + ifdSize;
    const uint32_t dataOffset = bpsOffset + (bpsArray ? 2u * image.samplesPerPixel : 0u);
    out.u16(static_cast<uint16_t>(entries.size()));
    for (const Entry& e : entries) {
        out.u16(e.tag);
        out.u16(e.type);
        // Three SHORTs need 6 bytes and the value field has 4, so for RGB the entry holds the
        // array's offset instead of the value.
        const bool array = e.tag == 258 && bpsArray;
        out.u32(array ? image.samplesPerPixel : 1);
        const uint32_t value = e.tag == 273 ? dataOffset : (array ? bpsOffset : e.value);
        // A single SHORT fills the first half of the value field in either byte order, and the
        // other half is padding.
        if (e.type == 3 && !array) {
            out.u16(static_cast<uint16_t>(value));
            out.u16(0);
        } else {
            out.u32(value);
        }
    }
    // A next-directory offset of 0 ends the chain: the file has one image.
    out.u32(0);
    if (bpsArray)
        for (int i = 0; i < image.samplesPerPixel; ++i)
            out.u16(image.bitsPerSample);
    // The pixels must come directly after the optional array, because tag 273 was already written
    // with the position computed above.
    out.bytes.insert(out.bytes.end(), image.data.begin(), image.data.end());
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.bytes.data()), static_cast<std::streamsize>(out.bytes.size()));
    if (!f)
        throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened gives an empty vector, not an exception, so callers check the size
// before they index.
std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TiffRead readTiff(const std::string& path)
{
    const std::vector<uint8_t> b = readFile(path);
    if (b.size() < 8)
        throw std::runtime_error("short TIFF " + path);
    const bool big = b[0] == 'M';
    // Both readers use at(), so a directory offset or entry beyond the end of the file throws
    // std::out_of_range.
    auto u16 = [&](size_t at) -> uint32_t {
        return big ? (uint32_t(b.at(at)) << 8) | b.at(at + 1) : b.at(at) | (uint32_t(b.at(at + 1)) << 8);
    };
    auto u32 = [&](size_t at) -> uint32_t {
        return big ? (u16(at) << 16) | u16(at + 2) : u16(at) | (u16(at + 2) << 16);
    };
    TiffRead r;
    const uint32_t ifd = u32(4);
    const uint32_t n = u16(ifd);
    std::vector<uint32_t> offsets, counts;
    for (uint32_t i = 0; i < n; ++i) {
        const size_t e = ifd + 2 + 12 * i;
        const uint32_t tag = u16(e), type = u16(e + 2), count = u32(e + 4);
        // Values that fit in 4 bytes sit in the entry itself, longer lists behind an offset: one
        // SHORT is read at e + 8, three SHORTs (6 bytes) where the field points. Types other than
        // SHORT count as 4 bytes per value, which suits the LONG tags handled below.
        const size_t size = (type == 3 ? 2 : 4) * size_t(count);
        const size_t at = size <= 4 ? e + 8 : u32(e + 8);
        // Called only for the tags in the switch, so the values of other tags and types are never
        // fetched.
        auto value = [&](uint32_t k) { return type == 3 ? u16(at + 2 * k) : u32(at + 4 * k); };
        switch (tag) {
        case 256: r.width = value(0); break;
        case 257: r.height = value(0); break;
        case 258: r.bitsPerSample = static_cast<uint16_t>(value(0)); break;
        case 259: r.compression = static_cast<uint16_t>(value(0)); break;
        case 266: r.fillOrder = static_cast<uint16_t>(value(0)); break;
        case 277: r.samplesPerPixel = static_cast<uint16_t>(value(0)); break;
        case 278: r.rowsPerStrip = value(0); break;
        case 292: r.t4Options = value(0); break;
        case 317: r.predictor = static_cast<uint16_t>(value(0)); break;
        case 322: r.tileWidth = value(0); break;
        case 323: r.tileLength = value(0); break;
        // Strips and tiles fill the same two lists, so pieces has the same form for both layouts.
        case 273:
        case 324:
            for (uint32_t k = 0; k < count; ++k)
                offsets.push_back(value(k));
            break;
        case 279:
        case 325:
            for (uint32_t k = 0; k < count; ++k)
                counts.push_back(value(k));
            break;
        default: break;
        }
    }
    for (size_t k = 0; k < offsets.size() && k < counts.size(); ++k)
        r.pieces.emplace_back(b.begin() + offsets[k], b.begin() + offsets[k] + counts[k]);
    return r;
}

std::pair<int, std::string> run(const std::string& command)
{
    // The redirection is added at the end, so in a pipeline it covers the last command only.
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return { -1, "popen failed" };
    std::array<char, 4096> chunk;
    size_t n;
    // The pipe is drained before pclose waits; a child with much output would otherwise block on a
    // full pipe.
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        output.append(chunk.data(), n);
    const int status = pclose(pipe);
    // A command ended by a signal has no exit status and gives -1, as a failed popen does.
    return { WIFEXITED(status) ? WEXITSTATUS(status) : -1, output };
}

namespace {

// Every folder tempDir() makes goes when the test process ends, files and all.
struct MadeFolders {
    std::mutex lock;
    std::vector<std::string> paths;
    ~MadeFolders()
    {
        // With the error code, a folder that cannot be removed is skipped and the rest still go,
        // and no filesystem error is thrown out of a destructor.
        std::error_code ignored;
        for (const std::string& path : paths)
            std::filesystem::remove_all(path, ignored);
    }
};

MadeFolders& madeFolders()
{
    // Constructed on the first call and destroyed at normal exit. A process that aborts skips the
    // destructor and leaves its folders behind.
    static MadeFolders folders;
    return folders;
}

} // namespace

std::string tempDir()
{
    std::string pattern = ::testing::TempDir() + "qelpk_XXXXXX";
    // mkdtemp replaces the X characters in place, so from here on pattern is the real path. It
    // must be registered only after this succeeds.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    MadeFolders& folders = madeFolders();
    std::lock_guard<std::mutex> hold(folders.lock);
    folders.paths.push_back(pattern);
    return pattern;
}

std::vector<uint8_t> bilevelPage(uint32_t width, uint32_t height, uint32_t seed)
{
    const uint32_t stride = (width + 7) / 8;
    std::vector<uint8_t> page(size_t(stride) * height, 0);
    // The same seed gives the same page, since the generator's sequence is fixed by the standard.
    // Adding, dropping or moving an rng() call changes the pages of all seeds.
    std::mt19937 rng(seed);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* line = page.data() + size_t(y) * stride;
        // The test on y comes first because row 0 has no line above to copy.
        if (y > 0 && rng() % 4 == 0) { // equal to the line above
            std::copy(line - stride, line, line);
            continue;
        }
        uint32_t x = 0;
        bool black = rng() % 2;
        while (x < width) {
            uint32_t run;
            switch (rng() % 6) {
            case 0: run = rng() % 4 + 1; break;
            // This case and case 3 can draw 0; the colour then flips without a pixel, and the runs
            // on either side join into a longer one.
            case 1: run = rng() % 64; break;
            case 2: run = rng() % 2000 + 64; break;
            case 3: run = rng() % 6000; break;
            default: run = rng() % 16 + 1; break;
            }
            // A run is cut at the right edge. The page starts zeroed and only black is drawn,
            // highest bit first: x = 10 sets 0x20 in byte 1. Padding bits after the last pixel
            // therefore stay 0.
            for (uint32_t i = 0; i < run && x < width; ++i, ++x)
                if (black)
                    line[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            black = !black;
        }
    }
    return page;
}

BilevelTiff writeBilevelTiff(const std::string& path, uint32_t width, uint32_t height, uint32_t seed)
{
    BilevelTiff t;
    t.image.width = width;
    t.image.height = height;
    t.image.data = bilevelPage(width, height, seed);
    writeTiff(path, t.image);
    // tiffset edits the saved file. The quotes keep the shell from splitting the text at the space
    // or acting on the ampersand. A failure is not thrown but left in status for the caller to
    // assert.
    std::tie(t.status, t.output) = run("tiffset -s 272 'B&W Encoding' " + path);
    return t;
}

} // namespace pktest
