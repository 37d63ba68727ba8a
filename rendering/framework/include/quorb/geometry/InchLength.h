#pragma once
// The inch length over Boost.Units, and the length rectangle.
#include <boost/units/base_units/angle/degree.hpp>
#include <boost/units/base_units/cgs/gram.hpp>
#include <boost/units/base_units/imperial/inch.hpp>
#include <boost/units/base_units/si/second.hpp>
#include <boost/units/make_system.hpp>
#include <boost/units/quantity.hpp>
#include <boost/units/unit.hpp>

#include "quorb/RurorExport.h"
#include "quorb/geometry/Geometry.h"

namespace quorb::geometry {

namespace units {
using inch_system = boost::units::make_system<boost::units::imperial::inch_base_unit,
    boost::units::angle::degree_base_unit, boost::units::cgs::gram_base_unit,
    boost::units::si::second_base_unit>::type;
using inch_unit = boost::units::unit<boost::units::length_dimension, inch_system>;
using inch_length = boost::units::quantity<inch_unit, double>;
} // namespace units

// One over 0.0254: the factor by which a length in metres becomes inches.
inline constexpr double kInchesPerMeter = 39.37007874015748;

template <class Q, class T>
class TBoostLengthWrapperBase : public virtual TLength<T> {
public:
    const T& Value() const override { return m_value; }
    double MetersPerUnit() const override
    {
        static const double metersPerInch = 0.0254;
        return metersPerInch;
    }
    // Exact comparison of the lengths in metres.
    bool Equals(const ITLength<T>& other) const override
    {
        return MetersPerUnit() * m_value == other.MetersPerUnit() * other.Value();
    }
    int CompareTo(const ITLength<T>& other) const override
    {
        const T converted = (other.MetersPerUnit() * other.Value()) * kInchesPerMeter;
        if (m_value > converted)
            return 1;
        if (m_value < converted)
            return -1;
        return 0;
    }
    ITLength<T>& Assign(const ITLength<T>& other) override
    {
        m_value = (other.MetersPerUnit() * other.Value()) * kInchesPerMeter;
        return *this;
    }

protected:
    explicit TBoostLengthWrapperBase(T value) : m_value(value) { }
    TBoostLengthWrapperBase(const TBoostLengthWrapperBase& other) = default;
    T m_value;
};

template <class Q, class T>
class TBoostLengthWrapper : public TBoostLengthWrapperBase<Q, T> {
public:
    explicit TBoostLengthWrapper(const Q& quantity) : TBoostLengthWrapperBase<Q, T>(quantity.value()) { }
    explicit TBoostLengthWrapper(T inches = T {}) : TBoostLengthWrapperBase<Q, T>(inches) { }
    TBoostLengthWrapper(const TBoostLengthWrapper& other)
        : IInterface(other), IStringProperties(other), IProperties(other), IDiscardable(other),
          IObject(other), ITLength<T>(other), ITEquatable<ITLength<T>>(other),
          ITComparable<ITLength<T>>(other), ITAssignable<ITLength<T>, ITComparable<ITLength<T>>>(other),
          TLength<T>(other), TBoostLengthWrapperBase<Q, T>(other)
    {
    }
    TBoostLengthWrapper& operator=(const TBoostLengthWrapper& other)
    {
        this->m_value = other.m_value;
        return *this;
    }
    Q Quantity() const { return Q::from_value(this->m_value); }
};

using InchLength = TBoostLengthWrapper<units::inch_length, double>;

// The zero length every length point, size and rectangle starts from.
QUORB_API const InchLength& ZeroLength();

// Length wrappers hand out and take abstract lengths, so a caller can compare and assign what X
// or Width answers; they store inch lengths.
template <>
struct wrapper_traits<TLength<double>> {
    using interface_type = TLength<double>;
    using storage_type = InchLength;
    static void Assign(storage_type& target, const interface_type& value) { target.Assign(value); }
    static bool Equal(const interface_type& argument, const storage_type& own) { return argument.Equals(own); }
    static storage_type Default() { return ZeroLength(); }
};

namespace ortho::detail {

// An axis-parallel rectangle in inches, kept with a non-negative width and height.
class QUORB_API LengthRectangle : public virtual ITRectangle2D<TLength<double>> {
public:
    LengthRectangle() = default;
    LengthRectangle(double x, double y, double width, double height);
    // Takes the values as they are, without unit conversion.
    LengthRectangle(const TPoint2DWrapper<TLength<double>>& position,
        const TSize2DWrapper<TLength<double>>& size);
    LengthRectangle(const LengthRectangle& other);
    LengthRectangle& operator=(const LengthRectangle& other);

    const ITPoint2D<TLength<double>>& Position() const override { return m_position; }
    const ITSize2D<TLength<double>>& Size() const override { return m_size; }
    // Widths, heights, x and y compared exactly, in this order.
    bool Equals(const ITRectangle2D<TLength<double>>& other) const;

private:
    void Set(double x, double y, double width, double height);

    TPoint2DWrapper<TLength<double>> m_position;
    TSize2DWrapper<TLength<double>> m_size;
};

} // namespace ortho::detail

} // namespace quorb::geometry
