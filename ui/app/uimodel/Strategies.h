#pragma once
// The setting strategies: the standard kinds as templates over the data-model setting types,
// the named classes the registry creates, and the classes with behaviour of their own.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "dm/CEnumerations.h"
#include "uimodel/SettingStrategy.h"
#include "settings/Cut.h"
#include "settings/DiscreteSetting.h"
#include "settings/FinishingSettingClasses.h"
#include "settings/MediaSettings.h"
#include "settings/NumericSetting.h"

namespace vexa {
class IPrinterConfig;
class IMedia;
class IDynamicMediaSizeDescription;
class IFoldProgram;
} // namespace vexa

namespace strategy_detail {

// Removes the first occurrence of the value, keeping the order of the rest.
inline void RemoveFirst(std::vector<int>& values, int value)
{
    auto it = std::find(values.begin(), values.end(), value);
    if (it != values.end())
        values.erase(it);
}

inline bool Computes(const vexa::ISetting<bool>* setting) { return setting && setting->getComputedValue(); }

} // namespace strategy_detail

// A discrete setting of a schema enumeration. `removeUnlessDefaults`: a value taken out of the
// allowed list while "usePrinterDefaults" computes to false (-1: none).
template <class E>
class EnumStrategy : public DiscreteSettingStrategy {
public:
    struct Options {
        const wchar_t* enumeration { nullptr };
        bool ownDefault { false };
        int removeUnlessDefaults { -1 };
    };
    EnumStrategy(std::wstring name, const StrategyTraits& traits, vexa::IDiscreteSetting<E>* setting, Options options,
        const vexa::ISetting<bool>* usePrinterDefaults = nullptr)
        : DiscreteSettingStrategy(std::move(name), traits)
        , m_setting(setting)
        , m_options(options)
        , m_usePrinterDefaults(usePrinterDefaults)
    {
    }

    int GetComputedValue() override { return static_cast<int>(m_setting->getComputedValue()); }
    int GetPreviousValue() override { return static_cast<int>(m_setting->getPreviousValue()); }
    int GetUserValue() override { return static_cast<int>(m_setting->getValue()); }
    int GetDefaultValue() override { return m_options.ownDefault ? static_cast<int>(m_setting->getDefaultValue()) : 0; }
    void RestorePreviousValue() override { m_setting->restorePrevious(); }
    void SetValue(int value) override { m_setting->setValue(static_cast<E>(value)); }
    std::wstring ValueToText(int value) override { return EnumerationText(m_options.enumeration, value); }
    std::vector<int> GetAllowedValues() override
    {
        std::vector<int> values;
        for (E value : m_setting->getAllowedValues())
            values.push_back(static_cast<int>(value));
        if (m_options.removeUnlessDefaults >= 0 && !strategy_detail::Computes(m_usePrinterDefaults))
            strategy_detail::RemoveFirst(values, m_options.removeUnlessDefaults);
        return values;
    }
    E GetValue() const { return m_setting->getComputedValue(); }

protected:
    vexa::IDiscreteSetting<E>* m_setting { nullptr };
    Options m_options;
    const vexa::ISetting<bool>* m_usePrinterDefaults { nullptr };
};

// A boolean discrete setting: 0 or 1; any non-zero value sets true.
class BoolStrategy : public DiscreteSettingStrategy {
public:
    // upperCase: "ON"/"OFF", else "On"/"Off".
    BoolStrategy(std::wstring name, const StrategyTraits& traits, vexa::IDiscreteSetting<bool>* setting, bool upperCase)
        : DiscreteSettingStrategy(std::move(name), traits), m_setting(setting), m_upperCase(upperCase)
    {
    }
    int GetComputedValue() override { return m_setting->getComputedValue() ? 1 : 0; }
    int GetPreviousValue() override { return m_setting->getPreviousValue() ? 1 : 0; }
    int GetUserValue() override { return m_setting->getValue() ? 1 : 0; }
    void RestorePreviousValue() override { m_setting->restorePrevious(); }
    void SetValue(int value) override { m_setting->setValue(value != 0); }
    std::wstring ValueToText(int value) override;
    std::vector<int> GetAllowedValues() override;
    bool GetValue() const { return m_setting->getComputedValue(); }

private:
    vexa::IDiscreteSetting<bool>* m_setting { nullptr };
    bool m_upperCase { false };
};

