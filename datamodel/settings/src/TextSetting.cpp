/*
 * Keeps a text setting as four strings (computed, current, default and previous) and tells its
 * observers when the current one changes. The setters ignore a null text, while the constructor
 * refuses one. Before writing, a setter records the four strings with the active ChangeScope, so a
 * change cut short by a throwing observer can be undone.
 */
#include "settings/TextSetting.h"

namespace vexa {

namespace {

// Lets a member initialiser refuse a null text by throwing, since a std::wstring cannot be built
// from a null pointer.
const wchar_t* Checked(const wchar_t* text)
{
    if (!text)
        throw SettingConstructionFailure();
    return text;
}

} // namespace

Setting<wchar_t const*>::Setting(const wchar_t* initial, const wchar_t* defaultValue)
    : m_computedValue(Checked(initial)), m_value(initial), m_defaultValue(Checked(defaultValue))
{
}

void Setting<wchar_t const*>::setValue(const wchar_t* text)
{
    if (!text)
        return;
    if (!isAllowed(text))
        throw InvalidValue();
    // Both strings must match before the call is dropped. With computed "A" and value "B", setting
    // "B" again still goes through, aligns the computed text and tells the observers.
    if (m_computedValue == text && m_value == text)
        return;
    std::wstring copy(text); // the text may point into one of our own strings
    // The scope must be open before rememberValues(), which records nothing when no scope is
    // active.
    ChangeScope scope;
    rememberValues();
    m_previousValue = m_value;
    m_computedValue = copy;
    m_value = std::move(copy);
    notifyObservers();
    // Reached only when no observer threw; an exception leaves the scope uncommitted.
    scope.commit();
}

void Setting<wchar_t const*>::setComputedValue(const wchar_t* text)
{
    if (!text)
        return;
    std::wstring copy(text);
    rememberValues();
    m_computedValue = std::move(copy);
}

void Setting<wchar_t const*>::resetToDefault()
{
    const std::wstring defaultValue = m_defaultValue;
    // Going through setValue makes the replaced text the previous value and tells the observers.
    static_cast<ISetting<wchar_t const*>*>(this)->setValue(defaultValue.c_str());
}

void Setting<wchar_t const*>::restorePrevious()
{
    // m_previousValue is not changed by a restore, so a second call in a row ends here.
    if (m_value == m_previousValue)
        return;
    ChangeScope scope;
    rememberValues();
    m_value = m_previousValue;
    m_computedValue = m_value;
    const std::size_t count = m_observers.size();
    for (std::size_t i = 0; i < count && i < m_observers.size(); ++i)
        m_observers[i]->onRestore();
    scope.commit();
}

void Setting<wchar_t const*>::addObserver(ObserverBase<wchar_t const*>* observer)
{
    if (observer)
        m_observers.push_back(observer);
}

void Setting<wchar_t const*>::notifyObservers()
{
    // The count is taken once, so observers added during the round are not called in it; the
    // second bound guards against a list that shrinks meanwhile.
    const std::size_t count = m_observers.size();
    for (std::size_t i = 0; i < count && i < m_observers.size(); ++i)
        m_observers[i]->onValueChanged(m_value.c_str());
}

void Setting<wchar_t const*>::setPreviousValue(const wchar_t* text)
{
    if (!text)
        return;
    std::wstring copy(text);
    rememberValues();
    m_previousValue = std::move(copy);
}

void Setting<wchar_t const*>::setDefaultValue(const wchar_t* text)
{
    if (!text)
        return;
    std::wstring copy(text);
    rememberValues();
    m_defaultValue = std::move(copy);
}

bool Setting<wchar_t const*>::isAllowed(const wchar_t*) const
{
    return true;
}

void Setting<wchar_t const*>::rememberValues()
{
    if (!ChangeScope::active())
        return;
    // The strings are captured as copies, but the setting itself by pointer, so it must still
    // exist if the undo runs.
    ChangeScope::record([this, c = m_computedValue, v = m_value, d = m_defaultValue, p = m_previousValue]() mutable {
        m_computedValue = std::move(c);
        m_value = std::move(v);
        m_defaultValue = std::move(d);
        m_previousValue = std::move(p);
    });
}

} // namespace vexa
