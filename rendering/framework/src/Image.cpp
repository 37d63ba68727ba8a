#include "quorb/Exceptions.h"
#include "quorb/image/Image.h"
#include "quorb/image/TiledBitmap.h"

namespace quorb::image {

PixelPoint::PixelPoint(const PixelPoint& other)
    : IInterface(other), IStringProperties(other), IProperties(other), IDiscardable(other),
      IObject(other), geometry::ITPoint2D<int>(other), m_x(other.m_x), m_y(other.m_y)
{
}

PixelPoint& PixelPoint::operator=(const PixelPoint& other)
{
    if (this != &other) {
        m_x = other.m_x;
        m_y = other.m_y;
    }
    return *this;
}

void PixelPoint::SetTo(const geometry::ITPoint2D<int>& other)
{
    m_x = other.X();
    m_y = other.Y();
}

void PixelPoint::SetTo(const int& x, const int& y)
{
    m_x = x;
    m_y = y;
}

PixelInfo::PixelInfo(const IColorModel* colorModel, unsigned int pixelSize,
    predef_pixel_format_type format, const IPalette* palette)
    : m_colorModel(colorModel), m_pixelSize(pixelSize), m_format(format), m_palette(palette)
{
}

PixelInfo::PixelInfo(const IPixelInfo& other)
{
    m_colorModel = other.ColorModel();
    m_pixelSize = other.PixelSize();
    m_format = other.PixelFormat();
    m_palette = other.Palette();
}

PixelInfo::PixelInfo(const PixelInfo& other)
    : IInterface(other), IStringProperties(other), IProperties(other), IDiscardable(other),
      IObject(other), IPixelInfo(other), ITEquatable<IPixelInfo>(other),
      m_colorModel(other.m_colorModel), m_pixelSize(other.m_pixelSize), m_format(other.m_format),
      m_palette(other.m_palette)
{
}

PixelInfo& PixelInfo::operator=(const PixelInfo& other)
{
    m_colorModel = other.m_colorModel;
    m_pixelSize = other.m_pixelSize;
    m_format = other.m_format;
    m_palette = other.m_palette;
    return *this;
}

bool PixelInfo::Equals(const IPixelInfo& other) const
{
    if (&other == this)
        return true;
    if (ColorModel() != other.ColorModel())
        return false;
    return Palette() == other.Palette();
}

RasterInfo::RasterInfo() = default;

RasterInfo::RasterInfo(const PixelInfo& pixel, const geometry::TSize2DWrapper<unsigned int>& size,
    const interleaving_type& interleaving)
    : PixelInfo(pixel)
    , m_interleaving(interleaving)
{
    m_size.SetTo(size.Width(), size.Height());
}

RasterInfo::RasterInfo(const RasterInfo& other)
    : IInterface(other), IStringProperties(other), IProperties(other), IDiscardable(other),
      IObject(other), IPixelInfo(other), IRasterInfo(other), ITEquatable<IPixelInfo>(other),
      PixelInfo(other), m_size(other.m_size), m_interleaving(other.m_interleaving)
{
}

RasterInfo& RasterInfo::operator=(const RasterInfo& other)
{
    m_size = other.m_size;
    m_interleaving = other.m_interleaving;
    PixelInfo::operator=(other);
    return *this;
}

RasterInfo::~RasterInfo() = default;

BitmapInfo::BitmapInfo(const geometry::ITPoint2D<int>& resolution, const image::RasterInfo& raster)
    : RasterInfo(raster)
{
    m_resolution.SetTo(resolution);
}

BitmapInfo::BitmapInfo(const BitmapInfo& other)
    : IInterface(other), IStringProperties(other), IProperties(other), IDiscardable(other),
      IObject(other), IPixelInfo(other), IRasterInfo(other), ITEquatable<IPixelInfo>(other),
      RasterInfo(other), IBitmapInfo(other), m_resolution(other.m_resolution)
{
}

Raster::Raster(const IRasterInfo& info, const nio::ILiteBuffer& buffer, unsigned int pixelStride,
    unsigned int rowPitch)
    : m_buffer(const_cast<nio::ILiteBuffer*>(&buffer))
    , m_info(const_cast<IRasterInfo*>(&info))
    , m_pixelStride(pixelStride)
    , m_rowPitch(rowPitch)
{
}

Raster::~Raster()
{
    m_buffer->Discard();
    m_info->Discard();
}

bool Raster::IsBad() const
{
    throw NotSupportedException("quorb::image::Raster::IsBad() not implemented yet");
}

bool Raster::IsEndOfStream() const
{
    throw NotSupportedException("quorb::image::Raster::IsEndOfStream() not implemented yet");
}

void Raster::Flush() { throw NotSupportedException("quorb::image::Raster::Flush() not implemented yet"); }

namespace {

std::uint32_t GridDimension(std::uint32_t bitmap, std::uint32_t tile)
{
    if (tile == kUnsetDimension || tile == 0 || bitmap == kUnsetDimension)
        return kOpenGrid;
    return bitmap / tile + (bitmap % tile ? 1 : 0);
}

} // namespace

TiledBitmapInfo::TiledBitmapInfo(const geometry::ITSize2D<unsigned int>& bitmapSize,
    const geometry::ITPoint2D<int>& resolution, const image::RasterInfo& tile)
    : RasterInfo(tile)
{
    m_resolution.SetTo(resolution.X(), resolution.Y());
    m_bitmapSize.SetTo(bitmapSize.Width(), bitmapSize.Height());
    m_tileSize.SetTo(tile.SizeInPixels().Width(), tile.SizeInPixels().Height());
    if (m_tileSize.Width() == 0 || m_tileSize.Height() == 0)
        throw ArgumentException("m_tileSize", "Can't create a quorb::image::TiledBitmapInfo: invalid tile size");
    if (m_resolution.X() == 0 || m_resolution.Y() == 0)
        throw ArgumentException("m_resolution", "Can't create a quorb::image::TiledBitmapInfo: invalid resolution");
    ComputeGrid(true, true);
}

TiledBitmapInfo::TiledBitmapInfo(const TiledBitmapInfo& other)
    : IInterface(other), IStringProperties(other), IProperties(other), IDiscardable(other),
      IObject(other), IPixelInfo(other), IRasterInfo(other), IBitmapInfo(other),
      ITiledBitmapInfo(other), ITEquatable<IPixelInfo>(other), RasterInfo(other),
      m_bitmapSize(other.m_bitmapSize), m_resolution(other.m_resolution),
      m_tileSize(other.m_tileSize), m_grid(other.m_grid)
{
}

TiledBitmapInfo& TiledBitmapInfo::operator=(const TiledBitmapInfo& other)
{
    RasterInfo::operator=(other);
    m_bitmapSize = other.m_bitmapSize;
    m_resolution = other.m_resolution;
    m_tileSize = other.m_tileSize;
    m_grid = other.m_grid;
    return *this;
}

void TiledBitmapInfo::ComputeGrid(bool columns, bool rows)
{
    int column = m_grid.Column();
    int row = m_grid.Row();
    if (columns)
        column = static_cast<int>(GridDimension(m_bitmapSize.Width(), m_tileSize.Width()));
    if (rows)
        row = static_cast<int>(GridDimension(m_bitmapSize.Height(), m_tileSize.Height()));
    m_grid = IndexPoint(column, row);
}

bool TiledBitmapInfo::UpdateBitmapHeight(int height)
{
    if (m_bitmapSize.Height() != kUnsetDimension)
        return false;
    if (height == -1)
        return false;
    m_bitmapSize.SetTo(m_bitmapSize.Width(), static_cast<unsigned int>(height));
    ComputeGrid(false, true);
    return true;
}

namespace {

// Checked before the raster part takes over the buffer and the description, so that a refused
// tile leaves the caller's references with the caller.
const nio::ILiteBuffer& PlaceableBuffer(const nio::ILiteBuffer& buffer, const ITiledBitmapInfo& bitmap)
{
    const auto columns = static_cast<std::uint32_t>(bitmap.TileGridSize().Column());
    const std::uint32_t width = bitmap.TileSize().Width();
    const std::uint32_t height = bitmap.TileSize().Height();
    if (columns == static_cast<std::uint32_t>(kOpenGrid) || columns == 0)
        throw ArgumentException("gridDimension", "Cannot build a tile: invalid gridDimension");
    if (width == kUnsetDimension || height == kUnsetDimension)
        throw ArgumentException("tileSize", "Cannot build a tile: invalid tileSize");
    return buffer;
}

} // namespace

Tile::Tile(const nio::ILiteBuffer& buffer, const ITiledBitmapInfo& bitmap, const IRasterInfo& info,
    unsigned int index, unsigned int pixelStride, unsigned int rowPitch)
    : Raster(info, PlaceableBuffer(buffer, bitmap), pixelStride, rowPitch)
    , m_bitmap(const_cast<ITiledBitmapInfo*>(&bitmap))
{
    const auto columns = static_cast<std::uint32_t>(bitmap.TileGridSize().Column());
    const std::uint32_t width = bitmap.TileSize().Width();
    const std::uint32_t height = bitmap.TileSize().Height();
    const std::uint32_t column = index % columns;
    const std::uint32_t row = index / columns;
    m_index = IndexPoint(static_cast<int>(column), static_cast<int>(row));
    m_position.SetTo(static_cast<int>(column * width), static_cast<int>(row * height));
}

Tile::~Tile() { m_bitmap->Discard(); }

TiledBitmap::TiledBitmap(const geometry::ITSize2D<unsigned int>& bitmapSize,
    const geometry::ITPoint2D<int>& resolution, unsigned int pixelStride, unsigned int rowPitch,
    const image::RasterInfo& tile)
    : m_info(new (true) TiledBitmapInfo(bitmapSize, resolution, tile))
    , m_tileInfo(nullptr)
    , m_pixelStride(pixelStride)
    , m_rowPitch(rowPitch)
{
    try {
        m_tileInfo = new (true) RasterInfo(tile);
    } catch (...) {
        m_info->release();
        throw;
    }
}

TiledBitmap::~TiledBitmap()
{
    m_info->release();
    m_tileInfo->release();
}

bool TiledBitmap::UpdateBitmapHeight(int height) { return m_info->UpdateBitmapHeight(height); }

ITile* TiledBitmap::CreateTile(const nio::ILiteBuffer& buffer)
{
    m_info->duplicate();
    try {
        const auto rows = static_cast<std::uint32_t>(m_info->TileGridSize().Row());
        const auto columns = static_cast<std::uint32_t>(m_info->TileGridSize().Column());
        const std::uint32_t bitmapHeight = m_info->SizeInPixels().Height();
        if (bitmapHeight != kUnsetDimension && m_created >= (rows - 1) * columns) {
            const std::uint32_t lastRow = bitmapHeight - (rows - 1) * m_info->TileSize().Height();
            const PixelInfo pixel(nullptr, m_tileInfo->PixelSize(), m_tileInfo->PixelFormat(), nullptr);
            const geometry::TSize2DWrapper<unsigned int> size(m_tileInfo->SizeInPixels().Width(), lastRow);
            const RasterInfo replacement(pixel, size, m_tileInfo->Interleaving());
            RasterInfo* copy = new (true) RasterInfo(replacement);
            m_tileInfo->release();
            m_tileInfo = copy;
        }
        m_tileInfo->duplicate();
        try {
            ITile* tile = new (true) Tile(buffer, *m_info, *m_tileInfo, m_created, m_pixelStride, m_rowPitch);
            ++m_created;
            return tile;
        } catch (...) {
            m_tileInfo->release();
            throw;
        }
    } catch (...) {
        m_info->release();
        throw;
    }
}

} // namespace quorb::image
