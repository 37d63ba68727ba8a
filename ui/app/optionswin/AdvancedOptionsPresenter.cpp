/*
 * Builds a modal options window from the model's settings and, once it is confirmed, writes the
 * edited values back and refreshes the opener's tiles and presets. The presenter's constructor
 * reads the settings into member cells and adds the controls; the callbacks handed to those
 * controls get pointers to these cells, and some also enable or disable neighbouring controls. The
 * expected order is construct, ShowModal, then Apply with a result code, where 0 means OK. Apply
 * compares a few cells with copies taken at opening, because some follow-up work belongs to a
 * switch being flipped rather than to its current state. Entries and callbacks belong to the
 * presenter and are freed by Release, after Apply or in the destructor.
 */
#include "optionswin/AdvancedOptionsPresenter.h"

#include "core/UiLog.h"
#include "toolkit/factory/WindowFactory.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "presenter/MorvuiPresenter.h"
#include "presetui/TemplatePresenter.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "settings/IPrinterConfig.h"
#include "settings/ModelGroups.h"
#include "view/DialogActions.h"

using namespace advanced_ids;

namespace {

// The models that have no job-ticket switch and whose data processing the printer decides.

// Enumeration values the window compares with.
constexpr int kRotationAuto = 4;
// ApplyPrinterDefaultsOff resets rotation when it holds this value or either of the next two;
// ApplyPrinterDefaultsOn moves rotation from 4 to 9.
constexpr int kRotationMediaSaving = 7;
constexpr int kRotationProductive = 8;
constexpr int kRotationPrinterDefault = 9;
// These values only have a meaning together with their own setting: 8 serves colour feel and print
// content alike, and is also a rotation value above. ApplyPrinterDefaultsOff compares each with
// the matching strategy, so a number must not be reused for another setting.
constexpr int kCutMethodPrinterDefault = 3;
constexpr int kScalePrinterDefault = 3;
constexpr int kQualityPrinterDefault = 34;
constexpr int kColorFeelPrinterDefault = 8;
constexpr int kPrintContentPrinterDefault = 8;
constexpr int kOutputDeliveryPrinterDefault = 9;
constexpr int kFoldMethodPrinterDefault = 4;
constexpr int kBindingPrinterDefault = 4;
// Apply writes one of these two on every OK, depending on whether a preview can still be offered.
constexpr int kSoftProofAlways = 0;
constexpr int kSoftProofOff = 2;
// The fold program that stands for "the printer decides".
const wchar_t kPrinterDefaultFoldProgram[] = L"95a162ff-4aef-4655-8ae6-4b749851cc5d";

// A null resource manager gives empty texts instead of a crash, so the window can still be built
// without captions.
std::wstring TextOf(ResourceManager* texts, const wchar_t* key) { return texts ? texts->Text(key) : std::wstring(); }

// The caller owns the returned entry. The presenter keeps each one in one of its entry vectors,
// and Release deletes it from there. The value is stored twice, in the item and in the choice
// itself.
DiscreteChoice* NewEntry(ResourceManager* texts, int id, const wchar_t* key, int value)
{
    return new DiscreteChoice(qelan::Item(id, value, TextOf(texts, key)), value);
}

// Shows a modal warning and returns after it is closed. Of the placement only the dialog is used,
// as the owner of the box; the rectangle is passed empty.
void ShowWarning(ResourceManager* texts, const wchar_t* titleKey, const wchar_t* messageKey,
                 const qelan::ActionEvent& placement)
{
    // The action lives on the stack while the dialog holds its address. That works because the
    // dialog is shown modally and destroyed before this function returns.
    DriverOKAction ok;
    qelan::IWarningDialog* box = qelan::CreateWarningDialog(TextOf(texts, titleKey), TextOf(texts, messageKey),
                                                            plat::RECT {}, TextOf(texts, L"text.general.ok"), &ok,
                                                            placement.dialog);
    // When no dialog can be created the warning is skipped silently, and the caller carries on as
    // if it had been shown.
    if (!box)
        return;
    box->ShowModal();
    qelan::DestroyWarningDialog(box);
}

// A check box here has a single entry, so the new selection is either that entry (ticked) or empty
// (unticked). A null event counts as unticked.
bool Checked(qelan::ChangeEvent<qelan::ItemList>* event) { return event && !event->newValue.empty(); }

} // namespace

