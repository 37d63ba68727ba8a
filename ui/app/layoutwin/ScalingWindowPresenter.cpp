/*
 * Runs the modal scaling window, from building its controls to writing the result. The constructor
 * reads the current factors and adds the mode buttons, factor boxes, keep-aspect box and page size
 * list. The callbacks hold pointers to the window's members, so a change of mode or of keep-aspect
 * is seen by the others without messages. Picking a page size writes to the model's strategies at
 * once, whereas mode and factors wait for Close with result 0. Open checks the model first, then
 * constructs, shows and closes in that order.
 */
#include "layoutwin/ScalingWindowPresenter.h"

#include <cmath>
#include <cstdio>
#include <iterator>

#include "core/UiLog.h"
#include "definition/XMLManager.h"
#include "device/IUserConfig.h"
#include "driver/PageSetupList.h"
#include "view/PaperSizeText.h"
#include "families/IOriginalSettings.h"
#include "device/CustomPageSizeConfig.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "resources/NumberText.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "settings/IPrinterConfig.h"
#include "settings/CustomPageSize.h"
#include "settings/ModelGroups.h"

namespace {

// These are the values of the scale mode setting itself: they are looked up among its allowed
// values and written back by Close, so they cannot be renumbered freely.
constexpr int kCustom = 0;
constexpr int kMediaWidth = 1;
constexpr int kMediaSize = 2;
constexpr int kPrinterDefault = 3;

std::wstring Fixed(double value, int decimals)
{
    wchar_t text[64] = {};
    std::swprintf(text, std::size(text), L"%.*f", decimals, value);
    return text;
}

// Turns "A<BR/>B" into "A B". The search resumes one past the match, which is just behind the
// inserted space. Only this exact spelling of the tag is replaced.
std::wstring WithoutBreaks(std::wstring text)
{
    const std::wstring brk = L"<BR/>";
    for (std::size_t at = text.find(brk); at != std::wstring::npos; at = text.find(brk, at + 1))
        text.replace(at, brk.size(), L" ");
    return text;
}

// Printers that take one factor for both axes.
bool IsProportionalOnly(int printerModel)
{
    return vexa::IsCommandProtocolModel(printerModel);
}

vexa::IOriginalSettings* OriginalSettings(Model* model) { return model ? model->GetOriginalSettings() : nullptr; }

// Gives nullptr when the printer or user configuration is missing, so callers must test the
// result. The model itself must not be null here, unlike in OriginalSettings.
vexa::ICustomPageSizeConfig* CustomPageSizeStore(Model* model)
{
    vexa::IPrinterConfig* config = model->GetPrinterConfig();
    vexa::IUserConfig* user = config ? config->GetUserConfig() : nullptr;
    return user ? &user->GetCustomPageSizeConfig() : nullptr;
}

// A missing strategy and one of another type both end as nullptr, because dynamic_cast passes null
// through. The failure is logged here, so callers only need to skip their work.
template <class S>
S* Typed(Model* model, const wchar_t* name, const wchar_t* message)
{
    auto* strategy = dynamic_cast<S*>(model->GetStrategy(name));
    if (!strategy)
        UiLog::Write(UiLog::kAbsorbed, L"DriverPresenter", message);
    return strategy;
}

} // namespace

// ---- callbacks ----

int ScalingRadioCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>* source,
    qelan::ChangeEvent<qelan::ItemList>* event)
{
    // UpdateControls reads the mode through m_target, so it has to come after the base class has
    // handled the click.
    const int result = MorvuiRadioCallbackEx::Execute(source, event);
    UpdateControls(*m_target);
    return result;
}