// An int numeric setting, or an enhanced one with a special value.
template <class Base, class Setting>
class IntNumericStrategy : public Base {
public:
    IntNumericStrategy(std::wstring name, const StrategyTraits& traits, Setting* setting, bool ownDefault)
        : Base(std::move(name), traits), m_setting(setting), m_ownDefault(ownDefault)
    {
    }
    int GetComputedValue() override { return m_setting->getComputedValue(); }
    int GetPreviousValue() override { return m_setting->getPreviousValue(); }
    int GetUserValue() override { return m_setting->getValue(); }
    int GetDefaultValue() override { return m_ownDefault ? m_setting->getDefaultValue() : 0; }
    void RestorePreviousValue() override { m_setting->restorePrevious(); }
    void SetValue(int value) override { m_setting->setValue(value); }
    std::wstring ValueToText(int value) override { return std::to_wstring(value); }
    int GetMaximum() override { return m_setting->getMaximum(); }
    int GetMinimum() override { return m_setting->getMinimum(); }
    int GetValue() const { return m_setting->getComputedValue(); }

protected:
    Setting* m_setting { nullptr };
    bool m_ownDefault { false };
};

// A scale factor: UI value = factor x 1000, truncated toward zero.
template <class Base, class Setting>
class FactorStrategy : public Base {
public:
    FactorStrategy(std::wstring name, const StrategyTraits& traits, Setting* setting, bool ownDefault)
        : Base(std::move(name), traits), m_setting(setting), m_ownDefault(ownDefault)
    {
    }
    static int ToUi(float factor) { return static_cast<int>(factor * 1000.0f); }
    int GetComputedValue() override { return ToUi(m_setting->getComputedValue()); }
    int GetPreviousValue() override { return ToUi(m_setting->getPreviousValue()); }
    int GetUserValue() override { return ToUi(m_setting->getValue()); }
    int GetDefaultValue() override { return m_ownDefault ? ToUi(m_setting->getDefaultValue()) : 0; }
    void RestorePreviousValue() override { m_setting->restorePrevious(); }
    void SetValue(int value) override { m_setting->setValue(static_cast<float>(value / 1000.0)); }
    std::wstring ValueToText(int value) override { return std::to_wstring(value / 1000); }
    int GetMaximum() override { return ToUi(m_setting->getMaximum()); }
    int GetMinimum() override { return ToUi(m_setting->getMinimum()); }
    float GetValue() const { return m_setting->getComputedValue(); }

protected:
    Setting* m_setting { nullptr };
    bool m_ownDefault { false };
};

template <class Numeric>
class Enhanced : public Numeric {
public:
    using Numeric::Numeric;
    int GetSpecialValue() override { return this->m_setting->getSpecialValue(); }
};

// Named classes: the registry's and the callers' names for the kinds above.
#define QEL_ENUM_STRATEGY(Name, Enum)                                                                                  \
    class Name final : public EnumStrategy<dm::CEnumerations::Enum> {                                                  \
    public:                                                                                                            \
        using EnumStrategy::EnumStrategy;                                                                              \
    };
#define QEL_BOOL_STRATEGY(Name)                                                                                        \
    class Name final : public BoolStrategy {                                                                           \
    public:                                                                                                            \
        using BoolStrategy::BoolStrategy;                                                                              \
    };

