/*
 * Runs the colour settings window: four combo boxes for colour mode, colour feel, RGB profile and
 * rendering intent. Build fills one List per setting from its strategy and hands the entries to
 * the frame, and UpdateControls then shows, hides or disables the advanced rows to suit the mode
 * and feel. Picks stay in the lists' callbacks until ApplyResult writes them through the opener
 * and releases the lists. The lists own what the frame's controls point to.
 */
#include "lengthwin/ColorManagementPresenter.h"

#include "core/UiLog.h"
#include "lengthwin/WindowFrame.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"

namespace {

const wchar_t kSource[] = L"ColorManagementPresenter";

constexpr int kColor = 0;
constexpr int kFeelNotApplicable = 0;
constexpr int kEnhancedColor = 7;
constexpr int kProfileNotApplicable = 0;

// The advanced rows shown and hidden with the colour mode COLOR.
constexpr int kAdvancedRows[] = {
    ColorManagementPresenter::kAdvancedLabel, ColorManagementPresenter::kAdvancedGap,
    ColorManagementPresenter::kClosingGap,    ColorManagementPresenter::kColorFeel,
    ColorManagementPresenter::kRgbProfile,    ColorManagementPresenter::kRenderingIntent,
};

// Gives null both when the model has no such strategy and when it has one of another type.
template<class S>
S* StrategyAs(const Model& model, const wchar_t* name)
{
    return dynamic_cast<S*>(model.GetStrategy(name));
}

bool OffersTwo(DiscreteSettingStrategy* strategy) { return strategy && strategy->GetAllowedValues().size() >= 2; }

} // namespace

ColorManagementPresenter::ColorManagementPresenter(
    ResourceManager* resources, Model* model, MorvuiPresenter* opener, Anchor anchor, int flag)
    : m_opener(opener)
    , m_resources(resources)
    , m_model(model)
    , m_frame(lengthwin::MakeFrame(*model, resources, ui_const::kColorMode, anchor))
    , m_anchor(anchor)
    , m_flag(flag)
{
    // The index is a contract: Build's strategies array uses the same order, UpdateControls reads
    // the mode from 0 and the feel from 1, and ApplyResult writes 0 last. Initialize comes after
    // the names and control ids are set.
    m_lists[0].name = ui_const::kColorMode;
    m_lists[0].control = kColorMode;
    m_lists[1].name = ui_const::kColorFeel;
    m_lists[1].control = kColorFeel;
    m_lists[2].name = ui_const::kRgbProfile;
    m_lists[2].control = kRgbProfile;
    m_lists[3].name = ui_const::kRenderingIntent;
    m_lists[3].control = kRenderingIntent;
    Initialize();
}

ColorManagementPresenter::~ColorManagementPresenter()
{
    m_frame.reset(); // the window goes before the callbacks its controls hold
    ReleaseLists();
}

// The rendering intent decides alone when its strategy exists; the colour feel counts only without
// one. Two feels and a single intent therefore give false.
bool ColorManagementPresenter::HasAdvancedChoices() const
{
    bool feel = OffersTwo(StrategyAs<ColorFeelStrategy>(*m_model, ui_const::kColorFeel));
    if (auto* intent = StrategyAs<RenderingIntentStrategy>(*m_model, ui_const::kRenderingIntent))
        return OffersTwo(intent);
    return feel;
}

int ColorManagementPresenter::SelectKind() { return HasAdvancedChoices() ? 0 : 1; }

int ColorManagementPresenter::BuildWindow()
{
    Build(m_opener->GetMode() == 0);
    return 0;
}

// Opens the plain value list for the colour mode, and only while the opener's mode is 0; otherwise
// nothing opens. The answer is 0 either way.
int ColorManagementPresenter::OpenSimpleList()
{
    if (m_opener->GetMode() == 0)
        m_opener->OpenValueListWindow(1, ui_const::kColorMode, m_anchor);
    return 0;
}

