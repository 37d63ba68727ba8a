#pragma once
// Raster images in TIFF files: read any TIFF page, write 32-bit ARGB TIFF, and the scaled copy of
// a page render that the document processor's thumbnails are.
//
// Pixels are 8-bit RGBA, not premultiplied, top row first. Nothing here throws; failures are
// results.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace plat::imaging {

struct Image {
    int width { 0 };
    int height { 0 };
    // width * height * 4 bytes: R, G, B, A per pixel.
    std::vector<std::uint8_t> rgba;
};

struct Size {
    int width { 0 };
    int height { 0 };
    bool operator==(const Size&) const = default;
};

// The first page of a TIFF file (any photometric kind libtiff can turn into RGBA); nullopt when
// the file is missing or not a readable TIFF. Images above 2^28 pixels are refused.
std::optional<Image> ReadTiff(const std::filesystem::path& path);

// Writes the image as one page of 4 samples of 8 bits (RGB with unassociated alpha), LZW
// compressed. False when the image is empty or inconsistent or the file cannot be written.
bool WriteTiff(const std::filesystem::path& path, const Image& image);

// The size of the scaled copy of a width x height source: each side times factor (single
// precision, truncated); when that width is at least 1 but below minimumWidth, the width is
// minimumWidth and the height height * minimumWidth / width (integer arithmetic).
Size ThumbnailSize(int width, int height, float factor, int minimumWidth);

// Scales an image to the given size (bicubic-quality filtering through Cairo).
std::optional<Image> Scale(const Image& source, Size size);

// Reads the source TIFF, scales it to ThumbnailSize(source, factor, minimumWidth) and writes the
// target TIFF (4 samples). Does nothing when a path is empty or factor <= 0. False when nothing
// was written (unreadable source, empty size, write failure).
bool ScaleThumbnail(const std::filesystem::path& source, const std::filesystem::path& target, float factor,
    int minimumWidth);

} // namespace plat::imaging
