#pragma once
// Settings whose allowed values are a list copied from the printer's settings document.
#include <algorithm>
#include <type_traits>
#include <vector>

#include "settings/Setting.h"

namespace vexa {

template <class T>
class IDiscreteSetting : public virtual ISetting<T> {
public:
    virtual const std::vector<T>& getAllowedValues() const = 0;
};

// `It` is the iterator type through which the constructor receives the allowed values.
template <class T, class It = typename std::vector<T>::const_iterator>
class DiscreteSetting : public Setting<T>, public virtual IDiscreteSetting<T> {
public:
    // The allowed values are a copy of [first, last) in order, duplicates kept; an empty range
    // allows nothing. An initial value that is not allowed gives way to the default; when the
    // default is not allowed either, the initial value stays and the failure is logged.
    DiscreteSetting(T initial, T defaultValue, It first, It last)
        : Setting<T>(initial, defaultValue), m_allowedValues(first, last)
    {
        if (contains(initial))
            return;
        if (contains(defaultValue)) {
            this->m_computedValue = defaultValue;
            this->m_value = defaultValue;
            this->m_previousValue = defaultValue;
            return;
        }
        setting_log::InvalidValue();
    }

    const std::vector<T>& getAllowedValues() const override { return m_allowedValues; }

    bool isAllowed(T value) const override { return contains(value); }

    // Replaces the allowed values and the default; when the computed value is no longer
    // allowed, resets to the new default (which throws vexa::InvalidValue when the default is
    // not in the list; the new list and default stay then).
    void setAllowedValues(const std::vector<T>& values, T defaultValue)
    {
        std::vector<T> copy(values);
        if (ChangeScope::active())
            ChangeScope::record([this, old = m_allowedValues]() mutable { m_allowedValues.swap(old); });
        m_allowedValues.swap(copy);
        this->setDefaultValue(defaultValue);
        if (contains(this->m_computedValue))
            return;
        static_cast<ISetting<T>*>(this)->resetToDefault();
    }

protected:
    // For pointer values (objects of the device configuration) null, "none chosen", is always
    // allowed; any other pointer only as the same address as an allowed one.
    bool contains(const T& value) const
    {
        if constexpr (std::is_pointer_v<T>) {
            if (value == nullptr)
                return true;
        }
        return std::find(m_allowedValues.begin(), m_allowedValues.end(), value) != m_allowedValues.end();
    }

    std::vector<T> m_allowedValues;
};

} // namespace vexa
