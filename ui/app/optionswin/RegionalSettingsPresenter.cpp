#include "optionswin/RegionalSettingsPresenter.h"

#include "core/UiLog.h"
#include "driver/DriverPresenter.h"
#include "families/IOriginalSettings.h"
#include "uimodel/Model.h"
#include "presenter/MorvuiPresenter.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "settings/IPrinterConfig.h"

using namespace regional_ids;

namespace {

constexpr int kUnitsMetric = 1;
constexpr int kUnitsInch = 0;
// Language index 16 has no row of its own: it shows the English row.
constexpr int kLanguageWithoutRow = 16;

std::wstring TextOf(ResourceManager* texts, const wchar_t* key) { return texts ? texts->Text(key) : std::wstring(); }

} // namespace

const std::array<RegionalSettingsPresenter::PageSizeGroup, kGroupCount> RegionalSettingsPresenter::kPageSizeGroups = { {
    { 0, 8250, L"text.general.regional.isoA" },
    { 1, 8251, L"text.general.regional.isoB" },
    { 2, 8252, L"text.general.regional.Ansi" },
    { 3, 8253, L"text.general.regional.Archi" },
    { 4, 8254, L"text.general.regional.JIS" },
    { 5, 8255, L"text.general.regional.Japan" },
    { 6, 8256, L"text.general.regional.AdditionalAsianSizes" },
    { 7, 8257, L"text.general.regional.DIN" },
    { 8, 8258, L"text.general.regional.Photo" },
    { 9, 8259, L"text.general.regional.Other" },
    { 10, 8260, L"text.general.regional.Poster" },
} };

const RegionalSettingsPresenter::LanguageChoiceTable RegionalSettingsPresenter::kLanguageChoices = { {
    { L"Čeština", 0 },
    { L"Deutsch", 1 },
    { L"Dansk", 2 },
    { L"Español", 3 },
    { L"Suomi", 4 },
    { L"Français", 5 },
    { L"Magyar", 6 },
    { L"Italiano", 7 },
    { L"日本語", 8 },
    { L"한국어", 9 },
    { L"Nederlands", 10 },
    { L"Norsk", 11 },
    { L"Polski", 12 },
    { L"Português", 13 },
    { L"Русский", 14 },
    { L"Svenska", 15 },
    { L"English", 17 },
    { L"中文 (简体)", 18 },
    { L"中文 (繁體)", 19 },
} };

void DestroyChoiceEntries(DiscreteChoice* const* first, DiscreteChoice* const* last)
{
    for (; first != last; ++first)
        delete *first;
}

RegionalSettingsPresenter::PageSizeFilteringCheckBoxCallback::PageSizeFilteringCheckBoxCallback(
    bool* flag, ResourceManager* texts, RegionalSettingsPresenter* presenter)
    : MorvuiCheckBoxCallback(flag, texts)
    , m_presenter(presenter)
{
}

int RegionalSettingsPresenter::PageSizeFilteringCheckBoxCallback::Execute(
    qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event)
{
    MorvuiCheckBoxCallback::Execute(source, event);
    m_presenter->UpdateFilterCheckBoxes();
    return 0;
}

int RegionalSettingsPresenter::LanguagePosition(int language)
{
    const int position = language > kLanguageWithoutRow ? language - 1 : language;
    return position >= 0 && position < static_cast<int>(kLanguageChoices.size()) ? position : -1;
}

RegionalSettingsPresenter::RegionalSettingsPresenter(ResourceManager* texts, Model* model, MorvuiPresenter* opener,
                                                     const qelan::ActionEvent& placement)
    : m_model(model)
    , m_opener(opener)
    , m_texts(texts)
    , m_window(model->GetLanguage(), ui_const::kHelpRegionalSettings, TextOf(texts, L"text.menu.regionalSettings"),
               placement, texts ? texts->GetIconId(L"icon.regional.settings.dialog") : 200, true, false, L"",
               nullptr)
{
    try {
        BuildContent();
    } catch (...) {
        Release();
        throw;
    }
}

RegionalSettingsPresenter::~RegionalSettingsPresenter() { Release(); }

int RegionalSettingsPresenter::ShowModal() { return m_window.ShowModal(); }

