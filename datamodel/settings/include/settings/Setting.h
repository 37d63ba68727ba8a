#pragma once
// The setting templates: every print setting keeps a computed value, a value, a default and a
// previous value of one type, checks each new value, and tells its observers of every change,
// synchronously and in the order they were added.
//
// A setter that stores a value and then fails in its observers (one of them refusing a value,
// say) puts back every setting the chain changed before the exception leaves it
// (vexa::ChangeScope).
#include <cstddef>
#include <algorithm>
#include <vector>

#include "settings/ChangeScope.h"
#include "settings/Exceptions.h"
#include "settings/SettingChangeNotifier.h"
#include "settings/SettingLog.h"

namespace vexa {

template <class T>
class ISetting {
public:
    virtual T getComputedValue() const = 0;
    virtual T getPreviousValue() const = 0;
    virtual T getValue() const = 0;
    // Throws vexa::InvalidValue for a value that is not allowed.
    virtual void setValue(T value) = 0;
    // Throws vexa::InvalidValue for a value that is not allowed.
    virtual void setComputedValue(T value) = 0;
    virtual T getDefaultValue() const = 0;
    virtual void resetToDefault() = 0;
    virtual void restorePrevious() = 0;
    virtual ~ISetting() = default;
};

template <class T>
class Setting : public virtual ISetting<T> {
public:
    Setting(T initial, T defaultValue)
        : m_computedValue(initial), m_value(initial), m_defaultValue(defaultValue), m_previousValue(initial)
    {
    }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

    T getComputedValue() const override { return m_computedValue; }
    T getPreviousValue() const override { return m_previousValue; }
    T getValue() const override { return m_value; }

    void setValue(T value) override
    {
        if (!isAllowed(value))
            throw InvalidValue();
        if (value == m_computedValue && value == m_value)
            return;
        ChangeScope scope;
        rememberValues();
        m_previousValue = m_value;
        m_computedValue = value;
        m_value = value;
        notifyObservers();
        scope.commit();
    }

    void setComputedValue(T value) override
    {
        if (!isAllowed(value)) {
            setting_log::InvalidComputedValue();
            throw InvalidValue();
        }
        if (value == m_computedValue)
            return;
        ChangeScope scope;
        rememberValues();
        m_computedValue = value;
        notifyObservers();
        scope.commit();
    }

    T getDefaultValue() const override { return m_defaultValue; }

    void resetToDefault() override { static_cast<ISetting<T>*>(this)->setValue(m_defaultValue); }

    void restorePrevious() override
    {
        if (m_value == m_previousValue)
            return;
        ChangeScope scope;
        rememberValues();
        m_value = m_previousValue;
        m_computedValue = m_previousValue;
        const std::size_t count = m_observers.size();
        for (std::size_t i = 0; i < count && i < m_observers.size(); ++i)
            m_observers[i]->onRestore();
        scope.commit();
    }

    virtual void setPreviousValue(T value)
    {
        rememberValues();
        m_previousValue = value;
    }

    virtual void setDefaultValue(T value)
    {
        rememberValues();
        m_defaultValue = value;
    }

    // Appends the observer (not owned); null is ignored, the same observer may come twice.
    virtual void addObserver(ObserverBase<T>* observer)
    {
        if (observer)
            m_observers.push_back(observer);
    }

    // Takes every registration of the observer off; an observer calls it before it goes.
    void removeObserver(ObserverBase<T>* observer)
    {
        m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
    }

    // Tells every observer, in the order added, onValueChanged with the value.
    virtual void notifyObservers()
    {
        const std::size_t count = m_observers.size();
        for (std::size_t i = 0; i < count && i < m_observers.size(); ++i)
            m_observers[i]->onValueChanged(m_value);
    }

    virtual bool isAllowed(T) const { return true; }

protected:
    // Records how to put the four values back, while a chain of changes is open.
    void rememberValues()
    {
        if (!ChangeScope::active())
            return;
        ChangeScope::record([this, c = m_computedValue, v = m_value, d = m_defaultValue, p = m_previousValue] {
            m_computedValue = c;
            m_value = v;
            m_defaultValue = d;
            m_previousValue = p;
        });
    }

    T m_computedValue;
    T m_value;
    T m_defaultValue;
    T m_previousValue;
    std::vector<ObserverBase<T>*> m_observers;
};

} // namespace vexa
