#pragma once
// Page images written through libraries only some pages need: grey PNG previews (libpng) and RGB
// TIFF pages (libtiff). They live in the module qelpdlrender_images.so beside the host's code,
// loaded on the first such page, so that a run writing PBM or group 4 TIFF pages never loads
// them.
#include <cstdint>
#include <memory>
#include <string>

namespace pdlhost {

// An RGB TIFF page written as its lines come: `height` lines in all, then finish(). A page
// dropped unfinished is removed.
class IRgbTiffPage {
public:
    virtual ~IRgbTiffPage() = default;
    // `lines` rows of R, G, B bytes per pixel, top-down, following those already written.
    virtual bool addLines(const std::uint8_t* rgb, int lines) = 0;
    // True when every line was written and the file is complete.
    virtual bool finish() = 0;
};

// An 8-bit grey PNG written as its rows come: `height` rows in all, then finish(). A page dropped
// unfinished is removed.
class IGreyPngPage {
public:
    virtual ~IGreyPngPage() = default;
    // `rows` rows of `width` bytes, top-down, following those already written.
    virtual bool addRows(const std::uint8_t* grey, int rows) = 0;
    // True when every row was written and the file is complete.
    virtual bool finish() = 0;
};

// What the module exports (qelpdlrender_page_images).
class IPageImages {
public:
    // An opaque 8-bit grey PNG of width x height pixels (white background), written row by row,
    // never held whole: each row filtered and compressed as it comes. Null when the file cannot
    // be made.
    virtual std::unique_ptr<IGreyPngPage> openGreyPng(const std::string& path, int width, int height) = 0;
    // R, G, B bytes per pixel (rows top-down) as one TIFF page of RGBA samples, LZW compressed.
    virtual bool writeRgbTiff(const std::string& path, const std::uint8_t* rgb, int width, int height) = 0;
    // The same page line by line, never held whole; the file's bytes are those of writeRgbTiff.
    // Null when the file cannot be made.
    virtual std::unique_ptr<IRgbTiffPage> openRgbTiff(const std::string& path, int width, int height) = 0;

protected:
    ~IPageImages() = default;
};

// The module's writers, loaded on the first call and kept for the process; null (after one line
// on standard error naming the module and the loader's reason) when the module cannot be loaded.
IPageImages* pageImages();

} // namespace pdlhost

extern "C" pdlhost::IPageImages* qelpdlrender_page_images();