void RegionalSettingsPresenter::BuildContent()
{
    const std::wstring note = TextOf(m_texts, L"text.preferences.dialog.localization.message");
    m_metric = m_model->IsMetric() ? kUnitsMetric : kUnitsInch;

    // Units: one radio per unit, the first with the row's label.
    m_unitEntries
        = { new ListEntry(qelan::Item(kMillimetres, kUnitsMetric, TextOf(m_texts, L"text.general.mm")), kUnitsMetric),
              new ListEntry(qelan::Item(kInches, kUnitsInch, TextOf(m_texts, L"text.general.inch")), kUnitsInch) };
    m_unitCallback = std::make_unique<MorvuiRadioCallbackEx>(&m_metric, &m_unitEntries, m_texts);
    m_window.AddMargin(0);
    const std::wstring labels[2] = { TextOf(m_texts, L"text.general.units"), L"" };
    for (std::size_t i = 0; i < m_unitEntries.size(); ++i) {
        ListEntry* entry = m_unitEntries[i];
        const int id = entry->item->id;
        m_unitRadios.push_back(m_window.AddRadioButtons(
            id, labels[i], m_unitCallback.get(), { entry }, entry->value == m_metric ? entry : nullptr, false));
        m_window.SetControlName(id, note);
    }
    m_unitCallback->Radios() = m_unitRadios;

    // Language.
    for (const LanguageChoice& choice : kLanguageChoices)
        m_languageEntries.push_back(
            new ListEntry(qelan::Item(choice.language, choice.language, choice.name), choice.language));
    const int position = static_cast<unsigned>(m_model->GetLanguage()) > 19
        ? -1
        : LanguagePosition(m_model->GetStoredLanguage());
    if (position < 0) {
        UiLog::Write(UiLog::kAbsorbed, L"RegionalSettingsPresenter", L"Could not determine current language");
    } else {
        m_languageCallback = std::make_unique<MorvuiComboBoxCallback>(m_languageEntries, m_texts, nullptr);
        m_window.AddComboBox(m_languageEntries, kLanguage, m_languageCallback.get(),
                             m_languageEntries[position]->item.get(), TextOf(m_texts, L"text.general.language"), true);
        m_window.SetControlName(kLanguage, note);
    }
    m_window.AddSmallMargin(0);

    // Page-size groups the printer has sizes of.
    vexa::IPrinterConfig* config = m_model->GetPrinterConfig();
    for (const PageSizeGroup& group : kPageSizeGroups) {
        if (!config || !config->HasPageSizeEntries(group.index))
            continue;
        m_groupFlags[group.index] = m_model->GetPageSizeFilter(group.index);
        m_groupCells.push_back(&m_groupFlags[group.index]);
        m_groupEntries.push_back(new ListEntry(qelan::Item(group.checkBoxId, 1, TextOf(m_texts, group.textKey)), 1));
    }
    for (bool* flag : m_groupCells)
        m_groupCallbacks.push_back(std::make_unique<PageSizeFilteringCheckBoxCallback>(flag, m_texts, this));
    m_window.AddHeader(kFilterTitle, TextOf(m_texts, L"text.general.regional.PageSizeFiltering"));
    m_window.AddMargin(0);
    for (std::size_t i = 0; i < m_groupEntries.size(); ++i) {
        ListEntry* entry = m_groupEntries[i];
        m_window.AddCheckBox(
            entry->item->id, L"", m_groupCallbacks[i].get(), { entry }, *m_groupCells[i] ? entry : nullptr, false);
    }
    m_window.AddSmallMargin(0);
    UpdateFilterCheckBoxes();
    m_window.Relayout();
}

void RegionalSettingsPresenter::UpdateFilterCheckBoxes()
{
    int checked = 0;
    int lastId = 0;
    for (std::size_t i = 0; i < m_groupCells.size(); ++i) {
        if (m_groupCells[i] && *m_groupCells[i]) {
            ++checked;
            lastId = m_groupEntries[i]->item->id;
        }
    }
    if (checked == 1) {
        m_window.DisableControl(lastId);
        return;
    }
    for (ListEntry* entry : m_groupEntries)
        m_window.EnableControl(entry->item->id);
}

bool RegionalSettingsPresenter::Close(int result)
{
    if (result == 0) {
        if (m_metric != 0)
            m_model->SetUnitsMillimetres();
        else
            m_model->SetUnitsInches();
        if (m_languageCallback && m_languageCallback->GetSelected())
            m_model->SetLanguage(m_languageCallback->GetSelected()->value);
        for (int group = 0; group < kGroupCount; ++group)
            m_model->SetPageSizeFilter(group, m_groupFlags[group]);
        // The page size again under the new filter, with an empty custom page-size name: a
        // custom size (2) stays the one the job holds.
        auto* driver = dynamic_cast<DriverPresenter*>(m_opener);
        vexa::IOriginalSettings* original = m_model->GetOriginalSettings();
        SettingStrategy* size = m_model->GetStrategy(ui_const::kPageSize);
        SettingStrategy* orientation = m_model->GetStrategy(ui_const::kPageOrientation);
        if (original && driver && size && orientation) {
            original->UpdateAllowedPageSizes();
            driver->ApplyCustomPageSize(size->GetComputedValue(), orientation->GetComputedValue(), L"");
        }
    }
    Release();
    return true;
}

void RegionalSettingsPresenter::Release()
{
    for (auto* entries : { &m_languageEntries, &m_unitEntries, &m_groupEntries }) {
        DestroyChoiceEntries(entries->data(), entries->data() + entries->size());
        entries->clear();
    }
    m_unitRadios.clear();
    m_languageCallback.reset();
    m_unitCallback.reset();
    m_groupCallbacks.clear();
}
