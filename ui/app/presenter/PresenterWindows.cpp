// The presenter's window-opening operations: the composed settings' windows, the list windows
// of discrete settings, the print-area window, the preset list and the setting windows' help.
#include <cstdint>

#include "callbacks/DiscreteSettingChangeCallback.h"
#include "windows/HelpCallback.h"
#include "core/MorvuiException.h"
#include "core/UiLog.h"
#include "definition/XMLManager.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "presenter/MorvuiPresenter.h"
#include "presetui/PresetList.h"
#include "presetui/PresetPresenter.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "settings/IPrinterConfig.h"
#include "view/MorvuiDialog.h"
#include "view/MorvuiTilePresenter.h"
#include "windows/ComposedWindowTable.h"
#include "windows/ListWindowChoices.h"
#include "windows/WindowOpeners.h"

namespace {

// Lets the openers hand a reference to the dialog even when no anchor was given. A null anchor
// yields one shared empty event, which is static so that the returned reference stays valid after
// the call. Otherwise the reference points at the caller's own event and lives no longer than that
// does.
const qelan::ActionEvent& Placement(Anchor anchor)
{
    static const qelan::ActionEvent none {};
    return anchor ? *anchor : none;
}

// value -> text of "text.<name>.<suffix of the value>" for each supported value.
template <class Suffix>
std::map<int, std::wstring> ValueTexts(
    DiscreteSettingStrategy& strategy, const std::wstring& name, ResourceManager& resources, Suffix suffix)
{
    // The map keeps the texts sorted by value, and a value reported twice ends up as one entry.
    std::map<int, std::wstring> texts;
    for (int v : strategy.GetSupportedValues())
        texts[v] = resources.Text((L"text." + name + L"." + suffix(v)).c_str());
    return texts;
}

} // namespace

// One table serves every presenter. It is created on the first call, so a window can be registered
// at any time before it is opened. The reference is mutable because registration and lookup both
// go through it.
ComposedWindowTable& MorvuiPresenter::ComposedWindows()
{
    // The window folders register the windows they build by explicit calls (the gateway's): the
    // dialog libraries are static, and the linker would drop a window folder's object file that
    // registered itself but was not referred to.
    static ComposedWindowTable table;
    return table;
}

// False has two meanings here: no window is registered under the name, or the window ran and
// reported no change. Callers treat both alike and refresh nothing; just the log line tells them
// apart.
bool MorvuiPresenter::RunComposedWindow(const wchar_t* name, ResourceManager* resourceManager, Anchor anchor)
{
    ComposedWindowTable::Opener open = ComposedWindows().Find(name);
    if (!open) {
        UiLog::Write(UiLog::kAbsorbed, kPresenterShortSource, L"The window of the composed setting is not available");
        return false;
    }
    return open(*this, resourceManager, anchor);
}

bool MorvuiPresenter::OpenCutSizeWindow(ResourceManager* resourceManager, Anchor anchor)
{
    return RunComposedWindow(ui_const::kCutSize, resourceManager, anchor);
}

bool MorvuiPresenter::OpenPositioningWindow(ResourceManager* resourceManager, Anchor anchor)
{
    return RunComposedWindow(ui_const::kPositioning, resourceManager, anchor);
}

bool MorvuiPresenter::OpenScalingWindow(ResourceManager* resourceManager, Anchor anchor)
{
    return RunComposedWindow(ui_const::kScaling, resourceManager, anchor);
}

bool MorvuiPresenter::OpenQualityWindow(ResourceManager* resourceManager, Anchor anchor)
{
    return RunComposedWindow(ui_const::kQuality, resourceManager, anchor);
}

bool MorvuiPresenter::OpenStampingWindow(ResourceManager* resourceManager, Anchor anchor)
{
    return RunComposedWindow(ui_const::kStamping, resourceManager, anchor);
}

bool MorvuiPresenter::OpenInkDetailsWindow(ResourceManager* resourceManager, Anchor anchor)
{
    return RunComposedWindow(ui_const::kInkDetails, resourceManager, anchor);
}

// Narrows the outcome to 1 or 0; the row in kComposedRows turns it back into a bool with != 0.
std::uint8_t MorvuiPresenter::OpenColorWindow(ResourceManager* resourceManager, Anchor anchor)
{
    return RunComposedWindow(ui_const::kColorMode, resourceManager, anchor) ? 1 : 0;
}

