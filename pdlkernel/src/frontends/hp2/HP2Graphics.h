#pragma once
// The drawing seam of the HP-GL/2 handlers: everything they draw goes through this interface, in
// plotter units, so one set of handlers serves the kernel's graphics layer and a bounding-box layer.
#include <cstddef>
#include <cstdint>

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
