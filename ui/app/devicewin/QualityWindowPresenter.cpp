/*
 * Decides from two facts about the printer which combo boxes the quality window gets, and keeps
 * the resolution box in step with the others. The constructor reads those facts first and then
 * builds the boxes, resolution last, because refilling it needs the other boxes' callbacks. A
 * change in the content or quality box runs RefreshResolutionList, which asks the properties
 * mapping for a list and passes it to FillResolutionList. Picks stay in the callbacks until Apply
 * hands them to the presenter. The entry vectors own the choices, while the callbacks and the
 * window are given raw pointers to them.
 */
#include "devicewin/QualityWindowPresenter.h"

#include <algorithm>

#include "core/UiLog.h"
#include "definition/XMLManager.h"
#include "device/Media.h"
#include "device/PropertiesMapping.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "presenter/MorvuiPresenter.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "settings/IPrinterConfig.h"
#include "settings/ModelGroups.h"

namespace {

const wchar_t kSource[] = L"QualityWindowPresenter";
// When this quality value heads the allowed list, BuildChoiceCombo shows it at the end instead.
constexpr int kQualityMovedLast = 33;
// The two media type values RefreshResolutionList treats apart: 0 looks resolutions up by quality
// alone, 1 may be replaced by the base type of a printer-reported medium.
constexpr int kAnyMedia = 0;
constexpr int kCustomMedia = 1;

// Without printer settings the model code falls back to 0, and the answer is whatever
// IsCommandProtocolModel gives for 0.
bool ModelHasResolutionRules(Model& model)
{
    vexa::IPrinterConfig* config = model.GetSettings();
    const int code = config ? config->GetPrinterModel() : 0;
    return vexa::IsCommandProtocolModel(code);
}

// Undecided means the resolution strategy reports the special value -1. A missing strategy, or one
// of another type, counts as decided.
bool ResolutionUndecided(Model& model)
{
    auto* resolution = dynamic_cast<ResolutionStrategy*>(model.GetStrategy(ui_const::kResolution));
    return resolution && resolution->GetSpecialValue() == -1;
}

} // namespace

int QualityWindowComboBoxCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>* source,
                                           qelan::ChangeEvent<qelan::ItemList>* event)
{
    // The base class has to run first: RefreshResolutionList reads the pick back through
    // GetSelected and would otherwise work with the previous one. The base's result is returned
    // whatever the refresh does.
    const int result = MorvuiComboBoxCallback::Execute(source, event);
    m_window->RefreshResolutionList(QualityWindowPresenter::kDefaultResolution);
    return result;
}

QualityWindowPresenter::QualityWindowPresenter(ResourceManager* resources, Model* model, MorvuiPresenter* presenter,
                                               const qelan::ActionEvent& anchor)
    : m_presenter(presenter), m_resources(resources), m_model(model),
      m_window(model->GetLanguage(), XMLManager::FindHelpId(ui_const::kQuality, model->GetUIDefinition()),
               resources->Text((std::wstring(L"text.") + ui_const::kQuality).c_str()), anchor, -1, false, false, L"",
               nullptr),
      m_anchor(anchor)
{
    // Both flags must be set before any box is built, since BuildChoiceCombo and
    // BuildResolutionCombo read them.
    m_resolutionUndecided = ResolutionUndecided(*model);
    m_resolutionRules = ModelHasResolutionRules(*model);
    const bool both = m_resolutionUndecided && m_resolutionRules;
    auto* content = dynamic_cast<PrintContentStrategy*>(model->GetStrategy(ui_const::kPrintContent));
    const std::wstring qualityLabel = Text(L"text.printQuality.printQuality");
    // Content that can only be 0 leaves nothing to choose, so quality takes its place. Otherwise
    // content is shown, and quality joins it only when both flags hold. Only that last case has
    // both callbacks, so only there does RefreshResolutionList get past its first check.
    if (content && content->GetAllowedValues().size() == 1 && content->GetComputedValue() == 0) {
        BuildChoiceCombo(ui_const::kPrintQuality, kQualityId, qualityLabel, m_qualityEntries, m_qualityCallback);
    } else {
        BuildChoiceCombo(ui_const::kPrintContent, kContentId,
                         Text(both ? L"text.printQuality.printPriority" : L"text.printContent"), m_contentEntries,
                         m_contentCallback);
        if (both)
            BuildChoiceCombo(ui_const::kPrintQuality, kQualityId, qualityLabel, m_qualityEntries, m_qualityCallback);
    }
    BuildResolutionCombo();
}

