#include "presenter/TileBuilder.h"

#include <memory>
#include <new>
#include <vector>

#include "callbacks/DestinationCallbacks.h"
#include "callbacks/TileCallbacks.h"
#include "core/MorvuiException.h"
#include "core/UiLog.h"
#include "presenter/MorvuiPresenter.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "view/MorvuiDialog.h"
#include "view/MorvuiTile.h"
#include "view/MorvuiTilePresenter.h"
#include "windows/ComposedWindowTable.h"

namespace {

const wchar_t kNotApplicableIcon[] = L"icon.qjtSetting.NOT_APPLICABLE";

// The setting names of a tile; a missing collection is logged and thrown.
std::vector<std::wstring> SettingNames(const ui::CQelanTile& tile)
{
    LtXmlLib20::CSmartPtr<LtXmlLib20::CstringCol> names = tile.GetSettingID();
    if (!names) {
        UiLog::Write(UiLog::kFailure, kPresenterShortSource, L"Setting collection object is NULL");
        throw MorvuiException("Setting collection object is NULL");
    }
    std::vector<std::wstring> result;
    for (const std::wstring& name : *names)
        result.push_back(name);
    return result;
}

// The tile content: item id 1 with the text and icon, flags 0, 0, 1, 1.
qelan::Item TileItem(const std::wstring& text, std::uint16_t icon)
{
    return qelan::Item(1, icon, text, false, false, true);
}

} // namespace

TileBuilder::TileBuilder(MorvuiPresenter& presenter, MorvuiDialog* dialog, int column)
    : m_presenter(presenter)
    , m_model(presenter.GetModel())
    , m_dialog(dialog)
    , m_mode(presenter.GetMode())
    , m_column(column)
{
}

void TileBuilder::LoadColumn(const ui::CQelanTableColumn& column)
{
    if (auto tiles = column.GetTile())
        for (const auto tile : *tiles)
            LoadTile(*tile);
    ++m_column;
}

void TileBuilder::LoadTile(const ui::CQelanTile& tile)
{
    const int visibility = static_cast<int>(tile.GetVisibility());
    const bool shown = (visibility == 0 && m_mode == 0) || (visibility == 1 && m_mode == 1) || visibility == 2;
    if (!shown)
        return;
    switch (static_cast<int>(tile.GetType())) {
    case 0:
        LoadBooleanTile(tile);
        break;
    case 1:
        LoadNumericTile(tile);
        break;
    case 2:
        LoadDiscreteTile(tile, false);
        break;
    case 3:
        LoadStringTile(tile);
        break;
    case 4:
        LoadComposedTile(tile);
        break;
    default:
        UiLog::Write(UiLog::kAbsorbed, kPresenterShortSource, L"Cannot load tile of unknown type");
        break;
    }
}

void TileBuilder::LoadBooleanTile(const ui::CQelanTile& tile)
{
    UiLog::Write(UiLog::kTrace, kPresenterSource, L"Adding bool tile");
    LoadDiscreteTile(tile, true);
}