// Enables all four controls first and then disables by mode, so the outcome depends on the current
// mode and flags and not on which mode was active before. An unknown mode leaves everything
// enabled.
void ScalingRadioCallback::UpdateControls(int mode)
{
    using P = ScalingWindowPresenter;
    for (int id : { P::kXFactor, P::kYFactor, P::kKeepAspect, P::kPageSize })
        m_frame->EnableControl(id);
    switch (mode) {
    case kCustom:
        // With keep-aspect on, Y only mirrors X and cannot be typed.
        if (*m_keepAspect)
            m_frame->DisableControl(P::kYFactor);
        // A printer with one factor for both axes leaves X as the only usable control, whatever
        // the keep-aspect state is.
        if (*m_proportionalOnly) {
            m_frame->DisableControl(P::kKeepAspect);
            m_frame->DisableControl(P::kYFactor);
        }
        m_frame->DisableControl(P::kPageSize);
        break;
    // Neither of these modes takes input from the user, so factors and page size are all locked.
    case kMediaWidth:
    case kPrinterDefault:
        for (int id : { P::kXFactor, P::kYFactor, P::kKeepAspect, P::kPageSize })
            m_frame->DisableControl(id);
        break;
    // The factors are locked here; the page size list is the one control of the four that stays
    // usable.
    case kMediaSize:
        for (int id : { P::kXFactor, P::kYFactor, P::kKeepAspect })
            m_frame->DisableControl(id);
        break;
    default:
        break;
    }
}

int ScalingWindowPresenter::XScaleFactorEditCallback::Execute(qelan::IStatefulWidget<std::wstring>* source,
    qelan::ChangeEvent<std::wstring>* event)
{
    const int result = MorvuiFloatEditBoxCallback::Execute(source, event);
    // Copies X into the Y box while keep-aspect is on, but only if the base handler returned 0.
    // The copy is for display: Close stores X for both axes itself and does not depend on this
    // text.
    if (result == 0 && *m_keepAspect)
        m_frame->SetText(kYFactor, LocalizeDecimalSeparator(GetText(), m_language));
    return result;
}

int ScalingWindowPresenter::KeepAspectRatioCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>* source,
    qelan::ChangeEvent<qelan::ItemList>* event)
{
    MorvuiCheckBoxCallback::Execute(source, event);
    // Outside custom mode UpdateControls has already disabled the Y box. Going on would let
    // unchecking enable it in a mode that does not use it.
    if (*m_selectedMode != kCustom)
        return 0;
    // Checking locks Y and shows X's text in it at once, without waiting for the next edit of X.
    // Unchecking only unlocks the box, so Y keeps the text it had.
    if (*m_checkState) {
        m_frame->DisableControl(kYFactor);
        if (m_xCallback)
            m_frame->SetText(kYFactor, LocalizeDecimalSeparator(m_xCallback->GetText(), m_language));
    } else {
        m_frame->EnableControl(kYFactor);
    }
    return 0;
}

int ScalingWindowComboBoxCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>* source,
    qelan::ChangeEvent<qelan::ItemList>* event)
{
    const int result = MorvuiComboBoxCallback::Execute(source, event);
    // The event must carry at least one item, since at(0) throws on an empty list. The id is
    // matched against the page size entries; without a match the model is left alone.
    const int chosenId = event->newValue.at(0).id;
    const DiscreteChoice* chosen = nullptr;
    for (const DiscreteChoice* choice : m_choices)
        if (choice && choice->item && choice->item->id == chosenId)
            chosen = choice;
    if (!chosen)
        return result;
    // Both values are stored as text in the entry. A missing key or a text that is not a number
    // throws, so every page size entry has to carry a numeric size and orientation.
    const std::map<std::wstring, std::wstring> values = chosen->texts;
    const int size = std::stoi(values.at(ui_const::kPageSize));
    const int orientation = std::stoi(values.at(ui_const::kPageOrientation));
    // A custom size is looked up before anything is written: a size the store no longer knows
    // (removed meanwhile) leaves the target as it was.
    vexa::ICustomPageSize* custom = nullptr;
    if (size == kCustomPageSizeFormat) {
        vexa::ICustomPageSizeConfig* store = CustomPageSizeStore(m_model);
        try {
            custom = store ? store->GetCustomPageSize(values.at(ui_const::kPageSizeName).c_str()) : nullptr;
        } catch (const std::exception&) {
            custom = nullptr;
        }
        if (!custom) {
            UiLog::Write(UiLog::kFailure, L"ScalingWindowComboBoxCallback",
                L"The custom page size is not known: nothing is set");
            return result;
        }
    }
    // Size and orientation are set independently: if one strategy is missing, that is logged and
    // the other is still written.
    if (auto* sizes = Typed<ScalingPageSizeStrategy>(m_model, ui_const::kScalingPageSize, L"Cannot retrieve page size"))
        sizes->SetValue(size);
    if (auto* orientations = Typed<ScalingPageOrientationStrategy>(
            m_model, ui_const::kScalingPageOrientation, L"Cannot retrieve page orientation"))
        orientations->SetValue(orientation);
    // The format value alone does not tell custom sizes apart, so name, dimensions and index are
    // copied into the custom size held by the original settings. AddPageSizeList reads the name
    // from there to find the current entry.
    if (custom)
        if (vexa::IOriginalSettings* original = OriginalSettings(m_model))
            if (vexa::ICustomPageSize* target = original->getCustomScalingPageSize()) {
                target->SetName(custom->GetName());
                target->SetWidth(custom->GetWidth());
                target->SetLength(custom->GetLength());
                target->SetIndex(custom->GetIndex());
            }
    return result;
}