void ShowNoPreviewWarning(ResourceManager* texts, const qelan::ActionEvent& placement)
{
    ShowWarning(texts, L"text.general.title.warning", L"text.general.warning.noPreview", placement);
}

// The window pointer is borrowed: the window must outlive the callback. In the presenter it is a
// member declared before the callbacks, so it is destroyed after them.
AdvanceOptionsRadioCallback::AdvanceOptionsRadioCallback(ResourceManager* texts, std::vector<DiscreteChoice*>* entries,
                                                         int* value, SettingWindowHelper* window, int lineThickeningId)
    : MorvuiRadioCallbackEx(value, entries, texts)
    , m_window(window)
    , m_lineThickeningId(lineThickeningId)
{
}

int AdvanceOptionsRadioCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>* source,
                                         qelan::ChangeEvent<qelan::ItemList>* event)
{
    // The base class runs first so that the check below sees the value after the click rather than
    // the one before it.
    const int result = MorvuiRadioCallbackEx::Execute(source, event);
    // Line thickening is enabled for the value 0 alone. Choosing the on radio, whose entry value
    // is 1, disables it; going back to off enables it again.
    if (m_target)
        m_window->SetControlEnabled(m_lineThickeningId, *m_target == 0);
    return result;
}

AdvancedOptionsCheckBoxCallback::AdvancedOptionsCheckBoxCallback(bool* value, ResourceManager* texts,
                                                                 SettingWindowHelper* window, Ids ids,
                                                                 bool foldingOffered)
    : MorvuiCheckBoxCallback(value, texts)
    , m_window(window)
    , m_ids(ids)
    , m_foldingOffered(foldingOffered)
{
}

// Follows the same rules as the initial state set in BuildContent, so a change to which switches
// depend on the ticket has to be made in both places.
int AdvancedOptionsCheckBoxCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>* source,
                                             qelan::ChangeEvent<qelan::ItemList>* event)
{
    const int result = MorvuiCheckBoxCallback::Execute(source, event);
    if (Checked(event)) {
        m_window->EnableControl(m_ids.extra180);
        // Use printer defaults blocks these three controls as well. With that box still ticked,
        // turning the ticket on must leave them disabled, or the user could set feeders and
        // rotation that the printer decides.
        if (!m_window->IsChecked(m_ids.usePrinterDefaults)) {
            m_window->EnableControl(m_ids.excludeEmptyFeeders);
            m_window->EnableControl(m_ids.mediaSaving);
            m_window->EnableControl(m_ids.productive);
        }
        m_window->EnableControl(m_ids.requireUserAuthentication);
        // Without a choice of folding the folder assistant stays disabled even when the ticket is
        // switched on, as in BuildContent.
        if (m_foldingOffered)
            m_window->EnableControl(m_ids.folderAssistant);
        m_window->EnableControl(m_ids.usePrinterDefaults);
    } else {
        // Unticking disables all seven regardless of the other boxes. Their ticks and stored
        // values are not changed here, so ticking the box again brings back the earlier choices.
        for (int id : { m_ids.excludeEmptyFeeders, m_ids.extra180, m_ids.mediaSaving, m_ids.productive,
                        m_ids.requireUserAuthentication, m_ids.folderAssistant, m_ids.usePrinterDefaults })
            m_window->DisableControl(id);
    }
    return result;
}

UsePrinterDefaultsCheckBoxCallback::UsePrinterDefaultsCheckBoxCallback(bool* value, ResourceManager* texts,
                                                                       SettingWindowHelper* window,
                                                                       int excludeEmptyFeedersId, int mediaSavingId,
                                                                       int productiveId)
    : MorvuiCheckBoxCallback(value, texts)
    , m_window(window)
    , m_ids { excludeEmptyFeedersId, mediaSavingId, productiveId }
{
}

// Runs the opposite way to the ticket box: ticking disables the three controls, unticking enables
// them.
int UsePrinterDefaultsCheckBoxCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>* source,
                                                qelan::ChangeEvent<qelan::ItemList>* event)
{
    const int result = MorvuiCheckBoxCallback::Execute(source, event);
    const bool checked = Checked(event);
    if (checked) {
        // The warning is owned by the options window itself, not by the dialog that opened it, so
        // it appears on top of the window the user is working in.
        qelan::ActionEvent placement;
        placement.dialog = m_window->GetWindow();
        ShowNoPreviewWarning(m_resources, placement);
    }
    // Reached after the modal warning has been closed. With the box ticked, feeders, media saving
    // and productive are disabled; with it unticked all three are enabled.
    for (int id : m_ids)
        m_window->SetControlEnabled(id, !checked);
    return result;
}

