/*
 * Builds the modal folding window, keeps its controls consistent while the user works, and writes
 * the result when it is confirmed. The constructor fills the frame from the model's strategies and
 * remembers the opening values. Control callbacks then update the shared members for method,
 * option, binding, deposit and folding state, and UpdateControls derives visibility, enabling,
 * icon and list contents from them. Nothing reaches the settings until Commit, which sends the
 * values to the presenter and then releases the callbacks. The order is therefore construct,
 * ShowModal, Commit, once per object.
 */
#include "layoutwin/FoldingSecondaryWindowPresenter.h"

#include <climits>
#include <cmath>

#include "windows/Narration.h"
#include "core/MorvuiException.h"
#include "core/UiLog.h"
#include "definition/XMLManager.h"
#include "uimodel/Model.h"
#include "presenter/MorvuiPresenter.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "units/ConversionService.h"

namespace {

// Setting values as the strategies return them; the filter and enabling rules below compare
// against them, so they must match the values of the settings.
constexpr int kDin = 1;
constexpr int kAfnor = 2;
constexpr int kMethodPrinterDefault = 4;
constexpr int kCrossFold = 2;
constexpr int kBindingStrip = 1;
constexpr int kReinforceStrip = 2;
constexpr int kPunching = 3;
constexpr int kStacker = 1;
constexpr int kBelt1 = 2;

// A display bound of a length as the integer box takes it; INT_MIN when it does not fit.
int DisplayBound(const Model& model, int microns)
{
    const float value = model.ToDisplayLength(microns);
    // Written as a negated range test so that NaN is rejected too. The upper limit is 2^31 with a
    // strict comparison, because INT_MAX itself has no exact float value and would round up to
    // 2^31.
    if (!(value >= static_cast<float>(INT_MIN) && value < 2147483648.0f))
        return INT_MIN;
    // Cuts toward zero: a display value of 209.9 gives the bound 209.
    return static_cast<int>(std::trunc(value));
}

} // namespace

// ---- callbacks ----

int FoldSecondaryWindowCheckboxCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>* source,
    qelan::ChangeEvent<qelan::ItemList>* event)
{
    UiLog::Write(UiLog::kTrace, L"FoldSecondaryWindowCheckboxCallback", L"Executing event");
    bool on = false;
    // The checkbox is a pair of items, id 1 for on and id 0 for off; the first selected one
    // decides, and with none selected folding counts as off.
    for (const qelan::Item& item : event->newValue)
        if (item.selected) {
            on = item.id == 1;
            break;
        }
    m_window->SetFoldingOn(on);
    std::wstring narration;
    BuildCheckBoxNarration(m_resources, narration, on, m_resources ? m_resources->Text(L"text.folding.checkbox") : L"");
    if (source)
        source->SetText(narration);
    return 0;
}

int UseDefaultPackageSizeCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>* source,
    qelan::ChangeEvent<qelan::ItemList>* event)
{
    // The base callback runs first: it was given the address of m_useDefaultSize, and the window's
    // handler reads that flag to enable or disable the size boxes.
    const int result = MorvuiCheckBoxCallback::Execute(source, event);
    m_window->OnDefaultPackageSizeChanged();
    return result;
}

void BindinEdgeValuePresenter::Handle()
{
    // The pointer is null until the constructor has built the edge box, and again after Release,
    // so a notification at those times is ignored.
    if (m_callback)
        m_window->OnBindingEdgeTyped(m_callback->GetText());
}

// ---- the window ----

