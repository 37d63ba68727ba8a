// The module qelpdlrender_images.so: the page writers that need Cairo and libtiff.
#include "PageImages.h"

#include "plat/Imaging.h"

#include <cairo.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace {

void Silent(const char*, const char*, va_list) { }

// The tags and coding of plat::imaging::WriteTiff (RGBA samples, LZW, libtiff's default strip
// size), each line coded as it comes, so the file is the one that writer makes of the whole page.
class RgbTiffPage final : public pdlhost::IRgbTiffPage {
public:
    RgbTiffPage(TIFF* tiff, std::string path, int width, int height)
        : m_tiff(tiff), m_path(std::move(path)), m_width(width), m_height(height), m_row(std::size_t(width) * 4, 255)
    {
    }
    ~RgbTiffPage() override
    {
        if (m_tiff) {
            TIFFClose(m_tiff);
            std::remove(m_path.c_str());
        }
    }

    bool addLines(const std::uint8_t* rgb, int lines) override
    {
        if (!m_tiff || !rgb || lines < 0 || lines > m_height - m_done)
            return m_ok = false;
        for (int l = 0; l < lines && m_ok; ++l, ++m_done) {
            const std::uint8_t* in = rgb + std::size_t(l) * std::size_t(m_width) * 3;
            std::uint8_t* out = m_row.data();
            for (int x = 0; x < m_width; ++x, in += 3, out += 4)
                out[0] = in[0], out[1] = in[1], out[2] = in[2];
            m_ok = TIFFWriteScanline(m_tiff, m_row.data(), std::uint32_t(m_done), 0) >= 0;
        }
        return m_ok;
    }

    bool finish() override
    {
        if (!m_tiff)
            return false;
        const bool ok = m_ok && m_done == m_height && TIFFWriteDirectory(m_tiff);
        TIFFClose(m_tiff);
        m_tiff = nullptr;
        if (!ok)
            std::remove(m_path.c_str());
        return ok;
    }

private:
    TIFF* m_tiff;
    std::string m_path;
    int m_width, m_height, m_done { 0 };
    bool m_ok { true };
    std::vector<std::uint8_t> m_row; // one line of RGBA, alpha opaque
};

class PageImages final : public pdlhost::IPageImages {
public:
    bool writeGreyPng(const std::string& path, const std::uint8_t* grey, int width, int height) override
    {
        if (!grey || width < 1 || height < 1)
            return false;
        // An 8-bit surface, which Cairo writes as an 8-bit grey PNG of its bytes: the preview's own
        // rows when their width is a whole stride, else a copy in Cairo's stride (a byte a pixel,
        // never the four of colour words).
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
        if (stride < width)
            return false;
        std::vector<std::uint8_t> padded;
        const std::uint8_t* rows = grey;
        if (stride != width) {
            padded.assign(std::size_t(stride) * std::size_t(height), 255);
            for (int y = 0; y < height; ++y)
                std::copy_n(grey + std::size_t(y) * std::size_t(width), width, padded.begin() + long(y) * stride);
            rows = padded.data();
        }
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            const_cast<unsigned char*>(rows), CAIRO_FORMAT_A8, width, height, stride);
        const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS
            && cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
        return ok;
    }

    bool writeRgbTiff(const std::string& path, const std::uint8_t* rgb, int width, int height) override
    {
        if (!rgb || width < 1 || height < 1)
            return false;
        plat::imaging::Image image;
        image.width = width;
        image.height = height;
        const std::size_t pixels = std::size_t(width) * std::size_t(height);
        image.rgba.assign(pixels * 4, 255);
        for (std::size_t i = 0; i < pixels; ++i)
            std::copy_n(rgb + i * 3, 3, image.rgba.begin() + long(i * 4));
        return plat::imaging::WriteTiff(path, image);
    }

    std::unique_ptr<pdlhost::IRgbTiffPage> openRgbTiff(const std::string& path, int width, int height) override
    {
        if (width < 1 || height < 1)
            return nullptr;
        TIFFSetErrorHandler(Silent);
        TIFFSetWarningHandler(Silent);
        TIFF* tiff = TIFFOpen(path.c_str(), "w");
        if (!tiff)
            return nullptr;
        const std::uint16_t extra[] = { EXTRASAMPLE_UNASSALPHA };
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(width));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(height));
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
        return std::make_unique<RgbTiffPage>(tiff, path, width, height);
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) pdlhost::IPageImages* qelpdlrender_page_images()
{
    static PageImages images;
    return &images;
}
