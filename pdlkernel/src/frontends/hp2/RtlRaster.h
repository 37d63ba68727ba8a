#pragma once
// RTL raster images of an HP-GL/2 page: the cursor and raster geometry escapes, the rows of a
// raster decoded in their transfer method, turned into ink through the RTL palette (one-bit ink
// for black-and-white rasters; on colour pages 8-bit C, M, Y amounts in contone, one-bit C, M, Y
// planes halftoned, and one-bit planes for red, green and blue bits; grey ink halftoned or in
// contone by the raster processor's kernels otherwise) and handed to the drawing seam in bands.
#include "frontends/hp2/HP2Target.h"
#include "frontends/hp2/RtlPattern.h"
#include "intake/RasterIntake.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class HP2Graphics;
class HP2Interpreter;
class RasterProcessor;
struct RasterBand;
struct ColourTable;

class RtlRaster final : private qz::intake::RowSink {
public:
    // Positions are kept in 1/7200 inch from the top-left corner of the page.
    static constexpr double kUnit = 7200.0;
    static constexpr int32_t kBandRows = 256;

    // `input` and `row`: the interpreter's buffers that method 44 hands its decompressor.
    RtlRaster(HP2Graphics& graphics, KernelRawBuffer* input, KernelRasterBuffer* row);
    ~RtlRaster();
    RtlRaster(const RtlRaster&) = delete;
    RtlRaster& operator=(const RtlRaster&) = delete;

    // Cursor, size and resolution escapes (*p#X/Y, &a#H/V, *r#S/T, *t#R, *b#L, *b#Y) and the
    // pattern number and control (*c#G, *c#Q); false when the command is not one of them.
    bool escape(const HP2Escape& command, int value, double exact);
    // Start of raster graphics (mode 0-3: 0 and 2 at the left edge, 1 and 3 at the cursor; 2 and
    // 3 scale the raster to the destination size when its width and height are given). `roomX`
    // and `roomY` are the page's extent in 1/7200 inch across and down, for a scaled raster
    // without a destination size.
    // `impliedWidth`: a raster without a source width takes the room left right of its first
    // column (the default of raster graphics outside RTL); methods 10 and 44 are then 0, and the
    // data of methods 6, 7 and 8 begin with their width (4 bytes, high byte first).
    uint32_t begin(int mode, const HP2Interpreter& colours, int method, double roomX = 0, double roomY = 0,
        bool impliedWidth = false);
    uint32_t setMethod(int method) { return m_active ? m_intake.setMethod(rasterMethod(method)) : 0; }
    // The width of a raster without one: the raster pixels from `x` to the right side `roomX`
    // (1/7200 inch), rounded up, at most 355,000; 0 when there is no room.
    static int32_t impliedWidthFor(double x, double roomX, int32_t resolution);
    bool impliedWidth() const { return m_implied; }
    uint32_t rowData(const uint8_t* data, size_t size, bool lastPlane);
    // A Y offset inside raster data (escape * b # Y): `rows` blank rows, or for a negative count
    // the band drawn so far and the rows that follow placed that many rows back (never above the
    // raster's first row). Nothing outside a raster or in a scaled one.
    uint32_t skipRows(int32_t rows);
    uint32_t end();
    void reset();
    // Entering and leaving RTL: the RTL draw mode, or back to draw mode 0.
    void enter() { applyRtlDrawMode(); }
    void leave();
    // Draw mode from the merge operation and the source transparency.
    static uint8_t drawMode(uint8_t merge, bool transparent);
    // The source transparency (escape * v N), kept and given back by the palette stack.
    bool transparent() const { return m_transparent; }
    void setTransparent(bool transparent)
    {
        m_transparent = transparent;
        applyRtlDrawMode();
    }
    // Rows of a band within the budget (bytes of one plane): at most the rows left (256 while the
    // height is not known), a multiple of 8 for one-bit rows; fewer than 8 rows become 8 when 8
    // fit, else the band is short (`shortBand`). 0 when not one row fits.
    static int32_t bandRows(int64_t budget, size_t rowBytes, bool oneBit, int32_t rowsLeft, bool& shortBand);

