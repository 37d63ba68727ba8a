#pragma once
// The page a benchmark made, checked before its time is reported: the share of ink on it (the
// mean darkness of its pixels, 0 white to 1 black) must lie in the band the page is known to
// have, else the benchmark fails. A page that comes out blank, solid or with its greys turned to
// black is then a failure, not a faster run.
#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace benchsupport {

// A netpbm stream's header: P4 one-bit, P5 grey or P6 colour, 8-bit samples.
struct NetpbmHeader {
    char kind { 0 }; // '4', '5' or '6'
    long width { 0 }, height { 0 };
    size_t rowBytes() const { return kind == '4' ? size_t(width + 7) / 8 : size_t(width) * (kind == '6' ? 3 : 1); }
};

// Reads the header up to the first row; false when it is no such stream.
inline bool readNetpbmHeader(std::FILE* in, NetpbmHeader& header)
{
    char magic[3] {};
    long maxValue = 1;
    const auto number = [&](long& out) {
        int c = std::fgetc(in);
        while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '#') {
            if (c == '#')
                while (c != '\n' && c != EOF)
                    c = std::fgetc(in);
            c = std::fgetc(in);
        }
        out = 0;
        bool any = false;
        for (; c >= '0' && c <= '9'; c = std::fgetc(in))
            out = out * 10 + (c - '0'), any = true;
        return any;
    };
    if (std::fread(magic, 1, 2, in) != 2 || magic[0] != 'P' || (magic[1] != '4' && magic[1] != '5' && magic[1] != '6'))
        return false;
    if (!number(header.width) || !number(header.height) || header.width <= 0 || header.height <= 0)
        return false;
    if (magic[1] != '4' && (!number(maxValue) || maxValue != 255))
        return false;
    header.kind = magic[1];
    return true;
}

// Mean darkness of the rows of a netpbm stream; -1 when it is no such stream or is cut short.
inline double netpbmInk(std::FILE* in)
{
    NetpbmHeader header;
    if (!readNetpbmHeader(in, header))
        return -1;
    const long width = header.width;
    const size_t rowBytes = header.rowBytes();
    std::vector<uint8_t> row(rowBytes);
    double dark = 0;
    for (long y = 0; y < header.height; ++y) {
        if (std::fread(row.data(), 1, rowBytes, in) != rowBytes)
            return -1;
        if (header.kind == '4') {
            uint64_t bits = 0;
            for (size_t i = 0; i < rowBytes; ++i) {
                uint8_t b = row[i];
                if (i + 1 == rowBytes && width % 8)
                    b = uint8_t(b & (0xFF << (8 - width % 8)));
                bits += uint64_t(__builtin_popcount(b));
            }
            dark += double(bits);
        } else if (header.kind == '5') {
            for (uint8_t v : row)
                dark += (255 - v) / 255.0;
        } else {
            for (size_t i = 0; i + 2 < rowBytes; i += 3)
                dark += (255 - (row[i] * 77 + row[i + 1] * 150 + row[i + 2] * 29) / 256.0) / 255.0;
        }
    }
    return dark / (double(width) * double(header.height));
}

// A page file's first page as a netpbm stream: a TIFF through netpbm's tifftopnm, or the
// PBM/PGM/PPM itself. Given back with closePageStream.
struct PageStream {
    std::FILE* in { nullptr };
    bool piped { false };
};

inline PageStream openPageStream(const std::string& file)
{
    const bool tiff
        = file.size() > 4 && (file.rfind(".tif") == file.size() - 4 || file.rfind(".tiff") == file.size() - 5);
    return { tiff ? popen(("tifftopnm -quiet '" + file + "' 2>/dev/null").c_str(), "r")
                  : std::fopen(file.c_str(), "rb"),
        tiff };
}

inline void closePageStream(const PageStream& page)
{
    if (page.in)
        page.piped ? pclose(page.in) : std::fclose(page.in);
}

// Ink of a page file's first page.
inline double pageInk(const std::string& file)
{
    const PageStream page = openPageStream(file);
    if (!page.in)
        return -1;
    const double ink = netpbmInk(page.in);
    closePageStream(page);
    return ink;
}

// A folder of its own under /tmp for a benchmark's files, removed at exit unless
// QEL_BENCH_KEEP=1 keeps them for a look.
struct BenchFolder {
    std::filesystem::path dir;
    explicit BenchFolder(const std::string& prefix)
    {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        dir = mkdtemp(pattern.data());
    }
    ~BenchFolder()
    {
        if (!std::getenv("QEL_BENCH_KEEP"))
            std::filesystem::remove_all(dir);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
};

// Fails the benchmark unless `ink` lies in [low, high]; answers whether it does. `what` names
// the page in the message. The share is shown as a counter either way.
inline bool inkInBand(benchmark::State& state, const std::string& what, double ink, double low, double high)
{
    state.counters["ink_" + what] = ink;
    if (ink >= low && ink <= high)
        return true;
    char message[256];
    std::snprintf(message, sizeof message, "page %s: ink %.4f outside %.4f to %.4f", what.c_str(), ink, low, high);
    state.SkipWithError(message);
    return false;
}

inline bool pageInBand(
    benchmark::State& state, const std::string& what, const std::string& file, double low, double high)
{
    return inkInBand(state, what, pageInk(file), low, high);
}

} // namespace benchsupport
