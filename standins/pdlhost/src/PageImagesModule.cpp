// The module qelpdlrender_images.so: the page writers that need Cairo and libtiff.
#include "PageImages.h"

#include "plat/Imaging.h"

#include <cairo.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

class PageImages final : public pdlhost::IPageImages {
public:
    bool writeGreyPng(const std::string& path, const std::uint8_t* grey, int width, int height) override
    {
        if (!grey || width < 1 || height < 1)
            return false;
        // Opaque ARGB words, as Cairo keeps them.
        const std::size_t pixels = std::size_t(width) * std::size_t(height);
        std::vector<std::uint32_t> argb(pixels);
        for (std::size_t i = 0; i < pixels; ++i)
            argb[i] = 0xFF000000u | std::uint32_t(grey[i]) * 0x010101u;
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(argb.data()), CAIRO_FORMAT_ARGB32, width, height, width * 4);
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
};

} // namespace

extern "C" __attribute__((visibility("default"))) pdlhost::IPageImages* qelpdlrender_page_images()
{
    static PageImages images;
    return &images;
}