void TileBuilder::LoadDiscreteTile(const ui::CQelanTile& tile, bool boolean)
{
    UiLog::Write(UiLog::kTrace, kPresenterSource, boolean ? L"Adding boolean tile" : L"Adding discrete tile");
    const std::vector<std::wstring> names = SettingNames(tile);
    const std::wstring name = names.empty() ? L"" : names.back();
    const int id = m_model->GetSettingId(name);
    auto* strategy = dynamic_cast<DiscreteSettingStrategy*>(m_model->GetStrategy(name));
    if (!strategy || id == 0)
        return;
    if (strategy->GetSupportedValues().empty()) {
        UiLog::Write(UiLog::kTrace, kPresenterSource, L"Discrete tile creation skipped -> not enough supported values");
        return;
    }
    std::unique_ptr<qelan::ItemsActionCallback> callback;
    if (boolean)
        callback.reset(new (std::nothrow) BooleanTileCallback(name, &m_presenter));
    else
        callback.reset(new (std::nothrow) DiscreteTileCallback(name, &m_presenter));
    if (!callback) {
        UiLog::Write(UiLog::kFailure, kPresenterSource, L"Discrete tile creation failed");
        throw MorvuiException("Cannot create discrete tile call back");
    }
    const bool applicable = m_model->IsSettingApplicable(strategy);
    std::wstring text;
    std::uint16_t icon = 0;
    if (applicable) {
        text = m_presenter.TileValueText(name);
        icon = MorvuiTilePresenter(*m_model).GetValueIcon(name, ResourceManager::GetInstance(m_model->GetLanguage()));
    } else {
        text = m_presenter.GetNotApplicableText();
        icon = m_presenter.Icon(kNotApplicableIcon);
    }
    MorvuiTile* added = m_dialog->AddDiscreteTile(
        m_column, id, m_presenter.Text(L"text." + name), TileItem(text, icon), callback.get(), applicable);
    if (!added)
        return;
    if (boolean)
        added->SetBooleanCallback(callback.release());
    else
        added->SetDiscreteCallback(callback.release());
    m_presenter.AddTile(name, added);
}

void TileBuilder::LoadNumericTile(const ui::CQelanTile& tile)
{
    UiLog::Write(UiLog::kTrace, kPresenterSource, L"Adding numeric tile");
    const std::vector<std::wstring> names = SettingNames(tile);
    const std::wstring name = names.empty() ? L"" : names.back();
    const int id = m_model->GetSettingId(name);
    auto* strategy = dynamic_cast<NumericSettingStrategy*>(m_model->GetStrategy(name));
    if (!strategy || id == 0)
        return;
    const std::wstring title = m_presenter.Text(L"text." + name);
    if (m_model->IsSettingApplicable(strategy)) {
        std::unique_ptr<NumericTileCallback> callback(new (std::nothrow) NumericTileCallback(name, &m_presenter));
        if (!callback) {
            UiLog::Write(UiLog::kFailure, kPresenterSource, L"Numeric tile creation failed");
            throw MorvuiException("Cannot create numeric tile call back");
        }
        const std::wstring narration
            = name == ui_const::kCopies ? m_presenter.Text(L"text.narration.nbCopiesButton") : L"";
        MorvuiTile* added = m_dialog->AddNumericTile(m_column, id, title, strategy->GetMinimum(),
            strategy->GetMaximum(), strategy->GetValue(), callback.get(), narration, true);
        if (!added)
            return;
        added->SetNumericCallback(callback.release());
        added->SetEnabled(true);
        m_presenter.AddTile(name, added);
        return;
    }
    auto callback = std::make_unique<DiscreteTileCallback>(name, &m_presenter);
    MorvuiTile* added = m_dialog->AddDiscreteTile(m_column, id, title,
        TileItem(m_presenter.GetNotApplicableText(), m_presenter.Icon(kNotApplicableIcon)), callback.get(), false);
    if (!added)
        return;
    added->SetDiscreteCallback(callback.release());
    added->SetEnabled(false);
    m_presenter.AddTile(name, added);
}

void TileBuilder::LoadStringTile(const ui::CQelanTile&)
{
    UiLog::Write(UiLog::kTrace, kPresenterSource, L"Adding string tile (not supported yet)");
}