// ---- the window ----

ScalingWindowPresenter::ScalingWindowPresenter(ResourceManager* resources, Model* model, MorvuiPresenter* presenter,
    const qelan::ActionEvent& placement)
    : m_presenter(presenter), m_resources(resources), m_model(model),
      m_frame(model->GetLanguage(), XMLManager::FindHelpId(ui_const::kScaling, model->GetUIDefinition()),
          Text(L"text.scaling"), placement, -1, false, false, L"", nullptr),
      m_placement(placement)
{
    // Without a printer configuration both axes are treated as independent.
    vexa::IPrinterConfig* config = m_model->GetPrinterConfig();
    m_proportionalOnly = config && IsProportionalOnly(config->GetPrinterModel());
    // The settings count thousandths of a percent, so 70500 becomes 70.5. Both strategies are
    // dereferenced unchecked; Open makes sure they exist before it constructs the window.
    m_xPercent = static_cast<float>(m_model->GetStrategy(ui_const::kScaleXCustom)->GetUserValue()) / 1000.0f;
    m_yPercent = static_cast<float>(m_model->GetStrategy(ui_const::kScaleYCustom)->GetUserValue()) / 1000.0f;
    AddModeControls();
    AddPageSizeList();
    // Has to be last, because it enables and disables controls that the two calls above create.
    // There is no radio callback when the scale mode setting is missing.
    if (m_radioCallback)
        m_radioCallback->UpdateControls(m_selectedScaleMode);
}

ScalingWindowPresenter::~ScalingWindowPresenter() = default;

// The constructor calls this from its initializer list to title m_frame, so m_resources must be
// declared before m_frame in the class.
std::wstring ScalingWindowPresenter::Text(const wchar_t* key) const
{
    return m_resources ? m_resources->Text(key) : std::wstring();
}

std::wstring ScalingWindowPresenter::Localized(const std::wstring& text) const
{
    return LocalizeDecimalSeparator(text, m_model->GetLanguage());
}

void ScalingWindowPresenter::AddModeControls()
{
    m_frame.AddMargin(0);
    // Without this setting the window gets no mode buttons, factor boxes or keep-aspect box, and
    // Close then finds no factor callbacks and writes no factors.
    m_scaleModeStrategy = dynamic_cast<DiscreteSettingStrategy*>(m_model->GetStrategy(ui_const::kScaleMode));
    if (!m_scaleModeStrategy)
        return;
    const std::vector<int> allowed = m_scaleModeStrategy->GetAllowedValues();
    std::vector<int> offered;
    // The order of this list is the order on screen; the allowed values only filter it.
    for (int mode : { kMediaWidth, kCustom, kMediaSize, kPrinterDefault })
        if (std::find(allowed.begin(), allowed.end(), mode) != allowed.end())
            offered.push_back(mode);
    // The callback gets addresses, not copies. The choice list is still empty here and is filled
    // by the loop below, and the keep-aspect state is set later still, in AddKeepAspectBox.
    m_radioCallback = std::make_unique<ScalingRadioCallback>(
        &m_selectedScaleMode, &m_scaleModeChoices, m_resources, &m_keepAspect, &m_proportionalOnly, &m_frame);
    for (std::size_t i = 0; i < offered.size(); ++i) {
        const int mode = offered[i];
        m_selectedScaleMode = m_scaleModeStrategy->GetComputedValue();
        const std::wstring key = L"text.scaleMode." + m_scaleModeStrategy->GetValueName(mode);
        m_scaleModeEntries.push_back(
            std::make_unique<DiscreteChoice>(qelan::Item(static_cast<int>(i), 0, Text(key.c_str())), mode));
        DiscreteChoice* choice = m_scaleModeEntries.back().get();
        m_scaleModeChoices.push_back(choice);
        // Ids follow the position among the offered modes, not the mode value. If custom is not
        // allowed, media size moves up to index 1 and gets kFirstModeId + 1. The fourth button has
        // an id outside the consecutive run.
        const int id = i < 3 ? kFirstModeId + static_cast<int>(i) : kFourthModeId;
        m_scaleModeButtons.push_back(m_frame.AddRadioButtons(id, L"", m_radioCallback.get(), { choice },
            mode == m_selectedScaleMode ? choice : nullptr, false));
        // The factor controls are added right after the custom button they belong to. The boxes
        // come first because the keep-aspect callback needs the X callback.
        if (mode == kCustom) {
            AddFactorBoxes();
            AddKeepAspectBox();
        }
    }
    // Every mode is a radio control of its own with a single choice, all sharing one callback, so
    // the callback is given the whole set once the buttons exist.
    for (qelan::IRadioButtonDialogComponent* button : m_scaleModeButtons)
        m_radioCallback->Radios().push_back(button);
}

