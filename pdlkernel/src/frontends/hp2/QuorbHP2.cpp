#include "QuorbHP2.h"

#include "HP2Decoder.h"
#include "HP2Interpreter.h"
#include "RtlRaster.h"
#include "Vurn.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Plotter units are 1/1016 inch; the y axis runs up from the bottom of the page.
class VurnGraphics final : public HP2Graphics {
public:
    VurnGraphics(Vurn& vurn, PtrOf<IMemoryManager> memory)
        : m_vurn(vurn)
        , m_memory(memory)
        , m_pens(256)
    {
    }

    void setDevice(float resolutionX, float resolutionY, float pageLengthPixels)
    {
        m_resolution[0] = resolutionX, m_resolution[1] = resolutionY;
        AffinMatrix m;
        m.set(resolutionX / 1016.0f, 0, 0, 0, -resolutionY / 1016.0f, pageLengthPixels);
        m_vurn.setDeviceMatrix(m);
        m_vurn.setPhysicalMatrix(m);
        for (PenState& p : m_pens)
            p.width = 0.35f;
        m_vurn.setPen(&m_pens[0], 0);
        // Pen widths are millimetres: one device pixel is 25.4 / resolution of them.
        m_vurn.setScalingPoint1({ 25.4f / resolutionX, 25.4f / resolutionY });
        // Solid lines until a line type is given.
        m_vurn.resetAttributeRecord();
    }
    uint32_t take()
    {
        const uint32_t s = m_status;
        m_status = 0;
        return s;
    }
    bool drawn() const { return m_drawn; }
    void clearDrawn() { m_drawn = false; }

    void moveTo(float x, float y) override { m_status |= m_vurn.moveTo({ x, y }); }
    void lineTo(float x, float y) override
    {
        m_drawn = true;
        m_status |= m_vurn.lineTo({ x, y });
    }
    void circle(float cx, float cy, float radius) override
    {
        m_drawn = true;
        m_status |= m_vurn.moveTo({ cx, cy }) | m_vurn.circle(radius, 5.0f) | m_vurn.runDeferred();
    }
    void arc(float cx, float cy, float sweep, float chord, float endX, float endY) override
    {
        m_drawn = true;
        m_vurn.lowerPen();
        m_status |= m_vurn.arc({ cx, cy }, sweep, chord) | m_vurn.runDeferred() | m_vurn.moveTo({ endX, endY });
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
    void fillPolygon(int) override
    {
        m_drawn = true;
        m_status |= m_vurn.fillPolygon() | m_vurn.runDeferred();
    }
    void curve(float x1, float y1, float x2, float y2, float x3, float y3) override
    {
        m_drawn = true;
        m_status |= m_vurn.curve({ x1, y1 }, { x2, y2 }, { x3, y3 });
    }
    void rectangle(float x0, float y0, float x1, float y1, bool filled) override
    {
        m_drawn = true;
        m_status |= m_vurn.moveTo({ x0, y0 });
        m_status |= filled ? m_vurn.fillRectangle({ x1, y1 }) : m_vurn.edgeRectangle({ x1, y1 });
        m_status |= m_vurn.runDeferred() | m_vurn.moveTo({ x0, y0 });
    }
    void selectPen(int pen) override
    {
        m_pen = static_cast<size_t>(pen) % m_pens.size();
        m_status |= m_vurn.setPen(&m_pens[m_pen], static_cast<uint16_t>(m_pen));
    }
    void penWidth(int pen, float width) override
    {
        if (pen < 0) {
            for (PenState& p : m_pens)
                p.width = width;
        } else {
            m_pens[static_cast<size_t>(pen) % m_pens.size()].width = width;
        }
        m_status |= m_vurn.setPen(&m_pens[m_pen], static_cast<uint16_t>(m_pen));
    }
    void penColour(int pen, uint8_t r, uint8_t g, uint8_t b) override
    {
        PenState& p = m_pens[static_cast<size_t>(pen) % m_pens.size()];
        p.color[0] = r, p.color[1] = g, p.color[2] = b;
        if (static_cast<size_t>(pen) % m_pens.size() == m_pen)
            m_status |= m_vurn.setPen(&p, static_cast<uint16_t>(m_pen));
    }
    void lineType(int, float) override { }
    void pageAdvance() override { m_status |= m_vurn.flushPath(); }
    void rasterBegin() override { }
    void rasterRow(int, const uint8_t*, size_t) override { }
    void rasterEnd() override { }
    void rtlDrawMode(uint8_t mode, uint8_t merge) override
    {
        m_status |= m_vurn.setDrawMode(mode) | m_vurn.setDlOption109(merge);
    }
    void rtlPatternOption(int op, intptr_t a, intptr_t b) override
    {
        if (op == 168)
            m_status |= m_vurn.setDlOption168(a, b);
    }
    uint32_t rasterBand(const RtlBand& b) override
    {
        m_drawn = true;
        // Lines scale with the first device resolution, pixels with the second.
        const double sx = m_resolution[0] / b.resolution, sy = m_resolution[1] / b.resolution;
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
        band.pixelType = 2;
        band.colorCoded = 1;
        const int32_t bytes = b.bytesPerRow * rows;
        band.planeBytes = uint32_t(bytes);
        band.planes[0] = static_cast<uint8_t*>(m_memory ? m_memory->allocate(std::max(bytes, 1)) : nullptr);
        if (!band.planes[0])
            return 4;
        std::memcpy(band.planes[0], b.bits, size_t(bytes));
        return m_vurn.drawImageBand(band);
    }

private:
    Vurn& m_vurn;
    PtrOf<IMemoryManager> m_memory;
    float m_resolution[2] { 300, 300 };
    int32_t m_imageHeight { 0 };
    bool m_imagePlaced { false };
    std::vector<PenState> m_pens;
    size_t m_pen { 0 };
    uint32_t m_status { 0 };
    bool m_drawn { false };
};

class QuorbHP2 final : public QuorbAutomate, private HP2PageEvents {
public:
    explicit QuorbHP2(const QzAutomateArgs& a)
        : QuorbAutomate(a.blocks, a.memoryManager, a.host, a.record, a.user, a.drain)
        , m_vurn(a.displayList, a.memoryManager, this)
        , m_graphics(m_vurn, a.memoryManager)
        , m_interpreter(m_graphics)
        , m_decoder(m_interpreter, *a.blocks)
    {
        m_interpreter.setPageEvents(this);
    }

