/*
 * Builds the window's rows from the model's strategies, keeps its controls in step through
 * callbacks while it is open, and writes the edits back through the opener. Open runs the whole
 * course: construct, Show, then ApplyResult with what Show returned. Until that last step the
 * edits live in the callbacks, the length fields and the strips' flags, so a result other than 0
 * leaves the settings alone. The controls are given raw pointers to callbacks and entries that the
 * presenter owns. A row whose strategy is missing is left out, and its null field later writes
 * nothing.
 */
#include "lengthwin/CutSizePresenter.h"

#include <algorithm>

#include "core/UiLog.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"

namespace {

const wchar_t kSource[] = L"CutSizePresenter";

// The cut method value that goes with a cut length of the user's own; the other methods leave the
// length box disabled.
constexpr int kCustomCut = 2;

// Null both when the model has no strategy of that name and when the strategy has another type, so
// callers need just one null test.
template<class S>
S* StrategyAs(const Model& model, const wchar_t* name)
{
    return dynamic_cast<S*>(model.GetStrategy(name));
}

// Empty text gives 0; other text must begin with a number, because std::stof throws when it can't
// convert.
float ParseTenths(const std::wstring& text) { return text.empty() ? 0.0f : std::stof(text); }

} // namespace

CutMethodComboCallback::CutMethodComboCallback(std::vector<DiscreteChoice*> entries, ResourceManager* resources,
                                               SettingWindowHelper* frame, std::map<int, int> controlsByMethod)
    : MorvuiComboBoxCallback(std::move(entries), resources, nullptr)
    , m_frame(frame)
    , m_controlsByMethod(std::move(controlsByMethod))
{
}

int CutMethodComboCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>* source,
                                    qelan::ChangeEvent<qelan::ItemList>* event)
{
    // The base call goes first because the loop below reads m_selected, which has to reflect this
    // event.
    int result = MorvuiComboBoxCallback::Execute(source, event);
    // With the map { 2, 8002 } from BuildCutSection, picking value 2 enables control 8002; another
    // value, or no selection, disables it.
    for (const auto& [method, control] : m_controlsByMethod)
        m_frame->SetControlEnabled(control, m_selected && m_selected->value == method);
    return result;
}

CutSizePresenter::StripEnabledCallback::StripEnabledCallback(bool* useDefault, ResourceManager* resources,
                                                             SettingWindowHelper* frame, int editId)
    : MorvuiCheckBoxCallback(useDefault, resources)
    , m_frame(frame)
    , m_editId(editId)
{
}

int CutSizePresenter::StripEnabledCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>* source,
                                                    qelan::ChangeEvent<qelan::ItemList>* event)
{
    int result = MorvuiCheckBoxCallback::Execute(source, event);
    // The base class was given the address of the strip's useDefault flag, so the flag is read
    // only after the base call: true (checked) disables the length box, false enables it.
    m_frame->SetControlEnabled(m_editId, !*m_checkState);
    return result;
}

CutSizePresenter::CutSizePresenter(
    ResourceManager* resources, Model* model, MorvuiPresenter* opener, Anchor anchor, bool extraFlag)
    : m_opener(opener)
    , m_resources(resources)
    , m_model(model)
    , m_frame(lengthwin::MakeFrame(*model, resources, ui_const::kCutSize, anchor))
    , m_anchor(anchor)
    , m_extraFlag(extraFlag)
{
    // Comes last, when the frame and both strips exist. The model must not be null, since the
    // frame was already made from *model.
    Initialize();
}

CutSizePresenter::~CutSizePresenter()
{
    m_frame.reset(); // the window goes before the callbacks its controls hold
    ReleaseCallbacks();
}

bool CutSizePresenter::IsCustomCutAvailable() const
{
    auto* method = StrategyAs<CutMethodStrategy>(*m_model, ui_const::kCutMethod);
    if (!method)
        return false;
    std::vector<int> values = method->GetAllowedValues();
    return std::find(values.begin(), values.end(), kCustomCut) != values.end();
}

// A special value of -1 marks a strip that can't be adjusted; AddStripRow hides the length box on
// the same test, so keep the two alike.
bool CutSizePresenter::IsStripAdjustable(const wchar_t* name) const
{
    auto* strip = StrategyAs<EnhancedNumericSettingStrategy>(*m_model, name);
    return strip && strip->GetSpecialValue() != -1;
}

// Gives 0 as soon as the custom length or one strip can be set, and 1 when just the method is
// left, the case OpenSimpleList serves.
int CutSizePresenter::SelectKind()
{
    return IsCustomCutAvailable() || IsStripAdjustable(ui_const::kLeadingStrip)
            || IsStripAdjustable(ui_const::kTrailingStrip)
        ? 0
        : 1;
}

int CutSizePresenter::BuildWindow()
{
    BuildCutSection();
    BuildStripSection();
    return 0;
}

int CutSizePresenter::OpenSimpleList()
{
    m_opener->OpenValueListWindow(1, ui_const::kCutMethod, m_anchor);
    return 0;
}

