#include "lengthwin/PositioningWindowPresenter.h"

#include <algorithm>

#include "core/UiLog.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"

namespace {

const wchar_t kSource[] = L"PositioningWindowPresenter";

constexpr int kPositions = 9;
constexpr int kTableImage = 8180;

// The item text of position n; its button shows the image 8126 + 6n of the skin pack.
const wchar_t* const kPositionTexts[kPositions] = {
    L"top-left", L"top", L"top-right", L"left", L"center", L"right", L"bottom-left", L"bottom", L"bottom-right",
};
constexpr int kFirstButtonImage = 8126;
constexpr int kButtonImageStep = 6;

void SetButtonsEnabled(SettingWindowHelper& frame, bool enabled)
{
    for (int n = 0; n < kPositions; ++n)
        frame.SetControlEnabled(PositioningWindowPresenter::kFirstButton + n, enabled);
}

} // namespace

int AlignButtonCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*)
{
    UiLog::Write(UiLog::kTrace, L"AlignButtonCallback", L"Executing event");
    if (m_alignment >= 0 && m_alignment < kPositions)
        m_presenter->SelectAlignmentButton(PositioningWindowPresenter::kFirstButton + m_alignment);
    return 0;
}

int AlignmentEnableCheckboxCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>* source,
                                             qelan::ChangeEvent<qelan::ItemList>* event)
{
    int result = MorvuiCheckBoxCallback::Execute(source, event);
    SetButtonsEnabled(*m_frame, !*m_checkState);
    m_frame->Relayout();
    return result;
}

int ShiftEnableCheckboxCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>* source,
                                         qelan::ChangeEvent<qelan::ItemList>* event)
{
    int result = MorvuiCheckBoxCallback::Execute(source, event);
    m_frame->SetControlEnabled(PositioningWindowPresenter::kHorizontalShift, !*m_checkState);
    m_frame->SetControlEnabled(PositioningWindowPresenter::kVerticalShift, !*m_checkState);
    return result;
}

PositioningWindowPresenter::PositioningWindowPresenter(MorvuiPresenter* opener, ResourceManager* resources,
                                                       Model* model, Anchor anchor)
    : m_opener(opener)
    , m_resources(resources)
    , m_frame(lengthwin::MakeFrame(*model, resources, ui_const::kPositioning, anchor))
    , m_model(model)
    , m_anchor(anchor)
{
    SettingStrategy* defaults = m_model->GetStrategy(ui_const::kUsePrinterDefaults);
    m_defaultsOn = defaults && defaults->GetValue() != 0;
    BuildAlignmentSection();
    AddShiftDefaultCheckBox();
    BuildShiftRow(m_horizontal);
    BuildShiftRow(m_vertical);
    m_frame->AddSmallMargin(0);
}

PositioningWindowPresenter::~PositioningWindowPresenter()
{
    m_frame.reset(); // the window goes before the callbacks its controls hold
    ReleaseCallbacks();
}

void PositioningWindowPresenter::BuildAlignmentSection()
{
    if (m_defaultsOn) {
        if (SettingStrategy* enabled = m_model->GetStrategy(ui_const::kAlignmentEnabled)) {
            const int e = enabled->GetValue();
            m_alignmentEnabled = e != 0;
            m_alignmentUseDefault = e == 0;
            m_alignmentEnabledBefore = e != 0;
        }
        m_alignmentCheck
            = std::make_unique<AlignmentEnableCheckboxCallback>(&m_alignmentUseDefault, m_resources, m_frame.get());
        m_alignmentEntry = std::make_unique<DiscreteChoice>(
            qelan::Item(kAlignmentDefault, 0, lengthwin::TextOf(m_resources, L"text.useprinterdefault.alignment"),
                        false, false, true),
            1);
        m_frame->AddCheckBox(kAlignmentDefault, L"", m_alignmentCheck.get(), { m_alignmentEntry.get() },
                             m_alignmentUseDefault ? m_alignmentEntry.get() : nullptr, false);
    }
    auto* alignment = dynamic_cast<AlignmentStrategy*>(m_model->GetStrategy(ui_const::kAlignment));
    const std::vector<int> allowed = alignment ? alignment->GetAllowedValues() : std::vector<int> {};
    std::vector<SettingWindowHelper::TableButton> buttons;
    for (int n = 0; n < kPositions; ++n) {
        if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), n) == allowed.end())
            continue;
        m_buttonCallbacks[n] = std::make_unique<AlignButtonCallback>(this, n);
        SettingWindowHelper::TableButton button;
        button.id = kFirstButton + n;
        button.row = static_cast<std::uint16_t>(n / 3);
        button.column = static_cast<std::uint16_t>(n % 3);
        const auto image = static_cast<std::uint16_t>(kFirstButtonImage + kButtonImageStep * n);
        button.item = qelan::Item(kFirstButton + n, image, kPositionTexts[n], false, false, true);
        button.callback = m_buttonCallbacks[n].get();
        buttons.push_back(std::move(button));
    }
    m_frame->AddMargin(0);
    m_frame->AddTableButtons(kButtonTable, kTableImage, 3, 3, buttons,
                             lengthwin::TextOf(m_resources, L"text.alignment"));
    m_frame->AddSmallMargin(0);
    if (alignment)
        m_selected = alignment->GetValue();
    else
        UiLog::Write(UiLog::kAbsorbed, kSource, L"Could not retrieve initial alignment, fall back to CENTER");
    ShowSelection();
    if (m_defaultsOn && m_alignmentUseDefault) {
        SetButtonsEnabled(*m_frame, false);
        m_frame->Relayout();
    }
}

