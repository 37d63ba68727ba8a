#pragma once
// Minimal TIFF files for checking codecs with libtiff's tools, and running those tools.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace pktest {

struct TiffImage {
    uint32_t width { 0 };
    uint32_t height { 0 };
    uint16_t samplesPerPixel { 1 };
    uint16_t bitsPerSample { 1 };
    uint16_t compression { 1 };
    uint16_t photometric { 0 }; // 0 white is zero (bilevel), 1 black is zero, 2 RGB
    uint16_t predictor { 0 };   // 0: tag not written
    uint32_t t4Options { 0 };   // written for compression 3
    bool t4OptionsSet { false };
    bool bigEndian { false };
    std::vector<uint8_t> data; // one strip holding every row
};

void writeTiff(const std::string& path, const TiffImage& image);

// Reads a TIFF (either byte order, strips or tiles) as written by tiffcp: the tags used here and
// the concatenated strip or tile data, each piece separately too.
struct TiffRead {
    uint32_t width { 0 }, height { 0 };
    uint16_t compression { 1 }, samplesPerPixel { 1 }, bitsPerSample { 1 }, predictor { 1 };
    uint32_t rowsPerStrip { 0 }, tileWidth { 0 }, tileLength { 0 };
    uint32_t t4Options { 0 };
    uint16_t fillOrder { 1 };
    std::vector<std::vector<uint8_t>> pieces;
};
TiffRead readTiff(const std::string& path);

inline std::vector<uint8_t> bytesOf(std::initializer_list<int> values)
{
    std::vector<uint8_t> v;
    for (int x : values)
        v.push_back(static_cast<uint8_t>(x));
    return v;
}

// Runs a shell command; returns its exit status and its output (stdout and stderr).
std::pair<int, std::string> run(const std::string& command);

// A fresh temporary folder for one test.
std::string tempDir();

std::vector<uint8_t> readFile(const std::string& path);

// Bilevel test page: runs of many lengths, long runs beyond 2560, and lines equal to the one above.
std::vector<uint8_t> bilevelPage(uint32_t width, uint32_t height, uint32_t seed);

// An uncompressed one-strip TIFF of the bilevel test page (`seed`) written to `path`, its Model
// text "B&W Encoding" (the band layout it names) set by tiffset: the page, and tiffset's exit
// status and output.
struct BilevelTiff {
    TiffImage image;
    int status { -1 };
    std::string output;
};
BilevelTiff writeBilevelTiff(const std::string& path, uint32_t width, uint32_t height, uint32_t seed);

} // namespace pktest