void ScalingWindowPresenter::AddFactorBoxes()
{
    struct Box {
        int id;
        const wchar_t* label;
        const wchar_t* setting;
        const wchar_t* narration;
        float percent;
    };
    const Box boxes[] = {
        { kXFactor, L"X", ui_const::kScaleXCustom, L"text.narration.XScale", m_xPercent },
        { kYFactor, L"Y", ui_const::kScaleYCustom, L"text.narration.YScale", m_yPercent },
    };
    for (const Box& box : boxes) {
        auto* strategy = dynamic_cast<NumericSettingStrategy*>(m_model->GetStrategy(box.setting));
        // A skipped box leaves its callback null, and Close then writes neither factor, since it
        // requires both.
        if (!strategy)
            continue;
        const int v = strategy->GetUserValue();
        // Shows as many decimals as the value needs, at least one: 70500 gives 70.5, 33330 gives
        // 33.33 and 33333 gives 33.333.
        const int decimals = v % 10 != 0 ? 3 : v % 100 != 0 ? 2 : 1;
        const std::wstring text = Localized(Fixed(box.percent, decimals));
        const float minimum = static_cast<float>(strategy->GetMinimum()) / 1000.0f;
        const float maximum = static_cast<float>(strategy->GetMaximum()) / 1000.0f;
        qelan::TextChangedCallback* callback = nullptr;
        // Only X gets the callback that mirrors its text into the other box; Y uses the plain
        // range-checked one.
        if (box.id == kXFactor) {
            m_xCallback = std::make_unique<XScaleFactorEditCallback>(
                minimum, maximum, box.percent, &m_frame, &m_keepAspect, m_model->GetLanguage());
            callback = m_xCallback.get();
        } else {
            m_yCallback = std::make_unique<MorvuiFloatEditBoxCallback>(minimum, maximum, box.percent, 3, nullptr);
            callback = m_yCallback.get();
        }
        const std::wstring narration = Text(box.narration) + L" " + Text(L"text.narration.percentUnit");
        qelan::IEditBoxDialogComponent* edit = m_frame.AddEditBox(box.id, box.label, text, callback, L"%", L"", narration);
        (box.id == kXFactor ? m_xEditBox : m_yEditBox) = edit;
    }
}

void ScalingWindowPresenter::AddKeepAspectBox()
{
    m_xPercent = static_cast<float>(m_model->GetStrategy(ui_const::kScaleXCustom)->GetUserValue()) / 1000.0f;
    m_yPercent = static_cast<float>(m_model->GetStrategy(ui_const::kScaleYCustom)->GetUserValue()) / 1000.0f;
    // Keep-aspect is not a stored setting but is derived from equal factors: 50000 and 50000 open
    // checked, 50000 and 70500 unchecked. Comparing floats exactly works because equal integers go
    // through the same division.
    m_keepAspect = m_xPercent == m_yPercent;
    m_keepAspectChoice = std::make_unique<DiscreteChoice>(qelan::Item(kKeepAspect, 0, Text(L"text.scaling.keepaspect")), 1);
    m_keepAspectCallback = std::make_unique<KeepAspectRatioCallback>(
        &m_keepAspect, m_resources, &m_frame, m_xCallback.get(), &m_selectedScaleMode, m_model->GetLanguage());
    m_keepAspectCheckBox = m_frame.AddCheckBox(kKeepAspect, L"", m_keepAspectCallback.get(),
        { m_keepAspectChoice.get() }, m_keepAspect ? m_keepAspectChoice.get() : nullptr, false);
}