FoldingSecondaryWindowPresenter::FoldingSecondaryWindowPresenter(Model* model, MorvuiPresenter* presenter,
    const qelan::ActionEvent& anchor)
    : m_model(model), m_presenter(presenter), m_anchor(anchor),
      m_resources(ResourceManager::GetInstance(model->GetLanguage())),
      m_frame(model->GetLanguage(), XMLManager::FindHelpId(ui_const::kFolding, model->GetUIDefinition()),
          Text(L"text.folding.title"), anchor, -1, false, false, L"", nullptr),
      m_foldingCallback(this, m_resources), m_bindingEdgePresenter(this)
{
    // The initialisers call Text() for the frame's title, and Text() reads m_resources. Members
    // are initialised in the order the class declares them, so m_resources has to stay declared
    // ahead of m_frame.
    SettingStrategy* folding = m_model->GetStrategy(ui_const::kFolding);
    // The opening state is kept so that Commit can tell whether folding was switched.
    m_foldingAtOpening = m_foldingOn = folding && folding->GetValue() == 1;
    SettingStrategy* defaults = m_model->GetStrategy(ui_const::kUsePrinterDefaults);
    m_printerDefaultsOffered = defaults && defaults->GetValue() != 0;

    m_frame.AddMargin(0);
    // The ids 1 and 0 are what the checkbox callback tests for; exactly one of the two items
    // starts selected.
    m_frame.AddCheckBoxWithIllustration(kFolding, Text(L"text.folding.checkbox"), &m_foldingCallback,
        { qelan::Item(1, 0, L"", m_foldingOn), qelan::Item(0, 0, L"", !m_foldingOn) });
    m_frame.AddSmallMargin(0);
    m_frame.AddLabel(kDefinition, Text(L"text.folding.definition"));
    AddSettingCombo(kMethod, L"text.folding.method", m_methods);
    AddSettingCombo(kOption, L"text.folding.option", m_options);
    // The default-size checkbox exists only while printer defaults are used, which is why
    // UpdateControls tests m_printerDefaultsOffered before enabling it.
    if (m_printerDefaultsOffered) {
        SettingStrategy* useDefault = m_model->GetStrategy(ui_const::kPrinterDefaultFoldPackageSize);
        m_useDefaultSize = m_useDefaultSizeAtOpening = useDefault && useDefault->GetValue() != 0;
        m_defaultSizeCallback
            = std::make_unique<UseDefaultPackageSizeCallback>(&m_useDefaultSize, m_resources, &m_frame, this);
        // The window owns the entry, and the frame and callback work with raw pointers, so it must
        // live until Release.
        m_defaultPackageEntries.push_back(std::make_unique<DiscreteChoice>(
            qelan::Item(kDefaultPackageSize, 0, Text(L"text.folding.usedefaultpackagesize")), 1));
        DiscreteChoice* entry = m_defaultPackageEntries.front().get();
        m_frame.AddCheckBox(kDefaultPackageSize, L"", m_defaultSizeCallback.get(), { entry },
            m_useDefaultSize ? entry : nullptr, false);
    }
    // Width and length have no owner to notify: nothing else in the window depends on them, and
    // Commit reads their text from the callbacks.
    AddLengthBox(kWidth, L"text.folding.width", ui_const::kFoldPackageWidth, nullptr, m_width);
    AddLengthBox(kLength, L"text.folding.length", ui_const::kFoldPackageLength, nullptr, m_length);
    AddSettingCombo(kBinding, L"text.folding.Binding", m_bindings);

    // The binding edge box shows the edge for punching while the binding is punching, else the
    // edge for a binding strip; the other one's text is kept for a switch.
    m_punchMode = m_binding == kPunching;
    const wchar_t* shown = m_punchMode ? ui_const::kBindingEdgeForPunch : ui_const::kBindingEdge;
    const wchar_t* hidden = m_punchMode ? ui_const::kBindingEdge : ui_const::kBindingEdgeForPunch;
    std::wstring& hiddenText = m_punchMode ? m_bindingEdgeText : m_punchText;
    std::wstring& hiddenShown = m_punchMode ? m_bindingEdgeShown : m_punchShown;
    int& hiddenAtOpening = m_punchMode ? m_bindingEdgeAtOpening : m_punchEdgeAtOpening;
    if (SettingStrategy* strategy = m_model->GetStrategy(hidden)) {
        hiddenAtOpening = strategy->GetValue();
        // The text and its as-shown copy start equal, so an edge that is never displayed or edited
        // is recognised as untouched and not written.
        hiddenText = hiddenShown = FormatStored(hiddenAtOpening);
    }
    LengthBox edge;
    if (AddLengthBox(kBindingEdge, L"text.folding.BindingEdgeSize", shown, &m_bindingEdgePresenter, edge)) {
        (m_punchMode ? m_punchEdgeAtOpening : m_bindingEdgeAtOpening) = edge.atOpening;
        std::wstring& text = m_punchMode ? m_punchText : m_bindingEdgeText;
        std::wstring& shownText = m_punchMode ? m_punchShown : m_bindingEdgeShown;
        // Both strings are set to the same stored form here; typing replaces only the first, and
        // Commit compares the two.
        text = shownText = FormatStored(edge.atOpening);
        // The local box gives up its callback to the member, because the control and the edge
        // presenter use it after the constructor ends.
        m_bindingEdgeCallback = std::move(edge.callback);
        m_bindingEdgePresenter.SetEditCallback(m_bindingEdgeCallback.get());
    }

    m_frame.AddSmallMargin(0);
    m_frame.AddLabel(kOutput, Text(L"text.folding.output"));
    AddSettingCombo(kDeposit, L"text.folding.deposit", m_deposits);
    m_frame.AddSmallMargin(0);
    // Runs last because it filters and switches controls that must already be in the frame.
    UpdateControls();
}

