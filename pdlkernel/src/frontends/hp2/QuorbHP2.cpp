#include "frontends/hp2/QuorbHP2.h"

#include "frontends/fonts/GlyphRuns.h"
#include "frontends/fonts/LabelRenderer.h"
#include "frontends/fonts/VurnLabelSink.h"
#include "frontends/hp2/HP2Decoder.h"
#include "frontends/hp2/HP2HostCodes.h"
#include "frontends/hp2/HP2Interpreter.h"
#include "frontends/hp2/HPAutomateBase.h"
#include "frontends/hp2/HPLabelRecords.h"
#include "frontends/hp2/HPLineType.h"
#include "frontends/hp2/HPVurnGraphics.h"
#include "frontends/hp2/RtlRaster.h"
#include "graphics/LineTypeState.h"
#include "graphics/Vurn.h"
#include "kernel/KernelMessages.h"
#include "kernel/QzBlockInputStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// The kernel's device x runs along the page from its leading edge (the display list's rows), its y
// across the page (the list's columns), as a roll plotter draws: the plot's x along the paper.
class VurnGraphics final : public HPVurnGraphics {
public:
    VurnGraphics(Vurn& vurn, PtrOf<IMemoryManager> memory)
        : m_vurn(vurn)
        , m_memory(memory)
        , m_pens(256)
        , m_sink(vurn)
    {
    }

    void setDevice(float resolutionX, float resolutionY, float) override
    {
        m_pixelMm = 25.4f / resolutionX;
        m_resolution[0] = resolutionX, m_resolution[1] = resolutionY;
        for (PenState& p : m_pens)
            p.width = 0.35f;
        m_vurn.setPen(&m_pens[0], 0);
    }
    void plotPage(float across, float along) override
    {
        if (!(across > 0 && along > 0))
            return;
        m_plotPage[0] = static_cast<int32_t>(std::ceil(along)), m_plotPage[1] = static_cast<int32_t>(std::ceil(across));
    }
    // The page the plot size made, in whole pixels as message 159 gave it (length, width); 0, 0
    // when none did.
    const int32_t (&plotPageSize() const)[2] { return m_plotPage; }
    void setPixelSize(float x, float y, float zoomX, float zoomY) override
    {
        // Pen widths go to the display list as (rows, columns): the device's x are its rows.
        m_status |= m_vurn.setScalingPoint1({ x, y }) | m_vurn.setScalingPoint2({ zoomX, zoomY });
    }
    uint32_t refreshPenTables() override { return m_vurn.refreshPenTables(); }
    uint32_t setupRasterProcessor() override { return m_vurn.setupRasterProcessor(); }
    uint32_t setWidthScaleMode(int32_t mode) override { return m_vurn.setWidthScaleMode(mode); }
    void setKanjiFontStandard(int32_t v) override { m_vurn.setKanjiFontStandard(v); }
    void setVectorLanguageFlag(int32_t v) override { m_vurn.setVectorLanguageFlag(v); }
    void setPlotterMatrix(const float (&m)[6]) override
    {
        AffinMatrix a;
        // Display-list points are (row, column): the device's x is the row, its y the column.
        a.set(m[0], m[1], m[4], m[2], m[3], m[5]);
        m_status |= m_vurn.setDeviceMatrix(a) | m_vurn.setPhysicalMatrix(a);
    }
    uint32_t take() override
    {
        const uint32_t s = m_status;
        m_status = 0;
        return s;
    }
    bool drawn() const { return m_drawn; }
    void clearDrawn() { m_drawn = false; }