QEL_ENUM_STRATEGY(ReverseOrderStrategy, PAGEORDER_ENUM)
QEL_ENUM_STRATEGY(SoftProofModeStrategy, SOFT_PROOF_MODE_ENUM)
QEL_ENUM_STRATEGY(DocBoxDestinationStrategy, DESTINATION_ENUM)
QEL_ENUM_STRATEGY(MediaSourceStrategy, MEDIA_SOURCE_ENUM)
QEL_ENUM_STRATEGY(RotationStrategyBase, ROTATION_ENUM)
QEL_ENUM_STRATEGY(AlignmentStrategy, ALIGNMENT_ENUM)
QEL_ENUM_STRATEGY(CutMethodStrategy, CUT_METHOD_ENUM)
QEL_ENUM_STRATEGY(ScaleModeStrategy, SCALE_STRATEGY_ENUM)
QEL_ENUM_STRATEGY(AutomaticRotationBehaviorStrategy, AUTOMATIC_ROTATION_BEHAVIOR_ENUM)
QEL_ENUM_STRATEGY(PrintQualityStrategy, PRINT_QUALITY_ENUM)
QEL_ENUM_STRATEGY(ColorModeStrategy, COLOR_MODE_ENUM)
QEL_ENUM_STRATEGY(ColorFeelStrategy, COLOR_FEEL_ENUM)
QEL_ENUM_STRATEGY(RGBProfileStrategy, RGB_PROFILE_ENUM)
QEL_ENUM_STRATEGY(RenderingIntentStrategy, RENDERING_INTENT_ENUM)
QEL_ENUM_STRATEGY(StampFontNameStrategy, FONT_NAME_ENUM)
QEL_ENUM_STRATEGY(StampFontSizeStrategy, STAMP_FONT_SIZE_ENUM)
QEL_ENUM_STRATEGY(StampFontColorStrategy, STAMP_FONT_COLOR_ENUM)
QEL_ENUM_STRATEGY(StampLocationStrategy, STAMP_LOCATION_ENUM)
QEL_ENUM_STRATEGY(StampPositionStrategy, STAMP_POSITION_ENUM)
QEL_ENUM_STRATEGY(StampBehaviorStrategy, STAMP_BEHAVIOR_ENUM)
QEL_ENUM_STRATEGY(PrintAreaStrategy, PRINT_AREA_ENUM)
QEL_ENUM_STRATEGY(PageOrientationStrategy, ORIENTATION_ENUM)
QEL_ENUM_STRATEGY(ScalingPageOrientationStrategy, ORIENTATION_ENUM)
QEL_ENUM_STRATEGY(LegendPositionStrategy, LEGEND_POSITION_ENUM)
QEL_ENUM_STRATEGY(PreserveBorderStrategy, YES_NO_NA_ENUM)
QEL_ENUM_STRATEGY(FoldMethodStrategy, DRAWING_METHOD_ENUM)
QEL_ENUM_STRATEGY(FoldOptionStrategy, FOLD_DIRECTION_ENUM)
QEL_ENUM_STRATEGY(FoldDepositStrategy, FOLD_DEPOSIT_ENUM)
QEL_ENUM_STRATEGY(BindingStrategy, BINDING_ENUM)
QEL_ENUM_STRATEGY(PageSizeStrategy, FORMAT_ID_ENUM)
QEL_ENUM_STRATEGY(ScalingPageSizeStrategy, FORMAT_ID_ENUM)

QEL_BOOL_STRATEGY(CollateStrategy)
QEL_BOOL_STRATEGY(TicketGenerationStrategy)
QEL_BOOL_STRATEGY(UsePrinterDefaultsStrategy)
QEL_BOOL_STRATEGY(PrioritizeAccountingStrategy)
QEL_BOOL_STRATEGY(AlignmentEnabledStrategy)
QEL_BOOL_STRATEGY(LeadingStripEnabledStrategy)
QEL_BOOL_STRATEGY(TrailingStripEnabledStrategy)
QEL_BOOL_STRATEGY(ShiftEnabledStrategy)
QEL_BOOL_STRATEGY(Extra180RotationStrategy)
QEL_BOOL_STRATEGY(FullRasterModeStrategy)
QEL_BOOL_STRATEGY(LineThickeningStrategy)
QEL_BOOL_STRATEGY(MirrorStrategy)
QEL_BOOL_STRATEGY(UseDefaultMirrorStrategy)
QEL_BOOL_STRATEGY(StampingStrategy)
QEL_BOOL_STRATEGY(MarginsStrategy)
QEL_BOOL_STRATEGY(DefaultPackageSizeStrategy)