void TileBuilder::LoadComposedTile(const ui::CQelanTile& tile)
{
    const std::vector<std::wstring> members = SettingNames(tile);
    const std::wstring composed = tile.GetComposedSettingID();
    const int id = m_model->GetSettingId(composed);
    if (id == 0)
        return;
    const bool softProof = m_mode == 1;
    MorvuiTilePresenter tiles(*m_model);
    std::uint16_t icon = tiles.GetTileIcon(composed, softProof);
    std::map<std::wstring, std::wstring> values;
    bool anyApplicable = false;
    for (const std::wstring& member : members)
        if (SettingStrategy* strategy = m_model->GetStrategy(member)) {
            values[member] = std::to_wstring(strategy->GetValue());
            anyApplicable = m_model->IsSettingApplicable(strategy) || anyApplicable;
        }
    std::wstring text;
    if (anyApplicable) {
        text = tiles.GetTileTitle(composed, softProof);
    } else {
        text = m_presenter.GetNotApplicableText();
        icon = m_presenter.Icon(kNotApplicableIcon);
    }
    const std::wstring title = m_presenter.Text(L"text." + composed);
    const qelan::Item content = TileItem(text, icon);
    bool enabled = anyApplicable;
    if (composed == ui_const::kDocBoxDestination && m_model->GetPivtrayNaming() == 2) {
        if (anyApplicable) {
            LoadDestinationTile(composed, id, title, content, values,
                m_presenter.Text(L"text.narration.pivtrayNameSetting") + L" "
                    + m_presenter.Text(L"text.narration.pivtrayNameList"));
            return;
        }
        enabled = false;
    } else if (composed == ui_const::kFoldingComposed) {
        if (m_presenter.HasFoldingValues())
            LoadFoldingTile(composed, id, title, content, values);
        return;
    } else if (composed == ui_const::kStamping && !m_presenter.IsStampingAvailable()) {
        return;
    }
    auto callback = std::make_unique<ComposedTileCallback>(composed, members, &m_presenter);
    MorvuiTile* added = m_dialog->AddComposedTile(
        m_column, id, title, content, callback.get(), composed == ui_const::kDocBoxDestination, enabled);
    if (!added)
        return;
    added->SetComposedCallback(callback.release());
    m_presenter.AddTile(composed, added);
}

void TileBuilder::LoadDestinationTile(const std::wstring& composedName, int id, const std::wstring& title,
    const qelan::Item& content, const std::map<std::wstring, std::wstring>&, const std::wstring& narration)
{
    ResourceManager* resources = ResourceManager::GetInstance(m_model->GetLanguage());
    auto first = std::make_unique<DestinationCheckboxCallback>(m_model, &m_presenter, title, resources, 0);
    auto second = std::make_unique<DestinationCheckboxCallback>(m_model, &m_presenter, title, resources, 1);
    auto combo = std::make_unique<DestinationComboboxCallback>(m_model, &m_presenter, m_model->GetDeviceState());
    auto* pivtray = dynamic_cast<PivtrayNameStrategy*>(m_model->GetStrategy(ui_const::kPivtrayName));
    SettingStrategy* destination = m_model->GetStrategy(ui_const::kDocBoxDestination);
    if (!pivtray || !destination)
        return;
    const bool applicable = m_model->IsSettingApplicable(destination);
    MorvuiTile* added = m_dialog->AddDestinationTile(m_column, id, title, content, combo->BuildNameItems(),
        BuildDestinationItems(*m_model), BuildSecondDestinationItems(*m_model), combo.get(), first.get(), second.get(),
        narration, applicable);
    if (!added)
        return;
    added->SetDestinationCheckBoxCallback(first.release());
    added->SetSecondDestinationCheckBoxCallback(second.release());
    added->SetDestinationComboBoxCallback(combo.release());
    added->SetEnabled(applicable);
    m_presenter.AddTile(composedName, added);
}

void TileBuilder::LoadFoldingTile(const std::wstring& composedName, int id, const std::wstring& title,
    const qelan::Item& content, const std::map<std::wstring, std::wstring>&)
{
    // The folding tile's callback comes from its window's folder (layoutwin/).
    ComposedWindowTable::TileCallbackMaker make = MorvuiPresenter::ComposedWindows().FindTileCallback(composedName);
    if (!make) {
        UiLog::Write(UiLog::kAbsorbed, kPresenterShortSource, L"The folding tile is not available");
        return;
    }
    std::unique_ptr<qelan::ItemsActionCallback> callback(make(m_dialog, m_model, &m_presenter));
    MorvuiTile* added = m_dialog->AddComposedTile(
        m_column, id, title, content, callback.get(), false, m_model->CheckTicketGeneration(true, false));
    if (!added)
        return;
    added->SetComposedCallback(callback.release());
    m_presenter.AddTile(composedName, added);
}