FoldingSecondaryWindowPresenter::~FoldingSecondaryWindowPresenter() = default;

std::wstring FoldingSecondaryWindowPresenter::Text(const std::wstring& key) const
{
    return m_resources ? m_resources->Text(key.c_str()) : std::wstring();
}

std::wstring FoldingSecondaryWindowPresenter::ValueName(const wchar_t* setting, int value) const
{
    auto* strategy = dynamic_cast<DiscreteSettingStrategy*>(m_model->GetStrategy(setting));
    if (!strategy)
        return {};
    // A value the strategy cannot name gives an empty string, so the caller builds a resource key
    // with a gap in it instead of the window failing to open.
    try {
        return strategy->GetValueName(value);
    } catch (const std::exception&) {
        return {};
    }
}

void FoldingSecondaryWindowPresenter::AddSettingCombo(int id, const wchar_t* labelKey, Combo& combo)
{
    auto* strategy = dynamic_cast<DiscreteSettingStrategy*>(m_model->GetStrategy(combo.setting));
    // Without the setting there is no control, and combo.callback stays null. FilterCombo, Handle
    // and Commit take that null as the sign to skip the combo.
    if (!strategy)
        return;
    *combo.current = strategy->GetValue();
    const std::vector<int> values = strategy->GetAllowedValues();
    const bool deposit = std::wstring(combo.setting) == ui_const::kFoldDeposit;
    // Stays null when the stored value is not among the allowed ones.
    const qelan::Item* selected = nullptr;
    std::vector<DiscreteChoice*> choices;
    for (int value : values) {
        // Belt 1 gets another label once there are at least three deposits. For the values 0, 1
        // and 2 the entry 2 uses the name BELT_1_BIS; for just 1 and 2 it uses its ordinary value
        // name.
        std::wstring name = deposit && value == kBelt1 && values.size() >= 3 ? L"BELT_1_BIS" : ValueName(combo.setting, value);
        combo.entries.push_back(std::make_unique<DiscreteChoice>(
            qelan::Item(value, 0, Text(L"text." + std::wstring(combo.setting) + L"." + name)), value));
        choices.push_back(combo.entries.back().get());
        if (value == *combo.current)
            selected = choices.back()->item.get();
    }
    combo.callback = std::make_unique<FoldingComboBoxCallback>(choices, m_resources, this);
    m_frame.AddComboBox(choices, id, combo.callback.get(), selected, Text(labelKey), true);
}

bool FoldingSecondaryWindowPresenter::AddLengthBox(int id, const wchar_t* labelKey, const wchar_t* setting,
    HandlingPresenter* owner, LengthBox& box)
{
    auto* strategy = dynamic_cast<NumericSettingStrategy*>(m_model->GetStrategy(setting));
    if (!strategy)
        return false;
    // The strategy works in microns; everything handed to the edit box is converted to the display
    // unit first.
    const int minimum = strategy->GetMinimum();
    const int maximum = strategy->GetMaximum();
    const int value = strategy->GetValue();
    std::wstring text;
    if (m_model->IsMetric()) {
        box.callback = std::make_unique<MorvuiIntegerEditBoxCallback>(DisplayBound(*m_model, minimum),
            DisplayBound(*m_model, maximum), m_model->ToDisplayLengthInt(value), owner);
        text = m_model->FormatLength(value, 1);
    } else {
        using namespace ConversionService;
        // The limits are parsed back from their rounded text, so the box accepts the same numbers
        // that RangeText shows for this setting, not the exact micron bounds.
        const double low = ParseDouble(FormatRounded(MicronToInch(minimum), 1, 1).c_str());
        const double high = ParseDouble(FormatRounded(MicronToInch(maximum), 2, 1).c_str());
        box.callback = std::make_unique<MorvuiFloatEditBoxCallback>(static_cast<float>(low),
            static_cast<float>(high), m_model->ToDisplayLength(value), 1, owner);
        text = FormatClamped(MicronToInch(value), low, high, 0.1, 1);
    }
    m_frame.AddEditBox(id, Text(labelKey), text, box.callback.get(),
        Text(m_model->IsMetric() ? L"text.general.mm" : L"text.general.inch"), L"", L"");
    // The allowed range becomes the control's name, in the form "[ low ... high ]".
    m_frame.SetControlName(id, RangeText(setting));
    box.atOpening = value;
    // Read back from the callback instead of copied from `text`, because Commit compares it with
    // another GetText result and both must be in the callback's own form.
    box.untouchedText = box.callback->GetText();
    return true;
}

