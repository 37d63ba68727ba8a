#pragma once
// The UI's way to the print settings of one open window: one strategy per UI setting name,
// value updates that report what else changed, and the UI definition.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "definition/XMLManager.h"
#include "uimodel/SettingStrategy.h"
#include "uimodel/PresetModel.h"

namespace vexa {
class IPrinterConfig;
class IDependencyHandler;
class IJobSettings;
class IMediaSettings;
class ILayoutSettings;
class IImageSettings;
class IOriginalSettings;
class IFinishingSettings;
class IPrintSettings;
class ISettingChangeNotifier;
} // namespace vexa

class Model {
public:
    explicit Model(vexa::IPrinterConfig* printerConfig);
    virtual ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    virtual vexa::IDependencyHandler* GetDependencyHandler() = 0;
    // Puts the factory default settings in place.
    virtual void ApplyDefaultTemplate() = 0;
    // The original-settings family of the settings shown (the current page's in the soft proof).
    virtual vexa::IOriginalSettings* GetOriginalSettings() = 0;

    void ReleaseStrategies();

    // Registry: creates the strategies of one family and files them under their UI names; the
    // family's preset model wraps the preset setting handed in.
    void InitJobSettings(vexa::IJobSettings* job, vexa::IPresetSetting<dm::CEnumerations::JOB_PRESET_ENUM>* jobPreset);
    void InitMediaSettings(vexa::IJobSettings* job, vexa::IMediaSettings* media,
        vexa::IPresetSetting<dm::CEnumerations::MEDIA_PRESET_ENUM>* mediaPreset);
    void InitLayoutSettings(vexa::IJobSettings* job, vexa::ILayoutSettings* layout,
        vexa::IPresetSetting<dm::CEnumerations::LAYOUT_PRESET_ENUM>* layoutPreset);
    void InitImageSettings(vexa::IJobSettings* job, vexa::IImageSettings* image, vexa::IImagePreset* imagePreset);
    void InitOriginalSettings(vexa::IOriginalSettings* original);
    void InitFinishingSettings(vexa::IJobSettings* job, vexa::IFinishingSettings* finishing,
        vexa::IPresetSetting<dm::CEnumerations::FINISHING_PRESET_ENUM>* finishingPreset);
    static bool HasFoldDetails(vexa::IFinishingSettings* finishing);
    void ConfigureMediaTypeHandling();

    // Preset families, by the name of the family's preset setting ("jobPreset", ...).
    PresetModel* FindPredefinedPreset(const std::wstring& name) const;
    void UpdatePredefinedPreset(const std::wstring& preset, int id, const std::wstring& customName, bool apply);
    void UpdateDynamicPreset(const std::wstring& preset, const std::map<std::wstring, int>& values,
        const std::map<std::wstring, DynamicValue>& dynamicValues, bool apply);
    bool SaveCustomPreset(const std::wstring& preset, const std::wstring& name);
    // Throws std::out_of_range for a preset name that is not registered.
    bool DeleteCustomPreset(const std::wstring& preset, const wchar_t* name);

    // Null when no strategy is filed under the name.
    SettingStrategy* GetStrategy(const std::wstring& name) const;
    const std::map<std::wstring, std::unique_ptr<SettingStrategy>>& GetStrategies() const { return m_strategies; }
    vexa::IPrinterConfig* GetPrinterConfig() const { return m_printerConfig; }
    int GetLanguage() const { return m_language; }
    bool IsMetric() const { return m_units == 0; }
    LtXmlLib20::CSmartPtr<ui::CUIDefinition> GetUIDefinition() const { return m_uiDefinition; }
    int GetSettingId(const std::wstring& name) const { return m_xmlManager.GetSettingId(name); }
    std::wstring GetComposedSettingId(const std::wstring& name) const;
    std::vector<std::wstring> GetComposedSettings(const std::wstring& composedId) const;
    bool HasResolutionSpecialValue() const { return m_resolutionHasSpecialValue; }