    void moveTo(float x, float y) override { m_status |= m_vurn.moveTo({ x, y }); }
    void polygonPenUp() override { m_status |= m_vurn.polygonPenUp(); }
    void lineTo(float x, float y) override
    {
        m_drawn = true;
        m_status |= m_vurn.lineTo({ x, y });
    }
    void circle(float cx, float cy, float radius, float chord) override
    {
        m_drawn = true;
        m_status |= m_vurn.moveTo({ cx, cy }) | m_vurn.circle(radius, chord) | m_vurn.runDeferred();
    }
    void arc(float cx, float cy, float sweep, float chord, float endX, float endY) override
    {
        m_drawn = true;
        m_vurn.lowerPen();
        m_status |= m_vurn.arc({ cx, cy }, sweep, chord) | m_vurn.runDeferred() | endArc({ endX, endY });
    }
    void arcThrough(float mx, float my, float ex, float ey, float chord) override
    {
        m_drawn = true;
        m_vurn.lowerPen();
        m_status |= m_vurn.arcThreePoint({ mx, my }, { ex, ey }, chord) | m_vurn.runDeferred() | endArc({ ex, ey });
    }
    // The pen rests on the arc's end as the interpreter computed it. In polygon mode the arc's
    // chords are sides of the open subpolygon, which goes on from there: a move would start
    // another one, and fills and edges would close the arc by its chord.
    uint32_t endArc(const FloatPoint& end) { return m_vurn.polygonMode() ? m_vurn.lineTo(end) : m_vurn.moveTo(end); }
    void wedge(float radius, float start, float sweep, float chord, bool filled) override
    {
        m_drawn = true;
        const FloatPoint centre = m_vurn.userPoint();
        const Unscreened fill(*this, filled);
        m_status |= (filled ? m_vurn.fillWedge(radius, start, sweep, chord) : m_vurn.edgeWedge(radius, start, sweep, chord))
            | m_vurn.runDeferred() | m_vurn.moveTo(centre);
    }
    void polygonMode(int mode) override
    {
        if (mode == 0)
            m_status |= m_vurn.enterPolygonMode();
        else if (mode == 1)
            m_status |= m_vurn.closeSubpolygon();
        else
            m_status |= m_vurn.exitPolygonMode();
    }
    void edgePolygon() override
    {
        m_drawn = true;
        m_status |= m_vurn.edgePolygon() | m_vurn.runDeferred();
    }
    void fillPolygon(int rule) override
    {
        m_drawn = true;
        fillRule(rule);
        const Unscreened fill(*this, true);
        m_status |= m_vurn.fillPolygon() | m_vurn.runDeferred();
    }
    void fillRule(int rule) override { m_status |= m_vurn.setDlOption121(static_cast<uint8_t>(rule)); }
    void pixelPlacement(int mode) override { m_status |= m_vurn.setDlOption148(static_cast<uint8_t>(mode)); }
    void chordMode(int mode) override { m_status |= m_vurn.setChordToleranceMode(mode); }
    void curve(float x1, float y1, float x2, float y2, float x3, float y3) override
    {
        m_drawn = true;
        m_status |= m_vurn.curve({ x1, y1 }, { x2, y2 }, { x3, y3 });
    }
    void rectangle(float x0, float y0, float x1, float y1, bool filled) override
    {
        m_drawn = true;
        m_status |= m_vurn.moveTo({ x0, y0 });
        const Unscreened fill(*this, filled);
        m_status |= filled ? m_vurn.fillRectangle({ x1, y1 }) : m_vurn.edgeRectangle({ x1, y1 });
        m_status |= m_vurn.runDeferred() | m_vurn.moveTo({ x0, y0 });
    }
    void userFill(const float* gaps, int count) override
    {
        m_userGapCount = static_cast<uint8_t>(std::clamp(count, 0, 20));
        std::copy_n(gaps, m_userGapCount, m_userGaps);
    }
    void fillType(int type, float spacing, float angle) override
    {
        FillRecord r;
        r.type = type;
        r.spacing = r.crossSpacing = spacing;
        r.angle = r.crossAngle = angle;
        if (type == 5 || type == 6) {
            r.gapCount = m_userGapCount;
            std::copy_n(m_userGaps, m_userGapCount, r.gaps);
        }
        r.colorModel = m_fillModel;
        std::memcpy(r.color, m_fillBytes, 4);
        m_status |= m_vurn.setFillTypeRecord(r);
    }
    void fillColour(const HPFillColour& c) override
    {
        colourWords(c, m_fillModel, m_fillBytes);
        FillRecord& r = m_vurn.fillRecord();
        r.colorModel = m_fillModel;
        std::memcpy(r.color, m_fillBytes, 4);
    }
    void screenColour(const HPFillColour* c) override
    {
        m_screened = c != nullptr;
        if (c)
            colourWords(*c, m_screenModel, m_screenBytes);
        installPen();
    }
    void anchor(float x, float y) override { m_status |= m_vurn.setAnchorPoint({ x, y }); }
    uint32_t patternRotationSupported(int32_t v) override { return m_vurn.setDlWord(143, v); }
    bool tablePenWidth(int pen, float& width) override
    {
        return pen >= 0 && m_vurn.tablePenWidth(static_cast<uint16_t>(pen), width);
    }
    // The layer clips to the page in display-list points (its rows and columns), which are the
    // kernel's device x and y.
    void pageRect(const float (&r)[4]) override { m_status |= m_vurn.setRect(r[0], r[1], r[2], r[3]); }
    // The plot size's rectangle lies in the display list's rows and columns as the media's does.
    void plotSizeRect(const float* r) override
    {
        m_status |= r ? m_vurn.setDlRect118(r[0], r[1], r[2], r[3]) : m_vurn.clearDlRect118();
    }
    void selectPen(int pen) override
    {
        m_pen = static_cast<size_t>(pen) % m_pens.size();
        installPen();
    }
    void penWidth(int pen, float width) override
    {
        if (pen < 0) {
            for (PenState& p : m_pens)
                p.width = width;
        } else {
            m_pens[static_cast<size_t>(pen) % m_pens.size()].width = width;
        }
        installPen();
    }
    void penColour(int pen, uint8_t r, uint8_t g, uint8_t b) override
    {
        // Pens past the table have no record of their own: their colour must not land on a pen of
        // the table.
        if (pen < 0 || static_cast<size_t>(pen) >= m_pens.size())
            return;
        PenState& p = m_pens[static_cast<size_t>(pen)];
        // Three components: the colour model of an RGB colour.
        p.colorModel = 0;
        p.color[0] = r, p.color[1] = g, p.color[2] = b;
        if (static_cast<size_t>(pen) % m_pens.size() == m_pen)
            installPen();
    }
    void lineType(int type, float length, const float* elements, int count) override
    {
        LineTypeState state;
        m_patterned = hpLineTypeState(type, length, elements, count, m_pixelMm, state);
        if (m_patterned)
            m_vurn.setAttributeRecord(state);
        else
            m_vurn.resetAttributeRecord();
    }
    void pageAdvance() override { m_status |= m_vurn.flushPath(); }
    void clipWindow(bool on, float x0, float y0, float x1, float y1) override
    {
        m_status |= on ? m_vurn.setTransformedRect(x0, y0, x1, y1) : m_vurn.clearTransformedRect();
    }
    void lineAttributes(int end, int join, float miterLimit) override
    {
        m_status |= m_vurn.setDlOption112(end) | m_vurn.setDlOption128(join) | m_vurn.setMiterLimit(miterLimit);
    }
    void drawMode(int mode, int operation) override
    {
        m_status |= m_vurn.setDrawMode(static_cast<uint8_t>(mode)) | m_vurn.setDlOption109(static_cast<uint8_t>(operation));
    }
    void setFont(const HPFontRecord& f) override { m_labels.setFont(hpFontRecord(f)); }
    void setLabelLayout(const HPLabelLayout& l) override { m_labels.setLabelLayout(hpLabelLayout(l)); }
    // The labels are drawn by the renderer; the layer keeps the mode as its text flag.
    void setUndefinedCharMode(int32_t asSpace) override
    {
        m_labels.setUndefinedCharMode(asSpace);
        m_vurn.setUndefinedCharMode(asSpace);
    }
    uint32_t drawLabel(const char* text, size_t size) override
    {
        TokenBuffer t;
        for (size_t i = 0; i < size; ++i)
            t.push(text[i]);
        m_drawn = true;
        // Label strokes are solid whatever the line type.
        if (m_patterned)
            m_vurn.resetAttributeRecord();
        const uint32_t r = m_labels.drawLabel(m_sink, t);
        if (m_patterned)
            m_vurn.ensureAttributeSet();
        m_status |= r & ~0x300u;
        return r & 0x300u;
    }
    uint32_t drawSymbol(uint8_t first, uint8_t second) override
    {
        m_drawn = true;
        if (m_patterned)
            m_vurn.resetAttributeRecord();
        const uint32_t r = m_labels.drawSymbol(m_sink, first, second);
        if (m_patterned)
            m_vurn.ensureAttributeSet();
        m_status |= r & ~0x300u;
        return r & 0x300u;
    }
    void defineCharacter(uint8_t code, const uint8_t* record) override
    {
        if (record)
            m_labels.defineChar(code, record);
        else
            m_labels.undefineChar(code);
    }
    void resetLabelMetrics() override { m_labels.resetLabelMetrics(); }
    void measureLabel(const char* text, size_t size) override
    {
        TokenBuffer t;
        for (size_t i = 0; i < size; ++i)
            t.push(text[i]);
        m_labels.labelWidth(t);
    }
    float maxLineWidth() override { return m_labels.maxLineWidth(); }
    int32_t charCountAtMax() override { return m_labels.charCountAtMax(); }
    void saveLabelStart() override { m_labels.saveCurrentPoint(m_sink); }
    void moveLabelStart(float dx, float dy) override { m_labels.offsetCrPoint(m_sink, { dx, dy }); }
    void moveRelative(float dx, float dy) override { m_status |= m_vurn.moveRelative({ dx, dy }); }
    void currentPoint(float& x, float& y) override
    {
        x = m_vurn.userPoint().x;
        y = m_vurn.userPoint().y;
    }
    void rtlDrawMode(uint8_t mode, uint8_t merge) override
    {
        m_status |= m_vurn.setDrawMode(mode) | m_vurn.setDlOption109(merge);
    }
    void rtlPatternOption(int op, intptr_t a, intptr_t b) override
    {
        if (op == 168)
            m_status |= m_vurn.setDlOption168(a, b);
        else
            m_status |= m_vurn.setDlWord(uint16_t(op), a);
    }
    RasterProcessor* rasterProcessor() override { return &m_vurn.rasterProcessor(); }
    bool rtlCursorAt(float x, float y, double& column, double& row) override
    {
        if (m_resolution[0] <= 0 || m_resolution[1] <= 0)
            return false;
        FloatPoint device;
        m_vurn.deviceMatrix().transformPoint({ x, y }, device);
        row = double(device.x) * RtlRaster::kUnit / m_resolution[0];
        column = double(device.y) * RtlRaster::kUnit / m_resolution[1];
        return true;
    }
    bool plotterAtRtlCursor(double column, double row, float& x, float& y) override
    {
        if (m_resolution[0] <= 0 || m_resolution[1] <= 0)
            return false;
        AffinMatrix toPlotter;
        m_vurn.deviceMatrix().inverse(toPlotter);
        const FloatPoint device { float(row * m_resolution[0] / RtlRaster::kUnit),
            float(column * m_resolution[1] / RtlRaster::kUnit) };
        FloatPoint p;
        toPlotter.transformPoint(device, p);
        x = p.x, y = p.y;
        return true;
    }
    uint32_t rtlCharacter(const RtlCharacter& c) override
    {
        if (!c.bits || c.rows <= 0 || c.width <= 0)
            return 0;
        // Rows along the device lines and columns along its pixels, as rasterBand places a raster
        // at the cursor; back to plotter units through the device matrix.
        AffinMatrix toPlotter;
        m_vurn.deviceMatrix().inverse(toPlotter);
        auto plotter = [&](double column, double row) {
            const FloatPoint device { float(row * m_resolution[0] / RtlRaster::kUnit), float(column * m_resolution[1] / RtlRaster::kUnit) };
            FloatPoint p;
            return toPlotter.transformPoint(device, p);
        };
        // The drawing bits gather in m_status, as every figure's do.
        glyphruns::forEachRectangle(c.bits, c.rowBytes, c.width, c.rows, [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
            const FloatPoint a = plotter(c.left + x0 * c.dotX, c.top + y0 * c.dotY);
            const FloatPoint b = plotter(c.left + x1 * c.dotX, c.top + y1 * c.dotY);
            rectangle(a.x, a.y, b.x, b.y, true);
        });
        return 0;
    }
    int32_t rtlBandBudget() override
    {
        const int32_t budget = m_vurn.imageBandBudget();
        m_status |= m_vurn.setDlWord(15, budget) | m_vurn.setDlWord(133, budget);
        return budget;
    }
    uint32_t rasterBand(const RtlBand& b) override
    {
        m_drawn = true;
        // Lines scale with the first device resolution, pixels with the second; a scaled raster's
        // pixel has its own size.
        const double rowUnits = b.rowUnits > 0 ? b.rowUnits : RtlRaster::kUnit / b.resolution;
        const double columnUnits = b.columnUnits > 0 ? b.columnUnits : RtlRaster::kUnit / b.resolution;
        const double sx = m_resolution[0] * rowUnits / RtlRaster::kUnit, sy = m_resolution[1] * columnUnits / RtlRaster::kUnit;
        if (b.first) {
            // What was drawn before the image goes to the display list before it.
            m_status |= m_vurn.flushPath();
            // Without an announced height the image is placed as tall as a device may take.
            int32_t height = b.placedHeight > 0 ? b.placedHeight : 360000;
            double deviceHeight = std::round(height * sx);
            if (deviceHeight > 524284.0) {
                deviceHeight = 524284.0;
                height = int32_t(std::lround(524284.0 / sx));
            }
            // Raster rows run along the device lines (its first axis), columns along the pixels.
            // Device coordinates stay within +-2^30, however far the cursor was moved.
            auto device = [](double v) { return int32_t(std::lround(std::clamp(v, -1073741824.0, 1073741823.0))); };
            const int32_t line0 = device(b.y * m_resolution[0] / RtlRaster::kUnit);
            const int32_t pixel0 = device(b.x * m_resolution[1] / RtlRaster::kUnit);
            const int32_t pixel1 = device(double(pixel0) + b.sourceWidth * sy);
            m_imageHeight = height;
            RasterBand none;
            m_imagePlaced = m_vurn.placeImage(b.sourceWidth, height, line0, pixel0, device(line0 + deviceHeight), pixel1, none) == 0;
        }
        if (!m_imagePlaced || b.firstRow >= m_imageHeight)
            return 0;
        const int32_t rows = std::min(b.rows, m_imageHeight - b.firstRow);
        RasterBand band;
        band.width = uint32_t(b.sourceWidth);
        band.rows = uint32_t(rows);
        band.bytesPerRow = uint32_t(b.bytesPerRow);
        band.yOffset = uint32_t(b.firstRow);
        // One-bit or 8-bit ink in one plane, or three or four planes of colour.
        const int planes = b.pixelType == 0 || b.pixelType == 3 ? 3 : (b.pixelType == 4 ? 4 : 1);
        band.pixelType = uint32_t(b.pixelType);
        band.colorCoded = 1;
        const int32_t bytes = b.bytesPerRow * rows;
        band.planeBytes = uint32_t(bytes);
        // A refused plane: the planes taken go back and the display list is drained, until the
        // drain frees nothing.
        for (int k = 0; k < planes;) {
            band.planes[k] = static_cast<uint8_t*>(m_memory ? m_memory->allocate(std::max(bytes, 1)) : nullptr);
            if (band.planes[k]) {
                std::memcpy(band.planes[k], b.bits + size_t(k) * size_t(b.bytesPerRow) * size_t(b.rows), size_t(bytes));
                ++k;
                continue;
            }
            for (int j = 0; j < k; ++j)
                m_memory->deallocate(band.planes[j]), band.planes[j] = nullptr;
            if (!m_memory || (m_vurn.drain() & qzstep::kNothingFreed))
                return 4;
            k = 0;
        }
        return m_vurn.drawImageBand(band);
    }

private:
    // Screened vectors screen lines, edges and labels: a fill paints with the pen's own colour.
    class Unscreened {
    public:
        Unscreened(VurnGraphics& g, bool on)
            : m_g(g)
            , m_on(on && g.m_screened)
        {
            if (m_on)
                m_g.m_screened = false, m_g.installPen();
        }
        ~Unscreened()
        {
            if (m_on)
                m_g.m_screened = true, m_g.installPen();
        }
        Unscreened(const Unscreened&) = delete;
        Unscreened& operator=(const Unscreened&) = delete;