#undef QEL_ENUM_STRATEGY
#undef QEL_BOOL_STRATEGY

// The folder assistant: an integer value in the UI; "ON" for any non-zero value, else "OFF".
class FolderAssistantStrategy final : public EnumStrategy<dm::CEnumerations::YES_NO_NA_ENUM> {
public:
    using EnumStrategy::EnumStrategy;
    std::wstring ValueToText(int value) override { return value ? L"ON" : L"OFF"; }
};

// Rotation: RO_AUTO (4) only without printer defaults; RO_MEDIA_SAVING, RO_PRODUCTIVE and
// RO_PRINTER_DEFAULT (7, 8, 9) only with them.
class RotationStrategy final : public EnumStrategy<dm::CEnumerations::ROTATION_ENUM> {
public:
    using EnumStrategy::EnumStrategy;
    std::vector<int> GetAllowedValues() override;
};

// Print content and resolution carry a special value.
class PrintContentStrategy final : public EnumStrategy<dm::CEnumerations::PRINT_CONTENT_ENUM>,
                                   public SpecialValueBehaviorStrategy {
public:
    using EnumStrategy::EnumStrategy;
    int GetSpecialValue() override { return 0; }
};

class ResolutionStrategy final : public EnumStrategy<dm::CEnumerations::RES_ENUM>, public SpecialValueBehaviorStrategy {
public:
    ResolutionStrategy(std::wstring name, const StrategyTraits& traits,
        vexa::IDiscreteSetting<dm::CEnumerations::RES_ENUM>* setting, const vexa::ISpecialValueSetting* special)
        : EnumStrategy(std::move(name), traits, setting, { L"RES_ENUM" }), m_special(special)
    {
    }
    int GetSpecialValue() override { return m_special->getSpecialValue(); }

private:
    const vexa::ISpecialValueSetting* m_special { nullptr };
};

class CopiesStrategy final : public IntNumericStrategy<NumericSettingStrategy, vexa::INumericSetting<int>> {
public:
    using IntNumericStrategy::IntNumericStrategy;
};
#define QEL_INT_STRATEGY(Name)                                                                                         \
    class Name final : public IntNumericStrategy<NumericSettingStrategy, vexa::INumericSetting<int>> {                 \
    public:                                                                                                            \
        using IntNumericStrategy::IntNumericStrategy;                                                                  \
    };
QEL_INT_STRATEGY(BindingEdgeValueStrategy)
QEL_INT_STRATEGY(BindingEdgeForPunchValueStrategy)
QEL_INT_STRATEGY(PackageWidthStrategy)
QEL_INT_STRATEGY(PackageLengthStrategy)
#undef QEL_INT_STRATEGY
#define QEL_ENHANCED_INT_STRATEGY(Name)                                                                                \
    class Name final                                                                                                   \
        : public Enhanced<IntNumericStrategy<EnhancedNumericSettingStrategy, vexa::IEnhancedNumericSetting<int>>> {    \
    public:                                                                                                            \
        using Enhanced::Enhanced;                                                                                      \
    };
QEL_ENHANCED_INT_STRATEGY(HorizontalShiftStrategy)
QEL_ENHANCED_INT_STRATEGY(VerticalShiftStrategy)
QEL_ENHANCED_INT_STRATEGY(LeadingStripStrategy)
QEL_ENHANCED_INT_STRATEGY(TrailingStripStrategy)
#undef QEL_ENHANCED_INT_STRATEGY

class ScalingXStrategy final : public FactorStrategy<NumericSettingStrategy, vexa::INumericSetting<float>> {
public:
    using FactorStrategy::FactorStrategy;
};
class ScalingYStrategy final
    : public Enhanced<FactorStrategy<EnhancedNumericSettingStrategy, vexa::IEnhancedNumericSetting<float>>> {
public:
    using Enhanced::Enhanced;
};