UsePrinterAutomaticDetectionCheckBoxCallback::UsePrinterAutomaticDetectionCheckBoxCallback(
    bool* value, ResourceManager* texts, SettingWindowHelper* window)
    : MorvuiCheckBoxCallback(value, texts)
    , m_window(window)
{
}

int UsePrinterAutomaticDetectionCheckBoxCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>* source,
                                                          qelan::ChangeEvent<qelan::ItemList>* event)
{
    const int result = MorvuiCheckBoxCallback::Execute(source, event);
    // Only ticking takes the preview away, so unticking shows no warning. Unlike use printer
    // defaults, no other control is enabled or disabled.
    if (Checked(event)) {
        qelan::ActionEvent placement;
        placement.dialog = m_window->GetWindow();
        ShowNoPreviewWarning(m_resources, placement);
    }
    return result;
}

// The model must not be null, since its language is read in the initialiser list. The texts may be
// null: captions are then empty and the icon id falls back to 200. The opener is first used in
// Apply, and it must still exist by then.
AdvancedOptionsPresenter::AdvancedOptionsPresenter(ResourceManager* texts, Model* model, MorvuiPresenter* opener,
                                                   const qelan::ActionEvent& placement)
    : m_model(model)
    , m_opener(opener)
    , m_texts(texts)
    , m_placement(placement)
    , m_window(model->GetLanguage(), ui_const::kHelpAdvancedOptions, TextOf(texts, L"text.general.advancedOptions"),
               placement, texts ? texts->GetIconId(L"icon.advanced.options.dialog") : 200, true, false, L"", nullptr)
{
    // Must come last, because it adds controls to the window and passes out addresses of members,
    // which have to be constructed already.
    BuildContent();
}

// Covers the case where Apply was never called. After Apply the second Release finds nothing left
// to free.
AdvancedOptionsPresenter::~AdvancedOptionsPresenter() { Release(); }

int AdvancedOptionsPresenter::ShowModal() { return m_window.ShowModal(); }

void AdvancedOptionsPresenter::ReadValues()
{
    // A setting without a strategy takes the fallback. Ticket generation, for example, falls back
    // to 1 and so counts as on, while the other switches read this way fall back to off.
    auto value = [this](const wchar_t* name, int fallback) {
        SettingStrategy* strategy = m_model->GetStrategy(name);
        return strategy ? strategy->GetComputedValue() : fallback;
    };
    m_fullRaster = value(ui_const::kFullRasterMode, -1);
    m_extra180 = value(ui_const::kExtra180Rotation, 0) > 0;
    m_excludeEmptyFeeders = m_model->GetExcludeEmptyFeeders();
    m_lineThickening = value(ui_const::kLineThickening, 0) > 0;
    // The second copy stays untouched while the window is open, so that Apply can tell a switch
    // that was flipped from one that was already in that state.
    m_ticketGeneration = m_ticketGenerationAtOpen = value(ui_const::kTicketGeneration, 1) > 0;
    m_usePrinterDefaults = m_usePrinterDefaultsAtOpen = value(ui_const::kUsePrinterDefaults, 0) > 0;
    // The radios are worth showing only if there are at least two values to choose from. Without
    // the strategy the section stays hidden and the behaviour keeps its initial 0.
    if (auto* rotation = dynamic_cast<AutomaticRotationBehaviorStrategy*>(
            m_model->GetStrategy(ui_const::kAutomaticRotationBehavior))) {
        m_rotationBehavior = rotation->GetComputedValue();
        m_rotationShown = rotation->GetAllowedValues().size() >= 2;
    }
    m_prioritizeAccount = value(ui_const::kPiroritizeAccount, 0) > 0;
    // This setting has more than two states: 0 hides the box, 1 shows it ticked and any other
    // value shows it unticked. The box edits a separate bool, which Apply turns back into 1 or 2.
    m_folderAssistant = m_folderAssistantAtOpen = value(ui_const::kFolderAssistantSetting, 0);
    m_folderAssistantChecked = m_folderAssistant == 1;
    // The value comes from the stamp behaviour setting, but whether the radios are shown depends
    // on the allowed values of the stamping stamp setting just below.
    if (auto* stamp = dynamic_cast<StampBehaviorStrategy*>(m_model->GetStrategy(ui_const::kStampBehavior)))
        m_stampBehavior = stamp->GetComputedValue();
    if (auto* stamping = dynamic_cast<StampingStrategy*>(m_model->GetStrategy(ui_const::kStampingStamp)))
        m_stampShown = stamping->GetAllowedValues().size() >= 2;
    // A missing folding strategy leaves the flag at its initial true. A strategy that is not
    // discrete, or that allows fewer than two values, sets it to false and so disables the folder
    // assistant.
    if (SettingStrategy* folding = m_model->GetStrategy(ui_const::kFolding)) {
        auto* discrete = dynamic_cast<DiscreteSettingStrategy*>(folding);
        m_foldingOffered = discrete && discrete->GetAllowedValues().size() >= 2;
    }
    vexa::IPrinterConfig* config = m_model->GetPrinterConfig();
    // Without a printer configuration the model counts as unrestricted.
    m_restrictedModel = config && vexa::IsCommandProtocolModel(config->GetPrinterModel());
    m_authenticationShown = m_model->GetQJTUserNameConvention() == 1;
    if (m_authenticationShown)
        m_requireUserAuthentication = m_model->IsUserAuthenticationRequired();
}