    private:
        VurnGraphics& m_g;
        bool m_on;
    };

    // The selected pen, drawing in the screened-vector colour while one is in force.
    void installPen()
    {
        PenState* p = &m_pens[m_pen];
        if (m_screened) {
            m_shownPen = *p;
            m_shownPen.colorModel = m_screenModel;
            std::memcpy(m_shownPen.color, m_screenBytes, 4);
            p = &m_shownPen;
        }
        m_status |= m_vurn.setPen(p, static_cast<uint16_t>(m_pen));
    }
    // The colour words of the display list's fill record: model 0 RGB, 2 a pattern number.
    void colourWords(const HPFillColour& c, int32_t& model, uint8_t (&bytes)[4])
    {
        std::memset(bytes, 0, 4);
        if (c.kind == 2 && c.rows && c.width > 0 && c.height > 0) {
            const uint16_t number = c.colours ? colourPatternNumber(c) : patternNumber(c);
            model = 2;
            std::memcpy(bytes, &number, 2);
            return;
        }
        model = 0;
        std::memcpy(bytes, c.rgb, 3);
    }
    // The number of a pattern as the display list keeps it: laid from the anchor (the rasterizer
    // repeats patterns from the page's corner) and widened to whole bytes.
    uint16_t patternNumber(const HPFillColour& c)
    {
        const int repeat = c.width % 8 == 0 ? 1 : 8;
        const int w = c.width * repeat, h = c.height;
        const size_t stride = size_t(w / 8), source = size_t(c.width + 7) / 8;
        int ar = 0, ac = 0;
        anchorPhase(h, c.width, ar, ac);
        std::vector<uint8_t> tile(stride * size_t(h), 0);
        for (int r = 0; r < h; ++r) {
            const int sr = ((r - ar) % h + h) % h;
            for (int col = 0; col < w; ++col) {
                const int sc = ((col - ac) % c.width + c.width) % c.width;
                if ((c.rows[size_t(sr) * source + size_t(sc / 8)] >> (7 - (sc & 7))) & 1)
                    tile[size_t(r) * stride + size_t(col / 8)] |= uint8_t(0x80 >> (col & 7));
            }
        }
        return m_vurn.fillPatternNumber(tile.data(), uint16_t(w), uint16_t(h), m_status);
    }

