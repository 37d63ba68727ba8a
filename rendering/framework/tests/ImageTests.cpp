#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include <boost/units/quantity.hpp>
#include <boost/units/systems/si/length.hpp>

#include "quorb/Exceptions.h"
#include "quorb/IndexPoint.h"
#include "quorb/color/ColorSpace.h"
#include "quorb/geometry/InchLength.h"
#include "quorb/geometry/SimpleLength.h"
#include "quorb/image/TiledBitmap.h"

namespace {

using namespace quorb;
using namespace quorb::image;
using geometry::InchLength;
using geometry::TSize2DWrapper;

// A buffer that counts how often its holders give it up.
class CountedBuffer : public virtual nio::ILiteBuffer {
public:
    int* discards;
    explicit CountedBuffer(int* counter) : discards(counter) { }
    bool HasArray() const override { return true; }
    qel_array_type<const void> GetConstArray() const override { return { nullptr, 0 }; }
    qel_array_type<void> GetArray() const override { return { nullptr, 0 }; }
    std::uint64_t Capacity() const override { return 0; }
    void Discard() override
    {
        ++*discards;
        IObject::Discard();
    }
};

RasterInfo TileDescription(unsigned int width, unsigned int height)
{
    return RasterInfo(PixelInfo(nullptr, 24, pixel_format_preview_rgb24, nullptr),
        TSize2DWrapper<unsigned int>(width, height), interleaving_preview);
}

TEST(QuorbImageDescriptions, ValuesAreKeptAsGiven)
{
    const PixelInfo preview(nullptr, 24, pixel_format_preview_rgb24, nullptr);
    const PixelInfo other(nullptr, 8, pixel_format_undefined, nullptr);
    EXPECT_TRUE(preview.Equals(other));
    const auto* palette = reinterpret_cast<const IPalette*>(&preview);
    EXPECT_FALSE(preview.Equals(PixelInfo(nullptr, 24, pixel_format_preview_rgb24, palette)));

    const RasterInfo unset;
    EXPECT_EQ(unset.SizeInPixels().Width(), 0u);
    EXPECT_EQ(unset.Interleaving(), -1);
    const RasterInfo copy(unset);
    EXPECT_EQ(copy.Interleaving(), -1);

    const RasterInfo raster = TileDescription(640, 480);
    const BitmapInfo bitmap(PixelPoint(100, 100), raster);
    EXPECT_EQ(bitmap.Resolution().X(), 100);
    EXPECT_EQ(bitmap.Resolution().Y(), 100);
    EXPECT_EQ(bitmap.SizeInPixels().Width(), 640u);
    EXPECT_EQ(bitmap.SizeInPixels().Height(), 480u);
    EXPECT_EQ(bitmap.Interleaving(), interleaving_preview);
    EXPECT_EQ(bitmap.PixelSize(), 24u);
    EXPECT_EQ(bitmap.PixelFormat(), pixel_format_preview_rgb24);
}

TEST(QuorbImageDescriptions, RasterKeepsItsNumbersAndGivesUpItsReferences)
{
    int discards = 0;
    auto* buffer = new (true) CountedBuffer(&discards);
    auto* info = new (true) RasterInfo(TileDescription(10, 10));
    info->duplicate();
    {
        // Inconsistent numbers are kept as they are.
        Raster raster(*info, *buffer, 7, 3);
        EXPECT_EQ(raster.PixelStride(), 7u);
        EXPECT_EQ(raster.RowPitch(), 3u);
        EXPECT_EQ(raster.CompressionType(), nullptr);
        EXPECT_EQ(&raster.RasterInfo(), info);
        EXPECT_EQ(&raster.DataBuffer(), buffer);
        try {
            raster.Flush();
            ADD_FAILURE();
        } catch (const INotSupportedException& error) {
            EXPECT_STREQ(error.Message(), "quorb::image::Raster::Flush() not implemented yet");
        }
        EXPECT_THROW(raster.IsBad(), INotSupportedException);
        EXPECT_THROW(raster.IsEndOfStream(), INotSupportedException);
    }
    EXPECT_EQ(discards, 1);
    EXPECT_EQ(info->release(), 0);
}

TEST(QuorbTiledBitmaps, GridAndTileSizes)
{
    constexpr std::uint32_t unset = kUnsetDimension;
    struct Row {
        std::uint32_t width, height, tileWidth, tileHeight;
        int columns, rows;
        std::uint32_t lastRowHeight; // of the tiles in the last row
    };
    // Worked out by hand: columns = ceil(width / tileWidth), rows likewise; the last row keeps
    // height - (rows - 1) * tileHeight.
    const Row rows[] = {
        { 1000, 950, 256, 256, 4, 4, 182 },
        { 1024, 1024, 256, 256, 4, 4, 256 },
        { 1000, unset, 256, 256, 4, kOpenGrid, 256 },
        { 1, 1, 256, 128, 1, 1, 1 },
        { 513, 300, 512, 100, 2, 3, 100 },
        { 513, 301, 512, 100, 2, 4, 1 },
        { unset, 100, 256, 256, kOpenGrid, 1, 100 },
    };
    for (const Row& row : rows) {
        const TSize2DWrapper<unsigned int> size(row.width, row.height);
        TiledBitmap bitmap(size, PixelPoint(300, 300), 3, row.tileWidth * 3, TileDescription(row.tileWidth, row.tileHeight));
        EXPECT_EQ(bitmap.Info().TileGridSize().Column(), row.columns) << row.width;
        EXPECT_EQ(bitmap.Info().TileGridSize().Row(), row.rows) << row.height;
        EXPECT_EQ(bitmap.Info().SizeInPixels().Width(), row.width);
        EXPECT_EQ(bitmap.Info().TileSize().Height(), row.tileHeight);
        if (row.columns == kOpenGrid) {
            nio::ByteBuffer* buffer = new (true) nio::ByteBuffer;
            try {
                bitmap.CreateTile(*buffer);
                ADD_FAILURE();
            } catch (const IArgumentException& error) {
                EXPECT_STREQ(error.ArgumentName(), "gridDimension");
                EXPECT_STREQ(error.Message(), "Cannot build a tile: invalid gridDimension");
            }
            buffer->release();
            continue;
        }
        const int tiles = row.rows == kOpenGrid ? row.columns * 3 : row.columns * row.rows;
        for (int index = 0; index < tiles; ++index) {
            ITile* tile = bitmap.CreateTile(*new (true) nio::ByteBuffer);
            const int column = index % row.columns;
            const int line = index / row.columns;
            EXPECT_EQ(tile->GridIndex().Column(), column);
            EXPECT_EQ(tile->GridIndex().Row(), line);
            EXPECT_EQ(tile->Position().X(), static_cast<int>(column * row.tileWidth));
            EXPECT_EQ(tile->Position().Y(), static_cast<int>(line * row.tileHeight));
            const bool lastRow = row.rows != kOpenGrid && line == row.rows - 1;
            EXPECT_EQ(tile->RasterInfo().SizeInPixels().Height(), lastRow ? row.lastRowHeight : row.tileHeight)
                << row.width << "x" << row.height << " tile " << index;
            EXPECT_EQ(tile->RasterInfo().SizeInPixels().Width(), row.tileWidth);
            EXPECT_EQ(tile->RowPitch(), row.tileWidth * 3);
            tile->release();
        }
    }
}

TEST(QuorbTiledBitmaps, HeightSetOnce)
{
    const TSize2DWrapper<unsigned int> size(1000, kUnsetDimension);
    TiledBitmap bitmap(size, PixelPoint(100, 100), 3, 768, TileDescription(256, 256));
    EXPECT_FALSE(bitmap.UpdateBitmapHeight(-1));
    EXPECT_TRUE(bitmap.UpdateBitmapHeight(600));
    EXPECT_EQ(bitmap.Info().TileGridSize().Row(), 3);
    EXPECT_EQ(bitmap.Info().TileGridSize().Column(), 4);
    EXPECT_FALSE(bitmap.UpdateBitmapHeight(700));
    EXPECT_EQ(bitmap.Info().SizeInPixels().Height(), 600u);
    const TiledBitmapInfo copy(bitmap.Info());
    EXPECT_EQ(copy.TileGridSize().Row(), 3);
    EXPECT_TRUE(dynamic_cast<const IndexPoint&>(copy.TileGridSize()).Equals(bitmap.Info().TileGridSize()));
}

TEST(QuorbTiledBitmaps, RefusedDescriptions)
{
    struct Row {
        unsigned int tileWidth;
        int resolutionY;
        const char* argument;
    };
    for (const Row& row : { Row { 0, 100, "m_tileSize" }, Row { 256, 0, "m_resolution" }, Row { 0, 0, "m_tileSize" } }) {
        try {
            TiledBitmapInfo info(TSize2DWrapper<unsigned int>(100, 100), PixelPoint(100, row.resolutionY),
                TileDescription(row.tileWidth, 256));
            ADD_FAILURE();
        } catch (const IArgumentException& error) {
            EXPECT_STREQ(error.ArgumentName(), row.argument);
        }
    }
    // A negative resolution is accepted.
    TiledBitmapInfo negative(TSize2DWrapper<unsigned int>(100, 100), PixelPoint(-1, -1), TileDescription(10, 10));
    EXPECT_EQ(negative.Resolution().X(), -1);
}

TEST(QuorbTiledBitmaps, TilePlacement)
{
    const TiledBitmapInfo info(TSize2DWrapper<unsigned int>(1024, 1024), PixelPoint(100, 100), TileDescription(256, 128));
    info.duplicate(); // the tile gives one reference up
    info.duplicate(); // and so does the raster part, for the description
    auto* buffer = new (true) nio::ByteBuffer;
    {
        Tile tile(*buffer, info, info, 5, 3, 768);
        EXPECT_EQ(tile.GridIndex().Column(), 1);
        EXPECT_EQ(tile.GridIndex().Row(), 1);
        EXPECT_EQ(tile.Position().X(), 256);
        EXPECT_EQ(tile.Position().Y(), 128);
        EXPECT_EQ(&tile.TiledBitmapInfo(), &info);
    }
    EXPECT_EQ(info.duplicate(), 2);
}

TEST(QuorbGeometry, IndexPoints)
{
    const IndexPoint a(3, 5);
    EXPECT_EQ(a.Column(), 3);
    EXPECT_EQ(a.Row(), 5);
    EXPECT_TRUE(a.Equals(IndexPoint(3, 5)));
    EXPECT_FALSE(a.Equals(IndexPoint(5, 3)));
    EXPECT_TRUE(a.Equals(a));
}

TEST(QuorbGeometry, InchLengthsAgainstBoostUnits)
{
    using namespace boost::units;
    struct Row {
        double inches;
        bool exact; // converts through metres without change
    };
    for (const Row& row : { Row { 1.0, true }, Row { 2.5, true }, Row { 10.0, true }, Row { 100.0, true },
             Row { 3.0, false } }) {
        const geometry::units::inch_length quantity = row.inches * geometry::units::inch_unit();
        const InchLength length(quantity);
        // The length in metres, as Boost.Units converts it.
        const boost::units::quantity<si::length> inMeters(quantity);
        EXPECT_DOUBLE_EQ(length.MetersPerUnit() * length.Value(), inMeters.value());
        InchLength assigned;
        assigned.Assign(length);
        EXPECT_EQ(assigned.Value() == row.inches, row.exact) << row.inches;
        EXPECT_TRUE(assigned.Value() == (0.0254 * row.inches) * geometry::kInchesPerMeter);
        EXPECT_TRUE(length.Equals(InchLength(row.inches)));
    }
    InchLength three(3.0);
    InchLength copy;
    copy.Assign(three);
    EXPECT_EQ(copy.Value(), 2.9999999999999996);
    EXPECT_EQ(three.CompareTo(InchLength(3.0)), 1);
    EXPECT_EQ(InchLength(2.5).CompareTo(InchLength(2.5)), 0);
    EXPECT_EQ(InchLength(3.0).CompareTo(InchLength(2.5)), 1);
    EXPECT_EQ(InchLength(2.5).CompareTo(InchLength(3.0)), -1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(InchLength(nan).CompareTo(InchLength(1.0)), 0);
    EXPECT_FALSE(InchLength(nan).Equals(InchLength(nan)));
    EXPECT_EQ(geometry::ZeroLength().Value(), 0.0);
}

TEST(QuorbGeometry, LengthRectangles)
{
    using geometry::ortho::detail::LengthRectangle;
    const LengthRectangle flipped(10, 20, -4, -6);
    EXPECT_EQ(flipped.Position().X().Value(), 6.0);
    EXPECT_EQ(flipped.Position().Y().Value(), 14.0);
    EXPECT_EQ(flipped.Size().Width().Value(), 4.0);
    EXPECT_EQ(flipped.Size().Height().Value(), 6.0);
    EXPECT_TRUE(flipped.Equals(LengthRectangle(6, 14, 4, 6)));
    const LengthRectangle negativeZero(10, 20, -0.0, 1);
    EXPECT_EQ(negativeZero.Position().X().Value(), 10.0);
    EXPECT_TRUE(std::signbit(negativeZero.Size().Width().Value()));
    const LengthRectangle withNan(1, 2, std::nan(""), 3);
    EXPECT_FALSE(withNan.Equals(withNan));
    EXPECT_EQ(withNan.Position().X().Value(), 1.0);
    const LengthRectangle empty;
    EXPECT_TRUE(empty.Equals(LengthRectangle(0, 0, 0, 0)));
    // From wrappers: values taken as they are.
    const geometry::TPoint2DWrapper<geometry::TLength<double>> position(InchLength(1), InchLength(2));
    const geometry::TSize2DWrapper<geometry::TLength<double>> size(InchLength(-3), InchLength(4));
    const LengthRectangle fromWrappers(position, size);
    EXPECT_TRUE(fromWrappers.Equals(LengthRectangle(-2, 2, 3, 4)));
    // Points compare by length, set by assignment (which converts).
    geometry::TPoint2DWrapper<geometry::TLength<double>> point;
    point.SetTo(InchLength(3.0), InchLength(2.5));
    EXPECT_EQ(point.X().Value(), 2.9999999999999996);
    EXPECT_TRUE(point.Equals(position) == false);
}

// A client holding only the rectangle, point and size interfaces gets abstract lengths: it can
// compare and assign what Position and Size answer without knowing the inch length.
TEST(QuorbGeometry, LengthRectangleThroughItsInterfaces)
{
    using geometry::InchLength;
    using geometry::TLength;
    const geometry::ortho::detail::LengthRectangle rectangle(1, 10, 2.5, 100);
    const geometry::ortho::ITRectangle2D<TLength<double>>& area = rectangle;
    const geometry::ITPoint2D<TLength<double>>& position = area.Position();
    const geometry::ITSize2D<TLength<double>>& size = area.Size();
    EXPECT_EQ(position.X().CompareTo(InchLength(1.0)), 0);
    EXPECT_EQ(position.Y().CompareTo(InchLength(2.5)), 1);
    EXPECT_EQ(size.Width().CompareTo(InchLength(10.0)), -1);
    EXPECT_TRUE(size.Height().Equals(InchLength(100.0)));

    // The point wrapper is equatable with any point of abstract lengths; the argument's
    // lengths are asked.
    geometry::TPoint2DWrapper<TLength<double>> point(InchLength(1.0), InchLength(10.0));
    const ITEquatable<geometry::ITPoint2D<TLength<double>>>& equatable = point;
    EXPECT_TRUE(equatable.Equals(position));
    geometry::ITPoint2D<TLength<double>>& settable = point;
    settable.SetTo(size.Width(), size.Height());
    EXPECT_EQ(point.X().Value(), 2.5);
    EXPECT_FALSE(equatable.Equals(position));
    EXPECT_TRUE(rectangle.Equals(geometry::ortho::detail::LengthRectangle(1, 10, 2.5, 100)));
}

TEST(QuorbGeometry, SimpleLengthsKeepValueAndUnit)
{
    const geometry::SimpleLength<double> unset;
    EXPECT_TRUE(std::isnan(unset.Value()));
    EXPECT_TRUE(std::isnan(unset.MetersPerUnit()));
    const geometry::SimpleLength<double> copy(unset);
    EXPECT_TRUE(std::isnan(copy.Value()));

    // A page of 2000 by 1000 pixels at 200 dots per inch, in pixels of 0.000127 m.
    const double pixel = 0.0254 / 200;
    auto* area = new geometry::LengthArea<double>(geometry::LengthPoint<double>(0, 0, pixel, pixel),
        geometry::LengthSize<double>(2000, 1000, pixel, pixel));
    EXPECT_EQ(area->Size().Width().Value(), 2000.0);
    EXPECT_EQ(area->Size().Width().MetersPerUnit(), pixel);
    EXPECT_NEAR(area->Size().Width().Value() * area->Size().Width().MetersPerUnit() * 1e6, 254000.0, 1e-6);
    // Copied from another implementation: value and unit separately, not converted.
    geometry::LengthPoint<double> point(0, 0, 1, 1);
    point.SetTo(InchLength(3.0), InchLength(2.5));
    EXPECT_EQ(point.X().Value(), 3.0);
    EXPECT_EQ(point.X().MetersPerUnit(), 0.0254);
    EXPECT_EQ(point.Y().Value(), 2.5);

    // The area answers its own position and size: set through them, later readers see the change.
    const auto& position = area->Position();
    EXPECT_EQ(&area->Position(), &position);
    const_cast<geometry::ITPoint2D<geometry::ITLength<double>>&>(position).SetTo(point);
    const_cast<geometry::ITSize2D<geometry::ITLength<double>>&>(area->Size())
        .SetTo(geometry::SimpleLength<double>(7, 0.5), geometry::SimpleLength<double>(9, 0.25));
    EXPECT_EQ(area->Position().X().Value(), 3.0);
    EXPECT_EQ(area->Position().X().MetersPerUnit(), 0.0254);
    EXPECT_EQ(area->Position().Y().Value(), 2.5);
    EXPECT_EQ(area->Size().Width().Value(), 7.0);
    EXPECT_EQ(area->Size().Width().MetersPerUnit(), 0.5);
    EXPECT_EQ(area->Size().Height().Value(), 9.0);
    EXPECT_EQ(area->Size().Height().MetersPerUnit(), 0.25);

    // Made from any length, and from any point and size of lengths: value and unit copied, the
    // copies are the area's own.
    const geometry::SimpleLength<double> fromInches(InchLength(3.0));
    EXPECT_EQ(fromInches.Value(), 3.0);
    EXPECT_EQ(fromInches.MetersPerUnit(), 0.0254);
    const geometry::SimpleLength<double> fromUnset(static_cast<const geometry::ITLength<double>&>(unset));
    EXPECT_TRUE(std::isnan(fromUnset.Value()));
    EXPECT_TRUE(std::isnan(fromUnset.MetersPerUnit()));
    const geometry::ortho::ITRectangle2D<geometry::ITLength<double>>& rectangle = *area;
    auto* areaCopy = new geometry::LengthArea<double>(rectangle.Position(), rectangle.Size());
    EXPECT_NE(&areaCopy->Position(), &area->Position());
    EXPECT_EQ(areaCopy->Position().X().Value(), 3.0);
    EXPECT_EQ(areaCopy->Position().X().MetersPerUnit(), 0.0254);
    EXPECT_EQ(areaCopy->Size().Height().Value(), 9.0);
    EXPECT_EQ(areaCopy->Size().Height().MetersPerUnit(), 0.25);
    areaCopy->release();
    area->release();
}

TEST(QuorbColorSpaces, StandardTable)
{
    auto& table = color::StandardColorSpaces::GetInstance();
    EXPECT_EQ(&table, &color::StandardColorSpaces::GetInstance());
    const color::IColorSpace& cmyk = table.GetColorSpace(color::color_space_cmyk);
    EXPECT_STREQ(cmyk.Name(), "CMYK");
    EXPECT_EQ(cmyk.NumberOfComponents(), 4u);
    EXPECT_STREQ(cmyk.ComponentName(3), "Black");
    const color::IColorSpace& gray = table.GetColorSpace(color::color_space_gray);
    EXPECT_STREQ(gray.Name(), "GRAY");
    EXPECT_STREQ(gray.ComponentName(0), "Gray");
    const color::IColorSpace& rgb = table.GetColorSpace(color::color_space_rgb);
    EXPECT_STREQ(rgb.ComponentName(2), "Blue");
    EXPECT_EQ(rgb.ComponentName(3), nullptr);
    EXPECT_EQ(&rgb, &table.GetColorSpace(color::color_space_rgb));
    for (int type : { 15, 27 }) {
        try {
            table.GetColorSpace(static_cast<color::predef_color_space_type>(type));
            ADD_FAILURE();
        } catch (const IArgumentOutOfRangeException& error) {
            EXPECT_STREQ(error.ArgumentName(), "familyType");
        }
    }
    color::ColorSpace copy(dynamic_cast<const color::ColorSpace&>(rgb));
    copy = dynamic_cast<const color::ColorSpace&>(cmyk);
    EXPECT_STREQ(copy.Name(), "CMYK");
    EXPECT_STREQ(rgb.Name(), "RGB");
}

} // namespace