// Adds one radio as a component of its own with a single entry. The radios of a group are
// therefore tied together only by sharing one callback. The entries must be filled first, as at()
// throws on an index that is out of range.
void AdvancedOptionsPresenter::AddRadio(int id, std::vector<DiscreteChoice*>& entries, std::size_t index,
                                        MorvuiRadioCallbackEx* callback, int value)
{
    DiscreteChoice* entry = entries.at(index);
    qelan::IRadioButtonDialogComponent* radio
        = m_window.AddRadioButtons(id, L"", callback, { entry }, entry->value == value ? entry : nullptr, false);
    // Each radio is registered with the shared callback, which otherwise would not know the other
    // radios of its group.
    callback->Radios().push_back(radio);
}

// The cell is read once, to decide whether the box starts ticked. Later changes go through the
// callback, which must have been created with the same cell.
void AdvancedOptionsPresenter::AddCheck(int id, const wchar_t* key, bool* cell, qelan::ItemsChangedCallback* callback)
{
    DiscreteChoice* entry = NewEntry(m_texts, id, key, 1);
    m_checkEntries.push_back(entry);
    m_window.AddCheckBox(id, L"", callback, { entry }, *cell ? entry : nullptr, false);
}

void AdvancedOptionsPresenter::BuildContent()
{
    // Has to run before any control is added, because the values decide which sections exist and
    // what is preselected.
    ReadValues();

    // Data processing: the off radio stands for 0, the on radio for any other value.
    m_fullRasterEntries = { NewEntry(m_texts, kFullRasterOff, L"text.advancedOptions.fullRasterOff", 0),
                            NewEntry(m_texts, kFullRasterOn, L"text.advancedOptions.fullRasterOn", 1) };
    // The callback keeps pointers into this presenter, which is one reason the class cannot be
    // copied.
    m_fullRasterCallback = std::make_unique<AdvanceOptionsRadioCallback>(m_texts, &m_fullRasterEntries, &m_fullRaster,
                                                                         &m_window, kLineThickening);
    m_window.AddHeader(kDataProcessingTitle, TextOf(m_texts, L"text.general.dataProcessing"));
    m_window.AddMargin(0);
    // The mapped value only picks the preselected radio; the member itself is left alone. With -1,
    // for instance, 1 is passed and the on radio is selected.
    AddRadio(kFullRasterOff, m_fullRasterEntries, 0, m_fullRasterCallback.get(), m_fullRaster == 0 ? 0 : 1);
    AddRadio(kFullRasterOn, m_fullRasterEntries, 1, m_fullRasterCallback.get(), m_fullRaster == 0 ? 0 : 1);
    m_window.AddSmallMargin(0);

    // Troubleshooting.
    m_window.AddHeader(kTroubleshootingTitle, TextOf(m_texts, L"text.general.options.Troubleshooting"));
    m_window.AddMargin(0);
    m_valueCells = { &m_excludeEmptyFeeders, &m_extra180, &m_lineThickening };
    if (!m_restrictedModel)
        m_valueCells.push_back(&m_ticketGeneration);
    m_valueCells.insert(m_valueCells.end(), { &m_usePrinterDefaults, &m_prioritizeAccount, &m_folderAssistantChecked,
                                              &m_requireUserAuthentication });
    auto plain = [this](bool* cell) {
        // The vector owns the callbacks through unique_ptr, so when it grows only the owners move
        // and the raw pointers already given to the window stay valid.
        m_checkCallbacks.push_back(std::make_unique<MorvuiCheckBoxCallback>(cell, m_texts));
        return m_checkCallbacks.back().get();
    };
    AddCheck(kExcludeEmptyFeeders, L"text.general.options.excludeEmptyFeeders", &m_excludeEmptyFeeders,
             plain(&m_excludeEmptyFeeders));
    AddCheck(kExtra180, L"text.general.options.Extra180rotation", &m_extra180, plain(&m_extra180));
    AddCheck(kLineThickening, L"text.general.options.LineThickening", &m_lineThickening, plain(&m_lineThickening));
    if (!m_restrictedModel) {
        // This callback addresses controls by id, some of which are added further down. That is
        // fine because the ids are used only when the box is clicked.
        m_checkCallbacks.push_back(std::make_unique<AdvancedOptionsCheckBoxCallback>(
            &m_ticketGeneration, m_texts, &m_window,
            AdvancedOptionsCheckBoxCallback::Ids { kExcludeEmptyFeeders, kExtra180, kMediaSaving, kProductive,
                                                   kRequireUserAuthentication, kFolderAssistant, kUsePrinterDefaults },
            m_foldingOffered));
        AddCheck(kTicketGeneration, L"text.Qjt.enabled", &m_ticketGeneration, m_checkCallbacks.back().get());
    }
    m_checkCallbacks.push_back(std::make_unique<UsePrinterDefaultsCheckBoxCallback>(
        &m_usePrinterDefaults, m_texts, &m_window, kExcludeEmptyFeeders, kMediaSaving, kProductive));
    AddCheck(kUsePrinterDefaults, L"text.advanced.trobleshooting.useprinterbehavior", &m_usePrinterDefaults,
             m_checkCallbacks.back().get());
    AddCheck(kPrioritizeAccount, L"text.general.options.AccPrio", &m_prioritizeAccount, plain(&m_prioritizeAccount));
    // With a stored 0 there is no box, and Apply then leaves the setting unwritten.
    if (m_folderAssistant != 0) {
        m_checkCallbacks.push_back(
            std::make_unique<UsePrinterAutomaticDetectionCheckBoxCallback>(&m_folderAssistantChecked, m_texts, &m_window));
        AddCheck(kFolderAssistant, L"text.advanced.trobleshooting.ofa", &m_folderAssistantChecked,
                 m_checkCallbacks.back().get());
    }
    if (m_authenticationShown) {
        m_authenticationCallback = std::make_unique<MorvuiCheckBoxCallback>(&m_requireUserAuthentication, m_texts);
        AddCheck(kRequireUserAuthentication, L"text.general.options.RequireUserAuthentication",
                 &m_requireUserAuthentication, m_authenticationCallback.get());
    }

    if (m_rotationShown) {
        m_window.AddMargin(0);
        m_rotationEntries = { NewEntry(m_texts, kMediaSaving, L"text.automaticRotationBehavior.MEDIA_SAVING", 0),
                              NewEntry(m_texts, kProductive, L"text.automaticRotationBehavior.PRODUCTIVE", 1) };
        // The callback writes the chosen entry value, 0 or 1, into the behaviour cell, so the
        // entry values must match those of the setting.
        m_rotationCallback = std::make_unique<MorvuiRadioCallbackEx>(&m_rotationBehavior, &m_rotationEntries, m_texts);
        m_window.AddHeader(kRotationTitle, TextOf(m_texts, L"text.general.automaticRotationBehavior"));
        m_window.AddMargin(0);
        AddRadio(kMediaSaving, m_rotationEntries, 0, m_rotationCallback.get(), m_rotationBehavior);
        AddRadio(kProductive, m_rotationEntries, 1, m_rotationCallback.get(), m_rotationBehavior);
    }
    if (m_stampShown) {
        m_stampEntries = { NewEntry(m_texts, kStampNone, L"text.stampBehavior.none", 0),
                           NewEntry(m_texts, kStampMandatory, L"text.stampBehavior.mandatory", 1),
                           NewEntry(m_texts, kStampOptional, L"text.stampBehavior.optional", 2) };
        m_stampCallback = std::make_unique<MorvuiRadioCallbackEx>(&m_stampBehavior, &m_stampEntries, m_texts);
        m_window.AddHeader(kStampTitle, TextOf(m_texts, L"text.stampBehavior.title"));
        m_window.AddMargin(0);
        // The control id is taken from the entry, so the ids are listed once, in the entries
        // above.
        for (std::size_t i = 0; i < m_stampEntries.size(); ++i)
            AddRadio(m_stampEntries[i]->item->id, m_stampEntries, i, m_stampCallback.get(), m_stampBehavior);
    }
    m_window.AddSmallMargin(0);

    // Initial enabled state; ids the window does not hold are ignored.
    if (m_fullRaster == 1)
        m_window.DisableControl(kLineThickening);
    // Every step from here to the relayout only disables, so the conditions add up and their order
    // does not matter. Line thickening and user authentication are left out of this list.
    if (m_restrictedModel)
        for (int id : { kUsePrinterDefaults, kFullRasterOff, kFullRasterOn, kExtra180, kTicketGeneration,
                        kPrioritizeAccount, kFolderAssistant, kExcludeEmptyFeeders })
            m_window.DisableControl(id);
    // With the ticket on and printer defaults on, the feeder switch is disabled here while extra
    // 180 stays available; with the ticket off both are disabled.
    if (!m_ticketGeneration || m_usePrinterDefaults)
        m_window.DisableControl(kExcludeEmptyFeeders);
    if (!m_ticketGeneration)
        for (int id : { kExtra180, kRequireUserAuthentication, kFolderAssistant, kUsePrinterDefaults })
            m_window.DisableControl(id);
    if (!m_foldingOffered)
        m_window.DisableControl(kFolderAssistant);
    if (m_authenticationShown && m_model->IsNetworkPrinter())
        m_window.DisableControl(kRequireUserAuthentication);
    if (m_rotationShown && (!m_ticketGeneration || m_usePrinterDefaults)) {
        m_window.DisableControl(kMediaSaving);
        m_window.DisableControl(kProductive);
    }
    // The stamp radios remain visible and show the current behaviour, but cannot be changed
    // without write access to the shared data.
    if (m_stampShown && !m_model->CanWriteSharedData())
        for (int id : { kStampNone, kStampMandatory, kStampOptional })
            m_window.DisableControl(id);
    m_window.Relayout();
}