    // Where the anchor puts a pattern's first row and column in the page's phase.
    void anchorPhase(int height, int width, int& row, int& column)
    {
        const FloatPoint a = m_vurn.anchorDevice();
        auto phase = [](double v, int n) { return int(((std::llround(std::isfinite(v) ? std::fmod(v, n) : 0) % n) + n) % n); };
        row = phase(a.x, height), column = phase(a.y, width);
    }
    // A pattern with colours, laid from the anchor and widened to whole bytes like the one-bit
    // ones (a pattern narrower than a byte has no transparency mask otherwise, and fills nothing):
    // C, M, Y ink planes, white pixels transparent.
    uint16_t colourPatternNumber(const HPFillColour& c)
    {
        const int repeat = c.width % 8 == 0 ? 1 : 8;
        const int w = c.width * repeat, h = c.height;
        const size_t pixels = size_t(w) * size_t(h);
        int ar = 0, ac = 0;
        anchorPhase(h, c.width, ar, ac);
        std::vector<uint8_t> inks(3 * pixels);
        for (int r = 0; r < h; ++r) {
            const int sr = ((r - ar) % h + h) % h;
            for (int col = 0; col < w; ++col) {
                const int sc = ((col - ac) % c.width + c.width) % c.width;
                const uint8_t* rgb = c.colours + 3 * (size_t(sr) * size_t(c.width) + size_t(sc));
                for (int q = 0; q < 3; ++q)
                    inks[size_t(q) * pixels + size_t(r) * size_t(w) + size_t(col)] = uint8_t(255 - rgb[q]);
            }
        }
        static const uint8_t kWhite[3] = { 255, 255, 255 };
        return m_vurn.fillBytePatternNumber(inks.data(), uint16_t(w), uint16_t(h), 3, kWhite, m_status);
    }

