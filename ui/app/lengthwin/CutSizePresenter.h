#pragma once
// The cut-size window of the "cutSize" tile: the cut method, the cut length (for CUSTOM) and
// the leading and trailing strips, each strip with a "printer default" check box while the
// use-printer-defaults mode is on. When nothing but the method can be chosen the opener's plain
// list of cut methods opens instead. A length box the user left as it was writes nothing.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "callbacks/MorvuiCheckBoxCallback.h"
#include "callbacks/MorvuiComboBoxCallback.h"
#include "lengthwin/WindowFrame.h"
#include "presenter/MorvuiPresenter.h"
#include "resources/UiConstants.h"
#include "windows/DynamicPresenter.h"

class Model;
class NumericSettingStrategy;
class ResourceManager;

// The cut-method list: besides remembering the pick, enables each mapped control exactly
// while its method is picked.
class CutMethodComboCallback final : public MorvuiComboBoxCallback {
public:
    CutMethodComboCallback(std::vector<DiscreteChoice*> entries, ResourceManager* resources,
                           SettingWindowHelper* frame, std::map<int, int> controlsByMethod);
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;

private:
    SettingWindowHelper* m_frame { nullptr };
    std::map<int, int> m_controlsByMethod;
};

class CutSizePresenter final : public DynamicPresenter {
public:
    enum ControlId {
        kCutMethod = 8001,
        kCutLength = 8002,
        kLeadingStrip = 8003,
        kTrailingStrip = 8004,
        kLeadingDefault = 8005,
        kTrailingDefault = 8006,
    };

    // A strip's "printer default" check box: stores its state and disables the strip's box
    // while it is checked.
    class StripEnabledCallback final : public MorvuiCheckBoxCallback {
    public:
        StripEnabledCallback(bool* useDefault, ResourceManager* resources, SettingWindowHelper* frame, int editId);
        int Execute(qelan::IStatefulWidget<qelan::ItemList>* source,
                    qelan::ChangeEvent<qelan::ItemList>* event) override;

    private:
        SettingWindowHelper* m_frame { nullptr };
        int m_editId { 0 };
    };

    // The opener builds the window with the extra flag set (true); the window keeps it.
    CutSizePresenter(ResourceManager* resources, Model* model, MorvuiPresenter* opener, Anchor anchor, bool extraFlag);
    ~CutSizePresenter() override;

    int SelectKind() override;
    int BuildWindow() override;
    int OpenSimpleList() override;
    int ShowWindow() override;

    // Writes what the user changed; true when it wrote something. Only result 0 writes.
    bool ApplyResult(int result);
    // Builds, shows and applies the window of the "cutSize" tile.
    static bool Open(MorvuiPresenter& presenter, ResourceManager* resources, Anchor anchor);

    bool IsCustomCutAvailable() const;
    bool IsStripAdjustable(const wchar_t* name) const;
    SettingWindowHelper& Frame() { return *m_frame; }
    bool GetExtraFlag() const { return m_extraFlag; }

private:
    // One strip row and its "printer default" state.
    struct Strip {
        Strip(const wchar_t* name, const wchar_t* enabledName, const wchar_t* label, const wchar_t* defaultText,
              int editId, int checkId)
            : name(name), enabledName(enabledName), label(label), defaultText(defaultText), editId(editId),
              checkId(checkId)
        {
        }
        const wchar_t* name { nullptr };
        const wchar_t* enabledName { nullptr };
        const wchar_t* label { nullptr };
        const wchar_t* defaultText { nullptr };
        int editId { 0 };
        int checkId { 0 };
        int before { 0 };
        bool enabled { true };
        bool useDefault { false };
        bool enabledBefore { true };
        std::unique_ptr<lengthwin::LengthField> field;
        std::unique_ptr<StripEnabledCallback> checkCallback;
        std::unique_ptr<DiscreteChoice> checkEntry;
    };

    void BuildCutSection();
    void BuildStripSection();
    void AddStripRow(Strip& strip, bool withCheckBox);
    // The field of a length row and its range text; null field without strategy.
    std::unique_ptr<lengthwin::LengthField> MakeField(NumericSettingStrategy& strategy, int value,
                                                      std::wstring& rangeText) const;
    std::wstring InitialText(NumericSettingStrategy& strategy, int value) const;
    // Writes an edited length that differs from `before`; true when written.
    bool WriteLength(const lengthwin::LengthField* field, const wchar_t* name, int before);
    void ReleaseCallbacks();

    MorvuiPresenter* m_opener { nullptr };
    ResourceManager* m_resources { nullptr };
    Model* m_model { nullptr };
    std::unique_ptr<SettingWindowHelper> m_frame;
    Anchor m_anchor { nullptr };
    bool m_extraFlag { false };
    int m_cutLengthBefore { 0 };
    Strip m_leading { ui_const::kLeadingStrip, ui_const::kLeadingStripEnabled, L"text.leadingStrip",
                      L"text.useprinterdefault.leading", kLeadingStrip, kLeadingDefault };
    Strip m_trailing { ui_const::kTrailingStrip, ui_const::kTrailingStripEnabled, L"text.trailingStrip",
                       L"text.useprinterdefault.trailing", kTrailingStrip, kTrailingDefault };
    std::unique_ptr<CutMethodComboCallback> m_methodCallback;
    std::unique_ptr<lengthwin::LengthField> m_cutLength;
    std::vector<std::unique_ptr<DiscreteChoice>> m_methodEntries;
};
