#include "settings/Cut.h"

#include <climits>

namespace vexa {

namespace {

int Clamped(long long value)
{
    if (value < INT_MIN)
        return INT_MIN;
    if (value > INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}

} // namespace

long long CutLengthSetting::deduction() const
{
    long long sum = 0;
    for (const INumericSetting<int>* setting : m_deducted)
        sum += setting->getComputedValue();
    return sum;
}

int CutLengthSetting::getEffectiveMinimum() const
{
    return Clamped(static_cast<long long>(getMinimum()) - deduction());
}

int CutLengthSetting::getEffectiveMaximum() const
{
    return Clamped(static_cast<long long>(getMaximum()) - deduction());
}

void CutLengthSetting::addDeductedSetting(INumericSetting<int>* setting)
{
    if (setting)
        m_deducted.push_back(setting);
}

void CutLengthSetting::setComputedValue(int value)
{
    const long long sum = deduction();
    const long long minimum = static_cast<long long>(getMinimum()) - sum;
    const long long maximum = static_cast<long long>(getMaximum()) - sum;
    if (value < minimum || value > maximum) {
        setting_log::WithNumberOne(L"DataModel", L"An invalid cut computed value has been set.", 1);
        throw InvalidValue();
    }
    rememberValues();
    m_computedValue = value;
}

} // namespace vexa
