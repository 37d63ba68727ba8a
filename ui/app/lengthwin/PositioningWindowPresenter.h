#pragma once
// The positioning window of the "positioning" tile: a 3 x 3 table of alignment buttons and the
// horizontal and vertical shifts, with "printer default" check boxes for the alignment and for
// the shifts while the use-printer-defaults mode is on. A shift box the user left as it was
// writes nothing.
#include <array>
#include <memory>
#include <string>

#include "callbacks/MorvuiCheckBoxCallback.h"
#include "lengthwin/WindowFrame.h"
#include "presenter/MorvuiPresenter.h"
#include "resources/UiConstants.h"

class Model;
class PositioningWindowPresenter;
class ResourceManager;

class AlignButtonCallback final : public qelan::ItemsActionCallback {
public:
    AlignButtonCallback(PositioningWindowPresenter* presenter, int alignment)
        : m_presenter(presenter), m_alignment(alignment)
    {
    }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;

private:
    PositioningWindowPresenter* m_presenter { nullptr };
    int m_alignment { 0 };
};

// The alignment's "printer default" box: disables the nine buttons while it is checked.
class AlignmentEnableCheckboxCallback final : public MorvuiCheckBoxCallback {
public:
    AlignmentEnableCheckboxCallback(bool* useDefault, ResourceManager* resources, SettingWindowHelper* frame)
        : MorvuiCheckBoxCallback(useDefault, resources), m_frame(frame)
    {
    }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;

private:
    SettingWindowHelper* m_frame { nullptr };
};

// The shifts' "printer default" box: disables both shift boxes while it is checked.
class ShiftEnableCheckboxCallback final : public MorvuiCheckBoxCallback {
public:
    ShiftEnableCheckboxCallback(bool* useDefault, ResourceManager* resources, SettingWindowHelper* frame)
        : MorvuiCheckBoxCallback(useDefault, resources), m_frame(frame)
    {
    }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;

private:
    SettingWindowHelper* m_frame { nullptr };
};

class PositioningWindowPresenter {
public:
    enum ControlId {
        kButtonTable = 8000,
        kHorizontalShift = 8001,
        kVerticalShift = 8002,
        kFirstButton = 8012, // alignment n has the button 8012 + n
        kAlignmentDefault = 8042,
        kShiftDefault = 8043,
    };
    static constexpr int kCenter = 4;
    // Draw states of the alignment buttons.
    static constexpr int kSelectedState = 1;
    static constexpr int kUnselectedState = 5;

    PositioningWindowPresenter(MorvuiPresenter* opener, ResourceManager* resources, Model* model, Anchor anchor);
    ~PositioningWindowPresenter();
    PositioningWindowPresenter(const PositioningWindowPresenter&) = delete;
    PositioningWindowPresenter& operator=(const PositioningWindowPresenter&) = delete;

    int ShowModal() { return m_frame->ShowModal(); }
    // Writes the alignment, the edited shifts and the changed check boxes for result 0; true
    // when a value changed.
    bool ApplyResult(int result);
    // Builds, shows and applies the window of the "positioning" tile.
    static bool Open(MorvuiPresenter& presenter, ResourceManager* resources, Anchor anchor);

    void SelectAlignmentButton(int buttonId);
    void ShowSelection();
    int GetSelectedAlignment() const { return m_selected; }
    SettingWindowHelper& Frame() { return *m_frame; }

private:
    struct Shift {
        Shift(const wchar_t* name, int editId, const wchar_t* narrationKey)
            : name(name), editId(editId), narrationKey(narrationKey)
        {
        }
        const wchar_t* name { nullptr };
        int editId { 0 };
        const wchar_t* narrationKey { nullptr };
        float before { 0 };
        std::unique_ptr<lengthwin::LengthField> field;
    };

    void BuildAlignmentSection();
    void AddShiftDefaultCheckBox();
    void BuildShiftRow(Shift& shift);
    void WriteShift(Shift& shift, bool& changed);
    void ReleaseCallbacks();

    MorvuiPresenter* m_opener { nullptr };
    ResourceManager* m_resources { nullptr };
    std::unique_ptr<SettingWindowHelper> m_frame;
    Model* m_model { nullptr };
    Anchor m_anchor { nullptr };
    Shift m_horizontal { ui_const::kShiftHorizontal, kHorizontalShift, L"text.narration.horizontalShift" };
    Shift m_vertical { ui_const::kShiftVertical, kVerticalShift, L"text.narration.verticalShift" };
    std::array<std::unique_ptr<AlignButtonCallback>, 9> m_buttonCallbacks;
    int m_selected { kCenter };
    bool m_defaultsOn { false };
    std::unique_ptr<DiscreteChoice> m_shiftEntry;
    std::unique_ptr<DiscreteChoice> m_alignmentEntry;
    bool m_alignmentEnabled { true };
    bool m_alignmentUseDefault { false };
    bool m_alignmentEnabledBefore { true };
    bool m_shiftEnabled { true };
    bool m_shiftUseDefault { false };
    bool m_shiftEnabledBefore { true };
    std::unique_ptr<AlignmentEnableCheckboxCallback> m_alignmentCheck;
    std::unique_ptr<ShiftEnableCheckboxCallback> m_shiftCheck;
};
