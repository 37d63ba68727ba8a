#include "redaz/hp2/RtlRasterInput.h"

#include <algorithm>
#include <cmath>

namespace rip {

RtlRasterInput::RtlRasterInput(IRasterGraphics& graphics, std::int32_t resolutionWord)
    : m_graphics(graphics), m_resolutionWord(resolutionWord)
{
    rtlReset();
}

std::int32_t RtlRasterInput::Round(double v)
{
    if (std::isnan(v))
        return 0;
    const double r = v > 0.0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5);
    return static_cast<std::int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}

void RtlRasterInput::setCursorX(double exact)
{
    m_cursorX = Round(exact);
    m_remainderX = m_cursorX - exact;
}

void RtlRasterInput::setCursorY(double exact)
{
    m_cursorY = Round(exact);
    m_remainderY = m_cursorY - exact;
}

void RtlRasterInput::rtlReset()
{
    m_unitResolution = static_cast<std::uint16_t>(m_resolutionWord == 0 ? 300 : m_resolutionWord);
    m_rasterResolution = m_unitResolution;
    m_simpleColour = false;
    m_compressionMethod = 0;
    m_sourceWidth = m_sourceHeight = 0;
    m_widthDefaulted = m_heightDefaulted = true;
    m_destinationWidth = m_destinationHeight = 0;
    m_cursorX = m_cursorY = 0;
    m_linePath = 1;
    m_rasterActive = m_scalingActive = false;
    m_fontIdSet = false;
    m_negativeMotion = true;
    m_sourceTransparency = true;
}

void RtlRasterInput::pageEnd()
{
    m_cursorX = m_cursorY = 0;
    m_remainderX = m_remainderY = 0.0;
}

std::uint32_t RtlRasterInput::startRaster(std::int32_t mode)
{
    if (m_rasterActive)
        return 0;
    m_rasterActive = true;
    if (mode == 0 || mode == 2) {
        m_cursorX = 0;
        m_remainderX = 0.0;
    }
    if ((mode == 2 || mode == 3) && m_sourceHeight != 0 && m_sourceWidth != 0)
        m_scalingActive = true;
    const FloatRect page = m_graphics.pageRect();
    const double resX = m_deviceResolutionX;
    const double resY = m_deviceResolutionY;
    if (m_widthDefaulted) {
        // The width is the room left on the page along the row.
        if (page.y1 - (m_cursorX - m_remainderX) < 0.0) {
            m_sourceWidth = 0;
        } else {
            double a = page.y1 - m_cursorX - m_remainderX;
            if (m_rasterResolution > resX)
                a = a * std::min<double>(m_rasterResolution, 600.0) / resX;
            m_sourceWidth = static_cast<std::uint32_t>(std::clamp(std::ceil(a), 0.0, 355000.0));
        }
    }
    if (!m_scalingActive) {
        m_pixelScale = m_rasterResolution == resX ? 1.0f : static_cast<float>(resX / m_rasterResolution);
        m_rowScale = m_rasterResolution == resY ? 1.0f : static_cast<float>(resY / m_rasterResolution);
    } else if (m_destinationWidth != 0 && m_destinationHeight != 0) {
        m_pixelScale = static_cast<float>(resX * m_destinationWidth / static_cast<std::uint32_t>(m_sourceWidth * 720u));
        m_rowScale = static_cast<float>(resY * m_destinationHeight / static_cast<std::uint32_t>(m_sourceHeight * 720u));
    } else if (m_destinationWidth != 0) {
        m_pixelScale = m_rowScale = static_cast<float>(resX * m_destinationWidth / static_cast<std::uint32_t>(m_sourceWidth * 720u));
    } else if (m_destinationHeight != 0) {
        m_pixelScale = m_rowScale = static_cast<float>(resY * m_destinationHeight / static_cast<std::uint32_t>(m_sourceHeight * 720u));
    } else {
        const double along = (page.y1 - m_cursorX - m_remainderX) / m_sourceWidth;
        const double across = (page.x1 - m_cursorY - m_remainderY) / m_sourceHeight;
        m_pixelScale = m_rowScale = static_cast<float>(std::min(along, across));
    }
    m_record = RasterImageRecord {};
    m_record.originX = Round(m_cursorY - m_remainderY);
    m_record.originY = Round(m_cursorX - m_remainderX);
    m_record.scaleX = m_rowScale;
    m_record.scaleY = m_pixelScale;
    m_record.extentY = static_cast<std::int32_t>(m_sourceWidth);
    m_rowsReceived = 0;
    // A started raster marks the page as drawn even if no row follows.
    m_graphics.setNothingDrawn(false);
    return 0;
}