void AdvancedOptionsPresenter::SetValue(const wchar_t* name, int value) { m_model->UpdateSettingValue(name, value); }

// A missing strategy gives false, just like a different value, so callers refresh a tile only
// after a real reset. A cut method of 3, for example, is set to its default and returns true; a
// cut method of 1 is left as it is.
bool AdvancedOptionsPresenter::ResetWhenAt(const wchar_t* name, int value)
{
    SettingStrategy* strategy = m_model->GetStrategy(name);
    if (!strategy || strategy->GetComputedValue() != value)
        return false;
    SetValue(name, strategy->GetDefaultValue());
    return true;
}

// Called only when the box went from off to on. The flag is only ever raised here, so the caller
// must start it at false.
void AdvancedOptionsPresenter::ApplyPrinterDefaultsOn(bool& finishingChanged)
{
    // Automatic rotation gives way to the printer's own choice: 4 becomes 9, while any other
    // rotation the user picked is kept.
    if (SettingStrategy* rotation = m_model->GetStrategy(ui_const::kRotation);
        rotation && rotation->GetComputedValue() == kRotationAuto) {
        SetValue(ui_const::kRotation, kRotationPrinterDefault);
        m_opener->UpdateTile(ui_const::kRotation, true, true);
    }
    if (SettingStrategy* size = m_model->GetStrategy(ui_const::kMediaSize); size && size->GetComputedValue() == 1) {
        SetValue(ui_const::kMediaSize, 0);
        m_opener->UpdateTile(ui_const::kMediaSize, true, true);
    }
    // Folding goes to 0 whatever it held before, and the finishing preset is marked for a refresh.
    if (m_model->GetStrategy(ui_const::kFolding)) {
        SetValue(ui_const::kFolding, 0);
        finishingChanged = true;
    }
}