// Limits of 25000 and 400000 give "[ 25.0 ... 400.0 ]", with the decimal separator of the user
// interface language.
std::wstring ScalingWindowPresenter::Range(NumericSettingStrategy& strategy) const
{
    return L"[ " + Localized(Fixed(strategy.GetMinimum() / 1000.0, 1)) + L" ... "
        + Localized(Fixed(strategy.GetMaximum() / 1000.0, 1)) + L" ]";
}

void ScalingWindowPresenter::AddPageSizeList()
{
    auto* x = dynamic_cast<NumericSettingStrategy*>(m_model->GetStrategy(ui_const::kScaleXCustom));
    auto* y = dynamic_cast<NumericSettingStrategy*>(m_model->GetStrategy(ui_const::kScaleYCustom));
    if (x && y) {
        ScalingPageSizeStrategy* sizes = GetScalingPageSizeStrategy();
        ScalingPageOrientationStrategy* orientations = GetScalingPageOrientationStrategy();
        if (sizes && orientations) {
            const int currentSize = sizes->GetComputedValue();
            const int currentOrientation = orientations->GetComputedValue();
            const PaperSizeText texts(*m_model);
            PageSizeEntries entries;
            int counter = kFirstPageSizeEntryId;
            for (int format : sizes->GetAllowedValues()) {
                // These two formats stand for no fixed size. Custom sizes are listed by name from
                // the store further down.
                if (format == kCustomPageSizeFormat || format == kUserDefinedPageSizeFormat)
                    continue;
                for (int side : { 0, 1 })
                    AddStandardPageSizeEntry(texts, entries, counter, side, currentOrientation, format, currentSize);
            }
            if (vexa::ICustomPageSizeConfig* store = CustomPageSizeStore(m_model)) {
                vexa::IOriginalSettings* original = OriginalSettings(m_model);
                const vexa::ICustomPageSize* current = original ? original->getCustomScalingPageSize() : nullptr;
                // Stays empty when there is no current custom size or it has no name, which also
                // avoids building a string from a null pointer.
                const std::wstring currentName = current && current->GetName() ? current->GetName() : L"";
                std::vector<std::wstring> names = store->GetSharedNames();
                const std::vector<std::wstring>& local = store->GetLocalNames();
                names.insert(names.end(), local.begin(), local.end());
                for (const std::wstring& name : names) {
                    vexa::ICustomPageSize* custom = nullptr;
                    // A size that cannot be read is left out, and the remaining names are still
                    // listed.
                    try {
                        custom = store->GetCustomPageSize(name.c_str());
                    } catch (const std::exception&) {
                        custom = nullptr;
                    }
                    if (!custom)
                        continue;
                    for (int side : { 0, 1 }) {
                        AddCustomPageSizeEntry(texts, entries, *custom, counter, side, currentOrientation, currentSize,
                            currentName, name);
                        // Relies on the call above having appended an entry; otherwise back()
                        // would be the previous entry and its dimensions would be overwritten.
                        entries.back()->values[ui_const::kPageSizeWidth]
                            = std::to_wstring(static_cast<long long>(custom->GetWidth()));
                        entries.back()->values[ui_const::kPageSizeHeight]
                            = std::to_wstring(static_cast<long long>(custom->GetLength()));
                    }
                }
            }
            const qelan::Item* selected = nullptr;
            std::vector<DiscreteChoice*> choices;
            // Converts the collected entries into choices that the window owns. The values travel
            // along as texts, which is where the combo box callback reads size, orientation and
            // name when the user picks one.
            for (std::size_t i = 0; i < entries.size(); ++i) {
                qelan::Item item = *entries[i]->item;
                item.text = WithoutBreaks(item.text);
                m_pageSizeChoices.push_back(std::make_unique<DiscreteChoice>(item, static_cast<int>(i)));
                m_pageSizeChoices.back()->texts = entries[i]->values;
                choices.push_back(m_pageSizeChoices.back().get());
                // Points at the item owned by the choice, because the local copy is gone after
                // this round. If several entries are marked, the last one wins; if none is,
                // nothing is preselected.
                if (item.selected)
                    selected = choices.back()->item.get();
            }
            m_pageSizeCallback = std::make_unique<ScalingWindowComboBoxCallback>(choices, m_model, m_resources);
            m_frame.AddComboBox(choices, kPageSize, m_pageSizeCallback.get(), selected, L"", true);
        }
        // The factor boxes exist only if AddModeControls found the scale mode setting, so their
        // ranges are set under the same condition.
        if (m_scaleModeStrategy) {
            m_frame.SetControlName(kXFactor, Range(*x));
            m_frame.SetControlName(kYFactor, Range(*y));
        }
    }
    m_frame.AddSmallMargin(0);
}