std::uint32_t RtlRasterInput::endRaster()
{
    if (!m_rasterActive)
        return 0;
    m_record.extentX = static_cast<std::int32_t>(m_heightDefaulted ? m_rowsReceived : m_sourceHeight);
    if (m_linePath == -1)
        m_record.startX -= m_record.extentX;
    const std::uint32_t r = m_graphics.drawImage(m_record);
    if (m_linePath == 1)
        m_record.startX += m_record.extentX;
    m_record.extentX = 0;
    m_rowsReceived = 0;
    setCursorY(static_cast<double>(m_record.startX) * m_rowScale + m_cursorY);
    m_rasterActive = false;
    m_scalingActive = false;
    m_compressionMethod = 0;
    if (m_widthDefaulted)
        m_sourceWidth = 0;
    return r;
}

std::uint32_t RtlRasterInput::transferRow(std::int32_t n, std::int32_t& consumed)
{
    ++m_rowsReceived;
    if (!m_heightDefaulted)
        m_rowsReceived = std::min(m_rowsReceived, m_sourceHeight);
    consumed = n;
    return 0;
}

std::uint32_t RtlRasterInput::rasterYOffset(std::int32_t v)
{
    if (m_scalingActive)
        return 0;
    if (m_rasterActive) {
        if (v >= 0)
            return 0;
        m_record.startX += m_linePath * v;
        if (static_cast<std::int64_t>(m_record.startX) * m_linePath < 0)
            m_record.startX = 0;
        return 0;
    }
    double d = v;
    if (m_deviceResolutionY != m_rasterResolution)
        d = static_cast<double>(v) * m_deviceResolutionY / m_rasterResolution;
    setCursorY(m_linePath == -1 ? m_cursorY - m_remainderY - d : m_cursorY - m_remainderY + d);
    return 0;
}

std::uint32_t RtlRasterInput::enterRtl(std::int32_t option)
{
    const std::uint32_t r = endRaster();
    if (!m_rtlEntered) {
        m_simpleColour = false;
        if (option == 1 || option == 3) {
            const FloatPoint p = m_graphics.currentDevicePoint();
            setCursorX(p.y);
            setCursorY(p.x);
        }
        m_rtlEntered = true;
    }
    return r;
}

std::uint32_t RtlRasterInput::leaveRtl(std::int32_t option)
{
    if (!m_rtlEntered)
        return 0;
    std::uint32_t r = endRaster();
    if (option == -1) {
        const bool wasDrawn = !m_graphics.nothingDrawn();
        m_graphics.beginPlot();
        if (wasDrawn) {
            m_graphics.setNothingDrawn(true);
            r |= 0x100;
        }
    }
    m_graphics.refreshDrawMode(m_logicalOperation);
    m_rtlEntered = false;
    return r;
}

std::uint32_t RtlRasterInput::universalExit()
{
    std::uint32_t r = endRaster();
    m_cursorX = 0;
    if (!m_graphics.nothingDrawn())
        r |= 0x100;
    return r;
}

std::uint32_t RtlRasterInput::escReset()
{
    const std::uint32_t r = endRaster();
    m_simpleColour = false;
    m_graphics.initialize();
    rtlReset();
    return r;
}

