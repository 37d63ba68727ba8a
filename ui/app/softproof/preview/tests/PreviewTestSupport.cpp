/*
 * Each drawing call becomes a line of text with its numbers spelled out, so a test can compare a
 * picture as strings. The line starts with a keyword, which is what the prefix filter searches on,
 * and lines stay in call order in one shared list. Rectangles and colours go through two small
 * formatters, so their spelling is the same in every line. The rest makes TIFF files with libtiff
 * and registers the dialog windows during static initialization.
 */
#include "PreviewTestSupport.h"

#include "dialogwindows/DialogWindows.h"
#include "plat/Text.h"

#include <tiffio.h>

#include <cstdio>
#include <stdexcept>

namespace preview_test {

namespace {

std::string Hex(std::uint32_t v)
{
    // Eight hex digits and the terminating null take 9 of the 12 bytes. Zero padding keeps the
    // width fixed: 0xFF gives 000000FF.
    char text[12];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

} // namespace

std::string Box(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
        + std::to_string(r.bottom);
}

void RecordingImage::AddImageFromResource(int id, const RECT& rect, qelan::IDisplayProperties*)
{
    calls.push_back("icon " + std::to_string(id) + " " + Box(rect));
}

void RecordingImage::AddImageFromFile(const std::wstring&, const RECT& placement, const RECT& visible,
                                      qelan::IDisplayProperties* p)
{
    // Only the two file forms store their properties, so entries here match the "image" lines in
    // order, not the lines of the whole list. The path is left out of the line.
    properties.push_back(p);
    calls.push_back("image " + Box(placement) + " shows " + Box(visible));
}

void RecordingImage::AddImageFromFile(const std::wstring&, const RECT& placement, qelan::IDisplayProperties* p)
{
    properties.push_back(p);
    calls.push_back("image " + Box(placement));
}

void RecordingImage::AddRectangle(const RECT& rect, plat::Gdiplus::ARGB fill, plat::Gdiplus::ARGB border, int width)
{
    // Fill comes before border, then the width in decimal, as in "rect 14,0,100,50 FFFFFFFF
    // FF000000 1".
    calls.push_back("rect " + Box(rect) + " " + Hex(fill) + " " + Hex(border) + " " + std::to_string(width));
}

void RecordingImage::AddLine(int style, plat::POINT a, plat::POINT b)
{
    calls.push_back("line " + std::to_string(style) + " " + std::to_string(a.x) + "," + std::to_string(a.y) + " "
                    + std::to_string(b.x) + "," + std::to_string(b.y));
}

void RecordingImage::AddText(const std::wstring& text, const RECT& rect)
{
    calls.push_back("text " + Box(rect) + " " + plat::ToUtf8(text));
}

void RecordingImage::AddDimension(const std::wstring& text, const RECT& rect, int orientation)
{
    // The orientation joins the keyword without a space, so "dimension1 " selects one orientation
    // and "dimension" selects them all.
    calls.push_back("dimension" + std::to_string(orientation) + " " + Box(rect) + " " + plat::ToUtf8(text));
}

void RecordingImage::AddPolygon(const std::vector<plat::POINT>& points, plat::Gdiplus::ARGB fill)
{
    std::string line = "polygon " + Hex(fill);
    for (const plat::POINT& p : points)
        line += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    calls.push_back(line);
}

std::vector<std::string> RecordingImage::Starting(const std::string& prefix) const
{
    std::vector<std::string> out;
    // The match is plain text, so end a number with its separator: "rect 14," finds left edge 14,
    // while "rect 14" would also find 140. An empty prefix returns the whole list.
    for (const std::string& c : calls)
        if (c.rfind(prefix, 0) == 0)
            out.push_back(c);
    return out;
}

void WriteThumbnail(const std::string& path, int width, int height)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        throw std::runtime_error("cannot write " + path);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // The whole picture is one strip. The tags are set before the first scanline because libtiff
    // fixes the layout once writing starts.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(height));
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &row[static_cast<std::size_t>(x) * 3];
            // Integer division places the edges: an 8 by 16 picture has its right half from x 4,
            // its bottom half from y 8 and its bar in rows 0 and 1. Below 8 rows the bar has no
            // height.
            bool right = x >= width / 2, bottom = y >= height / 2;
            unsigned rgb = y < height / 8 ? 0x202020 : !right && !bottom ? 0xD04040 : right && !bottom ? 0x40A040
                : !right ? 0x4060D0 : 0xE0C040;
            // The colour is split high byte first, so 0xD04040 is stored as D0, 40, 40 in the RGB
            // order declared above.
            p[0] = static_cast<unsigned char>(rgb >> 16), p[1] = static_cast<unsigned char>(rgb >> 8),
            p[2] = static_cast<unsigned char>(rgb);
        }
        TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0);
    }
    TIFFClose(tif);
}

} // namespace preview_test

namespace {
// The window folders' windows, registered as the gateway registers them before its first dialog.
[[maybe_unused]] const bool kDialogWindows = (RegisterDialogWindows(), true);
} // namespace
