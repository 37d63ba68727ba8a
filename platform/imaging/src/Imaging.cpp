/*
 * Reads and writes TIFF pages as RGBA bytes through libtiff and resizes them through Cairo. A
 * thumbnail passes through the public functions in turn: read the source, compute the size, pack
 * the pixels into a Cairo surface, paint it scaled onto a second one, unpack that and write it.
 * One pixel limit covers all stages, so an image that was read or scaled also passes the check
 * before writing.
 */
#include "plat/Imaging.h"

#include <cairo.h>
#include <tiffio.h>

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <memory>

namespace plat::imaging {

namespace {

// The limit itself is allowed: 16384 x 16384 is exactly 2^28 pixels, or 2^30 bytes of RGBA. It
// also keeps each side of a non-empty image within int.
constexpr std::uint64_t kMaxPixels = std::uint64_t { 1 } << 28;

// libtiff reports through global handlers that print to standard error; a missing or foreign
// file is an ordinary result here.
void SilentHandler(const char*, const char*, va_list) { }

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// Empty when TIFFOpen fails. The handlers are process-wide and stay set after the call, so other
// users of libtiff in the process are silenced too.
TiffPtr OpenTiff(const std::filesystem::path& path, const char* mode)
{
    TIFFSetErrorHandler(SilentHandler);
    TIFFSetWarningHandler(SilentHandler);
    return TiffPtr(TIFFOpen(path.c_str(), mode));
}

struct SurfaceCloser {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceCloser>;

struct ContextCloser {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using ContextPtr = std::unique_ptr<cairo_t, ContextCloser>;

// Signs are tested first because a negative side cast to unsigned becomes huge. The byte count
// must match exactly, since the row loops index rgba from width and height alone.
bool Consistent(const Image& image)
{
    return image.width > 0 && image.height > 0
        && static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height) <= kMaxPixels
        && image.rgba.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
}

// Cairo keeps premultiplied native-endian ARGB words.
SurfacePtr ToSurface(const Image& image)
{
    // Cairo reports failure through an error surface, not a null pointer, so the status is
    // checked.
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        const std::uint8_t* in = &image.rgba[static_cast<std::size_t>(y) * image.width * 4];
        for (int x = 0; x < image.width; ++x, in += 4) {
            const std::uint32_t a = in[3];
            // Adding 127 rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
            const std::uint32_t r = (in[0] * a + 127) / 255;
            const std::uint32_t g = (in[1] * a + 127) / 255;
            const std::uint32_t b = (in[2] * a + 127) / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // The pixels were written without Cairo's knowledge, so it must be told before it uses the
    // surface.
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

Image FromSurface(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    Image image;
    image.width = cairo_image_surface_get_width(surface);
    image.height = cairo_image_surface_get_height(surface);
    image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < image.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        std::uint8_t* out = &image.rgba[static_cast<std::size_t>(y) * image.width * 4];
        for (int x = 0; x < image.width; ++x, out += 4) {
            const std::uint32_t px = row[x];
            const std::uint32_t a = px >> 24;
            // Alpha 0 would divide by zero and has no colour left, so it gives 0. Rounding can
            // lose a step: 100 at alpha 128 gives (25500 + 64) / 128 = 199, though 200 went in.
            // The cap handles a colour above its alpha: 101 at alpha 100 would give 258.
            auto unpremultiply = [a](std::uint32_t c) {
                return static_cast<std::uint8_t>(a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
            };
            out[0] = unpremultiply((px >> 16) & 0xff);
            out[1] = unpremultiply((px >> 8) & 0xff);
            out[2] = unpremultiply(px & 0xff);
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
    return image;
}

} // namespace

std::optional<Image> ReadTiff(const std::filesystem::path& path)
{
    TiffPtr tiff = OpenTiff(path, "r");
    if (!tiff)
        return std::nullopt;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
        return std::nullopt;
    // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the limit.
    if (width == 0 || height == 0 || static_cast<std::uint64_t>(width) * height > kMaxPixels)
        return std::nullopt;
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * height);
    // libtiff's default raster starts with the bottom row, hence the explicit orientation. The
    // final 0 lets decoding continue after a read error.
    if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.data(), ORIENTATION_TOPLEFT, 0))
        return std::nullopt;
    Image image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.rgba.resize(raster.size() * 4);
    for (std::size_t i = 0; i < raster.size(); ++i) {
        image.rgba[i * 4 + 0] = static_cast<std::uint8_t>(TIFFGetR(raster[i]));
        image.rgba[i * 4 + 1] = static_cast<std::uint8_t>(TIFFGetG(raster[i]));
        image.rgba[i * 4 + 2] = static_cast<std::uint8_t>(TIFFGetB(raster[i]));
        image.rgba[i * 4 + 3] = static_cast<std::uint8_t>(TIFFGetA(raster[i]));
    }
    return image;
}

bool WriteTiff(const std::filesystem::path& path, const Image& image)
{
    // Checked before opening, because mode "w" truncates an existing file.
    if (!Consistent(image))
        return false;
    TiffPtr tiff = OpenTiff(path, "w");
    if (!tiff)
        return false;
    const std::uint16_t extra[] = { EXTRASAMPLE_UNASSALPHA };
    TIFFSetField(tiff.get(), TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width));
    TIFFSetField(tiff.get(), TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.height));
    TIFFSetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff.get(), TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField(tiff.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff.get(), TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff.get(), TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // The default strip size depends on the bytes per row, so width, samples and bits must be set
    // before this call.
    TIFFSetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff.get(), 0));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width) * 4);
    for (int y = 0; y < image.height; ++y) {
        // TIFFWriteScanline takes a non-const buffer, so it gets a copy of the row.
        std::memcpy(row.data(), &image.rgba[static_cast<std::size_t>(y) * row.size()], row.size());
        if (TIFFWriteScanline(tiff.get(), row.data(), static_cast<std::uint32_t>(y), 0) < 0) {
            // Close before removing, since closing can still write to the file. The error_code
            // overload keeps a failed removal from throwing.
            tiff.reset();
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
            return false;
        }
    }
    if (!TIFFWriteDirectory(tiff.get()))
        return false;
    return true;
}