std::wstring FoldingSecondaryWindowPresenter::RangeText(const wchar_t* setting) const
{
    auto* strategy = dynamic_cast<NumericSettingStrategy*>(m_model->GetStrategy(setting));
    if (!strategy)
        return {};
    std::wstring low;
    std::wstring high;
    // Must format the bounds in the same way as AddLengthBox, or the range shown and the range
    // accepted would differ in inches.
    if (m_model->IsMetric()) {
        low = m_model->FormatLength(strategy->GetMinimum(), 1);
        high = m_model->FormatLength(strategy->GetMaximum(), 1);
    } else {
        using namespace ConversionService;
        low = FormatRounded(MicronToInch(strategy->GetMinimum()), 1, 1);
        high = FormatRounded(MicronToInch(strategy->GetMaximum()), 2, 1);
    }
    return L"[ " + low + L" ... " + high + L" ]";
}

std::wstring FoldingSecondaryWindowPresenter::FormatStored(int microns) const
{
    using namespace ConversionService;
    if (m_model->IsMetric())
        return std::to_wstring(MicronToMillimeter(microns));
    return FormatDouble(MicronToInch(microns), 1);
}

// Shows only the entries that `keep` accepts and moves the selection if it was filtered out. The
// full set stays in combo.entries, so an entry hidden now comes back when a later choice allows
// it.
template <class Keep>
void FoldingSecondaryWindowPresenter::FilterCombo(int id, Combo& combo, Keep keep)
{
    if (!combo.callback)
        return;
    std::vector<DiscreteChoice*> remaining;
    for (const auto& entry : combo.entries)
        if (keep(entry->value))
            remaining.push_back(entry.get());
    // If no entry passes, the list is left as it was, so there is always a first entry to fall
    // back on below.
    if (remaining.empty())
        return;
    DiscreteChoice* chosen = nullptr;
    for (DiscreteChoice* entry : remaining)
        if (entry->value == *combo.current)
            chosen = entry;
    // The fallback is stored in both places: UpdateControls reads the current value, while Commit
    // and Handle read the callback's selection. Updating only one would let the next Handle bring
    // the filtered value back.
    if (!chosen) {
        chosen = remaining.front();
        *combo.current = chosen->value;
        combo.callback->Select(chosen);
    }
    // The items are copies, so marking the selection here leaves the owned entries unchanged.
    qelan::ItemList items;
    for (DiscreteChoice* entry : remaining) {
        items.push_back(*entry->item);
        items.back().selected = entry == chosen;
    }
    m_frame.SetComboBoxItems(id, items);
}