namespace {

// The composed settings in the order they are compared, each with the operation that opens its
// window; the outcome tells whether settings changed.
struct ComposedRow {
    const wchar_t* name;
    // A plain function pointer, so the lambdas in the rows must stay without captures.
    bool (*open)(MorvuiPresenter& presenter, ResourceManager* resources, Anchor anchor);
};

// The search stops at the first row whose name matches, so names have to be unique. A new composed
// setting needs a row here; if its opener goes through RunComposedWindow, it also needs a
// registration in ComposedWindows().
const ComposedRow kComposedRows[] = {
    { ui_const::kCutSize, [](MorvuiPresenter& p, ResourceManager* r, Anchor a) { return p.OpenCutSizeWindow(r, a); } },
    { ui_const::kPositioning,
        [](MorvuiPresenter& p, ResourceManager* r, Anchor a) { return p.OpenPositioningWindow(r, a); } },
    { ui_const::kScaling, [](MorvuiPresenter& p, ResourceManager* r, Anchor a) { return p.OpenScalingWindow(r, a); } },
    { ui_const::kQuality, [](MorvuiPresenter& p, ResourceManager* r, Anchor a) { return p.OpenQualityWindow(r, a); } },
    // The two-value setting switches to its other value: always a change.
    { ui_const::kDocBoxDestination,
        [](MorvuiPresenter& p, ResourceManager*, Anchor a) {
            // The bool this call returns is dropped. The row's own true is what sends
            // OpenComposedSettingWindow on to refresh the tile and the preset card.
            p.OpenDestinationWindow(a);
            return true;
        } },
    // The list writes the choice itself.
    { ui_const::kMediaSource,
        [](MorvuiPresenter& p, ResourceManager* r, Anchor a) {
            // Returning false ends OpenComposedSettingWindow before its refresh steps, so whatever
            // carries out the choice must also see to the display.
            p.OpenMediaSourceWindow(r, a);
            return false;
        } },
    { ui_const::kStamping,
        [](MorvuiPresenter& p, ResourceManager* r, Anchor a) { return p.OpenStampingWindow(r, a); } },
    { ui_const::kColorMode,
        [](MorvuiPresenter& p, ResourceManager* r, Anchor a) { return p.OpenColorWindow(r, a) != 0; } },
    { ui_const::kInkDetails,
        [](MorvuiPresenter& p, ResourceManager* r, Anchor a) { return p.OpenInkDetailsWindow(r, a); } },
};

} // namespace

// Notes how the preset card looks, runs the window from the matching row, then refreshes the tile
// and, if its look changed, the card. Just the first setting name is used, to find the preset
// group, so the settings of one composed tile are expected to share a group. With no names, or no
// strategy for the first, the window still opens but no card is touched.
void MorvuiPresenter::OpenComposedSettingWindow(
    const std::wstring& composedName, const std::vector<std::wstring>& settingNames, Anchor anchor)
{
    ResourceManager* resources = ResourceManager::GetInstance(m_model->GetLanguage());
    std::wstring presetName = ui_const::kNoPreset;
    PresetPresenter* preset = nullptr;
    std::wstring caption;
    std::vector<std::uint16_t> icons;
    if (!settingNames.empty())
        if (SettingStrategy* strategy = m_model->GetStrategy(settingNames.front())) {
            presetName = strategy->GetPresetGroup();
            preset = FindSubPresenter(presetName);
            if (preset) {
                // Caption and icons are copied before the window opens, because the comparison at
                // the end needs the old values after the preset may have changed.
                caption = preset->GetCaption();
                icons = preset->GetCardIcons();
            }
        }

    const ComposedRow* row = nullptr;
    for (const ComposedRow& candidate : kComposedRows)
        if (composedName == candidate.name) {
            row = &candidate;
            break;
        }
    // An unknown name is logged and opens nothing; it is not treated as an error for the caller.
    if (!row) {
        UiLog::Write(UiLog::kAbsorbed, kPresenterShortSource, L"The specified composed setting is not supported");
        return;
    }
    if (!row->open(*this, resources, anchor))
        return;
    UpdateTile(composedName, true, true);
    if (!preset)
        return;
    // The preset model is synced before the comparison, so that caption and icons are compared in
    // their updated state. The pointer was fetched before the window opened and is used again
    // here, so the preset presenter must outlive the window.
    SyncPresetModel(presetName, preset->GetSyncFlag(), false);
    if (preset->GetCaption() != caption || preset->GetCardIcons() != icons)
        RefreshPresetTile(presetName);
}