Size ThumbnailSize(int width, int height, float factor, int minimumWidth)
{
    // The negated comparison refuses a NaN factor too.
    if (width <= 0 || height <= 0 || !(factor > 0.0f))
        return {};
    const float w = static_cast<float>(width) * factor;
    const float h = static_cast<float>(height) * factor;
    // Truncation of a value beyond int's range is undefined: clamp first.
    auto truncate = [](float v) { return v >= 2147483647.0f ? 2147483647 : static_cast<int>(v); };
    Size size { truncate(w), truncate(h) };
    // A width truncated to 0 is left alone. The new height comes from the source sides, not the
    // truncated ones: 7 x 5 at 0.5 truncates to 3 x 2, and a minimum of 467 gives 5 * 467 / 7 =
    // 333, where 2 * 467 / 3 would give 311.
    if (size.width >= 1 && size.width < minimumWidth) {
        size.width = minimumWidth;
        size.height = static_cast<int>(static_cast<std::int64_t>(height) * minimumWidth / width);
    }
    return size;
}

std::optional<Image> Scale(const Image& source, Size size)
{
    // ThumbnailSize can return a side of 0, as for 1868 x 3 at 0.25 (467 x 0); such a size ends
    // here.
    if (!Consistent(source) || size.width <= 0 || size.height <= 0
        || static_cast<std::uint64_t>(size.width) * static_cast<std::uint64_t>(size.height) > kMaxPixels)
        return std::nullopt;
    SurfacePtr in = ToSurface(source);
    if (!in)
        return std::nullopt;
    SurfacePtr out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height));
    if (cairo_surface_status(out.get()) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    ContextPtr cr(cairo_create(out.get()));
    // Each axis has its own factor, because truncation makes them differ slightly: 400 x 200 to
    // 467 x 233 uses 1.1675 and 1.165, and the picture still fills the target.
    cairo_scale(cr.get(), static_cast<double>(size.width) / source.width,
        static_cast<double>(size.height) / source.height);
    cairo_set_source_surface(cr.get(), in.get(), 0, 0);
    // Filter and extend belong to the pattern made by setting the source, so they must follow that
    // call. Padding repeats the edge pixels; without it, transparent surroundings could mix into
    // the border.
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_BEST);
    cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
    // Errors stick to the context, so this one check covers the drawing calls above.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    return FromSurface(out.get());
}

bool ScaleThumbnail(const std::filesystem::path& source, const std::filesystem::path& target, float factor,
    int minimumWidth)
{
    if (source.empty() || target.empty() || !(factor > 0.0f))
        return false;
    // The source is read completely and closed before the target is opened, and a failure in
    // reading or scaling leaves an existing target untouched.
    const std::optional<Image> image = ReadTiff(source);
    if (!image)
        return false;
    const Size size = ThumbnailSize(image->width, image->height, factor, minimumWidth);
    const std::optional<Image> scaled = Scale(*image, size);
    return scaled && WriteTiff(target, *scaled);
}

} // namespace plat::imaging
