#pragma once
// The page a benchmark made, checked before its time is reported: the share of ink on it (the
// mean darkness of its pixels, 0 white to 1 black) must lie in the band the page is known to
// have, else the benchmark fails. A page that comes out blank, solid or with its greys turned to
// black is then a failure, not a faster run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace benchsupport {

// Mean darkness of the rows of a netpbm stream (P4 one-bit, P5 grey, P6 colour, 8-bit samples);
// -1 when it is no such stream or is cut short.
inline double netpbmInk(std::FILE* in)
{
    char magic[3] {};
    long width = 0, height = 0, maxValue = 1;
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
        return -1;
    if (!number(width) || !number(height) || width <= 0 || height <= 0)
        return -1;
    if (magic[1] != '4' && (!number(maxValue) || maxValue != 255))
        return -1;
    const size_t rowBytes = magic[1] == '4' ? size_t(width + 7) / 8 : size_t(width) * (magic[1] == '6' ? 3 : 1);
    std::vector<uint8_t> row(rowBytes);
    double dark = 0;
    for (long y = 0; y < height; ++y) {
        if (std::fread(row.data(), 1, rowBytes, in) != rowBytes)
            return -1;
        if (magic[1] == '4') {
            uint64_t bits = 0;
            for (size_t i = 0; i < rowBytes; ++i) {
                uint8_t b = row[i];
                if (i + 1 == rowBytes && width % 8)
                    b = uint8_t(b & (0xFF << (8 - width % 8)));
                bits += uint64_t(__builtin_popcount(b));
            }
            dark += double(bits);
        } else if (magic[1] == '5') {
            for (uint8_t v : row)
                dark += (255 - v) / 255.0;
        } else {
            for (size_t i = 0; i + 2 < rowBytes; i += 3)
                dark += (255 - (row[i] * 77 + row[i + 1] * 150 + row[i + 2] * 29) / 256.0) / 255.0;
        }
    }
    return dark / (double(width) * double(height));
}

// Ink of a page file's first page: a TIFF (read through netpbm's tifftopnm) or a PBM/PGM/PPM.
inline double pageInk(const std::string& file)
{
    const bool tiff
        = file.size() > 4 && (file.rfind(".tif") == file.size() - 4 || file.rfind(".tiff") == file.size() - 5);
    std::FILE* in
        = tiff ? popen(("tifftopnm -quiet '" + file + "' 2>/dev/null").c_str(), "r") : std::fopen(file.c_str(), "rb");
    if (!in)
        return -1;
    const double ink = netpbmInk(in);
    if (tiff)
        pclose(in);
    else
        std::fclose(in);
    return ink;
}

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