// The cut length: the numeric part of the layout's cut setting; previous value and restore act on
// the cut setting itself.
class CutLengthStrategy final : public NumericSettingStrategy {
public:
    CutLengthStrategy(std::wstring name, const StrategyTraits& traits, vexa::ICut* cut)
        : NumericSettingStrategy(std::move(name), traits), m_cut(cut)
    {
    }
    int GetComputedValue() override { return m_cut->getCutLength()->getComputedValue(); }
    int GetPreviousValue() override { return static_cast<int>(m_cut->getPreviousValue()); }
    int GetUserValue() override { return m_cut->getCutLength()->getValue(); }
    void RestorePreviousValue() override { m_cut->restorePrevious(); }
    void SetValue(int value) override { m_cut->getCutLength()->setValue(value); }
    std::wstring ValueToText(int value) override { return std::to_wstring(value); }
    int GetMaximum() override { return m_cut->getCutLength()->getMaximum(); }
    int GetMinimum() override { return m_cut->getCutLength()->getMinimum(); }
    int GetValue() const { return m_cut->getCutLength()->getComputedValue(); }

private:
    vexa::ICut* m_cut { nullptr };
};

// Text settings: the UI value is a hash of the text, for comparisons only.
class TextStrategy : public SettingStrategy {
public:
    TextStrategy(std::wstring name, const StrategyTraits& traits, vexa::ISetting<const wchar_t*>* setting)
        : SettingStrategy(std::move(name), traits), m_setting(setting)
    {
    }
    static int Hash(const wchar_t* text);
    int GetComputedValue() override { return Hash(m_setting->getComputedValue()); }
    int GetPreviousValue() override { return Hash(m_setting->getPreviousValue()); }
    int GetUserValue() override { return Hash(m_setting->getValue()); }
    void RestorePreviousValue() override { m_setting->restorePrevious(); }
    void SetTextValue(const wchar_t* text) override { m_setting->setValue(text); }
    void SetValue(int) override { }
    std::wstring ValueToText(int) override { return GetValue(); }
    std::wstring GetValue() const
    {
        const wchar_t* text = m_setting->getComputedValue();
        return text ? text : L"";
    }

private:
    vexa::ISetting<const wchar_t*>* m_setting { nullptr };
};
class StampTextStrategy final : public TextStrategy {
public:
    using TextStrategy::TextStrategy;
};
class FullyQualifiedGivenUserNameStrategy final : public TextStrategy {
public:
    using TextStrategy::TextStrategy;
};

// The pivtray name: the int operations are placeholders; the name goes through GetText/SetText.
class PivtrayNameStrategy final : public SettingStrategy {
public:
    PivtrayNameStrategy(std::wstring name, const StrategyTraits& traits, vexa::IDiscreteSetting<std::wstring>* setting)
        : SettingStrategy(std::move(name), traits), m_setting(setting)
    {
    }
    int GetComputedValue() override { return 0; }
    int GetPreviousValue() override { return 0; }
    int GetUserValue() override { return 0; }
    void RestorePreviousValue() override { m_setting->restorePrevious(); }
    void SetValue(int) override { }
    std::wstring ValueToText(int) override { return {}; }
    std::wstring GetText() const { return m_setting->getComputedValue(); }
    std::vector<std::wstring> GetAllowedTexts() const { return m_setting->getAllowedValues(); }
    void SetText(const std::wstring& text) { m_setting->setValue(text); }

private:
    vexa::IDiscreteSetting<std::wstring>* m_setting { nullptr };
};