// Recomputes the whole window from the member state and may itself change the binding and the
// deposit through the filters. It can be called after any change, since it does not depend on
// which control caused it.
void FoldingSecondaryWindowPresenter::UpdateControls()
{
    // Binding is filtered before deposit because the deposit rule reads m_binding. Example: with
    // punching (3) chosen, leaving the cross fold removes punching, the binding falls back to the
    // first remaining entry, and the deposit filter then offers the stacker again.
    FilterCombo(kBinding, m_bindings, [this](int binding) {
        // A reinforcing strip needs a DIN cross fold; punching needs a cross fold with DIN or
        // AFNOR. Other bindings are always offered.
        if (binding == kReinforceStrip)
            return m_method == kDin && m_option == kCrossFold;
        if (binding == kPunching)
            return m_option == kCrossFold && (m_method == kDin || m_method == kAfnor);
        return true;
    });
    // The stacker is not offered with punching, so a stacker choice moves to the first remaining
    // deposit.
    FilterCombo(kDeposit, m_deposits, [this](int deposit) { return deposit != kStacker || m_binding != kPunching; });
    for (int id : { kMethod, kOption, kBinding, kWidth, kLength, kBindingEdge })
        m_frame.SetControlVisible(id, true);
    const bool crossFold = m_option == kCrossFold;
    if (m_foldingOn) {
        // The icon key is put together from the value names of method, option and binding. The
        // printer-default method has one fixed icon, as the other choices are disabled with it.
        const std::wstring key = m_method == kMethodPrinterDefault
            ? std::wstring(L"icon.finishingPreset.card.printerDefault.fold")
            : L"icon.finishingPreset.card." + ValueName(ui_const::kFoldMethod, m_method) + L"."
                + ValueName(ui_const::kFoldOption, m_option) + L"." + ValueName(ui_const::kBinding, m_binding);
        m_frame.SetIllustration(kFolding, { m_resources ? m_resources->GetIconId(key.c_str()) : std::uint16_t(200) });
        const bool printerDefault = m_method == kMethodPrinterDefault;
        // The checkbox state counts only while the checkbox is offered.
        const bool defaultSize = m_printerDefaultsOffered && m_useDefaultSize;
        m_frame.EnableControl(kMethod);
        m_frame.SetControlEnabled(kOption, !printerDefault);
        m_frame.SetControlEnabled(kBinding, !printerDefault);
        m_frame.SetControlEnabled(kWidth, !printerDefault && !defaultSize);
        if (m_printerDefaultsOffered)
            m_frame.SetControlEnabled(kDefaultPackageSize, !printerDefault);
        if (m_binding == kBindingStrip) {
            m_frame.SetControlEnabled(kBindingEdge, !printerDefault);
            // The box is refilled only when the kind of binding changes. m_punchMode decides which
            // of the two texts receives typed input, so it has to change together with the box's
            // text and range.
            if (m_punchMode) {
                m_frame.SetText(kBindingEdge, m_bindingEdgeText);
                m_frame.SetControlName(kBindingEdge, RangeText(ui_const::kBindingEdge));
                m_punchMode = false;
            }
        } else if (m_binding == kPunching) {
            m_frame.SetControlEnabled(kBindingEdge, !printerDefault);
            if (!m_punchMode) {
                m_frame.SetText(kBindingEdge, m_punchText);
                m_frame.SetControlName(kBindingEdge, RangeText(ui_const::kBindingEdgeForPunch));
                m_punchMode = true;
            }
        } else {
            // Other bindings have no edge. The mode and both texts stay as they are, so returning
            // to the same kind of binding finds its text still in the box.
            m_frame.DisableControl(kBindingEdge);
        }
        // Output and deposit concern the cross fold only and are hidden otherwise, whereas the
        // length box stays visible and is just disabled.
        m_frame.SetControlVisible(kOutput, crossFold);
        m_frame.SetControlVisible(kDeposit, crossFold);
        if (crossFold) {
            m_frame.SetControlEnabled(kDeposit, !printerDefault);
            m_frame.SetControlEnabled(kLength, !printerDefault && !defaultSize);
        } else {
            m_frame.DisableControl(kLength);
        }
    } else {
        m_frame.SetIllustration(kFolding,
            { m_resources ? m_resources->GetIconId(L"icon.finishingPreset.card.no.fold") : std::uint16_t(200) });
        // With folding off the controls are disabled but keep their values, so switching it on
        // again restores the choices.
        for (int id : { kMethod, kOption, kBinding, kWidth, kLength, kDefaultPackageSize, kBindingEdge })
            m_frame.DisableControl(id);
        m_frame.SetControlVisible(kOutput, crossFold);
        m_frame.SetControlVisible(kDeposit, crossFold);
        if (crossFold)
            m_frame.DisableControl(kDeposit);
    }
    // Comes last, after every change of visibility above.
    m_frame.Relayout();
}

void FoldingSecondaryWindowPresenter::Handle()
{
    // All four selections are read before UpdateControls runs, because its rules combine several
    // of them. A combo without a selection keeps its previous value.
    for (Combo* combo : { &m_options, &m_methods, &m_bindings, &m_deposits })
        if (combo->callback && combo->callback->GetSelected())
            *combo->current = combo->callback->GetSelected()->value;
    UpdateControls();
}

void FoldingSecondaryWindowPresenter::SetFoldingOn(bool on)
{
    // Changes the window's state only; the folding setting itself is written in Commit.
    m_foldingOn = on;
    UpdateControls();
}

void FoldingSecondaryWindowPresenter::OnDefaultPackageSizeChanged()
{
    // Touches just the two size boxes. UpdateControls disables the checkbox while folding is off
    // or the method is the printer default, so only the option needs testing here: length is
    // enabled for the cross fold alone.
    if (m_useDefaultSize) {
        m_frame.DisableControl(kWidth);
        m_frame.DisableControl(kLength);
    } else {
        m_frame.EnableControl(kWidth);
        if (m_option == kCrossFold)
            m_frame.EnableControl(kLength);
    }
}

