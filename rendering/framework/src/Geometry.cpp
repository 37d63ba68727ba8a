#include "quorb/IndexPoint.h"
#include "quorb/geometry/InchLength.h"

namespace quorb {

IndexPoint::IndexPoint(const IndexPoint& other)
    : IInterface(other), IStringProperties(other), IProperties(other), IDiscardable(other),
      IObject(other), IIndexPoint(other), ITEquatable<IIndexPoint>(other),
      m_column(other.m_column), m_row(other.m_row)
{
}

IndexPoint& IndexPoint::operator=(const IndexPoint& other)
{
    m_column = other.m_column;
    m_row = other.m_row;
    return *this;
}

bool IndexPoint::Equals(const IIndexPoint& other) const
{
    if (&other == this)
        return true;
    return other.Column() == m_column && other.Row() == m_row;
}

namespace geometry {

const InchLength& ZeroLength()
{
    static const InchLength zero(0.0);
    return zero;
}

namespace ortho::detail {

LengthRectangle::LengthRectangle(double x, double y, double width, double height)
{
    Set(x, y, width, height);
}

LengthRectangle::LengthRectangle(const TPoint2DWrapper<TLength<double>>& position,
    const TSize2DWrapper<TLength<double>>& size)
{
    Set(position.X().Value(), position.Y().Value(), size.Width().Value(), size.Height().Value());
}

LengthRectangle::LengthRectangle(const LengthRectangle& other)
    : IInterface(other)
    , IStringProperties(other)
    , IProperties(other)
    , IDiscardable(other)
    , IObject(other)
    , ITRectangle2D<TLength<double>>(other)
    , m_position(other.m_position)
    , m_size(other.m_size)
{
}

LengthRectangle& LengthRectangle::operator=(const LengthRectangle& other)
{
    if (this != &other) {
        m_position = other.m_position;
        m_size = other.m_size;
    }
    return *this;
}

void LengthRectangle::Set(double x, double y, double width, double height)
{
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    m_position = TPoint2DWrapper<TLength<double>>(InchLength(x), InchLength(y));
    m_size = TSize2DWrapper<TLength<double>>(InchLength(width), InchLength(height));
}

bool LengthRectangle::Equals(const ITRectangle2D<TLength<double>>& other) const
{
    return m_size.Width().Value() == other.Size().Width().Value()
        && m_size.Height().Value() == other.Size().Height().Value()
        && m_position.X().Value() == other.Position().X().Value()
        && m_position.Y().Value() == other.Position().Y().Value();
}

} // namespace ortho::detail
} // namespace geometry
} // namespace quorb