    int32_t m_fillModel { 1 };
    float m_userGaps[20] {};
    uint8_t m_userGapCount { 0 };
    uint8_t m_fillBytes[4] { 255, 0, 0, 0 };
    bool m_screened { false };
    int32_t m_screenModel { 0 };
    uint8_t m_screenBytes[4] {};
    PenState m_shownPen;
    Vurn& m_vurn;
    PtrOf<IMemoryManager> m_memory;
    float m_resolution[2] { 300, 300 };
    int32_t m_imageHeight { 0 };
    bool m_imagePlaced { false };
    std::vector<PenState> m_pens;
    size_t m_pen { 0 };
    uint32_t m_status { 0 };
    bool m_drawn { false };
    bool m_patterned { false };
    float m_pixelMm { 25.4f / 300 };
    int32_t m_plotPage[2] { 0, 0 };
    LabelRenderer m_labels;
    VurnLabelSink m_sink;
};

class QuorbHP2 final : public HPAutomateBase {
public:
    explicit QuorbHP2(const QzAutomateArgs& a)
        : HPAutomateBase(a)
        , m_vurn(a.displayList, a.memoryManager, this)
        , m_graphics(m_vurn, a.memoryManager)
        , m_interpreter(m_graphics)
        , m_decoder(m_interpreter, *a.blocks)
    {
        m_interpreter.setPageEvents(this);
    }