// Undoes printer-decided values when the box went from on to off. Most settings are touched only
// if they still hold their printer default value, so a concrete choice made by the user survives.
void AdvancedOptionsPresenter::ApplyPrinterDefaultsOff(bool& finishingChanged, bool& imageChanged)
{
    auto refresh = [this](const wchar_t* tile) { m_opener->UpdateTile(tile, true, true); };
    if (m_model->GetStrategy(ui_const::kAlignmentEnabled))
        SetValue(ui_const::kAlignmentEnabled, 1);
    if (m_model->GetStrategy(ui_const::kShiftEnabled))
        SetValue(ui_const::kShiftEnabled, 1);
    // The cut method and both strips share the cut size tile. Collecting the changes in one flag
    // refreshes it once instead of up to three times.
    bool cut = ResetWhenAt(ui_const::kCutMethod, kCutMethodPrinterDefault);
    for (const wchar_t* strip : { ui_const::kLeadingStripEnabled, ui_const::kTrailingStripEnabled }) {
        if (SettingStrategy* s = m_model->GetStrategy(strip); s && s->GetComputedValue() == 0) {
            SetValue(strip, 1);
            cut = true;
        }
    }
    if (cut)
        refresh(ui_const::kCutSize);
    if (SettingStrategy* rotation = m_model->GetStrategy(ui_const::kRotation)) {
        const int value = rotation->GetComputedValue();
        // Three rotation values leave the printer to decide, so ResetWhenAt, which tests a single
        // one, does not fit here.
        if (value == kRotationMediaSaving || value == kRotationProductive || value == kRotationPrinterDefault) {
            SetValue(ui_const::kRotation, rotation->GetDefaultValue());
            refresh(ui_const::kRotation);
        }
    }
    // The setting and its tile have different names here, as with colour feel and print content
    // below; the refresh needs the tile's name.
    if (ResetWhenAt(ui_const::kScaleMode, kScalePrinterDefault))
        refresh(ui_const::kScaling);
    if (ResetWhenAt(ui_const::kPrintQuality, kQualityPrinterDefault)) {
        refresh(ui_const::kQuality);
        imageChanged = true;
    }
    if (ResetWhenAt(ui_const::kColorFeel, kColorFeelPrinterDefault)) {
        refresh(ui_const::kColorMode);
        imageChanged = true;
    }
    if (ResetWhenAt(ui_const::kPrintContent, kPrintContentPrinterDefault)) {
        refresh(ui_const::kQuality);
        imageChanged = true;
    }
    if (ResetWhenAt(ui_const::kOutputDelivery, kOutputDeliveryPrinterDefault)) {
        refresh(ui_const::kOutputDelivery);
        finishingChanged = true;
    }
    // The printer's own fold program is recognised by the name in the dynamic value, not by an
    // integer, so this cannot go through ResetWhenAt.
    if (SettingStrategy* folding = m_model->GetStrategy(ui_const::kFolding);
        folding && folding->GetComputedDynamicValue().name == kPrinterDefaultFoldProgram) {
        SetValue(ui_const::kFolding, 0);
        finishingChanged = true;
    }
    if (ResetWhenAt(ui_const::kFoldMethod, kFoldMethodPrinterDefault)) {
        refresh(ui_const::kFoldMethod);
        finishingChanged = true;
    }
    if (auto* binding = dynamic_cast<BindingStrategy*>(m_model->GetStrategy(ui_const::kBinding));
        binding && binding->GetComputedValue() == kBindingPrinterDefault) {
        SetValue(ui_const::kBinding, binding->GetDefaultValue());
        refresh(ui_const::kBinding);
        finishingChanged = true;
    }
}

