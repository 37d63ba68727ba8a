#pragma once
// The folding window: the folding check box with its picture, fold method and option, the
// package size (or the printer's default one), binding and binding edge, and the fold deposit.
// The controls follow each other's values while the window is open; OK writes them through
// the presenter.
#include <memory>
#include <string>
#include <vector>

#include "callbacks/EditBoxCallbacks.h"
#include "callbacks/MorvuiCheckBoxCallback.h"
#include "callbacks/MorvuiComboBoxCallback.h"
#include "resources/UiConstants.h"
#include "windows/DiscreteChoice.h"
#include "windows/HandlingPresenter.h"
#include "windows/SettingWindowHelper.h"

class Model;
class MorvuiPresenter;
class ResourceManager;
class FoldingSecondaryWindowPresenter;

// A combo box of the folding window whose choice the window may also make itself (when the
// choice the user made is no longer offered).
class FoldingComboBoxCallback final : public MorvuiComboBoxCallback {
public:
    using MorvuiComboBoxCallback::MorvuiComboBoxCallback;
    void Select(DiscreteChoice* choice) { m_selected = choice; }
};

// The folding check box: folding on or off, then the controls follow.
class FoldSecondaryWindowCheckboxCallback final : public qelan::ItemsChangedCallback {
public:
    FoldSecondaryWindowCheckboxCallback(FoldingSecondaryWindowPresenter* window, ResourceManager* resources)
        : m_window(window), m_resources(resources)
    {
    }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;

private:
    FoldingSecondaryWindowPresenter* m_window { nullptr };
    ResourceManager* m_resources { nullptr };
};

// The printer's default package size: while checked, width and length cannot be typed.
class UseDefaultPackageSizeCallback final : public MorvuiCheckBoxCallback {
public:
    UseDefaultPackageSizeCallback(bool* useDefault, ResourceManager* resources, SettingWindowHelper* frame,
        FoldingSecondaryWindowPresenter* window)
        : MorvuiCheckBoxCallback(useDefault, resources), m_frame(frame), m_window(window)
    {
    }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;

private:
    SettingWindowHelper* m_frame { nullptr };
    FoldingSecondaryWindowPresenter* m_window { nullptr };
};

// The binding edge box shows one of two settings; it remembers what was typed for the one shown.
class BindinEdgeValuePresenter final : public HandlingPresenter {
public:
    explicit BindinEdgeValuePresenter(FoldingSecondaryWindowPresenter* window) : m_window(window) {}
    void Handle() override;
    void SetEditCallback(MorvuiEditBoxCallback* callback) { m_callback = callback; }

private:
    MorvuiEditBoxCallback* m_callback { nullptr };
    FoldingSecondaryWindowPresenter* m_window { nullptr };
};

class FoldingSecondaryWindowPresenter final : public HandlingPresenter {
public:
    // Control ids.
    static constexpr int kMethod = 8000;
    static constexpr int kOption = 8001;
    static constexpr int kDeposit = 8002;
    static constexpr int kFolding = 8003;
    static constexpr int kDefinition = 8004;
    static constexpr int kOutput = 8005;
    static constexpr int kBinding = 8006;
    static constexpr int kWidth = 8007;
    static constexpr int kLength = 8008;
    static constexpr int kBindingEdge = 8009;
    static constexpr int kDefaultPackageSize = 8010;

    FoldingSecondaryWindowPresenter(Model* model, MorvuiPresenter* presenter, const qelan::ActionEvent& anchor);
    ~FoldingSecondaryWindowPresenter() override;
    FoldingSecondaryWindowPresenter(const FoldingSecondaryWindowPresenter&) = delete;
    FoldingSecondaryWindowPresenter& operator=(const FoldingSecondaryWindowPresenter&) = delete;

    // A combo box changed.
    void Handle() override;
    // 0 OK, 1 Cancel, 2 no window.
    int ShowModal() { return m_frame.ShowModal(); }
    // Writes the window's values for result 0; true when settings were written. Releases the
    // window's entries and callbacks in every case.
    bool Commit(int result);

    SettingWindowHelper& GetFrame() { return m_frame; }

    // What the window's callbacks tell it.
    void SetFoldingOn(bool on);
    void OnDefaultPackageSizeChanged();
    void OnBindingEdgeTyped(const std::wstring& text);
    void UpdateControls();

private:
    struct Combo {
        const wchar_t* setting { nullptr };
        int* current { nullptr };
        std::vector<std::unique_ptr<DiscreteChoice>> entries;
        std::unique_ptr<FoldingComboBoxCallback> callback;
    };
    struct LengthBox {
        int atOpening { 0 };
        std::wstring untouchedText; // the callback's text until the user edits the box
        std::unique_ptr<MorvuiEditBoxCallback> callback;
    };

    void AddSettingCombo(int id, const wchar_t* labelKey, Combo& combo);
    // Adds the edit box of a length setting; false without that setting.
    bool AddLengthBox(int id, const wchar_t* labelKey, const wchar_t* setting, HandlingPresenter* owner,
        LengthBox& box);
    std::wstring RangeText(const wchar_t* setting) const;
    std::wstring FormatStored(int microns) const;
    // Keeps the entries of a combo that `keep` allows; the current value, or the first entry left,
    // is selected.
    template <class Keep>
    void FilterCombo(int id, Combo& combo, Keep keep);
    std::wstring ValueName(const wchar_t* setting, int value) const;
    std::wstring Text(const std::wstring& key) const;
    void ApplyLength(const wchar_t* setting, const std::wstring& text, const std::wstring& untouchedText,
        int atOpening, bool& changed);
    void Release();

    Model* m_model { nullptr };
    MorvuiPresenter* m_presenter { nullptr };
    qelan::ActionEvent m_anchor;
    ResourceManager* m_resources { nullptr };
    SettingWindowHelper m_frame;
    bool m_foldingAtOpening { false };
    bool m_foldingOn { false };
    int m_option { 0 };
    int m_method { 0 };
    int m_binding { 0 };
    int m_deposit { 0 };
    LengthBox m_width;
    LengthBox m_length;
    int m_bindingEdgeAtOpening { 0 };
    int m_punchEdgeAtOpening { 0 };
    bool m_punchMode { false };
    std::wstring m_bindingEdgeText;
    std::wstring m_punchText;
    std::wstring m_bindingEdgeShown;
    std::wstring m_punchShown;
    FoldSecondaryWindowCheckboxCallback m_foldingCallback;
    Combo m_methods { ui_const::kFoldMethod, &m_method, {}, nullptr };
    Combo m_options { ui_const::kFoldOption, &m_option, {}, nullptr };
    Combo m_deposits { ui_const::kFoldDeposit, &m_deposit, {}, nullptr };
    Combo m_bindings { ui_const::kBinding, &m_binding, {}, nullptr };
    std::vector<std::unique_ptr<DiscreteChoice>> m_defaultPackageEntries;
    std::unique_ptr<MorvuiEditBoxCallback> m_bindingEdgeCallback;
    BindinEdgeValuePresenter m_bindingEdgePresenter;
    bool m_printerDefaultsOffered { false };
    bool m_useDefaultSize { false };
    bool m_useDefaultSizeAtOpening { false };
    std::unique_ptr<UseDefaultPackageSizeCallback> m_defaultSizeCallback;
};