    uint32_t checkIntegrity() override { return (inputStream() && messageRecord()) ? 0 : 2; }
    // 1 once the graphics layer's raster processor has converted raster lines.
    int32_t hasRasterContent() override { return int32_t(m_vurn.rasterProcessor().kernelConverted()); }
    // A new display list learns whether the media is long.
    uint32_t setDisplayList(IDisplayList* list) override
    {
        return m_vurn.attachDisplayList(list) | m_vurn.setDlWord(130, m_interpreter.longMedia() ? 1 : 0);
    }
    int32_t commandBytes() const override { return int32_t(m_decoder.commandBytes()); }
    int32_t bytesHeld() const override { return m_decoder.bytesHeld(); }

    uint32_t step() override
    {
        uint32_t status = 0;
        if (!m_started) {
            m_started = true;
            status = start();
            if (status)
                return status;
        }
        if (m_newPage) {
            // Each page after a boundary is announced with its size again: the plot size's
            // when one made the page.
            m_newPage = false;
            const int32_t(&plot)[2] = m_graphics.plotPageSize();
            return plot[0] > 0 ? postPair(plot[0], plot[1]) : postPair(m_pageLength, m_pageWidth);
        }
        status = (m_decoder.decode() | m_graphics.take());
        if (status & HP2Decoder::kErrors) {
            setStatus(static_cast<int32_t>(m_decoder.lastErrorBytes()));
            nameFailedCommand(m_decoder.lastErrorName(), m_decoder.lastErrorUnknown(),
                static_cast<int32_t>(m_decoder.lastErrorConstructBytes()));
        }
        if (status == HP2Decoder::kMoreInput)
            return qzstep::kMoreInput;
        return status & ~HP2Decoder::kMoreInput;
    }

