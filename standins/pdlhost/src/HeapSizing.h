#pragma once
// What a section's data needs of the kernel's heap beyond the default, by the kernel's own
// estimates.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace pdlhost {

// The work memory the kernel's JPEG reader asks for the first image of a JPEG section (the
// largest of its row layouts); 0 when the bytes hold no JPEG header.
int64_t jpegWorkMemory(const std::string& head);

// The first image of a TIFF file as its directory gives it.
struct TiffImage {
    uint32_t width { 0 }, height { 0 };
    uint32_t samples { 1 }, bits { 1 }; // samples a pixel, bits a sample
};

// Reads `size` bytes at `offset` of a section's data into `to`; the bytes read (fewer at its end).
using ReadAt = std::function<size_t(uint64_t offset, void* to, size_t size)>;

// The first directory of a classic TIFF (either byte order), wherever in the file it lies; false
// for other data, a BigTIFF, or a directory without a width or length.
bool tiffFirstImage(const ReadAt& read, TiffImage& image);

// The bytes of display-list bands a page of a TIFF's first image takes on a one-bit page: a bit a
// pixel when the image is bilevel or screened as it is read, else a byte a pixel.
int64_t tiffBandBytes(const TiffImage& image, bool screenedAtInterpretation);

} // namespace pdlhost
