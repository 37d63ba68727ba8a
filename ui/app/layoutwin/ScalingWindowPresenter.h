#pragma once
// The scaling window: the scale mode as a column of radio buttons, the custom X and Y factors in
// per cent with the keep-aspect check box under the custom mode, and the target page size and
// orientation. The mode and factors are written on OK; a target page picked in the list is
// written at once.
#include <memory>
#include <string>
#include <vector>

#include "callbacks/EditBoxCallbacks.h"
#include "callbacks/MorvuiCheckBoxCallback.h"
#include "callbacks/MorvuiComboBoxCallback.h"
#include "callbacks/MorvuiRadioCallbackEx.h"
#include "presenter/MorvuiPresenter.h"
#include "windows/DiscreteChoice.h"
#include "windows/SettingWindowHelper.h"

class DiscreteSettingStrategy;
class NumericSettingStrategy;
class Model;
class ResourceManager;
class ScalingPageSizeStrategy;
class ScalingPageOrientationStrategy;

// The scale-mode radio groups: one choice at a time, and the controls that the mode allows.
class ScalingRadioCallback final : public MorvuiRadioCallbackEx {
public:
    ScalingRadioCallback(int* selectedMode, std::vector<DiscreteChoice*>* choices, ResourceManager* resources,
        const bool* keepAspect, const bool* proportionalOnly, SettingWindowHelper* frame)
        : MorvuiRadioCallbackEx(selectedMode, choices, resources), m_keepAspect(keepAspect),
          m_proportionalOnly(proportionalOnly), m_frame(frame)
    {
    }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;
    void UpdateControls(int mode);

private:
    const bool* m_keepAspect { nullptr };
    const bool* m_proportionalOnly { nullptr };
    SettingWindowHelper* m_frame { nullptr };
};

// The list of target page sizes: a pick writes the size and orientation (and a custom size's
// name and dimensions) at once.
class ScalingWindowComboBoxCallback final : public MorvuiComboBoxCallback {
public:
    ScalingWindowComboBoxCallback(std::vector<DiscreteChoice*> choices, Model* model, ResourceManager* resources)
        : MorvuiComboBoxCallback(choices, resources, nullptr), m_choices(std::move(choices)), m_model(model)
    {
    }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;

private:
    std::vector<DiscreteChoice*> m_choices;
    Model* m_model { nullptr };
};

class ScalingWindowPresenter {
public:
    static constexpr int kFirstModeId = 8100;
    static constexpr int kXFactor = 8103;
    static constexpr int kYFactor = 8104;
    static constexpr int kKeepAspect = 8105;
    static constexpr int kPageSize = 8106;
    // The radio group of a fourth mode: 8103 belongs to the X factor, and rows are laid out by
    // their ids, so a group under 8103 would be drawn in the X row's place with no height.
    static constexpr int kFourthModeId = 8107;

    // Typed factors: the X one copies itself into Y while the aspect is kept.
    class XScaleFactorEditCallback final : public MorvuiFloatEditBoxCallback {
    public:
        XScaleFactorEditCallback(float minimum, float maximum, float value, SettingWindowHelper* frame,
            const bool* keepAspect, int language)
            : MorvuiFloatEditBoxCallback(minimum, maximum, value, 3, nullptr), m_frame(frame),
              m_keepAspect(keepAspect), m_language(language)
        {
        }
        int Execute(qelan::IStatefulWidget<std::wstring>* source, qelan::ChangeEvent<std::wstring>* event) override;

    private:
        SettingWindowHelper* m_frame { nullptr };
        const bool* m_keepAspect { nullptr };
        int m_language { 0 };
    };

    class KeepAspectRatioCallback final : public MorvuiCheckBoxCallback {
    public:
        KeepAspectRatioCallback(bool* keepAspect, ResourceManager* resources, SettingWindowHelper* frame,
            XScaleFactorEditCallback* xCallback, const int* selectedMode, int language)
            : MorvuiCheckBoxCallback(keepAspect, resources), m_frame(frame), m_xCallback(xCallback),
              m_selectedMode(selectedMode), m_language(language)
        {
        }
        int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;

    private:
        SettingWindowHelper* m_frame { nullptr };
        XScaleFactorEditCallback* m_xCallback { nullptr };
        const int* m_selectedMode { nullptr };
        int m_language { 0 };
    };

    // The model's "scaleXCustom" and "scaleYCustom" must exist (Open checks them).
    ScalingWindowPresenter(ResourceManager* resources, Model* model, MorvuiPresenter* presenter,
        const qelan::ActionEvent& placement);
    ~ScalingWindowPresenter();
    ScalingWindowPresenter(const ScalingWindowPresenter&) = delete;
    ScalingWindowPresenter& operator=(const ScalingWindowPresenter&) = delete;

    // 0 OK, 1 cancel, 2 other.
    int Show() { return m_frame.ShowModal(); }
    // Writes mode and factors for result 0; true when they were written.
    bool Close(int result);
    // Builds, shows and closes the window; false without the factor settings (logged).
    static bool Open(MorvuiPresenter& presenter, ResourceManager* resources, Anchor anchor);

    ScalingPageSizeStrategy* GetScalingPageSizeStrategy() const;
    ScalingPageOrientationStrategy* GetScalingPageOrientationStrategy() const;

    SettingWindowHelper& GetFrame() { return m_frame; }
    // The target page sizes offered, in list order.
    const std::vector<std::unique_ptr<DiscreteChoice>>& GetPageSizeChoices() const { return m_pageSizeChoices; }

private:
    void AddModeControls();
    void AddFactorBoxes();
    void AddKeepAspectBox();
    void AddPageSizeList();
    std::wstring Text(const wchar_t* key) const;
    std::wstring Localized(const std::wstring& text) const;
    std::wstring Range(NumericSettingStrategy& strategy) const;

    MorvuiPresenter* m_presenter { nullptr };
    ResourceManager* m_resources { nullptr };
    Model* m_model { nullptr };
    DiscreteSettingStrategy* m_scaleModeStrategy { nullptr };
    SettingWindowHelper m_frame;
    std::vector<std::unique_ptr<DiscreteChoice>> m_scaleModeEntries;
    std::vector<DiscreteChoice*> m_scaleModeChoices;
    std::unique_ptr<DiscreteChoice> m_keepAspectChoice;
    std::vector<qelan::IRadioButtonDialogComponent*> m_scaleModeButtons;
    std::unique_ptr<ScalingRadioCallback> m_radioCallback;
    std::unique_ptr<XScaleFactorEditCallback> m_xCallback;
    std::unique_ptr<MorvuiFloatEditBoxCallback> m_yCallback;
    std::unique_ptr<KeepAspectRatioCallback> m_keepAspectCallback;
    qelan::IEditBoxDialogComponent* m_xEditBox { nullptr };
    qelan::IEditBoxDialogComponent* m_yEditBox { nullptr };
    qelan::ICheckBoxDialogComponent* m_keepAspectCheckBox { nullptr };
    int m_selectedScaleMode { -1 };
    float m_xPercent { 100.0f };
    float m_yPercent { 100.0f };
    bool m_keepAspect { false };
    bool m_proportionalOnly { false };
    qelan::ActionEvent m_placement;
    std::vector<std::unique_ptr<DiscreteChoice>> m_pageSizeChoices;
    std::unique_ptr<ScalingWindowComboBoxCallback> m_pageSizeCallback;
};