// A discrete setting whose special value stands for a list the printer reports (media sizes,
// media, fold programs): the entries are numbered from 1 in the order the data model lists
// them, and the dynamic value is the entry the dynamic setting holds.
template <class Entry, class DynamicSetting>
class DynamicEntryStrategy : public DiscreteSettingStrategy {
public:
    std::vector<DynamicValue> GetDynamicValues() override;
    DynamicValue GetDynamicValue() override;
    DynamicValue GetComputedDynamicValue() override;
    DynamicValue GetPreviousDynamicValue() override;
    bool IsCurrentDynamicValue(const DynamicValue& value) override;
    Entry* FindDynamicEntry(int id);
    int FindDynamicId(const Entry* entry);
    bool HasDynamicEntries();

protected:
    DynamicEntryStrategy(std::wstring name, const StrategyTraits& traits, DynamicSetting* dynamic)
        : DiscreteSettingStrategy(std::move(name), traits), m_dynamic(dynamic)
    {
    }
    // Whether an entry of the data model's list is offered.
    virtual bool Offers(const std::wstring&) { return true; }
    // The order in which the data model's entries are numbered.
    virtual std::vector<Entry*> Arrange(std::vector<Entry*> listed) { return listed; }
    // Loads the list once.
    void Build();
    int IdOf(const Entry* entry) const;
    DynamicValue ValueOf(const Entry* entry) const;

    DynamicSetting* m_dynamic { nullptr };
    std::map<int, Entry*> m_entries;

private:
    bool m_entriesBuilt { false };
};

// Media size: FORMAT_ID_ENUM with the printer-reported media sizes behind "CUSTOM" (2).
class MediaSizeStrategy final
    : public DynamicEntryStrategy<vexa::IDynamicMediaSizeDescription, vexa::IDynamicMediaSize> {
public:
    MediaSizeStrategy(std::wstring name, const StrategyTraits& traits,
        vexa::IDiscreteSetting<dm::CEnumerations::FORMAT_ID_ENUM>* mediaSize, vexa::IDynamicMediaSize* dynamicMediaSize,
        const vexa::ISetting<bool>* usePrinterDefaults, const vexa::IPrinterConfig* printerConfig);
    int GetComputedValue() override;
    int GetPreviousValue() override;
    int GetUserValue() override;
    void RestorePreviousValue() override;
    void SetValue(int value) override;
    std::wstring ValueToText(int value) override { return EnumerationText(L"FORMAT_ID_ENUM", value); }
    std::vector<int> GetAllowedValues() override;
    void SetDynamicValue(const DynamicValue& value) override;
    bool SelectsDynamicValue(int value, bool) override { return value == 2; }
    dm::CEnumerations::FORMAT_ID_ENUM GetValue() const { return m_mediaSize->getComputedValue(); }

private:
    // Numbered by the standard format each size matches.
    std::vector<vexa::IDynamicMediaSizeDescription*> Arrange(
        std::vector<vexa::IDynamicMediaSizeDescription*> listed) override;

    vexa::IDiscreteSetting<dm::CEnumerations::FORMAT_ID_ENUM>* m_mediaSize { nullptr };
    const vexa::ISetting<bool>* m_usePrinterDefaults { nullptr };
    const vexa::IPrinterConfig* m_printerConfig { nullptr };
};

// Media type: MEDIA_TYPE_ENUM with the printer-reported media behind "CUSTOM" (1).
class MediaTypeStrategy final : public DynamicEntryStrategy<vexa::IMedia, vexa::IDynamicMediaType>,
                                public SpecialHandlingMixin {
public:
    MediaTypeStrategy(std::wstring name, const StrategyTraits& traits, vexa::IMediaType* mediaType,
        vexa::IDynamicMediaType* dynamicMediaType, vexa::IPrinterConfig* printerConfig);
    int GetComputedValue() override;
    int GetPreviousValue() override;
    int GetUserValue() override;
    void RestorePreviousValue() override;
    void SetValue(int value) override;
    std::wstring ValueToText(int value) override { return EnumerationText(L"MEDIA_TYPE_ENUM", value); }
    std::vector<int> GetAllowedValues() override;
    void SetDynamicValue(const DynamicValue& value) override;
    bool SelectsDynamicValue(int value, bool special) override;
    dm::CEnumerations::MEDIA_TYPE_ENUM GetValue() const { return m_mediaType->getComputedValue(); }
    // The base media type of each reported medium, under the ids of GetDynamicValues; a medium
    // whose base type text is no media type counts as CUSTOM. Built on the first call only.
    std::map<int, dm::CEnumerations::MEDIA_TYPE_ENUM> GetDynamicMediaTypeBases();

private:
    vexa::IMediaType* m_mediaType { nullptr };
    [[maybe_unused]] vexa::IPrinterConfig* m_printerConfig { nullptr };
    std::map<int, dm::CEnumerations::MEDIA_TYPE_ENUM> m_entryBaseTypes;
    bool m_entryBaseTypesBuilt { false };
};

