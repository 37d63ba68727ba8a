#pragma once
// Plain lengths in a unit of the creator's choice, and points, sizes and areas of them. None
// validates or converts: a length is Value() units of MetersPerUnit() metres each.
// (Kept out of Geometry.h: the tiling engine names classes of its own LengthPoint, LengthSize
// and LengthArea in the same namespace.)
#include <limits>

#include "quorb/geometry/Geometry.h"

namespace quorb::geometry {

template <class T>
class SimpleLength : public virtual ITLength<T> {
public:
    SimpleLength() = default;
    SimpleLength(T value, T unit) : m_value(value), m_unit(unit) { }
    // Copies value and unit of any length.
    explicit SimpleLength(const ITLength<T>& other) : m_value(other.Value()), m_unit(other.MetersPerUnit()) { }
    SimpleLength(const SimpleLength& other)
        : IInterface(other), IStringProperties(other), IProperties(other), IDiscardable(other),
          IObject(other), ITLength<T>(other), m_value(other.m_value), m_unit(other.m_unit)
    {
    }
    SimpleLength& operator=(const SimpleLength& other)
    {
        m_value = other.m_value;
        m_unit = other.m_unit;
        return *this;
    }

    const T& Value() const override { return m_value; }
    double MetersPerUnit() const override { return m_unit; }

private:
    T m_value { std::numeric_limits<T>::quiet_NaN() };
    T m_unit { std::numeric_limits<T>::quiet_NaN() };
};

template <class T>
class LengthPoint : public virtual ITPoint2D<ITLength<T>> {
public:
    // Both lengths NaN.
    LengthPoint() = default;
    LengthPoint(T x, T y, T unitX, T unitY) : m_x(x, unitX), m_y(y, unitY) { }
    // Copies value and unit of any point's lengths.
    explicit LengthPoint(const ITPoint2D<ITLength<T>>& other) { SetTo(other.X(), other.Y()); }
    LengthPoint(const LengthPoint& other)
        : IInterface(other), IStringProperties(other), IProperties(other), IDiscardable(other),
          IObject(other), ITPoint2D<ITLength<T>>(other), m_x(other.m_x), m_y(other.m_y)
    {
    }

    const ITLength<T>& X() const override { return m_x; }
    const ITLength<T>& Y() const override { return m_y; }
    void SetTo(const ITPoint2D<ITLength<T>>& other) override { SetTo(other.X(), other.Y()); }
    void SetTo(const ITLength<T>& x, const ITLength<T>& y) override
    {
        m_x = SimpleLength<T>(x);
        m_y = SimpleLength<T>(y);
    }

private:
    SimpleLength<T> m_x;
    SimpleLength<T> m_y;
};

template <class T>
class LengthSize : public virtual ITSize2D<ITLength<T>> {
public:
    LengthSize() = default;
    LengthSize(T width, T height, T unitX, T unitY) : m_width(width, unitX), m_height(height, unitY) { }
    // Copies value and unit of any size's lengths.
    explicit LengthSize(const ITSize2D<ITLength<T>>& other) { SetTo(other.Width(), other.Height()); }
    LengthSize(const LengthSize& other)
        : IInterface(other), IStringProperties(other), IProperties(other), IDiscardable(other),
          IObject(other), ITSize2D<ITLength<T>>(other), m_width(other.m_width), m_height(other.m_height)
    {
    }

    const ITLength<T>& Width() const override { return m_width; }
    const ITLength<T>& Height() const override { return m_height; }
    void SetTo(const ITSize2D<ITLength<T>>& other) override { SetTo(other.Width(), other.Height()); }
    void SetTo(const ITLength<T>& width, const ITLength<T>& height) override
    {
        m_width = SimpleLength<T>(width);
        m_height = SimpleLength<T>(height);
    }

private:
    SimpleLength<T> m_width;
    SimpleLength<T> m_height;
};

template <class T>
class LengthArea : public virtual ortho::ITRectangle2D<ITLength<T>> {
public:
    // Copies value and unit of any point's and size's lengths.
    LengthArea(const ITPoint2D<ITLength<T>>& position, const ITSize2D<ITLength<T>>& size)
        : m_position(position), m_size(size)
    {
    }

    const ITPoint2D<ITLength<T>>& Position() const override { return m_position; }
    const ITSize2D<ITLength<T>>& Size() const override { return m_size; }

private:
    LengthPoint<T> m_position;
    LengthSize<T> m_size;
};

} // namespace quorb::geometry
