// The module qelpdlrender_images.so: the page writers that need libpng and libtiff.
#include "PageImages.h"

#include "plat/Imaging.h"

#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <csetjmp>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace {

void Silent(const char*, const char*, va_list) { }

// libpng's complaints end the call that made them (below, by its jump buffer), without a word.
void PngFailed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarned(png_structp, png_const_charp) { }

// The calls of libpng, each under its error return. No object with a destructor lives in these
// frames, and none is changed between setjmp and the jump back.
bool StartPng(png_structp png, png_infop info, std::FILE* file, int width, int height)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color_16 white {};
    white.red = white.green = white.blue = white.gray = 255;
    png_set_bKGD(png, info, &white);
    png_write_info(png, info);
    return true;
}

[[gnu::noinline]] void WriteEachRow(png_structp png, const std::uint8_t* grey, int rows, std::size_t width)
{
    for (int r = 0; r < rows; ++r)
        png_write_row(png, grey + std::size_t(r) * width);
}

bool WriteRows(png_structp png, const std::uint8_t* grey, int rows, std::size_t width)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    WriteEachRow(png, grey, rows, width);
    return true;
}

bool EndPng(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_end(png, info);
    return true;
}

// An 8-bit grey PNG, opaque, on a white background (bKGD), libpng's default compression and
// filters; each row filtered and compressed as it comes, so only a few rows and the compressor's
// window are held.
class GreyPngPage final : public pdlhost::IGreyPngPage {
public:
    GreyPngPage(std::FILE* file, std::string path, int width, int height)
        : m_file(file), m_path(std::move(path)), m_width(width), m_height(height)
    {
        m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFailed, PngWarned);
        m_info = m_png ? png_create_info_struct(m_png) : nullptr;
        m_ok = m_info && StartPng(m_png, m_info, m_file, m_width, m_height);
    }
    ~GreyPngPage() override
    {
        if (m_file)
            close(false);
    }

    bool addRows(const std::uint8_t* grey, int rows) override
    {
        if (!m_file || !grey || rows < 0 || rows > m_height - m_done)
            return m_ok = false;
        m_ok = m_ok && WriteRows(m_png, grey, rows, std::size_t(m_width));
        if (m_ok)
            m_done += rows;
        return m_ok;
    }

    bool finish() override
    {
        if (!m_file)
            return false;
        return close(m_ok && m_done == m_height && EndPng(m_png, m_info));
    }

    bool started() const { return m_ok; }

private:
    // Closes the file, kept when `complete` and it closes cleanly, else removed.
    bool close(bool complete)
    {
        png_destroy_write_struct(&m_png, &m_info);
        const bool closed = std::fclose(m_file) == 0;
        m_file = nullptr;
        const bool ok = complete && closed;
        if (!ok)
            std::remove(m_path.c_str());
        m_ok = false;
        return ok;
    }

    std::FILE* m_file;
    std::string m_path;
    int m_width, m_height, m_done { 0 };
    png_structp m_png { nullptr };
    png_infop m_info { nullptr };
    bool m_ok { false };
};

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
    std::unique_ptr<pdlhost::IGreyPngPage> openGreyPng(const std::string& path, int width, int height) override
    {
        // (A size libpng does not write, above a million pixels either way, fails its header.)
        if (width < 1 || height < 1)
            return nullptr;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            return nullptr;
        auto page = std::make_unique<GreyPngPage>(file, path, width, height);
        if (!page->started())
            return nullptr;
        return page;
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
