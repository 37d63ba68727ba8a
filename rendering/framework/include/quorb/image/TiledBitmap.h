#pragma once
// A bitmap produced in tiles of equal size, numbered row by row; its height may stay open
// until the bitmap is complete.
#include <cstdint>

#include "quorb/IndexPoint.h"
#include "quorb/RurorExport.h"
#include "quorb/image/Image.h"

namespace quorb::image {

// A bitmap or tile dimension not yet known.
inline constexpr std::uint32_t kUnsetDimension = 0xFFFFFFFFu;
// A grid dimension that cannot be computed.
inline constexpr int kOpenGrid = 0x7FFFFFFF;

class QUORB_API ITiledBitmapInfo : public extends<IBitmapInfo> {
public:
    virtual const IIndexPoint& TileGridSize() const = 0;
    virtual const geometry::ITSize2D<unsigned int>& TileSize() const = 0;
};

class QUORB_API ITile : public extends<IRaster> {
public:
    virtual const ITiledBitmapInfo& TiledBitmapInfo() const = 0;
    virtual const IIndexPoint& GridIndex() const = 0;
    virtual const geometry::ITPoint2D<int>& Position() const = 0;
};

// Reports the whole bitmap through IRasterInfo; its RasterInfo part describes one tile.
class QUORB_API TiledBitmapInfo : public virtual ITiledBitmapInfo, public RasterInfo {
public:
    TiledBitmapInfo(const geometry::ITSize2D<unsigned int>& bitmapSize,
        const geometry::ITPoint2D<int>& resolution, const RasterInfo& tile);
    TiledBitmapInfo(const TiledBitmapInfo& other);
    TiledBitmapInfo& operator=(const TiledBitmapInfo& other);

    const geometry::ITSize2D<unsigned int>& SizeInPixels() const override { return m_bitmapSize; }
    interleaving_type Interleaving() const override { return RasterInfo::Interleaving(); }
    predef_pixel_format_type PixelFormat() const override { return RasterInfo::PixelFormat(); }
    const IColorModel* ColorModel() const override { return RasterInfo::ColorModel(); }
    unsigned int PixelSize() const override { return RasterInfo::PixelSize(); }
    const IPalette* Palette() const override { return RasterInfo::Palette(); }
    bool Equals(const IPixelInfo& other) const override { return PixelInfo::Equals(other); }
    const geometry::ITPoint2D<int>& Resolution() const override { return m_resolution; }
    const geometry::ITSize2D<unsigned int>& TileSize() const override { return m_tileSize; }
    const IIndexPoint& TileGridSize() const override { return m_grid; }

    // Sets an open height once; false when it is set already or the height is -1.
    bool UpdateBitmapHeight(int height);

private:
    void ComputeGrid(bool columns, bool rows);

    geometry::TSize2DWrapper<unsigned int> m_bitmapSize;
    geometry::TPoint2DWrapper<int> m_resolution;
    geometry::TSize2DWrapper<unsigned int> m_tileSize;
    IndexPoint m_grid;
};

class QUORB_API Tile : public virtual ITile, public Raster {
public:
    Tile(const nio::ILiteBuffer& buffer, const ITiledBitmapInfo& bitmap, const IRasterInfo& info,
        unsigned int index, unsigned int pixelStride, unsigned int rowPitch);
    ~Tile() override;

    const ITiledBitmapInfo& TiledBitmapInfo() const override { return *m_bitmap; }
    const IIndexPoint& GridIndex() const override { return m_index; }
    const geometry::ITPoint2D<int>& Position() const override { return m_position; }
    const IRasterInfo& RasterInfo() const override { return Raster::RasterInfo(); }
    unsigned int PixelStride() const override { return Raster::PixelStride(); }
    unsigned int RowPitch() const override { return Raster::RowPitch(); }
    const nio::IConstLiteBuffer& ConstDataBuffer() const override { return Raster::ConstDataBuffer(); }
    const char* CompressionType() const override { return Raster::CompressionType(); }

private:
    IndexPoint m_index;
    ITiledBitmapInfo* m_bitmap;
    geometry::TPoint2DWrapper<int> m_position;
};

// Hands out the tiles of one bitmap one after the other; the last row gets the height left.
class QUORB_API TiledBitmap {
public:
    TiledBitmap(const geometry::ITSize2D<unsigned int>& bitmapSize,
        const geometry::ITPoint2D<int>& resolution, unsigned int pixelStride, unsigned int rowPitch,
        const RasterInfo& tile);
    ~TiledBitmap();
    TiledBitmap(const TiledBitmap&) = delete;
    TiledBitmap& operator=(const TiledBitmap&) = delete;

    bool UpdateBitmapHeight(int height);
    // A new tile over the buffer (which the tile then owns), owned by the caller.
    ITile* CreateTile(const nio::ILiteBuffer& buffer);
    const TiledBitmapInfo& Info() const { return *m_info; }

private:
    TiledBitmapInfo* m_info;
    RasterInfo* m_tileInfo;
    std::uint32_t m_pixelStride;
    std::uint32_t m_rowPitch;
    std::uint32_t m_created { 0 };
};

} // namespace quorb::image
