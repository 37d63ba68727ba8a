#pragma once
// The swap area of pages flushed in partial frames that must still be turned or mirrored: the
// page is written in batches of lines into a tiled raster in the host's swap stream and read
// back, turned, through the rotator/mirror into the host's strips.
#include "framework/CBA_IBase.h"
#include "framework/IRasterBuffer.h"

#include <cstdint>
#include <iosfwd>

class IProcessing;
class IParameterSet;

class QzPdlPostProcessTransfo {
public:
    QzPdlPostProcessTransfo();
    virtual ~QzPdlPostProcessTransfo();
    QzPdlPostProcessTransfo(const QzPdlPostProcessTransfo&) = delete;
    QzPdlPostProcessTransfo& operator=(const QzPdlPostProcessTransfo&) = delete;

    enum State { kIdle = 0, kReading = 1, kWriting = 2 };
    static constexpr uint32_t kFailed = 0x40000;
    static constexpr uint32_t kRefused = 8;

    // Whether a page of width x height in colour mode `mode` fits a swap area of `megabytes`.
    static bool swapFits(int64_t width, int64_t height, int mode, int64_t megabytes);
    // Bytes the swap area needs for batches of `lines` lines of `pixels` pixels in `inks` one-bit
    // planes: its two line buffers and what the raster file (an eighth of its statement) and the
    // rotator/mirror state for those limits.
    static int64_t memoryNeed(int64_t lines, int64_t pixels, int64_t inks);

    void setSwapLimit(int32_t megabytes) { m_swapMegabytes = megabytes; }
    int32_t swapLimit() const { return m_swapMegabytes; }
    State state() const { return m_state; }
    int32_t outputWidth() const { return m_outWidth; }
    int32_t outputHeight() const { return m_outHeight; }

    // Colour mode 0, 1 or 2 (1, 3 or 4 one-bit planes); batches of `lines` lines.
    uint32_t startWriting(int mode, int32_t width, int32_t height, int32_t lines, std::iostream* stream);
    // `count` lines (the batch size) from planes of ceil(width / 32) * 4 bytes a line; the source
    // planes are cleared. 0, kRefused or kFailed.
    uint32_t writeLines(uint8_t* const* planes, int mode, int32_t width, int32_t count);
    // The turn handed to reading for a page's rotation and mirror: a quarter turn combined with a
    // mirror becomes the opposite quarter turn.
    static int readingTurn(int rotation, int mirror);
    // rotation 1, 2, 3 quarter turns (else none); mirror 1 "Horizontal" (top and bottom
    // exchanged), 2 "Vertical" (left and right exchanged), else none.
    uint32_t startReading(int rotation, int mirror, std::iostream* stream, int32_t lines);
    // Up to `count` lines into planes of stripWidth / 8 bytes a line. 0, kRefused or kFailed.
    uint32_t readLines(uint8_t* const* planes, int mode, int32_t stripWidth, int32_t count, int32_t imageMaxX);

private:
    void resetComponents();

    PtrOf<IProcessing> m_file;
    PtrOf<IParameterSet> m_fileParameters;
    PtrOf<IProcessing> m_turn;
    PtrOf<IParameterSet> m_turnParameters;
    PtrOf<IRasterBuffer> m_write;
    PtrOf<IRasterBuffer> m_read;
    State m_state { kIdle };
    int32_t m_width { 0 }, m_height { 0 }, m_planes { 1 };
    int32_t m_linesDone { 0 };
    int32_t m_readLeft { 0 }, m_readAt { 0 };
    int32_t m_outWidth { 0 }, m_outHeight { 0 };
    int32_t m_swapMegabytes { 0 };
};