    using Changes = std::map<SettingStrategy*, int>;
    Changes UpdateSettingValue(const std::wstring& name, int value);
    Changes UpdateSettingValue(
        const std::wstring& name, int value, const DynamicValue& newValue, const DynamicValue& oldValue);
    Changes UpdateSettingValue(const std::wstring& name, const wchar_t* text);
    Changes UpdateSettingValues(
        const std::map<std::wstring, int>& values, const std::map<std::wstring, DynamicValue>& dynamicValues);
    // The settings the last update changed, with the data model's marks; CollectChanges reads the
    // dependency handler's marks again (after a predefined preset was applied).
    const Changes& GetChangedSettings() const { return m_changedSettings; }
    const Changes& CollectChanges()
    {
        CollectChangedSettings();
        return m_changedSettings;
    }

    // Lengths: microns inside, whole millimetres or inches with two decimals for the user.
    std::wstring FormatLength(int microns, int decimals) const;
    float ToDisplayLength(int microns) const;
    int ToDisplayLengthInt(int microns) const;
    // INT_MIN for a text that is no number or a length out of range.
    int ParseLength(const std::wstring& text) const;

    // The user configuration, written through; the cached language and units stay.
    bool IsUserAuthenticationRequired() const;
    void SetUserAuthenticationRequired(bool required);
    bool GetExcludeEmptyFeeders() const;
    void SetExcludeEmptyFeeders(bool exclude);
    bool CanWriteSharedData() const;
    bool IsNetworkPrinter() const;
    void SetLanguage(int language);
    void SetInchUnits();
    void SetMetricUnits();
    bool HasBackchannel() const;
    // The language index stored in the user configuration (0 without one).
    int GetStoredLanguage() const;
    // One entry (a group of formats, 0 to 10) of the page-size filter; the setter changes the
    // entry and stores the whole filter. GetPageSizeFilter and SetPageSizeFilter are the regional
    // window's names of the same two.
    bool GetPageSizeFilterValue(int formatId) const;
    void SetPageSizeFilterValue(int formatId, bool on);
    bool GetPageSizeFilter(int group) const { return GetPageSizeFilterValue(group); }
    void SetPageSizeFilter(int group, bool on) { SetPageSizeFilterValue(group, on); }
    // The printer's convention for user names in job tickets (0 without a printer).
    unsigned GetQJTUserNameConvention() const;

    bool IsSettingAvailable(SettingStrategy* strategy) const;
    bool IsAllowedByJobOptions(bool checkTicketGeneration, bool checkFolderAssistant) const;
    // Whether the job goes under a name the user may switch: ticket generation on, the user asks
    // for authentication and the printer takes fully qualified user names (convention 1).
    bool IsUserAuthenticationNeeded() const;
    bool IsFoldingOn() const;