int ColorManagementPresenter::ShowWindow() { return m_frame->ShowModal(); }

// The value serves as item id and as stored value, and its text key is text, the setting's name
// and the value's name joined by dots. If the current value is not among the allowed ones,
// list.current stays null and the combo box gets no initial entry.
void ColorManagementPresenter::AddValueEntry(List& list, DiscreteSettingStrategy& strategy, int value, int current)
{
    std::wstring text = lengthwin::TextOf(m_resources, L"text." + std::wstring(list.name) + L"." +
                                                           strategy.GetValueName(value));
    auto entry = std::make_unique<DiscreteChoice>(qelan::Item(value, 0, text, false, false, true), value);
    if (value == current)
        list.current = entry.get();
    // Moving the unique_ptr leaves the entry itself in place, so list.current stays valid.
    list.entries.push_back(std::move(entry));
}

// Gives a setting that does not apply one preselected entry with value 0, so its row is still
// built and keeps its control id.
void ColorManagementPresenter::AddNotApplicableEntry(List& list)
{
    auto entry = std::make_unique<DiscreteChoice>(
        qelan::Item(0, 0, lengthwin::TextOf(m_resources, L"text.qjtSetting.NOT_APPLICABLE"), false, false, true), 0);
    list.current = entry.get();
    list.entries.push_back(std::move(entry));
}

void ColorManagementPresenter::Build(bool modeChangeable)
{
    DiscreteSettingStrategy* strategies[] = {
        StrategyAs<ColorModeStrategy>(*m_model, ui_const::kColorMode),
        StrategyAs<ColorFeelStrategy>(*m_model, ui_const::kColorFeel),
        StrategyAs<RGBProfileStrategy>(*m_model, ui_const::kRgbProfile),
        StrategyAs<RenderingIntentStrategy>(*m_model, ui_const::kRenderingIntent),
    };
    // One missing strategy stops the build before any row is added or any callback made.
    for (DiscreteSettingStrategy* strategy : strategies)
        if (!strategy) {
            UiLog::Write(UiLog::kAbsorbed, kSource, L"Cannot load colour setting strategy");
            return;
        }
    for (std::size_t i = 0; i < m_lists.size(); ++i) {
        DiscreteSettingStrategy& strategy = *strategies[i];
        // The colour mode is listed without asking whether it applies, since the other rows depend
        // on it.
        if (i == 0 || m_model->IsSettingApplicable(&strategy)) {
            const int current = strategy.GetValue();
            for (int value : strategy.GetAllowedValues())
                AddValueEntry(m_lists[i], strategy, value, current);
        } else {
            AddNotApplicableEntry(m_lists[i]);
        }
    }
    for (List& list : m_lists) {
        std::vector<DiscreteChoice*> entries;
        for (const auto& entry : list.entries)
            entries.push_back(entry.get());
        // Made only after all entries are in, because the callback is built from the finished list
        // of pointers. The combo box below receives the same entries in the same order.
        list.callback = std::make_unique<MorvuiComboBoxCallback>(entries, m_resources, this);
    }
    auto addCombo = [this](List& list, bool enabled) {
        std::vector<DiscreteChoice*> entries;
        for (const auto& entry : list.entries)
            entries.push_back(entry.get());
        m_frame->AddComboBox(entries, list.control, list.callback.get(),
                             list.current ? list.current->item.get() : nullptr,
                             lengthwin::TextOf(m_resources, L"text." + std::wstring(list.name)) + L":", enabled);
    };
    m_frame->AddMargin(0);
    addCombo(m_lists[0], true);
    m_frame->AddSmallMargin(0);
    m_frame->AddGroupHeader(kAdvancedLabel,
                            lengthwin::TextOf(m_resources, L"text.colorManagement.advancedOptions"));
    m_frame->AddMargin(kAdvancedGap);
    const bool enabled = m_model->CheckTicketGeneration(true, false);
    for (std::size_t i = 1; i < m_lists.size(); ++i)
        addCombo(m_lists[i], enabled);
    m_frame->AddSmallMargin(kClosingGap);
    if (!modeChangeable)
        m_frame->DisableControl(kColorMode);
    // Comes last because it addresses the rows by id and may override the enabled state they were
    // added with.
    UpdateControls();
}

