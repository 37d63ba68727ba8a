#pragma once
// Settings whose allowed values are a range, both bounds inclusive.
#include <cmath>
#include <type_traits>

#include "settings/Setting.h"

namespace vexa {

template <class T>
class INumericSetting : public virtual ISetting<T> {
public:
    virtual T getMinimum() const = 0;
    virtual T getMaximum() const = 0;
};

template <class T>
class NumericSetting : public Setting<T>, public virtual INumericSetting<T> {
public:
    // Nothing is validated: values outside the bounds, and a minimum above the maximum, stand.
    NumericSetting(T initial, T defaultValue, T minimum, T maximum)
        : Setting<T>(initial, defaultValue), m_minimum(minimum), m_maximum(maximum)
    {
    }

    T getMinimum() const override { return m_minimum; }
    T getMaximum() const override { return m_maximum; }

    // The bounds are read through the virtual getters; a NaN is never allowed.
    bool isAllowed(T value) const override
    {
        if constexpr (std::is_floating_point_v<T>) {
            if (std::isnan(value))
                return false;
        }
        if (value < this->getMinimum())
            return false;
        if (value > this->getMaximum())
            return false;
        return true;
    }

protected:
    T m_minimum;
    T m_maximum;
};

class ISpecialValueSetting {
public:
    virtual int getSpecialValue() const = 0;
    virtual ~ISpecialValueSetting() = default;
};

// Mix-in for a setting with one distinguished value, fixed at construction.
class SpecialValueSetting : public virtual ISpecialValueSetting {
public:
    explicit SpecialValueSetting(int specialValue) : m_specialValue(specialValue) {}

    int getSpecialValue() const override { return m_specialValue; }

private:
    int m_specialValue;
};

template <class T>
class IEnhancedNumericSetting : public virtual INumericSetting<T>, public virtual ISpecialValueSetting {
public:
    virtual int getKind() const = 0;
};

// A numeric setting with a special value and a kind. The special value is not exempt from the
// range.
template <class T>
class EnhancedNumericSetting : public IEnhancedNumericSetting<T>, public NumericSetting<T>, public SpecialValueSetting {
public:
    EnhancedNumericSetting(T initial, T defaultValue, T minimum, T maximum, int specialValue, int kind)
        : NumericSetting<T>(initial, defaultValue, minimum, maximum), SpecialValueSetting(specialValue), m_kind(kind)
    {
    }

    int getKind() const override { return m_kind; }

private:
    int m_kind;
};

} // namespace vexa
