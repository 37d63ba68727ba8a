#pragma once
// The text setting: vexa::Setting over wide texts, which keeps its four values as owned strings
// and compares them by content. Texts handed out point into those strings and stay valid until
// the string they point into changes.
#include <cstddef>
#include <string>
#include <vector>

#include "settings/Setting.h"

namespace vexa {

template <>
class Setting<wchar_t const*> : public virtual ISetting<wchar_t const*> {
public:
    // Throws vexa::SettingConstructionFailure when either text is null.
    Setting(const wchar_t* initial, const wchar_t* defaultValue);
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

    const wchar_t* getComputedValue() const override { return m_computedValue.c_str(); }
    const wchar_t* getPreviousValue() const override { return m_previousValue.c_str(); }
    const wchar_t* getValue() const override { return m_value.c_str(); }
    // Null does nothing; a text equal to both the computed value and the value does nothing.
    void setValue(const wchar_t* text) override;
    // Replaces the computed value (null does nothing); no test, no notification.
    void setComputedValue(const wchar_t* text) override;
    const wchar_t* getDefaultValue() const override { return m_defaultValue.c_str(); }
    void resetToDefault() override;
    void restorePrevious() override;

    virtual void addObserver(ObserverBase<wchar_t const*>* observer);
    virtual void notifyObservers();
    // Null is ignored.
    virtual void setPreviousValue(const wchar_t* text);
    // Null is ignored.
    virtual void setDefaultValue(const wchar_t* text);
    // Every text is allowed.
    virtual bool isAllowed(const wchar_t* text) const;

private:
    void rememberValues();

    std::wstring m_computedValue;
    std::wstring m_value;
    std::wstring m_defaultValue;
    std::wstring m_previousValue;
    std::vector<ObserverBase<wchar_t const*>*> m_observers;
};

// The identity of the user who prints.
class LoggedUser : public Setting<wchar_t const*> {
public:
    using Setting<wchar_t const*>::Setting;
};

} // namespace vexa
