#pragma once
// Raster transfer data intake: row and plane commands of a raster in any of the transfer
// methods (0-8, 10, 44), decoded with the codec library into whole rows handed to a sink.
#include "codec/CodecHolder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class KernelRasterBuffer;
class KernelRawBuffer;

namespace qz {
class CodecHolder;
class HwSwDecompressor;
} // namespace qz

namespace qz::intake {

// Receives every decoded row: one pointer per plane, each rowBytes() long.
class RowSink {
public:
    virtual uint32_t row(const uint8_t* const* planes, int planeCount) = 0;

protected:
    ~RowSink() = default;
};

class RasterIntake {
public:
    static constexpr uint32_t kCorrupt = 0x1000;
    static constexpr uint32_t kNoMemory = 0x4;
    static constexpr int kMaxPlanes = 8;

    // Method 44 decodes through the owner's buffers: `input` is pointed at the data of each
    // transfer while the decompressor reads it, `row` over the intake's row; without them
    // method 44 decodes nothing (kNoMemory).
    explicit RasterIntake(KernelRawBuffer* input = nullptr, KernelRasterBuffer* row = nullptr);
    ~RasterIntake();
    RasterIntake(const RasterIntake&) = delete;
    RasterIntake& operator=(const RasterIntake&) = delete;

    // A raster of width pixels, planes per row and bits per pixel of each plane (1 to 8, or 24);
    // methods 10 and 44 always give one 24-bit plane (44: 8-bit when bitsPerPixel is 8).
    uint32_t start(uint32_t width, int planes, int bitsPerPixel, int method);
    // Method 0-8, 10 or 44; any other value is 0.
    uint32_t setMethod(int method);
    int method() const { return m_method; }
    // The whole data of one row (lastPlane) or plane command.
    uint32_t transfer(const uint8_t* data, size_t size, bool lastPlane, RowSink& sink);
    // Rows of zeros (Y offset); under delta row the seed rows become zero.
    uint32_t blankRows(uint32_t rows, RowSink& sink);
    void end();

    int planes() const { return m_planes; }
    int bitsPerPixel() const { return m_bits; }
    uint32_t width() const { return m_width; }
    size_t rowBytes() const { return m_rowBytes; }
    static size_t rowBytesFor(uint32_t width, int bitsPerPixel) { return (size_t(width) * size_t(bitsPerPixel) + 7) / 8; }
    // The most bytes one compressed row of the raster may take, the size of the input buffer its
    // chunks are gathered in: method 10 (w - 7) / 255 + 3w + 2 for width w (the first term 0
    // below 7), method 44 the Halvark decompressor's own answer once it decodes, others 0.
    uint64_t compressedRowSize();

private:
    uint32_t decodePlane(int method, const uint8_t* data, size_t size);
    uint32_t emit(RowSink& sink);
    uint32_t adaptive(const uint8_t* data, size_t size, RowSink& sink);
    uint32_t ccitt(const uint8_t* data, size_t size, RowSink& sink);
    uint32_t rgbDelta(const uint8_t* data, size_t size, RowSink& sink);
    uint32_t halvark(const uint8_t* data, size_t size, RowSink& sink);
    void clearRows();
    void geometry(int planes, int bits);

    uint32_t m_width { 0 };
    int m_planes { 1 };
    int m_bits { 1 };
    int m_requestedPlanes { 1 };
    int m_requestedBits { 1 };
    int m_method { 0 };
    size_t m_rowBytes { 0 };
    int m_plane { 0 };
    std::vector<std::vector<uint8_t>> m_rows;
    // The decompressor of each line decoder code, made on first use.
    CodecHolder m_decoders[8];
    // Method 10: the RGB delta-row decoder in its holder, and its seed row.
    std::unique_ptr<CodecHolder> m_rgb;
    std::vector<uint8_t> m_rgbSeed;
    // Method 44: the Halvark decompressor component writing into the row.
    KernelRawBuffer* m_halvarkInput { nullptr };
    KernelRasterBuffer* m_halvarkRow { nullptr };
    struct Halvark;
    std::unique_ptr<Halvark> m_halvark;
    std::vector<uint8_t> m_block;
};

} // namespace qz::intake