std::wstring QualityWindowPresenter::Text(const std::wstring& key) const { return m_resources->Text(key.c_str()); }

void QualityWindowPresenter::BuildChoiceCombo(const wchar_t* name, int id, const std::wstring& label,
                                              DiscreteChoices& entries,
                                              std::unique_ptr<MorvuiComboBoxCallback>& callback)
{
    // One gap above the first combo box of each window.
    if (!m_gapAdded) {
        m_window.AddMargin(0);
        m_gapAdded = true;
    }
    // A setting without a discrete strategy gets no box, and its callback stays null. Refresh and
    // Apply both test for that.
    auto* strategy = dynamic_cast<DiscreteSettingStrategy*>(m_model->GetStrategy(name));
    if (!strategy)
        return;
    const bool enabled = m_model->IsSettingEditable(strategy);
    const int current = strategy->GetComputedValue();
    std::vector<int> values = strategy->GetAllowedValues();
    // Moves the leading value behind the others: 33, 1, 2 becomes 1, 2, 33. This happens before
    // the items are numbered, so item id 0 then stands for value 1.
    if (id == kQualityId && m_resolutionUndecided && m_resolutionRules && !values.empty()
        && values.front() == kQualityMovedLast)
        std::rotate(values.begin(), values.begin() + 1, values.end());
    const qelan::Item* selected = nullptr;
    if (enabled) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::wstring text = Text(std::wstring(L"text.") + name + L"." + strategy->ValueToText(values[i]));
            entries.push_back(std::make_unique<DiscreteChoice>(
                qelan::Item(static_cast<int>(i), 0, text, false, false, true), values[i]));
            // The pointer stays good while the vector grows, because each choice is a separate
            // heap object. If the current value is not among the allowed ones, nothing is
            // preselected.
            if (values[i] == current)
                selected = entries.back()->item.get();
        }
    } else {
        // A setting that can't be edited shows one "not applicable" entry in a disabled box
        // instead of its real values.
        entries.push_back(std::make_unique<DiscreteChoice>(
            qelan::Item(0, 0, Text(L"text.qjtSetting.NOT_APPLICABLE"), false, false, true), 0));
        selected = entries.back()->item.get();
    }
    std::vector<DiscreteChoice*> raw;
    for (const auto& entry : entries)
        raw.push_back(entry.get());
    // Passing this window makes each change in the box refresh the resolutions.
    callback = std::make_unique<QualityWindowComboBoxCallback>(raw, m_resources, this);
    m_window.AddComboBox(raw, id, callback.get(), selected, label, enabled);
}

void QualityWindowPresenter::BuildResolutionCombo()
{
    auto* strategy = dynamic_cast<DiscreteSettingStrategy*>(m_model->GetStrategy(ui_const::kResolution));
    if (!strategy)
        return;
    const int current = strategy->GetComputedValue();
    const qelan::Item* selected = nullptr;
    std::vector<DiscreteChoice*> raw;
    // First fill, from the strategy's own allowed values. It remains the final one unless both
    // flags hold and the refresh below succeeds.
    for (int value : strategy->GetAllowedValues()) {
        const std::wstring text = Text(L"text.resolution." + strategy->ValueToText(value));
        m_resolutionEntries.push_back(std::make_unique<DiscreteChoice>(
            qelan::Item(static_cast<int>(m_resolutionEntries.size()), 0, text, false, false, true), value));
        raw.push_back(m_resolutionEntries.back().get());
        if (value == current)
            selected = m_resolutionEntries.back()->item.get();
    }
    m_resolutionCallback = std::make_unique<ResolutionComboBoxCallback>(raw, m_resources, nullptr);
    m_window.AddComboBox(raw, kResolutionId, m_resolutionCallback.get(), selected, Text(L"text.resolution"), true);
    // The box is added enabled and then switched off if the presenter's mode is not 0 or the
    // setting can't be edited.
    if (m_presenter->GetMode() != 0 || !m_model->IsSettingEditable(strategy))
        m_window.DisableControl(kResolutionId);
    m_window.AddSmallMargin(0);
    // Needs the box and its callback to exist already. Passing the current value, not the default
    // marker, lets the refresh keep it where it can.
    if (m_resolutionUndecided && m_resolutionRules)
        RefreshResolutionList(current);
}