void AdvancedOptionsPresenter::ShowTicketNotice(const wchar_t* messageKey)
{
    ShowWarning(m_texts, L"text.QjtImportantInformation.title", messageKey, m_placement);
}

// Any result other than 0 discards the edits and only releases the controls. The return value is
// true in either case. Since the entries and callbacks are gone afterwards, the window must not be
// shown again.
bool AdvancedOptionsPresenter::Apply(int result)
{
    if (result == 0) {
        // All cells are written before any tile or preset is refreshed, so the refreshes below
        // work on the new settings. The bool cells convert to 0 or 1.
        SetValue(ui_const::kFullRasterMode, m_fullRaster);
        SetValue(ui_const::kExtra180Rotation, m_extra180);
        m_model->SetExcludeEmptyFeeders(m_excludeEmptyFeeders);
        m_model->SetUserAuthenticationRequired(m_requireUserAuthentication);
        SetValue(ui_const::kLineThickening, m_lineThickening);
        SetValue(ui_const::kTicketGeneration, m_ticketGeneration);
        SetValue(ui_const::kUsePrinterDefaults, m_usePrinterDefaults);
        SetValue(ui_const::kAutomaticRotationBehavior, m_rotationBehavior);
        SetValue(ui_const::kStampBehavior, m_stampBehavior);
        SetValue(ui_const::kPiroritizeAccount, m_prioritizeAccount);
        if (m_folderAssistant != 0) {
            // Turns the tick back into the stored form: ticked gives 1, unticked gives 2. It never
            // gives 0, which would hide the box the next time the window opens.
            m_folderAssistant = m_folderAssistantChecked ? 1 : 2;
            SetValue(ui_const::kFolderAssistantSetting, m_folderAssistant);
        }
        // The preview mode follows use printer defaults and the folder assistant on every OK.
        const bool previewDecided
            = m_folderAssistant != m_folderAssistantAtOpen || m_usePrinterDefaults != m_usePrinterDefaultsAtOpen;
        // Either switch alone removes the preview. With the assistant at 2 and printer defaults
        // on, this is false and the mode becomes 2; with the assistant at 2 and printer defaults
        // off, the mode becomes 0.
        const bool previewOffered = !(m_folderAssistant == 1 || m_usePrinterDefaults);
        SetValue(ui_const::kSoftProofMode, previewOffered ? kSoftProofAlways : kSoftProofOff);

        bool finishingChanged = false;
        bool imageChanged = false;
        // Comparing with the state at opening keeps an OK with the box unchanged from overwriting
        // rotation, media size or folding again.
        if (m_usePrinterDefaults && !m_usePrinterDefaultsAtOpen)
            ApplyPrinterDefaultsOn(finishingChanged);
        if (!m_usePrinterDefaults && m_usePrinterDefaultsAtOpen)
            ApplyPrinterDefaultsOff(finishingChanged, imageChanged);
        if (previewDecided) {
            m_opener->UpdateTile(ui_const::kSoftProofMode, previewOffered, false);
            m_opener->UpdateTile(ui_const::kLegendPosition, previewOffered, false);
            m_opener->UpdateMediaSizeTile();
        } else {
            // The mode was written without a switch: its tile would still show the mode of
            // before (for instance "on request" while the settings hold "always").
            m_opener->UpdateTile(ui_const::kSoftProofMode, previewOffered, true);
        }
        // The presets are refreshed once, after all resets, however many settings raised the flag.
        // The layout preset is refreshed on every OK.
        if (finishingChanged)
            m_opener->RefreshFinishingPreset();
        m_opener->RefreshLayoutPreset();
        if (imageChanged)
            m_opener->RefreshImagePreset();
        // The notice appears only if the ticket switch ends in a different state than at opening;
        // ticking and unticking it again shows nothing. It blocks until closed, by which time the
        // settings are written and the tiles updated.
        if (!m_ticketGeneration && m_ticketGenerationAtOpen)
            ShowTicketNotice(L"text.QjtImportantInformation.deactivatedMessage");
        else if (m_ticketGeneration && !m_ticketGenerationAtOpen)
            ShowTicketNotice(L"text.QjtImportantInformation.activatedMessage");
        if (TemplatePresenter* templates = m_opener->GetTemplatePresenter())
            templates->SetTemplateName(L"");
    }
    Release();
    return true;
}

// The window was given raw pointers to these callbacks and entries, so this may run only once it
// no longer handles input. Callbacks go first because they refer to the entry vectors.
void AdvancedOptionsPresenter::Release()
{
    m_fullRasterCallback.reset();
    m_rotationCallback.reset();
    m_stampCallback.reset();
    m_authenticationCallback.reset();
    m_checkCallbacks.clear();
    for (auto* entries : { &m_fullRasterEntries, &m_checkEntries, &m_rotationEntries, &m_stampEntries }) {
        for (DiscreteChoice* entry : *entries)
            delete entry;
        // Emptying the vector drops the deleted pointers, which keeps a second call, from the
        // destructor after Apply, from deleting them twice.
        entries->clear();
    }
}