    bool active() const { return m_active; }
    RtlPatterns& patterns() { return m_patterns; }
    const RtlPatterns& patterns() const { return m_patterns; }
    void setCursor(double x, double y) { m_x = std::clamp(x, 0.0, 1e9), m_y = std::clamp(y, 0.0, 1e9); }
    // The cursor at the pen's spot, which may lie off the page: a raster there is clipped.
    void setCursorAnywhere(double x, double y) { m_x = std::clamp(x, -1e9, 1e9), m_y = std::clamp(y, -1e9, 1e9); }
    double cursorX() const { return m_x; }
    double cursorY() const { return m_y; }
    int32_t resolution() const { return m_resolution; }
    // Units per inch of the positions, also the raster resolution (after a reset).
    void setUnitsPerInch(int32_t units)
    {
        if (units > 0 && units <= 32767)
            m_unitsPerInch = m_resolution = units;
    }
    // The smaller device resolution, which escape * t 0 R takes.
    void setDeviceResolution(int32_t dpi) { m_deviceResolution = dpi > 0 ? dpi : 300; }
    int32_t sourceWidth() const { return m_width; }
    int32_t sourceHeight() const { return m_height; }
    int lineDirection() const { return m_direction; }
    bool scaling() const { return m_scaling; }
    // Size of a raster pixel of the raster in force, in 1/7200 inch across and down.
    double columnUnits() const { return m_columnUnits; }
    double rowUnits() const { return m_rowUnits; }
    // The band pixel type of the raster in force (RtlBand::pixelType).
    int32_t pixelType() const { return m_pixelType; }

private:
    // How decoded rows become band rows: one-bit ink from the two entries of a black-and-white
    // palette, C, M, Y amounts of each pixel, grey ink through the raster processor's kernels
    // (halftoned into one bit, or 8-bit), or one-bit ink by luminance (no raster processor).
    // Simple-colour planes and red, green, blue bits on colour pages go on as one-bit C, M, Y
    // (and K) planes, as do indexes halftoned there (by plane or packed; K empty).
    enum class Convert : uint8_t {
        Bilevel,
        ColourAmounts,
        Grey,
        Luminance,
        CopyPlanes,
        InvertPlanes,
        FoldBlack,
        ReorderPlanes,
        IndexedCmy,
        PackedCmy,
    };
    uint32_t row(const uint8_t* const* planes, int planeCount) override;
    // Grey ink of one decoded row into the band row `out` through the kernels.
    void greyRow(const uint8_t* const* planes, int planeCount, int bits, uint8_t* out);
    // Packed indexes of `row` as the kernels read them: `src` over one byte an index for 3, 5, 6
    // and 7 bits; answers the index size to hand the kernel.
    uint8_t kernelIndexes(const uint8_t* row, int bits, RasterBand& src);
    // One-bit colour planes of one decoded row into the band row `out`.
    void planesRow(const uint8_t* const* planes, int planeCount, uint8_t* out);
    // A negative Y offset inside a raster: the band drawn so far, and the rows that follow placed
    // that many rows back.
    uint32_t stepBack(int32_t rows);
    uint32_t flush();
    int rasterMethod(int method) const { return m_implied && (method == 10 || method == 44) ? 0 : method; }
    // Bytes a row takes out and the band buffer for the raster's width.
    void layOut();
    // A fax block's leading width, when it differs: the rows so far are flushed and the rest
    // are an image of their own below them.
    uint32_t changeWidth(int32_t width);
    void inkTable(const HP2Interpreter& colours);
    // The draw mode of the merge operation and the source transparency, with the operation byte, to
    // the graphics layer.
    void applyRtlDrawMode();
    // A palette of white and black only (index bits or index size as given).
    bool blackAndWhite(int planes, int bits) const;

    HP2Graphics& m_graphics;
    qz::intake::RasterIntake m_intake;
    RtlPatterns m_patterns { m_graphics };
    bool m_active { false };
    double m_x { 0 }, m_y { 0 };
    int32_t m_unitsPerInch { 300 };
    int32_t m_resolution { 300 };
    int32_t m_deviceResolution { 300 };
    int32_t m_width { 0 };
    int32_t m_height { 0 };
    // Destination size in decipoints (0: not given) and the scaling of the raster in force.
    double m_destWidth { 0 }, m_destHeight { 0 };
    bool m_scaling { false };
    double m_columnUnits { kUnit / 300 }, m_rowUnits { kUnit / 300 };
    int m_direction { 1 }; // -1: rows go up the page from the cursor
    uint8_t m_merge { 252 };
    bool m_transparent { true };
    // The raster being received.
    double m_originX { 0 }, m_originY { 0 };
    int32_t m_rowsDone { 0 };
    // Implied width: the job's width setting (0) given back at the end; rows of the raster
    // drawn before a width change; the planes and bits the intake was started with.
    bool m_implied { false };
    int32_t m_rowsBefore { 0 };
    int m_planes { 1 }, m_bits { 1 };
    int32_t m_bandFirst { 0 };
    int32_t m_bandRowsHeld { 0 };
    int32_t m_bandRowsMax { 0 };
    bool m_firstBand { true };
    bool m_direct { false }; // colours by primaries instead of palette indexes
    Convert m_convert { Convert::Bilevel };
    int32_t m_pixelType { 2 };
    int m_outPlanes { 1 };
    bool m_imageOption { false };
    int32_t m_fallbackHeight { 0 }; // the placed height of a raster without one: the plot size's length
    bool m_plotRendering { false }; // the host's colour plot rendering (request 178)
    RasterProcessor* m_processor { nullptr };
    std::unique_ptr<ColourTable> m_table; // RGB and grey ink of each index for the kernels
    std::vector<uint8_t> m_scratch;
    std::vector<uint8_t> m_indexes; // unpacked indexes of one row
    size_t m_outBytes { 0 };
    uint8_t m_ink[256] {};
    // A bilevel raster's palette: 0x80 rows complemented, 0x40 copied (Palette::planeInversion of
    // index bit 0); anything else is drawn index by index from m_ink.
    int m_inversion { 0 };
    // Colour rasters: the C, M, Y ink amounts of each index (direct colours: of each pixel).
    bool m_colour { false };
    uint8_t m_cmy[256][3] {};
    std::vector<uint8_t> m_band;
};
