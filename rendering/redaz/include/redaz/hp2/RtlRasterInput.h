#pragma once
// The interpreter's side of HP RTL: the RTL cursor, raster start and end, row counting and the
// one rectangle each raster covers. No pixel data is read; colours and palettes are checked by
// the escape states and otherwise not kept (nothing in the analysis depends on them).
#include <cstdint>

#include "redaz/hp2/HP2Interpreter.h"
#include "redaz/hp2/IntRect.h"
#include "redaz/hp2/RasterImageRecord.h"

namespace rip {

// What the raster input needs of the engine and its graphics layer.
class IRasterGraphics {
public:
    virtual ~IRasterGraphics() = default;
    // The page rectangle last passed to the bounding box, device pixels.
    virtual FloatRect pageRect() const = 0;
    // The graphics layer's current point in device pixels.
    virtual FloatPoint currentDevicePoint() const = 0;
    // Start of the interpreter's frame window along device x (0 until a frame advance).
    virtual double frameStart() const = 0;
    virtual bool nothingDrawn() const = 0;
    virtual void setNothingDrawn(bool value) = 0;
    // Adds the image's rectangle to the ink box (and marks the page drawn).
    virtual std::uint32_t drawImage(const RasterImageRecord& image) = 0;
    // BP and IN with empty command records.
    virtual std::uint32_t beginPlot() = 0;
    virtual std::uint32_t initialize() = 0;
    // The drawing mode follows the stored logical operation.
    virtual void refreshDrawMode(std::uint8_t logicalOperation) = 0;
};

class RtlRasterInput {
public:
    // resolutionWord: the engine's resolution (600 in the RIP); 0 means 300.
    RtlRasterInput(IRasterGraphics& graphics, std::int32_t resolutionWord);

    std::uint32_t rtl(RtlOp op, std::int32_t value, char sign);
    std::uint32_t transferRow(std::int32_t n, std::int32_t& consumed);
    std::uint32_t configureImage(const std::uint8_t* bytes, std::int32_t count);
    std::uint32_t escReset();
    void rtlReset();
    // Page end: the cursor returns to the origin.
    void pageEnd();
    bool fontIdFlag() const { return m_fontIdSet; }

    std::uint32_t startRaster(std::int32_t mode);
    std::uint32_t endRaster();
    std::uint32_t rasterYOffset(std::int32_t rows);
    // Stores the method; 10 and 44 become 0 while the width is defaulted. 0.
    std::uint32_t setCompression(std::int32_t method);
    std::int32_t compressionMethod() const { return m_compressionMethod; }
    std::uint32_t enterRtl(std::int32_t option);
    std::uint32_t leaveRtl(std::int32_t option);
    std::uint32_t universalExit();

    // State, for tests and traces.
    std::int32_t cursorX() const { return m_cursorX; }
    std::int32_t cursorY() const { return m_cursorY; }
    const RasterImageRecord& record() const { return m_record; }
    bool rasterActive() const { return m_rasterActive; }
    bool rtlEntered() const { return m_rtlEntered; }

private:
    static std::int32_t Round(double v);
    void setCursorX(double exact);
    void setCursorY(double exact);

    IRasterGraphics& m_graphics;
    std::int32_t m_resolutionWord;
    bool m_rtlEntered { false };
    std::uint16_t m_unitResolution { 600 };
    std::uint16_t m_rasterResolution { 600 };
    std::int16_t m_deviceResolutionX { 600 };
    std::int16_t m_deviceResolutionY { 600 };
    std::int32_t m_cursorX { 0 };
    std::int32_t m_cursorY { 0 };
    double m_remainderX { 0.0 };
    double m_remainderY { 0.0 };
    std::uint32_t m_sourceWidth { 0 };
    bool m_widthDefaulted { true };
    std::uint32_t m_sourceHeight { 0 };
    bool m_heightDefaulted { true };
    std::uint32_t m_destinationWidth { 0 };
    std::uint32_t m_destinationHeight { 0 };
    bool m_rasterActive { false };
    bool m_scalingActive { false };
    std::int8_t m_linePath { 1 };
    std::int32_t m_compressionMethod { 0 };
    std::uint32_t m_rowsReceived { 0 };
    float m_rowScale { 1.0f };
    float m_pixelScale { 1.0f };
    bool m_fontIdSet { false };
    bool m_simpleColour { false };
    bool m_negativeMotion { true };
    bool m_sourceTransparency { true };
    std::uint8_t m_logicalOperation { 252 };
    RasterImageRecord m_record {};
};

} // namespace rip
