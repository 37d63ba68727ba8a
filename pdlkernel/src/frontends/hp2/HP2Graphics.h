#pragma once
// The drawing seam of the HP-GL/2 handlers: everything they draw goes through this interface, in
// plotter units, so one set of handlers serves the kernel's graphics layer and a bounding-box layer.
#include <cstddef>
#include <cstdint>

// One band of a one-bit RTL raster (bit 1 = ink, most significant bit leftmost). The image's
// top-left corner is in 1/7200 inch from the page's top-left corner; its pixels are
// 1/resolution inch. placedHeight is the raster's announced height (0: not announced).
struct RtlBand {
    double x { 0 };
    double y { 0 };
    int32_t resolution { 300 };
    int32_t sourceWidth { 0 };
    int32_t placedHeight { 0 };
    int32_t firstRow { 0 };
    int32_t rows { 0 };
    int32_t bytesPerRow { 0 };
    const uint8_t* bits { nullptr };
    bool first { false };
};

class HP2Graphics {
public:
    virtual void moveTo(float x, float y) = 0;
    virtual void lineTo(float x, float y) = 0;
    virtual void circle(float cx, float cy, float radius) = 0;
    // An arc drawn from the current point about the centre (degrees, counter-clockwise when
    // positive), ending at the end point given.
    virtual void arc(float cx, float cy, float sweep, float chord, float endX, float endY) = 0;
    // Polygon mode: 0 start at the current point, 1 close the subpolygon, 2 end.
    virtual void polygonMode(int mode) = 0;
    virtual void edgePolygon() = 0;
    virtual void fillPolygon(int rule) = 0;
    // A cubic curve from the current point.
    virtual void curve(float x1, float y1, float x2, float y2, float x3, float y3) = 0;
    virtual void rectangle(float x0, float y0, float x1, float y1, bool filled) = 0;
    virtual void selectPen(int pen) = 0;
    virtual void penWidth(int pen, float width) = 0;
    virtual void penColour(int pen, uint8_t red, uint8_t green, uint8_t blue) = 0;
    // Type 0 draws solid lines; the pattern length in millimetres.
    virtual void lineType(int type, float length) = 0;
    virtual void pageAdvance() = 0;
    // RTL raster: rows as received (compression method given), between begin and end.
    virtual void rasterBegin() = 0;
    virtual void rasterRow(int method, const uint8_t* data, size_t size) = 0;
    virtual void rasterEnd() = 0;
    // Decoded raster bands; the first band of a raster has first set.
    virtual uint32_t rasterBand(const RtlBand&) { return 0; }
    // Display-list options of a pattern download: 168 (pattern kind, format), 151 (1: a 24-bit
    // pattern without grey pixels).
    virtual void rtlPatternOption(int, intptr_t, intptr_t) { }
    // The draw mode of RTL (and HP-GL/2's again when RTL is left) with the merge operation.
    virtual void rtlDrawMode(uint8_t, uint8_t) { }

protected:
    ~HP2Graphics() = default;
};

// The label seam: the font layer draws label text at the pen position (one-byte or two-byte codes).
class HP2LabelDrawer {
public:
    virtual uint32_t drawLabel(const char* text, size_t size, bool twoByte, float x, float y) = 0;

protected:
    ~HP2LabelDrawer() = default;
};