// Stores the text under the kind of edge now in the box, so a strip edge typed earlier survives a
// switch to punching and Commit can write both.
void FoldingSecondaryWindowPresenter::OnBindingEdgeTyped(const std::wstring& text)
{
    (m_punchMode ? m_punchText : m_bindingEdgeText) = text;
}

void FoldingSecondaryWindowPresenter::ApplyLength(const wchar_t* setting, const std::wstring& text,
    const std::wstring& untouchedText, int atOpening, bool& changed)
{
    // A box left as it was shown writes nothing: its text is the stored length cut to whole
    // millimetres or tenths of an inch, and reading it back would overwrite the exact value.
    if (text == untouchedText)
        return;
    const int parsed = m_model->ParseLength(text);
    // Catches text that was edited but still means the opening length, such as one retyped in
    // another form.
    if (parsed == atOpening)
        return;
    // A rejected length is logged and leaves `changed` alone, so one bad value does not stop the
    // remaining settings from being written.
    try {
        m_presenter->HandleSettingChange(setting, parsed, &m_anchor);
        changed = true;
    } catch (const MorvuiException&) {
        UiLog::Write(UiLog::kAbsorbed, L"FoldingSecondaryWindowPresenter",
            L"Cannot apply the length of " + std::wstring(setting) + L": \"" + text + L"\"");
    }
}

// Result 0 is the confirmation; any other result writes nothing and returns false. The callbacks
// are released in both cases.
bool FoldingSecondaryWindowPresenter::Commit(int result)
{
    bool changed = false;
    if (result == 0) {
        // Live update is off while the settings are written one after another, and on again before
        // the final folding change, which is therefore handled with live update active.
        m_presenter->SetLiveUpdate(false);
        // Combo selections are written without comparing them with the opening values, so
        // confirming a window that has any selected combo entry already counts as changed.
        for (Combo* combo : { &m_methods, &m_options, &m_deposits, &m_bindings })
            if (combo->callback && combo->callback->GetSelected()) {
                m_presenter->HandleSettingChange(combo->setting, combo->callback->GetSelected()->value, &m_anchor);
                changed = true;
            }
        for (auto [setting, box] : { std::pair { ui_const::kFoldPackageWidth, &m_width },
                 std::pair { ui_const::kFoldPackageLength, &m_length } })
            if (box->callback)
                ApplyLength(setting, box->callback->GetText(), box->untouchedText, box->atOpening, changed);
        // An empty text means that the setting is missing or the box was cleared; neither writes a
        // length.
        if (!m_bindingEdgeText.empty())
            ApplyLength(ui_const::kBindingEdge, m_bindingEdgeText, m_bindingEdgeShown, m_bindingEdgeAtOpening, changed);
        if (!m_punchText.empty())
            ApplyLength(ui_const::kBindingEdgeForPunch, m_punchText, m_punchShown, m_punchEdgeAtOpening, changed);
        if (m_useDefaultSize != m_useDefaultSizeAtOpening) {
            m_presenter->HandleSettingChange(
                ui_const::kPrinterDefaultFoldPackageSize, m_useDefaultSize ? 1 : 0, &m_anchor);
            changed = true;
        }
        m_presenter->SetLiveUpdate(true);
        // Folding is always written, and as the last setting, but only an actual switch refreshes
        // the layout preset and sets `changed` here.
        m_presenter->HandleSettingChange(ui_const::kFolding, m_foldingOn ? 1 : 0, &m_anchor);
        if (m_foldingOn != m_foldingAtOpening) {
            m_presenter->RefreshLayoutPreset();
            changed = true;
        }
    }
    // Must follow the writes above, which still read selections and texts from the callbacks. A
    // second Commit would find no combos or size boxes to read.
    Release();
    return result == 0 && changed;
}

// Drops the callbacks before the entries they hold raw pointers to, for the combos as well as for
// the default-size checkbox.
void FoldingSecondaryWindowPresenter::Release()
{
    for (Combo* combo : { &m_methods, &m_options, &m_deposits, &m_bindings }) {
        combo->callback.reset();
        combo->entries.clear();
    }
    m_width.callback.reset();
    m_length.callback.reset();
    // The edge presenter's pointer is cleared before the callback is destroyed, so its Handle
    // cannot reach a deleted object.
    m_bindingEdgePresenter.SetEditCallback(nullptr);
    m_bindingEdgeCallback.reset();
    m_defaultSizeCallback.reset();
    m_defaultPackageEntries.clear();
}