void PositioningWindowPresenter::AddShiftDefaultCheckBox()
{
    if (!m_defaultsOn)
        return;
    if (SettingStrategy* enabled = m_model->GetStrategy(ui_const::kShiftEnabled)) {
        const int e = enabled->GetValue();
        m_shiftEnabled = e != 0;
        m_shiftUseDefault = e == 0;
        m_shiftEnabledBefore = e != 0;
    }
    m_shiftCheck = std::make_unique<ShiftEnableCheckboxCallback>(&m_shiftUseDefault, m_resources, m_frame.get());
    m_shiftEntry = std::make_unique<DiscreteChoice>(
        qelan::Item(kShiftDefault, 0, lengthwin::TextOf(m_resources, L"text.useprinterdefault.shift"), false, false,
                    true),
        1);
    m_frame->AddCheckBox(kShiftDefault, L"", m_shiftCheck.get(), { m_shiftEntry.get() },
                         m_shiftUseDefault ? m_shiftEntry.get() : nullptr, false);
}

void PositioningWindowPresenter::BuildShiftRow(Shift& shift)
{
    auto* strategy = dynamic_cast<EnhancedNumericSettingStrategy*>(m_model->GetStrategy(shift.name));
    if (!strategy)
        return;
    const int minimum = strategy->GetMinimum();
    const int maximum = strategy->GetMaximum();
    const int value = strategy->GetValue();
    const bool fixed = minimum == maximum;
    const bool hidden = strategy->GetSpecialValue() == -1;
    const float displayMinimum = m_model->ToDisplayLength(minimum);
    const float displayMaximum = m_model->ToDisplayLength(maximum);
    shift.before = m_model->ToDisplayLength(value);
    const bool metric = m_model->IsMetric();
    shift.field = std::make_unique<lengthwin::LengthField>(metric, displayMinimum, displayMaximum, shift.before,
                                                           static_cast<int>(shift.before));
    std::wstring label = lengthwin::TextOf(m_resources, L"text." + std::wstring(shift.name));
    std::wstring narration = lengthwin::TextOf(m_resources, shift.narrationKey) + L" "
        + lengthwin::NarrationUnitText(*m_model, m_resources);
    std::wstring range = L"[ " + m_model->FormatLength(minimum, 1) + L" ... " + m_model->FormatLength(maximum, 1) + L" ]";
    m_frame->AddEditBox(shift.editId, label, m_model->FormatLength(value, 1), shift.field->Callback(),
                        lengthwin::UnitText(*m_model, m_resources), range, narration);
    if (hidden)
        m_frame->SetControlVisible(shift.editId, false);
    else if ((m_defaultsOn && m_shiftUseDefault) || fixed)
        m_frame->DisableControl(shift.editId);
}

void PositioningWindowPresenter::SelectAlignmentButton(int buttonId)
{
    if (buttonId >= kFirstButton && buttonId < kFirstButton + kPositions)
        m_selected = buttonId - kFirstButton;
    ShowSelection();
}

void PositioningWindowPresenter::ShowSelection()
{
    for (int n = 0; n < kPositions; ++n)
        m_frame->SetButtonState(kFirstButton + n, kUnselectedState);
    if (m_selected >= 0 && m_selected < kPositions)
        m_frame->SetButtonState(kFirstButton + m_selected, kSelectedState);
}

void PositioningWindowPresenter::WriteShift(Shift& shift, bool& changed)
{
    if (!shift.field || !shift.field->IsEdited())
        return;
    const int value = m_model->ParseLength(shift.field->Text());
    if (lengthwin::WriteValue(*m_opener, shift.name, value, m_anchor, kSource) && !changed)
        changed = m_model->ToDisplayLength(value) != shift.before;
}

bool PositioningWindowPresenter::ApplyResult(int result)
{
    bool changed = false;
    if (result == 0) {
        m_opener->SetLiveUpdate(false);
        if (SettingStrategy* alignment = m_model->GetStrategy(ui_const::kAlignment))
            changed = alignment->GetValue() != m_selected;
        lengthwin::WriteValue(*m_opener, ui_const::kAlignment, m_selected, m_anchor, kSource);
        WriteShift(m_horizontal, changed);
        WriteShift(m_vertical, changed);
        if (m_alignmentCheck) {
            m_alignmentEnabled = !m_alignmentUseDefault;
            changed |= lengthwin::WriteEnabledFlag(*m_opener, ui_const::kAlignmentEnabled, m_alignmentEnabled,
                                                   m_alignmentEnabledBefore, m_anchor, kSource);
        }
        if (m_shiftCheck) {
            m_shiftEnabled = !m_shiftUseDefault;
            changed |= lengthwin::WriteEnabledFlag(
                *m_opener, ui_const::kShiftEnabled, m_shiftEnabled, m_shiftEnabledBefore, m_anchor, kSource);
        }
        m_opener->SetLiveUpdate(true);
        if (changed)
            m_opener->OnSettingUpdated(ui_const::kAlignment);
    }
    ReleaseCallbacks();
    return changed;
}

bool PositioningWindowPresenter::Open(MorvuiPresenter& presenter, ResourceManager* resources, Anchor anchor)
{
    PositioningWindowPresenter window(&presenter, resources, presenter.GetModel(), anchor);
    return window.ApplyResult(window.ShowModal());
}

void PositioningWindowPresenter::ReleaseCallbacks()
{
    m_horizontal.field.reset();
    m_vertical.field.reset();
    m_alignmentCheck.reset();
    m_shiftCheck.reset();
    for (auto& callback : m_buttonCallbacks)
        callback.reset();
}
