#pragma once
// Fixtures of the JPEG tests, made at test time by the JPEG tools and ImageMagick in a temp folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace jfiftest {

struct Pnm {
    uint32_t width { 0 };
    uint32_t height { 0 };
    uint32_t channels { 0 };
    std::vector<uint8_t> pixels;
};

std::vector<uint8_t> readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
// Runs a shell command; false on a non-zero status.
bool run(const std::string& command);
// A smooth colour picture with some detail, as binary PPM.
void writePicture(const std::filesystem::path& path, uint32_t width, uint32_t height);
bool readPnm(const std::filesystem::path& path, Pnm& out);
// `djpeg -pnm` of a file.
bool djpeg(const std::filesystem::path& jpeg, Pnm& out);

// An EXIF APP1 segment (marker included) with the resolution entries asked for; a negative
// value leaves the entry out.
struct ExifFields {
    bool bigEndian { false };
    int64_t xNumerator { 300 };
    uint32_t xDenominator { 1 };
    int64_t yNumerator { 300 };
    uint32_t yDenominator { 1 };
    int unit { 2 }; // ResolutionUnit value, negative: absent
};
std::vector<uint8_t> exifSegment(const ExifFields& fields);
// An APP15 segment with the given signature and text.
std::vector<uint8_t> app15Segment(const std::string& signature, const std::string& text);
// The JPEG with the segments put after its start marker and JFIF segment.
std::vector<uint8_t> withSegments(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& segments);

} // namespace jfiftest