void QualityWindowPresenter::RefreshResolutionList(int requested)
{
    // Quietly does nothing unless both flags hold and all three boxes were built. After Apply has
    // released the callbacks it returns here too.
    if (!m_resolutionRules || !m_resolutionUndecided || !m_contentCallback || !m_qualityCallback
        || !m_resolutionCallback)
        return;
    int content = 0, quality = 0;
    // A pick made in the open window wins over the model, which still holds the old value until
    // OK.
    if (DiscreteChoice* picked = m_contentCallback->GetSelected())
        content = picked->value;
    else if (auto* strategy = dynamic_cast<PrintContentStrategy*>(m_model->GetStrategy(ui_const::kPrintContent)))
        content = strategy->GetComputedValue();
    else
        return;
    if (DiscreteChoice* picked = m_qualityCallback->GetSelected())
        quality = picked->value;
    else if (auto* strategy = dynamic_cast<PrintQualityStrategy*>(m_model->GetStrategy(ui_const::kPrintQuality)))
        quality = strategy->GetComputedValue();
    else
        return;
    auto* media = dynamic_cast<MediaTypeStrategy*>(m_model->GetStrategy(ui_const::kMediaType));
    vexa::IPrinterConfig* config = m_model->GetSettings();
    vexa::IPropertiesMapping* mapping = config ? config->GetPropertiesMapping() : nullptr;
    if (!media || !mapping)
        return;
    const int printerModel = config->GetPrinterModel();
    int mediaType = media->GetComputedValue();
    // If the check fails, mediaType stays 1 and the lookup goes on with that value.
    if (mediaType == kCustomMedia && media->HasDynamicEntries())
        CheckDynamicMediaType(*media, mediaType);

    std::vector<int> list;
    int resolution = kDefaultResolution;
    const DynamicValue dynamic = media->GetComputedDynamicValue();
    // A printer-reported medium is looked up by its base name, and its resolution comes from the
    // mapping whatever was requested.
    const vexa::IMedia* entry = dynamic.name.empty() ? nullptr : media->FindDynamicEntry(dynamic.id);
    if (entry) {
        const std::wstring base = entry->getQjtName() ? entry->getQjtName() : L"";
        list = mapping->getResolutionsForMedium(printerModel, base, content, quality);
        resolution = mapping->findResolutionForMedium(printerModel, base, content, quality);
    } else if (mediaType != kAnyMedia) {
        list = mapping->getResolutions(printerModel, mediaType, content, quality);
        // Only this branch uses the requested value. A content or quality change sends 5 and gets
        // the mapping's default; the constructor sends the current value, which FillResolutionList
        // then checks against the list.
        resolution = requested == kDefaultResolution
            ? mapping->findResolution(printerModel, mediaType, content, quality)
            : requested;
    } else {
        list = mapping->getResolutionsForQuality(quality);
        resolution = mapping->findResolutionForQuality(quality);
    }
    // Without a usable result the box keeps the entries and selection it had.
    if (resolution == kDefaultResolution || list.empty()) {
        UiLog::Write(UiLog::kWarning, kSource, L"Attempting to set invalid resolution");
        return;
    }
    FillResolutionList(list, resolution);
}