    uint32_t checkIntegrity() override { return (inputStream() && messageRecord()) ? 0 : 2; }
    int32_t hasRasterContent() override { return 0; }
    uint32_t setDisplayList(IDisplayList* list) override { return m_vurn.attachDisplayList(list); }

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
            // Each page after a boundary is announced with its size again.
            m_newPage = false;
            return postPair(m_pageWidth, m_pageLength);
        }
        status = m_decoder.decode() | m_graphics.take();
        if (status & HP2Decoder::kErrors)
            setStatus(static_cast<int32_t>(m_decoder.lastErrorBytes()));
        if (status == HP2Decoder::kMoreInput)
            return qzstep::kMoreInput;
        return status & ~HP2Decoder::kMoreInput;
    }

    uint32_t notify(int32_t event, intptr_t, intptr_t) override
    {
        if (event != 70)
            return 0;
        m_decoder.finish();
        m_graphics.take();
        return m_vurn.flushPath();
    }

private:
    uint32_t start()
    {
        uint16_t rx = 300, ry = 300;
        getResolutionX(rx);
        getResolutionY(ry);
        float limits[4] = { 0, 0, 0, 0 };
        getDefaultLimits(limits);
        // Y limit then X limit, in millimetres.
        const float lengthMm = limits[2] > 0 ? limits[2] : 297.0f;
        const float widthMm = limits[3] > 0 ? limits[3] : 210.0f;
        const float length = lengthMm / 25.4f * static_cast<float>(ry ? ry : 300);
        const float width = widthMm / 25.4f * static_cast<float>(rx ? rx : 300);
        m_vurn.initialise();
        // Plotter units of 0.025 mm.
        m_interpreter.setHardClip(0, 0, widthMm / 0.025f, lengthMm / 0.025f);
        // Plotter x runs along the device lines, plotter y across the pixels from the far edge.
        m_graphics.setDevice(rx ? rx : 300, ry ? ry : 300, width);
        m_graphics.take();
        m_pageWidth = static_cast<int32_t>(width);
        m_pageLength = static_cast<int32_t>(length);
        return postPair(m_pageWidth, m_pageLength);
    }

    uint32_t reply(int32_t code, const float* v, int count, const TokenBuffer* text) override
    {
        auto word = [&](int i) { return i < count ? static_cast<int32_t>(std::lround(v[i])) : 0; };
        switch (code) {
        case 96:
            return postText96(*text);
        case 97:
            return postText97(*text);
        case 99:
            return postValue99(word(0));
        case 101:
            return postStatusByte(static_cast<uint8_t>(word(0)));
        case 111:
            return postNotReady(word(0));
        case 114:
            return postHardClipLimits(float(word(0)), float(word(1)), float(word(2)), float(word(3)));
        case 116:
            return postP1P2(float(word(0)), float(word(1)), float(word(2)), float(word(3)));
        case 156:
            return postReplot(word(0));
        default:
            return post(code);
        }
    }

    uint32_t pageEnded() override { return m_vurn.flushPath() | postPageAdvance(); }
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
    bool m_newPage { false };
    int32_t m_pageWidth { 0 };
    int32_t m_pageLength { 0 };
};

} // namespace

QuorbAutomate* createQuorbHP2(const QzAutomateArgs& args)
{
    if (!args.blocks)
        return nullptr;
    return new (std::nothrow) QuorbHP2(args);
}