std::uint32_t RtlRasterInput::configureImage(const std::uint8_t*, std::int32_t) { return 0; }

std::uint32_t RtlRasterInput::setCompression(std::int32_t method)
{
    m_compressionMethod = (method == 10 || method == 44) && m_widthDefaulted ? 0 : method;
    return 0;
}

std::uint32_t RtlRasterInput::rtl(RtlOp op, std::int32_t v, char sign)
{
    const bool absolute = sign == ' ';
    switch (op) {
    case RtlOp::LinePath:
        if (!m_rasterActive)
            m_linePath = v == 1 ? -1 : 1;
        return 0;
    case RtlOp::Compression:
        return setCompression(v);
    case RtlOp::YOffset:
        return rasterYOffset(v);
    case RtlOp::FontId:
        m_fontIdSet = true;
        return 0;
    case RtlOp::LogicalOperation:
        m_logicalOperation = static_cast<std::uint8_t>(v);
        return 0;
    case RtlOp::CursorX: {
        const std::uint32_t r = endRaster();
        setCursorX((absolute ? 0.0 : m_cursorX - m_remainderX) + static_cast<double>(m_deviceResolutionX) * v / m_unitResolution);
        return r;
    }
    case RtlOp::CursorY: {
        const std::uint32_t r = endRaster();
        const double frame = m_graphics.frameStart();
        const double move = static_cast<double>(m_deviceResolutionY) * v / m_unitResolution;
        if (absolute) {
            setCursorY(frame + move);
        } else {
            double exact = m_cursorY - m_remainderY + move;
            const std::int32_t rounded = Round(exact);
            if (rounded > 0 && rounded < std::ceil(frame))
                exact = frame;
            setCursorY(exact);
        }
        return r;
    }
    case RtlOp::CursorDecipoints: {
        const std::uint32_t r = endRaster();
        const std::int32_t product = m_deviceResolutionX * v; // |v| <= 32767: no overflow
        setCursorX((absolute ? 0.0 : m_cursorX - m_remainderX) + product / 720.0);
        return r;
    }
    case RtlOp::NegativeMotion: {
        const std::uint32_t r = endRaster();
        m_negativeMotion = v == 0;
        return r;
    }
    case RtlOp::StartRaster:
        return startRaster(v);
    case RtlOp::EndRaster:
        return endRaster();
    case RtlOp::SourceWidth:
        if (!m_rasterActive) {
            m_sourceWidth = static_cast<std::uint32_t>(v);
            m_widthDefaulted = false;
        }
        return 0;
    case RtlOp::SourceHeight:
        if (!m_scalingActive) {
            m_sourceHeight = static_cast<std::uint32_t>(v);
            m_heightDefaulted = false;
        }
        return 0;
    case RtlOp::SimpleColour:
        m_simpleColour = true;
        if (v == -4)
            m_logicalOperation = 252;
        return 0;
    case RtlOp::DestinationWidth:
        if (!m_scalingActive)
            m_destinationWidth = static_cast<std::uint32_t>(v);
        return 0;
    case RtlOp::DestinationHeight:
        if (!m_scalingActive)
            m_destinationHeight = static_cast<std::uint32_t>(v);
        return 0;
    case RtlOp::RasterResolution:
        if (!m_rasterActive)
            m_rasterResolution = static_cast<std::uint16_t>(
                v > 0 ? v : std::min(m_deviceResolutionX, m_deviceResolutionY));
        return 0;
    case RtlOp::SourceTransparency:
        m_sourceTransparency = v != 0;
        return 0;
    case RtlOp::EnterRtl:
        return enterRtl(v);
    case RtlOp::LeaveRtl:
        return leaveRtl(v);
    case RtlOp::UniversalExit:
        return universalExit();
    default:
        // Character codes, patterns, palettes and colours: accepted, nothing to measure.
        return 0;
    }
}

} // namespace rip