    uint32_t notify(int32_t event, intptr_t, intptr_t) override
    {
        // Setting changes the kernel reads again: the shared ones and HP-GL/2's own two.
        const bool setting = isSettingEvent(event) || event == hp2host::kEventDitherAtInterpretation
            || event == hp2host::kEventPaletteMode;
        if (setting && m_started)
            return m_interpreter.applyHostSetting(event) | m_graphics.take();
        if (event == hp2host::kEventFusion && m_started)
            return m_interpreter.fusionChanged() | m_graphics.take();
        // The host's answer to DP.
        if (event == hp2host::kEventPointDigitized) {
            m_interpreter.readDigitizedPoint();
            return 0;
        }
        if (event != hp2host::kEventEndOfData)
            return 0;
        // A file cut off inside a command: the command is carried out as far as it came, and said.
        if (const char* name = m_decoder.unfinishedCommand()) {
            auto* blocks = dynamic_cast<QzBlockInputStream*>(inputStream());
            const int64_t read = blocks ? blocks->position() : 0;
            const int64_t at = std::max<int64_t>(0, read - bytesHeld() - commandBytes());
            qz::message(2, "QZ_PDL : warning: the file ends inside %s (byte %lld)", name, static_cast<long long>(at));
        }
        m_decoder.finish();
        m_graphics.take();
        return m_vurn.flushPath();
    }

private:
    uint32_t start()
    {
        setUpPage(m_vurn, m_graphics);
        // The fresh graphics layer draws with the pen in hand (pen 1 until the file selects one).
        m_interpreter.selectedPen();
        m_interpreter.start();
        // The fusion setting the section starts with (its event comes before the first step).
        m_interpreter.fusionChanged();
        m_graphics.take();
        return postPageSize(m_interpreter);
    }

