#pragma once
// The drawing seam of the HP kernel and its languages' handlers: everything they draw goes through
// this interface, in plotter units, so one set of handlers serves the kernel's graphics layer and
// a bounding-box layer.
#include <cstddef>
#include <cstdint>

class RasterProcessor;

// The stroke font of the active character set: the cell matrix maps glyph units to plotter units
// (a, b, c, d: x' = a x + b y, y' = c x + d y); the stroke width in millimetres.
struct HPFontRecord {
    float matrix[4] { 3.5875707f, 0, 0, 5.1571326f };
    int32_t typeface { 48 };
    int32_t symbolSet { 0 };
    float strokeWidth { 0.35f };
    int32_t twoByteSet { 0 };
};

// The placement of label characters: glyph units along and across the label to plotter units.
struct HPLabelLayout {
    float matrix[4] { 3.5875707f, 0, 0, 5.1571326f };
    int32_t proportional { 0 };
    int32_t transparentData { 0 };
    int32_t lineFeedSign { -1 };
    float extraSpace[2] { 1, 1 };
};

// One band of an RTL raster (one-bit planes: bit 1 = ink, most significant bit leftmost). The image's
// top-left corner is in 1/7200 inch from the page's top-left corner; its pixels are
// 1/resolution inch. placedHeight is the raster's announced height (0: not announced).
struct RtlBand {
    double x { 0 };
    double y { 0 };
    int32_t resolution { 300 };
    // Size of a raster pixel in 1/7200 inch across the page (columns) and down it (rows); 0 takes
    // the raster resolution.
    double columnUnits { 0 };
    double rowUnits { 0 };
    int32_t sourceWidth { 0 };
    int32_t placedHeight { 0 };
    int32_t firstRow { 0 };
    int32_t rows { 0 };
    int32_t bytesPerRow { 0 };
    const uint8_t* bits { nullptr };
    bool first { false };
    // The raster band pixel type: 0 8-bit C, M, Y ink amounts, 1 8-bit grey ink, 2 one-bit ink,
    // 3 one-bit C, M, Y planes, 4 one-bit C, M, Y, K planes; the planes one after another
    // (bytesPerRow x rows each).
    int32_t pixelType { 2 };
};

// A character printed by RTL text printing (escape * c D): the byte, the font numbers of
// escape * c D and escape ( X, and the RTL cursor in 1/7200 inch from the page's top-left corner.
struct RtlCharacter {
    uint8_t code { 0 };
    int32_t fontId { 0 };
    int32_t selectedFont { 0 };
    double x { 0 };
    double y { 0 };
    // The glyph of a downloaded font, when the font has one for the code: `rows` rows of
    // `rowBytes` bytes, most significant bit leftmost, set bits inked, `width` dots wide; its
    // top-left dot at (left, top) and each dot `dotX` by `dotY`, all in the cursor's units
    // (columns across, rows down the page).
    const uint8_t* bits { nullptr };
    int32_t rowBytes { 0 }, width { 0 }, rows { 0 };
    double left { 0 }, top { 0 }, dotX { 0 }, dotY { 0 };
};

// The colour a fill or a screened pen paints with: kind 0 the RGB colour, 2 a one-bit pattern
// (rows of (width + 7) / 8 bytes, most significant bit leftmost, set bits inked) repeated from the
// anchor point.
struct HPFillColour {
    int32_t kind { 0 };
    uint8_t rgb[3] {};
    int32_t width { 0 }, height { 0 };
    const uint8_t* rows { nullptr };
    // A pattern with colours besides black and white: R, G, B of each pixel (rows of width
    // pixels), white pixels transparent; null otherwise.
    const uint8_t* colours { nullptr };
};