void QualityWindowPresenter::FillResolutionList(const std::vector<int>& resolutions, int requested)
{
    if (resolutions.empty())
        return;
    // This destroys the old choices, so the callback must receive the new pointers through
    // SetEntries before anything asks it for its selection.
    m_resolutionEntries.clear();
    if (std::find(resolutions.begin(), resolutions.end(), requested) == resolutions.end())
        requested = resolutions.front();
    // The loop fills two lists in the same order, items for the box and choices for the callback,
    // so item id i and raw[i] mean the same resolution.
    qelan::ItemList items;
    std::vector<DiscreteChoice*> raw;
    DiscreteChoice* chosen = nullptr;
    for (std::size_t i = 0; i < resolutions.size(); ++i) {
        const int value = resolutions[i];
        const std::wstring text = Text(L"text.resolution." + EnumerationText(L"RES_ENUM", value));
        qelan::Item item(static_cast<int>(i), 0, text, value == requested, false, true);
        m_resolutionEntries.push_back(std::make_unique<DiscreteChoice>(item, value));
        raw.push_back(m_resolutionEntries.back().get());
        if (value == requested)
            chosen = raw.back();
        items.push_back(item);
    }
    // The entry shown is the one OK hands over, also after the construction's fill: a current
    // resolution the new list lacks is replaced by the list's first value.
    m_resolutionCallback->SetEntries(raw);
    if (chosen)
        m_resolutionCallback->SetSelected(chosen);
    m_window.SetComboBoxItems(kResolutionId, items);
}

// Writes mediaType only on success, so the caller's value survives each of the three failures: no
// current name, no entry for its id, or a base type the enumeration lacks.
bool QualityWindowPresenter::CheckDynamicMediaType(MediaTypeStrategy& strategy, int& mediaType)
{
    const DynamicValue current = strategy.GetComputedDynamicValue();
    if (current.name.empty()) {
        UiLog::Write(UiLog::kWarning, kSource, L"Invalid current dynamic media type");
        return false;
    }
    const vexa::IMedia* entry = strategy.FindDynamicEntry(current.id);
    if (!entry) {
        UiLog::Write(UiLog::kWarning, kSource, L"Invalid dynamic media type");
        return false;
    }
    const int parsed = EnumerationValue(L"MEDIA_TYPE_ENUM", entry->getQjtName() ? entry->getQjtName() : L"");
    if (parsed < 0) {
        UiLog::Write(UiLog::kWarning, kSource, L"Invalid dynamic media type QJT");
        return false;
    }
    mediaType = parsed;
    return true;
}

int QualityWindowPresenter::Show() { return m_window.ShowModal(); }

// Call it after Show has returned, as it ends the window's use. It hands over content, then
// quality, then resolution, skipping boxes that were not built or have no selection. The result
// tells that a value was handed over, not that it differs from the old one.
bool QualityWindowPresenter::Apply(int result)
{
    if (result == 0) {
        const std::pair<const wchar_t*, MorvuiComboBoxCallback*> boxes[] = {
            { ui_const::kPrintContent, m_contentCallback.get() },
            { ui_const::kPrintQuality, m_qualityCallback.get() },
            { ui_const::kResolution, m_resolutionCallback.get() },
        };
        for (const auto& [name, callback] : boxes)
            if (callback && callback->GetSelected()) {
                m_presenter->HandleSettingChange(name, callback->GetSelected()->value, &m_anchor);
                m_changed = true;
            }
    }
    // The callbacks go before the choices they were given pointers to.
    m_contentCallback.reset();
    m_qualityCallback.reset();
    m_resolutionCallback.reset();
    m_contentEntries.clear();
    m_qualityEntries.clear();
    m_resolutionEntries.clear();
    return m_changed;
}

bool QualityWindowPresenter::Open(
    MorvuiPresenter& presenter, ResourceManager* resources, const qelan::ActionEvent* anchor)
{
    // The window object lives only for this call. A null anchor becomes an empty event, so the
    // constructor can always take a reference.
    QualityWindowPresenter window(
        resources, presenter.GetModel(), &presenter, anchor ? *anchor : qelan::ActionEvent {});
    return window.Apply(window.Show());
}