// Offers three settings in one window and applies them together afterwards. All three strategies
// must exist and have the expected types, or no window opens: a missing one ends the call
// silently, a wrong type is logged.
void MorvuiPresenter::OpenPrintAreaWindow(Anchor anchor)
{
    SettingStrategy* printArea = m_model->GetStrategy(ui_const::kPrintArea);
    SettingStrategy* margins = m_model->GetStrategy(ui_const::kMargins);
    SettingStrategy* preserve = m_model->GetStrategy(ui_const::kPreserveContent);
    ResourceManager* resources = ResourceManager::GetInstance(m_model->GetLanguage());
    vexa::IPrinterConfig* config = m_model->GetSettings();
    // Whole-number division drops the remainder: 4999 gives 4 and 999 gives 0. Without a printer
    // configuration the margin passed on is 0.
    int topMargin = config ? config->GetTopMargin() / 1000 : 0;
    if (!printArea || !margins || !preserve)
        return;
    auto* printAreaStrategy = dynamic_cast<PrintAreaStrategy*>(printArea);
    auto* marginsStrategy = dynamic_cast<MarginsStrategy*>(margins);
    auto* preserveStrategy = dynamic_cast<PreserveBorderStrategy*>(preserve);
    if (!printAreaStrategy || !marginsStrategy || !preserveStrategy) {
        UiLog::Write(UiLog::kAbsorbed, kPresenterShortSource, L"Cannot load print setting strategy");
        return;
    }
    auto printAreas = ValueTexts(
        *printAreaStrategy, ui_const::kPrintArea, *resources, [&](int v) { return printAreaStrategy->ValueToText(v); });
    // Value 0 looks up the key ending in ".OFF", and any other value the one ending in ".ON".
    auto marginTexts = ValueTexts(
        *marginsStrategy, ui_const::kMargins, *resources, [](int v) { return std::wstring(v != 0 ? L"ON" : L"OFF"); });
    // Only 1 maps to "yes"; 0 or 2, for example, would both get the "no" text.
    auto preserveTexts = ValueTexts(*preserveStrategy, ui_const::kPreserveContent, *resources,
        [](int v) { return std::wstring(v == 1 ? L"yes" : L"no"); });
    if (!m_dialog)
        return;
    // The dialog reports through these three variables; -1 stands for nothing chosen.
    int chosenArea = -1;
    int chosenMargins = -1;
    int chosenPreserve = -1;
    // The window is gone before the changes are applied.
    const int result = m_dialog->OpenPrintAreaWindow(std::move(printAreas), printArea->GetValue(),
        std::move(marginTexts), margins->GetValue(), std::move(preserveTexts), preserve->GetValue(),
        resources->Text(L"text.printArea"), chosenArea, chosenMargins, chosenPreserve, topMargin, Placement(anchor),
        m_model->IsSettingApplicable(printArea));
    // Only result 0 goes on, and area and margins must both be chosen, so a half-filled answer
    // changes nothing. The third choice may be absent without holding back the other two.
    if (result != 0 || chosenArea == -1 || chosenMargins == -1)
        return;
    // IsLiveUpdate() answers false while the changes below go through one after another, and true
    // again once the last is done.
    m_liveUpdate = false;
    HandleSettingChange(ui_const::kPrintArea, chosenArea, anchor);
    HandleSettingChange(ui_const::kMargins, chosenMargins, anchor);
    if (chosenPreserve != -1 && chosenPreserve != 0)
        HandleSettingChange(ui_const::kPreserveContent, chosenPreserve, anchor);
    m_liveUpdate = true;
    // Comes last so that the tile is written from the settings as all the changes left them.
    UpdateTile(ui_const::kMargins, true, true);
}