// Folding: on (1) exactly when the media deposit is FOLDER (3); the fold programs are its
// dynamic entries.
class FoldingStrategy final : public DynamicEntryStrategy<vexa::IFoldProgram, vexa::IFoldProgramSetting> {
public:
    FoldingStrategy(std::wstring name, const StrategyTraits& traits,
        vexa::IDiscreteSetting<dm::CEnumerations::MEDIA_DEPOSIT_ENUM>* mediaDeposit,
        vexa::IFoldProgramSetting* foldProgram, const vexa::ISetting<bool>* usePrinterDefaults,
        bool unrestrictedFoldOff);
    int GetComputedValue() override;
    int GetPreviousValue() override { return static_cast<int>(m_mediaDeposit->getPreviousValue()); }
    int GetUserValue() override { return m_mediaDeposit->getValue() == kFolder ? 1 : 0; }
    void RestorePreviousValue() override { m_mediaDeposit->restorePrevious(); }
    void SetValue(int value) override;
    std::wstring ValueToText(int value) override { return std::to_wstring(value); }
    std::vector<int> GetAllowedValues() override;
    void SetDynamicValue(const DynamicValue& value) override;
    bool SelectsDynamicValue(int value, bool) override;
    bool GetValue() const { return m_mediaDeposit->getComputedValue() == kFolder; }

    static constexpr auto kFolder = dm::CEnumerations::MEDIA_DEPOSIT_ENUM(3);
    static constexpr const wchar_t* kPrinterDefaultProgram = L"95a162ff-4aef-4655-8ae6-4b749851cc5d";

private:
    // The printer-default program is offered only while the printer's defaults are used.
    bool Offers(const std::wstring& name) override;

    vexa::IDiscreteSetting<dm::CEnumerations::MEDIA_DEPOSIT_ENUM>* m_mediaDeposit { nullptr };
    const vexa::ISetting<bool>* m_usePrinterDefaults { nullptr };
    bool m_unrestrictedFoldOff { false };
};

// Output delivery: the media deposit with FOLDER hidden behind the fallback finisher.
class OutputDeliveryStrategy final : public DiscreteSettingStrategy {
public:
    OutputDeliveryStrategy(std::wstring name, const StrategyTraits& traits, const vexa::IPrinterConfig* printerConfig,
        vexa::IDiscreteSetting<dm::CEnumerations::MEDIA_DEPOSIT_ENUM>* mediaDeposit,
        vexa::IFoldProgramSetting* foldProgram, const vexa::ISetting<bool>* usePrinterDefaults);
    int GetComputedValue() override;
    int GetPreviousValue() override { return static_cast<int>(m_mediaDeposit->getPreviousValue()); }
    int GetUserValue() override;
    int GetDefaultValue() override { return static_cast<int>(m_mediaDeposit->getDefaultValue()); }
    void RestorePreviousValue() override { m_mediaDeposit->restorePrevious(); }
    void SetValue(int value) override;
    std::wstring ValueToText(int value) override { return EnumerationText(L"MEDIA_DEPOSIT_ENUM", value); }
    std::vector<int> GetAllowedValues() override;
    int GetValue() const;
    // The printer's fallback finisher when folding is off.
    int GetPrinterDefaultOutput() const;

private:
    const vexa::IPrinterConfig* m_printerConfig { nullptr };
    vexa::IDiscreteSetting<dm::CEnumerations::MEDIA_DEPOSIT_ENUM>* m_mediaDeposit { nullptr };
    vexa::IFoldProgramSetting* m_foldProgram { nullptr };
    const vexa::ISetting<bool>* m_usePrinterDefaults { nullptr };
};