ScalingPageSizeStrategy* ScalingWindowPresenter::GetScalingPageSizeStrategy() const
{
    return Typed<ScalingPageSizeStrategy>(m_model, ui_const::kScalingPageSize, L"Cannot retrieve page size");
}

ScalingPageOrientationStrategy* ScalingWindowPresenter::GetScalingPageOrientationStrategy() const
{
    return Typed<ScalingPageOrientationStrategy>(
        m_model, ui_const::kScalingPageOrientation, L"Cannot retrieve page orientation");
}

// Writes mode and factors for result 0 and returns true only then, provided both page strategies
// exist. The callbacks are released for every result, so this must run after the window has closed
// and only once.
bool ScalingWindowPresenter::Close(int result)
{
    bool applied = false;
    if (result == 0) {
        SettingStrategy* mode = m_model->GetStrategy(ui_const::kScaleMode);
        ScalingPageSizeStrategy* sizes = GetScalingPageSizeStrategy();
        ScalingPageOrientationStrategy* orientations = GetScalingPageOrientationStrategy();
        // Live update is off while the separate changes go in, and is switched on again before the
        // single notification and tile update that cover them all.
        m_presenter->SetLiveUpdate(false);
        if (sizes && orientations) {
            // A negative mode means none was selected. An unchanged mode is not written again.
            if (mode && m_selectedScaleMode >= 0 && m_selectedScaleMode != mode->GetUserValue())
                m_presenter->HandleSettingChange(ui_const::kScaleMode, m_selectedScaleMode, &m_placement);
            if (m_xCallback && m_yCallback) {
                // Rounded: a typed 1.005 is the float 1.00499999..., which cut would give 1004.
                const int x = static_cast<int>(std::lround(m_xCallback->GetValue() * 1000.0));
                const int y = static_cast<int>(std::lround(m_yCallback->GetValue() * 1000.0));
                m_presenter->HandleSettingChange(ui_const::kScaleXCustom, x, &m_placement);
                // With keep-aspect on, X is stored for both axes, whatever the Y callback still
                // holds.
                m_presenter->HandleSettingChange(ui_const::kScaleYCustom, m_keepAspect ? x : y, &m_placement);
            }
            m_presenter->SetLiveUpdate(true);
            m_presenter->OnSettingUpdated(ui_const::kScaleMode);
            m_presenter->UpdateTile(ui_const::kScaleMode, true, true);
            applied = true;
        } else {
            // This path writes nothing but must still undo the switch-off above.
            m_presenter->SetLiveUpdate(true);
        }
    }
    // The callback goes before the list it points to, and the raw pointers in that list go before
    // the entries that own the choices. The factor callbacks can go only now, as their values were
    // read above.
    m_radioCallback.reset();
    m_scaleModeChoices.clear();
    m_scaleModeEntries.clear();
    m_xCallback.reset();
    m_yCallback.reset();
    return applied;
}

bool ScalingWindowPresenter::Open(MorvuiPresenter& presenter, ResourceManager* resources, Anchor anchor)
{
    Model* model = presenter.GetModel();
    // The constructor dereferences both factor strategies without a test, so this check has to
    // stay ahead of it.
    if (!model || !model->GetStrategy(ui_const::kScaleXCustom) || !model->GetStrategy(ui_const::kScaleYCustom)) {
        UiLog::Write(UiLog::kAbsorbed, L"DriverPresenter", L"Cannot retrieve scaling");
        return false;
    }
    ScalingWindowPresenter window(resources, model, &presenter, anchor ? *anchor : qelan::ActionEvent {});
    // Close also runs after a cancel, which releases the callbacks but writes nothing and returns
    // false.
    return window.Close(window.Show());
}