class HP2Graphics {
public:
    // Plotter units to device pixels: a, b, c, d, tx, ty; device x runs along the paper from its
    // leading edge, device y across it.
    virtual void setPlotterMatrix(const float (&m)[6]) = 0;
    // Millimetres per device pixel and the host's zoom: pen widths in millimetres scale by them.
    virtual void setPixelSize(float, float, float, float) { }
    // Host settings the layer keeps: its pen tables read again, how pen widths follow the zoom,
    // the kanji font standard and the vector-language flag.
    virtual uint32_t refreshPenTables() { return 0; }
    // The raster processor set up again from the host's halftone and pixel translation.
    virtual uint32_t setupRasterProcessor() { return 0; }
    virtual uint32_t setWidthScaleMode(int32_t) { return 0; }
    virtual void setKanjiFontStandard(int32_t) { }
    virtual void setVectorLanguageFlag(int32_t) { }
    virtual void moveTo(float x, float y) = 0;
    virtual void lineTo(float x, float y) = 0;
    // A circle about the centre, drawn in chords of `chord` degrees.
    virtual void circle(float cx, float cy, float radius, float chord) = 0;
    // An arc drawn from the current point about the centre (degrees, counter-clockwise when
    // positive), ending at the end point given.
    virtual void arc(float cx, float cy, float sweep, float chord, float endX, float endY) = 0;
    // An arc from the current point through a middle point to an end point.
    virtual void arcThrough(float mx, float my, float ex, float ey, float chord) = 0;
    // A wedge about the current point (degrees), outlined or filled.
    virtual void wedge(float radius, float start, float sweep, float chord, bool filled) = 0;
    // What the chord values of circles, arcs and wedges are: 1 angles in degrees, 0 the largest
    // distance of a chord from the curve, in plotter units.
    virtual void chordMode(int) { }
    // PU without coordinates: in polygon mode a move vertex at the current point ends the pen's
    // stroke there, so the open subpolygon's closing side is not drawn when it is edged.
    virtual void polygonPenUp() { }
    // Polygon mode: 0 start at the current point, 1 close the subpolygon, 2 end.
    virtual void polygonMode(int mode) = 0;
    virtual void edgePolygon() = 0;
    // The polygon buffer filled under a fill rule (0 even-odd, 1 nonzero winding), which stays
    // the rule of later fills.
    virtual void fillPolygon(int rule) = 0;
    // The fill rule of the following fills and the pixel placement (0 pixels centred on the grid's
    // intersections, 1 on its squares), as IN and PP give them.
    virtual void fillRule(int) { }
    virtual void pixelPlacement(int) { }
    // A cubic curve from the current point.
    virtual void curve(float x1, float y1, float x2, float y2, float x3, float y3) = 0;
    virtual void rectangle(float x0, float y0, float x1, float y1, bool filled) = 0;
    // The fill of polygons, rectangles and wedges: 1 and 2 solid, 3 parallel lines, 4 crossed
    // lines (spacing in plotter units, angle in degrees), 10 shading, 11 and 21 patterns.
    virtual void fillType(int type, float spacing, float angle) = 0;
    // The gaps of the user-defined fills (types 5 and 6: lines at the spacing, cut by the gaps).
    virtual void userFill(const float*, int) { }
    virtual void selectPen(int pen) = 0;
    virtual void penWidth(int pen, float width) = 0;
    virtual void penColour(int pen, uint8_t red, uint8_t green, uint8_t blue) = 0;
    // Type 0 draws solid lines; the pattern length in millimetres; the dashes and gaps in per
    // cent of it (dash first); negative types fit the pattern to each line.
    virtual void lineType(int type, float length, const float* elements, int count) = 0;
    virtual void pageAdvance() = 0;
    // The soft-clip window in plotter units, or none.
    virtual void clipWindow(bool on, float x0, float y0, float x1, float y1) = 0;
    // Line ends and joins of wide pens (the line-attribute codes) and the miter limit.
    virtual void lineAttributes(int end, int join, float miterLimit) = 0;
    // How ink combines: the draw mode and the raster operation byte.
    virtual void drawMode(int mode, int operation) = 0;
    // Labels in the stroke fonts: drawn from the pen position, which they move.
    virtual void setFont(const HPFontRecord& font) = 0;
    virtual void setLabelLayout(const HPLabelLayout& layout) = 0;
    virtual uint32_t drawLabel(const char* text, size_t size) = 0;
    // A printable character without a glyph (advance 0): the substitute glyph with 1, nothing with 0.
    virtual void setUndefinedCharMode(int32_t asSpace) = 0;
    virtual void resetLabelMetrics() = 0;
    virtual void measureLabel(const char* text, size_t size) = 0;
    // The widest line measured since the reset, in glyph units.
    virtual float maxLineWidth() = 0;
    // The character count of that widest line.
    virtual int32_t charCountAtMax() = 0;
    // A downloaded character (its glyph record: length, cell width, two-byte steps), or none.
    virtual void defineCharacter(uint8_t code, const uint8_t* record) = 0;
    // The symbol-mode character centred on the pen position (one byte, or a pair).
    virtual uint32_t drawSymbol(uint8_t first, uint8_t second) = 0;
    // The start of the label's lines: the pen position now, or moved by a vector (plotter units).
    virtual void saveLabelStart() = 0;
    virtual void moveLabelStart(float dx, float dy) = 0;
    virtual void moveRelative(float dx, float dy) = 0;
    // The pen position in plotter units.
    virtual void currentPoint(float& x, float& y) = 0;
    // The RTL cursor (column, row in RtlRaster units) on the device spot of a plotter point, where
    // a raster placed at it starts, and the plotter point at a cursor; false without a device.
    virtual bool rtlCursorAt(float, float, double&, double&) { return false; }
    virtual bool plotterAtRtlCursor(double, double, float&, float&) { return false; }
    // Decoded raster bands; the first band of a raster has first set.
    virtual uint32_t rasterBand(const RtlBand&) { return 0; }
    // Bytes one band plane of an RTL raster may take (the host's image band budget).
    virtual int32_t rtlBandBudget() { return 32000; }
    // Display-list options of RTL rasters and pattern downloads: 168 (pattern kind, format), 151
    // (1: colour data: a raster's palette holds colour, a 24-bit pattern has no grey pixels), 150
    // (1: bilevel or simple-colour planes), 125 (1: the raster-image option), 160 (0: a band of
    // fewer than 8 rows).
    virtual void rtlPatternOption(int, intptr_t, intptr_t) { }
    // A character of RTL text printing: its glyph's dots, where it has one, drawn as solid fills
    // in the pen's colour at the places the cursor's units give, as a raster at that cursor lies.
    virtual uint32_t rtlCharacter(const RtlCharacter&) { return 0; }
    // The raster processor whose kernels and threshold matrices convert RTL rows; none: rows
    // are taken as ink by their luminance.
    virtual RasterProcessor* rasterProcessor() { return nullptr; }
    // The draw mode of RTL (and HP-GL/2's again when RTL is left) with the merge operation.
    virtual void rtlDrawMode(uint8_t, uint8_t) { }
    // The colour of fill types 10, 11, 21 and 22.
    virtual void fillColour(const HPFillColour&) { }
    // What the pen draws with under screened vectors; null: the pen's own colour.
    virtual void screenColour(const HPFillColour*) { }
    // The pattern anchor in plotter units.
    virtual void anchor(float, float) { }
    // Whether the device turns fill patterns, as the host's setting gives it (display-list
    // operation 143).
    virtual uint32_t patternRotationSupported(int32_t) { return 0; }
    // The width in millimetres the host's pen table gives pen `pen` while the layer draws its
    // pens from that table; false (and `width` unchanged) otherwise.
    virtual bool tablePenWidth(int /*pen*/, float& /*width*/) { return false; }
    // The media in device pixels: when the host's settings or the media are read, when a plot
    // size places the plot, and after a frame advance grew the page.
    virtual void pageRect(const float (&)[4]) { }
    // The page in device pixels (across: device y, along: device x) once the plot size made it.
    virtual void plotPage(float, float) { }
    // The rectangle the plot size gives in device pixels (x0, y0, x1, y1), or none (null).
    virtual void plotSizeRect(const float*) { }

protected:
    ~HP2Graphics() = default;
};