    // The names the dialogs use for the operations above.
    vexa::IPrinterConfig* GetSettings() const { return m_printerConfig; }
    bool IsSettingApplicable(SettingStrategy* strategy) const { return IsSettingAvailable(strategy); }
    bool IsSettingEditable(SettingStrategy* strategy) const { return IsSettingAvailable(strategy); }
    void SetUnitsInch() { SetInchUnits(); }
    void SetUnitsMetric() { SetMetricUnits(); }
    void SetUnitsInches() { SetInchUnits(); }
    void SetUnitsMillimetres() { SetMetricUnits(); }
    bool CheckTicketGeneration(bool checkTicket, bool checkFolderAssistant) const
    {
        return IsAllowedByJobOptions(checkTicket, checkFolderAssistant);
    }
    bool IsResolutionUndefined() const { return m_resolutionHasSpecialValue; }
    std::vector<std::wstring> GetTileSettingNames(const std::wstring& name) const { return GetComposedSettings(name); }
    std::wstring GetCompositeName(const std::wstring& name) const { return GetComposedSettingId(name); }
    Changes ApplySettingValue(
        const std::wstring& name, int value, const DynamicValue& companion1, const DynamicValue& companion2)
    {
        return UpdateSettingValue(name, value, companion1, companion2);
    }
    void ResetPredefinedPreset(const std::wstring& preset, const std::map<std::wstring, int>& values,
        const std::map<std::wstring, DynamicValue>& texts, bool apply)
    {
        UpdateDynamicPreset(preset, values, texts, apply);
    }
    // The printer's destination mode (0 direct printing forced, 1 the Pivtray forced, 2 as in
    // the ticket, 3 the inbox switched off); 2 without a printer configuration.
    int GetDeviceState() const;
    // The Pivtray naming the dialog uses: 0 on the models 48-50 and 54-69 and with the inbox
    // switched off, else the printer's (GetPivtrayNaming is the callers' name for it).
    int IsPivtrayNamingEnabled() const;
    // Passes the request on to the printer configuration; the caller reads the media sources
    // again.
    void RefreshPrinterStatus(int first, int second, int third);
    int GetPivtrayNaming() const { return IsPivtrayNamingEnabled(); }
    // The driver's model keeps no Pivtray name.
    std::wstring GetPivtrayName() const { return {}; }
    // The Pivtray name the job settings held when the job family was read: what an emptied name
    // goes back to.
    const std::wstring& GetInitialPivtrayName() const { return m_initialPivtrayName; }
    // The observers of the dependency handler that can tell a listener of their changes.
    std::vector<vexa::ISettingChangeNotifier*> GetSettingChangeNotifiers();
    // Applies the named preset of a preset setting (a custom preset's name, or the name of a
    // predefined one); throws std::out_of_range for a preset setting that is not registered,
    // false when it has no preset model.
    bool ApplyPreset(const std::wstring& presetSetting, const std::wstring& presetName);
    // Saves the family's values as the custom preset of that key (SaveCustomPreset).
    bool UpdateCustomPreset(const std::wstring& presetSetting, const std::wstring& presetKey)
    {
        return SaveCustomPreset(presetSetting, presetKey);
    }
    bool IsLegendOn() const;
    bool IsAutomaticRotationOn() const;

    // The user names the job settings held when the job family was read.
    const std::wstring& GetLoggedUserName() const { return m_loggedUserName; }
    const std::wstring& GetFullyQualifiedLoggedUserName() const { return m_fullyQualifiedLoggedUserName; }
    // The name the job goes under before the user changes it.
    const std::wstring& GetInitialUserName() const { return m_fullyQualifiedLoggedUserName; }
    // The given user name, or the fully qualified logged name when none is given.
    std::wstring GetFullyQualifiedUserName() const;

protected:
    void File(std::unique_ptr<SettingStrategy> strategy);
    PresetModel::Strategies Tracked(std::initializer_list<const wchar_t*> names) const;

private:
    SettingStrategy* StrategyOrThrow(const std::wstring& name) const;
    void BeginUpdate(const std::wstring& name, int media);
    void CollectChangedSettings();
    template <class F>
    Changes Update(const std::wstring& name, const std::wstring& valueText, F&& set);

    std::map<std::wstring, std::unique_ptr<SettingStrategy>> m_strategies;
    std::map<std::wstring, std::unique_ptr<PresetModel>> m_presetModels;
    Changes m_changedSettings;
    XMLManager m_xmlManager;
    vexa::IPrinterConfig* m_printerConfig { nullptr };
    int m_language { 0 };
    int m_units { 0 };
    LtXmlLib20::CSmartPtr<ui::CUIDefinition> m_uiDefinition;
    bool m_resolutionHasSpecialValue { false };
    std::wstring m_loggedUserName;
    std::wstring m_fullyQualifiedLoggedUserName;
    std::wstring m_initialPivtrayName;
};

// The model of one print-settings object, initialised in the driver dialog's order.
class PrintSettingsModel : public Model {
public:
    PrintSettingsModel(vexa::IPrinterConfig* printerConfig, vexa::IPrintSettings* settings);
    vexa::IDependencyHandler* GetDependencyHandler() override;
    void ApplyDefaultTemplate() override;
    vexa::IOriginalSettings* GetOriginalSettings() override;

private:
    vexa::IPrintSettings* m_settings { nullptr };
};