// Prefers the pick in the window to the stored setting, so the rows can follow a choice that has
// not been written yet. Without a pick it gives the setting's value, or 0 if there is no strategy.
int ColorManagementPresenter::ShownValue(const List& list) const
{
    if (list.callback && list.callback->GetSelected())
        return list.callback->GetSelected()->value;
    SettingStrategy* strategy = m_model->GetStrategy(list.name);
    return strategy ? strategy->GetValue() : 0;
}

// In colour mode 0, feel 7 enables profile and intent, while feel 3 disables both. Feel 0 with
// profile 0 hides feel and profile and leaves the intent as it was. The profile is read from the
// setting, not from the pick in its list.
void ColorManagementPresenter::UpdateControls()
{
    // Without a profile strategy the profile counts as not applicable.
    if (!m_model->GetStrategy(ui_const::kColorMode) || !m_model->GetStrategy(ui_const::kColorFeel))
        return;
    const int mode = ShownValue(m_lists[0]);
    const int feel = ShownValue(m_lists[1]);
    SettingStrategy* profileStrategy = m_model->GetStrategy(ui_const::kRgbProfile);
    const int profile = profileStrategy ? profileStrategy->GetValue() : kProfileNotApplicable;
    // Must run before the branches below: it shows all advanced rows again, and the last branch
    // then hides two of them.
    for (int id : kAdvancedRows)
        m_frame->SetControlVisible(id, mode == kColor);
    if (mode == kColor) {
        if (!m_model->CheckTicketGeneration(true, false)) {
            for (int id : { kColorFeel, kRgbProfile, kRenderingIntent })
                m_frame->DisableControl(id);
        } else if (feel == kEnhancedColor) {
            m_frame->EnableControl(kRgbProfile);
            m_frame->EnableControl(kRenderingIntent);
        } else if (feel != kFeelNotApplicable || profile != kProfileNotApplicable) {
            m_frame->DisableControl(kRgbProfile);
            m_frame->DisableControl(kRenderingIntent);
        } else {
            for (int id : { kColorFeel, kRgbProfile }) {
                m_frame->DisableControl(id);
                m_frame->SetControlVisible(id, false);
            }
        }
    }
    // Runs after all visibility changes, so that the layout takes them into account.
    m_frame->Relayout();
}

// Only result 0 writes anything. The answer is true as soon as one list has a pick, even if the
// value equals the stored one. A second call writes nothing, because the lists are released on
// every path.
bool ColorManagementPresenter::ApplyResult(int result)
{
    bool changed = false;
    if (result == 0) {
        auto write = [this, &changed](const List& list) {
            DiscreteChoice* picked = list.callback ? list.callback->GetSelected() : nullptr;
            if (!picked)
                return;
            lengthwin::WriteValue(*m_opener, list.name, picked->value, m_anchor, kSource);
            changed = true;
        };
        // The three advanced settings are written with live update off; the colour mode follows
        // once it is on again.
        m_opener->SetLiveUpdate(false);
        for (std::size_t i = 1; i < m_lists.size(); ++i)
            write(m_lists[i]);
        m_opener->SetLiveUpdate(true);
        write(m_lists[0]);
    }
    ReleaseLists();
    return changed;
}

// The callback goes before the entries it was given pointers to, and current is cleared before its
// entry is destroyed. Calling this again on empty lists does nothing, as happens when the
// destructor follows ApplyResult.
void ColorManagementPresenter::ReleaseLists()
{
    for (List& list : m_lists) {
        list.callback.reset();
        list.current = nullptr;
        list.entries.clear();
    }
}