PresetList* MorvuiPresenter::ShowPresetList(
    const std::wstring& presetSettingName, const std::vector<int>& presetIds, Anchor anchor)
{
    // The old list is released before the new one is built, so a failed allocation leaves no list
    // at all. Other exceptions than bad_alloc pass through to the caller.
    m_windowPresenter.reset();
    std::shared_ptr<PresetList> list;
    try {
        list = std::make_shared<PresetList>(presetSettingName, presetIds, this, m_dialog, anchor, kFirstListItemId);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The shared_ptr<void> still destroys a PresetList correctly, since it keeps the deleter it
    // was created with. The raw pointer returned is not owned by the caller and is good only while
    // this member holds the list.
    m_windowPresenter = list;
    return list.get();
}

// The map owns the callbacks, and adding entries does not move existing ones, so pointers given
// out earlier stay valid. A setting without a topic is not remembered; its topic is searched for
// again on each call.
HelpCallback* MorvuiPresenter::GetHelpCallback(const std::wstring& settingName)
{
    auto it = m_helpCallbacks.find(settingName);
    if (it == m_helpCallbacks.end()) {
        std::wstring topic = XMLManager::FindHelpId(settingName, m_model->GetUIDefinition());
        if (topic.empty())
            return nullptr;
        it = m_helpCallbacks.emplace(settingName, std::make_unique<HelpCallback>(m_model->GetLanguage(), topic)).first;
    }
    return it->second.get();
}

// ---- list windows ----

namespace {

// Hands the choices to a new change callback that owns them and opens the dialog's list.
void OpenList(MorvuiPresenter& presenter, MorvuiDialog& dialog, std::unique_ptr<qelan::ItemsChangedCallback>& slot,
    int kind, const std::wstring& name, const std::wstring& header, DiscreteChoices choices, Anchor anchor,
    unsigned short iconId, const qelan::Item& current, qelan::ItemsActionCallback* help)
{
    // The raw pointers must be collected before the choices are moved away below. They stay valid
    // after the move, because it passes on the owners and leaves the items where they are.
    std::vector<qelan::Item*> items;
    for (const auto& choice : choices)
        items.push_back(choice->item.get());
    // Destroys the previous callback and, with it, the choices it owned, so the earlier list must
    // no longer use them. If creating the new callback fails, the slot stays empty and the dialog
    // is not called.
    slot.reset();
    try {
        slot = std::make_unique<DiscreteSettingChangeCallback>(
            name, &presenter, std::move(choices), &dialog, Placement(anchor));
    } catch (const std::bad_alloc&) {
        UiLog::Write(UiLog::kTrace, kPresenterSource, L"Discrete setting change callback handler creation failed");
        throw MorvuiException("Cannot create a new Discrete Setting Change Callback handler.");
    }
    // The dialog gets non-owning pointers to the items and the callback. Both live until the slot
    // is next replaced or cleared.
    dialog.OpenDiscreteSettingWindow(
        kind, header, std::move(items), Placement(anchor), slot.get(), nullptr, iconId, current, help);
}

} // namespace

// Differs from OpenDiscreteSettingWindow just in the builder that supplies the choices; both end
// in OpenListWindow.
void MorvuiPresenter::OpenValueListWindow(int kind, const std::wstring& settingName, Anchor anchor)
{
    ResourceManager* resources = ResourceManager::GetInstance(m_model->GetLanguage());
    DiscreteChoices choices = BuildValueListChoices(*m_model, *resources, settingName);
    OpenListWindow(kind, settingName, std::move(choices), anchor);
}

void MorvuiPresenter::OpenDiscreteSettingWindow(int kind, const std::wstring& settingName, Anchor anchor)
{
    ResourceManager* resources = ResourceManager::GetInstance(m_model->GetLanguage());
    DiscreteChoices choices = BuildDiscreteSettingChoices(*m_model, *resources, settingName);
    OpenListWindow(kind, settingName, std::move(choices), anchor);
}

void MorvuiPresenter::OpenListWindow(int kind, const std::wstring& settingName, DiscreteChoices choices, Anchor anchor)
{
    ResourceManager* resources = ResourceManager::GetInstance(m_model->GetLanguage());
    if (settingName == ui_const::kSoftProofMode) {
        std::wstring header = resources->Text(L"text.general.preview");
        // Held in a member so that the header item remains alive after OpenList returns, until the
        // next soft-proof list replaces it. This list also takes the main help callback instead of
        // one looked up by setting name.
        m_currentItem = std::make_unique<qelan::Item>(0, resources->GetIconId(L"icon.general.infoHeaderIcon"),
            resources->Text(L"text.general.softproofmode.listHeader"));
        OpenList(*this, *m_dialog, m_windowCallback, kind, settingName, header, std::move(choices), anchor,
            resources->GetIconId(L"icon.preview.listdialog"), *m_currentItem, m_mainHelpCallback.get());
        return;
    }
    // Other settings get no icon (0) and an empty current item. The help pointer is null when the
    // setting has no topic.
    OpenList(*this, *m_dialog, m_windowCallback, kind, settingName, ListHeaderText(*resources, settingName, true),
        std::move(choices), anchor, 0, qelan::Item(), GetHelpCallback(settingName));
}

void MorvuiPresenter::OpenMediaSourceWindow(ResourceManager* resourceManager, Anchor anchor)
{
    // The lambda below refers to this local object, so it may be called only while the choices are
    // being built, not kept for later.
    MorvuiTilePresenter tiles(*m_model);
    DiscreteChoices choices = BuildMediaSourceChoices(
        *m_model, *resourceManager, [&](int v) { return tiles.GetMediaSourceText(resourceManager, v); });
    // Calls OpenList directly rather than through OpenListWindow, with kind fixed at 1 and its own
    // header variant. It shares the callback slot with the other lists, so opening it replaces
    // their callback too.
    OpenList(*this, *m_dialog, m_windowCallback, 1, ui_const::kMediaSource,
        ListHeaderText(*resourceManager, ui_const::kMediaSource, false), std::move(choices), anchor, 0, qelan::Item(),
        GetHelpCallback(ui_const::kMediaSource));
}