    uint32_t reply(int32_t code, const float* v, int count, const TokenBuffer* text) override
    {
        auto word = [&](int i) { return i < count ? static_cast<int32_t>(std::lround(v[i])) : 0; };
        switch (code) {
        case hp2host::kReplot:
            return postReplot(word(0));
        case hp2host::kLabelMode:
            return postByte153(static_cast<uint8_t>(word(0)));
        default:
            return HPAutomateBase::reply(code, v, count, text);
        }
    }

    uint32_t fusion(int32_t& out) override { return getFusion(out); }
    uint32_t lineAttributesSupported(int32_t& out) override { return getLineAttributesSupported(out); }

    uint32_t plotInfo(const int32_t (&digits)[3], const char* job, const TokenBuffer& title, int32_t copies,
        int32_t flag3, int32_t flag4) override
    {
        setPlotInfo(digits[0], digits[1], digits[2], 0, job, "");
        uint8_t info[528] {};
        const int32_t length = title.length() < 512 ? title.length() : 512;
        std::memcpy(info, &length, 4);
        std::memcpy(info + 4, title.text(), static_cast<size_t>(length));
        std::memcpy(info + 516, &copies, 4);
        std::memcpy(info + 520, &flag3, 4);
        std::memcpy(info + 524, &flag4, 4);
        return postPlotInfo(info);
    }

    uint32_t pageEnded() override { return m_vurn.flushPath() | postPageAdvance(); }
    uint32_t pageFinished(int32_t value) override
    {
        m_newPage = true;
        return m_vurn.flushPath() | postInt(value);
    }
    uint32_t pageBoundary(uint32_t bytes) override
    {
        m_newPage = true;
        return postIntTwice(static_cast<int32_t>(bytes));
    }

    Vurn m_vurn;
    VurnGraphics m_graphics;
    HP2Interpreter m_interpreter;
    HP2Decoder m_decoder;
    bool m_started { false };
};

} // namespace

QuorbAutomate* createQuorbHP2(const QzAutomateArgs& args)
{
    if (!args.blocks)
        return nullptr;
    return new (std::nothrow) QuorbHP2(args);
}

std::unique_ptr<HPVurnGraphics> makeVurnGraphics(Vurn& vurn, PtrOf<IMemoryManager> memory)
{
    return std::make_unique<VurnGraphics>(vurn, memory);
}