int CutSizePresenter::ShowWindow() { return m_frame->ShowModal(); }

// Fills rangeText and returns a field that works in the display unit. A metric field takes its
// start value as the last, integer argument and an inch field as the float before it; the argument
// not used is 0.
std::unique_ptr<lengthwin::LengthField> CutSizePresenter::MakeField(NumericSettingStrategy& strategy, int value,
                                                                    std::wstring& rangeText) const
{
    const int minimum = strategy.GetMinimum();
    const int maximum = strategy.GetMaximum();
    if (m_model->IsMetric()) {
        rangeText = L"[ " + m_model->FormatLength(minimum, 1) + L" ... " + m_model->FormatLength(maximum, 1) + L" ]";
        return std::make_unique<lengthwin::LengthField>(true, m_model->ToDisplayLength(minimum),
                                                        m_model->ToDisplayLength(maximum), 0.0f,
                                                        m_model->ToDisplayLengthInt(value));
    }
    // The inch limits are parsed back from the very texts shown in the range, so the field checks
    // against the same rounded numbers the user reads.
    const std::wstring low = lengthwin::InchMinimumText(minimum);
    const std::wstring high = lengthwin::InchMaximumText(maximum);
    rangeText = L"[ " + low + L" ... " + high + L" ]";
    return std::make_unique<lengthwin::LengthField>(false, ParseTenths(low), ParseTenths(high),
                                                    m_model->ToDisplayLength(value), 0);
}

std::wstring CutSizePresenter::InitialText(NumericSettingStrategy& strategy, int value) const
{
    if (m_model->IsMetric())
        return m_model->FormatLength(value, 1);
    return lengthwin::InchClampedText(value, strategy.GetMinimum(), strategy.GetMaximum());
}

void CutSizePresenter::BuildCutSection()
{
    auto* method = StrategyAs<CutMethodStrategy>(*m_model, ui_const::kCutMethod);
    if (method) {
        const int current = method->GetValue();
        const std::vector<int> values = method->GetAllowedValues();
        DiscreteChoice* selected = nullptr;
        std::vector<DiscreteChoice*> entries;
        for (std::size_t i = 0; i < values.size(); ++i) {
            std::wstring text
                = lengthwin::TextOf(m_resources, L"text.cutMethod." + method->GetValueName(values[i]));
            // The item id is the position in the list while the choice carries the method value:
            // with allowed values { 0, 2 } the second entry has id 1 and value 2. The raw pointers
            // in entries stay good as m_methodEntries grows, since only the unique_ptrs move.
            m_methodEntries.push_back(std::make_unique<DiscreteChoice>(
                qelan::Item(static_cast<int>(i), 0, text, false, false, true), values[i]));
            entries.push_back(m_methodEntries.back().get());
            if (values[i] == current)
                selected = entries.back();
        }
        m_methodCallback = std::make_unique<CutMethodComboCallback>(entries, m_resources, m_frame.get(),
                                                                    std::map<int, int> { { kCustomCut, kCutLength } });
        m_frame->AddMargin(0);
        m_frame->AddComboBox(entries, kCutMethod, m_methodCallback.get(), selected ? selected->item.get() : nullptr,
                             lengthwin::TextOf(m_resources, L"text.cutSize.method"), true);
    }
    if (auto* length = StrategyAs<CutLengthStrategy>(*m_model, ui_const::kCutLength)) {
        // Kept in the model's unit, so that WriteLength can compare it with the parsed text.
        m_cutLengthBefore = length->GetValue();
        std::wstring range;
        m_cutLength = MakeField(*length, m_cutLengthBefore, range);
        std::wstring label = lengthwin::TextOf(m_resources, L"text.cutSize.length");
        m_frame->AddEditBox(kCutLength, label, InitialText(*length, m_cutLengthBefore), m_cutLength->Callback(),
                            lengthwin::UnitText(*m_model, m_resources), range,
                            label + L" " + lengthwin::NarrationUnitText(*m_model, m_resources));
        // Sets the starting state, because the combo callback acts only on a change event.
        if (method)
            m_frame->SetControlEnabled(kCutLength, method->GetValue() == kCustomCut);
        m_frame->SetControlName(kCutLength, range);
        // Also true when there is no cut method strategy at all; the length box is then built but
        // hidden.
        if (!IsCustomCutAvailable())
            m_frame->SetControlVisible(kCutLength, false);
    }
    m_frame->AddSmallMargin(0);
}

void CutSizePresenter::BuildStripSection()
{
    SettingStrategy* defaults = m_model->GetStrategy(ui_const::kUsePrinterDefaults);
    const bool defaultsOn = defaults && defaults->GetValue() != 0;
    for (Strip* strip : { &m_leading, &m_trailing }) {
        if (!defaultsOn)
            continue;
        // The setting says "enabled" and the check box says "use default", so the flags are
        // opposites: a stored 0 gives enabled false and useDefault true. With the defaults mode
        // off, this is skipped and useDefault stays false, which keeps the length box usable.
        if (SettingStrategy* enabled = m_model->GetStrategy(strip->enabledName)) {
            const int e = enabled->GetValue();
            strip->enabled = e != 0;
            strip->useDefault = e == 0;
            strip->enabledBefore = e != 0;
        }
    }
    AddStripRow(m_leading, defaultsOn);
    AddStripRow(m_trailing, defaultsOn);
    m_frame->AddSmallMargin(0);
}

