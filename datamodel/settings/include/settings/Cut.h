#pragma once
// The cut of the roll: a discrete setting of the cut method that owns the cut length.
//
// The computed cut length may only take the element's range reduced by the computed values of
// the deducted settings (the leading and trailing edges), so that the cut length plus those
// strips stays within what the printer can cut. A value chosen through setValue must lie in the
// element's full range.
#include <vector>

#include "settings/NumericSetting.h"
#include "settings/SettingCollections.h"

namespace vexa {

class ICutLengthSetting : public virtual INumericSetting<int> {
public:
    virtual int getEffectiveMinimum() const = 0;
    virtual int getEffectiveMaximum() const = 0;
    virtual void addDeductedSetting(INumericSetting<int>* setting) = 0;
};

class CutLengthSetting : public NumericSetting<int>, public virtual ICutLengthSetting {
public:
    CutLengthSetting(int initial, int defaultValue, int minimum, int maximum)
        : NumericSetting<int>(initial, defaultValue, minimum, maximum)
    {
    }

    // Recomputed on every call from the deducted settings' computed values.
    int getEffectiveMinimum() const override;
    int getEffectiveMaximum() const override;
    // Appends the setting (not owned); added twice, it is deducted twice. Null is ignored.
    void addDeductedSetting(INumericSetting<int>* setting) override;

    // Refuses values outside the effective range (logged, vexa::InvalidValue); otherwise stores
    // the computed value and tells nobody.
    void setComputedValue(int value) override;

private:
    long long deduction() const;

    std::vector<INumericSetting<int>*> m_deducted;
};

class ICut : public virtual IDiscreteSetting<dm::CEnumerations::CUT_METHOD_ENUM> {
public:
    // The const forms hand out the same object through the others.
    virtual const ICutLengthSetting* getCutLength() const { return const_cast<ICut*>(this)->getCutLength(); }
    virtual ICutLengthSetting* getCutLength() = 0;
    virtual const ICutLengthSetting* getCutLengthSetting() const
    {
        return const_cast<ICut*>(this)->getCutLengthSetting();
    }
    virtual ICutLengthSetting* getCutLengthSetting() = 0;
};

class Cut : public DiscreteSetting<dm::CEnumerations::CUT_METHOD_ENUM>, public ICut {
public:
    using Method = dm::CEnumerations::CUT_METHOD_ENUM;

    Cut(Method initialMethod, Method defaultMethod, LtXmlLib20::CSmartPtr<dm::CCUT_METHOD_ENUMCol> methods,
        int initialLength, int defaultLength, int minimumLength, int maximumLength)
        : DiscreteSetting<Method>(initialMethod, defaultMethod, collection_values::First(methods),
              collection_values::Last(methods)),
          m_cutLength(initialLength, defaultLength, minimumLength, maximumLength)
    {
        methods.Reset();
    }
    ~Cut() override = default;

    using ICut::getCutLength;
    using ICut::getCutLengthSetting;
    ICutLengthSetting* getCutLength() override { return getCutLengthSetting(); }
    ICutLengthSetting* getCutLengthSetting() override { return &m_cutLength; }

    // The default cut method, then the cut length's default. restorePrevious restores the
    // method only.
    void resetToDefault() override
    {
        static_cast<ISetting<Method>*>(this)->setValue(getDefaultValue());
        m_cutLength.resetToDefault();
    }

private:
    CutLengthSetting m_cutLength;
};

} // namespace vexa
