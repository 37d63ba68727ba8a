#pragma once
// The advanced options window: data processing, the troubleshooting switches, the automatic
// rotation behaviour and the stamp behaviour. The controls only change the values held here;
// Apply writes them all back on OK and brings the driver dialog up to date.
#include <memory>
#include <string>
#include <vector>

#include "callbacks/MorvuiCheckBoxCallback.h"
#include "callbacks/MorvuiRadioCallbackEx.h"
#include "windows/SettingWindowHelper.h"

class Model;
class MorvuiPresenter;
class ResourceManager;

// Control ids of the window.
namespace advanced_ids {
inline constexpr int kDataProcessingTitle = 8100;
inline constexpr int kFullRasterOn = 8101;
inline constexpr int kFullRasterOff = 8102;
inline constexpr int kTroubleshootingTitle = 8103;
inline constexpr int kExtra180 = 8105;
inline constexpr int kExcludeEmptyFeeders = 8106;
inline constexpr int kLineThickening = 8107;
inline constexpr int kTicketGeneration = 8108;
inline constexpr int kRotationTitle = 8109;
inline constexpr int kMediaSaving = 8110;
inline constexpr int kProductive = 8111;
inline constexpr int kRequireUserAuthentication = 8112;
inline constexpr int kStampNone = 8113;
inline constexpr int kStampMandatory = 8114;
inline constexpr int kStampOptional = 8115;
inline constexpr int kStampTitle = 8116;
inline constexpr int kPrioritizeAccount = 8117;
inline constexpr int kFolderAssistant = 8118;
inline constexpr int kUsePrinterDefaults = 8119;
} // namespace advanced_ids

// The warning shown when a choice takes the preview away; modal, one OK button.
void ShowNoPreviewWarning(ResourceManager* texts, const qelan::ActionEvent& placement);

// The full-raster radios: line thickening is only for the non-raster mode.
class AdvanceOptionsRadioCallback : public MorvuiRadioCallbackEx {
public:
    AdvanceOptionsRadioCallback(ResourceManager* texts, std::vector<DiscreteChoice*>* entries, int* value,
                                SettingWindowHelper* window, int lineThickeningId);
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;

private:
    SettingWindowHelper* m_window { nullptr };
    int m_lineThickeningId { 0 };
};

// Job-ticket generation: the switches that need a ticket follow its box.
class AdvancedOptionsCheckBoxCallback : public MorvuiCheckBoxCallback {
public:
    struct Ids {
        int excludeEmptyFeeders { 0 };
        int extra180 { 0 };
        int mediaSaving { 0 };
        int productive { 0 };
        int requireUserAuthentication { 0 };
        int folderAssistant { 0 };
        int usePrinterDefaults { 0 };
    };
    AdvancedOptionsCheckBoxCallback(bool* value, ResourceManager* texts, SettingWindowHelper* window, Ids ids,
                                    bool foldingOffered);
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;

private:
    SettingWindowHelper* m_window { nullptr };
    Ids m_ids;
    bool m_foldingOffered { false };
};

// Use printer defaults: the printer decides feeders and rotation, and there is no preview.
class UsePrinterDefaultsCheckBoxCallback : public MorvuiCheckBoxCallback {
public:
    UsePrinterDefaultsCheckBoxCallback(bool* value, ResourceManager* texts, SettingWindowHelper* window,
                                       int excludeEmptyFeedersId, int mediaSavingId, int productiveId);
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;

private:
    SettingWindowHelper* m_window { nullptr };
    int m_ids[3];
};

// The folder assistant: there is no preview while it decides.
class UsePrinterAutomaticDetectionCheckBoxCallback : public MorvuiCheckBoxCallback {
public:
    UsePrinterAutomaticDetectionCheckBoxCallback(bool* value, ResourceManager* texts, SettingWindowHelper* window);
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;

private:
    SettingWindowHelper* m_window { nullptr };
};

class AdvancedOptionsPresenter {
public:
    AdvancedOptionsPresenter(ResourceManager* texts, Model* model, MorvuiPresenter* opener,
                             const qelan::ActionEvent& placement);
    ~AdvancedOptionsPresenter();
    AdvancedOptionsPresenter(const AdvancedOptionsPresenter&) = delete;
    AdvancedOptionsPresenter& operator=(const AdvancedOptionsPresenter&) = delete;

    // 0 OK, 1 Cancel, 2 no window.
    int ShowModal();
    // Writes everything back when `result` is 0; releases the controls' entries and callbacks
    // whatever the result.
    bool Apply(int result);

    SettingWindowHelper& Window() { return m_window; }

private:
    void BuildContent();
    void ReadValues();
    void AddRadio(int id, std::vector<DiscreteChoice*>& entries, std::size_t index, MorvuiRadioCallbackEx* callback,
                  int value);
    void AddCheck(int id, const wchar_t* key, bool* cell, qelan::ItemsChangedCallback* callback);
    void SetValue(const wchar_t* name, int value);
    // Sets the setting to its default when its strategy holds `value`; false when it does not.
    bool ResetWhenAt(const wchar_t* name, int value);
    void ApplyPrinterDefaultsOn(bool& finishingChanged);
    void ApplyPrinterDefaultsOff(bool& finishingChanged, bool& imageChanged);
    void ShowTicketNotice(const wchar_t* messageKey);
    void Release();

    Model* m_model { nullptr };
    MorvuiPresenter* m_opener { nullptr };
    ResourceManager* m_texts { nullptr };
    qelan::ActionEvent m_placement;
    SettingWindowHelper m_window;

    std::vector<DiscreteChoice*> m_fullRasterEntries;
    std::vector<DiscreteChoice*> m_checkEntries;
    std::vector<DiscreteChoice*> m_rotationEntries;
    std::vector<DiscreteChoice*> m_stampEntries;

    std::unique_ptr<AdvanceOptionsRadioCallback> m_fullRasterCallback;
    std::unique_ptr<MorvuiRadioCallbackEx> m_rotationCallback;
    std::unique_ptr<MorvuiRadioCallbackEx> m_stampCallback;
    std::vector<std::unique_ptr<MorvuiCheckBoxCallback>> m_checkCallbacks;
    std::unique_ptr<MorvuiCheckBoxCallback> m_authenticationCallback;

    int m_fullRaster { -1 };
    bool m_extra180 { false };
    bool m_excludeEmptyFeeders { false };
    bool m_lineThickening { false };
    bool m_ticketGeneration { true };
    bool m_ticketGenerationAtOpen { true };
    bool m_usePrinterDefaults { false };
    bool m_usePrinterDefaultsAtOpen { false };
    bool m_requireUserAuthentication { false };
    int m_rotationBehavior { 0 };
    int m_stampBehavior { 0 };
    bool m_prioritizeAccount { false };
    int m_folderAssistantAtOpen { 0 };
    int m_folderAssistant { 0 };
    bool m_folderAssistantChecked { false };
    std::vector<bool*> m_valueCells;

    bool m_restrictedModel { false };
    bool m_foldingOffered { true };
    bool m_authenticationShown { false };
    bool m_rotationShown { false };
    bool m_stampShown { false };
};