void CutSizePresenter::AddStripRow(Strip& strip, bool withCheckBox)
{
    // Returning here leaves field and checkCallback null, which ApplyResult takes as nothing to
    // write for this strip.
    auto* strategy = StrategyAs<EnhancedNumericSettingStrategy>(*m_model, strip.name);
    if (!strategy)
        return;
    if (withCheckBox) {
        // The callback keeps the address of strip.useDefault, so the strip must stay where it is;
        // both strips are members of the presenter.
        strip.checkCallback
            = std::make_unique<StripEnabledCallback>(&strip.useDefault, m_resources, m_frame.get(), strip.editId);
        strip.checkEntry = std::make_unique<DiscreteChoice>(
            qelan::Item(strip.checkId, 0, lengthwin::TextOf(m_resources, strip.defaultText), false, false, true), 1);
        m_frame->AddCheckBox(strip.checkId, L"", strip.checkCallback.get(), { strip.checkEntry.get() },
                             strip.useDefault ? strip.checkEntry.get() : nullptr, false);
    }
    strip.before = strategy->GetValue();
    std::wstring range;
    strip.field = MakeField(*strategy, strip.before, range);
    std::wstring label = lengthwin::TextOf(m_resources, strip.label);
    m_frame->AddEditBox(strip.editId, label, InitialText(*strategy, strip.before), strip.field->Callback(),
                        lengthwin::UnitText(*m_model, m_resources), range,
                        label + L" " + lengthwin::NarrationUnitText(*m_model, m_resources));
    if (strategy->GetSpecialValue() == -1)
        m_frame->SetControlVisible(strip.editId, false);
    // The check box callback runs only on a change, so a box that starts out checked needs its
    // length box disabled here.
    if (strip.useDefault)
        m_frame->DisableControl(strip.editId);
}

// Two tests guard the write: the field must have been edited, and the parsed value must differ
// from the old one. Retyping the same length, say 100 over a stored 100, therefore writes nothing
// and returns false.
bool CutSizePresenter::WriteLength(const lengthwin::LengthField* field, const wchar_t* name, int before)
{
    if (!field || !field->IsEdited())
        return false;
    const int value = m_model->ParseLength(field->Text());
    if (value == before)
        return false;
    return lengthwin::WriteValue(*m_opener, name, value, m_anchor, kSource);
}

bool CutSizePresenter::ApplyResult(int result)
{
    bool changed = false;
    if (result == 0) {
        // Live updates are off during the writes, so the opener gets one OnSettingUpdated call at
        // the end, and only if something changed.
        m_opener->SetLiveUpdate(false);
        if (m_methodCallback && m_methodCallback->GetSelected()) {
            lengthwin::WriteValue(
                *m_opener, ui_const::kCutMethod, m_methodCallback->GetSelected()->value, m_anchor, kSource);
            // A pick counts as a change even when it is the method already set.
            changed = true;
        }
        // The |= operator evaluates its right side in every case; a short-circuiting || would skip
        // the remaining writes after the first change.
        changed |= WriteLength(m_cutLength.get(), ui_const::kCutLength, m_cutLengthBefore);
        for (Strip* strip : { &m_leading, &m_trailing }) {
            changed |= WriteLength(strip->field.get(), strip->name, strip->before);
            if (!strip->checkCallback)
                continue;
            // Turns the check box state back into the setting's sense; the value from before goes
            // along for comparison.
            strip->enabled = !strip->useDefault;
            changed |= lengthwin::WriteEnabledFlag(*m_opener, strip->enabledName, strip->enabled,
                                                   strip->enabledBefore, m_anchor, kSource);
        }
        m_opener->SetLiveUpdate(true);
        if (changed)
            m_opener->OnSettingUpdated(ui_const::kCutMethod);
    }
    ReleaseCallbacks();
    return changed;
}

bool CutSizePresenter::Open(MorvuiPresenter& presenter, ResourceManager* resources, Anchor anchor)
{
    CutSizePresenter window(resources, presenter.GetModel(), &presenter, anchor, true);
    // Show finishes before ApplyResult reads the fields, and the window object lives until both
    // are done.
    return window.ApplyResult(window.Show());
}

// Can run twice, from ApplyResult and then from the destructor; the second run finds the pointers
// null and the list empty.
void CutSizePresenter::ReleaseCallbacks()
{
    m_methodCallback.reset();
    m_methodEntries.clear();
    m_cutLength.reset();
    for (Strip* strip : { &m_leading, &m_trailing }) {
        strip->field.reset();
        strip->checkCallback.reset();
    }
}
