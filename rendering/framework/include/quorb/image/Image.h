#pragma once
// Descriptions of pixels, rasters and bitmaps, and the raster over a caller's buffer. Values
// are stored as given and returned unchanged; nothing here computes a layout.
#include <cstdint>

#include "quorb/Comparison.h"
#include "quorb/RurorExport.h"
#include "quorb/geometry/Geometry.h"
#include "quorb/io/Streams.h"
#include "quorb/nio/Buffers.h"

namespace quorb::image {

enum predef_pixel_format_type : std::uint32_t {
    pixel_format_undefined = 0,
    // 24-bit preview bitmaps.
    pixel_format_preview_rgb24 = 0x80000180u,
};

enum interleaving_type : std::int32_t {
    interleaving_pixel = 0,
    interleaving_preview = 1,
    interleaving_unset = -1,
};

class QUORB_API IColorModel : public extends<IObject> { };
class QUORB_API IPalette : public extends<IObject> { };

class QUORB_API IPixelInfo : public extends<IObject> {
public:
    virtual predef_pixel_format_type PixelFormat() const = 0;
    virtual const IColorModel* ColorModel() const = 0;
    // Bits per pixel.
    virtual unsigned int PixelSize() const = 0;
    virtual const IPalette* Palette() const = 0;
};

class QUORB_API IRasterInfo : public extends<IPixelInfo> {
public:
    virtual const geometry::ITSize2D<unsigned int>& SizeInPixels() const = 0;
    virtual interleaving_type Interleaving() const = 0;
};

class QUORB_API IBitmapInfo : public extends<IRasterInfo> {
public:
    virtual const geometry::ITPoint2D<int>& Resolution() const = 0;
};

class QUORB_API IRaster : public extends<IObject> {
public:
    virtual const IRasterInfo& RasterInfo() const = 0;
    virtual unsigned int PixelStride() const = 0;
    virtual unsigned int RowPitch() const = 0;
    virtual const nio::IConstLiteBuffer& ConstDataBuffer() const = 0;
    virtual const char* CompressionType() const = 0;
};

class QUORB_API IWritableRaster : public extends<IRaster, io::IFlushable> {
public:
    virtual const nio::ILiteBuffer& DataBuffer() const = 0;
};

// A resolution in x and y.
class QUORB_API PixelPoint : public virtual geometry::ITPoint2D<int> {
public:
    PixelPoint() = default;
    PixelPoint(const int& x, const int& y) : m_x(x), m_y(y) { }
    PixelPoint(const PixelPoint& other);
    PixelPoint& operator=(const PixelPoint& other);

    const int& X() const override { return m_x; }
    const int& Y() const override { return m_y; }
    void SetTo(const geometry::ITPoint2D<int>& other) override;
    void SetTo(const int& x, const int& y) override;

private:
    int m_x { 0 };
    int m_y { 0 };
};

class QUORB_API PixelInfo : public virtual IPixelInfo, public virtual ITEquatable<IPixelInfo> {
public:
    PixelInfo() = default;
    PixelInfo(const IColorModel* colorModel, unsigned int pixelSize, predef_pixel_format_type format,
        const IPalette* palette);
    explicit PixelInfo(const IPixelInfo& other);
    PixelInfo(const PixelInfo& other);
    PixelInfo& operator=(const PixelInfo& other);

    predef_pixel_format_type PixelFormat() const override { return m_format; }
    const IColorModel* ColorModel() const override { return m_colorModel; }
    unsigned int PixelSize() const override { return m_pixelSize; }
    const IPalette* Palette() const override { return m_palette; }
    // Same colour model and palette pointers; nothing else counts.
    bool Equals(const IPixelInfo& other) const override;

private:
    const IColorModel* m_colorModel { nullptr };
    std::uint32_t m_pixelSize { 0 };
    predef_pixel_format_type m_format { pixel_format_undefined };
    const IPalette* m_palette { nullptr };
};

class QUORB_API RasterInfo : public virtual IRasterInfo, public PixelInfo {
public:
    RasterInfo(const PixelInfo& pixel, const geometry::TSize2DWrapper<unsigned int>& size,
        const interleaving_type& interleaving);
    RasterInfo(const RasterInfo& other);
    RasterInfo& operator=(const RasterInfo& other);
    ~RasterInfo() override;
    // Size 0 by 0, interleaving unset.
    RasterInfo();

    const geometry::ITSize2D<unsigned int>& SizeInPixels() const override { return m_size; }
    interleaving_type Interleaving() const override { return m_interleaving; }

private:
    geometry::TSize2DWrapper<unsigned int> m_size;
    interleaving_type m_interleaving { interleaving_unset };
};

class QUORB_API BitmapInfo : public virtual RasterInfo, public virtual IBitmapInfo {
public:
    BitmapInfo(const geometry::ITPoint2D<int>& resolution, const RasterInfo& raster);
    BitmapInfo(const BitmapInfo& other);

    const geometry::ITPoint2D<int>& Resolution() const override { return m_resolution; }

private:
    PixelPoint m_resolution;
};

// A raster description over a buffer. It owns one reference to each and gives them up with
// Discard when destroyed: the buffer first, then the description.
class QUORB_API Raster : public virtual IWritableRaster {
public:
    Raster(const IRasterInfo& info, const nio::ILiteBuffer& buffer, unsigned int pixelStride,
        unsigned int rowPitch);
    ~Raster() override;
    Raster(const Raster&) = delete;
    Raster& operator=(const Raster&) = delete;

    const IRasterInfo& RasterInfo() const override { return *m_info; }
    unsigned int PixelStride() const override { return m_pixelStride; }
    unsigned int RowPitch() const override { return m_rowPitch; }
    const nio::IConstLiteBuffer& ConstDataBuffer() const override { return *m_buffer; }
    const char* CompressionType() const override { return nullptr; }
    const nio::ILiteBuffer& DataBuffer() const override { return *m_buffer; }
    // Not offered: NotSupportedException.
    bool IsBad() const override;
    bool IsEndOfStream() const override;
    void Flush() override;

private:
    nio::ILiteBuffer* m_buffer;
    IRasterInfo* m_info;
    std::uint32_t m_pixelStride;
    std::uint32_t m_rowPitch;
};

} // namespace quorb::image
