/*
 * Shared helpers for the PDF tests: writeDocument turns an ImageShape and a Raster into a one-page
 * file, and the readers load a file, or an image in PGM or PPM form, back for comparison. The
 * image fills the page exactly, since the page size is worked out from the pixels and the
 * resolution. Everything is inline because several test files include this header.
 */
#pragma once
// Writing PDF documents through the generator and reading them back with outside tools.
#include "TiffTestFiles.h"
#include "generator/QZ_Image.h"
#include "generator/QZ_PDLGenerator.h"
#include "generator/QZ_Page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace pdftest {

// strip is the number of rows handed over in one addImage call. Width and height are in pixels; at
// the default resolution of 72 one pixel covers one PDF point.
struct ImageShape {
    int colorMode { 1 };
    uint8_t depth { 8 };
    int interleaving { 0 };
    int compression { 0 };
    bool predictor { false };
    uint32_t width { 64 };
    uint32_t height { 48 };
    uint32_t strip { 16 };
    double resolution { 72 };
};

// Planes of one image: interleaved data in plane 0, or one plane per colour.
struct Raster {
    std::vector<std::vector<uint8_t>> planes;
    uint32_t stride { 0 }; // bytes per row of each plane
};

inline void set(QZ_Serializable& target, const QZ_Attribute& a)
{
    // setAttribute is given a named copy because the parameter is const. A failed assertion leaves
    // only this function: the test is marked as failed, but the caller goes on.
    QZ_Attribute copy = a;
    ASSERT_EQ(target.setAttribute(copy), 0u) << a.name();
}

// Writes one page with one image; settings adds document attributes. Returns beginDocument's,
// addImage's and endDocument's first failure.
inline uint32_t writeDocument(const std::string& path, const ImageShape& shape, const Raster& raster,
    const std::function<void(QZ_PDLGenerator&)>& settings = {}, const std::function<void(QZ_Image&)>& imageSetup = {})
{
    std::ofstream out(path, std::ios::binary);
    QZ_PDLGenerator g;
    QZ_Page page(&g);
    QZ_Image image;
    set(g, QZ_Attribute("Language", int32_t(1)));
    // Runs before beginDocument, so attributes such as passwords are in place when the document
    // starts.
    if (settings)
        settings(g);
    set(page, QZ_Attribute("PageWidth", shape.width / shape.resolution));
    set(page, QZ_Attribute("PageHeight", shape.height / shape.resolution));
    set(image, QZ_Attribute("ColorMode", int32_t(shape.colorMode)));
    set(image, QZ_Attribute("Width", shape.width));
    set(image, QZ_Attribute("Length", shape.height));
    set(image, QZ_Attribute("Depth", shape.depth));
    set(image, QZ_Attribute("Interleaving", int32_t(shape.interleaving)));
    set(image, QZ_Attribute("Compression", int32_t(shape.compression)));
    set(image, QZ_Attribute("LZWPredictor", shape.predictor ? QZ_TRUE : QZ_FALSE));
    set(image, QZ_Attribute("XResolution", shape.resolution));
    set(image, QZ_Attribute("YResolution", shape.resolution));
    set(image, QZ_Attribute("YOrigin", shape.height / shape.resolution));
    // Runs after the attributes taken from shape, so it can replace any of them.
    if (imageSetup)
        imageSetup(image);
    if (const uint32_t r = g.beginDocument(&out))
        return r;
    if (const uint32_t r = page.beginPage())
        return r;
    for (uint32_t row = 0; row < shape.height; row += shape.strip) {
        // The last strip takes what is left: 30 rows in strips of 7 give 7, 7, 7, 7 and 2.
        const uint32_t n = std::min(shape.strip, shape.height - row);
        // Planes the raster does not have stay null. There is room for four, so a raster must not
        // hold more.
        uint8_t* p[4] {};
        for (size_t k = 0; k < raster.planes.size(); ++k)
            p[k] = const_cast<uint8_t*>(raster.planes[k].data()) + size_t(row) * raster.stride;
        image.setLines(n, n * raster.stride, p[0], p[1], p[2], p[3]);
        if (const uint32_t r = page.addImage(image))
            return r;
    }
    if (const uint32_t r = page.endPage())
        return r;
    return g.endDocument();
}

struct Pnm {
    uint32_t width { 0 }, height { 0 }, channels { 1 };
    std::vector<uint8_t> data;
};

// Reads a binary PGM (P5) or PPM (P6) file.
inline Pnm readPnm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    Pnm p;
    in >> magic >> p.width >> p.height >> maxValue;
    // Takes the single whitespace byte after the header. Reading on with >> would also swallow
    // pixel bytes that look like spaces.
    in.get();
    p.channels = magic == "P6" ? 3 : 1;
    // One byte per sample, which suits files whose largest value is at most 255. A file that
    // cannot be opened leaves both sizes 0 and the data empty.
    p.data.resize(size_t(p.width) * p.height * p.channels);
    in.read(reinterpret_cast<char*>(p.data.data()), static_cast<std::streamsize>(p.data.size()));
    return p;
}

inline std::string readText(const std::string& path)
{
    // Binary mode keeps offsets in the text equal to offsets in the file, which callers use for
    // seeking.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace pdftest
